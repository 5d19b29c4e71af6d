#include "harness_bridge.h"

#include "platform/json_writer.h"
#include "platform/page_assets.h"
#include "workspace/dispatcher.h"

namespace hv::harness {

namespace {

// Defines the same global as the window's injected script, over fetch: the
// promise resolves with the result and is rejected with the plain text.
constexpr std::string_view kBridgeScript = R"js(window.__HALVEMONT__ = Object.freeze({
  core: Object.freeze({
    invoke(cmd, args) {
      return fetch('/invoke', {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ cmd, args: args === undefined ? {} : args }),
      })
        .then((r) => r.json())
        .then((r) => ('err' in r ? Promise.reject(r.err) : r.ok));
    },
  }),
});
)js";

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
    return HttpAnswer{200, "text/javascript; charset=utf-8", std::string(kBridgeScript)};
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
  json::Value reply = reply_envelope(answer_call_for_reply(held, call->cmd, call->args));
  return HttpAnswer{200, "application/json; charset=utf-8", json::write_compact(reply)};
}

}  // namespace hv::harness
