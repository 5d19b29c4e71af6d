#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace hv::bench {

// Points HOME and XDG_CONFIG_HOME at a fresh temporary folder for one
// benchmark and removes it afterwards.
class BenchHome {
 public:
  BenchHome() {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/hv-bench-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) root_ = pattern;
    setenv("HOME", root_.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root_ + "/config").c_str(), 1);
    unsetenv("APPDATA");
  }
  ~BenchHome() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  bool ok() const { return !root_.empty(); }

 private:
  std::string root_;
};

}  // namespace hv::bench
