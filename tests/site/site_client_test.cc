/*
 * Tests site_request, the HTTP call under the link commands. It takes a method text, a SyncState,
 * a path, an optional JSON body and optional HttpLimits, and returns the reply as JSON or an error
 * text. Before connecting, it checks the token and the URL. It then sends the token in two headers
 * and follows redirects by their status rules. Errors are turned into a "Site HTTP" text with a
 * cut and masked excerpt, a "JSON: " text, or a "Réseau: " network text. Each test drives a
 * FakeSite trusted through FakeSiteTrust and inspects the requests it received.
 */
#include "site/site_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/http.h"
#include "platform/json_writer.h"
#include "site/fake_site.h"

namespace hv {
namespace {

using namespace std::chrono_literals;
using test::fake_reply;
using test::FakeReply;
using test::FakeSite;
using test::FakeSiteTrust;
using test::ReceivedRequest;

constexpr std::string_view kPing = "/api/desktop/zelvo/ping";
// The token is searched for in error texts, so it must be a string that appears nowhere else.
constexpr char kToken[] = "tok-4f1c9a";

SyncState sync_for(const std::string& base_url, const std::string& token = kToken) {
  SyncState sync;
  sync.base_url = base_url;
  sync.token = token;
  return sync;
}

// The error text of a request that must fail.
std::string failure_of(const Result<json::Value>& result) {
  EXPECT_FALSE(result) << "unexpected success";
  return result ? std::string() : result.error();
}

TEST(site_client_test, sends_the_trimmed_token_in_both_headers_with_the_user_agent) {
  FakeSiteTrust trust;
  FakeSite site;
  // The base URL is wrapped in spaces and ends in three slashes, yet the path arrives as exactly
  // kPing, so trailing slashes are dropped before the path is joined. The token is trimmed of
  // spaces, a tab and a newline.
  SyncState sync = sync_for("  " + site.base_url() + "///  ", " \t" + std::string(kToken) + " \n");
  Result<json::Value> reply = site_request("GET", sync, kPing, nullptr);
  ASSERT_TRUE(reply) << reply.error();
  EXPECT_EQ(json::write_compact(*reply), R"({"contract":"fake","ok":true})");
  std::vector<ReceivedRequest> got = site.requests();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].method, "GET");
  EXPECT_EQ(got[0].path, kPing);
  EXPECT_EQ(got[0].header("Authorization"), "Bearer " + std::string(kToken));
  EXPECT_EQ(got[0].header("X-Halvem-Desktop-Token"), kToken);
  EXPECT_EQ(got[0].header("User-Agent"), "HalvemontDesktop/0.2");
  EXPECT_EQ(got[0].header("Accept"), "*/*");
  EXPECT_EQ(got[0].body, "");
}

TEST(site_client_test, only_the_exact_text_post_selects_post) {
  FakeSiteTrust trust;
  FakeSite site;
  // The keys are given out of order and é is not ASCII. The posted body must come out sorted, with
  // é kept as raw UTF-8.
  const json::Value body = json::Object{{"z", 1}, {"a", "é"}};
  struct Case {
    const char* method;
    const char* expected;
  };
  // The method text is compared case-sensitively: anything but "POST", including the empty string,
  // sends a GET.
  for (const Case& c : {Case{"POST", "POST"}, Case{"post", "GET"}, Case{"Post", "GET"},
                        Case{"GET", "GET"}, Case{"", "GET"}}) {
    SCOPED_TRACE(c.method);
    ASSERT_TRUE(site_request(c.method, sync_for(site.base_url()), kPing, &body));
    ReceivedRequest last = site.requests().back();
    EXPECT_EQ(last.method, c.expected);
    if (std::string(c.expected) == "POST") {
      EXPECT_EQ(last.body, R"({"a":"é","z":1})");
      EXPECT_EQ(last.header("Content-Type"), "application/json");
    }
  }
}

TEST(site_client_test, accepts_the_scheme_in_capitals) {
  FakeSiteTrust trust;
  FakeSite site;
  std::string url = "HTTPS://127.0.0.1:" + std::to_string(site.port()) + "/";
  Result<json::Value> reply = site_request("GET", sync_for(url), kPing, nullptr);
  ASSERT_TRUE(reply) << reply.error();
  EXPECT_EQ(site.requests().at(0).path, kPing);
}

// Every case fails with its French text, and the site receives no request at all.
TEST(site_client_test, refuses_before_any_connection) {
  FakeSiteTrust trust;
  FakeSite site;
  const std::string port = std::to_string(site.port());
  struct Case {
    const char* name;
    std::string base_url;
    std::string token;
    std::string expected;
  };
  const std::string no_token = "Token desktop manquant. Collez-le dans Réglages.";
  const std::string no_url = "URL du site manquante.";
  const std::string not_https = "L'URL du site doit utiliser HTTPS.";
  // A token of ASCII spaces around an ideographic space counts as blank. A base URL of only
  // slashes, even within spaces, counts as missing. Any base that does not begin with the https
  // scheme followed by "://" is refused.
  const Case cases[] = {
      {"blank token and empty base", "", " \u3000 ", no_token},
      {"empty token", site.base_url(), "", no_token},
      {"empty base", "", kToken, no_url},
      {"only slashes", "///", kToken, no_url},
      {"slashes in spaces", "  ///  ", kToken, no_url},
      {"plain http", "http://127.0.0.1:" + port, kToken, not_https},
      {"no scheme", "127.0.0.1:" + port, kToken, not_https},
      {"no colon", "https//127.0.0.1", kToken, not_https},
      {"scheme with a suffix", "httpsx://127.0.0.1:" + port, kToken, not_https},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(failure_of(site_request("GET", sync_for(c.base_url, c.token), kPing, nullptr)),
              c.expected);
  }
  EXPECT_TRUE(site.requests().empty());
}

TEST(site_client_test, reads_the_reply_body_or_builds_the_error_text) {
  FakeSiteTrust trust;
  FakeSite site;
  // The 1000-byte body is cut to 180 bytes in the error excerpt. The 200 two-byte characters are
  // cut to 360 bytes, that is 180 characters, so the excerpt limit counts characters.
  std::string long_body(1000, 'x');
  long_body[0] = 'A';
  std::string accents;
  for (int i = 0; i < 200; ++i) accents += "é";
  struct Case {
    const char* name;
    FakeReply reply;
    std::string expected;  // the compact value on success, else the error text
  };
  // An unknown code gets the reason "Unknown Status". Each copy of the token in the body becomes
  // ***. Invalid UTF-8, including a lead byte cut off at the end, becomes U+FFFD. An empty 204
  // body is a JSON parse error, not a success.
  const Case cases[] = {
      {"500 with a long body", fake_reply(500, long_body),
       "Site HTTP 500 Internal Server Error: " + long_body.substr(0, 180)},
      {"two-byte characters", fake_reply(418, accents),
       "Site HTTP 418 I'm a teapot: " + accents.substr(0, 360)},
      {"short body", fake_reply(404, "nope"), "Site HTTP 404 Not Found: nope"},
      {"empty body", fake_reply(503, ""), "Site HTTP 503 Service Unavailable: "},
      {"unknown code", fake_reply(599, "x"), "Site HTTP 599 Unknown Status: x"},
      {"token quoted back", fake_reply(401, std::string("bad token ") + kToken + "!" + kToken),
       "Site HTTP 401 Unauthorized: bad token ***!***"},
      {"invalid UTF-8 excerpt",
       fake_reply(500,
                  "a\xff"
                  "b\xc3"),
       "Site HTTP 500 Internal Server Error: a\uFFFDb\uFFFD"},
      {"204 empty", fake_reply(204, ""), "JSON: EOF while parsing a value at line 1 column 0"},
      {"200 not JSON", fake_reply(200, "{]"), "JSON: "},
      {"null", fake_reply(200, "null"), "null"},
      {"array with spaces", fake_reply(200, " [ ] \n"), "[]"},
      {"invalid UTF-8 in JSON", fake_reply(200, "\"a\xff\""), "\"a\uFFFD\""},
      {"201 object", fake_reply(201, R"({"b":1,"a":2})"), R"({"a":2,"b":1})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    site.set_reply("/r", c.reply);
    Result<json::Value> result = site_request("GET", sync_for(site.base_url()), "/r", nullptr);
    std::string got = result ? json::write_compact(*result) : result.error();
    // Only the prefix is checked for unparsable JSON, since the expected text there holds nothing
    // more.
    if (c.expected == "JSON: ") {
      EXPECT_TRUE(got.starts_with("JSON: ")) << got;
    } else {
      EXPECT_EQ(got, c.expected);
    }
  }
}

TEST(site_client_test, a_body_past_the_size_cap_is_refused_yet_quoted_in_an_error) {
  FakeSiteTrust trust;
  FakeSite site;
  constexpr size_t kCap = 64 * 1024;
  HttpLimits small_cap = kSiteLimits;
  small_cap.body_cap = kCap;
  // at_cap is exactly kCap bytes, kCap-1 spaces then the digit 1, and it parses to 1. past_cap is
  // one byte longer and is refused.
  std::string at_cap(kCap - 1, ' ');
  at_cap += '1';
  std::string past_cap = ' ' + at_cap;
  std::string refused = "Début" + std::string(kCap * 16, 'x');
  struct Case {
    const char* name;
    FakeReply reply;
    std::string expected;
  };
  // A 2xx body past the cap yields the same EOF parse error as an empty body. An error body
  // sixteen times the cap is still quoted: "Début" plus x's, cut at 181 bytes, which is 180
  // characters because é takes two bytes.
  const Case cases[] = {
      {"200 at the cap", fake_reply(200, at_cap), "1"},
      {"200 one byte past the cap", fake_reply(200, past_cap),
       "JSON: EOF while parsing a value at line 1 column 0"},
      {"500 past the cap", fake_reply(500, refused, "text/plain"),
       "Site HTTP 500 Internal Server Error: " + refused.substr(0, 181)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    site.set_reply("/big", c.reply);
    Result<json::Value> result =
        site_request("GET", sync_for(site.base_url()), "/big", nullptr, small_cap);
    EXPECT_EQ(result ? json::write_compact(*result) : result.error(), c.expected);
  }
}

// A 302 to the same port on another host name drops both token headers. A relative 307 stays on
// the host and keeps both.
TEST(site_client_test, drops_both_token_headers_on_a_redirect_to_another_host_only) {
  FakeSiteTrust trust;
  FakeSite site;
  FakeReply away;
  away.status = 302;
  away.location = site.base_url("localhost") + "/away";
  site.set_reply(std::string(kPing), away);
  FakeReply near = away;
  near.status = 307;
  near.location = "/near";
  site.set_reply("/start", near);
  site.set_reply("/away", fake_reply(200, "{}"));
  site.set_reply("/near", fake_reply(200, "{}"));

  ASSERT_TRUE(site_request("GET", sync_for(site.base_url()), kPing, nullptr));
  ReceivedRequest landed = site.requests().back();
  EXPECT_EQ(landed.path, "/away");
  EXPECT_EQ(landed.header("Host"), "localhost:" + std::to_string(site.port()));
  EXPECT_EQ(landed.header("Authorization"), std::nullopt);
  EXPECT_EQ(landed.header("X-Halvem-Desktop-Token"), std::nullopt);

  ASSERT_TRUE(site_request("GET", sync_for(site.base_url()), "/start", nullptr));
  landed = site.requests().back();
  EXPECT_EQ(landed.path, "/near");
  EXPECT_EQ(landed.header("Authorization"), "Bearer " + std::string(kToken));
  EXPECT_EQ(landed.header("X-Halvem-Desktop-Token"), kToken);
}

// After a 303 the POST becomes a GET with no body. After a 307 the method and body are kept.
TEST(site_client_test, post_redirects_follow_the_status_rules) {
  FakeSiteTrust trust;
  FakeSite site;
  const json::Value body = json::Object{{"k", "v"}};
  site.set_reply("/landing", fake_reply(200, "{}"));
  for (int status : {303, 307}) {
    SCOPED_TRACE(status);
    FakeReply hop;
    hop.status = status;
    hop.location = "/landing";
    site.set_reply("/start", hop);
    ASSERT_TRUE(site_request("POST", sync_for(site.base_url()), "/start", &body));
    ReceivedRequest landed = site.requests().back();
    EXPECT_EQ(landed.method, status == 303 ? "GET" : "POST");
    EXPECT_EQ(landed.body, status == 303 ? "" : R"({"k":"v"})");
  }
}

TEST(site_client_test, too_many_redirects_time_out_and_distrust_are_network_failures) {
  FakeSiteTrust trust;
  FakeSite site;
  // Paths /hop/0 to /hop/10 each redirect to the next, eleven hops in all. The failure must carry
  // the network prefix, not a Site HTTP text for the unset /hop/11.
  for (int i = 0; i <= 10; ++i) {
    FakeReply hop;
    hop.status = 302;
    hop.location = "/hop/" + std::to_string(i + 1);
    site.set_reply("/hop/" + std::to_string(i), hop);
  }
  FakeReply slow;
  slow.delay = 20s;
  site.set_reply("/slow", slow);
  FakeSite rogue(test::SiteCertificate::untrusted);

  std::vector<std::string> errors = {
      failure_of(site_request("GET", sync_for(site.base_url()), "/hop/0", nullptr)),
      failure_of(site_request("GET", sync_for(rogue.base_url()), kPing, nullptr)),
  };
  errors.push_back(failure_of(
      site_request("GET", sync_for(site.base_url()), "/slow", nullptr, {.timeout = 300ms})));
  for (const std::string& error : errors) {
    SCOPED_TRACE(error);
    EXPECT_TRUE(error.starts_with("Réseau: "));
    EXPECT_EQ(error.find(kToken), std::string::npos);
  }
  // The untrusted certificate stops the connection before any request reaches the rogue site, and
  // no error text contains the token.
  EXPECT_TRUE(rogue.requests().empty());
}

// A token holding CR LF cannot be sent as a header value. The request fails as a network error
// without quoting any part of the token, and the site receives nothing.
TEST(site_client_test, an_unsendable_token_fails_without_showing_it) {
  FakeSiteTrust trust;
  FakeSite site;
  std::string error = failure_of(
      site_request("GET", sync_for(site.base_url(), "abc\r\nX-Evil: 1"), kPing, nullptr));
  EXPECT_TRUE(error.starts_with("Réseau: ")) << error;
  EXPECT_EQ(error.find("abc"), std::string::npos) << error;
  EXPECT_TRUE(site.requests().empty());
}

}  // namespace
}  // namespace hv
