#include "records/value_form.h"

#include <cmath>
#include <string>
#include <type_traits>

#include "records/record_fields.h"

namespace hv {

namespace {

using json::Object;
using json::Value;

// A stored amount is finite; a non-finite one still must not reach a JSON
// text as anything but null.
Value number(double d) { return std::isfinite(d) ? Value(d) : Value(nullptr); }

// Every field of the record, set in ascending byte order of the key, which
// keeps each Object::set an append.
template <typename R>
Value record_to_value(const R& record) {
  // Filled in place, so that no moved-from object is left to destroy.
  Value v{Object{}};
  Object& o = v.as_object();
  o.reserve(field_count<R>);
  for_each_field_in_key_order<R>([&](auto row) {
    // Texts, integers and booleans become their JSON kind by Value's own
    // constructors.
    if constexpr (std::is_same_v<typename decltype(row)::member_type, double>) {
      o.set(std::string(row.key), number(record.*row.member));
    } else {
      o.set(std::string(row.key), record.*row.member);
    }
  });
  return v;
}

template <typename R>
Value list_to_value(const std::vector<R>& v) {
  json::Array a;
  a.reserve(v.size());
  for (const R& r : v) a.push_back(record_to_value(r));
  return Value(std::move(a));
}

}  // namespace

Value bailleur_to_value(const Bailleur& b) { return record_to_value(b); }
Value bien_to_value(const Bien& b) { return record_to_value(b); }
Value locataire_to_value(const Locataire& l) { return record_to_value(l); }
Value paiement_to_value(const Paiement& p) { return record_to_value(p); }
Value charge_to_value(const Charge& c) { return record_to_value(c); }
Value chat_turn_to_value(const ChatTurn& t) { return record_to_value(t); }

Value biens_to_value(const std::vector<Bien>& v) { return list_to_value(v); }
Value locataires_to_value(const std::vector<Locataire>& v) { return list_to_value(v); }
Value paiements_to_value(const std::vector<Paiement>& v) { return list_to_value(v); }
Value charges_to_value(const std::vector<Charge>& v) { return list_to_value(v); }
Value chat_turns_to_value(const std::vector<ChatTurn>& v) { return list_to_value(v); }

}  // namespace hv
