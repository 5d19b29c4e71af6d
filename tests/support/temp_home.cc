/*
 * Isolates a test's files and environment. TempHome saves HOME, XDG_CONFIG_HOME and APPDATA,
 * points them into a fresh folder, and on destruction undoes both the change and the folder;
 * CurrentFolder does the same for the working folder. Setup failures abort the whole run through
 * abort_with instead of failing one test.
 */
#include "temp_home.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace hv::test {

namespace {

std::optional<std::string> get_env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

[[noreturn]] void abort_with(const std::string& what) {
  std::fprintf(stderr, "temp_home: %s\n", what.c_str());
  std::abort();
}

}  // namespace

TempHome::TempHome()
    : saved_home_(get_env("HOME")),
      saved_xdg_config_home_(get_env("XDG_CONFIG_HOME")),
      saved_appdata_(get_env("APPDATA")) {
  std::error_code ec;
  std::string base = std::filesystem::temp_directory_path(ec).string();
  // Without a usable temporary folder the base falls back to /tmp.
  if (ec) base = "/tmp";
  std::string pattern = base + "/hv-test-XXXXXX";
  // mkdtemp replaces the XXXXXX in place with a unique name and creates the folder for the owner
  // only.
  if (mkdtemp(pattern.data()) == nullptr) abort_with("mkdtemp failed in " + base);
  root_ = pattern;
  if (!std::filesystem::create_directory(home(), ec)) abort_with("cannot create " + home());
  set_env("HOME", home());
  set_env("XDG_CONFIG_HOME", config_home());
  set_env("APPDATA", std::nullopt);
}

TempHome::~TempHome() {
  // The environment is put back first, whatever happens to the removal afterwards.
  set_env("HOME", saved_home_);
  set_env("XDG_CONFIG_HOME", saved_xdg_config_home_);
  set_env("APPDATA", saved_appdata_);
  // A test may leave folders without write permission; restore them first so
  // that the removal also works for a user other than root.
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(root_, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    // Symbolic links are skipped, so chmod never reaches through a link to a folder outside root;
    // the walk stops at the first error.
    if (it->is_directory(ec) && !it->is_symlink(ec)) chmod(it->path().c_str(), 0700);
  }
  std::filesystem::remove_all(root_, ec);
}

CurrentFolder::CurrentFolder(const std::string& path) {
  std::error_code ec;
  saved_ = std::filesystem::current_path(ec).string();
  if (ec) abort_with("no current folder");
  std::filesystem::current_path(path, ec);
  if (ec) abort_with("cannot enter " + path);
}

CurrentFolder::~CurrentFolder() {
  std::error_code ec;
  std::filesystem::current_path(saved_, ec);
}

void set_env(const char* name, const std::optional<std::string>& value) {
  if (value) {
    setenv(name, value->c_str(), 1);
  } else {
    unsetenv(name);
  }
}

std::optional<std::string> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // An empty file gives "" rather than nullopt; only a failed open or a read error gives nullopt.
  if (in.bad()) return std::nullopt;
  return bytes;
}

void write_file(const std::string& path, const std::string& bytes) {
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // The stream is checked after close, so a failed flush also aborts.
  out.close();
  if (!out) abort_with("cannot write " + path);
}

bool path_exists(const std::string& path) {
  struct stat st;
  // lstat describes a link itself, so a link to nothing still counts as existing.
  return lstat(path.c_str(), &st) == 0;
}

int path_mode(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return -1;
  // The mask drops the file-type bits and keeps the permissions with the set-id and sticky bits,
  // for example 0600 for a private file.
  return static_cast<int>(st.st_mode & 07777);
}

}  // namespace hv::test
