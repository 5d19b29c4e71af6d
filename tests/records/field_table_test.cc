/*
 * Checks, mostly at compile time, the field tables that describe each record: the key order of the
 * value form, the bitmask of required fields, the record names used in reader failures, and that a
 * table lists each member exactly once. At run time it checks that table order follows member
 * layout and that key lookup matches exact bytes only. It also checks that positional (array)
 * readers report short and long arrays with exact texts. Those texts come both from
 * parse_app_state on a state-file text, with line and column, and from the *_from_value readers on
 * a json value, without position.
 */
#include "records/field_table.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json.h"
#include "records/field_keys.h"
#include "records/record_fields.h"
#include "records/state_text_reader.h"
#include "records/value_reader.h"

namespace hv {
namespace {

// Collects the keys in the order for_each_field_in_key_order visits them. Being constexpr, it lets
// the static_asserts below fix that order when the program compiles.
template <typename R>
constexpr std::array<std::string_view, field_count<R>> keys_in_value_form_order() {
  std::array<std::string_view, field_count<R>> keys{};
  size_t i = 0;
  for_each_field_in_key_order<R>([&](auto row) { keys[i++] = row.key; });
  return keys;
}

// True when each key sorts strictly after the one before, which also rules out duplicates. Used
// where the full key list is not spelled out.
template <typename R>
constexpr bool strictly_ascending(const std::array<std::string_view, field_count<R>>& keys) {
  for (size_t i = 1; i < keys.size(); ++i) {
    if (!(keys[i - 1] < keys[i])) return false;
  }
  return true;
}

// The value form's member orders, checked when the program compiles.
static_assert(keys_in_value_form_order<Bailleur>() ==
              std::array<std::string_view, 6>{"adresse", "code_postal", "email", "nom", "telephone",
                                              "ville"});
static_assert(keys_in_value_form_order<Bien>() ==
              std::array<std::string_view, 10>{"adresse", "code_postal", "credit_mensualite", "id",
                                               "nom", "notes", "prix_achat", "surface", "type_bien",
                                               "ville"});
static_assert(keys_in_value_form_order<Locataire>() ==
              std::array<std::string_view, 11>{"actif", "bien_id", "charges", "date_entree",
                                               "date_sortie", "depot_garantie", "email", "id",
                                               "loyer", "nom", "telephone"});
static_assert(keys_in_value_form_order<Paiement>() ==
              std::array<std::string_view, 8>{"annee", "bien_id", "date_paiement", "id",
                                              "locataire_id", "mois", "montant", "statut"});
static_assert(keys_in_value_form_order<Charge>() ==
              std::array<std::string_view, 5>{"bien_id", "categorie", "id", "libelle", "montant"});
static_assert(keys_in_value_form_order<ChatTurn>() ==
              std::array<std::string_view, 2>{"role", "text"});
// SyncState and AppState only need their keys sorted; their lists are not written out here.
static_assert(strictly_ascending<SyncState>(keys_in_value_form_order<SyncState>()));
static_assert(strictly_ascending<AppState>(keys_in_value_form_order<AppState>()));

// The required fields and the names the records bear in failures.
static_assert(required_fields<AppState> == 0b1);
static_assert(required_fields<SyncState> == 0);
static_assert(required_fields<Bailleur> == 0);
// Bit i marks the field at table position i, going by the written orders in the file-form tests.
// Bien requires its second field, Locataire its third and ChatTurn both of its fields. AppState's
// bit 0 requires sync.
static_assert(required_fields<Bien> == 0b10);
static_assert(required_fields<Locataire> == 0b100);
static_assert(required_fields<Paiement> == 0);
static_assert(required_fields<Charge> == 0);
static_assert(required_fields<ChatTurn> == 0b11);
static_assert(app_state_expecting() == "struct AppState");
static_assert(sync_state_expecting() == "struct SyncState");
static_assert(bailleur_expecting() == "struct Bailleur");
static_assert(bien_expecting() == "struct Bien");
static_assert(locataire_expecting() == "struct Locataire");
static_assert(paiement_expecting() == "struct Paiement");
static_assert(charge_expecting() == "struct Charge");
static_assert(chat_turn_expecting() == "struct ChatTurn");
// array_length_text adds the field count to the record name; the short-array failures below end
// with this text.
static_assert(array_length_text<AppState>() == "struct AppState with 7 elements");
static_assert(array_length_text<Bien>() == "struct Bien with 10 elements");
static_assert(array_length_text<Locataire>() == "struct Locataire with 11 elements");
static_assert(array_length_text<ChatTurn>() == "struct ChatTurn with 2 elements");

// A table that leaves a member out, or names one twice, is refused.
struct Pair {
  std::string first;
  std::string second;
};
// Same members as Pair, but its table lists only first.
struct PairMissingOne {
  std::string first;
  std::string second;
};
// Its table points both keys at the member first, so no key covers second.
struct PairNamedTwice {
  std::string first;
  std::string second;
};

}  // namespace

// Tables are specializations of RecordFields in hv itself, so they sit outside the anonymous
// namespace. Each gives a name and a tuple of key-and-member-pointer rows.
template <>
struct RecordFields<Pair> {
  static constexpr std::string_view name = "Pair";
  static constexpr auto fields =
      std::tuple{field("first", &Pair::first), field("second", &Pair::second)};
};
template <>
struct RecordFields<PairMissingOne> {
  static constexpr std::string_view name = "PairMissingOne";
  static constexpr auto fields = std::tuple{field("first", &PairMissingOne::first)};
};
template <>
struct RecordFields<PairNamedTwice> {
  static constexpr std::string_view name = "PairNamedTwice";
  static constexpr auto fields =
      std::tuple{field("first", &PairNamedTwice::first), field("second", &PairNamedTwice::first)};
};

namespace {

// Holds only when every member is listed once; a missing or repeated member refuses the table.
static_assert(table_covers_record<Pair>());
static_assert(!table_covers_record<PairMissingOne>());
static_assert(!table_covers_record<PairNamedTwice>());

// The byte offset of each member, in table order.
template <typename R>
std::vector<std::ptrdiff_t> member_offsets() {
  // A value-initialised record gives real member addresses. Each offset is the distance from the
  // record's first byte to the member that a row points at.
  const R record{};
  std::vector<std::ptrdiff_t> offsets;
  for_each_field<R>([&](auto row) {
    offsets.push_back(reinterpret_cast<const char*>(&(record.*row.member)) -
                      reinterpret_cast<const char*>(&record));
  });
  return offsets;
}

template <typename R>
void expect_struct_order(const char* name) {
  SCOPED_TRACE(name);
  const std::vector<std::ptrdiff_t> offsets = member_offsets<R>();
  // Fails at the first pair of rows out of address order; the streamed index names the later row.
  for (size_t i = 1; i < offsets.size(); ++i) EXPECT_LT(offsets[i - 1], offsets[i]) << i;
}

TEST(field_table_test, lists_the_fields_in_the_order_of_the_struct) {
  expect_struct_order<AppState>("AppState");
  expect_struct_order<SyncState>("SyncState");
  expect_struct_order<Bailleur>("Bailleur");
  expect_struct_order<Bien>("Bien");
  expect_struct_order<Locataire>("Locataire");
  expect_struct_order<Paiement>("Paiement");
  expect_struct_order<Charge>("Charge");
  expect_struct_order<ChatTurn>("ChatTurn");
}

// Each key must map to its table index. Near misses must all give kIgnoredKey: a capitalised first
// letter, a trailing space, the first byte dropped or the key doubled. So must the empty key.
template <typename R>
void expect_keys_match_exactly(int (*field_id)(std::string_view), const char* name) {
  SCOPED_TRACE(name);
  for (size_t i = 0; i < field_count<R>; ++i) {
    const std::string key(field_keys<R>[i]);
    EXPECT_EQ(field_id(key), static_cast<int>(i)) << key;
    std::string upper = key;
    // ASCII arithmetic on the first byte, which gives a capital only when keys begin with a
    // lower-case ASCII letter.
    upper[0] = static_cast<char>(upper[0] - 'a' + 'A');
    for (const std::string& other : {upper, key + " ", key.substr(1), key + key}) {
      EXPECT_EQ(field_id(other), kIgnoredKey) << other;
    }
  }
  EXPECT_EQ(field_id(""), kIgnoredKey);
}

TEST(field_table_test, matches_each_key_by_its_exact_bytes) {
  expect_keys_match_exactly<AppState>(app_state_field_id, "AppState");
  expect_keys_match_exactly<SyncState>(sync_state_field_id, "SyncState");
  expect_keys_match_exactly<Bailleur>(bailleur_field_id, "Bailleur");
  expect_keys_match_exactly<Bien>(bien_field_id, "Bien");
  expect_keys_match_exactly<Locataire>(locataire_field_id, "Locataire");
  expect_keys_match_exactly<Paiement>(paiement_field_id, "Paiement");
  expect_keys_match_exactly<Charge>(charge_field_id, "Charge");
  expect_keys_match_exactly<ChatTurn>(chat_turn_field_id, "ChatTurn");
}

// A positional form of n text elements.
json::Array texts(size_t n) {
  // Every element is the text "t", so each position gets a text.
  json::Array a;
  for (size_t i = 0; i < n; ++i) a.emplace_back("t");
  return a;
}

// Reduces a parse to "ok" or its failure text, so one string comparison checks either outcome.
std::string text_outcome(const std::string& state_text) {
  Result<AppState> s = parse_app_state(state_text);
  return s ? "ok" : s.error();
}

// The state-file text of one list member holding one positional record of n
// texts, and the column of that record's closing bracket.
struct ListedRecord {
  std::string text;
  // Byte count of the text up to and including the record's closing bracket. On this single line
  // that equals the bracket's one-based column.
  size_t close_column;
};

// Builds {"sync":{},"<list>":[[...n texts...]]}. The column is taken before the list's bracket and
// the object's brace are appended.
ListedRecord listed(std::string_view list, size_t n) {
  std::string record = "[";
  for (size_t i = 0; i < n; ++i) record += i == 0 ? "\"t\"" : ",\"t\"";
  record += "]";
  std::string text = "{\"sync\":{},\"" + std::string(list) + "\":[" + record;
  const size_t close_column = text.size();
  return {text + "]}", close_column};
}

// The reported length is not the array's size but the index of the first required field the array
// lacks. A Bien of zero or of one element both report 1, because field 1 is its first required
// field. A Locataire of two reports 2, and a ChatTurn of one reports 1.
TEST(field_table_test, positional_readers_refuse_a_short_array_with_the_exact_text) {
  struct Case {
    const char* name;
    std::string_view list;
    size_t elements;
    size_t position;
    std::string_view array_length;
  };
  const Case cases[] = {
      {"Bien of none", "biens", 0, 1, array_length_text<Bien>()},
      {"Bien of one", "biens", 1, 1, array_length_text<Bien>()},
      {"Locataire of none", "locataires", 0, 2, array_length_text<Locataire>()},
      {"Locataire of two", "locataires", 2, 2, array_length_text<Locataire>()},
      {"ChatTurn of none", "chat", 0, 0, array_length_text<ChatTurn>()},
      {"ChatTurn of one", "chat", 1, 1, array_length_text<ChatTurn>()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string expected = "invalid length " + std::to_string(c.position) + ", expected " +
                                 std::string(c.array_length);
    const ListedRecord in_text = listed(c.list, c.elements);
    // The text road adds the position of the record's closing bracket; the value readers give the
    // bare text.
    EXPECT_EQ(text_outcome(in_text.text),
              expected + " at line 1 column " + std::to_string(in_text.close_column));
    // Only these two lists have value readers checked here; chat is checked through the text road
    // alone.
    if (c.list == "biens") {
      EXPECT_EQ(bien_from_value(texts(c.elements)).error(), expected);
    }
    if (c.list == "locataires") {
      EXPECT_EQ(locataire_from_value(texts(c.elements)).error(), expected);
    }
  }
  // An empty array for the whole state fails at its closing bracket, column 2, with length 0,
  // because sync is field 0 and is required.
  EXPECT_EQ(text_outcome("[]"),
            "invalid length 0, expected struct AppState with 7 elements at line 1 column 2");
}

// An array holding exactly the fields reads, and one more element is refused with the array's own
// length, here 7. In the text road the failure points three columns before the record's closing
// bracket, at the opening quote of the third text.
TEST(field_table_test, positional_readers_take_every_field_and_refuse_one_more) {
  EXPECT_TRUE(bailleur_from_value(texts(field_count<Bailleur>)).has_value());
  EXPECT_EQ(bailleur_from_value(texts(field_count<Bailleur> + 1)).error(),
            "invalid length 7, expected fewer elements in array");
  EXPECT_EQ(text_outcome(listed("chat", 2).text), "ok");
  const ListedRecord three = listed("chat", 3);
  EXPECT_EQ(text_outcome(three.text),
            "trailing characters at line 1 column " + std::to_string(three.close_column - 3));
}

}  // namespace
}  // namespace hv
