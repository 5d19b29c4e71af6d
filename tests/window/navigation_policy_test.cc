/*
 * Tests judge_navigation, which maps a target address, the target (same view or new window) and
 * the trigger (link click or other) to allow, refuse or open_in_browser. A live window then shows
 * that script redirects and window.open leave the view on the embedded page and open no new
 * top-level window.
 */
#include "shell/navigation_policy.h"

#include <gtest/gtest.h>

#include "window/window_driver.h"

namespace hv {
namespace {

// Only our page in the same view is allowed, whatever the trigger; a new window is refused even
// for our page. http and https go to the browser only on a link click and are refused when script
// starts them. Every other scheme, and our scheme on another host, is refused even when clicked.
TEST(navigation_policy_test, judges_each_kind_of_navigation) {
  using enum NavigationTarget;
  using enum NavigationTrigger;
  using enum NavigationVerdict;
  struct Case {
    const char* name;
    const char* uri;
    NavigationTarget target;
    NavigationTrigger trigger;
    NavigationVerdict verdict;
  };
  const Case cases[] = {
      {"our page", "halvemont://app/index.html", same_view, other, allow},
      {"our page by a link", "halvemont://app/index.html#x", same_view, link_click, allow},
      {"our page in a new window", "halvemont://app/index.html", new_window, link_click, refuse},
      {"clicked https link", "https://example.invalid/", same_view, link_click, open_in_browser},
      {"clicked http link, new window", "http://example.invalid/", new_window, link_click,
       open_in_browser},
      {"script sends the view away", "https://example.invalid/", same_view, other, refuse},
      {"script opens a window", "https://example.invalid/", new_window, other, refuse},
      {"clicked file link", "file:///etc/passwd", same_view, link_click, refuse},
      {"clicked mail link", "mailto:a@example.invalid", same_view, link_click, refuse},
      {"data document", "data:text/html,hi", same_view, other, refuse},
      {"blank", "about:blank", same_view, other, refuse},
      {"our scheme, another host", "halvemont://evil/", same_view, other, refuse},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(judge_navigation(c.uri, c.target, c.trigger), c.verdict);
  }
}

TEST(navigation_policy_test, view_stays_on_our_page) {
  auto open = test::open_window();
  ASSERT_TRUE(open);
  // g_list_free frees only the list nodes, not the windows listed.
  auto toplevels = [] {
    GList* list = gtk_window_list_toplevels();
    guint n = g_list_length(list);
    g_list_free(list);
    return n;
  };
  // Counted before the attempts, so a window that any attempt opened shows as a difference at the
  // end.
  guint windows_before = toplevels();
  const char* const attempts[] = {
      "location.href = 'https://example.invalid/';", "location.href = 'file:///etc/passwd';",
      "location.href = 'data:text/html,away';",      "window.open('halvemont://app/index.html');",
      "window.open('https://example.invalid/');",
  };
  for (const char* attempt : attempts) {
    SCOPED_TRACE(attempt);
    Result<std::string> ran = test::call_js(open->view(), attempt);
    ASSERT_TRUE(ran) << ran.error();
    // This lets the main loop carry out whatever navigation the script started; without the pause
    // the checks below would run too early and pass trivially.
    test::spin_for(std::chrono::milliseconds(300));
    // Both the native URI and the page's own location must still be the embedded page.
    EXPECT_STREQ(webkit_web_view_get_uri(open->view()), "halvemont://app/index.html");
    Result<std::string> still = test::call_js(open->view(), "return location.href;");
    ASSERT_TRUE(still) << still.error();
    EXPECT_EQ(*still, "\"halvemont://app/index.html\"");
  }
  EXPECT_EQ(toplevels(), windows_before);
}

}  // namespace
}  // namespace hv
