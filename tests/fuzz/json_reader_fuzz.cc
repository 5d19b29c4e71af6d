// Any text either fails to read with a positioned message, or reads to a
// value that its compact and pretty texts give back unchanged.
#include <string>

#include "fuzz_target.h"
#include "platform/json_reader.h"
#include "platform/json_writer.h"
#include "platform/unicode.h"

HV_FUZZ_TARGET(json_reader) {
  std::string_view text = as_text(data, size);
  auto value = hv::json::parse(text);
  if (!value) {
    require(value.error().find(" at line ") != std::string::npos, "failure without a position");
    return 0;
  }
  require(hv::is_valid_utf8(text), "invalid UTF-8 accepted");
  std::string compact = hv::json::write_compact(*value);
  auto again = hv::json::parse(compact);
  require(again.has_value(), "compact text does not read");
  require(*again == *value, "compact text reads to another value");
  require(hv::json::write_compact(*again) == compact, "compact text is not stable");
  auto pretty = hv::json::parse(hv::json::write_pretty(*value));
  require(pretty.has_value() && *pretty == *value, "pretty text reads to another value");
  return 0;
}
