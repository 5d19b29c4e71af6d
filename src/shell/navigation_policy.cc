/*
 * Decides every navigation of the web view. install_navigation_policy connects on_decide_policy to
 * the view's "decide-policy" signal. That handler turns WebKit's decision into a target and a
 * trigger and asks judge_navigation for a verdict. It then lets the load go on, hands the link to
 * the system opener, or ignores it, and returns TRUE so that WebKit takes no decision of its own.
 */
#include "shell/navigation_policy.h"

#include <cstdio>
#include <string>

#include "platform/open_with_system.h"
#include "shell/page_scheme.h"

namespace hv {
namespace {

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer) {
  // Response decisions, about a resource already received, keep WebKit's default, so only
  // navigation and new-window actions reach the cast below.
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  std::string_view target_uri = uri ? uri : "";
  // A new-window request is judged as new_window even for our own page, so judge_navigation
  // refuses it.
  NavigationTarget target = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION
                                ? NavigationTarget::new_window
                                : NavigationTarget::same_view;
  NavigationTrigger trigger =
      webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED
          ? NavigationTrigger::link_click
          : NavigationTrigger::other;
  switch (judge_navigation(target_uri, target, trigger)) {
    case NavigationVerdict::allow:
      webkit_policy_decision_use(decision);
      return TRUE;
    case NavigationVerdict::open_in_browser:
      // A failed opener is only logged; the decision is still ignored below, so the view stays on
      // the page either way.
      if (Status opened = open_link_with_system(std::string(target_uri)); !opened) {
        std::fprintf(stderr, "Halvemont Desktop: %s\n", opened.error().c_str());
      }
      break;
    case NavigationVerdict::refuse:
      break;
  }
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

}  // namespace

NavigationVerdict judge_navigation(std::string_view uri, NavigationTarget target,
                                   NavigationTrigger trigger) {
  // The window shows one page in one view: no second window, even of ours.
  if (is_page_uri(uri)) {
    return target == NavigationTarget::same_view ? NavigationVerdict::allow
                                                 : NavigationVerdict::refuse;
  }
  // Only a link the user clicked may start the browser, so that no script can
  // open pages behind the user's back.
  if (trigger == NavigationTrigger::link_click && is_web_link(uri)) {
    return NavigationVerdict::open_in_browser;
  }
  return NavigationVerdict::refuse;
}

void install_navigation_policy(WebKitWebView* view) {
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
}

}  // namespace hv
