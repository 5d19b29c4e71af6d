#pragma once

#include <string>
#include <string_view>

#include "platform/result.h"

namespace hv {

// The start of a token kept in protected form; a stored value without it is a
// plain token.
inline constexpr std::string_view protected_token_prefix = "protected:v1:";

// Returns the form of a token to keep at rest: "" for an empty token, else
// protected_token_prefix followed by the base64 of a random nonce and the
// token sealed with the user's key. The key is a random file in
// $XDG_CONFIG_HOME/halvemont-desktop/ when that folder is absolute, else in
// $HOME/.config/halvemont-desktop/ (./.config/halvemont-desktop/ without
// HOME), created on first need. Fails with the system's text when no key can
// be read or made (a folder in the way, a write that fails).
Result<std::string> protect_token(std::string_view plain);

// Returns the plain token of a stored value: a value without the prefix is
// already plain and comes back unchanged; a protected value that cannot be
// opened (no key, another key, damaged text) gives "". Never creates a key.
std::string unprotect_token(std::string_view stored);

}  // namespace hv
