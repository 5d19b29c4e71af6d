/*
 * Tests of the hv::fs file helpers, each in its own TempHome, with files prepared and checked
 * through the test helpers. Failures are compared against the exact system error text. The tests
 * cover path joining, private folder and file modes (0700 and 0600), whole-file reads and memory
 * maps, and writes that refuse pipes and symbolic links. They also cover renames that do or do not
 * replace, folder listing, and replace_file's steps through a temporary name.
 */
#include "platform/fs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/file_size_limit.h"
#include "support/temp_home.h"

namespace hv {
namespace {

using test::path_exists;
using test::path_mode;
using test::read_file;
using test::TempHome;
using test::write_file;

// A separator is added only when the folder does not already end in one, and an empty folder gives
// the item alone, with no leading separator.
TEST(fs_test, join_path_puts_one_separator_between_parts) {
  struct Case {
    const char* name;
    const char* folder;
    const char* item;
    const char* expected;
  } cases[] = {
      {"plain", "/home/anne", "state.json", "/home/anne/state.json"},
      {"trailing separator", "/home/anne/", "state.json", "/home/anne/state.json"},
      {"empty folder", "", "Halvemont", "Halvemont"},
      {"root", "/", "tmp", "/tmp"},
      {"relative", ".", ".halvemont-desktop", "./.halvemont-desktop"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fs::join_path(c.folder, c.item), c.expected);
  }
}

// These three are the exact texts the other tests compare against for ENOENT, ENOTDIR and EFBIG.
TEST(fs_test, error_text_is_the_system_text) {
  EXPECT_EQ(fs::error_text(ENOENT), "No such file or directory");
  EXPECT_EQ(fs::error_text(ENOTDIR), "Not a directory");
  EXPECT_EQ(fs::error_text(EFBIG), "File too large");
}

// Every missing level is created with mode 0700, not only the last one; calling again on an
// existing folder, with or without a trailing separator, succeeds.
TEST(fs_test, create_dirs_makes_every_missing_parent_private) {
  TempHome home;
  std::string deep = home.root() + "/a/b/c";
  ASSERT_TRUE(fs::create_dirs(deep).has_value());
  EXPECT_EQ(path_mode(home.root() + "/a"), 0700);
  EXPECT_EQ(path_mode(home.root() + "/a/b"), 0700);
  EXPECT_EQ(path_mode(deep), 0700);
  EXPECT_TRUE(fs::create_dirs(deep).has_value()) << "an existing folder is fine";
  EXPECT_TRUE(fs::create_dirs(deep + "/").has_value());
}

// A regular file where a folder is wanted gives "Not a directory" below it and "File exists" at
// its own path, and its content is left alone.
TEST(fs_test, create_dirs_refuses_a_file_in_the_way) {
  TempHome home;
  write_file(home.root() + "/file", "x");
  Status under_file = fs::create_dirs(home.root() + "/file/sub/dir");
  ASSERT_FALSE(under_file.has_value());
  EXPECT_EQ(under_file.error(), "Not a directory");
  Status is_file = fs::create_dirs(home.root() + "/file");
  ASSERT_FALSE(is_file.has_value());
  EXPECT_EQ(is_file.error(), "File exists");
  EXPECT_EQ(read_file(home.root() + "/file"), "x");
}

// Both ways of reading a whole file give every byte back.
TEST(fs_test, read_file_and_map_file_give_every_byte) {
  TempHome home;
  // 300000 bytes with a NUL at index 1 and 0xff last, so a read that stops at a NUL or misreads
  // high bytes would show; the empty case checks a zero-length file for both readers.
  std::string big(300000, 'a');
  big[1] = '\0';
  big.back() = '\xff';
  const std::pair<const char*, std::string> cases[] = {
      {"empty", ""}, {"small", "{}"}, {"large with nul and high bytes", big}};
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    write_file(home.root() + "/f", bytes);
    Result<std::string> read = fs::read_file(home.root() + "/f");
    ASSERT_TRUE(read.has_value()) << read.error();
    EXPECT_EQ(*read, bytes);
    Result<fs::MappedFile> mapped = fs::map_file(home.root() + "/f");
    ASSERT_TRUE(mapped.has_value()) << mapped.error();
    EXPECT_EQ(mapped->bytes(), bytes);
  }
}

TEST(fs_test, read_file_reports_missing_and_folder) {
  TempHome home;
  Result<std::string> missing = fs::read_file(home.root() + "/none");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error(), "No such file or directory");
  Result<std::string> folder = fs::read_file(home.root());
  ASSERT_FALSE(folder.has_value());
  EXPECT_EQ(folder.error(), "Is a directory");
}

// The mapping keeps the old bytes after another file is renamed over the path, and moving the
// MappedFile keeps them readable.
TEST(fs_test, map_file_keeps_its_bytes_when_the_file_is_renamed_over) {
  TempHome home;
  const std::string path = home.root() + "/f";
  write_file(path, "before");
  Result<fs::MappedFile> mapped = fs::map_file(path);
  ASSERT_TRUE(mapped.has_value()) << mapped.error();
  write_file(path + ".tmp", "after!");
  ASSERT_TRUE(fs::rename_over(path + ".tmp", path).has_value());
  EXPECT_EQ(mapped->bytes(), "before");
  fs::MappedFile moved = std::move(*mapped);
  EXPECT_EQ(moved.bytes(), "before");
}

TEST(fs_test, map_file_refuses_what_is_not_a_regular_file) {
  TempHome home;
  // Only a regular file maps: a missing path, a folder and the character device /dev/null each
  // fail with their own text.
  const std::pair<std::string, const char*> cases[] = {
      {home.root() + "/none", "No such file or directory"},
      {home.root(), "Is a directory"},
      {"/dev/null", "Invalid argument"},
  };
  for (const auto& [path, error] : cases) {
    SCOPED_TRACE(path);
    Result<fs::MappedFile> mapped = fs::map_file(path);
    ASSERT_FALSE(mapped.has_value());
    EXPECT_EQ(mapped.error(), error);
  }
}

// Writing over a longer file truncates it, and a file that was 0644 becomes 0600;
// write_file_durably also leaves a new file at 0600.
TEST(fs_test, write_file_truncates_and_makes_the_file_private) {
  TempHome home;
  std::string path = home.root() + "/f";
  write_file(path, "a much longer earlier content");
  ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
  ASSERT_TRUE(fs::write_file(path, "new").has_value());
  EXPECT_EQ(read_file(path), "new");
  EXPECT_EQ(path_mode(path), 0600);
  ASSERT_TRUE(fs::write_file_durably(path + "2", "durable").has_value());
  EXPECT_EQ(read_file(path + "2"), "durable");
  EXPECT_EQ(path_mode(path + "2"), 0600);
}

// A folder as target fails with "Is a directory".
TEST(fs_test, write_file_reports_a_folder_and_a_full_file_system) {
  TempHome home;
  Status folder = fs::write_file_durably(home.root(), "x");
  ASSERT_FALSE(folder.has_value());
  EXPECT_EQ(folder.error(), "Is a directory");

  std::string path = home.root() + "/big";
  Status too_large;
  {
    test::FileSizeLimit limit(1000);
    too_large = fs::write_file_durably(path, std::string(5000, 'z'));
  }
  ASSERT_FALSE(too_large.has_value());
  EXPECT_EQ(too_large.error(), "File too large");
  EXPECT_EQ(read_file(path), std::string(1000, 'z'))
      << "the short write was carried on to the limit";
}

// rename_over replaces a file and removes the source name. Onto a folder it fails, leaving both
// the source and the folder's content. A missing source gives "No such file or directory".
TEST(fs_test, rename_over_replaces_a_file_but_not_a_folder) {
  TempHome home;
  std::string a = home.root() + "/a", b = home.root() + "/b";
  write_file(a, "new");
  write_file(b, "old");
  ASSERT_TRUE(fs::rename_over(a, b).has_value());
  EXPECT_EQ(read_file(b), "new");
  EXPECT_FALSE(path_exists(a));

  write_file(a, "again");
  write_file(home.root() + "/dir/inside", "kept");
  Status onto_folder = fs::rename_over(a, home.root() + "/dir");
  ASSERT_FALSE(onto_folder.has_value());
  EXPECT_EQ(onto_folder.error(), "Is a directory");
  EXPECT_EQ(read_file(a), "again");
  EXPECT_EQ(read_file(home.root() + "/dir/inside"), "kept");

  Status missing = fs::rename_over(home.root() + "/none", b);
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error(), "No such file or directory");
}

// Both moves refuse a taken destination and leave both files as they were. keep_under_new_name
// then keeps the source name as a hard link, while rename_no_replace removes it.
TEST(fs_test, no_replace_moves_never_overwrite) {
  TempHome home;
  std::string a = home.root() + "/a", b = home.root() + "/b";
  write_file(a, "first");
  write_file(b, "taken");
  for (auto move : {&fs::rename_no_replace, &fs::keep_under_new_name}) {
    Status refused = move(a, b);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(), "File exists");
    EXPECT_EQ(read_file(a), "first");
    EXPECT_EQ(read_file(b), "taken");
  }
  ASSERT_TRUE(fs::keep_under_new_name(a, home.root() + "/kept").has_value());
  EXPECT_EQ(read_file(home.root() + "/kept"), "first");
  EXPECT_EQ(read_file(a), "first") << "a hard link keeps the old name";
  ASSERT_TRUE(fs::rename_no_replace(a, home.root() + "/moved").has_value());
  EXPECT_EQ(read_file(home.root() + "/moved"), "first");
  EXPECT_FALSE(path_exists(a));
}

// keep_under_new_name works on a folder too: its content is found under the new name.
TEST(fs_test, keep_under_new_name_moves_a_folder) {
  TempHome home;
  write_file(home.root() + "/dir/inside", "kept");
  ASSERT_TRUE(fs::keep_under_new_name(home.root() + "/dir", home.root() + "/aside").has_value());
  EXPECT_EQ(read_file(home.root() + "/aside/inside"), "kept");
}

// sync_dir fails on a missing folder; remove_file deletes a file and fails on a folder with "Is a
// directory".
TEST(fs_test, sync_dir_remove_and_exists) {
  TempHome home;
  EXPECT_TRUE(fs::sync_dir(home.root()).has_value());
  Status missing = fs::sync_dir(home.root() + "/none");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error(), "No such file or directory");

  std::string f = home.root() + "/f";
  write_file(f, "x");
  EXPECT_TRUE(fs::exists(f));
  ASSERT_TRUE(fs::remove_file(f).has_value());
  EXPECT_FALSE(fs::exists(f));
  // exists counts a symbolic link whose target is missing, so it does not go by the target.
  ASSERT_EQ(::symlink("nowhere", f.c_str()), 0);
  EXPECT_TRUE(fs::exists(f)) << "a dangling link still takes the name";
  Status folder = fs::remove_file(home.root() + "/home");
  ASSERT_FALSE(folder.has_value());
  EXPECT_EQ(folder.error(), "Is a directory");
}

// A FIFO fails for reading with "Invalid argument" and for writing with "No such device or
// address".
TEST(fs_test, reads_and_writes_no_pipe_and_writes_through_no_link) {
  TempHome home;
  const std::string pipe = home.root() + "/pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  Result<std::string> read = fs::read_file(pipe);
  ASSERT_FALSE(read.has_value());
  EXPECT_EQ(read.error(), "Invalid argument");
  Status written = fs::write_file(pipe, "x");
  ASSERT_FALSE(written.has_value());
  EXPECT_EQ(written.error(), "No such device or address");

  const std::string target = home.root() + "/target";
  write_file(target, "kept");
  ASSERT_EQ(::chmod(target.c_str(), 0644), 0);
  const std::string link = home.root() + "/link";
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  // Both writers, given the private mode, fail on a symbolic link with "Too many levels of
  // symbolic links". The target keeps its content and its 0644 mode, while read_file does follow
  // the link.
  for (auto write : {&fs::write_file, &fs::write_file_durably}) {
    Status refused = write(link, "written", fs::private_file_mode);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(), "Too many levels of symbolic links");
  }
  EXPECT_EQ(read_file(target), "kept");
  EXPECT_EQ(path_mode(target), 0644);
  Result<std::string> through_link = fs::read_file(link);
  ASSERT_TRUE(through_link.has_value()) << through_link.error();
  EXPECT_EQ(*through_link, "kept") << "reading may follow a link";
}

// Sorts the listed names so tests compare them without relying on listing order; a failed listing
// records a test failure and gives an empty list.
std::vector<std::string> sorted_names(const std::string& folder) {
  Result<std::vector<std::string>> names = fs::list_names(folder);
  EXPECT_TRUE(names.has_value()) << names.error();
  std::vector<std::string> out = names.has_value() ? *names : std::vector<std::string>{};
  std::sort(out.begin(), out.end());
  return out;
}

// Each case first plants something at the temporary name, then replaces with its own name as
// content. The replacement must succeed (nullopt), leave that text at 0600 at the final path and
// leave only "f" in the folder. Nothing may be written through a link to the outside file. The
// cases run in turn on the same folder.
TEST(fs_test, replace_file_puts_a_private_file_in_place_through_its_temporary_name) {
  TempHome home;
  const std::string dir = home.root() + "/d";
  ASSERT_TRUE(fs::create_dirs(dir).has_value());
  const fs::Replacement r{dir + "/f.tmp", dir + "/f"};
  write_file(r.final_path, "old");
  ASSERT_EQ(::chmod(r.final_path.c_str(), 0644), 0);
  const std::string outside = home.root() + "/outside";
  write_file(outside, "outside");
  const struct {
    const char* name;
    std::function<void()> plant;
  } stale[] = {
      {"nothing at the temporary name", [] {}},
      {"a stale temporary file", [&] { write_file(r.temp_path, "stale and longer"); }},
      {"a link at the temporary name", [&] { ::symlink(outside.c_str(), r.temp_path.c_str()); }},
      {"a dangling link", [&] { ::symlink("nowhere", r.temp_path.c_str()); }},
  };
  for (const auto& c : stale) {
    SCOPED_TRACE(c.name);
    c.plant();
    EXPECT_EQ(fs::replace_file(r, c.name), std::nullopt);
    EXPECT_EQ(read_file(r.final_path), c.name);
    EXPECT_EQ(path_mode(r.final_path), 0600);
    EXPECT_EQ(sorted_names(dir), std::vector<std::string>{"f"});
    EXPECT_EQ(read_file(outside), "outside");
  }
}

// A failure names the step and the system text. A folder at the temporary name fails at the write
// step and is removed afterwards for the next cases.
TEST(fs_test, replace_file_names_the_step_that_failed) {
  TempHome home;
  const std::string dir = home.root() + "/d";
  const fs::Replacement r{dir + "/f.tmp", dir + "/f"};
  write_file(r.final_path, "old");

  ASSERT_TRUE(fs::create_dirs(r.temp_path + "/inside").has_value());
  std::optional<fs::ReplaceFailure> folder = fs::replace_file(r, "new");
  ASSERT_TRUE(folder.has_value());
  EXPECT_EQ(folder->step, fs::ReplaceStep::write);
  EXPECT_EQ(folder->text, "Is a directory");
  std::filesystem::remove_all(r.temp_path);

  // The third argument is a hook whose failure is reported as the rename step with its own text;
  // the fully written temporary file is left in place.
  std::optional<fs::ReplaceFailure> hook =
      fs::replace_file(r, "new", [] { return Status(fail("refused")); });
  ASSERT_TRUE(hook.has_value());
  EXPECT_EQ(hook->step, fs::ReplaceStep::rename);
  EXPECT_EQ(hook->text, "refused");
  EXPECT_EQ(read_file(r.temp_path), "new") << "the complete temporary file stays";

  // With Existing::keep an existing final file is not replaced: the rename step fails with "File
  // exists" and the old content stays.
  fs::Replacement keep = r;
  keep.existing = fs::Existing::keep;
  std::optional<fs::ReplaceFailure> taken = fs::replace_file(keep, "newer");
  ASSERT_TRUE(taken.has_value());
  EXPECT_EQ(taken->step, fs::ReplaceStep::rename);
  EXPECT_EQ(taken->text, "File exists");
  EXPECT_EQ(read_file(r.final_path), "old");
}

// Entries are listed by name only, a subfolder as "sub" and not its content, and a missing folder
// gives "No such file or directory".
TEST(fs_test, list_names_leaves_out_the_dot_entries) {
  TempHome home;
  const std::string dir = home.root() + "/d";
  write_file(dir + "/a", "");
  write_file(dir + "/sub/b", "");
  EXPECT_EQ(sorted_names(dir), (std::vector<std::string>{"a", "sub"}));
  Result<std::vector<std::string>> missing = fs::list_names(home.root() + "/none");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error(), "No such file or directory");
}

}  // namespace
}  // namespace hv
