// Every one of the 21 commands fed bad arguments: missing keys, null, each
// wrong JSON kind, 10 MB texts, deep nesting within the reader's limit,
// numbers at and past the integer limits, and random records. No call may
// crash or end a body abnormally; every refused call answers a text and
// leaves both "state.json" (byte for byte) and the state in memory as they
// were.
#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "app/dispatcher.h"
#include "platform/json_reader.h"
#include "platform/unicode.h"
#include "records/state_file.h"
#include "resilience_env.h"
#include "support/temp_home.h"

namespace hv {
namespace {

enum class ArgKind { text, u32, i32, record };

// The type of a record field, for the random records.
enum class FieldKind { text, number, u32, i32, boolean };

struct Param {
  const char* key;
  ArgKind kind;
  json::Value valid;
  std::vector<FieldKind> fields;  // the record's fields in declared order
};

struct CommandShape {
  const char* name;
  std::vector<Param> params;
};

constexpr const char* kPaymentId = "0f8c2a9e-1b2c-4d5e-8f90-123456789abc";

const std::vector<FieldKind> kBailleurFields(6, FieldKind::text);
const std::vector<FieldKind> kBienFields = {
    FieldKind::text, FieldKind::text,   FieldKind::text,   FieldKind::text,   FieldKind::text,
    FieldKind::text, FieldKind::number, FieldKind::number, FieldKind::number, FieldKind::text};
const std::vector<FieldKind> kLocataireFields = {
    FieldKind::text, FieldKind::text,   FieldKind::text,   FieldKind::text,
    FieldKind::text, FieldKind::number, FieldKind::number, FieldKind::number,
    FieldKind::text, FieldKind::text,   FieldKind::boolean};
const std::vector<FieldKind> kPaiementFields = {FieldKind::text, FieldKind::text, FieldKind::text,
                                                FieldKind::u32,  FieldKind::i32,  FieldKind::number,
                                                FieldKind::text, FieldKind::text};
const std::vector<FieldKind> kChargeFields = {FieldKind::text, FieldKind::text, FieldKind::text,
                                              FieldKind::text, FieldKind::number};

std::vector<std::string> field_names(const std::vector<FieldKind>& fields) {
  if (fields.size() == 6) return {"nom", "adresse", "code_postal", "ville", "email", "telephone"};
  if (fields.size() == 10) {
    return {"id",          "nom",     "type_bien",  "adresse",           "ville",
            "code_postal", "surface", "prix_achat", "credit_mensualite", "notes"};
  }
  if (fields.size() == 11) {
    return {"id",      "bien_id",        "nom",         "email",       "telephone", "loyer",
            "charges", "depot_garantie", "date_entree", "date_sortie", "actif"};
  }
  if (fields.size() == 8) {
    return {"id", "bien_id", "locataire_id", "mois", "annee", "montant", "statut", "date_paiement"};
  }
  return {"id", "bien_id", "categorie", "libelle", "montant"};
}

// The 21 commands, each argument with a value that reads.
std::vector<CommandShape> commands() {
  using test::json_of;
  return {
      {"load_workspace", {}},
      {"save_sync",
       {{"baseUrl", ArgKind::text, "https://autre.example", {}}, {"token", ArgKind::text, "", {}}}},
      {"save_bailleur", {{"payload", ArgKind::record, json_of(R"({"nom":"B"})"), kBailleurFields}}},
      {"save_bien", {{"payload", ArgKind::record, json_of(R"({"nom":"T2"})"), kBienFields}}},
      {"delete_bien", {{"id", ArgKind::text, "b-none", {}}}},
      {"save_locataire",
       {{"payload", ArgKind::record, json_of(R"({"nom":"L","bien_id":"b1"})"), kLocataireFields}}},
      {"end_locataire", {{"id", ArgKind::text, "l1", {}}}},
      {"save_paiement",
       {{"payload", ArgKind::record, json_of(R"({"locataire_id":"l1","mois":4,"annee":2024})"),
         kPaiementFields}}},
      {"mark_paid",
       {{"locataireId", ArgKind::text, "l1", {}},
        {"mois", ArgKind::u32, 3, {}},
        {"annee", ArgKind::i32, 2024, {}}}},
      {"delete_paiement", {{"id", ArgKind::text, "p-none", {}}}},
      {"save_charge",
       {{"payload", ArgKind::record, json_of(R"({"bien_id":"b1","montant":10})"), kChargeFields}}},
      {"delete_charge", {{"id", ArgKind::text, "c-none", {}}}},
      {"export_quittance", {{"paiementId", ArgKind::text, kPaymentId, {}}}},
      {"export_backup", {}},
      {"import_backup", {{"raw", ArgKind::text, R"({"biens":[]})", {}}}},
      {"open_data_dir", {}},
      {"ping_site", {}},
      {"push_snapshot", {}},
      {"pull_snapshot", {}},
      {"ask_lorvisse", {{"message", ArgKind::text, "Quels biens sont vacants ?", {}}}},
      {"fetch_brief", {}},
  };
}

// A value nested `levels` deep, read by the JSON reader as the page's would be.
json::Value nested(int levels, bool objects) {
  std::string text;
  for (int i = 0; i < levels; ++i) text += objects ? R"({"a":)" : "[";
  text += "null";
  for (int i = 0; i < levels; ++i) text += objects ? "}" : "]";
  return test::json_of(text);
}

// Values of every JSON kind, the integer limits and their neighbours, odd
// texts, a 10 MB text and deep nesting (126 levels inside the argument
// object and the call: within the reader's 128).
std::vector<std::pair<std::string, json::Value>> odd_values() {
  using Limits64 = std::numeric_limits<std::int64_t>;
  return {
      {"null", nullptr},
      {"true", true},
      {"false", false},
      {"zero", 0},
      {"minus one", -1},
      {"fraction", 3.5},
      {"whole float", 3.0},
      {"negative zero", -0.0},
      {"largest double", std::numeric_limits<double>::max()},
      {"smallest double", std::numeric_limits<double>::denorm_min()},
      {"u32 max", std::uint64_t{4294967295u}},
      {"past u32", std::uint64_t{4294967296u}},
      {"i32 max", 2147483647},
      {"past i32", std::int64_t{2147483648}},
      {"i32 min", std::int64_t{-2147483648LL}},
      {"below i32", std::int64_t{-2147483649LL}},
      {"u64 max", std::numeric_limits<std::uint64_t>::max()},
      {"i64 min", Limits64::min()},
      {"empty text", ""},
      {"blank text", " \t\u00a0\u3000"},
      {"control text", std::string("a\0b\x01\x7f", 5)},
      {"accented text", "é🏠"},
      {"10 MB text", std::string(10u << 20, 'x')},
      {"empty array", json::Array{}},
      {"array of null", json::Array{nullptr}},
      {"empty object", json::Object{}},
      {"nested arrays", nested(126, false)},
      {"nested objects", nested(126, true)},
  };
}

json::Value random_text(std::mt19937& random) {
  static const char* const kTexts[] = {"",           " ",      "b1",  "l1",     kPaymentId,
                                       "é",          "\u00a0", "Nom", "annule", "paye",
                                       "2024-03-05", "\x01",   "../x"};
  return kTexts[random() % std::size(kTexts)];
}

json::Value random_number(std::mt19937& random) {
  switch (random() % 10) {
    case 0:
      return std::numeric_limits<double>::max();
    case 1:
      return -std::numeric_limits<double>::max();
    case 2:
      return std::numeric_limits<double>::denorm_min();
    case 3:
      return std::uint64_t{4294967295u};
    case 4:
      return std::uint64_t{4294967296u};
    case 5:
      return std::int64_t{-2147483649LL};
    case 6:
      return -1;
    case 7:
      return 700.5;
    case 8:
      return static_cast<std::uint64_t>(random() % 13);
    default:
      return 2024;
  }
}

json::Value random_any(std::mt19937& random) {
  switch (random() % 6) {
    case 0:
      return nullptr;
    case 1:
      return random() % 2 == 0;
    case 2:
      return random_number(random);
    case 3:
      return random_text(random);
    case 4:
      return json::Array{random_text(random)};
    default:
      return json::Object{{"nom", random_text(random)}};
  }
}

// A field value: mostly of the field's own kind, else anything.
json::Value random_field(std::mt19937& random, FieldKind kind) {
  if (random() % 4 == 0) return random_any(random);
  switch (kind) {
    case FieldKind::text:
      return random_text(random);
    case FieldKind::boolean:
      return random() % 2 == 0;
    default:
      return random_number(random);
  }
}

// A record as the page could send it: an object with some of the fields and
// an unknown key now and then, or an array of 0 to 12 elements.
json::Value random_record(std::mt19937& random, const std::vector<FieldKind>& fields) {
  if (random() % 4 == 0) {
    json::Array elements;
    size_t n = random() % 13;
    for (size_t i = 0; i < n; ++i) {
      elements.push_back(i < fields.size() ? random_field(random, fields[i]) : random_any(random));
    }
    return elements;
  }
  json::Object record;
  std::vector<std::string> names = field_names(fields);
  for (size_t i = 0; i < fields.size(); ++i) {
    if (random() % 10 < 7) record.set(names[i], random_field(random, fields[i]));
  }
  if (random() % 5 == 0) record.set("inconnu", random_any(random));
  return record;
}

struct GeneratedCall {
  std::string label;
  json::Value args;
};

json::Object valid_args(const CommandShape& shape, size_t count) {
  json::Object args;
  for (size_t i = 0; i < count && i < shape.params.size(); ++i) {
    args.set(shape.params[i].key, shape.params[i].valid);
  }
  return args;
}

json::Object args_without(const CommandShape& shape, size_t skipped) {
  json::Object args;
  for (size_t i = 0; i < shape.params.size(); ++i) {
    if (i != skipped) args.set(shape.params[i].key, shape.params[i].valid);
  }
  return args;
}

// Texts for import_backup's `raw`: what its reader and its checks refuse.
std::vector<std::pair<std::string, std::string>> odd_backups() {
  return {
      {"raw nested past the reader's limit", std::string(200, '[') + std::string(200, ']')},
      {"raw of 10 MB brackets", std::string(10u << 20, '[')},
      {"raw not JSON", "{\"biens\":[}"},
      {"raw with biens null", R"({"biens":null})"},
      {"raw with a bien without nom", R"({"biens":[{"id":"b1"}]})"},
      {"raw without biens", R"({"locataires":[]})"},
      {"raw as an array", "[]"},
      {"raw with trailing text", R"({"biens":[]} x)"},
  };
}

// Every bad call of one command, then its one good call.
std::vector<GeneratedCall> calls_of(const CommandShape& shape, std::mt19937& random) {
  std::vector<GeneratedCall> calls;
  for (auto& [name, value] : odd_values()) {
    if (value.is_object() || (value.is_string() && value.as_string().size() > 100)) continue;
    calls.push_back({"arguments as " + name, value});
  }
  calls.push_back({"arguments as an array of good ones", json::Array{valid_args(shape, 9)}});
  calls.push_back({"no key at all", json::Object{}});
  calls.push_back({"unknown keys only",
                   json::Object{{"inconnu", std::string(10u << 20, 'y')}, {"id", nullptr}}});
  for (size_t i = 0; i < shape.params.size(); ++i) {
    const Param& param = shape.params[i];
    calls.push_back({std::string("missing ") + param.key, args_without(shape, i)});
    for (auto& [name, value] : odd_values()) {
      json::Object args = valid_args(shape, shape.params.size());
      args.set(param.key, std::move(value));
      calls.push_back({std::string(param.key) + " = " + name, std::move(args)});
    }
    if (param.kind == ArgKind::record) {
      for (int n = 0; n < 60; ++n) {
        json::Object args;
        args.set(param.key, random_record(random, param.fields));
        calls.push_back({"random record " + std::to_string(n), std::move(args)});
      }
    }
    if (std::string_view(param.key) == "raw") {
      for (auto& [name, raw] : odd_backups()) {
        calls.push_back({name, json::Object{{"raw", std::move(raw)}}});
      }
    }
  }
  calls.push_back({"valid", valid_args(shape, shape.params.size())});
  return calls;
}

// The state that every call starts from. Its last link error is the text of
// a site command without a token, so that the refusal that ping and push
// record in it leaves the state as it was; the second tenant's rent cannot
// be added up.
AppState baseline_state() {
  AppState s = test::sample_portfolio();
  s.sync.last_error = "Token desktop manquant. Collez-le dans Réglages.";
  s.locataires.push_back({"l2", "b1", "Max", "", "", std::numeric_limits<double>::max(),
                          std::numeric_limits<double>::max(), 0, "", "", true});
  return s;
}

struct Tally {
  int calls = 0;
  int refused = 0;
  int accepted = 0;
  int changed_by_refusal = 0;
};

// One call: a refusal must be a text that changed nothing; after an
// accepted call the state and its file are put back to the baseline.
void check_call(Held& held, const test::TempHome& home, const std::string& command,
                const GeneratedCall& call, Tally& tally) {
  static const AppState baseline = baseline_state();
  const std::string state_path = home.data_file("state.json");
  const std::string before = *test::read_file(state_path);
  const AppState state_before = held.state;
  Result<json::Value> answer = answer_call(held, command, call.args);
  ++tally.calls;
  ASSERT_FALSE(held.poisoned) << "a body ended abnormally";
  if (!answer) {
    ++tally.refused;
    EXPECT_FALSE(answer.error().empty());
    EXPECT_TRUE(is_valid_utf8(answer.error()));
    bool same_file = test::read_file(state_path) == before;
    bool same_state = held.state == state_before;
    EXPECT_TRUE(same_file) << "state.json changed: " << answer.error().substr(0, 200);
    EXPECT_TRUE(same_state) << "state changed: " << answer.error().substr(0, 200);
    if (!same_file || !same_state) ++tally.changed_by_refusal;
    return;
  }
  ++tally.accepted;
  if (held.state != baseline || test::read_file(state_path) != before) {
    held.state = baseline;
    ASSERT_TRUE(save_state(baseline).has_value());
  }
}

TEST(bad_input_test, every_command_refuses_bad_arguments_without_changing_anything) {
  test::TempHome home;
  test::QuietDesktop desktop(home.root());
  ASSERT_TRUE(save_state(baseline_state()).has_value());
  Held held;
  held.clock = test::fixed_clock(test::kFixedNow);
  held.state = baseline_state();
  std::mt19937 random(20240305);
  Tally tally;
  const std::vector<CommandShape> shapes = commands();
  ASSERT_EQ(shapes.size(), 21u);
  for (const CommandShape& shape : shapes) {
    for (const GeneratedCall& call : calls_of(shape, random)) {
      SCOPED_TRACE(std::string(shape.name) + ": " + call.label);
      check_call(held, home, shape.name, call, tally);
      if (HasFatalFailure()) return;
    }
  }
  std::printf(
      "bad input: %d calls over %zu commands, %d refused (%d changed something), "
      "%d accepted\n",
      tally.calls, shapes.size(), tally.refused, tally.changed_by_refusal, tally.accepted);
  EXPECT_EQ(tally.changed_by_refusal, 0);
}

}  // namespace
}  // namespace hv
