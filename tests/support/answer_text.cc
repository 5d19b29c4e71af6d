/*
 * Turns a test's JSON text into a value and an answer into one line, so that tests compare answers
 * as plain strings.
 */
#include "support/answer_text.h"

#include <gtest/gtest.h>

#include "platform/json_reader.h"
#include "platform/json_writer.h"

namespace hv::test {

json::Value json_of(std::string_view text) {
  auto parsed = json::parse(text);
  EXPECT_TRUE(parsed.has_value()) << text;
  // On a parse failure the test is marked failed but keeps running with a default-built value.
  return parsed ? std::move(parsed).value() : json::Value();
}

std::string answer_line(const Result<json::Value>& answer) {
  return answer ? "ok " + json::write_compact(*answer) : "err " + answer.error();
}

}  // namespace hv::test
