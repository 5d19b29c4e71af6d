/*
 * Runs an HTTPS test server on loopback along with the certificates it uses; the macro comes
 * before the include so httplib provides its SSL server. On first use, test_pki runs the openssl
 * tool to build a trusted and a rogue CA, each with a server certificate, in one temporary folder
 * that is removed at exit. FakeSite starts an httplib SSL server on its own thread with one of the
 * two certificates. One handler serves every GET and POST: it records the request under mutex_,
 * picks the reply set for the path, else a built-in default, else 404, and waits out any delay.
 * FakeSiteTrust points SSL_CERT_FILE at the trusted CA and sets both no-proxy variables to
 * loopback until it is destroyed.
 */
#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_OPENSSL_SUPPORT
#endif
#include "site/fake_site.h"

#include <httplib.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace hv::test {
namespace {

namespace fs = std::filesystem;

// The test certificates, made once per process in a temporary folder.
struct TestPki {
  // The folder that holds all files below; removed by the exit handler.
  fs::path dir;
  std::string ca_cert;
  std::string server_cert;
  std::string server_key;
  std::string rogue_server_cert;
  std::string rogue_server_key;
};

[[noreturn]] void abort_run(const std::string& what) {
  std::fprintf(stderr, "fake site: %s\n", what.c_str());
  std::abort();
}

void run(const std::string& command) {
  // Output is discarded; a non-zero status aborts the run, naming the command.
  if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) abort_run("failed: " + command);
}

// Single quotes keep the shell from splitting or expanding the path.
std::string shell_quoted(const fs::path& p) { return "'" + p.string() + "'"; }

// Makes a CA named prefix-ca and a server certificate prefix-server signed
// by it, valid for 127.0.0.1 and localhost.
void make_ca_and_server(const fs::path& dir, const std::string& prefix) {
  // One P-256 key option for both requests; -nodes leaves the keys unencrypted, so the server
  // loads them with no passphrase.
  const std::string key = "-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
  fs::path ca = dir / (prefix + "-ca");
  fs::path server = dir / (prefix + "-server");
  // A self-signed CA valid for 7 days, marked as allowed to sign certificates.
  run("openssl req -x509 " + key + " -keyout " + shell_quoted(ca.string() + ".key") + " -out " +
      shell_quoted(ca.string() + ".pem") + " -days 7 -subj '/CN=" + prefix +
      " test CA' -addext 'basicConstraints=critical,CA:TRUE'"
      " -addext 'keyUsage=critical,keyCertSign,cRLSign'");
  // The server's key and signing request, subject CN 127.0.0.1.
  run("openssl req " + key + " -keyout " + shell_quoted(server.string() + ".key") + " -out " +
      shell_quoted(server.string() + ".csr") + " -subj '/CN=127.0.0.1'");
  fs::path ext = dir / (prefix + "-ext.cnf");
  // The names the client checks come from subjectAltName. The temporary stream is flushed and
  // closed at the end of this statement, before openssl reads the file.
  std::ofstream(ext) << "subjectAltName=IP:127.0.0.1,DNS:localhost\n"
                        "basicConstraints=CA:FALSE\n"
                        "keyUsage=critical,digitalSignature\n"
                        "extendedKeyUsage=serverAuth\n";
  // Signs the request with the CA; -CAcreateserial writes a serial file beside the CA.
  run("openssl x509 -req -in " + shell_quoted(server.string() + ".csr") + " -CA " +
      shell_quoted(ca.string() + ".pem") + " -CAkey " + shell_quoted(ca.string() + ".key") +
      " -CAcreateserial -days 7 -extfile " + shell_quoted(ext) + " -out " +
      shell_quoted(server.string() + ".pem"));
}

const TestPki& test_pki() {
  // A function-local static is built once, on the first call, and the language makes that first
  // build safe across threads.
  static const TestPki pki = [] {
    // mkdtemp replaces the XXXXXX in place and creates the folder.
    char pattern[] = "/tmp/hv-fake-site-XXXXXX";
    if (mkdtemp(pattern) == nullptr) abort_run("no temporary folder");
    TestPki p;
    p.dir = pattern;
    // Both sets get the same subject and names, so only which CA is trusted tells them apart.
    make_ca_and_server(p.dir, "trusted");
    make_ca_and_server(p.dir, "rogue");
    p.ca_cert = (p.dir / "trusted-ca.pem").string();
    p.server_cert = (p.dir / "trusted-server.pem").string();
    p.server_key = (p.dir / "trusted-server.key").string();
    p.rogue_server_cert = (p.dir / "rogue-server.pem").string();
    p.rogue_server_key = (p.dir / "rogue-server.key").string();
    // Never destroyed, so that it still holds the path when the handler runs
    // after the static objects are gone.
    static const fs::path* const dir_to_remove = new fs::path(p.dir);
    std::atexit([] {
      std::error_code ignored;
      // Errors are ignored, since nothing can be reported at exit.
      fs::remove_all(*dir_to_remove, ignored);
    });
    return p;
  }();
  return pki;
}

// Small replies for the site API paths, so that a test sets only what it checks.
std::optional<FakeReply> default_reply(const std::string& path) {
  // Matched by exact path; set_reply entries are looked up before these.
  if (path == "/api/desktop/zelvo/ping") return fake_reply(200, R"({"contract":"fake","ok":true})");
  if (path == "/api/desktop/zelvo/snapshot") return fake_reply(200, R"({"empty":true,"ok":true})");
  if (path == "/api/desktop/zelvo/lorvisse/chat") return fake_reply(200, R"({"response":"ok"})");
  if (path == "/api/desktop/zelvo/lorvisse/cockpit") return fake_reply(200, R"({"success":true})");
  return std::nullopt;
}

// The four-iterator std::equal returns false when the lengths differ. The casts to unsigned char
// keep tolower defined for bytes above 127.
bool equals_ignoring_case(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

// nullopt stands for an unset variable; put_env then unsets it again.
std::optional<std::string> get_env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

void put_env(const char* name, const std::optional<std::string>& value) {
  if (value) {
    ::setenv(name, value->c_str(), 1);
  } else {
    ::unsetenv(name);
  }
}

}  // namespace

// Defined here so the header needs no httplib include.
struct FakeSite::Server {
  httplib::SSLServer http;
  Server(const std::string& cert, const std::string& key) : http(cert.c_str(), key.c_str()) {}
};

FakeReply fake_reply(int status, std::string body, std::string content_type) {
  FakeReply reply;
  reply.status = status;
  reply.body = std::move(body);
  reply.content_type = std::move(content_type);
  return reply;
}

// Returns the first header that matches, in the order received.
std::optional<std::string> ReceivedRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (equals_ignoring_case(key, name)) return value;
  }
  return std::nullopt;
}

FakeSite::FakeSite(SiteCertificate certificate) {
  const TestPki& pki = test_pki();
  bool trusted = certificate == SiteCertificate::trusted;
  server_ = std::make_unique<Server>(trusted ? pki.server_cert : pki.rogue_server_cert,
                                     trusted ? pki.server_key : pki.rogue_server_key);
  // is_valid is false when the certificate or key failed to load.
  if (!server_->http.is_valid()) abort_run("the HTTPS server could not load its certificate");
  auto handle = [this](const httplib::Request& req, httplib::Response& res) {
    // remote_port is the client's port, which tests compare to tell connections apart.
    ReceivedRequest got{req.method, req.path, {}, req.body, req.remote_port};
    for (const auto& [key, value] : req.headers) got.headers.emplace_back(key, value);
    // reply_for locks mutex_ itself, so it runs before the lock below; std::mutex is not
    // recursive.
    FakeReply reply = reply_for(req.method, req.path);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Recorded before the delay, so a request counts even when the client gives up waiting.
      received_.push_back(std::move(got));
    }
    // Runs without holding mutex_ outside the wait, so other requests are recorded meanwhile.
    wait(reply.delay);
    res.status = reply.status;
    // An empty location sends no Location header.
    if (!reply.location.empty()) res.set_header("Location", reply.location);
    for (const auto& [name, value] : reply.headers) res.set_header(name, value);
    res.set_content(reply.body, reply.content_type.c_str());
  };
  // Without it each reply waits for a delayed acknowledgement between the
  // writes of its header block and its body.
  server_->http.set_tcp_nodelay(true);
  // Patterns are regular expressions; ".*" sends every path to the one handler.
  server_->http.Get(".*", handle);
  server_->http.Post(".*", handle);
  // Returns the chosen port, or a non-positive value on failure.
  port_ = server_->http.bind_to_any_port("127.0.0.1");
  if (port_ <= 0) abort_run("no loopback port to listen on");
  // The socket already listens, so clients may connect before the loop runs.
  thread_ = std::thread([this] { server_->http.listen_after_bind(); });
  // stop() is a no-op until the loop runs, so a site stopped at once would
  // leave its thread waiting for a connection forever.
  while (!server_->http.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// stopping_ is set under mutex_ so a handler in wait cannot miss it. The notify before stop() ends
// any delayed reply, so join does not wait out a long delay.
FakeSite::~FakeSite() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  server_->http.stop();
  thread_.join();
}

std::string FakeSite::base_url(std::string_view host) const {
  return "https://" + std::string(host) + ":" + std::to_string(port_);
}

void FakeSite::set_reply(const std::string& path, FakeReply reply) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Replaces any earlier reply for the same path.
  replies_[path] = std::move(reply);
}

std::vector<ReceivedRequest> FakeSite::requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Returns a copy taken under the lock, so the handler thread can keep appending.
  return received_;
}

// The method is ignored: one reply per path for GET and POST alike.
FakeReply FakeSite::reply_for(const std::string&, const std::string& path) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (auto it = replies_.find(path); it != replies_.end()) return it->second;
  if (std::optional<FakeReply> reply = default_reply(path)) return *reply;
  return fake_reply(404, "not found", "text/plain");
}

void FakeSite::wait(std::chrono::milliseconds delay) {
  // Zero or negative delays return at once, without the lock.
  if (delay.count() <= 0) return;
  std::unique_lock<std::mutex> lock(mutex_);
  // The predicate guards against spurious wakeups; the wait returns early once stopping_ is set.
  wake_.wait_for(lock, delay, [this] { return stopping_; });
}

// The first call of any of these three builds the certificates.
const std::string& test_ca_file() { return test_pki().ca_cert; }
const std::string& test_server_cert_file() { return test_pki().server_cert; }
const std::string& test_server_key_file() { return test_pki().server_key; }

// The old values are saved before they are overwritten.
FakeSiteTrust::FakeSiteTrust()
    : saved_cert_file_(get_env("SSL_CERT_FILE")),
      saved_no_proxy_(get_env("NO_PROXY")),
      saved_lower_no_proxy_(get_env("no_proxy")) {
  // The test CA file becomes the trust store for clients that read SSL_CERT_FILE.
  put_env("SSL_CERT_FILE", test_ca_file());
  put_env("NO_PROXY", "127.0.0.1,localhost");
  put_env("no_proxy", "127.0.0.1,localhost");
}

// An unset saved value is unset again rather than set to empty.
FakeSiteTrust::~FakeSiteTrust() {
  put_env("SSL_CERT_FILE", saved_cert_file_);
  put_env("NO_PROXY", saved_no_proxy_);
  put_env("no_proxy", saved_lower_no_proxy_);
}

}  // namespace hv::test
