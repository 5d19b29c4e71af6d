#pragma once

#include <string_view>
#include <vector>

namespace hv {

// One file of the embedded page.
struct PageAsset {
  std::string_view name;  // "index.html", "main.js" or "styles.css"
  std::string_view mime_type;
  std::string_view bytes;
};

// The page's files, embedded at build time.
const std::vector<PageAsset>& page_assets();

// The embedded file of that name ("main.js"), or null.
inline const PageAsset* find_page_asset(std::string_view name) {
  for (const PageAsset& asset : page_assets()) {
    if (asset.name == name) return &asset;
  }
  return nullptr;
}

}  // namespace hv
