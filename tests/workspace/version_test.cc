#include "version.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/temp_home.h"

namespace hv {
namespace {

TEST(version_test, the_short_version_begins_the_full_one) {
  EXPECT_EQ(kAppVersion.substr(0, kShortVersion.size() + 1), std::string(kShortVersion) + ".");
}

// The page carries its own copy of the short version (its title, and the
// status line before a workspace tells the real one): it must follow the
// program's.
TEST(version_test, the_page_shows_the_programs_short_version) {
  const std::string short_version(kShortVersion);
  struct Case {
    const char* file;
    std::string expected;
  };
  const Case cases[] = {
      {"page/index.html", "Lorvisse · v" + short_version + "</div>"},
      {"page/main.js", "(workspace.version || '" + short_version + "')"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::optional<std::string> text =
        test::read_file(std::string(HV_SOURCE_DIR) + "/" + c.file);
    ASSERT_TRUE(text.has_value());
    EXPECT_NE(text->find(c.expected), std::string::npos) << "the page does not show " << c.expected;
  }
}

}  // namespace
}  // namespace hv
