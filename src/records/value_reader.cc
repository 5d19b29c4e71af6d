#include "records/value_reader.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/json_writer.h"
#include "records/integer_fit.h"
#include "records/reader_texts.h"
#include "records/record_fields.h"

namespace hv {

namespace {

using json::Value;

// A JSON value carries no position, so no failure text here ends with one.

Failure invalid_type(const Value& found, std::string_view expected) {
  return fail(reader_text(ReaderFault::invalid_type, describe_found(found), expected));
}

Failure invalid_value(const Value& found, std::string_view expected) {
  return fail(reader_text(ReaderFault::invalid_value, describe_found(found), expected));
}

// Field readers, one per member type. A text is moved out of a value that the
// reader consumes and copied from one that stays the caller's.

Status read_field(Value& v, std::string& out) {
  if (!v.is_string()) return invalid_type(v, kExpectedText);
  out = std::move(v.as_string());
  return {};
}

Status read_field(const Value& v, std::string& out) {
  if (!v.is_string()) return invalid_type(v, kExpectedText);
  out = v.as_string();
  return {};
}

Status read_field(const Value& v, double& out) {
  if (!v.is_number()) return invalid_type(v, kExpectedNumber);
  out = v.as_double();
  return {};
}

template <typename Int>
Status read_integer(const Value& v, Int& out) {
  switch (fit_integer(v, out)) {
    case IntegerFit::fits:
      return {};
    case IntegerFit::out_of_range:
      return invalid_value(v, expected_integer<Int>());
    case IntegerFit::not_an_integer:
      break;
  }
  return invalid_type(v, expected_integer<Int>());
}

Status read_field(const Value& v, std::uint32_t& out) { return read_integer(v, out); }
Status read_field(const Value& v, std::int32_t& out) { return read_integer(v, out); }

Status read_field(const Value& v, bool& out) {
  if (!v.is_bool()) return invalid_type(v, kExpectedBoolean);
  out = v.as_bool();
  return {};
}

// Reads the element or member v into the field at position of record. V is
// Value when the texts may be moved out, const Value when they must be copied.
template <typename R, typename V>
Status read_at(R& record, size_t position, V& v) {
  return visit_field<R>(position, [&](auto row) { return read_field(v, record.*row.member); });
}

// The keyed half: entries in the object's byte order of the key; the first
// refused value ends the reading, before any test for a missing field.
template <typename R, typename V>
Result<R> record_from_object(V& v) {
  R record;
  std::uint32_t seen = 0;
  for (auto& [key, member] : v.as_object()) {
    const int position = field_position<R>(key);
    if (position == kIgnoredKey) continue;  // dropped unseen, whatever it holds
    if (Status s = read_at(record, static_cast<size_t>(position), member); !s) {
      return fail(std::move(s).error());
    }
    seen |= std::uint32_t{1} << position;
  }
  if (const int missing = first_missing_required<R>(seen); missing >= 0) {
    return fail(
        reader_text(ReaderFault::missing_field, field_keys<R>[static_cast<size_t>(missing)]));
  }
  return record;
}

// The positional half: element i into field i; the length tests come only
// after every given element was read, so a refused element is reported first.
template <typename R, typename V>
Result<R> record_from_array(V& v) {
  auto& items = v.as_array();
  R record;
  const size_t given = std::min(items.size(), field_count<R>);
  for (size_t i = 0; i < given; ++i) {
    if (Status s = read_at(record, i, items[i]); !s) return fail(std::move(s).error());
  }
  if (const int missing = first_missing_required<R>(first_fields(items.size())); missing >= 0) {
    return fail(short_array_text(static_cast<size_t>(missing), array_length_text<R>()));
  }
  if (items.size() > field_count<R>) return fail(long_array_text(items.size()));
  return record;
}

template <typename R, typename V>
Result<R> record_from(V& v) {
  if (v.is_object()) return record_from_object<R>(v);
  if (v.is_array()) return record_from_array<R>(v);
  return invalid_type(v, expecting_text<R>());
}

// The element loop of every list reader: the first element that fails ends
// it with that element's text, and nothing read so far is kept.
template <typename R, typename V>
Result<std::vector<R>> list_from(V& v) {
  if (!v.is_array()) return invalid_type(v, kExpectedList);
  auto& items = v.as_array();
  std::vector<R> records;
  records.reserve(items.size());
  for (auto& item : items) {
    Result<R> r = record_from<R>(item);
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
      json::append_unicode_escape(out, c);
    } else if (c == 0xc2 && next >= 0x80 && next <= 0x9f) {
      // U+0080 to U+009F are the byte 0xC2 followed by the code point's own.
      json::append_unicode_escape(out, next);
      ++i;
    } else {
      out.push_back(quoted[i]);
    }
  }
  return out;
}

}  // namespace

Status field_from_value(const Value& v, std::string& out) { return read_field(v, out); }
Status field_from_value(const Value& v, std::uint32_t& out) { return read_field(v, out); }
Status field_from_value(const Value& v, std::int32_t& out) { return read_field(v, out); }

Result<Bailleur> bailleur_from_value(Value&& v) { return record_from<Bailleur>(v); }
Result<Bien> bien_from_value(Value&& v) { return record_from<Bien>(v); }
Result<Locataire> locataire_from_value(Value&& v) { return record_from<Locataire>(v); }
Result<Paiement> paiement_from_value(Value&& v) { return record_from<Paiement>(v); }
Result<Charge> charge_from_value(Value&& v) { return record_from<Charge>(v); }

Result<std::vector<Bien>> biens_from_value(Value&& v) { return list_from<Bien>(v); }
Result<std::vector<Locataire>> locataires_from_value(Value&& v) { return list_from<Locataire>(v); }
Result<std::vector<Paiement>> paiements_from_value(Value&& v) { return list_from<Paiement>(v); }
Result<std::vector<Charge>> charges_from_value(Value&& v) { return list_from<Charge>(v); }

Result<Bailleur> bailleur_from_args(const Value& v) { return record_from<Bailleur>(v); }
Result<Bien> bien_from_args(const Value& v) { return record_from<Bien>(v); }
Result<Locataire> locataire_from_args(const Value& v) { return record_from<Locataire>(v); }
Result<Paiement> paiement_from_args(const Value& v) { return record_from<Paiement>(v); }
Result<Charge> charge_from_args(const Value& v) { return record_from<Charge>(v); }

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
    case json::Kind::compact_text:
      return "map";
  }
  return out;
}

}  // namespace hv
