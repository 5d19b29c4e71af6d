#pragma once

#include <string>

namespace hv::json {

// Rewrites a JSON text with every character outside ASCII spelled as a
// \uXXXX escape (a surrogate pair above U+FFFF), so that the text is pure
// ASCII and reads back to the same value. Such characters occur only inside
// strings, where the escapes are valid; a byte that is not part of valid
// UTF-8 is spelled \ufffd. Never fails. The text is rewritten in its own
// buffer, from the end, so that a reply of tens of megabytes needs no second
// one (when its capacity leaves room for the escapes).
std::string ascii_json_text(std::string json_text);

}  // namespace hv::json
