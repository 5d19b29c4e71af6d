// Any JSON value read as each record and each list: no crash; the readers of
// a command's payload give what the consuming readers give; a record or list
// read comes back the same from its value form.
#include <vector>

#include "fuzz_target.h"
#include "platform/json_reader.h"
#include "records/value_form.h"
#include "records/value_reader.h"

namespace {

// Two results match only when both hold equal values or both fail with the same error text; a
// value never matches an error.
template <typename T>
bool same_result(const hv::Result<T>& a, const hv::Result<T>& b) {
  if (a.has_value() != b.has_value()) return false;
  return a.has_value() ? a.value() == b.value() : a.error() == b.error();
}

// Reads one record kind two ways: the payload reader on v, and the value reader on a fresh copy of
// v. Both must agree, down to the failure text. A record that reads must come back equal after a
// trip through its value form.
template <typename FromArgs, typename FromValue, typename ToValue>
void check_record(const hv::json::Value& v, FromArgs from_args, FromValue from_value,
                  ToValue to_value) {
  auto by_args = from_args(v);
  auto by_value = from_value(hv::json::Value(v));
  hv::fuzz::require(same_result(by_args, by_value), "payload reader differs from value reader");
  // A refused read has no value form to check; the agreement of the two failure texts was already
  // required above.
  if (!by_value) return;
  auto again = from_value(to_value(*by_value));
  hv::fuzz::require(again.has_value() && *again == *by_value, "record value form reads back");
}

// Reads v as a list of one record kind. A list that reads must keep one element per array element.
// Each element read alone must equal its place in the list, and the list must come back equal
// after a trip through its value form.
template <typename FromValue, typename One, typename ToValue>
void check_list(const hv::json::Value& v, FromValue from_value, One one, ToValue to_value) {
  auto list = from_value(hv::json::Value(v));
  if (!list) {
    hv::fuzz::require(!list.error().empty(), "list failure without a text");
    return;
  }
  // The count must match exactly, so no element may be dropped or added while reading.
  hv::fuzz::require(list->size() == v.as_array().size(), "list lost an element");
  for (size_t i = 0; i < list->size(); ++i) {
    auto element = one(hv::json::Value(v.as_array()[i]));
    hv::fuzz::require(element.has_value() && *element == (*list)[i], "element reads alone");
  }
  auto again = from_value(to_value(*list));
  hv::fuzz::require(again.has_value() && *again == *list, "list value form reads back");
}

}  // namespace

// Input that is not JSON is skipped, since every reader here takes a parsed value; the same value
// then goes through all five record kinds and all four list kinds.
HV_FUZZ_TARGET(record_readers) {
  auto value = hv::json::parse(as_text(data, size));
  if (!value) return 0;
  const hv::json::Value& v = *value;
  check_record(v, hv::bailleur_from_args, hv::bailleur_from_value, hv::bailleur_to_value);
  check_record(v, hv::bien_from_args, hv::bien_from_value, hv::bien_to_value);
  check_record(v, hv::locataire_from_args, hv::locataire_from_value, hv::locataire_to_value);
  check_record(v, hv::paiement_from_args, hv::paiement_from_value, hv::paiement_to_value);
  check_record(v, hv::charge_from_args, hv::charge_from_value, hv::charge_to_value);
  check_list(v, hv::biens_from_value, hv::bien_from_value, hv::biens_to_value);
  check_list(v, hv::locataires_from_value, hv::locataire_from_value, hv::locataires_to_value);
  check_list(v, hv::paiements_from_value, hv::paiement_from_value, hv::paiements_to_value);
  check_list(v, hv::charges_from_value, hv::charge_from_value, hv::charges_to_value);
  return 0;
}
