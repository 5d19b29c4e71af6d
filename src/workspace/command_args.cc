/*
 * Reads a command's typed arguments from its JSON object. Every failure text names the key and the
 * command in the form "invalid args `KEY` for command `NAME`: REASON". text, u32 and i32 all look
 * the key up with find. They then tell a missing key apart from a number out of range and from a
 * value of the wrong kind.
 */
#include "workspace/command_args.h"

#include <limits>

#include "records/value_reader.h"

namespace hv {

namespace {

std::string invalid_type(const json::Value& v, std::string_view expected) {
  return "invalid type: " + describe_found(v) + ", expected " + std::string(expected);
}

std::string invalid_value(const json::Value& v, std::string_view expected) {
  return "invalid value: " + describe_found(v) + ", expected " + std::string(expected);
}

}  // namespace

const json::Value* CommandArgs::find(std::string_view key) const { return args_.find(key); }

std::string CommandArgs::missing(std::string_view key) const {
  return invalid(key,
                 "command " + std::string(command_) + " missing required key " + std::string(key));
}

std::string CommandArgs::invalid(std::string_view key, std::string_view reason) const {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command_) +
         "`: " + std::string(reason);
}

// For a missing key the reason repeats the command and key, as in "command NAME missing required
// key KEY".
Result<std::string> CommandArgs::text(std::string_view key) const {
  const json::Value* v = find(key);
  if (v == nullptr) return fail(missing(key));
  if (!v->is_string()) return fail(invalid(key, invalid_type(*v, "a string")));
  return v->as_string();
}

Result<std::uint32_t> CommandArgs::u32(std::string_view key) const {
  const json::Value* v = find(key);
  if (v == nullptr) return fail(missing(key));
  // Only an unsigned value up to 4294967295 passes; for example, 4294967296 fails as an invalid
  // value.
  if (v->is_uinteger() && v->as_uinteger() <= std::numeric_limits<std::uint32_t>::max()) {
    return static_cast<std::uint32_t>(v->as_uinteger());
  }
  // A whole number out of range is an invalid value; anything else, such as 1.5 or "3", is an
  // invalid type.
  if (v->is_uinteger() || v->is_integer()) return fail(invalid(key, invalid_value(*v, "u32")));
  return fail(invalid(key, invalid_type(*v, "u32")));
}

Result<std::int32_t> CommandArgs::i32(std::string_view key) const {
  const json::Value* v = find(key);
  if (v == nullptr) return fail(missing(key));
  constexpr auto lo = std::numeric_limits<std::int32_t>::min();
  constexpr auto hi = std::numeric_limits<std::int32_t>::max();
  // An unsigned value above 2147483647, such as 2147483648, fails below as an invalid value.
  if (v->is_uinteger() && v->as_uinteger() <= static_cast<std::uint64_t>(hi)) {
    return static_cast<std::int32_t>(v->as_uinteger());
  }
  // For a signed value only the lower bound is checked here.
  if (v->is_integer() && v->as_integer() >= lo) return static_cast<std::int32_t>(v->as_integer());
  if (v->is_uinteger() || v->is_integer()) return fail(invalid(key, invalid_value(*v, "i32")));
  return fail(invalid(key, invalid_type(*v, "i32")));
}

}  // namespace hv
