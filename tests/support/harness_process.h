#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>

namespace hv::test {

// A running halvemont-harness process on the current environment (HOME):
// started on a free port, stopped with SIGTERM (or killed) on destruction.
class HarnessProcess {
 public:
  explicit HarnessProcess(const std::string& binary);
  ~HarnessProcess();
  HarnessProcess(const HarnessProcess&) = delete;
  HarnessProcess& operator=(const HarnessProcess&) = delete;

  int port() const { return port_; }
  pid_t pid() const { return pid_; }

  // Sends one POST /invoke with a JSON body; returns the HTTP status and sets
  // body to the answer ("" when the connection failed: status 0).
  int post_invoke(const std::string& json_body, std::string& body) const;

  // Ends the process at once with SIGKILL, as a crash would.
  void kill_now();

  // Sends SIGTERM and waits up to limit for the process to end; true when it
  // ended by itself with status 0. One that is still running is then killed.
  bool stop_within(std::chrono::milliseconds limit);

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace hv::test
