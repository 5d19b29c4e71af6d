#include "platform/open_with_system.h"

#include <gio/gio.h>

namespace hv {
namespace {

// Hands the URI to GIO, which picks the handler from the desktop's MIME
// associations and spawns it directly: no shell ever sees the path.
Status launch_default_for_uri(const char* uri) {
  g_autoptr(GError) error = nullptr;
  if (!g_app_info_launch_default_for_uri(uri, nullptr, &error)) {
    return fail(std::string("start: ") + (error ? error->message : "échec du lancement"));
  }
  return {};
}

}  // namespace

bool is_web_link(std::string_view url) {
  g_autofree char* scheme = g_uri_parse_scheme(std::string(url).c_str());
  if (!scheme) return false;
  return g_ascii_strcasecmp(scheme, "http") == 0 || g_ascii_strcasecmp(scheme, "https") == 0;
}

Status open_with_system(const std::string& path) {
  if (path.empty()) return fail("start: chemin vide");
  g_autoptr(GFile) file = g_file_new_for_path(path.c_str());
  g_autofree char* uri = g_file_get_uri(file);
  return launch_default_for_uri(uri);
}

Status open_link_with_system(const std::string& url) {
  // Only web links: an address such as file:// or a custom scheme could
  // start any local program registered for it.
  if (!is_web_link(url)) return fail("start: seuls les liens http et https s'ouvrent");
  return launch_default_for_uri(url.c_str());
}

}  // namespace hv
