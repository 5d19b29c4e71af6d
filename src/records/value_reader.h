#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/json.h"
#include "platform/result.h"
#include "records/records.h"

namespace hv {

// Read a record from a JSON value: an object by key, or an array by position.
// They consume the value (texts are moved into the record). Failures are the
// fixed English texts ("missing field `nom`", "invalid type: null, expected
// struct Bien", ...), with no position.
Result<Bailleur> bailleur_from_value(json::Value&& v);
Result<Bien> bien_from_value(json::Value&& v);
Result<Locataire> locataire_from_value(json::Value&& v);
Result<Paiement> paiement_from_value(json::Value&& v);
Result<Charge> charge_from_value(json::Value&& v);

// Read a list of records from a JSON array; the first bad element fails it.
Result<std::vector<Bien>> biens_from_value(json::Value&& v);
Result<std::vector<Locataire>> locataires_from_value(json::Value&& v);
Result<std::vector<Paiement>> paiements_from_value(json::Value&& v);
Result<std::vector<Charge>> charges_from_value(json::Value&& v);

// The same readers for a command's "payload" argument, which stays the
// caller's: they copy the texts and give the same records and failures.
Result<Bailleur> bailleur_from_args(const json::Value& v);
Result<Bien> bien_from_args(const json::Value& v);
Result<Locataire> locataire_from_args(const json::Value& v);
Result<Paiement> paiement_from_args(const json::Value& v);
Result<Charge> charge_from_args(const json::Value& v);

// Reads one field value of a command argument, which stays the caller's, by
// the field rules of the records: fails with "invalid type: <found>, expected
// a string" (u32, i32), or "invalid value: ..." for an integer out of range.
Status field_from_value(const json::Value& v, std::string& out);
Status field_from_value(const json::Value& v, std::uint32_t& out);
Status field_from_value(const json::Value& v, std::int32_t& out);

// The description of a refused value in failure texts: null, boolean `true`,
// integer `5`, floating point `1.0`, string "a\"b" (every control character
// escaped, U+0001 as \u0001 and U+0085 as \u0085), sequence, map.
std::string describe_found(const json::Value& v);

}  // namespace hv
