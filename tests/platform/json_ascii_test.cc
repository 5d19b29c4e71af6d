#include "platform/json_ascii.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "platform/json_reader.h"
#include "platform/json_writer.h"
#include "support/json_test_suite.h"

namespace hv::json {
namespace {

namespace fs = std::filesystem;

TEST(json_ascii_test, spells_every_character_outside_ascii_as_an_escape) {
  struct Case {
    const char* name;
    std::string input;
    std::string expected;
  };
  const Case cases[] = {
      {"ascii stays as it is", R"({"nom":"T2 \"Sete\"","x":[1.5,null]})",
       R"({"nom":"T2 \"Sete\"","x":[1.5,null]})"},
      {"empty text", "", ""},
      {"two-byte character", "\"Caf\xC3\xA9\"", R"("Caf\u00e9")"},
      {"three-byte character", "\"a\xE2\x80\x94z\"", R"("a\u2014z")"},
      {"largest three-byte character", "\"\xEF\xBF\xBF\"", R"("\uffff")"},
      {"four-byte character as a surrogate pair", "\"\xF0\x9F\x98\x80\"", R"("\ud83d\ude00")"},
      {"largest code point", "\"\xF4\x8F\xBF\xBF\"", R"("\udbff\udfff")"},
      {"characters side by side", "\"\xC3\xA9\xC3\xA8\"", R"("\u00e9\u00e8")"},
      {"long ascii run then a character", "\"" + std::string(40, 'a') + "\xC2\xB2\"",
       "\"" + std::string(40, 'a') + R"(\u00b2")"},
      {"stray continuation byte", "\"\x80x\"", R"("\ufffdx")"},
      {"missing continuation byte", "\"\xC3x\"", R"("\ufffdx")"},
      {"cut off at the end", "\"\xE2\x80", R"("\ufffd\ufffd)"},
      {"overlong form", "\"\xC0\xAF\"", R"("\ufffd\ufffd")"},
      {"encoded surrogate", "\"\xED\xA0\x80\"", R"("\ufffd\ufffd\ufffd")"},
      {"above the last code point", "\"\xF4\x90\x80\x80\"", R"("\ufffd\ufffd\ufffd\ufffd")"},
      {"runs between characters of every width",
       "\"a\xC3\xA9"
       "bc\xF0\x9F\x98\x80"
       "d\x80\xE2\x80\x94\"",
       R"("a\u00e9bc\ud83d\ude00d\ufffd\u2014")"},
      {"character first and last", "\xC3\xA9[1]\xC3\xA8", R"(\u00e9[1]\u00e8)"},
  };
  for (const Case& c : cases) {
    // Names the failing case in the message, since every case shares one EXPECT.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ascii_json_text(c.input), c.expected);
  }
}

// A reply is tens of megabytes: with room in its buffer it is rewritten
// there, not in a second one.
TEST(json_ascii_test, rewrites_the_text_in_its_own_buffer) {
  std::string text = "[\"" + std::string(1000, 'a') + "\xC3\xA9" + std::string(1000, 'b') + "\"]";
  // The one two-byte character grows to six bytes, four more than before, so 64 spare bytes leave
  // room for the rewrite.
  text.reserve(text.size() + 64);
  // Taken before the move, because afterwards only the returned string can be compared with this
  // address.
  const char* buffer = text.data();
  const std::string expected =
      "[\"" + std::string(1000, 'a') + R"(\u00e9)" + std::string(1000, 'b') + "\"]";
  std::string ascii = ascii_json_text(std::move(text));
  EXPECT_EQ(ascii, expected);
  EXPECT_EQ(ascii.data(), buffer);
}

TEST(json_ascii_test, conformance_texts_read_back_to_the_same_value) {
  HV_SKIP_WITHOUT_JSON_TEST_SUITE();
  int checked = 0;
  for (const fs::path& path : test::json_test_suite_files(test::json_test_suite_dir(), "y_")) {
    SCOPED_TRACE(path.filename().string());
    std::string text = test::read_suite_file(path);
    std::string ascii = ascii_json_text(text);
    // Every byte of the rewritten text must be ASCII, whatever the file held.
    EXPECT_TRUE(std::all_of(ascii.begin(), ascii.end(),
                            [](char c) { return static_cast<unsigned char>(c) < 0x80; }));
    Result<Value> original = parse(text);
    Result<Value> rewritten = parse(ascii);
    ASSERT_TRUE(original) << original.error();
    ASSERT_TRUE(rewritten) << rewritten.error();
    // The values are compared through their compact text, so key order and number kinds must match
    // as well as content.
    EXPECT_EQ(write_compact(*rewritten), write_compact(*original));
    ++checked;
  }
  // Keeps a wrong folder that holds few y_ files from passing with almost nothing checked.
  EXPECT_GT(checked, 90);
}

}  // namespace
}  // namespace hv::json
