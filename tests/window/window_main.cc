#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdio>

// The window's tests need GTK before any of them runs; without a display
// there is nothing they could check.
int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "window_tests: no display (run under xvfb-run -a)\n");
    return 1;
  }
  return RUN_ALL_TESTS();
}
