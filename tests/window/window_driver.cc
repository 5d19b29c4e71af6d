/*
 * Test driver for the window tests. It spins the GLib main context against a deadline, runs
 * JavaScript and takes snapshots through WebKit's asynchronous calls, and builds an OpenWindow.
 * Each asynchronous call shares a Pending with its callback through a heap-held shared_ptr passed
 * as user data; the callback takes that share back, fills the answer and sets done, while the
 * caller spins until done or the limit. show_window creates the shell from the held state, shows
 * it and waits for the page to load.
 */
#include "window/window_driver.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <jsc/jsc.h>

#include <memory>

#include "platform/json_reader.h"
#include "platform/json_writer.h"
#include "app/dispatcher.h"

namespace hv::test {
namespace {

// One pending asynchronous WebKit call: whether it has ended, and its answer.
// Shared between the caller and the callback, so that a caller that stopped
// waiting leaves the late callback something alive to write into.
template <typename T>
struct Pending {
  // The callback sets this last, after answer, and callers read answer only once this is true.
  bool done = false;
  std::optional<Result<T>> answer;
};

// The callback's own reference, passed as the call's user data.
template <typename T>
gpointer callback_share(const std::shared_ptr<Pending<T>>& pending) {
  // The heap copy adds one reference; the callback must take it back exactly once with take_share,
  // or the Pending leaks.
  return new std::shared_ptr<Pending<T>>(pending);
}

// Takes the callback's reference back from the user data.
template <typename T>
std::shared_ptr<Pending<T>> take_share(gpointer data) {
  auto* share = static_cast<std::shared_ptr<Pending<T>>*>(data);
  // Moved out before delete, so freeing the holder does not drop the last reference before it is
  // returned.
  std::shared_ptr<Pending<T>> pending = std::move(*share);
  delete share;
  return pending;
}

// Returning G_SOURCE_CONTINUE keeps the timer repeating until g_source_remove.
gboolean wake_up(gpointer) { return G_SOURCE_CONTINUE; }

}  // namespace

bool spin_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  // A periodic wake-up keeps the blocking iteration from sleeping past the
  // deadline when nothing else happens.
  guint ticker = g_timeout_add(20, wake_up, nullptr);
  // Checked once before looping, so a condition that is already true returns without a blocking
  // iteration.
  bool ok = done();
  while (!ok && std::chrono::steady_clock::now() < deadline) {
    // This blocks until some event arrives; the 20 ms ticker makes it return often enough to check
    // the deadline (a 300 ms limit means about 15 wake-ups).
    g_main_context_iteration(nullptr, TRUE);
    ok = done();
  }
  g_source_remove(ticker);
  return ok;
}

void spin_for(std::chrono::milliseconds time) {
  // The condition is never true, so this always runs the full time.
  spin_until([] { return false; }, time);
}

Result<std::string> call_js(WebKitWebView* view, const std::string& body,
                            std::chrono::milliseconds limit) {
  auto pending = std::make_shared<Pending<std::string>>();
  // A lambda without captures converts to the plain C callback WebKit expects.
  auto on_done = [](GObject* source, GAsyncResult* result, gpointer data) {
    std::shared_ptr<Pending<std::string>> state = take_share<std::string>(data);
    g_autoptr(GError) error = nullptr;
    JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source),
                                                                            result, &error);
    // A null value means the call failed; the GError text is used when there is one.
    if (value == nullptr) {
      state->answer = fail(error ? error->message : "JavaScript failed");
    } else {
      // Objects come back from the page with their keys in no set order;
      // rewriting them through our writer makes results comparable as text.
      g_autofree char* text = jsc_value_to_json(value, 0);
      // A null JSON text is read as "null".
      Result<json::Value> parsed = json::parse(text ? text : "null");
      state->answer = parsed ? Result<std::string>(json::write_compact(*parsed))
                             : Result<std::string>(fail(parsed.error()));
      g_object_unref(value);
    }
    state->done = true;
  };
  // A length of -1 means the body is NUL-terminated; no arguments, world, source address or
  // cancellable are given.
  webkit_web_view_call_async_javascript_function(view, body.c_str(), -1, nullptr, nullptr, nullptr,
                                                 nullptr, on_done, callback_share(pending));
  // On timeout the callback still holds its share, so a late answer lands in a Pending kept alive
  // by that share and is dropped.
  if (!spin_until([&] { return pending->done; }, limit)) return fail("JavaScript did not answer");
  // Whenever done is true, answer has been set.
  return std::move(*pending->answer);
}

bool wait_for_load(WebKitWebView* view) {
  return spin_until([&] {
    // A null URI is also checked, because before the first load starts the view reports that it is
    // not loading.
    return !webkit_web_view_is_loading(view) && webkit_web_view_get_uri(view) != nullptr;
  });
}

Result<std::string> poll_js(WebKitWebView* view, const std::string& body,
                            const std::string& expected, std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    Result<std::string> seen = call_js(view, body);
    // An exact match returns at once; on timeout the last result is returned, failure or not, so
    // the caller's message shows what was seen.
    if (seen && *seen == expected) return seen;
    if (std::chrono::steady_clock::now() >= deadline) return seen;
    // Each call_js has its own 30 s limit, so the whole poll can run past limit by up to one call.
    spin_for(std::chrono::milliseconds(100));
  }
}

Status save_snapshot(WebKitWebView* view, const std::string& png_path) {
  auto pending = std::make_shared<Pending<cairo_surface_t*>>();
  auto on_done = [](GObject* source, GAsyncResult* result, gpointer data) {
    std::shared_ptr<Pending<cairo_surface_t*>> state = take_share<cairo_surface_t*>(data);
    g_autoptr(GError) error = nullptr;
    cairo_surface_t* surface =
        webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, &error);
    if (surface == nullptr) {
      state->answer = fail(error ? error->message : "no snapshot");
    } else {
      state->answer = surface;
    }
    state->done = true;
  };
  // Only the visible region is taken, with no options; the surface returned is ours to destroy.
  webkit_web_view_get_snapshot(view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE,
                               nullptr, on_done, callback_share(pending));
  if (!spin_until([&] { return pending->done; })) return fail("snapshot did not answer");
  if (!pending->answer->has_value()) return fail(pending->answer->error());
  cairo_surface_t* surface = pending->answer->value();
  cairo_status_t written = cairo_surface_write_to_png(surface, png_path.c_str());
  // The surface is destroyed whether or not the PNG was written.
  cairo_surface_destroy(surface);
  if (written != CAIRO_STATUS_SUCCESS) return fail(cairo_status_to_string(written));
  return {};
}

namespace {

std::unique_ptr<OpenWindow> show_window(std::unique_ptr<OpenWindow> open) {
  // The shell is built on the held state. OpenWindow declares home, held and shell in that order,
  // so on destruction the shell goes before the state and the temporary home.
  Result<ShellPtr> shell = create_shell(*open->held);
  if (!shell) {
    // ADD_FAILURE fails the test without stopping it; callers then stop on the null with
    // ASSERT_TRUE.
    ADD_FAILURE() << shell.error();
    return nullptr;
  }
  open->shell = std::move(shell).value();
  gtk_widget_show_all(GTK_WIDGET(open->window()));
  if (!wait_for_load(open->view())) {
    ADD_FAILURE() << "the page did not load";
    return nullptr;
  }
  return open;
}

}  // namespace

std::unique_ptr<OpenWindow> open_window() {
  auto open = std::make_unique<OpenWindow>();
  // The TempHome member already exists here, so start_up reads the state from the temporary HOME.
  open->held = start_up();
  return show_window(std::move(open));
}

std::unique_ptr<OpenWindow> open_window_on(AppState state) {
  auto open = std::make_unique<OpenWindow>();
  // The state is set directly, so no state file is read.
  open->held = std::make_unique<Held>();
  open->held->state = std::move(state);
  return show_window(std::move(open));
}

std::string json_text(const std::string& text) {
  std::string out;
  // append_string writes the text as a quoted, escaped JSON string.
  json::append_string(out, text);
  return out;
}

}  // namespace hv::test
