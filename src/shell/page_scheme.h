#pragma once

#include <webkit2/webkit2.h>

#include <string_view>

#include "platform/page_assets.h"

namespace hv {

// The URI scheme from which the window serves the embedded page.
inline constexpr std::string_view kPageScheme = "halvemont";
// Everything the page may load lies under this prefix: our scheme and host.
inline constexpr std::string_view kPagePrefix = "halvemont://app/";
// The address of the page that the window opens.
inline constexpr std::string_view kPageUri = "halvemont://app/index.html";

// Tells whether uri lies under our scheme and host (query and fragment
// allowed), i.e. belongs to the embedded page.
bool is_page_uri(std::string_view uri);

// Finds the embedded file that uri names ("halvemont://app/main.js"); null
// for any other host or path.
const PageAsset* page_asset_for_uri(std::string_view uri);

// Makes context serve the embedded files under our scheme, answering
// "not found" for every other address of the scheme.
void register_page_scheme(WebKitWebContext* context);

}  // namespace hv
