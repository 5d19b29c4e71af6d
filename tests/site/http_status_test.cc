/*
 * Checks that http_reason_phrase gives the standard phrase for registered codes and
 * kUnknownReasonPhrase for unregistered ones such as 306, 419 and 512. It expects the same for
 * codes out of range such as 0, 99 and 999.
 */
#include "platform/http_status.h"

#include <gtest/gtest.h>

namespace hv {
namespace {

TEST(http_status_test, gives_standard_phrases_and_a_fixed_one_for_unknown_codes) {
  struct Case {
    long code;
    std::string_view phrase;
  };
  const Case cases[] = {
      {100, "Continue"},
      {103, "Early Hints"},
      {200, "OK"},
      {204, "No Content"},
      {226, "IM Used"},
      {303, "See Other"},
      {306, kUnknownReasonPhrase},
      {308, "Permanent Redirect"},
      {404, "Not Found"},
      {418, "I'm a teapot"},
      {419, kUnknownReasonPhrase},
      {451, "Unavailable For Legal Reasons"},
      {500, "Internal Server Error"},
      {511, "Network Authentication Required"},
      {512, kUnknownReasonPhrase},
      {0, kUnknownReasonPhrase},
      {99, kUnknownReasonPhrase},
      {999, kUnknownReasonPhrase},
  };
  for (const Case& c : cases) {
    // Tags any failure with the code under test.
    SCOPED_TRACE(c.code);
    EXPECT_EQ(http_reason_phrase(c.code), c.phrase);
  }
}

}  // namespace
}  // namespace hv
