// Replays every committed input of each fuzz target (its seeds and the
// inputs that once broke it) through the target's own checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_target.h"

namespace hv::fuzz {
namespace {

// The files of one target's corpus folder, in name order.
std::vector<std::filesystem::path> corpus_files(const std::string& target) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::string(HV_FUZZ_CORPUS_DIR) + "/" + target)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void replay(const std::string& target, int (*run)(const std::uint8_t*, std::size_t)) {
  std::vector<std::filesystem::path> files = corpus_files(target);
  ASSERT_FALSE(files.empty()) << "no seed for " << target;
  for (const auto& path : files) {
    SCOPED_TRACE(path.filename().string());
    std::string bytes = file_bytes(path);
    EXPECT_EQ(run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0);
  }
}

TEST(fuzz_corpus_test, json_reader) { replay("json_reader", json_reader); }
TEST(fuzz_corpus_test, state_file) { replay("state_file", state_file); }
TEST(fuzz_corpus_test, record_readers) { replay("record_readers", record_readers); }
TEST(fuzz_corpus_test, import_backup) { replay("import_backup", import_backup); }
TEST(fuzz_corpus_test, site_reply) { replay("site_reply", site_reply); }

}  // namespace
}  // namespace hv::fuzz
