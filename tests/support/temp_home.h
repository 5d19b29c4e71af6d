#pragma once

#include <optional>
#include <string>

namespace hv::test {

// Gives one test a fresh temporary folder as its HOME (and XDG_CONFIG_HOME),
// with APPDATA unset, and puts the environment back and removes the folder
// when it goes out of scope.
class TempHome {
 public:
  // Creates the folder and its "home" inside; aborts the test run when the
  // system has no temporary folder to give.
  TempHome();
  ~TempHome();
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;

  // The temporary folder that holds everything below.
  const std::string& root() const { return root_; }
  // The folder HOME names (exists from the start).
  std::string home() const { return root_ + "/home"; }
  // The folder XDG_CONFIG_HOME names (not created in advance).
  std::string config_home() const { return root_ + "/config"; }
  // The data folder that the program derives from this HOME (not created).
  std::string data_dir() const { return home() + "/.halvemont-desktop"; }
  // A path inside the data folder.
  std::string data_file(const std::string& name) const { return data_dir() + "/" + name; }

 private:
  std::string root_;
  std::optional<std::string> saved_home_;
  std::optional<std::string> saved_xdg_config_home_;
  std::optional<std::string> saved_appdata_;
};

// Makes a folder the current folder while it lives, for a test of what the
// program resolves from it; puts the previous one back afterwards.
class CurrentFolder {
 public:
  explicit CurrentFolder(const std::string& path);
  ~CurrentFolder();
  CurrentFolder(const CurrentFolder&) = delete;
  CurrentFolder& operator=(const CurrentFolder&) = delete;

 private:
  std::string saved_;
};

// Sets an environment variable, or unsets it for std::nullopt.
void set_env(const char* name, const std::optional<std::string>& value);

// Reads a whole file as bytes; std::nullopt when it cannot be opened.
std::optional<std::string> read_file(const std::string& path);

// Writes bytes to a file, creating its missing parent folders; aborts the test
// run on failure, as the test could prove nothing afterwards.
void write_file(const std::string& path, const std::string& bytes);

// True when something (file, folder, link) exists at the path.
bool path_exists(const std::string& path);

// The permission bits (mode & 07777) of a path; -1 when it does not exist.
int path_mode(const std::string& path);

}  // namespace hv::test
