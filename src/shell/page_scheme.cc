#include "shell/page_scheme.h"

#include <gio/gio.h>
#include <libsoup/soup.h>

#include <string>

#include "shell/gobject_ptr.h"

namespace hv {
namespace {

// Serves one request of our scheme from memory. The bytes are static for the
// whole run, so the stream reads them in place without a copy.
void serve_page_request(WebKitURISchemeRequest* request, gpointer) {
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  const PageAsset* asset = page_asset_for_uri(uri ? uri : "");
  if (asset == nullptr) {
    g_autoptr(GError) error =
        g_error_new(WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_FILE_DOES_NOT_EXIST,
                    "Page introuvable : %s", uri ? uri : "");
    webkit_uri_scheme_request_finish_error(request, error);
    return;
  }
  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_data(
      asset->bytes.data(), static_cast<gssize>(asset->bytes.size()), nullptr));
  GObjectPtr<WebKitURISchemeResponse> response(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(asset->bytes.size())));
  webkit_uri_scheme_response_set_status(response.get(), 200, nullptr);
  std::string mime_type(asset->mime_type);
  webkit_uri_scheme_response_set_content_type(response.get(), mime_type.c_str());
  // The content type alone sets how the view reads the bytes; the header
  // lets the page's own requests see it too. The response takes the headers.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", mime_type.c_str());
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace

bool is_page_uri(std::string_view uri) { return uri.starts_with(kPagePrefix); }

const PageAsset* page_asset_for_uri(std::string_view uri) {
  if (!is_page_uri(uri)) return nullptr;
  std::string_view name = uri.substr(kPagePrefix.size());
  name = name.substr(0, name.find_first_of("?#"));
  return find_page_asset(name);
}

void register_page_scheme(WebKitWebContext* context) {
  std::string scheme(kPageScheme);
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), serve_page_request, nullptr,
                                         nullptr);
  // A secure, CORS-enabled scheme behaves like an https origin for the page:
  // module scripts and secure-context APIs work as they would on the web.
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace hv
