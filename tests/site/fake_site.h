#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace hv::test {

// What the fake site answers on one path.
struct FakeReply {
  int status = 200;
  std::string body = "{}";  // bytes as sent, valid UTF-8 or not
  std::string content_type = "application/json";
  std::string location;                // sent as the Location header when not empty
  std::chrono::milliseconds delay{0};  // wait before answering, cut short when the site stops
  std::vector<std::pair<std::string, std::string>> headers;  // further reply headers
};

// A reply with this status and body, the other fields as by default.
FakeReply fake_reply(int status, std::string body, std::string content_type = "application/json");

// One request as the fake site received it.
struct ReceivedRequest {
  std::string method;
  std::string path;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  int remote_port = 0;  // the client's end of the connection

  // The first header of that name (letter case ignored), if any.
  std::optional<std::string> header(std::string_view name) const;
};

// Which certificate the fake site shows: one signed by the test CA that
// FakeSiteTrust installs, or one from another CA that nothing trusts.
enum class SiteCertificate { trusted, untrusted };

// A real HTTPS server on 127.0.0.1 (certificate valid for 127.0.0.1 and
// localhost), on its own thread and port, answering every path: the site
// API paths with small default replies, others with 404, unless a test sets
// a reply for the path. It records every request it receives.
class FakeSite {
 public:
  explicit FakeSite(SiteCertificate certificate = SiteCertificate::trusted);
  ~FakeSite();
  FakeSite(const FakeSite&) = delete;
  FakeSite& operator=(const FakeSite&) = delete;

  int port() const { return port_; }
  // "https://127.0.0.1:PORT", or with another host name for the same server.
  std::string base_url(std::string_view host = "127.0.0.1") const;

  // Sets the reply for a path, whatever the method.
  void set_reply(const std::string& path, FakeReply reply);
  // The requests received so far, oldest first.
  std::vector<ReceivedRequest> requests() const;

  struct Server;

 private:
  FakeReply reply_for(const std::string& method, const std::string& path) const;
  void wait(std::chrono::milliseconds delay);

  std::unique_ptr<Server> server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::map<std::string, FakeReply> replies_;
  std::vector<ReceivedRequest> received_;
};

// The certificate file of the test CA (created once per process).
const std::string& test_ca_file();
// The trusted site certificate (signed by the test CA, for 127.0.0.1 and
// localhost) and its key, for a test peer that is not the fake site.
const std::string& test_server_cert_file();
const std::string& test_server_key_file();

// Makes HTTPS clients trust the test CA (SSL_CERT_FILE) and reach loopback
// without a proxy (NO_PROXY, no_proxy) while it lives; puts them back after.
class FakeSiteTrust {
 public:
  FakeSiteTrust();
  ~FakeSiteTrust();
  FakeSiteTrust(const FakeSiteTrust&) = delete;
  FakeSiteTrust& operator=(const FakeSiteTrust&) = delete;

 private:
  std::optional<std::string> saved_cert_file_;
  std::optional<std::string> saved_no_proxy_;
  std::optional<std::string> saved_lower_no_proxy_;
};

}  // namespace hv::test
