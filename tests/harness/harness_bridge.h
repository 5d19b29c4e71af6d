#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "workspace/held.h"

namespace hv::harness {

// An HTTP answer of the harness.
struct HttpAnswer {
  int status = 200;
  std::string content_type;
  std::string body;
};

// The page's files, served with the shared bridge script (over fetch) in
// front of the page's own: "/" or "/index.html", "/main.js", "/styles.css",
// "/bridge.js"; nullopt for any other path.
std::optional<HttpAnswer> serve_page_file(std::string_view path);

// One POST /invoke: {"cmd": NAME, "args": OBJECT} -> 200 {"ok": RESULT} or
// {"err": TEXT}; 400 for a body that is not such an object.
HttpAnswer serve_invoke(Held& held, std::string_view body);

}  // namespace hv::harness
