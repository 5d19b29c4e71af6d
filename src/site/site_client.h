#pragma once

#include <chrono>
#include <string_view>

#include "platform/http.h"
#include "platform/json.h"
#include "platform/result.h"
#include "records/records.h"

namespace hv {

// The limits of an exchange with the site: thirty seconds in all, the
// largest body kept in memory.
inline constexpr HttpLimits kSiteLimits{std::chrono::milliseconds{30'000}};

// Sends one authenticated JSON request to base_url + path ("POST" exactly
// selects POST, anything else GET) and returns the reply's JSON value. Fails
// with a French text: "Token desktop manquant. Collez-le dans Réglages.",
// "URL du site manquante.", the HTTPS refusal, "HTTP: …", "Réseau: …",
// "JSON: …" or "Site HTTP CODE REASON: excerpt". The token is never in a text.
Result<json::Value> site_request(std::string_view method, const SyncState& sync,
                                 std::string_view path, const json::Value* body,
                                 const HttpLimits& limits = kSiteLimits);

// Turns a reply's status and raw body into site_request's result: for a 2xx
// status the body's JSON value (invalid UTF-8 read as U+FFFD) or "JSON: …";
// for any other "Site HTTP CODE REASON: " and the body's first 180 characters,
// with every occurrence of the token masked as "***".
Result<json::Value> interpret_site_reply(long status, std::string_view body,
                                         std::string_view token = {});

}  // namespace hv
