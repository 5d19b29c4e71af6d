/*
 * Starts the harness binary as a child with its standard output piped back, reads the port from
 * the child's first line, then talks to it over HTTP on 127.0.0.1. A pid of -1 marks a process
 * that never started or was already reaped, and every stopping method returns early on it.
 */
#include "support/harness_process.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <thread>

extern char** environ;

namespace hv::test {

HarnessProcess::HarnessProcess(const std::string& binary) {
  int out[2];
  if (pipe(out) != 0) {
    ADD_FAILURE() << "pipe failed";
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  char* argv[] = {const_cast<char*>(binary.c_str()), nullptr};
  // The child gets this process's environment, so a HOME set by the test reaches it.
  int rc = posix_spawn(&pid_, binary.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent closes its write end at once, so fgets sees end of file instead of blocking when
  // the child exits without printing.
  close(out[1]);
  if (rc != 0) {
    ADD_FAILURE() << "cannot start " << binary;
    pid_ = -1;
    close(out[0]);
    return;
  }
  // The first line says where it listens.
  FILE* from_child = fdopen(out[0], "r");
  char line[256] = {};
  if (std::fgets(line, sizeof line, from_child) == nullptr ||
      std::sscanf(line, "listening on http://127.0.0.1:%d", &port_) != 1) {
    // port_ stays 0 when the first line does not match.
    ADD_FAILURE() << "unexpected first line: " << line;
  }
  std::fclose(from_child);
}

HarnessProcess::~HarnessProcess() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status = 0;
  waitpid(pid_, &status, 0);
}

void HarnessProcess::kill_now() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  int status = 0;
  waitpid(pid_, &status, 0);
  // Resetting pid_ keeps the destructor from signalling a reaped pid that the system may have
  // reused.
  pid_ = -1;
}

bool HarnessProcess::stop_within(std::chrono::milliseconds limit) {
  if (pid_ <= 0) return false;
  kill(pid_, SIGTERM);
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // With WNOHANG, waitpid returns 0 while the child runs; it is polled every 10 ms until the
  // deadline.
  while (waitpid(pid_, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill_now();
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  pid_ = -1;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int HarnessProcess::post_invoke(const std::string& json_body, std::string& body) const {
  httplib::Client client("127.0.0.1", port_);
  client.set_read_timeout(60, 0);
  auto res = client.Post("/invoke", json_body, "application/json");
  if (!res) {
    body.clear();
    return 0;
  }
  body = res->body;
  return res->status;
}

}  // namespace hv::test
