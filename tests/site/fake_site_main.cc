// Runs the fake site on its own for end-to-end runs.
//
//   halvemont-fake-site [--reply PATH STATUS BODY]...
//
// Prints one line, {"base_url":"https://127.0.0.1:PORT","ca_file":"PATH","port":PORT},
// then serves until SIGINT or SIGTERM, and removes its certificates on exit.
// Each --reply sets the reply (status and JSON body) of one path.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "site/fake_site.h"

int main(int argc, char** argv) {
  // Blocked before the server thread starts, so that only sigwait sees them.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  hv::test::FakeSite site;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) != "--reply" || i + 3 >= argc) {
      std::fprintf(stderr, "usage: %s [--reply PATH STATUS BODY]...\n", argv[0]);
      return 2;
    }
    hv::test::FakeReply reply;
    reply.status = std::atoi(argv[i + 2]);
    reply.body = argv[i + 3];
    site.set_reply(argv[i + 1], reply);
    i += 3;
  }
  std::printf("{\"base_url\":\"%s\",\"ca_file\":\"%s\",\"port\":%d}\n", site.base_url().c_str(),
              hv::test::test_ca_file().c_str(), site.port());
  std::fflush(stdout);
  int signal_number = 0;
  sigwait(&stop_signals, &signal_number);
  return 0;
}
