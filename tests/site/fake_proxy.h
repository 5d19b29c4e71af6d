#pragma once

#include <atomic>
#include <string>
#include <thread>

namespace hv::test {

// How the test proxy answers a CONNECT request.
enum class ProxyMode {
  tunnel,      // "200 Connection established", then relays bytes to 127.0.0.1:PORT
  refuse_407,  // "407 Proxy Authentication Required", then closes
  refuse_502,  // "502 Bad Gateway", then closes
  hang_up,     // "200 Connection established", plays the site's TLS end itself, reads
               // the request and closes without a reply
};

// An HTTP proxy on 127.0.0.1 that understands CONNECT only, one connection
// at a time, on its own thread. A tunnel always leads to 127.0.0.1 on the
// port asked for, whatever host name the client gave, so that a name the
// site's certificate does not hold still reaches the fake site.
class FakeProxy {
 public:
  explicit FakeProxy(ProxyMode mode = ProxyMode::tunnel);
  ~FakeProxy();
  FakeProxy(const FakeProxy&) = delete;
  FakeProxy& operator=(const FakeProxy&) = delete;

  // "http://127.0.0.1:PORT", the form HTTPS_PROXY takes.
  std::string url() const;
  // The CONNECT requests answered so far.
  int connects() const { return connects_.load(); }

 private:
  void serve();
  void serve_one(int client);

  ProxyMode mode_;
  int listener_ = -1;
  int port_ = 0;
  // Written once to wake the thread when the proxy goes away.
  int stop_pipe_[2] = {-1, -1};
  std::atomic<int> connects_{0};
  std::thread thread_;
};

// Routes HTTPS clients through the proxy while it lives: HTTPS_PROXY (or
// https_proxy, when lower_case) names it and NO_PROXY, no_proxy are unset, so
// that loopback goes through it too; puts every variable back afterwards.
class ProxyEnvironment {
 public:
  ProxyEnvironment(const FakeProxy& proxy, bool lower_case = false);
  ~ProxyEnvironment();
  ProxyEnvironment(const ProxyEnvironment&) = delete;
  ProxyEnvironment& operator=(const ProxyEnvironment&) = delete;

 private:
  static constexpr const char* kNames[] = {"HTTPS_PROXY", "https_proxy", "NO_PROXY", "no_proxy"};
  struct Saved {
    bool set = false;
    std::string value;
  } saved_[4];
};

}  // namespace hv::test
