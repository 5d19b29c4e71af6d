/*
 * Runs a loopback HTTP proxy that answers only CONNECT, on one thread that serves one client at a
 * time. The constructor binds a free loopback port and starts serve(). serve() accepts a client,
 * hands it to serve_one and closes it. serve_one reads the request head, takes the port from the
 * CONNECT line and counts the request. It then answers by mode: a refusal, a TLS end of its own
 * that reads once and hangs up, or a tunnel relayed to that port on 127.0.0.1. The accept loop,
 * head reads and relays also poll the read end of the stop pipe, so the destructor's one-byte
 * write ends them. ProxyEnvironment saves and clears four proxy variables and names this proxy in
 * one of them until it is destroyed.
 */
#include "site/fake_proxy.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>

#include "site/fake_site.h"

namespace hv::test {
namespace {

// Prints the reason on stderr and aborts, ending the whole process.
[[noreturn]] void abort_run(const std::string& what) {
  std::fprintf(stderr, "fake proxy: %s\n", what.c_str());
  std::abort();
}

// Loops because send may take only part of the bytes. MSG_NOSIGNAL turns a closed peer into an
// error return instead of SIGPIPE. A zero or failed send gives false, possibly after part of the
// data went out.
bool send_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Waits until fd can be read or the stop pipe is written; false on stop.
bool wait_readable(int fd, int stop_fd) {
  pollfd fds[2] = {{fd, POLLIN, 0}, {stop_fd, POLLIN, 0}};
  // Blocks with no time limit; a poll error is treated like stop.
  if (::poll(fds, 2, -1) <= 0) return false;
  // A stop byte wins even when fd is readable at the same time.
  return (fds[1].revents & POLLIN) == 0;
}

// The request head, up to and including its blank line; nothing on stop or
// when the client closes first.
std::optional<std::string> read_head(int client, int stop_fd) {
  std::string head;
  char buf[1024];
  while (head.find("\r\n\r\n") == std::string::npos) {
    // The size check runs before each wait, so a head that has not ended after a little over 16384
    // bytes is given up.
    if (head.size() > 16384 || !wait_readable(client, stop_fd)) return std::nullopt;
    ssize_t n = ::recv(client, buf, sizeof buf, 0);
    // 0 means the client closed first; a negative value is an error.
    if (n <= 0) return std::nullopt;
    head.append(buf, static_cast<size_t>(n));
  }
  return head;
}

// The port of "CONNECT host:port HTTP/1.1"; 0 when the line is not that.
int connect_port(std::string_view head) {
  if (!head.starts_with("CONNECT ")) return 0;
  // The target runs from after "CONNECT " to the next space; with no space, substr takes the rest.
  // Example: "CONNECT localhost:4443 HTTP/1.1" gives "localhost:4443".
  std::string_view target = head.substr(8, head.find(' ', 8) - 8);
  // The last colon is taken, so "[::1]:443" still yields 443; the host part is dropped.
  size_t colon = target.rfind(':');
  if (colon == std::string_view::npos) return 0;
  // atoi gives 0 for a non-numeric port, which serve_one answers with 405.
  return std::atoi(std::string(target.substr(colon + 1)).c_str());
}

int connect_to_loopback(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  // Only the low 16 bits of port are used.
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Closes the socket and returns -1 when nothing listens there; serve_one answers that with 502.
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Copies bytes both ways until one side closes or the proxy stops.
void relay(int a, int b, int stop_fd) {
  char buf[16384];
  for (;;) {
    pollfd fds[3] = {{a, POLLIN, 0}, {b, POLLIN, 0}, {stop_fd, POLLIN, 0}};
    // Returns on a poll error or a stop byte and leaves both sockets for the callers to close.
    if (::poll(fds, 3, -1) <= 0 || (fds[2].revents & POLLIN) != 0) return;
    for (int i = 0; i < 2; ++i) {
      // A hang-up or error also sets revents, and the recv below then ends the relay.
      if (fds[i].revents == 0) continue;
      ssize_t n = ::recv(fds[i].fd, buf, sizeof buf, 0);
      // Data read on side i goes to the other side, 1 - i. An end of stream or a failed send on
      // either side ends the whole relay, with no half-close.
      if (n <= 0 || !send_all(fds[1 - i].fd, std::string_view(buf, static_cast<size_t>(n)))) {
        return;
      }
    }
  }
}

// Lets unique_ptr free the context on every return path.
struct SslCtxDeleter {
  void operator()(SSL_CTX* ctx) const { SSL_CTX_free(ctx); }
};
struct SslDeleter {
  void operator()(SSL* ssl) const { SSL_free(ssl); }
};

// Plays the site's end of the TLS session on the client's socket, reads what
// the client sends, and closes without a reply.
void hang_up_after_request(int client) {
  timeval limit{5, 0};  // a client that stalls cannot hold the proxy's thread
  ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  std::unique_ptr<SSL_CTX, SslCtxDeleter> ctx(SSL_CTX_new(TLS_server_method()));
  if (!ctx || SSL_CTX_use_certificate_chain_file(ctx.get(), test_server_cert_file().c_str()) != 1 ||
      SSL_CTX_use_PrivateKey_file(ctx.get(), test_server_key_file().c_str(), SSL_FILETYPE_PEM) !=
          1) {
    abort_run("cannot load the site certificate");
  }
  std::unique_ptr<SSL, SslDeleter> ssl(SSL_new(ctx.get()));
  // TLS runs directly on the client socket; no connection to the site is made.
  SSL_set_fd(ssl.get(), client);
  // A failed handshake returns at once, and serve() then closes the socket.
  if (SSL_accept(ssl.get()) != 1) return;
  char buf[4096];
  (void)SSL_read(ssl.get(), buf, sizeof buf);
  SSL_shutdown(ssl.get());
}

}  // namespace

FakeProxy::FakeProxy(ProxyMode mode) : mode_(mode) {
  // The pipe is made first so the stop end exists before the thread can poll it.
  if (::pipe2(stop_pipe_, O_CLOEXEC) != 0) abort_run("no pipe");
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof addr;
  // Binding with port 0 lets the kernel pick a free port, and getsockname writes it back into
  // addr.
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), size) != 0 ||
      ::listen(listener_, 8) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &size) != 0) {
    abort_run("no loopback port to listen on");
  }
  port_ = ntohs(addr.sin_port);
  // Started last, once listener_, port_ and the pipe are ready for the thread to use.
  thread_ = std::thread([this] { serve(); });
}

// The byte is never read, so the stop end stays readable and every later wait returns stop. join
// then waits for the current client, which in hang_up mode may take up to the 5 s receive limit.
FakeProxy::~FakeProxy() {
  (void)!::write(stop_pipe_[1], "x", 1);
  // Joined before the descriptors the thread polls are closed.
  thread_.join();
  ::close(listener_);
  ::close(stop_pipe_[0]);
  ::close(stop_pipe_[1]);
}

std::string FakeProxy::url() const { return "http://127.0.0.1:" + std::to_string(port_); }

void FakeProxy::serve() {
  // Ends only on stop or a poll error.
  while (wait_readable(listener_, stop_pipe_[0])) {
    int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    // A failed accept is retried on the next round.
    if (client < 0) continue;
    // Each client is served fully before the next accept; others wait in the backlog of 8.
    serve_one(client);
    ::close(client);
  }
}

void FakeProxy::serve_one(int client) {
  std::optional<std::string> head = read_head(client, stop_pipe_[0]);
  if (!head) return;
  int port = connect_port(*head);
  // Anything but CONNECT with a positive port gets 405 and is closed.
  if (port <= 0) {
    send_all(client, "HTTP/1.1 405 Method Not Allowed\r\nContent-Length: 0\r\n\r\n");
    return;
  }
  // Counted before the mode applies, so refused CONNECTs count too.
  ++connects_;
  constexpr std::string_view kEstablished = "HTTP/1.1 200 Connection established\r\n\r\n";
  switch (mode_) {
    case ProxyMode::refuse_407:
      send_all(client,
               "HTTP/1.1 407 Proxy Authentication Required\r\n"
               "Proxy-Authenticate: Basic realm=\"test\"\r\nContent-Length: 0\r\n\r\n");
      return;
    case ProxyMode::refuse_502:
      send_all(client, "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n");
      return;
    case ProxyMode::hang_up:
      // The TLS part runs only once the 200 line has gone out.
      if (send_all(client, kEstablished)) hang_up_after_request(client);
      return;
    case ProxyMode::tunnel:
      break;
  }
  int site = connect_to_loopback(port);
  if (site < 0) {
    send_all(client, "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n");
    return;
  }
  if (send_all(client, kEstablished)) relay(client, site, stop_pipe_[0]);
  ::close(site);
}

ProxyEnvironment::ProxyEnvironment(const FakeProxy& proxy, bool lower_case) {
  for (size_t i = 0; i < 4; ++i) {
    const char* value = std::getenv(kNames[i]);
    // Saved{} marks a variable that was unset, so the destructor unsets it. A variable set to an
    // empty value is restored as set.
    saved_[i] = value != nullptr ? Saved{true, value} : Saved{};
    ::unsetenv(kNames[i]);
  }
  ::setenv(lower_case ? "https_proxy" : "HTTPS_PROXY", proxy.url().c_str(), 1);
}

// Puts each of the four names back exactly as the constructor found it.
ProxyEnvironment::~ProxyEnvironment() {
  for (size_t i = 0; i < 4; ++i) {
    if (saved_[i].set) {
      ::setenv(kNames[i], saved_[i].value.c_str(), 1);
    } else {
      ::unsetenv(kNames[i]);
    }
  }
}

}  // namespace hv::test
