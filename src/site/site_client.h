#pragma once

#include <string_view>

#include "platform/json.h"
#include "platform/result.h"
#include "records/records.h"

namespace hv {

// Sends one authenticated JSON request to base_url + path ("POST" exactly
// selects POST, anything else GET) and returns the reply's JSON value. Fails
// with a French text: "Token desktop manquant. Collez-le dans Réglages.",
// "URL du site manquante.", the HTTPS refusal, "HTTP: …", "Réseau: …",
// "JSON: …" or "Site HTTP CODE REASON: excerpt". The token is never in a text.
Result<json::Value> site_request(std::string_view method, const SyncState& sync,
                                 std::string_view path, const json::Value* body);

}  // namespace hv
