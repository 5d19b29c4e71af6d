#include "platform/fs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

namespace hv::fs {

namespace {

Failure fail_errno(int error_number) { return fail(error_text(error_number)); }
Failure fail_errno() { return fail_errno(errno); }

bool is_dir(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The folder that holds a path ("" for a bare relative name, "/" for "/x").
std::string parent_of(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return "";
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

// Closes a descriptor once, keeping the first error of close().
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }
  // Returns 0, or the errno of a failed close.
  int close() {
    int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

int write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // A write that takes nothing would loop forever; the disk is full.
    if (n == 0) return ENOSPC;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return 0;
}

enum class Flush { no, yes };
enum class Create { or_truncate, exclusive };

Status write_whole(const std::string& path, std::string_view bytes, unsigned mode, Flush flush,
                   Create create = Create::or_truncate) {
  // Never through a link at the name, which could send the bytes (and the
  // mode below) to any file; never waiting for the reader of a pipe.
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
  flags |= create == Create::exclusive ? O_EXCL : O_TRUNC;
  Fd fd(::open(path.c_str(), flags, mode));
  if (!fd.ok()) return fail_errno();
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) return fail_errno();
  if (!S_ISREG(st.st_mode)) return fail_errno(EINVAL);
  // An existing file keeps its old mode through O_TRUNC; the program's files
  // are private whatever an earlier run or another tool left.
  if (::fchmod(fd.get(), mode) != 0) return fail_errno();
  if (int err = write_all(fd.get(), bytes)) return fail_errno(err);
  if (flush == Flush::yes && ::fsync(fd.get()) != 0) return fail_errno();
  if (int err = fd.close()) return fail_errno(err);
  return {};
}

}  // namespace

std::string join_path(std::string_view folder, std::string_view name) {
  std::string out(folder);
  if (!out.empty() && out.back() != '/') out.push_back('/');
  out.append(name);
  return out;
}

std::string error_text(int error_number) {
  char buf[256];
  // The GNU strerror_r returns its text, which may not be in buf.
  const char* text = strerror_r(error_number, buf, sizeof buf);
  return std::string(text);
}

Status create_dirs(const std::string& path, unsigned mode) {
  if (path.empty()) return fail_errno(ENOENT);
  if (::mkdir(path.c_str(), mode) == 0) return {};
  int err = errno;
  if (err == EEXIST) {
    if (is_dir(path)) return {};
    return fail_errno(EEXIST);
  }
  if (err != ENOENT) return fail_errno(err);
  std::string parent = parent_of(path);
  if (parent.empty() || parent == path) return fail_errno(err);
  if (Status made = create_dirs(parent, mode); !made) return made;
  if (::mkdir(path.c_str(), mode) == 0) return {};
  err = errno;
  // Another process may have made it in between.
  if (err == EEXIST && is_dir(path)) return {};
  return fail_errno(err);
}

namespace {

// Opens a file to be read whole. Opening a named pipe would otherwise wait
// for a writer.
int open_for_reading(const std::string& path) {
  return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
}

// The size of the file fd names, when it is a regular one: a pipe or a
// device may never end, so nothing else is read.
Result<size_t> regular_file_size(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return fail_errno();
  if (S_ISDIR(st.st_mode)) return fail_errno(EISDIR);
  if (!S_ISREG(st.st_mode)) return fail_errno(EINVAL);
  return static_cast<size_t>(st.st_size);
}

}  // namespace

Result<std::string> read_file(const std::string& path) {
  Fd fd(open_for_reading(path));
  if (!fd.ok()) return fail_errno();
  Result<size_t> size = regular_file_size(fd.get());
  if (!size) return fail(std::move(size).error());
  // One byte past the expected size, so that the end is seen without growing.
  size_t expected = *size;
  std::string bytes(expected + 1 < 4096 ? 4096 : expected + 1, '\0');
  size_t used = 0;
  for (;;) {
    if (used == bytes.size()) bytes.resize(bytes.size() * 2);
    ssize_t n = ::read(fd.get(), bytes.data() + used, bytes.size() - used);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail_errno();
    }
    if (n == 0) break;
    used += static_cast<size_t>(n);
  }
  bytes.resize(used);
  return bytes;
}

MappedFile::MappedFile(MappedFile&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
  if (this != &other) {
    MappedFile dropped(std::move(*this));
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

MappedFile::~MappedFile() {
  if (data_ != nullptr) ::munmap(const_cast<char*>(data_), size_);
}

Result<MappedFile> map_file(const std::string& path) {
  Fd fd(open_for_reading(path));
  if (!fd.ok()) return fail_errno();
  Result<size_t> file_size = regular_file_size(fd.get());
  if (!file_size) return fail(std::move(file_size).error());
  // An empty file has nothing to map (and mmap refuses a length of zero).
  if (*file_size == 0) return MappedFile();
  const size_t size = *file_size;
  // Populated at once: the whole text is read next, and one call maps every
  // page instead of one fault per page.
  void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd.get(), 0);
  if (data == MAP_FAILED) return fail_errno();
  return MappedFile(static_cast<const char*>(data), size);
}

Status write_file(const std::string& path, std::string_view bytes, unsigned mode) {
  return write_whole(path, bytes, mode, Flush::no);
}

Status write_file_durably(const std::string& path, std::string_view bytes, unsigned mode) {
  return write_whole(path, bytes, mode, Flush::yes);
}

std::optional<ReplaceFailure> replace_file(const Replacement& r, std::string_view bytes,
                                           const std::function<Status()>& before_rename) {
  auto failed = [](ReplaceStep step, std::string text) {
    return std::optional<ReplaceFailure>(ReplaceFailure{step, std::move(text)});
  };
  // Whatever holds the temporary name goes first, so that the new file can
  // be created exclusively: a link planted there is removed, never followed.
  if (::unlink(r.temp_path.c_str()) != 0 && errno != ENOENT) {
    return failed(ReplaceStep::write, error_text(errno));
  }
  if (Status written = write_whole(r.temp_path, bytes, r.mode, Flush::yes, Create::exclusive);
      !written) {
    return failed(ReplaceStep::write, written.error());
  }
  if (before_rename) {
    if (Status ready = before_rename(); !ready) return failed(ReplaceStep::rename, ready.error());
  }
  Status renamed = r.existing == Existing::replace ? rename_over(r.temp_path, r.final_path)
                                                   : rename_no_replace(r.temp_path, r.final_path);
  if (!renamed) return failed(ReplaceStep::rename, renamed.error());
  // The rename itself is only durable once the folder's entries are flushed.
  std::string folder = parent_of(r.final_path);
  if (Status synced = sync_dir(folder.empty() ? "." : folder); !synced) {
    return failed(ReplaceStep::flush_folder, synced.error());
  }
  return std::nullopt;
}

Result<std::vector<std::string>> list_names(const std::string& folder) {
  std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
  if (!dir) return fail_errno();
  std::vector<std::string> names;
  for (;;) {
    // readdir tells the end from a failure only through errno.
    errno = 0;
    const dirent* entry = ::readdir(dir.get());
    if (entry == nullptr) break;
    std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  if (errno != 0) return fail_errno();
  return names;
}

Status rename_over(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return fail_errno();
  return {};
}

Status rename_no_replace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
  int err = errno;
  if (err != EINVAL && err != ENOSYS) return fail_errno(err);
  // No RENAME_NOREPLACE on this file system: a hard link refuses a taken name
  // just as well, and the old name is then removed.
  if (::link(from.c_str(), to.c_str()) != 0) return fail_errno();
  if (::unlink(from.c_str()) != 0) return fail_errno();
  return {};
}

Status keep_under_new_name(const std::string& from, const std::string& to) {
  if (::link(from.c_str(), to.c_str()) == 0) return {};
  int err = errno;
  if (err == EEXIST || err == ENOENT || err == ENOTDIR || err == EACCES) return fail_errno(err);
  // Folders and file systems without hard links: move it instead.
  return rename_no_replace(from, to);
}

Status sync_dir(const std::string& path) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.ok()) return fail_errno();
  // Some file systems cannot flush a folder and say so with EINVAL; their
  // entries are as durable as they get.
  if (::fsync(fd.get()) != 0 && errno != EINVAL) return fail_errno();
  if (int err = fd.close()) return fail_errno(err);
  return {};
}

Status remove_file(const std::string& path) {
  if (::unlink(path.c_str()) != 0) return fail_errno();
  return {};
}

bool exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace hv::fs
