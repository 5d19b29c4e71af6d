#pragma once

#include <string>

namespace hv {

// Draws a random UUID version 4: 36 characters, lower-case hexadecimal in
// groups of 8, 4, 4, 4 and 12 joined by hyphens.
std::string new_uuid_v4();

}  // namespace hv
