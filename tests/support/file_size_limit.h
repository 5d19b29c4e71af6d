#pragma once

#include <sys/resource.h>

#include <csignal>

namespace hv::test {

// Makes every write past `bytes` in a regular file fail with EFBIG ("File too
// large"), as a full disk would, even for root; SIGXFSZ is ignored meanwhile so
// that the write fails instead of killing the test. Both are restored when it
// goes out of scope. Keep the scope short: the test's own files obey it too.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  struct rlimit saved_limit_ {};
  struct sigaction saved_action_ {};
};

}  // namespace hv::test
