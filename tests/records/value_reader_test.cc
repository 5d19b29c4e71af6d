/*
 * Tests the readers that turn JSON values into Bailleur, Bien, Locataire, Paiement and Charge
 * records and lists of them. Most single-record cases go through read_as, which runs the consuming
 * reader (*_from_value) on a copy and the payload reader (*_from_args) on the const value, then
 * folds both results into one text through outcome. A case passes only when both readers agree
 * with each other and with the expected text. row builds positional arrays of any length from one
 * full valid row, so the length limits can be probed element by element.
 */
#include "records/value_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace hv {
namespace {

using json::Array;
using json::Object;
using json::Value;

// Selects the record that read_as reads and that row builds.
enum class Reads { bailleur, bien, locataire, paiement, charge };

// The failure text of reading v as the record, or "ok"; both roads (the
// mover and the payload reader) must agree, in text and in record.
template <typename R>
std::string outcome(Result<R> moved, Result<R> copied) {
  // Success is compared first, because when only one reader succeeded there is neither a shared
  // text nor a pair of records to compare.
  if (moved.has_value() != copied.has_value()) return "the two roads disagree";
  // On a shared failure the text itself becomes the outcome, so the table can expect exact
  // messages; differing texts give a sentinel that matches no expected value.
  if (!moved) return moved.error() == copied.error() ? moved.error() : "texts differ";
  // Both succeeded, so the records are compared with ==; a field read differently by one road
  // shows here even when neither road failed.
  return *moved == *copied ? "ok" : "records differ";
}

std::string read_as(Reads kind, const Value& v) {
  switch (kind) {
    case Reads::bailleur:
      // Value(v) copies v, so the mover can consume its copy while v stays intact for the args
      // reader that follows.
      return outcome(bailleur_from_value(Value(v)), bailleur_from_args(v));
    case Reads::bien:
      return outcome(bien_from_value(Value(v)), bien_from_args(v));
    case Reads::locataire:
      return outcome(locataire_from_value(Value(v)), locataire_from_args(v));
    case Reads::paiement:
      return outcome(paiement_from_value(Value(v)), paiement_from_args(v));
    case Reads::charge:
      return outcome(charge_from_value(Value(v)), charge_from_args(v));
  }
  // Gives the function a return after the switch; it is reached only if kind holds no named
  // enumerator.
  return "unknown";
}

// A positional form of the record with n elements: the first ones valid
// values of the fields, then extra texts past the last field.
Array row(Reads kind, size_t n) {
  Array full;
  switch (kind) {
    case Reads::bailleur:
      // Each full row lists valid values in the fields' declared order, so index i holds field i.
      full = {"nom", "adresse", "cp", "ville", "email", "tel"};
      break;
    case Reads::bien:
      full = {"b1", "nom", "studio", "adresse", "ville", "cp", 42.5, 120000, 0.0, "notes"};
      break;
    case Reads::locataire:
      // The last element is false, unlike actif's default of true, so reading a full row shows
      // that actif was taken from position 10.
      full = {"l1", "b1", "nom", "e", "t", 650.5, 50, 650.5, "2020-01-01", "", false};
      break;
    case Reads::paiement:
      full = {"p1", "b1", "l1", 4, 2024, 700.5, "paye", "2024-04-02 10:00 UTC"};
      break;
    case Reads::charge:
      full = {"c1", "b1", "copro", "libelle", 1200};
      break;
  }
  // Shortens the row when n is below the full length, and the loop below pads it with "extra"
  // texts when n is above it. For example, row(bien, 2) gives {"b1", "nom"}, and row(bailleur, 7)
  // gives the six fields plus one "extra".
  full.resize(std::min(n, full.size()));
  while (full.size() < n) full.push_back(Value("extra"));
  return full;
}

TEST(value_reader_test, reads_or_refuses_records_with_the_fixed_texts) {
  struct Case {
    const char* name;
    Reads kind;
    Value input;
    std::string expected;
  };
  // Bien needs at least its first two elements, id and nom, and Locataire needs its first three,
  // id, bien_id and nom. Shorter arrays fail with a text that names the full count of elements, 10
  // or 11, not the number needed.
  const std::string bien_short = "invalid length 1, expected struct Bien with 10 elements";
  const std::string locataire_short =
      "invalid length 2, expected struct Locataire with 11 elements";
  // Bailleur, Paiement and Charge accept an empty object or array, so all of their fields have
  // defaults. Errors follow declared field order, not key order. In {"surface": "x", "nom": 7},
  // nom's fault is reported first. A wrong type is reported even while nom is missing. Integer
  // limits are exact: mois takes 0 to 4294967295, annee takes the full i32 range, and any float,
  // including 12.0 and -0.0, is refused for both.
  const Case cases[] = {
      {"empty object as Bailleur", Reads::bailleur, Object{}, "ok"},
      {"empty object as Paiement", Reads::paiement, Object{}, "ok"},
      {"empty object as Charge", Reads::charge, Object{}, "ok"},
      {"empty object as Bien", Reads::bien, Object{}, "missing field `nom`"},
      {"empty object as Locataire", Reads::locataire, Object{}, "missing field `nom`"},
      {"empty array as Bailleur", Reads::bailleur, Array{}, "ok"},
      {"empty array as Paiement", Reads::paiement, Array{}, "ok"},
      {"empty array as Charge", Reads::charge, Array{}, "ok"},
      {"empty array as Bien", Reads::bien, Array{}, bien_short},
      {"Bien array of one text", Reads::bien, row(Reads::bien, 1), bien_short},
      {"Bien array of two texts", Reads::bien, row(Reads::bien, 2), "ok"},
      {"empty array as Locataire", Reads::locataire, Array{}, locataire_short},
      {"Locataire array of one text", Reads::locataire, row(Reads::locataire, 1), locataire_short},
      {"Locataire array of two texts", Reads::locataire, row(Reads::locataire, 2), locataire_short},
      {"Locataire array of three texts", Reads::locataire, row(Reads::locataire, 3), "ok"},
      {"Bailleur array of six texts", Reads::bailleur, row(Reads::bailleur, 6), "ok"},
      {"Bailleur array of seven texts", Reads::bailleur, row(Reads::bailleur, 7),
       "invalid length 7, expected fewer elements in array"},
      {"Charge array of five", Reads::charge, row(Reads::charge, 5), "ok"},
      {"Charge array of six", Reads::charge, row(Reads::charge, 6),
       "invalid length 6, expected fewer elements in array"},
      {"Charge array of six with a bad first element", Reads::charge, Array{5, "b", "c", "d", 1, 2},
       "invalid type: integer `5`, expected a string"},
      {"null element is a value", Reads::bien, Array{"a", nullptr},
       "invalid type: null, expected a string"},
      {"actif null", Reads::locataire, Object{{"nom", "n"}, {"actif", nullptr}},
       "invalid type: null, expected a boolean"},
      {"actif 1", Reads::locataire, Object{{"nom", "n"}, {"actif", 1}},
       "invalid type: integer `1`, expected a boolean"},
      {"empty nom", Reads::bien, Object{{"nom", ""}}, "ok"},
      {"Nom is not nom", Reads::bien, Object{{"Nom", "x"}}, "missing field `nom`"},
      {"nom with a trailing space is not nom", Reads::bien, Object{{"nom ", "x"}},
       "missing field `nom`"},
      {"unknown key holding null", Reads::bien, Object{{"Nom", nullptr}, {"nom", "x"}}, "ok"},
      {"unknown key holding an array", Reads::charge, Object{{"Nom", Array{1, Object{}}}}, "ok"},
      {"surface integer", Reads::bien, Object{{"nom", "x"}, {"surface", 80}}, "ok"},
      {"surface null", Reads::bien, Object{{"nom", "x"}, {"surface", nullptr}},
       "invalid type: null, expected f64"},
      {"surface text", Reads::bien, Object{{"nom", "x"}, {"surface", "80"}},
       "invalid type: string \"80\", expected f64"},
      {"mois 12.0", Reads::paiement, Object{{"mois", 12.0}},
       "invalid type: floating point `12.0`, expected u32"},
      {"mois -0", Reads::paiement, Object{{"mois", -0.0}},
       "invalid type: floating point `-0.0`, expected u32"},
      {"mois -1", Reads::paiement, Object{{"mois", -1}},
       "invalid value: integer `-1`, expected u32"},
      {"mois 4294967295", Reads::paiement, Object{{"mois", 4294967295u}}, "ok"},
      {"mois 4294967296", Reads::paiement, Object{{"mois", std::uint64_t{4294967296}}},
       "invalid value: integer `4294967296`, expected u32"},
      {"mois 0", Reads::paiement, Object{{"mois", 0}}, "ok"},
      {"mois 13", Reads::paiement, Object{{"mois", 13}}, "ok"},
      {"mois as digits", Reads::paiement, Object{{"mois", "12"}},
       "invalid type: string \"12\", expected u32"},
      {"mois true", Reads::paiement, Object{{"mois", true}},
       "invalid type: boolean `true`, expected u32"},
      {"annee 2147483647", Reads::paiement, Object{{"annee", 2147483647}}, "ok"},
      {"annee 2147483648", Reads::paiement, Object{{"annee", std::int64_t{2147483648}}},
       "invalid value: integer `2147483648`, expected i32"},
      {"annee -2147483648", Reads::paiement, Object{{"annee", std::int64_t{-2147483648}}}, "ok"},
      {"annee -2147483649", Reads::paiement, Object{{"annee", std::int64_t{-2147483649}}},
       "invalid value: integer `-2147483649`, expected i32"},
      {"annee 2024.0", Reads::paiement, Object{{"annee", 2024.0}},
       "invalid type: floating point `2024.0`, expected i32"},
      {"fault under id before one under nom", Reads::bien, Object{{"id", 5}, {"nom", 7}},
       "invalid type: integer `5`, expected a string"},
      {"fault under nom before one under surface", Reads::bien,
       Object{{"surface", "x"}, {"nom", 7}}, "invalid type: integer `7`, expected a string"},
      {"refused value before a missing nom", Reads::bien, Object{{"surface", true}},
       "invalid type: boolean `true`, expected f64"},
      {"Bien array of eleven", Reads::bien, row(Reads::bien, 11),
       "invalid length 11, expected fewer elements in array"},
      {"Locataire array of twelve", Reads::locataire, row(Reads::locataire, 12),
       "invalid length 12, expected fewer elements in array"},
      {"Bailleur as true", Reads::bailleur, true,
       "invalid type: boolean `true`, expected struct Bailleur"},
      {"Bien as null", Reads::bien, nullptr, "invalid type: null, expected struct Bien"},
      {"Locataire as a number", Reads::locataire, 2.5,
       "invalid type: floating point `2.5`, expected struct Locataire"},
      {"Paiement as a text", Reads::paiement, "p",
       "invalid type: string \"p\", expected struct Paiement"},
      {"Charge as an integer", Reads::charge, -3,
       "invalid type: integer `-3`, expected struct Charge"},
  };
  // SCOPED_TRACE puts the case name on any failure, and EXPECT_EQ keeps the loop going, so one run
  // reports every failing case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(read_as(c.kind, c.input), c.expected);
  }
}

// An eleven-element row is one too long, but element 6 (surface) is a text. The expected message
// shows that the type check on that element comes before the length check.
TEST(value_reader_test, reads_a_refused_element_before_the_length) {
  Array a = row(Reads::bien, 11);
  a[6] = "not a number";
  EXPECT_EQ(read_as(Reads::bien, a), "invalid type: string \"not a number\", expected f64");
}

TEST(value_reader_test, gives_defaults_for_absent_fields) {
  const Result<Locataire> keyed = locataire_from_value(Object{{"nom", "n"}});
  ASSERT_TRUE(keyed);
  EXPECT_TRUE(keyed->actif);
  // With 3 or 10 elements, actif (position 10) is absent and defaults to true, while nom at
  // position 2 still reads "nom".
  for (size_t n : {3, 10}) {
    SCOPED_TRACE(n);
    const Result<Locataire> positional = locataire_from_value(row(Reads::locataire, n));
    ASSERT_TRUE(positional);
    EXPECT_TRUE(positional->actif);
    EXPECT_EQ(positional->nom, "nom");
  }
  // With all 11 elements, actif is read as false and date_entree comes from position 8.
  const Result<Locataire> full = locataire_from_value(row(Reads::locataire, 11));
  ASSERT_TRUE(full);
  EXPECT_FALSE(full->actif);
  EXPECT_EQ(full->date_entree, "2020-01-01");
  // An empty object gives exactly a default-constructed Paiement, with statut left empty.
  const Result<Paiement> p = paiement_from_value(Object{});
  ASSERT_TRUE(p);
  EXPECT_EQ(*p, Paiement{});
  EXPECT_EQ(p->statut, "");
}

TEST(value_reader_test, reads_fields_by_key_and_by_position) {
  // Shows that texts keep their spaces untrimmed, that the integer 80 is accepted for an f64
  // field, and that the unknown key "x" is ignored.
  const Result<Bien> keyed = bien_from_value(
      Object{{"nom", "  T2 Lyon  "}, {"surface", 80}, {"prix_achat", 120000.5}, {"x", 1}});
  ASSERT_TRUE(keyed);
  EXPECT_EQ(keyed->nom, "  T2 Lyon  ");
  EXPECT_EQ(keyed->surface, 80.0);
  EXPECT_EQ(keyed->prix_achat, 120000.5);
  // Positional reading accepts mois at the u32 maximum and annee at -1, and it turns the integer
  // montant 712 into 712.0.
  const Result<Paiement> positional = paiement_from_value(
      Array{"p1", "b1", "l1", 4294967295u, -1, 712, "paye", "2024-05-01 08:00 UTC"});
  ASSERT_TRUE(positional);
  EXPECT_EQ(*positional,
            (Paiement{"p1", "b1", "l1", 4294967295u, -1, 712.0, "paye", "2024-05-01 08:00 UTC"}));
  const Result<Locataire> inactive =
      locataire_from_value(Object{{"nom", "n"}, {"actif", false}, {"loyer", 650.5}});
  ASSERT_TRUE(inactive);
  EXPECT_FALSE(inactive->actif);
  EXPECT_EQ(inactive->loyer, 650.5);
}

TEST(value_reader_test, rounds_large_integers_to_the_nearest_double) {
  // 9007199254740993 is 2^53 + 1, which a double cannot hold. It lies halfway between 2^53 and
  // 2^53 + 2, and rounding to even gives 9007199254740992.
  const Result<Charge> c = charge_from_value(Object{{"montant", std::uint64_t{9007199254740993}}});
  ASSERT_TRUE(c);
  EXPECT_EQ(c->montant, 9007199254740992.0);
}

TEST(value_reader_test, describes_the_found_value) {
  struct Case {
    const char* name;
    Value value;
    const char* found;
  };
  // Integers and booleans appear in backticks, and whole floats keep ".0" and the sign of -0.0,
  // while 1e16 prints in exponent form. Strings are escaped: quote, backslash, controls below
  // 0x20, DEL and U+0080 to U+009F become escapes, while U+00A0 and above stay as they are.
  const Case cases[] = {
      {"null", nullptr, "null"},
      {"true", true, "boolean `true`"},
      {"false", false, "boolean `false`"},
      {"integer", 5, "integer `5`"},
      {"negative integer", -1, "integer `-1`"},
      {"largest integer", std::numeric_limits<std::uint64_t>::max(),
       "integer `18446744073709551615`"},
      {"whole floating point", 1.0, "floating point `1.0`"},
      {"negative zero", -0.0, "floating point `-0.0`"},
      {"large floating point", 1e16, "floating point `1e+16`"},
      {"string with quote", "a\"b", R"(string "a\"b")"},
      {"string with backslash", "a\\b", R"(string "a\\b")"},
      {"string with control characters", "a\nb\x01", R"(string "a\nb\u0001")"},
      {"string with delete", "a\x7f", R"(string "a\u007f")"},
      {"string with the first and last C1 controls", "\u0080b\u009f", R"(string "\u0080b\u009f")"},
      {"string with the characters around the C1 controls", "~\u00a0\u00ff",
       "string \"~\u00a0\u00ff\""},
      {"string with accents", "é", "string \"é\""},
      {"array", Array{1}, "sequence"},
      {"object", Object{{"a", 1}}, "map"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(describe_found(c.value), c.found);
  }
}

TEST(value_reader_test, moves_texts_out_of_a_consumed_value) {
  // Two hundred characters cannot fit in a small-string buffer, so the text lives on the heap and
  // its address can show whether it was moved.
  const std::string long_name(200, 'n');
  Value v = Object{{"nom", long_name}};
  // The address is taken before the move; equal data pointers afterwards prove that nom took over
  // the same buffer without a copy.
  const char* bytes = v.find("nom")->as_string().data();
  const Result<Bien> b = bien_from_value(std::move(v));
  ASSERT_TRUE(b);
  EXPECT_EQ(b->nom.data(), bytes);
}

TEST(value_reader_test, leaves_the_payload_in_place) {
  // The payload is const and is compared with a copy taken before the read, which checks that the
  // args reader reads without consuming.
  const Value payload = Object{{"nom", std::string(200, 'n')}, {"id", "b1"}};
  const Value before = payload;
  const Result<Bien> b = bien_from_args(payload);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->nom, std::string(200, 'n'));
  EXPECT_EQ(payload, before);
}

TEST(value_reader_test, reads_lists_in_order) {
  // A list may mix keyed and positional elements, and order is kept. Array{"id", "B"} gives id
  // "id" and nom "B".
  const Result<std::vector<Bien>> biens =
      biens_from_value(Array{Object{{"nom", "A"}}, Array{"id", "B"}});
  ASSERT_TRUE(biens);
  ASSERT_EQ(biens->size(), 2u);
  EXPECT_EQ((*biens)[0].nom, "A");
  EXPECT_EQ((*biens)[1].nom, "B");
  EXPECT_EQ((*biens)[1].id, "id");
  // An empty list gives an empty vector, not a failure.
  const Result<std::vector<Paiement>> none = paiements_from_value(Array{});
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
}

// The number of records a list reader gives, or its failure text.
template <auto Read>
Result<std::string> size_or_failure(Value v) {
  // Every list reader is reduced to the one signature Result<std::string>(Value), so the table
  // below can hold any of them as a plain function pointer.
  auto r = Read(std::move(v));
  // Re-wraps the error text, because the error cannot pass through as the vector result type.
  if (!r) return fail(r.error());
  return std::to_string(r->size());
}

// The whole list fails with the error of its first bad element, and a list that is not an array is
// refused with "expected a sequence".
TEST(value_reader_test, fails_a_list_whole_on_its_first_bad_element) {
  struct Case {
    const char* name;
    Result<std::string> (*read)(Value);
    Value input;
    std::string expected;
  };
  // Each instantiation converts to the same function pointer type as Case::read.
  auto biens = size_or_failure<biens_from_value>;
  auto locataires = size_or_failure<locataires_from_value>;
  auto paiements = size_or_failure<paiements_from_value>;
  auto charges = size_or_failure<charges_from_value>;
  const Case cases[] = {
      {"second element an integer", biens, Array{Object{{"nom", "A"}}, 5},
       "invalid type: integer `5`, expected struct Bien"},
      {"third element without nom", biens,
       Array{Object{{"nom", "A"}}, Object{{"nom", "B"}}, Object{}}, "missing field `nom`"},
      {"first bad element wins", locataires,
       Array{Object{{"nom", "A"}}, Object{{"actif", 1}}, Object{}},
       "invalid type: integer `1`, expected a boolean"},
      {"list as an object", paiements, Object{}, "invalid type: map, expected a sequence"},
      {"list as null", charges, nullptr, "invalid type: null, expected a sequence"},
      {"list as a text", biens, "[]", "invalid type: string \"[]\", expected a sequence"},
      {"empty list", charges, Array{}, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases are const and the readers consume their argument, so each call gets a fresh copy.
    const Result<std::string> r = c.read(Value(c.input));
    // Folds success and failure into one text, either the record count or the error, so one
    // comparison covers both.
    EXPECT_EQ(r ? *r : r.error(), c.expected);
  }
}

}  // namespace
}  // namespace hv
