// A whole session with the site link against the HTTPS fake site, with a
// recognisable token: the token's text must end up nowhere but in the two
// request headers that carry it, and at rest only in protected form.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/json_writer.h"
#include "platform/token_protection.h"
#include "records/state_file.h"
#include "resilience_env.h"
#include "site/fake_site.h"
#include "support/temp_home.h"
#include "app/dispatcher.h"

namespace hv {
namespace {

constexpr char kToken[] = "hvtok_LEAKCHECK_7f3a9c2e5b";

bool holds_token(std::string_view text) { return text.find(kToken) != std::string_view::npos; }

// Sends the process's standard output and error to a file while it lives,
// so that everything the program prints meanwhile can be searched.
class CapturedOutput {
 public:
  explicit CapturedOutput(std::string path) : path_(std::move(path)) {
    std::fflush(stdout);
    std::fflush(stderr);
    saved_out_ = dup(STDOUT_FILENO);
    saved_err_ = dup(STDERR_FILENO);
    FILE* sink = std::fopen(path_.c_str(), "w");
    dup2(fileno(sink), STDOUT_FILENO);
    dup2(fileno(sink), STDERR_FILENO);
    std::fclose(sink);
  }
  ~CapturedOutput() { restore(); }

  // Puts the streams back and returns what was printed.
  std::string finish() {
    restore();
    return test::read_file(path_).value_or("");
  }

 private:
  void restore() {
    if (saved_out_ < 0) return;
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(saved_out_, STDOUT_FILENO);
    dup2(saved_err_, STDERR_FILENO);
    close(saved_out_);
    close(saved_err_);
    saved_out_ = saved_err_ = -1;
  }

  std::string path_;
  int saved_out_ = -1;
  int saved_err_ = -1;
};

struct Session {
  Held held;
  std::vector<std::string> replies;

  Result<json::Value> last = fail("no call yet");

  // Runs one call and keeps its answer as the page would see it.
  void call(const char* command, json::Value args) {
    last = answer_call(held, command, args);
    replies.push_back(std::string(command) + " -> " + test::answer_line(last));
  }
};

json::Value sync_args(const std::string& base_url, const std::string& token) {
  return json::Object{{"baseUrl", base_url}, {"token", token}};
}

// The session: link, ping, push, pull, ask, brief, receipt, backup and its
// import, then three failures: an error reply, a redirect to another host
// and a closed port.
void run_session(Session& s, test::FakeSite& site) {
  s.call("save_sync", sync_args(site.base_url(), std::string("  ") + kToken + "\n"));
  s.call("save_bien", test::json_of(R"({"payload":{"id":"b1","nom":"T2 Sète"}})"));
  s.call("save_locataire",
         test::json_of(R"({"payload":{"id":"l1","bien_id":"b1","nom":"Lina","loyer":700}})"));
  s.call("mark_paid", test::json_of(R"({"locataireId":"l1","mois":3,"annee":2024})"));
  s.call("ping_site", json::Object{});
  s.call("push_snapshot", json::Object{});
  // The site hands back the copy that it was just sent.
  std::vector<test::ReceivedRequest> received = site.requests();
  std::string pushed = received.empty() ? "{}" : received.back().body;
  site.set_reply("/api/desktop/zelvo/snapshot", test::fake_reply(200, pushed));
  s.call("pull_snapshot", json::Object{});
  s.call("ask_lorvisse", json::Object{{"message", "Quels loyers manquent ?"}});
  s.call("fetch_brief", json::Object{});
  std::string paiement_id = s.held.state.paiements.empty() ? "" : s.held.state.paiements[0].id;
  s.call("export_quittance", json::Object{{"paiementId", paiement_id}});
  s.call("export_backup", json::Object{});
  std::string raw = s.last && s.last->is_string()
                        ? test::read_file(s.last->as_string()).value_or("")
                        : std::string();
  s.call("import_backup", json::Object{{"raw", raw}});

  site.set_reply("/api/desktop/zelvo/ping", test::fake_reply(500, "panne du site"));
  s.call("ping_site", json::Object{});
  test::FakeReply moved = test::fake_reply(302, "");
  moved.location = site.base_url("localhost") + "/api/desktop/zelvo/lorvisse/cockpit";
  site.set_reply("/api/desktop/zelvo/ping", moved);
  s.call("ping_site", json::Object{});
  s.call("save_sync", sync_args("https://127.0.0.1:1", ""));
  s.call("ping_site", json::Object{});
  s.call("load_workspace", json::Object{});
}

TEST(token_leak_test, the_token_is_only_ever_in_the_two_request_headers) {
  test::TempHome home;
  test::QuietDesktop desktop(home.root());
  test::FakeSiteTrust trust;
  test::FakeSite site;
  Session s;
  std::string printed;
  {
    CapturedOutput output(home.root() + "/printed.txt");
    run_session(s, site);
    printed = output.finish();
  }
  EXPECT_FALSE(holds_token(printed)) << printed;
  EXPECT_EQ(s.held.state.sync.token, kToken) << "the pasted token is kept trimmed";
  // Every step did what it should, so that the search below means something.
  ASSERT_EQ(s.replies.size(), 17u);
  for (size_t i = 0; i < 12; ++i) {
    EXPECT_NE(s.replies[i].find(" -> ok "), std::string::npos) << s.replies[i].substr(0, 200);
  }
  EXPECT_NE(s.replies[12].find("-> err Site HTTP 500 Internal Server Error: panne"),
            std::string::npos);
  EXPECT_NE(s.replies[15].find("-> err Réseau: "), std::string::npos);

  int sent_with_token = 0;
  for (const test::ReceivedRequest& r : site.requests()) {
    SCOPED_TRACE(r.method + " " + r.path);
    EXPECT_FALSE(holds_token(r.path));
    EXPECT_FALSE(holds_token(r.body));
    for (const auto& [name, value] : r.headers) {
      if (!holds_token(name + value)) continue;
      bool carrier = (name == "Authorization" && value == std::string("Bearer ") + kToken) ||
                     (name == "X-Halvem-Desktop-Token" && value == kToken);
      EXPECT_TRUE(carrier) << name << ": " << value;
      sent_with_token += carrier;
    }
  }
  EXPECT_GE(sent_with_token, 2 * 7) << "seven requests reached the site with the token";

  for (const std::string& reply : s.replies) {
    EXPECT_FALSE(holds_token(reply)) << reply.substr(0, 300);
  }
  std::vector<std::string> files = test::files_under(home.root());
  EXPECT_GE(files.size(), 4u) << "state, receipts and backup";
  for (const std::string& path : files) {
    EXPECT_FALSE(holds_token(test::read_file(path).value_or(""))) << path;
  }
  // Everything the program wrote is private to the user.
  for (const std::string& path : test::files_under(home.data_dir())) {
    EXPECT_EQ(test::path_mode(path), 0600) << path;
  }
  for (const char* folder : {"", "/exports", "/backups"}) {
    EXPECT_EQ(test::path_mode(home.data_dir() + folder), 0700) << folder;
  }
  std::string state_text = test::read_file(home.data_file("state.json")).value_or("");
  EXPECT_NE(state_text.find(std::string("\"token\": \"") + std::string(protected_token_prefix)),
            std::string::npos);
  EXPECT_EQ(load_state().sync.token, kToken);
  std::printf("token leak: %zu replies, %zu requests, %zu files, %zu bytes printed searched\n",
              s.replies.size(), site.requests().size(), files.size(), printed.size());
}

}  // namespace
}  // namespace hv
