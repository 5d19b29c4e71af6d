#include "shell/shell.h"

#include <string>

#include "shell/bridge.h"
#include "shell/gobject_ptr.h"
#include "shell/navigation_policy.h"
#include "shell/page_scheme.h"

namespace hv {

struct Shell {
  // Ephemeral: the page keeps nothing between runs, so no cache, cookie or
  // storage file is ever written under the user's home.
  GObjectPtr<WebKitWebContext> context{webkit_web_context_new_ephemeral()};
  GObjectPtr<WebKitUserContentManager> content{webkit_user_content_manager_new()};
  // Owned by GTK as a toplevel; cleared by the "destroy" signal.
  GtkWidget* window = nullptr;
  BridgeLink link;
};

namespace {

void on_window_destroyed(GtkWidget*, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  shell->window = nullptr;
  shell->link.view = nullptr;
}

// Drops "Inspect Element" should a build ever enable the developer extras:
// the landlord gets no developer tools.
gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*,
                         gpointer) {
  for (GList* item = webkit_context_menu_get_items(menu); item != nullptr;) {
    auto* entry = static_cast<WebKitContextMenuItem*>(item->data);
    item = item->next;
    if (webkit_context_menu_item_get_stock_action(entry) ==
        WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT) {
      webkit_context_menu_remove(menu, entry);
    }
  }
  return FALSE;
}

WebKitWebView* make_web_view(Shell& shell) {
  GObjectPtr<WebKitSettings> settings(webkit_settings_new());
  webkit_settings_set_enable_developer_extras(settings.get(), FALSE);
  auto* view = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", shell.context.get(), "user-content-manager",
                   shell.content.get(), "settings", settings.get(), nullptr));
  install_navigation_policy(view);
  g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), nullptr);
  return view;
}

void make_window(Shell& shell, WebKitWebView* view) {
  shell.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(shell.window);
  gtk_window_set_title(window, std::string(kWindowTitle).c_str());
  gtk_window_set_default_size(window, kDefaultWidth, kDefaultHeight);
  // A toplevel's size request is its minimum size: GTK passes it to the
  // window manager as the minimum hint and never allocates less.
  gtk_widget_set_size_request(shell.window, kMinimumWidth, kMinimumHeight);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect(shell.window, "destroy", G_CALLBACK(on_window_destroyed), &shell);
}

}  // namespace

Result<ShellPtr> create_shell(Held& held) {
  ShellPtr shell(new Shell);
  shell->link.held = &held;
  register_page_scheme(shell->context.get());
  if (!connect_bridge(shell->content.get(), &shell->link)) {
    return fail("impossible d'installer le pont de la page");
  }
  WebKitWebView* view = make_web_view(*shell);
  shell->link.view = view;
  make_window(*shell, view);
  webkit_web_view_load_uri(view, std::string(kPageUri).c_str());
  return shell;
}

void destroy_shell(Shell* shell) {
  if (shell == nullptr) return;
  // Stop answering first: a call still in flight must not reach a Held that
  // may be about to go.
  disconnect_bridge(shell->content.get(), &shell->link);
  if (shell->window != nullptr) {
    g_signal_handlers_disconnect_by_data(shell->window, shell);
    gtk_widget_destroy(shell->window);
  }
  delete shell;
}

GtkWindow* shell_window(const Shell& shell) {
  return shell.window ? GTK_WINDOW(shell.window) : nullptr;
}

WebKitWebView* shell_web_view(const Shell& shell) { return shell.link.view; }

}  // namespace hv
