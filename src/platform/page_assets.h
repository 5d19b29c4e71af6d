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

}  // namespace hv
