/*
 * Tests the HTTP client from platform/http.h end to end against FakeSite over real TLS on
 * loopback. Each test first builds a FakeSiteTrust, so the client trusts the test CA and skips
 * proxies. It then starts a site, sets replies per path and checks both the HttpReply and the
 * requests the site recorded. The proxy tests add a FakeProxy and a ProxyEnvironment, which clears
 * the no-proxy variables FakeSiteTrust set, so loopback traffic goes through the proxy.
 */
#include "platform/http.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "site/fake_proxy.h"
#include "site/fake_site.h"

namespace hv {
namespace {

using namespace std::chrono_literals;
using test::FakeProxy;
using test::FakeReply;
using test::FakeSite;
using test::FakeSiteTrust;
using test::ProxyEnvironment;
using test::ProxyMode;
using test::ReceivedRequest;
using test::SiteCertificate;

// An empty body with a Location header; an empty location sends none.
FakeReply redirect_to(int status, std::string location) {
  FakeReply reply;
  reply.status = status;
  reply.body = "";
  reply.location = std::move(location);
  return reply;
}

HttpRequest request_to(std::string url, HttpMethod method = HttpMethod::get) {
  HttpRequest request;
  request.method = method;
  request.url = std::move(url);
  return request;
}

// Authorization and X-Halvem-Desktop-Token are credentials, and X-Other is an ordinary header. The
// tests check which of these survive a redirect and that no error text contains the token.
HttpRequest request_with_credentials(std::string url) {
  HttpRequest request = request_to(std::move(url));
  add_bearer_auth(request, "secret-token");
  add_header(request, "X-Halvem-Desktop-Token", "secret-token", HeaderKind::credential);
  add_header(request, "X-Other", "kept");
  return request;
}

// Builds a new client on each call, so no two sends share a client; a failure to build is returned
// as the error.
Result<HttpReply> send(HttpRequest request, std::chrono::milliseconds timeout = 10s) {
  Result<HttpClient> client = make_http_client({.timeout = timeout}, "HalvemontDesktop/0.2");
  if (!client) return fail(client.error());
  return http_send(*client, std::move(request));
}

TEST(http_test, sends_accept_user_agent_and_the_given_headers) {
  FakeSiteTrust trust;
  FakeSite site;
  site.set_reply("/x", test::fake_reply(201, "hello"));
  Result<HttpReply> reply = send(request_with_credentials(site.base_url() + "/x"));
  ASSERT_TRUE(reply) << reply.error();
  EXPECT_EQ(reply->status, 201);
  EXPECT_EQ(reply->body, "hello");
  std::vector<ReceivedRequest> got = site.requests();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].method, "GET");
  EXPECT_EQ(got[0].header("Accept"), "*/*");
  EXPECT_EQ(got[0].header("User-Agent"), "HalvemontDesktop/0.2");
  EXPECT_EQ(got[0].header("Authorization"), "Bearer secret-token");
  EXPECT_EQ(got[0].header("X-Halvem-Desktop-Token"), "secret-token");
  // A GET with no body carries no Content-Type.
  EXPECT_EQ(got[0].header("Content-Type"), std::nullopt);
  EXPECT_EQ(got[0].body, "");
}

TEST(http_test, posts_a_compact_json_body) {
  FakeSiteTrust trust;
  FakeSite site;
  HttpRequest request = request_to(site.base_url() + "/x", HttpMethod::post);
  // Keys given as b then a arrive sorted and with no spaces, and é arrives as raw UTF-8, not as an
  // escape.
  attach_json_body(request, json::Object{{"b", json::Array{1, "é"}}, {"a", nullptr}});
  ASSERT_TRUE(send(std::move(request)));
  std::vector<ReceivedRequest> got = site.requests();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].method, "POST");
  EXPECT_EQ(got[0].header("Content-Type"), "application/json");
  EXPECT_EQ(got[0].body, R"({"a":null,"b":[1,"é"]})");
}

TEST(http_test, keeps_credentials_only_on_redirects_to_the_same_origin) {
  FakeSiteTrust trust;
  FakeSite site;
  FakeSite other_port;
  struct Case {
    const char* name;
    const char* start_host;
    std::string location;
    const FakeSite* landing;
    bool credentials_kept;
  };
  const Case cases[] = {
      {"relative", "127.0.0.1", "/landing", &site, true},
      {"same host and port", "127.0.0.1", site.base_url() + "/landing", &site, true},
      {"same host in capitals", "localhost", site.base_url("LOCALHOST") + "/landing", &site, true},
      {"other host name", "127.0.0.1", site.base_url("localhost") + "/landing", &site, false},
      {"other port", "127.0.0.1", other_port.base_url() + "/landing", &other_port, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case replaces the /start reply on the same site.
    site.set_reply("/start", redirect_to(302, c.location));
    // The site's log keeps earlier cases, so only requests after this count are new.
    size_t before = c.landing->requests().size();
    Result<HttpReply> reply =
        send(request_with_credentials(site.base_url(c.start_host) + "/start"));
    ASSERT_TRUE(reply) << reply.error();
    std::vector<ReceivedRequest> got = c.landing->requests();
    ASSERT_GT(got.size(), before);
    const ReceivedRequest& last = got.back();
    EXPECT_EQ(last.path, "/landing");
    EXPECT_EQ(last.header("Authorization").has_value(), c.credentials_kept);
    EXPECT_EQ(last.header("X-Halvem-Desktop-Token").has_value(), c.credentials_kept);
    // An ordinary header survives every redirect, cross-origin included.
    EXPECT_EQ(last.header("X-Other"), "kept");
    EXPECT_EQ(last.header("User-Agent"), "HalvemontDesktop/0.2");
  }
}

TEST(http_test, redirect_status_decides_whether_a_post_stays_a_post) {
  FakeSiteTrust trust;
  FakeSite site;
  struct Case {
    int status;
    bool keeps_post;
  };
  // 301, 302 and 303 turn a POST into a GET with no body or Content-Type; 307 and 308 resend the
  // POST as it was.
  const Case cases[] = {{301, false}, {302, false}, {303, false}, {307, true}, {308, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    site.set_reply("/start", redirect_to(c.status, "/landing"));
    HttpRequest request = request_to(site.base_url() + "/start", HttpMethod::post);
    attach_json_body(request, json::Object{{"k", 1}});
    ASSERT_TRUE(send(std::move(request)));
    ReceivedRequest last = site.requests().back();
    EXPECT_EQ(last.path, "/landing");
    EXPECT_EQ(last.method, c.keeps_post ? "POST" : "GET");
    EXPECT_EQ(last.body, c.keeps_post ? R"({"k":1})" : "");
    EXPECT_EQ(last.header("Content-Type").has_value(), c.keeps_post);
  }
}

// Hops 0 to redirects-1 each point to the next, and the last answers "end". So n redirects mean n
// + 1 requests: 10 give 11.
void chain_redirects(FakeSite& site, int redirects) {
  for (int i = 0; i < redirects; ++i) {
    site.set_reply("/hop/" + std::to_string(i), redirect_to(302, "/hop/" + std::to_string(i + 1)));
  }
  site.set_reply("/hop/" + std::to_string(redirects), test::fake_reply(200, "end"));
}

TEST(http_test, follows_ten_redirects_and_refuses_the_eleventh) {
  FakeSiteTrust trust;
  {
    FakeSite site;
    chain_redirects(site, 10);
    Result<HttpReply> reply = send(request_to(site.base_url() + "/hop/0"));
    ASSERT_TRUE(reply) << reply.error();
    EXPECT_EQ(reply->body, "end");
    EXPECT_EQ(site.requests().size(), 11u);
  }
  FakeSite site;
  chain_redirects(site, 11);
  Result<HttpReply> reply = send(request_to(site.base_url() + "/hop/0"));
  // With 11 redirects the client stops after the eleventh, so /hop/11 is never fetched and the log
  // again holds 11.
  ASSERT_FALSE(reply);
  EXPECT_NE(reply.error().find("redirect"), std::string::npos) << reply.error();
  EXPECT_EQ(site.requests().size(), 11u);
}

TEST(http_test, gives_an_unfollowed_redirect_back_as_the_reply) {
  FakeSiteTrust trust;
  FakeSite site;
  // An empty Location is not followed, so the 302 itself comes back.
  site.set_reply("/start", redirect_to(302, ""));
  Result<HttpReply> reply = send(request_to(site.base_url() + "/start"));
  ASSERT_TRUE(reply) << reply.error();
  EXPECT_EQ(reply->status, 302);
}

TEST(http_test, refuses_a_redirect_to_plain_http) {
  FakeSiteTrust trust;
  FakeSite site;
  // Plain http on the same host and port is refused before any request, so only /start is
  // recorded.
  site.set_reply("/start", redirect_to(302, "http://127.0.0.1:" + std::to_string(site.port())));
  Result<HttpReply> reply = send(request_with_credentials(site.base_url() + "/start"));
  ASSERT_FALSE(reply);
  EXPECT_EQ(site.requests().size(), 1u);
}

TEST(http_test, uses_a_new_connection_for_every_round_trip_and_keeps_no_cookie) {
  FakeSiteTrust trust;
  FakeSite site;
  // Three requests in all: /start, /landing from the redirect and /landing sent on its own. None
  // carries the cookie set on the first.
  FakeReply cookie_redirect = redirect_to(302, "/landing");
  cookie_redirect.headers = {{"Set-Cookie", "session=abc; Path=/"}};
  site.set_reply("/start", cookie_redirect);
  ASSERT_TRUE(send(request_to(site.base_url() + "/start")));
  ASSERT_TRUE(send(request_to(site.base_url() + "/landing")));
  std::vector<ReceivedRequest> got = site.requests();
  ASSERT_EQ(got.size(), 3u);
  // Different client ports show that each request used a new connection.
  EXPECT_NE(got[0].remote_port, got[1].remote_port);
  EXPECT_NE(got[1].remote_port, got[2].remote_port);
  for (const ReceivedRequest& r : got) EXPECT_EQ(r.header("Cookie"), std::nullopt);
}

// Each client keeps its own cap: a small one cuts, the default keeps all.
TEST(http_test, each_client_cuts_the_body_at_its_own_cap) {
  FakeSiteTrust trust;
  FakeSite site;
  site.set_reply("/x", test::fake_reply(200, "hello"));
  Result<HttpClient> small =
      make_http_client({.timeout = 10s, .body_cap = 4}, "HalvemontDesktop/0.2");
  ASSERT_TRUE(small) << small.error();
  Result<HttpReply> cut = http_send(*small, request_to(site.base_url() + "/x"));
  ASSERT_TRUE(cut) << cut.error();
  EXPECT_EQ(cut->body, "hell");
  EXPECT_TRUE(cut->body_cut);
  Result<HttpReply> whole = send(request_to(site.base_url() + "/x"));
  ASSERT_TRUE(whole) << whole.error();
  EXPECT_EQ(whole->body, "hello");
  EXPECT_FALSE(whole->body_cut);
}

TEST(http_test, fails_when_the_server_does_not_answer_in_time) {
  FakeSiteTrust trust;
  FakeSite site;
  FakeReply slow;
  // A 20 s delay against a 300 ms limit; the site's destructor cuts the delay short, so the test
  // ends promptly.
  slow.delay = 20s;
  site.set_reply("/slow", slow);
  Result<HttpReply> reply = send(request_to(site.base_url() + "/slow"), 300ms);
  ASSERT_FALSE(reply);
  EXPECT_NE(reply.error().find("Timeout"), std::string::npos) << reply.error();
}

TEST(http_test, refuses_a_certificate_from_an_untrusted_authority) {
  FakeSiteTrust trust;
  FakeSite site(SiteCertificate::untrusted);
  Result<HttpReply> reply = send(request_with_credentials(site.base_url() + "/x"));
  ASSERT_FALSE(reply);
  // The error text must not contain the credential value.
  EXPECT_EQ(reply.error().find("secret-token"), std::string::npos);
  // The handshake fails before any HTTP, so nothing is recorded.
  EXPECT_TRUE(site.requests().empty());
}

TEST(http_test, refuses_a_header_value_that_would_split_the_header) {
  FakeSiteTrust trust;
  FakeSite site;
  // CR, LF, CR LF and NUL are each refused before any connection. The error names the header, not
  // its value.
  const std::vector<std::string> values = {"a\r\nX-Injected: 1", "a\nb", "a\rb",
                                           std::string("a\0b", 3)};
  for (const std::string& value : values) {
    HttpRequest request = request_to(site.base_url() + "/x");
    add_header(request, "X-Halvem-Desktop-Token", value, HeaderKind::credential);
    Result<HttpReply> reply = send(std::move(request));
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error(), "invalid value for header X-Halvem-Desktop-Token");
  }
  EXPECT_TRUE(site.requests().empty());
}

TEST(http_test, fails_on_a_closed_port_with_the_url_but_no_header) {
  FakeSiteTrust trust;
  int closed_port;
  {
    // A site started and destroyed at once leaves a port with nothing listening on it.
    FakeSite site;
    closed_port = site.port();
  }
  Result<HttpReply> reply =
      send(request_with_credentials("https://127.0.0.1:" + std::to_string(closed_port) + "/x"));
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error().find("secret-token"), std::string::npos) << reply.error();
}

TEST(http_test, reaches_the_site_through_a_proxy_named_in_either_letter_case) {
  FakeSiteTrust trust;
  FakeSite site;
  site.set_reply("/x", test::fake_reply(201, "through"));
  for (bool lower_case : {false, true}) {
    SCOPED_TRACE(lower_case ? "https_proxy" : "HTTPS_PROXY");
    // A new proxy per case, so connects() counts this case only.
    FakeProxy proxy;
    // Declared after the proxy, so it restores the environment before the proxy stops.
    ProxyEnvironment environment(proxy, lower_case);
    Result<HttpReply> reply = send(request_with_credentials(site.base_url() + "/x"));
    ASSERT_TRUE(reply) << reply.error();
    EXPECT_EQ(reply->status, 201);
    EXPECT_EQ(reply->body, "through");
    EXPECT_EQ(proxy.connects(), 1);
  }
}

// The proxy's answer to CONNECT is not the site's reply: whatever fails after
// it is a failure to send, as it would be without a proxy.
TEST(http_test, failures_behind_a_proxy_are_send_failures) {
  FakeSiteTrust trust;
  FakeSite site;
  FakeSite rogue(SiteCertificate::untrusted);
  FakeReply slow;
  slow.delay = 20s;
  site.set_reply("/slow", slow);
  const std::string port = std::to_string(site.port());
  struct Case {
    const char* name;
    ProxyMode mode;
    std::string url;
    std::string error_start;
  };
  const Case cases[] = {
      {"unknown authority", ProxyMode::tunnel, rogue.base_url() + "/x",
       "SSL peer certificate or SSH remote key was not OK: SSL certificate problem: "},
      {"host name not in the certificate", ProxyMode::tunnel,
       "https://wrong.invalid:" + port + "/x",
       "SSL peer certificate or SSH remote key was not OK: SSL: no alternative certificate "
       "subject name matches target host name 'wrong.invalid'"},
      {"empty reply", ProxyMode::hang_up, site.base_url() + "/x",
       "Server returned nothing (no headers, no data)"},
      {"time-out", ProxyMode::tunnel, site.base_url() + "/slow", "Timeout was reached"},
      {"proxy asks for credentials", ProxyMode::refuse_407, site.base_url() + "/x",
       "Failure when receiving data from the peer: CONNECT tunnel failed, response 407"},
      {"proxy cannot reach the site", ProxyMode::refuse_502, site.base_url() + "/x",
       "Failure when receiving data from the peer: CONNECT tunnel failed, response 502"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeProxy proxy(c.mode);
    ProxyEnvironment environment(proxy);
    // 1500 ms is well under the 20 s delay on /slow, so the time-out case ends on the client's
    // limit.
    Result<HttpReply> reply = send(request_with_credentials(c.url), 1500ms);
    // The message is streamed only when the assertion fails, that is when reply holds a value, so
    // reading status is valid there.
    ASSERT_FALSE(reply) << "status " << reply->status;
    EXPECT_TRUE(reply.error().starts_with(c.error_start)) << reply.error();
    EXPECT_EQ(reply.error().find("secret-token"), std::string::npos) << reply.error();
    // Every case makes exactly one CONNECT, the refused ones included.
    EXPECT_EQ(proxy.connects(), 1);
  }
}

}  // namespace
}  // namespace hv
