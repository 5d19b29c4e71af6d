#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

// The file-system layer: every failure carries the system's bare error text
// ("Permission denied", "Not a directory"); callers put their own prefix.
namespace hv::fs {

// Mode for the folders the program creates: private to the user.
inline constexpr unsigned private_dir_mode = 0700;
// Mode for the files the program writes: private to the user.
inline constexpr unsigned private_file_mode = 0600;

// Joins a folder and a relative name with "/", except when the folder is
// empty or already ends with "/".
std::string join_path(std::string_view folder, std::string_view name);

// Returns the system's text for an error number (strerror).
std::string error_text(int error_number);

// Creates a folder and all its missing parents with the given mode; succeeds
// when it already exists as a folder. Fails with the system's text.
Status create_dirs(const std::string& path, unsigned mode = private_dir_mode);

// Reads a whole regular file (or one that a link names) as bytes, without
// waiting on a named pipe. Fails with the system's text ("No such file or
// directory", "Is a directory"; "Invalid argument" for a pipe or a device).
Result<std::string> read_file(const std::string& path);

// The bytes of a whole file mapped read-only, unmapped when destroyed. The
// pages are those of the system's file cache: nothing is copied and no fresh
// memory is touched, which costs more than reading them does.
class MappedFile {
 public:
  MappedFile() = default;
  MappedFile(MappedFile&& other) noexcept;
  MappedFile& operator=(MappedFile&& other) noexcept;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  ~MappedFile();

  std::string_view bytes() const { return {data_, size_}; }

 private:
  friend Result<MappedFile> map_file(const std::string& path);
  MappedFile(const char* data, size_t size) : data_(data), size_(size) {}

  const char* data_ = nullptr;
  size_t size_ = 0;
};

// Maps a whole regular file for reading. A file put in its place by a rename
// leaves the mapping as it was; one truncated in place while it is mapped
// makes a later read of the lost pages fault, so the program's own files are
// only ever replaced by a rename. Fails with the system's text ("No such file
// or directory", "Is a directory", "Invalid argument" for any other kind of
// file, such as a device).
Result<MappedFile> map_file(const std::string& path);

// Creates or truncates a regular file, sets its mode and writes all the bytes
// (short writes and interruptions retried). A link at the name is never
// followed and nothing waits for the reader of a pipe: they fail with "Too
// many levels of symbolic links" and "No such device or address" (a pipe
// that has a reader, or a device, with "Invalid argument"). Fails with the
// system's text; the file is then left as the failed write left it.
Status write_file(const std::string& path, std::string_view bytes,
                  unsigned mode = private_file_mode);

// Like write_file, then flushes the file to the disk before closing it, so
// that a rename that follows cannot expose an empty or partial file after a
// power cut. Fails with the system's text.
Status write_file_durably(const std::string& path, std::string_view bytes,
                          unsigned mode = private_file_mode);

// What replace_file does with a file already at the final name.
enum class Existing { replace, keep };

// The steps of replace_file, in order.
enum class ReplaceStep { write, rename, flush_folder };

// Where replace_file stopped, with the system's text.
struct ReplaceFailure {
  ReplaceStep step = ReplaceStep::write;
  std::string text;
};

// One file that replace_file puts in place through a temporary name.
struct Replacement {
  std::string temp_path;
  std::string final_path;
  unsigned mode = private_file_mode;
  Existing existing = Existing::replace;
};

// Puts bytes at final_path whole or not at all: removes what holds the
// temporary name (a stale file, a planted link; a folder fails the write),
// creates it anew, never through a link, writes the bytes with the mode and
// flushes them to the disk, renames it to final_path (with Existing::keep
// only when that name is free, else "File exists"), then flushes the folder,
// so that a power cut never leaves an empty or partial file under the final
// name. before_rename, when given, runs between the write and the rename; its
// failure is the rename's. Returns std::nullopt on success; after a failure
// the temporary file stays as the failed step left it.
std::optional<ReplaceFailure> replace_file(const Replacement& replacement, std::string_view bytes,
                                           const std::function<Status()>& before_rename = {});

// The names in a folder, "." and ".." left out, in no set order. Fails with
// the system's text.
Result<std::vector<std::string>> list_names(const std::string& folder);

// Renames a file, replacing an existing file at the destination. Fails with
// the system's text; both paths are then as they were.
Status rename_over(const std::string& from, const std::string& to);

// Keeps a file's bytes under a new name without ever replacing anything: a
// hard link where the file system allows one (the old name stays), else a
// rename that refuses to replace. Fails with "File exists" when the name is
// taken, else the system's text.
Status keep_under_new_name(const std::string& from, const std::string& to);

// Renames a file unless the destination exists. Fails with "File exists"
// when the name is taken, else the system's text.
Status rename_no_replace(const std::string& from, const std::string& to);

// Flushes a folder's entries (a rename inside it, a new file) to the disk.
// Fails with the system's text.
Status sync_dir(const std::string& path);

// Removes a file (not a folder). Fails with the system's text.
Status remove_file(const std::string& path);

// True when something exists at the path (a dangling link counts).
bool exists(const std::string& path);

}  // namespace hv::fs
