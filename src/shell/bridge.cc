#include "shell/bridge.h"

#include <jsc/jsc.h>

#include <string>

#include "app/dispatcher.h"
#include "platform/json_ascii.h"
#include "platform/page_bridge.h"
#include "shell/gobject_ptr.h"
#include "shell/page_scheme.h"

namespace hv {
namespace {

// The transport of the shared bridge script: the page's message handler,
// taken once when the script runs so that the page cannot swap it later.
constexpr std::string_view kSendOverMessageHandler = R"JS((() => {
  const handlers = window.webkit && window.webkit.messageHandlers;
  const handler = handlers && handlers.halvemont;
  return handler && handler.postMessage.bind(handler);
})())JS";

constexpr std::string_view kNotOurPage = "refused: calls are answered only for the embedded page";

// The text of a message: the bridge posts the call's JSON text; any other
// value (posted by hand) is taken as the JSON it stands for.
std::string message_text(JSCValue* message) {
  g_autofree char* text =
      jsc_value_is_string(message) ? jsc_value_to_string(message) : jsc_value_to_json(message, 0);
  return text ? text : "";
}

// The envelope as one JavaScript string of its compact JSON text, which the
// bridge parses in the page: WebKit hands a string to the page far faster
// than the object graph of a large workspace. Escaping every character
// outside ASCII lets the engine keep one byte per character and copy the
// bytes as they are, where any other character would make it convert the
// whole text to two bytes per character, on this thread.
JSCValue* reply_string(JSCContext* context, std::string envelope_text) {
  auto* text = new std::string(json::ascii_json_text(std::move(envelope_text)));
  GBytes* bytes = g_bytes_new_with_free_func(
      text->data(), text->size(), [](gpointer owned) { delete static_cast<std::string*>(owned); },
      text);
  JSCValue* value = jsc_value_new_string_from_bytes(context, bytes);
  g_bytes_unref(bytes);
  return value;
}

gboolean on_message_with_reply(WebKitUserContentManager*, JSCValue* message,
                               WebKitScriptMessageReply* reply, gpointer data) {
  auto* link = static_cast<BridgeLink*>(data);
  const char* page_uri = link->view ? webkit_web_view_get_uri(link->view) : nullptr;
  std::string envelope =
      answer_bridge_message(*link->held, page_uri ? page_uri : "", message_text(message));
  GObjectPtr<JSCValue> value(reply_string(jsc_value_get_context(message), std::move(envelope)));
  webkit_script_message_reply_return_value(reply, value.get());
  return TRUE;
}

}  // namespace

std::string_view bridge_script() {
  static const std::string script = page_bridge_script(kSendOverMessageHandler);
  return script;
}

std::string answer_bridge_message(Held& held, std::string_view page_uri,
                                  std::string_view message_json) {
  if (!is_page_uri(page_uri)) return reply_envelope_text(fail(std::string(kNotOurPage)));
  Result<CallMessage> call = read_call_message(message_json);
  if (!call) return reply_envelope_text(fail(std::move(call).error()));
  return reply_envelope_text(answer_call_for_reply(held, call->cmd, call->args));
}

bool connect_bridge(WebKitUserContentManager* manager, BridgeLink* link) {
  std::string name(kBridgeHandlerName);
  if (!webkit_user_content_manager_register_script_message_handler_with_reply(manager, name.c_str(),
                                                                              nullptr)) {
    return false;
  }
  std::string signal = "script-message-with-reply-received::" + name;
  g_signal_connect(manager, signal.c_str(), G_CALLBACK(on_message_with_reply), link);
  WebKitUserScript* script = webkit_user_script_new(
      std::string(bridge_script()).c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
  return true;
}

void disconnect_bridge(WebKitUserContentManager* manager, BridgeLink* link) {
  g_signal_handlers_disconnect_by_data(manager, link);
  webkit_user_content_manager_unregister_script_message_handler(
      manager, std::string(kBridgeHandlerName).c_str());
  webkit_user_content_manager_remove_all_scripts(manager);
}

}  // namespace hv
