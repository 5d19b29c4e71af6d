// Any status and body of a site reply give either the body's JSON value or
// one of the two failure forms, with the excerpt cut by characters.
#include <string>

#include "fuzz_target.h"
#include "platform/json_reader.h"
#include "platform/unicode.h"
#include "site/site_client.h"

HV_FUZZ_TARGET(site_reply) {
  if (size < 2) return 0;
  // Two bytes pick a status from -100 to 1099: the standard codes, codes
  // without a name, and values no server should send.
  long status = static_cast<long>((data[0] << 8 | data[1]) % 1200) - 100;
  std::string_view body = as_text(data + 2, size - 2);
  auto answer = hv::interpret_site_reply(status, body);
  std::string text = hv::decode_utf8_lossy(body);
  if (status >= 200 && status <= 299) {
    auto expected = hv::json::parse(text);
    if (expected) {
      require(answer.has_value() && *answer == *expected, "2xx body is not its value");
    } else {
      require(!answer && answer.error() == "JSON: " + expected.error(), "2xx failure text");
    }
    return 0;
  }
  require(!answer.has_value(), "non-2xx reply accepted");
  const std::string& error = answer.error();
  std::string head = "Site HTTP " + std::to_string(status) + " ";
  require(error.rfind(head, 0) == 0, "status missing from the text");
  size_t colon = error.find(": ", head.size());
  require(colon != std::string::npos, "no excerpt separator");
  std::string_view excerpt = std::string_view(error).substr(colon + 2);
  require(hv::count_chars(excerpt) <= 180, "excerpt longer than 180 characters");
  require(text.rfind(excerpt, 0) == 0, "excerpt is not the start of the body");
  require(hv::is_valid_utf8(error), "failure text is not UTF-8");
  return 0;
}
