#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace hv::test {

// Leaves the desktop no application to open anything with (empty XDG data
// and config folders under root, local GIO only, no display), so that a test
// that opens a receipt or a folder never starts a program; puts the
// environment back when it goes out of scope.
class QuietDesktop {
 public:
  explicit QuietDesktop(const std::string& root);
  ~QuietDesktop();
  QuietDesktop(const QuietDesktop&) = delete;
  QuietDesktop& operator=(const QuietDesktop&) = delete;

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace hv::test
