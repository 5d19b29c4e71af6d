#pragma once

#include <webkit2/webkit2.h>

#include <string>
#include <string_view>

#include "platform/json.h"
#include "workspace/held.h"

namespace hv {

// The name of the script message handler through which the page calls us.
inline constexpr std::string_view kBridgeHandlerName = "halvemont";

// The script injected at document start: the shared bridge script
// (page_bridge.h) over this view's message handler, which takes the call's
// JSON text and answers with the reply envelope's JSON text.
std::string_view bridge_script();

// Answers one message of the page, given as the JSON text of {cmd, args},
// with the compact text of the envelope {"ok": RESULT} or {"err": TEXT}. A message sent while the
// view shows anything but the embedded page (page_uri) is refused and never
// reaches the commands.
std::string answer_bridge_message(Held& held, std::string_view page_uri,
                                  std::string_view message_json);

// The state that a connected bridge needs for every call; it must outlive
// the connection.
struct BridgeLink {
  Held* held = nullptr;
  WebKitWebView* view = nullptr;
};

// Injects the bridge script into manager and answers the page's messages
// through link; fails (false) when the handler name is already taken.
bool connect_bridge(WebKitUserContentManager* manager, BridgeLink* link);

// Stops answering messages through link; the page's later calls stay
// unanswered by us.
void disconnect_bridge(WebKitUserContentManager* manager, BridgeLink* link);

}  // namespace hv
