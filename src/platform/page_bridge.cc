#include "platform/page_bridge.h"

namespace hv {
namespace {

// Both directions cross as one JSON text, parsed on arrival: a shell never
// turns a large reply into an object graph of the page's engine, which is far
// slower to hand over than a string. Going through JSON also drops functions
// and undefined members the same way in every shell, and a value that JSON
// cannot hold (a cycle, a BigInt) rejects here instead of reaching a shell.
// Every failure leaves the promise as a plain string, whatever went wrong on
// the way (an envelope's "err", or a call that could not be sent).
constexpr std::string_view kBefore = R"JS(((send) => {
  if (typeof send !== 'function') return;
  const asText = (e) => (typeof e === 'string' ? e : String((e && e.message) || e));
  const open = (text) => {
    const envelope = JSON.parse(text);
    if (envelope && Object.prototype.hasOwnProperty.call(envelope, 'err')) {
      throw asText(envelope.err);
    }
    return envelope ? envelope.ok : undefined;
  };
  const invoke = (cmd, args) =>
    new Promise((resolve) => {
      resolve(send(JSON.stringify({ cmd, args: args === undefined ? {} : args })));
    }).then(open).catch((e) => { throw asText(e); });
  Object.defineProperty(window, '__HALVEMONT__', {
    value: Object.freeze({ core: Object.freeze({ invoke }) }),
  });
})()JS";

constexpr std::string_view kAfter = ");\n";

}  // namespace

std::string page_bridge_script(std::string_view send_expression) {
  std::string script;
  script.reserve(kBefore.size() + send_expression.size() + kAfter.size());
  script.append(kBefore).append(send_expression).append(kAfter);
  return script;
}

}  // namespace hv
