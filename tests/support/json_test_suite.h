#pragma once

// The JSON parsing conformance suite (JSONTestSuite) as the tests find it: in
// the folder that the CMake cache variable HV_JSON_TEST_SUITE_DIR names
// (beside the clone by default). Header-only, so that the JSON reader's tests
// use it without linking any layer above the reader.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace hv::test {

// The suite's folder of parsing files, as the build configured it.
inline std::filesystem::path json_test_suite_dir() {
  return std::filesystem::path(HV_JSON_TEST_SUITE_DIR) / "test_parsing";
}

// True when the build makes an absent suite a failure rather than a skip.
inline constexpr bool kJsonTestSuiteRequired = HV_JSON_TEST_SUITE_REQUIRED;

// One line saying that dir holds no suite and which variable names it;
// nullopt when dir is a folder.
inline std::optional<std::string> json_test_suite_absence(const std::filesystem::path& dir) {
  std::error_code error;
  if (std::filesystem::is_directory(dir, error)) return std::nullopt;
  return "no JSONTestSuite at " + dir.string() +
         ": set the CMake variable HV_JSON_TEST_SUITE_DIR to the suite's folder";
}

// The files of dir whose name starts with prefix, in name order; none when
// dir cannot be listed.
inline std::vector<std::filesystem::path> json_test_suite_files(const std::filesystem::path& dir,
                                                                std::string_view prefix) {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
    if (entry.path().filename().string().starts_with(prefix)) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// A whole file as bytes; empty when it cannot be read.
inline std::string read_suite_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace hv::test

// Ends the calling test when the suite is absent: skipped with the one line
// of json_test_suite_absence, or failed with it when the build requires the
// suite (HV_REQUIRE_JSON_TEST_SUITE, set by CI).
#define HV_SKIP_WITHOUT_JSON_TEST_SUITE()                                                        \
  do {                                                                                           \
    if (auto absence = ::hv::test::json_test_suite_absence(::hv::test::json_test_suite_dir())) { \
      if (::hv::test::kJsonTestSuiteRequired) {                                                  \
        FAIL() << *absence << " (HV_REQUIRE_JSON_TEST_SUITE is on)";                             \
      }                                                                                          \
      GTEST_SKIP() << *absence;                                                                  \
    }                                                                                            \
  } while (false)
