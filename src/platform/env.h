#pragma once

#include <optional>
#include <string>

namespace hv {

// What an environment variable holds, as far as the program is concerned.
enum class EnvState {
  unset,        // the variable does not exist
  not_unicode,  // it exists but its bytes are not valid UTF-8
  set,          // it exists and holds valid UTF-8 (possibly empty)
};

// One environment variable read as text.
struct EnvVar {
  EnvState state = EnvState::unset;
  std::string value;  // the text when `state` is set, empty otherwise
};

// Reads an environment variable, telling an absent variable and one that is
// not valid UTF-8 apart from a value. It never fails.
EnvVar read_env(const char* name);

// Returns the variable's text when it is set and valid UTF-8, else std::nullopt.
std::optional<std::string> env_text(const char* name);

}  // namespace hv
