/*
 * Reads a command's typed arguments: text, u32 and i32 all go through field, which looks the key
 * up in the call's arguments and turns an absent key, or a value the records' reader refuses, into
 * the shell's error text.
 */
#include "app/command_args.h"

#include "records/value_reader.h"

namespace hv {

const json::Value* CommandArgs::find(std::string_view key) const { return args_.find(key); }

std::string CommandArgs::missing(std::string_view key) const {
  return invalid(key,
                 "command " + std::string(command_) + " missing required key " + std::string(key));
}

std::string CommandArgs::invalid(std::string_view key, std::string_view reason) const {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command_) +
         "`: " + std::string(reason);
}

template <typename T>
Result<T> CommandArgs::field(std::string_view key) const {
  const json::Value* v = find(key);
  // For mark_paid called without mois this gives "invalid args `mois` for command `mark_paid`:
  // command mark_paid missing required key mois".
  if (v == nullptr) return fail(missing(key));
  T out{};
  if (Status read = field_from_value(*v, out); !read) return fail(invalid(key, read.error()));
  return out;
}

Result<std::string> CommandArgs::text(std::string_view key) const {
  return field<std::string>(key);
}

Result<std::uint32_t> CommandArgs::u32(std::string_view key) const {
  return field<std::uint32_t>(key);
}

Result<std::int32_t> CommandArgs::i32(std::string_view key) const {
  return field<std::int32_t>(key);
}

}  // namespace hv
