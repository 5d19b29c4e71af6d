#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json.h"
#include "platform/result.h"

namespace hv {

// Redirects followed in a row before the exchange fails.
inline constexpr int kMaxHttpRedirects = 10;

// The largest reply body kept in memory unless a client is given a smaller
// cap; of a longer one only the first bytes are kept, and the reply says that
// the body was cut.
inline constexpr std::size_t kMaxHttpBodyBytes = std::size_t{64} << 20;

enum class HttpMethod { get, post };

// Whether a header carries a secret: a credential header is dropped when a
// redirect leads to another scheme, host or port.
enum class HeaderKind { plain, credential };

// One request header, sent as "name: value".
struct HttpHeader {
  std::string name;
  std::string value;
  HeaderKind kind = HeaderKind::plain;
};

// One request: method, absolute https URL, extra headers and optional body.
struct HttpRequest {
  HttpMethod method = HttpMethod::get;
  std::string url;
  std::vector<HttpHeader> headers;
  std::optional<std::string> body;
};

// The final reply of an exchange: its status code and raw body bytes (empty
// when the body could not be read in full in time; its first body_cap bytes,
// with body_cut set, when it is longer than the client's cap).
struct HttpReply {
  long status = 0;
  std::string body;
  bool body_cut = false;
};

// Releases a libcurl easy handle.
struct CurlEasyDeleter {
  void operator()(void* handle) const;
};

// How long a whole exchange may take, and how many bytes of a reply body it
// keeps (a longer body is cut there).
struct HttpLimits {
  std::chrono::milliseconds timeout{0};
  std::size_t body_cap = kMaxHttpBodyBytes;
};

// A client for one exchange: its own libcurl handle (never shared, never
// kept after the exchange), the total time-out, the body cap, the user agent
// and the trust store (an explicit CA bundle file, or the system's when empty).
struct HttpClient {
  std::unique_ptr<void, CurlEasyDeleter> handle;
  std::chrono::milliseconds timeout{0};
  std::size_t body_cap = kMaxHttpBodyBytes;
  std::string user_agent;
  std::string ca_file;
};

// Builds a client with these limits and a user agent; the trust store is
// the bundle named by SSL_CERT_FILE when set, else the system's. Fails with
// libcurl's text when the library or a handle cannot be set up.
Result<HttpClient> make_http_client(HttpLimits limits, std::string user_agent);

// Adds the credential header Authorization "Bearer " + token.
void add_bearer_auth(HttpRequest& request, std::string_view token);

// Adds a header by name and value; a credential header never follows a
// redirect to another origin.
void add_header(HttpRequest& request, std::string name, std::string value,
                HeaderKind kind = HeaderKind::plain);

// Sets the body to the compact JSON text of value, with Content-Type
// "application/json".
void attach_json_body(HttpRequest& request, const json::Value& value);

// Sends the request over HTTPS (certificates and host names verified, Accept
// "*/*", no cookies, no connection reuse) and follows up to kMaxHttpRedirects
// redirects itself, all within the client's time-out. Fails with libcurl's
// text (connection, TLS, time-out, bad URL, too many redirects) or with a
// text naming a header whose value cannot be sent; never with a header value.
Result<HttpReply> http_send(HttpClient& client, HttpRequest request);

}  // namespace hv
