#pragma once

#include <string>
#include <string_view>

#include "platform/result.h"

namespace hv {

// Opens a file or folder with the desktop's default application and returns
// as soon as the launch has started; fails with "start: " and the system's
// reason (no default application, unknown file type...).
Status open_with_system(const std::string& path);

// Tells whether url is an http or https address (scheme in any case).
bool is_web_link(std::string_view url);

// Opens an http or https address in the default browser without waiting for
// it; refuses any other kind of address, and fails with "start: " and the
// reason.
Status open_link_with_system(const std::string& url);

}  // namespace hv
