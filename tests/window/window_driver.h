#pragma once

#include <webkit2/webkit2.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/result.h"
#include "shell/shell.h"
#include "support/temp_home.h"
#include "workspace/held.h"

namespace hv::test {

// Runs the GTK main context until done() holds or limit passes; returns
// done()'s last answer.
bool spin_until(const std::function<bool()>& done,
                std::chrono::milliseconds limit = std::chrono::seconds(30));

// Runs the GTK main context for the given time, to let pending work happen.
void spin_for(std::chrono::milliseconds time);

// Runs body as an async JavaScript function in the page and gives the
// compact JSON text of what it returns, keys in byte order ("null" for
// undefined), or the exception's text; fails when no answer came within
// limit (an answer that comes later is dropped).
Result<std::string> call_js(WebKitWebView* view, const std::string& body,
                            std::chrono::milliseconds limit = std::chrono::seconds(30));

// Waits until the view has finished loading its current page.
bool wait_for_load(WebKitWebView* view);

// Calls body again and again until it returns the JSON text expected or limit
// passes; gives the last JSON text (or failure) seen.
Result<std::string> poll_js(WebKitWebView* view, const std::string& body,
                            const std::string& expected,
                            std::chrono::milliseconds limit = std::chrono::seconds(30));

// Writes the visible part of the view as a PNG file.
Status save_snapshot(WebKitWebView* view, const std::string& png_path);

// The program's window as start-up builds it, on a fresh temporary HOME.
struct OpenWindow {
  TempHome home;
  std::unique_ptr<Held> held;
  ShellPtr shell;
  WebKitWebView* view() const { return shell_web_view(*shell); }
  GtkWindow* window() const { return shell_window(*shell); }
};

// Loads the state like start-up, builds and shows the shell and waits for the
// page to load; fails the calling test (and gives null) when it cannot.
std::unique_ptr<OpenWindow> open_window();

// The same, with state in Held as if start-up had loaded it (no file read).
std::unique_ptr<OpenWindow> open_window_on(AppState state);

// The JSON text of a string value, for comparing with call_js results.
std::string json_text(const std::string& text);

}  // namespace hv::test
