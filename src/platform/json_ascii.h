#pragma once

#include <string>
#include <string_view>

namespace hv::json {

// Rewrites a JSON text with every character outside ASCII spelled as a
// \uXXXX escape (a surrogate pair above U+FFFF), so that the text is pure
// ASCII and reads back to the same value. Such characters occur only inside
// strings, where the escapes are valid; a byte that is not part of valid
// UTF-8 is spelled \ufffd. Never fails.
std::string ascii_json_text(std::string_view json_text);

}  // namespace hv::json
