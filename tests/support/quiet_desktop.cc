/*
 * Saves six desktop variables, points the three XDG ones at one freshly made empty folder, forces
 * local GIO and unsets both display variables; the destructor writes the saved values back.
 */
#include "support/quiet_desktop.h"

#include <cstdlib>
#include <filesystem>

#include "support/temp_home.h"

namespace hv::test {

namespace {
constexpr const char* kDesktopVariables[] = {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_DIRS",
                                             "GIO_USE_VFS",   "DISPLAY",       "WAYLAND_DISPLAY"};
}  // namespace

QuietDesktop::QuietDesktop(const std::string& root) {
  for (const char* name : kDesktopVariables) {
    const char* old = std::getenv(name);
    // An unset variable is saved as nullopt, so the destructor unsets it again rather than leaving
    // it empty.
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
  }
  std::string empty = root + "/no-applications";
  std::filesystem::create_directories(empty);
  for (const char* name : {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_DIRS"}) {
    set_env(name, empty);
  }
  set_env("GIO_USE_VFS", "local");
  set_env("DISPLAY", std::nullopt);
  set_env("WAYLAND_DISPLAY", std::nullopt);
}

QuietDesktop::~QuietDesktop() {
  for (const auto& [name, value] : saved_) set_env(name.c_str(), value);
}

}  // namespace hv::test
