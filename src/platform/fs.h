#pragma once

#include <string>
#include <string_view>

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

// Reads a whole file as bytes. Fails with the system's text ("No such file or
// directory", "Is a directory").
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

// Creates or truncates a file, sets its mode and writes all the bytes (short
// writes and interruptions retried). Fails with the system's text; the file
// is then left as the failed write left it.
Status write_file(const std::string& path, std::string_view bytes,
                  unsigned mode = private_file_mode);

// Like write_file, then flushes the file to the disk before closing it, so
// that a rename that follows cannot expose an empty or partial file after a
// power cut. Fails with the system's text.
Status write_file_durably(const std::string& path, std::string_view bytes,
                          unsigned mode = private_file_mode);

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
