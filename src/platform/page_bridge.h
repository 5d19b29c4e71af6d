#pragma once

#include <string>
#include <string_view>

namespace hv {

// Builds the script that a shell runs in the page before the page's own: it
// defines window.__HALVEMONT__.core.invoke(cmd, args), a promise of the
// command's result that is rejected with the plain rejection text, and the
// page cannot replace it. Every shell uses this one script; only the
// transport differs: send_expression is JavaScript giving a function that
// takes the call's JSON text ({"cmd": NAME, "args": {...}}) and returns a
// promise of the reply envelope's JSON text ({"ok": RESULT} or
// {"err": TEXT}). When it gives no function, the script defines nothing and
// the page knows it runs outside the application.
std::string page_bridge_script(std::string_view send_expression);

}  // namespace hv
