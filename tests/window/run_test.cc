/*
 * Runs the built program as a child process with every display variable removed. It then checks
 * that the child exits with the start-failure status 101, writes a prefixed message on stderr and
 * leaves the state file absent or as it was. run_without_display builds the environment, spawns
 * the child with its stderr sent into a pipe, reads the pipe to its end and then waits for the
 * child.
 */
#include "shell/run.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/temp_home.h"

// The environment is copied from environ, which is declared here because the included headers are
// not relied on to declare it.
extern char** environ;

namespace hv {
namespace {

// What a finished run of the program left behind.
struct Exit {
  // -1 stays when the spawn fails or the child does not exit normally, so status checks then fail
  // instead of matching.
  int status = -1;
  std::string stderr_text;
};

// This process's environment minus every way to reach a display.
std::vector<std::string> environment_without_display() {
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string text = *entry;
    // The name is everything before the first '='; an entry without '=' is taken whole.
    std::string name = text.substr(0, text.find('='));
    if (name == "DISPLAY" || name == "WAYLAND_DISPLAY" || name == "GDK_BACKEND") continue;
    env.push_back(text);
  }
  return env;
}

// Runs the program without a display and waits for it.
Exit run_without_display() {
  std::vector<std::string> env = environment_without_display();
  std::vector<char*> envp;
  // envp points into env's strings, so env must outlive posix_spawn; it does as a local of this
  // function.
  for (std::string& text : env) envp.push_back(text.data());
  envp.push_back(nullptr);

  int pipe_fds[2];
  // If the pipe cannot be made, the default Exit (status -1, no text) is returned.
  if (pipe(pipe_fds) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's stderr becomes the pipe's write end; the read end is closed in the child so that
  // only the parent reads.
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  // Copied into a writable array because argv takes char*; posix_spawn does not search PATH, so
  // the macro must be a usable path.
  char program[] = HV_DESKTOP_PROGRAM;
  char* argv[] = {program, nullptr};
  pid_t pid = 0;
  int spawned = posix_spawn(&pid, program, &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its write end, or read would never see end of file while the parent
  // itself still held a writer.
  close(pipe_fds[1]);
  Exit exit;
  if (spawned == 0) {
    char buffer[4096];
    // The pipe is read before waitpid, so a child that fills the pipe cannot block forever; the
    // loop ends at end of file (0) or on an error (-1).
    for (ssize_t n; (n = read(pipe_fds[0], buffer, sizeof buffer)) > 0;) {
      exit.stderr_text.append(buffer, static_cast<size_t>(n));
    }
    int wait_status = 0;
    // Only a normal exit sets the status; a child killed by a signal leaves -1.
    if (waitpid(pid, &wait_status, 0) == pid && WIFEXITED(wait_status)) {
      exit.status = WEXITSTATUS(wait_status);
    }
  }
  close(pipe_fds[0]);
  return exit;
}

// A fresh HOME with no state: neither the state file nor its temporary file may appear.
TEST(run_test, no_display_ends_with_status_101_and_writes_nothing) {
  test::TempHome home;
  Exit exit = run_without_display();
  EXPECT_EQ(exit.status, kStartFailureStatus);
  EXPECT_EQ(exit.status, 101);
  // rfind(prefix, 0) == 0 tests that stderr starts with the program's prefix.
  EXPECT_EQ(exit.stderr_text.rfind("Halvemont Desktop: ", 0), 0u) << exit.stderr_text;
  EXPECT_NE(exit.stderr_text.find("impossible d'ouvrir l'affichage"), std::string::npos)
      << exit.stderr_text;
  EXPECT_FALSE(test::path_exists(home.data_file("state.json")));
  EXPECT_FALSE(test::path_exists(home.data_file("state.json.tmp")));
}

// A state file that is not valid JSON must stay byte for byte as it was, so the failed start
// neither repairs nor rewrites it.
TEST(run_test, no_display_leaves_an_existing_state_file_untouched) {
  test::TempHome home;
  const std::string broken = "{ not json";
  test::write_file(home.data_file("state.json"), broken);
  Exit exit = run_without_display();
  EXPECT_EQ(exit.status, 101);
  EXPECT_EQ(test::read_file(home.data_file("state.json")), broken);
}

}  // namespace
}  // namespace hv
