#include "harness_bridge.h"

#include "platform/page_assets.h"
#include "platform/page_bridge.h"
#include "app/dispatcher.h"

namespace hv::harness {

namespace {

// The transport of the shared bridge script over this harness: the call's
// text posted to /invoke, the reply envelope's text read back. A call that is
// not one gets 400 and its reason as plain text, which rejects the call as
// the window's envelope "err" would.
constexpr std::string_view kSendOverHttp = R"js((text) =>
  fetch('/invoke', {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: text,
  }).then((r) => r.text().then((body) => {
    if (!r.ok) throw body;
    return body;
  })))js";

std::string with_bridge(std::string_view html) {
  std::string page(html);
  const std::string tag = "<script src=\"/bridge.js\"></script>";
  size_t head = page.find("<head>");
  if (head == std::string::npos) return tag + page;
  page.insert(head + 6, tag);
  return page;
}

HttpAnswer bad_request(std::string_view why) {
  return HttpAnswer{400, "text/plain; charset=utf-8", std::string(why)};
}

}  // namespace

std::optional<HttpAnswer> serve_page_file(std::string_view path) {
  if (path == "/bridge.js") {
    return HttpAnswer{200, "text/javascript; charset=utf-8", page_bridge_script(kSendOverHttp)};
  }
  std::string_view name = path == "/" ? "index.html" : path.substr(path.empty() ? 0 : 1);
  const PageAsset* asset = find_page_asset(name);
  if (asset == nullptr) return std::nullopt;
  std::string body = name == "index.html" ? with_bridge(asset->bytes) : std::string(asset->bytes);
  return HttpAnswer{200, std::string(asset->mime_type), std::move(body)};
}

HttpAnswer serve_invoke(Held& held, std::string_view body) {
  Result<CallMessage> call = read_call_message(body);
  if (!call) return bad_request(call.error());
  return HttpAnswer{200, "application/json; charset=utf-8",
                    reply_envelope_text(answer_call_for_reply(held, call->cmd, call->args))};
}

}  // namespace hv::harness
