#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "platform/json.h"
#include "platform/result.h"

namespace hv {

// Reads one argument of a command call by its key, with the shell's texts:
// "invalid args `KEY` for command `NAME`: " + reason, the reason being
// "command NAME missing required key KEY" for an absent key, else the
// reader's description of the mismatch.
class CommandArgs {
 public:
  CommandArgs(std::string_view command, const json::Value& args) : command_(command), args_(args) {}

  Result<std::string> text(std::string_view key) const;
  Result<std::uint32_t> u32(std::string_view key) const;
  Result<std::int32_t> i32(std::string_view key) const;

  // Reads a record argument with one of the payload readers.
  template <typename Reader>
  auto record(std::string_view key, Reader reader) const
      -> decltype(reader(std::declval<const json::Value&>())) {
    const json::Value* v = find(key);
    if (v == nullptr) return fail(missing(key));
    auto read = reader(*v);
    if (!read) return fail(invalid(key, read.error()));
    return read;
  }

 private:
  // Reads a scalar argument by the records' field rules and texts.
  template <typename T>
  Result<T> field(std::string_view key) const;
  const json::Value* find(std::string_view key) const;
  std::string missing(std::string_view key) const;
  std::string invalid(std::string_view key, std::string_view reason) const;

  std::string_view command_;
  const json::Value& args_;
};

}  // namespace hv
