/*
 * Checks parse_app_state, which turns the text of a state file into an AppState or into an error
 * string that ends with a line and a column. Table-driven cases give the texts it must load and
 * the states they must equal: keyed or positional records, defaults, and unknown members it skips.
 * They also give the texts it must refuse, each with its exact message. A round trip through
 * app_state_to_file_text must return an equal state, down to the sign of a negative zero. Two
 * further tests place each container document from a conformance suite under an unknown key, and
 * they skip when the suite is absent.
 */
#include "records/state_text_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "records/file_form.h"
#include "support/json_test_suite.h"
#include "support/portfolio_generator.h"

namespace hv {
namespace {

// Builds the deeply nested texts below; an n of 0 or less gives an empty string.
std::string repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// A state whose only members are sync (empty) and the given member text.
std::string with_member(std::string_view member) {
  // The member text is placed verbatim before the closing brace, so it may hold several
  // comma-separated members or a malformed value, and error columns count from the start of this
  // wrapper.
  return "{\"sync\":{}," + std::string(member) + "}";
}

// Every case whose members are only unknown, empty or absent must load to this default state.
AppState minimal_state() { return AppState{}; }

// One text the reader must load, and the state it must compare equal to.
struct Accepted {
  const char* name;
  std::string text;
  AppState expected;
};

AppState with_locataire(Locataire l) {
  AppState s;
  s.locataires.push_back(std::move(l));
  return s;
}

// Each expected state starts from defaults, so any field a case leaves out must come back at its
// default value.
TEST(state_text_reader_test, loads_the_accepted_forms) {
  AppState empty_base_url;
  empty_base_url.sync.base_url = "";
  AppState stored_token;
  stored_token.sync.token = "protégé:AbC+/=";
  Locataire three_texts;
  three_texts.id = "l1";
  three_texts.bien_id = "b1";
  three_texts.nom = "Élodie";
  // Copied before actif changes, so inactive differs from three_texts in actif alone. A three-text
  // positional locataire and a keyed one without actif both leave actif true.
  Locataire inactive = three_texts;
  inactive.actif = false;
  AppState a_bien;
  a_bien.biens.emplace_back();
  a_bien.biens[0].nom = "T2";
  a_bien.biens[0].surface = 80.0;

  // A record may come as an object keyed by field name or as an array in field order. In the bien
  // array, "T2" is the second element and lands in nom, and 80, the seventh, lands in surface as a
  // double. The 100000-deep case nests 50000 pairs of an object and an array, so an unmatched
  // value is skipped however deep it goes.
  const Accepted cases[] = {
      {"sync alone", R"({"sync":{}})", minimal_state()},
      {"sync as an empty array", R"({"sync":[]})", minimal_state()},
      {"the state as an array", "[{}]", minimal_state()},
      {"white space after the state", "{\"sync\":{}} \n\t\r\n", minimal_state()},
      {"escaped key", R"({"s\u0079nc":{}})", minimal_state()},
      {"repeated unmatched key", with_member(R"("x":1,"x":[2])"), minimal_state()},
      {"unmatched key 1000 deep", with_member("\"x\":" + repeat("[", 1000) + repeat("]", 1000)),
       minimal_state()},
      {"unmatched key 100000 deep",
       with_member("\"x\":" + repeat("{\"k\":[", 50000) + "null" + repeat("]}", 50000)),
       minimal_state()},
      {"empty base_url stays empty", R"({"sync":{"base_url":""}})", empty_base_url},
      {"token kept as stored", R"({"sync":["https://halvemont.example","protégé:AbC+/="]})",
       stored_token},
      {"locataire of three texts is active", with_member(R"("locataires":[["l1","b1","Élodie"]])"),
       with_locataire(three_texts)},
      {"keyed locataire without actif is active",
       with_member(R"("locataires":[{"nom":"Élodie","id":"l1","bien_id":"b1"}])"),
       with_locataire(three_texts)},
      {"actif false",
       with_member(R"("locataires":[{"id":"l1","bien_id":"b1","nom":"Élodie","actif":false}])"),
       with_locataire(inactive)},
      {"integer read as a number", with_member(R"("biens":[["","T2","","","","",80]])"), a_bien},
  };
  for (const Accepted& c : cases) {
    // Names the failing case in the output, since all cases share one loop.
    SCOPED_TRACE(c.name);
    Result<AppState> s = parse_app_state(c.text);
    // ASSERT_TRUE returns from the whole test function, so the first text that fails to load hides
    // the cases after it.
    ASSERT_TRUE(s.has_value()) << s.error();
    EXPECT_EQ(*s, c.expected);
  }
}

TEST(state_text_reader_test, fills_defaults_for_absent_members) {
  Result<AppState> s = parse_app_state(R"({"sync":{}})");
  ASSERT_TRUE(s.has_value()) << s.error();
  // An absent base_url takes default_base_url, while an explicit empty base_url stays empty, as an
  // accepted case checks.
  EXPECT_EQ(s->sync.base_url, default_base_url);
  EXPECT_EQ(s->sync.token, "");
  EXPECT_EQ(s->bailleur, Bailleur{});
  EXPECT_TRUE(s->biens.empty() && s->locataires.empty() && s->paiements.empty() &&
              s->charges.empty() && s->chat.empty());
}

// One text the reader must refuse, and the exact message it must give.
struct Refused {
  const char* name;
  std::string text;
  const char* error;
};

TEST(state_text_reader_test, refuses_with_message_and_position) {
  const Refused cases[] = {
      {"empty object", "{}", "missing field `sync` at line 1 column 2"},
      {"empty array", "[]",
       "invalid length 0, expected struct AppState with 7 elements at line 1 column 2"},
      {"empty text", "", "EOF while parsing a value at line 1 column 0"},
      {"white space only", " \t ", "EOF while parsing a value at line 1 column 3"},
      {"byte-order mark", "\xEF\xBB\xBF{\"sync\":{}}", "expected value at line 1 column 1"},
      {"state of the wrong kind", "null",
       "invalid type: null, expected struct AppState at line 1 column 4"},
      {"trailing letter", "{\"sync\":{}} x", "trailing characters at line 1 column 13"},
      {"two states", "{\"sync\":{}}{\"sync\":{}}", "trailing characters at line 1 column 12"},
      {"duplicate sync", R"({"sync":{},"sync":{}})", "duplicate field `sync` at line 1 column 17"},
      {"duplicate escaped field", R"({"sync":{"token":"","tok\u0065n":""}})",
       "duplicate field `token` at line 1 column 32"},
      {"unmatched bare word", with_member(R"("x":bare)"), "expected value at line 1 column 16"},
      {"unmatched bad literal", with_member(R"("x":nope)"), "expected ident at line 1 column 17"},
      {"unmatched lone surrogate", with_member(R"("x":["\udc00"])"),
       "lone leading surrogate in hex escape at line 1 column 23"},
      {"unmatched unclosed", with_member(R"("x":[1,{"a":2})"),
       "expected `,` or `]` at line 1 column 26"},
      {"mois written -0", with_member(R"("paiements":[{"mois":-0}])"),
       "invalid type: floating point `-0.0`, expected u32 at line 1 column 34"},
      {"mois 1.5", with_member(R"("paiements":[{"mois":1.5}])"),
       "invalid type: floating point `1.5`, expected u32 at line 1 column 35"},
      {"mois past u32", with_member(R"("paiements":[{"mois":4294967296}])"),
       "invalid value: integer `4294967296`, expected u32 at line 1 column 42"},
      {"mois negative", with_member(R"("paiements":[{"mois":-1}])"),
       "invalid value: integer `-1`, expected u32 at line 1 column 34"},
      {"annee past i32", with_member(R"("paiements":[{"annee":2147483648}])"),
       "invalid value: integer `2147483648`, expected i32 at line 1 column 43"},
      {"annee as a string", with_member(R"("paiements":[{"annee":"2024"}])"),
       "invalid type: string \"2024\", expected i32 at line 1 column 39"},
      {"annee as a string with controls", with_member(R"("paiements":[{"annee":"\u007f\u0085"}])"),
       "invalid type: string \"\\u007f\\u0085\", expected i32 at line 1 column 47"},
      {"actif null", with_member(R"("locataires":[{"nom":"a","actif":null}])"),
       "invalid type: null, expected a boolean at line 1 column 48"},
      {"actif 1", with_member(R"("locataires":[{"nom":"a","actif":1}])"),
       "invalid type: integer `1`, expected a boolean at line 1 column 45"},
      {"locataire of one text", with_member(R"("locataires":[["a"]])"),
       "invalid length 2, expected struct Locataire with 11 elements at line 1 column 30"},
      {"locataire of two texts", with_member(R"("locataires":[["a","b"]])"),
       "invalid length 2, expected struct Locataire with 11 elements at line 1 column 34"},
      {"bien of no element", with_member(R"("biens":[[]])"),
       "invalid length 1, expected struct Bien with 10 elements at line 1 column 22"},
      {"bien without nom", with_member(R"("biens":[{"id":"b1"}])"),
       "missing field `nom` at line 1 column 31"},
      {"bad value before missing nom", with_member(R"("biens":[{"surface":true}])"),
       "invalid type: boolean `true`, expected f64 at line 1 column 35"},
      {"state that begins with a plus", "+1", "expected value at line 1 column 1"},
      {"list that begins with a point", with_member(R"("biens":.5)"),
       "expected value at line 1 column 20"},
      {"surface with a plus sign", with_member(R"("biens":[{"nom":"a","surface":+1}])"),
       "expected value at line 1 column 42"},
      {"mois with a leading point", with_member(R"("paiements":[{"mois":.5}])"),
       "expected value at line 1 column 33"},
      {"surface of a minus alone", with_member(R"("biens":[{"nom":"a","surface":-}])"),
       "invalid number at line 1 column 43"},
      {"surface with a point and no digit", with_member(R"("biens":[{"nom":"a","surface":1.}])"),
       "invalid number at line 1 column 44"},
      {"surface with a leading zero", with_member(R"("biens":[{"nom":"a","surface":01}])"),
       "invalid number at line 1 column 43"},
      {"surface too large", with_member(R"("biens":[{"nom":"a","surface":1e400}])"),
       "number out of range at line 1 column 46"},
      {"charge of six elements", with_member(R"("charges":[["a","b","c","d",1,"x"]])"),
       "trailing characters at line 1 column 42"},
      {"charge with trailing comma", with_member(R"("charges":[["a","b","c","d",1,]])"),
       "trailing comma at line 1 column 42"},
      {"charge cut after five", R"({"sync":{},"charges":[["a","b","c","d",1)",
       "EOF while parsing a list at line 1 column 40"},
      {"chat turn without keys", with_member(R"("chat":[{}])"),
       "missing field `role` at line 1 column 21"},
      {"chat turn without text", with_member(R"("chat":[{"role":"user"}])"),
       "missing field `text` at line 1 column 34"},
      {"chat turn of one text", with_member(R"("chat":[["user"]])"),
       "invalid length 1, expected struct ChatTurn with 2 elements at line 1 column 27"},
      {"token null", R"({"sync":{"token":null}})",
       "invalid type: null, expected a string at line 1 column 21"},
      {"list given as a map", with_member(R"("biens":{})"),
       "invalid type: map, expected a sequence at line 1 column 19"},
      {"list element of the wrong kind", with_member(R"("biens":[{"nom":"a"},5])"),
       "invalid type: integer `5`, expected struct Bien at line 1 column 33"},
      {"list with trailing comma", with_member(R"("biens":[{"nom":"a"},])"),
       "trailing comma at line 1 column 33"},
      {"text with a control character", "{\"sync\":{\"token\":\"a\x01\"}}",
       "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 20"},
      {"text with invalid UTF-8", "{\"sync\":{\"token\":\"\xC3(\"}}",
       "invalid unicode code point at line 1 column 20"},
      {"missing colon", R"({"sync" {}})", "expected `:` at line 1 column 9"},
      {"key not a string", R"({"sync":{},1:2})", "key must be a string at line 1 column 12"},
      {"state cut in a record", R"({"sync":{"token":"a")",
       "EOF while parsing an object at line 1 column 20"},
      {"positional sync cut", R"({"sync":[)", "EOF while parsing a list at line 1 column 9"},
      {"position on a later line", "{\n  \"sync\": {},\n  \"biens\": [\n    {\"nom\": 5}\n  ]\n}",
       "invalid type: integer `5`, expected a string at line 4 column 13"},
  };
  // The loop checks that each text fails and that its message matches exactly.
  for (const Refused& c : cases) {
    SCOPED_TRACE(c.name);
    Result<AppState> s = parse_app_state(c.text);
    // ASSERT_FALSE returns from the test at the first text that loads, so the cases after it are
    // not reached.
    ASSERT_FALSE(s.has_value());
    EXPECT_EQ(s.error(), c.error);
  }
}

// A state with awkward texts and boundary numbers in every record type.
AppState awkward_state() {
  // Holds escaped characters (quote, backslash, newline, tab, carriage return), raw bytes 0x01,
  // 0x1f and 0x7f, and UTF-8 of two, three and four bytes. The writer must escape each one so that
  // the reader gives back the same bytes.
  const std::string odd = "\"quote\" \\back\\ /slash\n\ttab\r\x01\x1f\x7f é € 😀";
  AppState s;
  s.sync = {"", "jeton protégé\n", "2024-11-02 08:15 UTC", odd, ""};
  s.bailleur = {odd, "", "69002", "Lyon", "a@b.fr", "04 78"};
  // surface -0.0 is checked by sign at the end of the round-trip test, and 1e16 and 1.5e-7 must
  // keep their exact value through text.
  s.biens.push_back({"b1", odd, "maison", "", "", "", -0.0, 1e16, 1.5e-7, odd});
  // 1.7976931348623157e308 and 5e-324 are the largest finite double and the smallest positive
  // subnormal one. Both must be printed precisely enough to read back equal.
  s.biens.push_back({"b2", "", "", "", "", "", 0.1, 1.7976931348623157e308, 5e-324, ""});
  s.locataires.push_back({"l1", "b1", odd, "", "", 98765.4321, 0.00001, 0.000001, "", "", false});
  s.locataires.push_back({"l2", "b2", "x", "", "", 123456789012.5, 1e-300, 9007199254740993.0, odd,
                          "2024-01-15", true});
  // mois and annee take the extremes of u32 and i32, 0 to 4294967295 and -2147483648 to
  // 2147483647, which the reader's range checks must still accept.
  s.paiements.push_back({"p1", "b1", "l1", 0, -2147483648, 712.37, "annule", odd});
  s.paiements.push_back({"p2", "b2", "l2", 4294967295u, 2147483647, -1.0, "paye", ""});
  s.charges.push_back({"c1", "b1", "taxe_fonciere", odd, 2400.004});
  s.chat.push_back({"user", odd});
  s.chat.push_back({"lorvisse", ""});
  return s;
}

TEST(state_text_reader_test, reads_back_what_the_state_file_writer_wrote) {
  const AppState samples[] = {AppState{}, awkward_state(), test::make_portfolio(1)};
  for (const AppState& state : samples) {
    // Each sample goes through the file writer and then the reader, and must come back equal to
    // the state it started from.
    const std::string text = app_state_to_file_text(state);
    Result<AppState> back = parse_app_state(text);
    ASSERT_TRUE(back.has_value()) << back.error();
    EXPECT_EQ(*back, state);
  }
  // Equality cannot tell -0.0 from 0.0.
  Result<AppState> back = parse_app_state(app_state_to_file_text(awkward_state()));
  ASSERT_TRUE(back.has_value());
  // biens[0].surface was written from -0.0, so this holds only if the writer keeps the minus sign
  // and the reader makes a negative double of it.
  EXPECT_TRUE(std::signbit(back->biens[0].surface));
}

// The conformance suite's documents, each placed under a key that names no
// field: the state must load exactly when the document is well-formed.
namespace fs = std::filesystem;

// Lists the suite's files whose names start with prefix. The tests use y_ for documents that must
// load and n_ for those that must be refused.
std::vector<fs::path> suite_files(const std::string& prefix) {
  return test::json_test_suite_files(test::json_test_suite_dir(), prefix);
}

std::string read_bytes(const fs::path& path) { return test::read_suite_file(path); }

// Only documents whose first byte is '{' or '[' are used. Empty files, scalars and documents with
// leading white space are skipped.
bool is_container(std::string_view doc) { return !doc.empty() && (doc[0] == '{' || doc[0] == '['); }

TEST(state_text_reader_test, loads_valid_documents_under_an_unmatched_key) {
  HV_SKIP_WITHOUT_JSON_TEST_SUITE();
  size_t loaded = 0;
  for (const fs::path& f : suite_files("y_")) {
    const std::string doc = read_bytes(f);
    if (!is_container(doc)) continue;
    SCOPED_TRACE(f.filename().string());
    // The document becomes the value of x and is followed by the state's closing brace, so it must
    // parse as a member value inside an object rather than as a whole text.
    Result<AppState> s = parse_app_state(with_member("\"x\":" + doc));
    EXPECT_TRUE(s.has_value()) << s.error();
    ++loaded;
  }
  // Requires more than 50 loaded documents, so a suite directory with too few matching files
  // cannot pass with little or nothing checked.
  EXPECT_GT(loaded, 50u);
  std::cout << "y_ documents loaded under an unmatched key: " << loaded << "\n";
}

TEST(state_text_reader_test, refuses_invalid_documents_under_an_unmatched_key) {
  HV_SKIP_WITHOUT_JSON_TEST_SUITE();
  // Invalid only as a whole text, well-formed once a member value: none so
  // far, since whatever follows the document must then be ',' or '}'.
  const std::set<std::string> valid_as_member = {};
  size_t refused = 0;
  for (const fs::path& f : suite_files("n_")) {
    const std::string doc = read_bytes(f);
    if (!is_container(doc)) continue;
    const std::string name = f.filename().string();
    SCOPED_TRACE(name);
    Result<AppState> s = parse_app_state(with_member("\"x\":" + doc));
    // With the set empty, count gives 0 for every name, so every container document in the n_ set
    // must make the load fail.
    EXPECT_EQ(s.has_value(), valid_as_member.count(name) == 1);
    if (!s.has_value()) ++refused;
  }
  // Requires more than 100 refused documents, for the same reason as the threshold on loaded ones.
  EXPECT_GT(refused, 100u);
  std::cout << "n_ documents refused under an unmatched key: " << refused << "\n";
}

}  // namespace
}  // namespace hv
