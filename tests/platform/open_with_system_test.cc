#include "platform/open_with_system.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "support/quiet_desktop.h"
#include "support/temp_home.h"

namespace hv {
namespace {

namespace fs = std::filesystem;

// Gives the test a temporary HOME and points every other place where the
// desktop looks for application handlers at empty folders, so that nothing
// can be launched.
class NoHandlers {
 public:
  fs::path root() const { return home_.home(); }

 private:
  test::TempHome home_;
  test::QuietDesktop desktop_{home_.root()};
};

bool starts_with_start(const std::string& text) {
  return text.rfind("start: ", 0) == 0 && text.size() > 7;
}

TEST(open_with_system_test, missing_default_application_gives_start_text) {
  NoHandlers env;
  fs::path receipt = env.root() / "quittance-2026-03-abcdefgh.html";
  std::ofstream(receipt) << "<p>ok</p>";
  struct Case {
    const char* name;
    fs::path path;
  };
  const Case cases[] = {
      {"html file", receipt},
      {"folder", env.root()},
      {"missing file", env.root() / "absent.txt"},
      {"path with spaces and quotes", env.root() / "a b 'c' \"d\"; ls"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Status status = open_with_system(c.path.string());
    ASSERT_FALSE(status.has_value());
    EXPECT_TRUE(starts_with_start(status.error())) << status.error();
  }
}

TEST(open_with_system_test, empty_path_is_refused) {
  Status status = open_with_system("");
  ASSERT_FALSE(status.has_value());
  EXPECT_EQ(status.error(), "start: chemin vide");
}

TEST(open_with_system_test, only_web_links_reach_the_browser) {
  NoHandlers env;
  struct Case {
    const char* name;
    const char* url;
    bool web_link;
  };
  const Case cases[] = {
      {"https", "https://example.invalid/aide", true},
      {"http in capitals", "HTTP://example.invalid/", true},
      {"file", "file:///etc/passwd", false},
      {"our own scheme", "halvemont://app/index.html", false},
      {"javascript", "javascript:alert(1)", false},
      {"no scheme", "example.invalid/page", false},
      {"empty", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Status status = open_link_with_system(c.url);
    ASSERT_FALSE(status.has_value());
    EXPECT_TRUE(starts_with_start(status.error())) << status.error();
    // A web link gets as far as GIO, which finds no browser here; anything
    // else is refused before GIO is asked.
    bool refused_early = status.error() == "start: seuls les liens http et https s'ouvrent";
    EXPECT_EQ(refused_early, !c.web_link) << status.error();
  }
}

}  // namespace
}  // namespace hv
