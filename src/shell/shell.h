#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string_view>

#include "platform/result.h"
#include "workspace/held.h"

namespace hv {

// The window's fixed settings.
inline constexpr std::string_view kProductName = "Halvemont Desktop";
inline constexpr std::string_view kWindowTitle = "Halvemont Desktop — Lorvisse";
inline constexpr int kDefaultWidth = 1280;
inline constexpr int kDefaultHeight = 860;
inline constexpr int kMinimumWidth = 960;
inline constexpr int kMinimumHeight = 680;

// The one window: a GTK window holding a web view that shows the embedded
// page and answers its calls with the commands. Opaque outside shell.cc.
struct Shell;

// Destroys a shell: stops answering the page, closes the window if it is
// still open, and drops every handle the shell owned.
void destroy_shell(Shell* shell);

// Lets a unique_ptr own a shell.
struct ShellDeleter {
  void operator()(Shell* shell) const { destroy_shell(shell); }
};
// The owning handle of a shell.
using ShellPtr = std::unique_ptr<Shell, ShellDeleter>;

// Builds the window (not yet shown) and starts loading the embedded page;
// the page's calls run on held, which must outlive the shell. Requires GTK
// to be initialised; fails with a French reason when the page's bridge
// cannot be installed.
Result<ShellPtr> create_shell(Held& held);

// The shell's window; null once the user has closed it.
GtkWindow* shell_window(const Shell& shell);

// The shell's web view; null once the window has been closed.
WebKitWebView* shell_web_view(const Shell& shell);

}  // namespace hv
