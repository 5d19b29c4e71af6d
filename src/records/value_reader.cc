#include "records/value_reader.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "platform/json_writer.h"
#include "records/field_keys.h"

namespace hv {

namespace {

using json::Value;

// The failure texts of the readers, in one place. A JSON value carries no
// position, so none is ever appended.

Failure invalid_type(const Value& found, std::string_view expected) {
  return fail("invalid type: " + describe_found(found) + ", expected " + std::string(expected));
}

Failure invalid_value(const Value& found, std::string_view expected) {
  return fail("invalid value: " + describe_found(found) + ", expected " + std::string(expected));
}

Failure missing_field(std::string_view key) {
  return fail("missing field `" + std::string(key) + "`");
}

Failure short_array(size_t position, std::string_view array_length) {
  return fail("invalid length " + std::to_string(position) + ", expected " +
              std::string(array_length));
}

Failure long_array(size_t count) {
  return fail("invalid length " + std::to_string(count) + ", expected fewer elements in array");
}

// Field readers, one per field type. A text is moved out of a value that the
// reader consumes and copied from one that stays the caller's.

Status read_text(Value& v, std::string& out) {
  if (!v.is_string()) return invalid_type(v, "a string");
  out = std::move(v.as_string());
  return {};
}

Status read_text(const Value& v, std::string& out) {
  if (!v.is_string()) return invalid_type(v, "a string");
  out = v.as_string();
  return {};
}

Status read_number(const Value& v, double& out) {
  if (!v.is_number()) return invalid_type(v, "f64");
  out = v.as_double();
  return {};
}

Status read_u32(const Value& v, std::uint32_t& out) {
  if (v.is_integer()) return invalid_value(v, "u32");
  if (!v.is_uinteger()) return invalid_type(v, "u32");
  if (v.as_uinteger() > std::numeric_limits<std::uint32_t>::max()) return invalid_value(v, "u32");
  out = static_cast<std::uint32_t>(v.as_uinteger());
  return {};
}

Status read_i32(const Value& v, std::int32_t& out) {
  constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::uint64_t kMax = std::numeric_limits<std::int32_t>::max();
  if (v.is_uinteger()) {
    if (v.as_uinteger() > kMax) return invalid_value(v, "i32");
    out = static_cast<std::int32_t>(v.as_uinteger());
    return {};
  }
  if (!v.is_integer()) return invalid_type(v, "i32");
  if (v.as_integer() < kMin) return invalid_value(v, "i32");
  out = static_cast<std::int32_t>(v.as_integer());
  return {};
}

Status read_bool(const Value& v, bool& out) {
  if (!v.is_bool()) return invalid_type(v, "a boolean");
  out = v.as_bool();
  return {};
}

// What the generic readers below need to know of each record: its names in
// failures, its key matcher, the position of its required field (-1 when
// none) and how to read the field at a position. V is Value when the texts
// may be moved out, const Value when they must be copied.

struct BailleurFields {
  using Record = Bailleur;
  static constexpr const auto& keys = bailleur_keys;
  static constexpr size_t count = keys.size();
  static constexpr int required = -1;
  static std::string_view expecting() { return bailleur_expecting(); }
  static std::string_view array_length() { return {}; }
  static int field_id(std::string_view key) { return bailleur_field_id(key); }
  template <typename V>
  static Status read(Bailleur& b, int field, V& v) {
    switch (field) {
      case 0:
        return read_text(v, b.nom);
      case 1:
        return read_text(v, b.adresse);
      case 2:
        return read_text(v, b.code_postal);
      case 3:
        return read_text(v, b.ville);
      case 4:
        return read_text(v, b.email);
      default:
        return read_text(v, b.telephone);
    }
  }
};

struct BienFields {
  using Record = Bien;
  static constexpr const auto& keys = bien_keys;
  static constexpr size_t count = keys.size();
  static constexpr int required = 1;
  static std::string_view expecting() { return bien_expecting(); }
  static std::string_view array_length() { return bien_array_length(); }
  static int field_id(std::string_view key) { return bien_field_id(key); }
  template <typename V>
  static Status read(Bien& b, int field, V& v) {
    switch (field) {
      case 0:
        return read_text(v, b.id);
      case 1:
        return read_text(v, b.nom);
      case 2:
        return read_text(v, b.type_bien);
      case 3:
        return read_text(v, b.adresse);
      case 4:
        return read_text(v, b.ville);
      case 5:
        return read_text(v, b.code_postal);
      case 6:
        return read_number(v, b.surface);
      case 7:
        return read_number(v, b.prix_achat);
      case 8:
        return read_number(v, b.credit_mensualite);
      default:
        return read_text(v, b.notes);
    }
  }
};

struct LocataireFields {
  using Record = Locataire;
  static constexpr const auto& keys = locataire_keys;
  static constexpr size_t count = keys.size();
  static constexpr int required = 2;
  static std::string_view expecting() { return locataire_expecting(); }
  static std::string_view array_length() { return locataire_array_length(); }
  static int field_id(std::string_view key) { return locataire_field_id(key); }
  template <typename V>
  static Status read(Locataire& l, int field, V& v) {
    switch (field) {
      case 0:
        return read_text(v, l.id);
      case 1:
        return read_text(v, l.bien_id);
      case 2:
        return read_text(v, l.nom);
      case 3:
        return read_text(v, l.email);
      case 4:
        return read_text(v, l.telephone);
      case 5:
        return read_number(v, l.loyer);
      case 6:
        return read_number(v, l.charges);
      case 7:
        return read_number(v, l.depot_garantie);
      case 8:
        return read_text(v, l.date_entree);
      case 9:
        return read_text(v, l.date_sortie);
      default:
        return read_bool(v, l.actif);
    }
  }
};

struct PaiementFields {
  using Record = Paiement;
  static constexpr const auto& keys = paiement_keys;
  static constexpr size_t count = keys.size();
  static constexpr int required = -1;
  static std::string_view expecting() { return paiement_expecting(); }
  static std::string_view array_length() { return {}; }
  static int field_id(std::string_view key) { return paiement_field_id(key); }
  template <typename V>
  static Status read(Paiement& p, int field, V& v) {
    switch (field) {
      case 0:
        return read_text(v, p.id);
      case 1:
        return read_text(v, p.bien_id);
      case 2:
        return read_text(v, p.locataire_id);
      case 3:
        return read_u32(v, p.mois);
      case 4:
        return read_i32(v, p.annee);
      case 5:
        return read_number(v, p.montant);
      case 6:
        return read_text(v, p.statut);
      default:
        return read_text(v, p.date_paiement);
    }
  }
};

struct ChargeFields {
  using Record = Charge;
  static constexpr const auto& keys = charge_keys;
  static constexpr size_t count = keys.size();
  static constexpr int required = -1;
  static std::string_view expecting() { return charge_expecting(); }
  static std::string_view array_length() { return {}; }
  static int field_id(std::string_view key) { return charge_field_id(key); }
  template <typename V>
  static Status read(Charge& c, int field, V& v) {
    switch (field) {
      case 0:
        return read_text(v, c.id);
      case 1:
        return read_text(v, c.bien_id);
      case 2:
        return read_text(v, c.categorie);
      case 3:
        return read_text(v, c.libelle);
      default:
        return read_number(v, c.montant);
    }
  }
};

// The keyed half: entries in the object's byte order of the key; the first
// refused value ends the reading, before any test for a missing field.
template <typename F, typename V>
Result<typename F::Record> record_from_object(V& v) {
  typename F::Record record;
  bool has_required = false;
  for (auto& [key, member] : v.as_object()) {
    const int field = F::field_id(key);
    if (field == kIgnoredKey) continue;  // dropped unseen, whatever it holds
    if (Status s = F::read(record, field, member); !s) return fail(std::move(s).error());
    if (field == F::required) has_required = true;
  }
  if constexpr (F::required >= 0) {
    if (!has_required) return missing_field(F::keys[F::required]);
  }
  return record;
}

// The positional half: element i into field i; the length tests come only
// after every given element was read, so a refused element is reported first.
template <typename F, typename V>
Result<typename F::Record> record_from_array(V& v) {
  auto& items = v.as_array();
  typename F::Record record;
  const size_t given = std::min(items.size(), F::count);
  for (size_t i = 0; i < given; ++i) {
    if (Status s = F::read(record, static_cast<int>(i), items[i]); !s) {
      return fail(std::move(s).error());
    }
  }
  if (F::required >= 0 && items.size() <= static_cast<size_t>(F::required)) {
    return short_array(static_cast<size_t>(F::required), F::array_length());
  }
  if (items.size() > F::count) return long_array(items.size());
  return record;
}

template <typename F, typename V>
Result<typename F::Record> record_from(V& v) {
  if (v.is_object()) return record_from_object<F>(v);
  if (v.is_array()) return record_from_array<F>(v);
  return invalid_type(v, F::expecting());
}

// The element loop of every list reader: the first element that fails ends
// it with that element's text, and nothing read so far is kept.
template <typename F, typename V>
Result<std::vector<typename F::Record>> list_from(V& v) {
  if (!v.is_array()) return invalid_type(v, list_expecting());
  auto& items = v.as_array();
  std::vector<typename F::Record> records;
  records.reserve(items.size());
  for (auto& item : items) {
    Result<typename F::Record> r = record_from<F>(item);
    if (!r) return fail(std::move(r).error());
    records.push_back(std::move(r).value());
  }
  return records;
}

std::string quoted_between_backticks(std::string_view kind, std::string_view text) {
  std::string out(kind);
  out.append(" `");
  out.append(text);
  out.push_back('`');
  return out;
}

// Appends the \u00xx escape of a control character below U+0100, in the
// lower-case form that the JSON writer gives U+0001.
void append_control_escape(std::string& out, unsigned char c) {
  constexpr char kHex[] = "0123456789abcdef";
  const char six[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xf]};
  out.append(six, 6);
}

// The found part of a string: the text as the JSON writer quotes it, with
// the control characters that the writer leaves raw (U+007F and U+0080 to
// U+009F) escaped as well, so that no control character reaches an error text.
std::string quoted_found_string(std::string_view text) {
  std::string quoted;
  json::append_string(quoted, text);
  std::string out;
  out.reserve(quoted.size());
  for (size_t i = 0; i < quoted.size(); ++i) {
    const auto c = static_cast<unsigned char>(quoted[i]);
    const unsigned char next =
        i + 1 < quoted.size() ? static_cast<unsigned char>(quoted[i + 1]) : 0;
    if (c == 0x7f) {
      append_control_escape(out, c);
    } else if (c == 0xc2 && next >= 0x80 && next <= 0x9f) {
      // U+0080 to U+009F are the byte 0xC2 followed by the code point's own.
      append_control_escape(out, next);
      ++i;
    } else {
      out.push_back(quoted[i]);
    }
  }
  return out;
}

}  // namespace

Result<Bailleur> bailleur_from_value(Value&& v) { return record_from<BailleurFields>(v); }
Result<Bien> bien_from_value(Value&& v) { return record_from<BienFields>(v); }
Result<Locataire> locataire_from_value(Value&& v) { return record_from<LocataireFields>(v); }
Result<Paiement> paiement_from_value(Value&& v) { return record_from<PaiementFields>(v); }
Result<Charge> charge_from_value(Value&& v) { return record_from<ChargeFields>(v); }

Result<std::vector<Bien>> biens_from_value(Value&& v) { return list_from<BienFields>(v); }
Result<std::vector<Locataire>> locataires_from_value(Value&& v) {
  return list_from<LocataireFields>(v);
}
Result<std::vector<Paiement>> paiements_from_value(Value&& v) {
  return list_from<PaiementFields>(v);
}
Result<std::vector<Charge>> charges_from_value(Value&& v) { return list_from<ChargeFields>(v); }

Result<Bailleur> bailleur_from_args(const Value& v) { return record_from<BailleurFields>(v); }
Result<Bien> bien_from_args(const Value& v) { return record_from<BienFields>(v); }
Result<Locataire> locataire_from_args(const Value& v) { return record_from<LocataireFields>(v); }
Result<Paiement> paiement_from_args(const Value& v) { return record_from<PaiementFields>(v); }
Result<Charge> charge_from_args(const Value& v) { return record_from<ChargeFields>(v); }

std::string describe_found(const Value& v) {
  std::string out;
  switch (v.kind()) {
    case json::Kind::null:
      return "null";
    case json::Kind::boolean:
      return v.as_bool() ? "boolean `true`" : "boolean `false`";
    case json::Kind::uinteger:
      json::append_uinteger(out, v.as_uinteger());
      return quoted_between_backticks("integer", out);
    case json::Kind::integer:
      json::append_integer(out, v.as_integer());
      return quoted_between_backticks("integer", out);
    case json::Kind::floating:
      json::append_double(out, v.as_floating());
      return quoted_between_backticks("floating point", out);
    case json::Kind::string:
      return "string " + quoted_found_string(v.as_string());
    case json::Kind::array:
      return "sequence";
    case json::Kind::object:
      return "map";
  }
  return out;
}

}  // namespace hv
