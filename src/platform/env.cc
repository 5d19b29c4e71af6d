#include "platform/env.h"

#include <cstdlib>

#include "platform/unicode.h"

namespace hv {

EnvVar read_env(const char* name) {
  // The one place that reads the environment, so that every other module
  // sees the same rule for values that are not text.
  const char* raw = std::getenv(name);
  if (raw == nullptr) return EnvVar{};
  std::string value(raw);
  if (!is_valid_utf8(value)) return EnvVar{EnvState::not_unicode, {}};
  return EnvVar{EnvState::set, std::move(value)};
}

std::optional<std::string> env_text(const char* name) {
  EnvVar var = read_env(name);
  if (var.state != EnvState::set) return std::nullopt;
  return std::move(var.value);
}

}  // namespace hv
