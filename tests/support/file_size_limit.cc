/*
 * Lowers the process's soft file-size limit for a scope and ignores SIGXFSZ, saving both
 * beforehand; any failure to change them aborts the run.
 */
#include "file_size_limit.h"

#include <cstdio>
#include <cstdlib>

namespace hv::test {

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  if (sigaction(SIGXFSZ, &ignore, &saved_action_) != 0 ||
      getrlimit(RLIMIT_FSIZE, &saved_limit_) != 0) {
    std::perror("file_size_limit");
    std::abort();
  }
  struct rlimit limit = saved_limit_;
  // Only the soft limit changes and the saved hard limit stays, so the destructor may raise the
  // soft limit back.
  limit.rlim_cur = bytes;
  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
    std::perror("file_size_limit");
    std::abort();
  }
}

FileSizeLimit::~FileSizeLimit() {
  setrlimit(RLIMIT_FSIZE, &saved_limit_);
  sigaction(SIGXFSZ, &saved_action_, nullptr);
}

}  // namespace hv::test
