#include "platform/http.h"

#include <curl/curl.h>

#include <algorithm>
#include <charconv>
#include <mutex>
#include <utility>

#include "platform/env.h"
#include "platform/json_writer.h"

namespace hv {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// -1 when no test override is set.

struct SlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using SlistPtr = std::unique_ptr<curl_slist, SlistDeleter>;

struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using UrlPtr = std::unique_ptr<CURLU, UrlDeleter>;

// What one request-reply round trip left behind.
struct Hop {
  long status = 0;
  std::string body;
  std::string redirect_url;
  // Set once the header block of a final (non-1xx) reply has ended, so that
  // a later failure is a failure to read the body, not to send.
  bool headers_done = false;
  long line_status = 0;
  bool body_cut = false;
  std::size_t body_cap = kMaxHttpBodyBytes;
};

CURL* easy(HttpClient& client) { return static_cast<CURL*>(client.handle.get()); }

// The CA bundle named by SSL_CERT_FILE, the usual OpenSSL variable for it.
std::string cert_file_from_environment() { return env_text("SSL_CERT_FILE").value_or(""); }

Status init_curl_once() {
  static std::once_flag once;
  static CURLcode code = CURLE_OK;
  std::call_once(once, [] { code = curl_global_init(CURL_GLOBAL_DEFAULT); });
  if (code != CURLE_OK) return fail(std::string("curl_global_init: ") + curl_easy_strerror(code));
  return {};
}

std::string curl_error_text(CURLcode code, const char* error_buffer) {
  std::string text = curl_easy_strerror(code);
  std::string_view detail(error_buffer);
  while (!detail.empty() && (detail.back() == '\n' || detail.back() == '\r')) {
    detail.remove_suffix(1);
  }
  if (!detail.empty()) text.append(": ").append(detail);
  return text;
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

// A value with a line break or another control character would let a header
// value split into headers of its own; refuse it instead of sending it.
Status check_headers(const std::vector<HttpHeader>& headers) {
  for (const HttpHeader& h : headers) {
    bool bad_value = std::any_of(h.value.begin(), h.value.end(), [](char c) {
      auto u = static_cast<unsigned char>(c);
      return (u < 0x20 && u != '\t') || u == 0x7f;
    });
    bool bad_name = h.name.empty() || std::any_of(h.name.begin(), h.name.end(), [](char c) {
                      auto u = static_cast<unsigned char>(c);
                      return u <= 0x20 || u == ':' || u >= 0x7f;
                    });
    if (bad_name || bad_value) return fail("invalid value for header " + h.name);
  }
  return {};
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto* hop = static_cast<Hop*>(user);
  size_t n = size * count;
  const size_t cap = hop->body_cap;
  if (hop->body.size() + n > cap) {
    // The first bytes still say why a site refused a request; the rest is
    // not read at all.
    hop->body.append(data, cap - hop->body.size());
    hop->body_cut = true;
    return 0;  // Aborts the transfer.
  }
  hop->body.append(data, n);
  return n;
}

size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto* hop = static_cast<Hop*>(user);
  size_t n = size * count;
  std::string_view line(data, n);
  if (line.starts_with("HTTP/")) {
    size_t space = line.find(' ');
    long code = 0;
    if (space != std::string_view::npos) {
      std::from_chars(line.data() + space + 1, line.data() + line.size(), code);
    }
    hop->line_status = code;
    hop->headers_done = false;
  } else if ((line == "\r\n" || line == "\n") && hop->line_status >= 200) {
    hop->headers_done = true;
  }
  return n;
}

SlistPtr header_list(const HttpRequest& request) {
  curl_slist* list = curl_slist_append(nullptr, "Accept: */*");
  // No "Expect: 100-continue" round trip before a body.
  list = curl_slist_append(list, "Expect:");
  for (const HttpHeader& h : request.headers) {
    // "Name;" is libcurl's spelling of a header with an empty value.
    std::string line = h.value.empty() ? h.name + ";" : h.name + ": " + h.value;
    list = curl_slist_append(list, line.c_str());
  }
  return SlistPtr(list);
}

void set_transfer_options(HttpClient& client, const HttpRequest& request, milliseconds budget,
                          Hop& hop, char* error_buffer) {
  CURL* h = easy(client);
  curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(h, CURLOPT_FORBID_REUSE, 1L);
  curl_easy_setopt(h, CURLOPT_FRESH_CONNECT, 1L);
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS,
                   static_cast<long>(std::max<long long>(1, budget.count())));
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!client.ca_file.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, client.ca_file.c_str());
  curl_easy_setopt(h, CURLOPT_USERAGENT, client.user_agent.c_str());
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_buffer);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &hop);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &hop);
  // Behind a proxy (HTTPS_PROXY) the proxy's answer to CONNECT would reach
  // on_header first, and its blank line would pass for the end of the site's
  // headers: every later failure would then look like a reply.
  curl_easy_setopt(h, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  if (request.method == HttpMethod::post) {
    const char* body = request.body ? request.body->data() : "";
    size_t size = request.body ? request.body->size() : 0;
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    // The size first, so that the copy is of these bytes, NULs included.
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(size));
    curl_easy_setopt(h, CURLOPT_COPYPOSTFIELDS, body);
  } else {
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
  }
}

bool is_followed_redirect(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::string timeout_text(milliseconds timeout) {
  return std::string(curl_easy_strerror(CURLE_OPERATION_TIMEDOUT)) +
         ": Operation timed out after " + std::to_string(timeout.count()) + " milliseconds";
}

// Runs one round trip within what is left of the deadline.
Result<Hop> perform_once(HttpClient& client, const HttpRequest& request,
                         steady_clock::time_point deadline) {
  auto budget = std::chrono::duration_cast<milliseconds>(deadline - steady_clock::now());
  if (budget.count() <= 0) return fail(timeout_text(client.timeout));
  CURL* h = easy(client);
  curl_easy_reset(h);
  Hop hop;
  hop.body_cap = client.body_cap;
  char error_buffer[CURL_ERROR_SIZE] = {};
  set_transfer_options(client, request, budget, hop, error_buffer);
  SlistPtr headers = header_list(request);
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
  CURLcode code = curl_easy_perform(h);
  // The handle must not point at this frame's buffers once it returns.
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, nullptr);
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, nullptr);
  if (code != CURLE_OK && !hop.headers_done) return fail(curl_error_text(code, error_buffer));
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &hop.status);
  char* location = nullptr;
  curl_easy_getinfo(h, CURLINFO_REDIRECT_URL, &location);
  if (location != nullptr) hop.redirect_url = location;
  if (code != CURLE_OK) {
    // A redirect cut short before its target was known cannot go on; any
    // other reply counts as one whose body could not be read.
    if (is_followed_redirect(hop.status) && hop.redirect_url.empty()) {
      return fail(curl_error_text(code, error_buffer));
    }
    if (!hop.body_cut) hop.body.clear();
  }
  return hop;
}

struct Origin {
  std::string scheme;
  std::string host;
  std::string port;
};

std::optional<Origin> origin_of(const std::string& url) {
  UrlPtr handle(curl_url());
  if (!handle || curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
    return std::nullopt;
  }
  Origin origin;
  std::string* parts[] = {&origin.scheme, &origin.host, &origin.port};
  CURLUPart ids[] = {CURLUPART_SCHEME, CURLUPART_HOST, CURLUPART_PORT};
  for (int i = 0; i < 3; ++i) {
    char* text = nullptr;
    if (curl_url_get(handle.get(), ids[i], &text, CURLU_DEFAULT_PORT) != CURLUE_OK) {
      return std::nullopt;
    }
    *parts[i] = text;
    curl_free(text);
  }
  return origin;
}

// An origin that cannot be read counts as another one, so credentials go
// only where they are known to be going back to the same peer.
bool same_origin(const std::string& a, const std::string& b) {
  std::optional<Origin> x = origin_of(a);
  std::optional<Origin> y = origin_of(b);
  return x && y && equals_ignoring_ascii_case(x->scheme, y->scheme) &&
         equals_ignoring_ascii_case(x->host, y->host) && x->port == y->port;
}

void drop_headers(HttpRequest& request, std::initializer_list<std::string_view> names) {
  std::erase_if(request.headers, [&](const HttpHeader& h) {
    return std::any_of(names.begin(), names.end(),
                       [&](std::string_view n) { return equals_ignoring_ascii_case(h.name, n); });
  });
}

// Turns the request into the one that the redirect asks for.
void redirect(HttpRequest& request, long status, std::string next_url) {
  if (!same_origin(request.url, next_url)) {
    std::erase_if(request.headers,
                  [](const HttpHeader& h) { return h.kind == HeaderKind::credential; });
  }
  if (status != 307 && status != 308 && request.method == HttpMethod::post) {
    request.method = HttpMethod::get;
    request.body.reset();
    drop_headers(request, {"Content-Type", "Content-Length"});
  }
  request.url = std::move(next_url);
}

}  // namespace

void CurlEasyDeleter::operator()(void* handle) const { curl_easy_cleanup(handle); }

Result<HttpClient> make_http_client(HttpLimits limits, std::string user_agent) {
  if (Status init = init_curl_once(); !init) return fail(init.error());
  HttpClient client;
  client.handle.reset(curl_easy_init());
  if (!client.handle) return fail("curl_easy_init failed");
  client.timeout = limits.timeout;
  client.body_cap = limits.body_cap;
  client.user_agent = std::move(user_agent);
  client.ca_file = cert_file_from_environment();
  return client;
}

void add_bearer_auth(HttpRequest& request, std::string_view token) {
  add_header(request, "Authorization", "Bearer " + std::string(token), HeaderKind::credential);
}

void add_header(HttpRequest& request, std::string name, std::string value, HeaderKind kind) {
  request.headers.push_back(HttpHeader{std::move(name), std::move(value), kind});
}

void attach_json_body(HttpRequest& request, const json::Value& value) {
  drop_headers(request, {"Content-Type"});
  add_header(request, "Content-Type", "application/json");
  request.body = json::write_compact(value);
}

Result<HttpReply> http_send(HttpClient& client, HttpRequest request) {
  if (Status ok = check_headers(request.headers); !ok) return fail(ok.error());
  auto deadline = steady_clock::now() + client.timeout;
  for (int followed = 0;; ++followed) {
    Result<Hop> hop = perform_once(client, request, deadline);
    if (!hop) return fail(hop.error());
    if (!is_followed_redirect(hop->status) || hop->redirect_url.empty()) {
      return HttpReply{hop->status, std::move(hop->body), hop->body_cut};
    }
    if (followed == kMaxHttpRedirects) {
      return fail(std::string(curl_easy_strerror(CURLE_TOO_MANY_REDIRECTS)) + ": Maximum (" +
                  std::to_string(kMaxHttpRedirects) + ") redirects followed");
    }
    redirect(request, hop->status, std::move(hop->redirect_url));
  }
}

}  // namespace hv
