/*
 * Fixes the pretty-printed file form byte for byte. It uses two-space indentation and keys in each
 * record's declared order. Empty lists appear as [] on the key's line, doubles always carry a
 * decimal point, 32-bit integers are written in full, and awkward texts use JSON escapes. The
 * helper written runs one record writer into a fresh json::PrettyWriter, while
 * app_state_to_file_text writes a whole state. Together they cover the single-record writers and
 * their nesting inside the state.
 */
#include "records/file_form.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace hv {
namespace {

// A state whose texts are all empty, with one property and no other record.
AppState one_bien_state() {
  // Cleared so that every text in the expected output is empty; a default-built state carries a
  // base URL, as the next test shows.
  AppState s;
  s.sync.base_url = "";
  Bien b;
  b.surface = 42.5;
  b.prix_achat = 120000.0;
  s.biens.push_back(b);
  return s;
}

template <typename R>
std::string written(void (*write)(json::PrettyWriter&, const R&), const R& record) {
  std::string out;
  json::PrettyWriter w(out);
  write(w, record);
  return out;
}

// Whole doubles keep a trailing .0 (120000.0, 0.0), and fields left unset appear with their
// defaults.
TEST(file_form_test, writes_the_example_state_byte_for_byte) {
  const std::string expected = R"({
  "sync": {
    "base_url": "",
    "token": "",
    "last_ping": "",
    "last_error": "",
    "last_sync": ""
  },
  "bailleur": {
    "nom": "",
    "adresse": "",
    "code_postal": "",
    "ville": "",
    "email": "",
    "telephone": ""
  },
  "biens": [
    {
      "id": "",
      "nom": "",
      "type_bien": "",
      "adresse": "",
      "ville": "",
      "code_postal": "",
      "surface": 42.5,
      "prix_achat": 120000.0,
      "credit_mensualite": 0.0,
      "notes": ""
    }
  ],
  "locataires": [],
  "paiements": [],
  "charges": [],
  "chat": []
})";
  EXPECT_EQ(app_state_to_file_text(one_bien_state()), expected);
}

TEST(file_form_test, writes_every_empty_list_on_its_key_line_and_ends_with_the_brace) {
  AppState s;
  const std::string text = app_state_to_file_text(s);
  // Each empty list sits on its key's line, followed by a comma and newline.
  for (const char* line : {"\n  \"biens\": [],\n", "\n  \"locataires\": [],\n",
                           "\n  \"paiements\": [],\n", "\n  \"charges\": [],\n"}) {
    SCOPED_TRACE(line);
    EXPECT_NE(text.find(line), std::string::npos);
  }
  // chat comes last, and the closing brace follows with no trailing newline.
  EXPECT_TRUE(text.ends_with(",\n  \"chat\": []\n}")) << text;
  // The 13 skips the bytes of "base_url": " themselves, so the default URL must start the value.
  EXPECT_EQ(text.find("https://"), text.find("\"base_url\": \"") + 13);
}

TEST(file_form_test, writes_awkward_texts_with_their_escapes) {
  struct Case {
    const char* name;
    std::string text;
    std::string written;
  };
  const Case cases[] = {
      {"line feed and tab", "a\nb\tc", R"("a\nb\tc")"},
      {"quote and backslash", "say \"hi\" \\o/", R"("say \"hi\" \\o/")"},
      {"accents and euro sign raw", "Réglé 12 €", "\"Réglé 12 €\""},
      {"control characters lower-case", std::string("\x01\x1f\x7f", 3), "\"\\u0001\\u001f\x7f\""},
      {"carriage return, backspace, form feed", "\r\b\f", R"("\r\b\f")"},
      {"nul byte", std::string("a\0b", 3), R"("a\u0000b")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A chat turn is the smallest record holding free text, so it carries each awkward text.
    ChatTurn t{"user", c.text};
    EXPECT_EQ(written(chat_turn_to_file_json, t),
              "{\n  \"role\": \"user\",\n  \"text\": " + c.written + "\n}");
  }
}

// Fields come out in declared order, not key order. Whole doubles such as 80 gain .0, and actif is
// a bare false.
TEST(file_form_test, writes_a_locataire_with_actif_false_in_declared_order) {
  Locataire l;
  l.id = "l1";
  l.bien_id = "b1";
  l.nom = "Élodie Martin";
  l.loyer = 712.37;
  l.charges = 80;
  l.depot_garantie = 1200;
  l.date_sortie = "2024-06-30";
  l.actif = false;
  EXPECT_EQ(written(locataire_to_file_json, l), R"({
  "id": "l1",
  "bien_id": "b1",
  "nom": "Élodie Martin",
  "email": "",
  "telephone": "",
  "loyer": 712.37,
  "charges": 80.0,
  "depot_garantie": 1200.0,
  "date_entree": "",
  "date_sortie": "2024-06-30",
  "actif": false
})");
}

// mois holds UINT32_MAX and annee a negative value, and both come out as full integer digits, not
// as doubles.
TEST(file_form_test, writes_paiement_integers_in_full) {
  Paiement p;
  p.mois = UINT32_MAX;
  p.annee = -1;
  p.montant = 98765.4321;
  p.statut = "paye";
  EXPECT_EQ(written(paiement_to_file_json, p), R"({
  "id": "",
  "bien_id": "",
  "locataire_id": "",
  "mois": 4294967295,
  "annee": -1,
  "montant": 98765.4321,
  "statut": "paye",
  "date_paiement": ""
})");
  // The other extremes: the smallest signed 32-bit value and zero.
  p.annee = INT32_MIN;
  p.mois = 0;
  const std::string text = written(paiement_to_file_json, p);
  EXPECT_NE(text.find("\"mois\": 0,"), std::string::npos);
  EXPECT_NE(text.find("\"annee\": -2147483648,"), std::string::npos);
}

TEST(file_form_test, writes_a_charge_in_declared_order) {
  // The aggregate order here is the written order: id, bien_id, categorie, libelle, montant.
  Charge c{"c1", "b1", "copro", "Charges \"2024\"", 1200.5};
  EXPECT_EQ(written(charge_to_file_json, c), R"({
  "id": "c1",
  "bien_id": "b1",
  "categorie": "copro",
  "libelle": "Charges \"2024\"",
  "montant": 1200.5
})");
}

// Records inside the state's lists sit two levels deeper than a standalone record, and -0.0 keeps
// its sign.
TEST(file_form_test, nests_lists_at_the_writer_depth) {
  AppState s;
  s.sync = {"https://a.example", "t", "p", "e", "y"};
  s.bailleur = {"n", "a", "c", "v", "m", "t"};
  s.charges = {{"c1", "b1", "copro", "L", 0.0}, {"c2", "b1", "autre", "M", -0.0}};
  s.chat = {{"user", "Bonjour"}};
  const std::string text = app_state_to_file_text(s);
  EXPECT_NE(text.find(R"(
  "charges": [
    {
      "id": "c1",
      "bien_id": "b1",
      "categorie": "copro",
      "libelle": "L",
      "montant": 0.0
    },
    {
      "id": "c2",
      "bien_id": "b1",
      "categorie": "autre",
      "libelle": "M",
      "montant": -0.0
    }
  ],
  "chat": [
    {
      "role": "user",
      "text": "Bonjour"
    }
  ]
})"),
            std::string::npos);
  // The sync object opens the state, one level in.
  EXPECT_NE(
      text.find(
          "{\n  \"sync\": {\n    \"base_url\": \"https://a.example\",\n    \"token\": \"t\","),
      std::string::npos);
}

}  // namespace
}  // namespace hv
