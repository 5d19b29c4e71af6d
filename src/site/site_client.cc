#include "site/site_client.h"

#include <chrono>
#include <string>

#include "platform/http.h"
#include "platform/http_status.h"
#include "platform/json_reader.h"
#include "platform/unicode.h"
#include "version.h"

namespace hv {
namespace {

constexpr size_t kErrorExcerptChars = 180;
// The site's own header for the desktop token, sent beside Authorization.
constexpr std::string_view kDesktopTokenHeader = "X-Halvem-Desktop-Token";

constexpr std::string_view kTokenMissing = "Token desktop manquant. Collez-le dans Réglages.";
constexpr std::string_view kBaseUrlMissing = "URL du site manquante.";
constexpr std::string_view kHttpsRequired = "L'URL du site doit utiliser HTTPS.";

// The program's name and short version ("HalvemontDesktop/0.2").
std::string user_agent() { return "HalvemontDesktop/" + std::string(kShortVersion); }

// The base URL without surrounding white space or trailing slashes; white
// space found before a slash stays.
std::string_view clean_base_url(std::string_view base_url) {
  std::string_view url = trim_white_space(base_url);
  while (url.ends_with('/')) url.remove_suffix(1);
  return url;
}

// Letter case is ignored in ASCII only: a scheme is ASCII, and no other
// character may pass for one of its letters.
bool has_https_scheme(std::string_view url) {
  size_t colon = url.find(':');
  if (colon != 5) return false;
  constexpr std::string_view kHttps = "https";
  for (size_t i = 0; i < kHttps.size(); ++i) {
    char c = url[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kHttps[i]) return false;
  }
  return true;
}

// The text with every occurrence of the token masked.
std::string without_token(std::string text, std::string_view token) {
  if (token.empty()) return text;
  for (size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + 3)) {
    text.replace(at, token.size(), "***");
  }
  return text;
}

bool is_success(long status) { return status >= 200 && status <= 299; }

}  // namespace

Result<json::Value> interpret_site_reply(long status, std::string_view body,
                                         std::string_view token) {
  std::string text = decode_utf8_lossy(body);
  if (is_success(status)) {
    Result<json::Value> value = json::parse(text);
    if (!value) return fail("JSON: " + value.error());
    return std::move(value).value();
  }
  // The excerpt ends up in last_error, saved in clear with the state: a site
  // that quotes the request back must not get the token stored there.
  text = without_token(std::move(text), token);
  return fail("Site HTTP " + std::to_string(status) + " " +
              std::string(http_reason_phrase(status)) + ": " +
              std::string(first_chars(text, kErrorExcerptChars)));
}

Result<json::Value> site_request(std::string_view method, const SyncState& sync,
                                 std::string_view path, const json::Value* body,
                                 const HttpLimits& limits) {
  std::string_view token = trim_white_space(sync.token);
  if (token.empty()) return fail(std::string(kTokenMissing));
  std::string_view base_url = clean_base_url(sync.base_url);
  if (base_url.empty()) return fail(std::string(kBaseUrlMissing));
  if (!has_https_scheme(base_url)) return fail(std::string(kHttpsRequired));

  Result<HttpClient> client = make_http_client(limits, user_agent());
  if (!client) return fail("HTTP: " + client.error());
  HttpRequest request;
  request.method = method == "POST" ? HttpMethod::post : HttpMethod::get;
  request.url = std::string(base_url) + std::string(path);
  add_bearer_auth(request, token);
  add_header(request, std::string(kDesktopTokenHeader), std::string(token),
             HeaderKind::credential);
  if (body != nullptr) attach_json_body(request, *body);

  Result<HttpReply> reply = http_send(*client, std::move(request));
  if (!reply) return fail("Réseau: " + reply.error());
  // A cut body cannot be read as a value, but its first bytes still quote
  // why a site refused.
  if (reply->body_cut && is_success(reply->status)) reply->body.clear();
  return interpret_site_reply(reply->status, reply->body, token);
}

}  // namespace hv
