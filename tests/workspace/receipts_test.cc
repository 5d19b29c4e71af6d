/*
 * Checks the rent receipts made by export_quittance. For one payment it writes a .txt and then a
 * .html into the exports folder of the data directory, and returns the html path. The tests
 * compare both files byte for byte with golden texts, probe the fallbacks for missing or blank
 * fields, and check the file stem built from year, month and a cleaned prefix of the payment id.
 * They also cover failures on unusable paths and the dispatcher's export_quittance and
 * open_data_dir calls. Every test runs inside a QuietHome.
 */
#include "workspace/receipts.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/quiet_desktop.h"
#include "support/temp_home.h"
#include "app/dispatcher.h"

namespace hv {
namespace {

namespace stdfs = std::filesystem;

// A temporary HOME in which the desktop finds no application to open
// anything with, so that no test ever starts a browser.
class QuietHome {
 public:
  const test::TempHome& home() const { return home_; }
  // The exports folder lies inside the data directory of the temporary home.
  std::string exports() const { return home_.data_file("exports"); }

 private:
  test::TempHome home_;
  // Declared after home_, so it is built from home_.root() only once home_ exists; swapping the
  // two members would hand it an unbuilt root.
  test::QuietDesktop desktop_{home_.root()};
};

// Its first eight characters become the id part of every file name in these tests.
constexpr const char* kPaymentId = "0f8c2a9e-1b2c-4d5e-8f90-123456789abc";

// One landlord, property, tenant and payment, with the white space that the
// receipts must fold away, and link settings that must never show.
AppState sample_state() {
  AppState s;
  // These sync and chat values are marker strings, and the final receipt test checks that none of
  // them reaches a receipt.
  s.sync.base_url = "https://sync.receipt-test.example";
  s.sync.token = "TOKEN-7731-NEVER-PRINTED";
  s.sync.last_ping = "PING-STATUS-TEXT";
  s.chat.push_back({"user", "CHAT-WORDS-NEVER-PRINTED"});
  // The surrounding spaces in the landlord's name must be trimmed in both receipts.
  s.bailleur = {"  Marie Dupont ", "12 rue des Lilas", "75011", "Paris", "m@example.org", "01"};
  Bien bien;
  bien.id = "b1";
  bien.nom = "Studio Lilas";
  // The doubled spaces and the trailing newline must fold into single spaces, as the golden texts
  // show.
  bien.adresse = "3  avenue  Foch ";
  bien.code_postal = "69006";
  bien.ville = "Lyon\n";
  s.biens.push_back(bien);
  Locataire l;
  l.id = "l1";
  l.bien_id = "b1";
  l.nom = "Jean Martin";
  l.loyer = 650;
  l.charges = 50;
  l.depot_garantie = 1300;
  s.locataires.push_back(l);
  // A payment for month 3 whose amount equals loyer plus charges, with fields in declared order.
  Paiement p{kPaymentId, "b1", "l1", 3, 2024, 700, "paye", "2024-03-05 10:00 UTC"};
  s.paiements.push_back(p);
  return s;
}

// The expected text receipt: amounts with two decimals, the deposit shown only as a reminder, and
// the property line built from the address parts followed by the property name.
constexpr const char* kGoldenText = R"(QUITTANCE DE LOYER

Bailleur : Marie Dupont
12 rue des Lilas 75011 Paris

Bien : 3 avenue Foch 69006 Lyon Studio Lilas
Locataire : Jean Martin
Période : mars 2024
Montant reçu : 700.00 EUR
  dont loyer 650.00 EUR
  dont charges locatives 50.00 EUR
Dépôt de garantie (rappel, non encaissé ici) : 1300.00 EUR
Statut : paye
Date : 2024-03-05 10:00 UTC

Je soussigné(e) reconnais avoir reçu la somme ci-dessus au titre du loyer et des charges de la période indiquée.

Document pédagogique Halvemont Desktop 0.2.0.
N'est pas un acte d'huissier. Lorvisse n'est pas agente Hoguet.
Crédit immobilier : Cordavel / Naelis Vennic, ORIAS 40417733.
)";

// The expected html receipt: the same facts with names in strong tags and the amounts in a table.
// It has a print button that the print media rule hides.
constexpr const char* kGoldenHtml =
    R"html(<!doctype html><html lang="fr"><head><meta charset="utf-8"><title>Quittance mars 2024</title>
<style>
  body{font-family:Georgia,serif;max-width:720px;margin:40px auto;color:#122;line-height:1.45}
  h1{font-size:1.4rem;letter-spacing:.08em;text-transform:uppercase}
  .box{border:1px solid #122;padding:18px 22px;margin:16px 0}
  .muted{color:#556;font-size:.9rem}
  table{width:100%;border-collapse:collapse}
  td{padding:4px 0}
  .r{text-align:right}
  @media print{button{display:none}}
</style></head><body>
<button onclick="window.print()">Imprimer</button>
<h1>Quittance de loyer</h1>
<p>Je soussigné(e) <strong>Marie Dupont</strong>, 12 rue des Lilas 75011 Paris reconnais avoir reçu de <strong>Jean Martin</strong> la somme de <strong>700.00 €</strong> au titre du loyer et des charges de <strong>mars 2024</strong> pour le bien sis <strong>3 avenue Foch 69006 Lyon Studio Lilas</strong>.</p>
<div class="box">
<table>
<tr><td>Loyer</td><td class="r">650.00 €</td></tr>
<tr><td>Charges locatives</td><td class="r">50.00 €</td></tr>
<tr><td><strong>Total reçu</strong></td><td class="r"><strong>700.00 €</strong></td></tr>
</table>
<p class="muted">Dépôt de garantie (rappel) : 1300.00 € — non encaissé sur cette quittance.</p>
</div>
<p>Fait le 2024-03-05 10:00 UTC · statut : paye</p>
<p class="muted">Document pédagogique Halvemont Desktop 0.2.0. N'est pas un acte d'huissier. Lorvisse n'est pas agente Hoguet. Crédit : Cordavel / Naelis Vennic, ORIAS 40417733.</p>
</body></html>)html";

// The returned html path and the contents of both written files.
struct Written {
  std::string html_path;
  std::string text;
  std::string html;
};

// Exports the receipt of the first payment and reads both files back.
Written export_first(const QuietHome& env, const AppState& state) {
  // at(0) throws if the state has no payment, so callers always pass at least one.
  auto path = export_quittance(state, state.paiements.at(0).id);
  EXPECT_TRUE(path.has_value()) << path.error();
  // On failure an empty Written is returned, so later comparisons fail rather than reading a path
  // that does not exist.
  if (!path) return {};
  std::string stem = stdfs::path(*path).stem().string();
  return {*path, test::read_file(env.exports() + "/" + stem + ".txt").value_or("<none>"),
          test::read_file(*path).value_or("<none>")};
}

// Lists only the folder's direct entries, which proves that nothing else was written there.
std::set<std::string> names_in(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : stdfs::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

TEST(receipts_test, writes_both_receipts_byte_for_byte) {
  QuietHome env;
  Written w = export_first(env, sample_state());
  // The stem is "quittance-", then year, month and the first eight characters of the payment id.
  EXPECT_EQ(w.html_path, env.exports() + "/quittance-2024-03-0f8c2a9e.html");
  EXPECT_EQ(w.text, kGoldenText);
  EXPECT_EQ(w.html, kGoldenHtml);
  // Exactly the two receipt files exist, and nothing else.
  EXPECT_EQ(names_in(env.exports()), (std::set<std::string>{"quittance-2024-03-0f8c2a9e.html",
                                                            "quittance-2024-03-0f8c2a9e.txt"}));
}

TEST(receipts_test, falls_back_for_missing_or_blank_parts) {
  // A change applied to a fresh sample state, and the substrings that each file must then contain.
  struct Case {
    const char* name;
    void (*change)(AppState&);
    std::vector<std::string> in_text;
    std::vector<std::string> in_html;
  };
  // Without the tenant, the name falls back to "Locataire" and rent, charges and deposit to 0.00,
  // while the total still comes from the payment's 700. The property comes from the payment's
  // bien_id, not the tenant's. A blank landlord name gets a placeholder, and an empty address
  // leaves an empty line. Month 0 gives the first month's name and month 13 the word "mois".
  const Case cases[] = {
      {"missing tenant",
       [](AppState& s) { s.locataires.clear(); },
       {"\nLocataire : Locataire\n", "Montant reçu : 700.00 EUR\n", "dont loyer 0.00 EUR\n",
        "dont charges locatives 0.00 EUR\n", "non encaissé ici) : 0.00 EUR\n"},
       {"reçu de <strong>Locataire</strong>", "\"r\">0.00 €</td>", "(rappel) : 0.00 € —",
        "<strong>700.00 €</strong></td>"}},
      {"property of the payment, not the tenant's",
       [](AppState& s) { s.paiements[0].bien_id = "x"; },
       {"\nBien : Bien\n"},
       {"sis <strong>Bien</strong>."}},
      {"blank landlord name",
       [](AppState& s) { s.bailleur.nom = " \t "; },
       {"Bailleur : Le bailleur (à renseigner dans Réglages)\n12 rue"},
       {"<strong>Le bailleur (à renseigner dans Réglages)</strong>, 12 rue"}},
      {"empty landlord address",
       [](AppState& s) { s.bailleur.adresse = s.bailleur.code_postal = s.bailleur.ville = ""; },
       {"Bailleur : Marie Dupont\n\n\nBien : "},
       {"<strong>Marie Dupont</strong> reconnais"}},
      {"month 0",
       [](AppState& s) { s.paiements[0].mois = 0; },
       {"Période : janvier 2024\n"},
       {"<title>Quittance janvier 2024</title>"}},
      {"month 13",
       [](AppState& s) { s.paiements[0].mois = 13; },
       {"Période : mois 2024\n"},
       {"<strong>mois 2024</strong> pour"}},
      {"ties to even",
       [](AppState& s) {
         // 0.125 and 0.375 are exact in binary, so rounding to cents hits a tie. The ties go to
         // the even digit: 0.12 and 0.38.
         s.paiements[0].montant = 0.125;
         s.locataires[0].loyer = 0.375;
         s.locataires[0].charges = 1234.5;
       },
       {"Montant reçu : 0.12 EUR", "dont loyer 0.38 EUR", "charges locatives 1234.50 EUR"},
       {"<strong>0.12 €</strong>", "\"r\">0.38 €<", "\"r\">1234.50 €<"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh home, so the files of one case never meet those of another.
    QuietHome env;
    AppState state = sample_state();
    c.change(state);
    Written w = export_first(env, state);
    for (const std::string& piece : c.in_text)
      EXPECT_NE(w.text.find(piece), std::string::npos) << piece;
    for (const std::string& piece : c.in_html)
      EXPECT_NE(w.html.find(piece), std::string::npos) << piece;
  }
}

TEST(receipts_test, month_in_file_name_has_at_least_two_digits) {
  // The month is padded to two digits but never cut, so 0 gives "00" and 123 stays "123".
  // receipt_file_stem is called without writing anything.
  const std::pair<std::uint32_t, const char*> cases[] = {{0, "quittance-2024-00-0f8c2a9e"},
                                                         {3, "quittance-2024-03-0f8c2a9e"},
                                                         {12, "quittance-2024-12-0f8c2a9e"},
                                                         {13, "quittance-2024-13-0f8c2a9e"},
                                                         {123, "quittance-2024-123-0f8c2a9e"}};
  for (const auto& [mois, stem] : cases) {
    SCOPED_TRACE(stem);
    Paiement p = sample_state().paiements[0];
    p.mois = mois;
    EXPECT_EQ(receipt_file_stem(p), stem);
  }
}

TEST(receipts_test, escapes_names_in_html_only) {
  QuietHome env;
  AppState state = sample_state();
  // Ampersand, angle brackets and double quotes must be escaped in the html; the apostrophe is
  // not.
  state.locataires[0].nom = "A&B <C> \"D\" l'E";
  state.bailleur.nom = "S&S";
  state.paiements[0].statut = "<b>";
  Written w = export_first(env, state);
  // The text receipt carries the same fields raw, with no escaping.
  EXPECT_NE(w.text.find("\nLocataire : A&B <C> \"D\" l'E\n"), std::string::npos);
  EXPECT_NE(w.text.find("Bailleur : S&S\n"), std::string::npos);
  EXPECT_NE(w.text.find("Statut : <b>\n"), std::string::npos);
  EXPECT_NE(w.html.find("<strong>A&amp;B &lt;C&gt; &quot;D&quot; l'E</strong>"), std::string::npos);
  EXPECT_NE(w.html.find("<strong>S&amp;S</strong>"), std::string::npos);
  EXPECT_NE(w.html.find("statut : &lt;b&gt;</p>"), std::string::npos);
}

TEST(receipts_test, html_escape_does_not_escape_its_own_entities) {
  // Every '&' is escaped, so an existing entity becomes "&amp;lt;". Escaping twice would therefore
  // change the text again.
  EXPECT_EQ(html_escape("&lt; <>\"'"), "&amp;lt; &lt;&gt;&quot;'");
  // Non-ASCII letters pass through unchanged.
  EXPECT_EQ(html_escape("é ü"), "é ü");
}

TEST(receipts_test, id_part_of_the_name_never_leaves_exports) {
  struct Case {
    const char* name;
    std::string id;
    std::string stem;
  };
  // The id part keeps at most eight characters, counted as characters rather than bytes, as the
  // accented case shows. Slashes, backslashes, colons, control bytes, DEL and nul each become '_',
  // while dots stay. With every separator gone, "../../x" is only a name.
  const Case cases[] = {
      {"uuid", kPaymentId, "quittance-2024-03-0f8c2a9e"},
      {"short id", "abc", "quittance-2024-03-abc"},
      {"parent steps", "../../x", "quittance-2024-03-.._.._x"},
      {"slash", "a/b", "quittance-2024-03-a_b"},
      {"backslash", "a\\b", "quittance-2024-03-a_b"},
      {"drive or stream", "C:evil", "quittance-2024-03-C_evil"},
      {"control characters", std::string("a\x01z\x7f", 4), "quittance-2024-03-a_z_"},
      {"nul byte", std::string("n\0ul", 4), "quittance-2024-03-n_ul"},
      {"accents count as characters", "éèàçûôîêzz", "quittance-2024-03-éèàçûôîê"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QuietHome env;
    AppState state = sample_state();
    // The payment carries the test id, so the export finds it by that exact id.
    state.paiements[0].id = c.id;
    auto path = export_quittance(state, c.id);
    ASSERT_TRUE(path.has_value()) << path.error();
    EXPECT_EQ(*path, env.exports() + "/" + c.stem + ".html");
    EXPECT_EQ(names_in(env.exports()), (std::set<std::string>{c.stem + ".html", c.stem + ".txt"}));
    // The data directory holds nothing but exports, so nothing was written outside it.
    EXPECT_EQ(names_in(env.home().data_dir()), (std::set<std::string>{"exports"}));
  }
}

TEST(receipts_test, unknown_payment_creates_nothing) {
  QuietHome env;
  // Only the id's prefix is given, and the lookup is exact, so nothing matches and not even the
  // data directory is created.
  auto path = export_quittance(sample_state(), "0f8c2a9e");
  ASSERT_FALSE(path.has_value());
  EXPECT_EQ(path.error(), "Paiement introuvable");
  EXPECT_FALSE(test::path_exists(env.home().data_dir()));
}

TEST(receipts_test, exporting_again_replaces_both_files) {
  QuietHome env;
  AppState state = sample_state();
  export_first(env, state);
  // The second export overwrites both files, and there are still exactly two.
  state.paiements[0].montant = 12;
  Written w = export_first(env, state);
  EXPECT_NE(w.text.find("Montant reçu : 12.00 EUR"), std::string::npos);
  EXPECT_NE(w.html.find("<strong>12.00 €</strong> au titre"), std::string::npos);
  EXPECT_EQ(names_in(env.exports()).size(), 2u);
}

TEST(receipts_test, exports_folder_that_is_a_file_fails) {
  QuietHome env;
  // A file at the exports path makes creating the folder fail; the error is "exports: " followed
  // by the system's text.
  test::write_file(env.exports(), "not a folder");
  auto path = export_quittance(sample_state(), kPaymentId);
  ASSERT_FALSE(path.has_value());
  EXPECT_EQ(path.error(), "exports: File exists");
}

TEST(receipts_test, unwritable_text_file_stops_before_html) {
  QuietHome env;
  // A directory at the .txt name: the text is written first, so its failure means the html is
  // never tried.
  stdfs::create_directories(env.exports() + "/quittance-2024-03-0f8c2a9e.txt");
  auto path = export_quittance(sample_state(), kPaymentId);
  ASSERT_FALSE(path.has_value());
  EXPECT_EQ(path.error(), "écriture quittance: Is a directory");
  EXPECT_FALSE(test::path_exists(env.exports() + "/quittance-2024-03-0f8c2a9e.html"));
}

TEST(receipts_test, unwritable_html_file_keeps_text_file) {
  QuietHome env;
  // Here the html fails after the text is already written, and the text file stays identical to
  // the golden text.
  stdfs::create_directories(env.exports() + "/quittance-2024-03-0f8c2a9e.html");
  auto path = export_quittance(sample_state(), kPaymentId);
  ASSERT_FALSE(path.has_value());
  EXPECT_EQ(path.error(), "écriture quittance html: Is a directory");
  EXPECT_EQ(test::read_file(env.exports() + "/quittance-2024-03-0f8c2a9e.txt"), kGoldenText);
}

// A name taken by a link or a pipe fails the export: the link's target is
// never written, and nothing waits for a reader of the pipe.
TEST(receipts_test, a_receipt_name_taken_by_a_link_or_a_pipe_fails) {
  struct Case {
    // The suffix of the taken name, whether a pipe or a link takes it, and the expected error. The
    // expected texts are the system messages for ELOOP and ENXIO.
    const char* name;
    const char* taken;
    bool pipe;
    const char* expected;
  };
  const Case cases[] = {
      {"link at the text file", ".txt", false,
       "écriture quittance: Too many levels of symbolic links"},
      {"link at the html file", ".html", false,
       "écriture quittance html: Too many levels of symbolic links"},
      {"pipe at the text file", ".txt", true, "écriture quittance: No such device or address"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QuietHome env;
    const std::string target = env.home().root() + "/elsewhere";
    test::write_file(target, "not a receipt");
    // A target outside exports with a known mode, so the checks after the export can show that
    // neither its content nor its mode changed through the link.
    ASSERT_EQ(::chmod(target.c_str(), 0644), 0);
    stdfs::create_directories(env.exports());
    const std::string taken = env.exports() + "/quittance-2024-03-0f8c2a9e" + c.taken;
    // Puts a pipe or a symbolic link at the receipt's name; the setup itself must succeed.
    ASSERT_EQ(c.pipe ? ::mkfifo(taken.c_str(), 0600) : ::symlink(target.c_str(), taken.c_str()), 0);
    auto path = export_quittance(sample_state(), kPaymentId);
    ASSERT_FALSE(path.has_value());
    EXPECT_EQ(path.error(), c.expected);
    EXPECT_EQ(test::read_file(target), "not a receipt");
    EXPECT_EQ(test::path_mode(target), 0644);
  }
}

TEST(receipts_test, receipts_hold_no_link_settings_or_chat) {
  QuietHome env;
  Written w = export_first(env, sample_state());
  // None of the link-setting or chat markers may appear in either file.
  for (const char* secret : {"TOKEN-7731", "sync.receipt-test", "PING-STATUS", "CHAT-WORDS"}) {
    SCOPED_TRACE(secret);
    EXPECT_EQ(w.text.find(secret), std::string::npos);
    EXPECT_EQ(w.html.find(secret), std::string::npos);
  }
}

TEST(receipts_test, dispatcher_answers_path_as_text_and_leaves_state) {
  QuietHome env;
  Held held;
  held.state = sample_state();
  json::Object args;
  args.set("paiementId", json::Value(kPaymentId));
  // The dispatcher takes the method name and a JSON object whose "paiementId" names the payment,
  // and it answers with the html path as a string.
  auto answer = answer_call(held, "export_quittance", json::Value(std::move(args)));
  ASSERT_TRUE(answer.has_value()) << answer.error();
  ASSERT_TRUE(answer->is_string());
  EXPECT_EQ(answer->as_string(), env.exports() + "/quittance-2024-03-0f8c2a9e.html");
  // The export neither changes the held state nor writes state.json.
  EXPECT_EQ(held.state, sample_state());
  EXPECT_FALSE(test::path_exists(env.home().data_file("state.json")));

  // With poisoned set, a call that needs the state is refused with the lock's message, before the
  // payment "x" is even looked up.
  held.poisoned = true;
  answer = answer_call(held, "export_quittance", json::Value(json::Object{{"paiementId", "x"}}));
  ASSERT_FALSE(answer.has_value());
  EXPECT_EQ(answer.error(), "poisoned lock: another task failed inside");
}

TEST(receipts_test, open_data_dir_creates_the_folder_even_while_poisoned) {
  QuietHome env;
  Held held;
  held.poisoned = true;
  // open_data_dir is answered even while poisoned, and it creates the folder before trying to open
  // it.
  auto answer = answer_call(held, "open_data_dir", json::Value(json::Object{}));
  EXPECT_TRUE(stdfs::is_directory(env.home().data_dir()));
  // Whether an opener application exists decides the outcome: either the folder's path, or an
  // error that starts with "start: ".
  if (answer.has_value()) {
    ASSERT_TRUE(answer->is_string());
    EXPECT_EQ(answer->as_string(), env.home().data_dir());
  } else {
    // No desktop application can open a folder on a bare test machine.
    EXPECT_EQ(answer.error().rfind("start: ", 0), 0u) << answer.error();
  }
}

TEST(receipts_test, open_data_dir_reports_the_bare_folder_failure) {
  QuietHome env;
  test::write_file(env.home().data_dir(), "not a folder");
  // Called directly, it returns the system's text alone, without the "exports: " style prefix of
  // the export.
  auto path = open_data_dir();
  ASSERT_FALSE(path.has_value());
  EXPECT_EQ(path.error(), "File exists");
}

}  // namespace
}  // namespace hv
