/*
 * Starts the program: it loads the state, sets the program names, initialises GTK, builds the
 * shell and runs the GTK main loop until the window's "destroy" signal quits it.
 */
#include "shell/run.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <string>

#include "shell/shell.h"
#include "app/dispatcher.h"

namespace hv {
namespace {

int stop_start_up(const std::string& reason) {
  std::fprintf(stderr, "%s: %s\n", std::string(kProductName).c_str(), reason.c_str());
  return kStartFailureStatus;
}

std::string display_failure() {
  const char* display = gdk_get_display_arg_name();
  std::string reason = "impossible d'ouvrir l'affichage";
  // The display's name is added only when GDK reports a non-empty one, e.g. "impossible d'ouvrir
  // l'affichage :1".
  if (display != nullptr && *display != '\0') reason += std::string(" ") + display;
  return reason;
}

}  // namespace

int run() {
  // held is declared before shell, so at return the shell is destroyed first, as create_shell
  // requires of held.
  std::unique_ptr<Held> held = start_up();
  g_set_prgname("halvemont-desktop");
  g_set_application_name(std::string(kProductName).c_str());
  if (!gtk_init_check(nullptr, nullptr)) return stop_start_up(display_failure());
  Result<ShellPtr> shell = create_shell(*held);
  if (!shell) return stop_start_up(shell.error());
  GtkWindow* window = shell_window(**shell);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(GTK_WIDGET(window));
  gtk_main();
  // Nothing to save: every command saved its change when it made it.
  return 0;
}

}  // namespace hv
