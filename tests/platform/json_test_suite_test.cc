// The JSON parsing conformance suite: y_ files must be read, n_ files
// refused, and each i_ file (where the standard lets readers choose) has the
// outcome chosen below.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "platform/json_reader.h"
#include "support/json_test_suite.h"

namespace hv::json {
namespace {

namespace fs = std::filesystem;

// Computed once when the test program starts, before any test runs, and every test here lists
// files from it.
const fs::path kSuiteDir = test::json_test_suite_dir();

std::string read_bytes(const fs::path& path) { return test::read_suite_file(path); }

// The suite's files whose name starts with prefix, in name order.
std::vector<fs::path> suite_files(const std::string& prefix) {
  // Uses the same shared helper as the ASCII test, so both see one ordered list for a prefix.
  return test::json_test_suite_files(kSuiteDir, prefix);
}

// The outcome the reader must give for one implementation-defined file, and the reason printed
// when it does not.
struct Choice {
  bool accepted;
  const char* reason;
};

// The reader's outcome for every implementation-defined file.
const std::map<std::string, Choice>& implementation_choices() {
  // Built on the first call and kept, with bare file names as keys. Every underflow is accepted as
  // zero, overflow past a double is refused, integers beyond 64 bits become doubles, and every
  // surrogate, encoding, BOM and depth case is refused.
  static const std::map<std::string, Choice> choices = {
      {"i_number_double_huge_neg_exp.json", {true, "underflow reads as 0.0"}},
      {"i_number_huge_exp.json", {false, "too large for a double: number out of range"}},
      {"i_number_neg_int_huge_exp.json", {false, "too large for a double: number out of range"}},
      {"i_number_pos_double_huge_exp.json", {false, "too large for a double: number out of range"}},
      {"i_number_real_neg_overflow.json", {false, "too large for a double: number out of range"}},
      {"i_number_real_pos_overflow.json", {false, "too large for a double: number out of range"}},
      {"i_number_real_underflow.json", {true, "underflow reads as 0.0"}},
      {"i_number_too_big_neg_int.json", {true, "an integer below i64 reads as a double"}},
      {"i_number_too_big_pos_int.json", {true, "an integer above u64 reads as a double"}},
      {"i_number_very_big_negative_int.json", {true, "an integer below i64 reads as a double"}},
      {"i_object_key_lone_2nd_surrogate.json", {false, "lone surrogate escape in a key"}},
      {"i_string_1st_surrogate_but_2nd_missing.json", {false, "lone high surrogate escape"}},
      {"i_string_1st_valid_surrogate_2nd_invalid.json", {false, "high surrogate, then no low one"}},
      {"i_string_UTF-16LE_with_BOM.json", {false, "not UTF-8: a BOM begins no value"}},
      {"i_string_UTF-8_invalid_sequence.json", {false, "invalid UTF-8 in a string"}},
      {"i_string_UTF8_surrogate_U+D800.json", {false, "UTF-8 encoding of a surrogate"}},
      {"i_string_incomplete_surrogate_and_escape_valid.json",
       {false, "lone high surrogate escape"}},
      {"i_string_incomplete_surrogate_pair.json", {false, "high surrogate, then no low one"}},
      {"i_string_incomplete_surrogates_escape_valid.json", {false, "two high surrogate escapes"}},
      {"i_string_invalid_lonely_surrogate.json", {false, "lone high surrogate escape"}},
      {"i_string_invalid_surrogate.json", {false, "high surrogate followed by text"}},
      {"i_string_invalid_utf-8.json", {false, "invalid UTF-8 in a string"}},
      {"i_string_inverted_surrogates_U+1D11E.json", {false, "low surrogate escape first"}},
      {"i_string_iso_latin_1.json", {false, "Latin-1 byte, invalid UTF-8"}},
      {"i_string_lone_second_surrogate.json", {false, "lone low surrogate escape"}},
      {"i_string_lone_utf8_continuation_byte.json", {false, "invalid UTF-8 in a string"}},
      {"i_string_not_in_unicode_range.json", {false, "UTF-8 above U+10FFFF"}},
      {"i_string_overlong_sequence_2_bytes.json", {false, "overlong UTF-8"}},
      {"i_string_overlong_sequence_6_bytes.json", {false, "overlong UTF-8"}},
      {"i_string_overlong_sequence_6_bytes_null.json", {false, "overlong UTF-8"}},
      {"i_string_truncated-utf-8.json", {false, "invalid UTF-8 in a string"}},
      {"i_string_utf16BE_no_BOM.json", {false, "not UTF-8: a NUL byte begins no value"}},
      {"i_string_utf16LE_no_BOM.json", {false, "not UTF-8: NUL bytes inside the array"}},
      {"i_structure_500_nested_arrays.json", {false, "deeper than 128 levels"}},
      {"i_structure_UTF-8_BOM_empty_object.json", {false, "a BOM begins no value"}},
  };
  return choices;
}

TEST(json_test_suite_test, reads_every_valid_file) {
  HV_SKIP_WITHOUT_JSON_TEST_SUITE();
  std::vector<fs::path> files = suite_files("y_");
  // An empty list fails here instead of passing with no file checked.
  ASSERT_FALSE(files.empty()) << "no suite at " << kSuiteDir;
  for (const fs::path& f : files) {
    SCOPED_TRACE(f.filename().string());
    Result<Value> v = parse(read_bytes(f));
    // GoogleTest evaluates the streamed v.error() only when the expectation fails, so it is never
    // asked of a result that holds a value.
    EXPECT_TRUE(v.has_value()) << v.error();
  }
  std::cout << "y_ files accepted: " << files.size() << "\n";
}

TEST(json_test_suite_test, refuses_every_invalid_file_with_a_text) {
  HV_SKIP_WITHOUT_JSON_TEST_SUITE();
  std::vector<fs::path> files = suite_files("n_");
  ASSERT_FALSE(files.empty()) << "no suite at " << kSuiteDir;
  size_t refused = 0;
  for (const fs::path& f : files) {
    SCOPED_TRACE(f.filename().string());
    Result<Value> v = parse(read_bytes(f));
    // The first invalid file that is accepted ends the test here.
    ASSERT_FALSE(v.has_value());
    // The messages for n_ files are not fixed, but each must carry its position.
    EXPECT_NE(v.error().find(" at line "), std::string::npos) << v.error();
    ++refused;
  }
  std::cout << "n_ files refused: " << refused << " of " << files.size() << "\n";
}

TEST(json_test_suite_test, gives_the_chosen_outcome_for_each_undecided_file) {
  HV_SKIP_WITHOUT_JSON_TEST_SUITE();
  std::vector<fs::path> files = suite_files("i_");
  ASSERT_FALSE(files.empty()) << "no suite at " << kSuiteDir;
  size_t accepted = 0;
  for (const fs::path& f : files) {
    const std::string name = f.filename().string();
    SCOPED_TRACE(name);
    auto choice = implementation_choices().find(name);
    // A new i_ file with no entry fails here, and the message names the file.
    ASSERT_NE(choice, implementation_choices().end()) << "no outcome chosen for " << name;
    Result<Value> v = parse(read_bytes(f));
    // The failure text gives the chosen reason and, for a refusal, the reader's own message.
    EXPECT_EQ(v.has_value(), choice->second.accepted)
        << choice->second.reason << (v.has_value() ? "" : ": " + v.error());
    if (v.has_value()) ++accepted;
  }
  // Each file was found in the map, and names in one folder are unique, so equal sizes also mean
  // no entry is left for a file the suite no longer has.
  EXPECT_EQ(files.size(), implementation_choices().size());
  std::cout << "i_ files accepted: " << accepted << ", refused: " << files.size() - accepted
            << "\n";
}

TEST(json_test_suite_test, an_absent_suite_is_one_line_naming_its_variable) {
  // A path under the source folder that does not exist.
  const fs::path nowhere = fs::path(HV_SOURCE_DIR) / "no-such-folder" / "test_parsing";
  // The absence text names the path and the CMake variable that sets the folder.
  EXPECT_EQ(test::json_test_suite_absence(nowhere),
            "no JSONTestSuite at " + nowhere.string() +
                ": set the CMake variable HV_JSON_TEST_SUITE_DIR to the suite's folder");
  // A missing folder lists no files rather than failing.
  EXPECT_TRUE(test::json_test_suite_files(nowhere, "y_").empty());
  // An existing folder reports no absence.
  EXPECT_EQ(test::json_test_suite_absence(HV_SOURCE_DIR), std::nullopt);
}

}  // namespace
}  // namespace hv::json
