/*
 * Connects a WebKitGTK page to the command dispatcher. connect_bridge registers the reply-capable
 * message handler named kBridgeHandlerName, hooks on_message_with_reply to its signal and injects
 * kBridgeScript into the top frame at document start; disconnect_bridge undoes those three steps.
 * Each message is turned into JSON text, checked against the view's current URI, parsed into a
 * call and answered through answer_call_for_reply, and the envelope goes back to the page as a
 * JavaScript value. The BridgeLink given as signal data is used by every callback until
 * disconnect_bridge removes the handlers that carry that same pointer.
 */
#include "platform/window/bridge.h"

#include <jsc/jsc.h>

#include <string>

#include "platform/json_writer.h"
#include "platform/window/gobject_ptr.h"
#include "platform/window/page_scheme.h"
#include "workspace/dispatcher.h"

namespace hv {
namespace {

// Every failure leaves the promise as a plain string, whatever went wrong on
// the way (an envelope's "err", or a message that could not be posted).
constexpr std::string_view kBridgeScript = R"JS((() => {
  const handlers = window.webkit && window.webkit.messageHandlers;
  const handler = handlers && handlers.halvemont;
  if (!handler) return;
  const post = handler.postMessage.bind(handler);
  const asText = (e) => (typeof e === 'string' ? e : String((e && e.message) || e));
  // The call goes through JSON first, as over the test harness's HTTP bridge:
  // both drop functions and undefined members alike, and a value that JSON
  // cannot hold (a cycle, a BigInt) rejects here instead of leaving the
  // message handler's promise pending forever.
  const invoke = (cmd, args) =>
    new Promise((resolve) => {
      const call = JSON.stringify({ cmd, args: args === undefined ? {} : args });
      resolve(post(JSON.parse(call)));
    }).then(
      (envelope) => {
        if (envelope && Object.prototype.hasOwnProperty.call(envelope, 'err')) {
          throw asText(envelope.err);
        }
        return envelope ? envelope.ok : undefined;
      },
      (e) => { throw asText(e); });
  Object.defineProperty(window, '__HALVEMONT__', {
    value: Object.freeze({ core: Object.freeze({ invoke }) }),
  });
})();
)JS";

// The refusal sent when a message comes from a page whose URI is not the embedded page's.
constexpr std::string_view kNotOurPage = "refused: calls are answered only for the embedded page";

gboolean on_message_with_reply(WebKitUserContentManager*, JSCValue* message,
                               WebKitScriptMessageReply* reply, gpointer data) {
  auto* link = static_cast<BridgeLink*>(data);
  // When the conversion gives no text, an empty string is passed on as the message.
  g_autofree char* message_json = jsc_value_to_json(message, 0);
  // The URI is read when each message arrives, so the check follows navigation; a link without a
  // view gives an empty URI.
  const char* page_uri = link->view ? webkit_web_view_get_uri(link->view) : nullptr;
  json::Value envelope = answer_bridge_message(*link->held, page_uri ? page_uri : "",
                                               message_json ? message_json : "");
  std::string envelope_json = json::write_compact(envelope);
  // The envelope is rebuilt from compact JSON in the message's own context, so the page receives a
  // plain object rather than text.
  GObjectPtr<JSCValue> value(
      jsc_value_new_from_json(jsc_value_get_context(message), envelope_json.c_str()));
  webkit_script_message_reply_return_value(reply, value.get());
  // TRUE tells WebKit the reply was given here; every path replies, failures included, as an "err"
  // envelope.
  return TRUE;
}

}  // namespace

std::string_view bridge_script() { return kBridgeScript; }

json::Value answer_bridge_message(Held& held, std::string_view page_uri,
                                  std::string_view message_json) {
  // The origin check comes before parsing, so nothing sent from another page reaches the parser or
  // the dispatcher.
  if (!is_page_uri(page_uri)) return reply_envelope(fail(std::string(kNotOurPage)));
  Result<CallMessage> call = read_call_message(message_json);
  if (!call) return reply_envelope(fail(std::move(call).error()));
  return reply_envelope(answer_call_for_reply(held, call->cmd, call->args));
}

bool connect_bridge(WebKitUserContentManager* manager, BridgeLink* link) {
  std::string name(kBridgeHandlerName);
  if (!webkit_user_content_manager_register_script_message_handler_with_reply(manager, name.c_str(),
                                                                              nullptr)) {
    // On failure nothing else has been added yet: the signal and the script are connected only
    // after registration succeeds.
    return false;
  }
  // The detail after "::" limits the signal to messages for this handler's name.
  std::string signal = "script-message-with-reply-received::" + name;
  g_signal_connect(manager, signal.c_str(), G_CALLBACK(on_message_with_reply), link);
  std::string source(kBridgeScript);
  WebKitUserScript* script =
      webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
  return true;
}

void disconnect_bridge(WebKitUserContentManager* manager, BridgeLink* link) {
  // Removes every handler on the manager that was connected with link as its data.
  g_signal_handlers_disconnect_by_data(manager, link);
  webkit_user_content_manager_unregister_script_message_handler(
      manager, std::string(kBridgeHandlerName).c_str());
  // This removes all of the manager's user scripts, not only the bridge script.
  webkit_user_content_manager_remove_all_scripts(manager);
}

}  // namespace hv
