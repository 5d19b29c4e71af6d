/*
 * Checks the main window that create_shell builds, through the test driver: its title and default
 * size, the minimum size it enforces, the page loaded from our scheme as UTF-8, the status line
 * filled by the first bridge call, and accessors that give null once the window is destroyed.
 */
#include "shell/shell.h"

#include <gtest/gtest.h>

#include "window/window_driver.h"

namespace hv {
namespace {

// Optional chaining gives null while the element is missing, so poll_js keeps polling instead of
// seeing an exception.
const char* const kStatusText = "return document.getElementById('status')?.textContent ?? null;";

TEST(shell_test, window_has_the_title_and_default_size) {
  auto open = test::open_window();
  ASSERT_TRUE(open);
  EXPECT_STREQ(gtk_window_get_title(open->window()), "Halvemont Desktop — Lorvisse");
  int width = 0;
  int height = 0;
  gtk_window_get_default_size(open->window(), &width, &height);
  EXPECT_EQ(width, 1280);
  EXPECT_EQ(height, 860);
}

// Any requested size below 960 by 680 ends at that minimum, and larger sizes are kept; resizing is
// asynchronous, so each case waits up to five seconds.
TEST(shell_test, window_never_gets_smaller_than_the_minimum) {
  auto open = test::open_window();
  ASSERT_TRUE(open);
  struct Case {
    const char* name;
    int width;
    int height;
    int expected_width;
    int expected_height;
  };
  const Case cases[] = {
      {"far too small", 400, 300, 960, 680},
      {"one pixel short", 959, 679, 960, 680},
      {"exactly the minimum", 960, 680, 960, 680},
      {"one pixel more", 961, 681, 961, 681},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gtk_window_resize(open->window(), c.width, c.height);
    int width = 0;
    int height = 0;
    // The result is ignored; the checks below report the last size seen.
    test::spin_until(
        [&] {
          gtk_window_get_size(open->window(), &width, &height);
          return width == c.expected_width && height == c.expected_height;
        },
        std::chrono::seconds(5));
    EXPECT_EQ(width, c.expected_width);
    EXPECT_EQ(height, c.expected_height);
  }
}

TEST(shell_test, shows_the_embedded_page_from_our_scheme) {
  auto open = test::open_window();
  ASSERT_TRUE(open);
  EXPECT_STREQ(webkit_web_view_get_uri(open->view()), "halvemont://app/index.html");
  Result<std::string> charset = test::call_js(open->view(), "return document.characterSet;");
  ASSERT_TRUE(charset) << charset.error();
  EXPECT_EQ(*charset, "\"UTF-8\"");
}

TEST(shell_test, first_load_fills_the_status_line_through_the_bridge) {
  auto open = test::open_window();
  ASSERT_TRUE(open);
  // JSON-encoded because poll_js compares JSON text.
  std::string expected = test::json_text("v0.2.0 · " + open->home.data_dir());
  Result<std::string> status = test::poll_js(open->view(), kStatusText, expected);
  ASSERT_TRUE(status) << status.error();
  EXPECT_EQ(*status, expected);

  // Writes the visible view into the build folder; the path is joined to the macro at compile
  // time.
  Status saved = test::save_snapshot(open->view(), HV_BUILD_DIR "/window-screenshot.png");
  EXPECT_TRUE(saved) << saved.error();
}

// The window is destroyed from outside the shell, and the shell's accessors must give null from
// then on.
TEST(shell_test, closing_the_window_clears_the_accessors) {
  auto open = test::open_window();
  ASSERT_TRUE(open);
  gtk_widget_destroy(GTK_WIDGET(open->window()));
  EXPECT_EQ(shell_window(*open->shell), nullptr);
  EXPECT_EQ(shell_web_view(*open->shell), nullptr);
  // Destroying the shell after the user closed the window must not touch it.
  open->shell.reset();
}

}  // namespace
}  // namespace hv
