// halvemont-harness [--port N]: the program's start-up and command dispatcher
// served over loopback HTTP, for tests. Prints one line
// "listening on http://127.0.0.1:PORT", then serves until SIGTERM or SIGINT.
#include <httplib.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "app/dispatcher.h"
#include "harness_bridge.h"

namespace {

int port_from_args(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--port") == 0) return std::atoi(argv[i + 1]);
  }
  return 0;
}

// The body is handed to the server as it is: set_content would copy it, and a
// workspace reply is tens of megabytes.
void send(httplib::Response& res, hv::harness::HttpAnswer answer) {
  res.status = answer.status;
  auto body = std::make_shared<std::string>(std::move(answer.body));
  res.set_content_provider(body->size(), answer.content_type,
                           [body](size_t offset, size_t length, httplib::DataSink& sink) {
                             return sink.write(body->data() + offset, length);
                           });
}

}  // namespace

int main(int argc, char** argv) {
  // Block the stop signals in every thread; the main thread waits for them.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGTERM);
  sigaddset(&stop_signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  std::unique_ptr<hv::Held> held = hv::start_up();
  httplib::Server server;
  // One worker: calls are served one at a time, like the window's event loop.
  server.new_task_queue = [] { return new httplib::ThreadPool(1); };
  // With one worker, a connection kept open would hold every other client
  // (the browser opens several) until its idle time-out: close after each.
  server.set_keep_alive_max_count(1);
  server.Post("/invoke", [&](const httplib::Request& req, httplib::Response& res) {
    send(res, hv::harness::serve_invoke(*held, req.body));
  });
  server.Get(R"(/.*)", [](const httplib::Request& req, httplib::Response& res) {
    auto file = hv::harness::serve_page_file(req.path);
    if (!file) {
      res.status = 404;
      return;
    }
    send(res, std::move(*file));
  });

  int port = port_from_args(argc, argv);
  if (port == 0) {
    port = server.bind_to_any_port("127.0.0.1");
  } else if (!server.bind_to_port("127.0.0.1", port)) {
    port = -1;
  }
  if (port < 0) {
    std::fprintf(stderr, "halvemont-harness: cannot bind 127.0.0.1\n");
    return 1;
  }
  std::printf("listening on http://127.0.0.1:%d\n", port);
  std::fflush(stdout);

  std::atomic<bool> served{false};
  std::thread serving([&] {
    server.listen_after_bind();
    served = true;
  });
  // stop() does nothing until the server runs: a signal taken before that
  // would leave the serving thread listening for ever.
  while (!server.is_running() && !served) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  int signal_number = 0;
  sigwait(&stop_signals, &signal_number);
  server.stop();
  serving.join();
  return 0;
}
