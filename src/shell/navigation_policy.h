#pragma once

#include <webkit2/webkit2.h>

#include <string_view>

namespace hv {

// Where a navigation would show its document.
enum class NavigationTarget { same_view, new_window };

// What started a navigation: a click on a link, or anything else (a script,
// a form, a redirect, a load asked by the program).
enum class NavigationTrigger { link_click, other };

// What the window does with a navigation.
enum class NavigationVerdict { allow, open_in_browser, refuse };

// Decides a navigation: the embedded page may navigate within itself in its
// own view; a clicked http or https link goes to the default browser; every
// other navigation and every new window is refused.
NavigationVerdict judge_navigation(std::string_view uri, NavigationTarget target,
                                   NavigationTrigger trigger);

// Applies judge_navigation to every navigation and new-window request of
// view, opening browser links through the desktop.
void install_navigation_policy(WebKitWebView* view);

}  // namespace hv
