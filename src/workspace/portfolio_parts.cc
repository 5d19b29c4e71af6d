/*
 * Builds and applies the records part of a backup or snapshot. portfolio_records_object turns the
 * state's five record sets into their value forms. apply_portfolio_parts moves members out of a
 * parsed object and hands each to its reader, replacing tenants, payments, charges and the
 * landlord one at a time; properties are not read back here.
 */
#include "workspace/portfolio_parts.h"

#include <utility>
#include <vector>

#include "platform/unicode.h"
#include "records/value_form.h"
#include "records/value_reader.h"

namespace hv {

namespace {

template <typename Record, typename Reader>
void replace_if_readable(std::vector<Record>& list, json::Value value, Reader reader) {
  // A reader result that tests false leaves the list exactly as it was, so one unreadable part
  // does not affect the others.
  auto read = reader(std::move(value));
  if (read) list = std::move(*read);
}

}  // namespace

// Keys are set in ascending order.
json::Object portfolio_records_object(const AppState& state) {
  json::Object o;
  o.set("bailleur", bailleur_to_value(state.bailleur));
  o.set("biens", biens_to_value(state.biens));
  o.set("charges", charges_to_value(state.charges));
  o.set("locataires", locataires_to_value(state.locataires));
  o.set("paiements", paiements_to_value(state.paiements));
  return o;
}

// The member is moved out, so the caller's object keeps the key with a moved-from value, and a
// second take of the same key does not return the original.
json::Value take_member(json::Value& object, std::string_view key, json::Value fallback) {
  if (!object.is_object()) return fallback;
  json::Value* member = object.as_object().find(key);
  if (member == nullptr) return fallback;
  return std::move(*member);
}

void apply_portfolio_parts(AppState& state, json::Value& parts) {
  // When parts is no object, every take returns its fallback: the three lists are emptied, and the
  // landlord is kept because its name reads blank.
  replace_if_readable(state.locataires, take_member(parts, "locataires", json::Array{}),
                      locataires_from_value);
  replace_if_readable(state.paiements, take_member(parts, "paiements", json::Array{}),
                      paiements_from_value);
  replace_if_readable(state.charges, take_member(parts, "charges", json::Array{}),
                      charges_from_value);
  // A landlord whose name was never filled in must not wipe the one in place.
  auto bailleur = bailleur_from_value(take_member(parts, "bailleur", json::Object{}));
  if (bailleur && !is_blank(bailleur->nom)) state.bailleur = std::move(*bailleur);
}

}  // namespace hv
