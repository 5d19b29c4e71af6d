/*
 * Tests the UTF-8 text helpers: trimming and blank checks by Unicode white space, lower-casing by
 * full mapping, counting and cutting by scalar values, lossy decoding, validation and word
 * splitting. Most tests are tables of named rows run under SCOPED_TRACE, so a failing row reports
 * its name. The lossy-decoding rows also pass each result back through is_valid_utf8, which ties
 * the decoder's output to the validator's rules.
 */
#include "platform/unicode.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace hv {
namespace {

// The bytes that decode_utf8_lossy is expected to put in place of each ill-formed part.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// Builds n copies of the replacement character so a row can state how many replacements it
// expects; n of zero or less gives an empty string.
std::string replacements(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out.append(kReplacement);
  return out;
}

// One row of a table-driven test: a label for the trace, the input and the expected output. The
// lower-casing and lossy-decoding tables reuse it.
struct TrimCase {
  const char* name;
  std::string input;
  std::string expected;
};

// Only leading and trailing Unicode white space goes. Zero width space and the byte order mark are
// not white space, inner runs stay, and an invalid byte ends the trim on both sides instead of
// being dropped.
TEST(unicode_test, trims_white_space_at_both_ends_only) {
  const std::vector<TrimCase> cases = {
      {"empty", "", ""},
      {"ascii spaces", "  a b  ", "a b"},
      {"tab and line feed", "\t\na\n\t", "a"},
      {"no-break space U+00A0",
       "\xC2\xA0"
       "a\xC2\xA0",
       "a"},
      {"em space U+2003",
       "\xE2\x80\x83"
       "a\xE2\x80\x83",
       "a"},
      {"ideographic space U+3000",
       "\xE3\x80\x80"
       "a\xE3\x80\x80",
       "a"},
      {"next line U+0085",
       "\xC2\x85"
       "a",
       "a"},
      {"line separator U+2028", "a\xE2\x80\xA8", "a"},
      {"inner white space kept", "a\xC2\xA0\t b", "a\xC2\xA0\t b"},
      {"zero width space U+200B is not white space",
       "\xE2\x80\x8B"
       "a\xE2\x80\x8B",
       "\xE2\x80\x8B"
       "a\xE2\x80\x8B"},
      {"byte order mark U+FEFF is not white space",
       "\xEF\xBB\xBF"
       "a",
       "\xEF\xBB\xBF"
       "a"},
      {"only white space", " \xC2\xA0\xE3\x80\x80\t", ""},
      {"accented letters kept", " Élodie ", "Élodie"},
      {"invalid byte stops the trim", " \xFF ", "\xFF"},
  };
  for (const TrimCase& c : cases) {
    // Names the row in any failure, since every row shares the one EXPECT below.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(trim_white_space(c.input), c.expected);
  }
}

// The rows mirror the trim table: input made only of white space, including the multi-byte kinds,
// is blank, while U+200B or any visible character is not.
TEST(unicode_test, blank_means_nothing_left_after_trimming) {
  EXPECT_TRUE(is_blank(""));
  EXPECT_TRUE(is_blank(" \t\n"));
  EXPECT_TRUE(is_blank("\xC2\xA0\xE2\x80\x83\xE3\x80\x80"));
  EXPECT_FALSE(is_blank("\xE2\x80\x8B"));  // U+200B
  EXPECT_FALSE(is_blank(" x "));
  EXPECT_FALSE(is_blank("."));
}

TEST(unicode_test, lower_cases_by_full_unicode_mapping) {
  const std::vector<TrimCase> cases = {
      {"ascii", "CARTE T", "carte t"},
      {"E acute", "É", "é"},
      {"mixed French", "ÇA VA À L'ÉTÉ", "ça va à l'été"},
      {"dotted capital I gives two code points", "İ", "i\xCC\x87"},
      {"sharp s stays", "ß", "ß"},
      {"already lower", "déjà", "déjà"},
      {"greek final sigma", "ΟΔΟΣ", "οδος"},
      {"emoji untouched", "\xF0\x9F\x8F\xA0 A", "\xF0\x9F\x8F\xA0 a"},
      {"empty", "", ""},
  };
  for (const TrimCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(to_lower(c.input), c.expected);
  }
}

// The four characters take 2, 4, 1 and 3 bytes, so a count or cut by bytes would disagree. For
// example, first_chars(text, 2) must end after byte 6 (2+4), not after byte 2. Asking for more
// characters than exist returns the whole text.
TEST(unicode_test, counts_and_cuts_by_scalar_values) {
  const std::string text =
      "é\xF0\x9F\x98\x80"
      "a€";  // é, U+1F600, a, €: 2+4+1+3 bytes
  EXPECT_EQ(count_chars(""), 0u);
  EXPECT_EQ(count_chars(text), 4u);
  EXPECT_EQ(first_chars(text, 0), "");
  EXPECT_EQ(first_chars(text, 1), "é");
  EXPECT_EQ(first_chars(text, 2), "é\xF0\x9F\x98\x80");
  EXPECT_EQ(first_chars(text, 3),
            "é\xF0\x9F\x98\x80"
            "a");
  EXPECT_EQ(first_chars(text, 4), text);
  EXPECT_EQ(first_chars(text, 5), text);
  EXPECT_EQ(first_chars(text, 1000), text);
}

// The rows fix how many replacements an ill-formed run yields. A sequence that starts well but is
// cut short becomes one replacement. An overlong form, a surrogate or a value above U+10FFFF gives
// one replacement per byte. U+FFFF is a noncharacter but still a scalar value, so it passes
// unchanged.
TEST(unicode_test, lossy_decoding_replaces_each_ill_formed_part) {
  const std::vector<TrimCase> cases = {
      {"valid text unchanged", "Loyer réglé \xF0\x9F\x98\x80", "Loyer réglé \xF0\x9F\x98\x80"},
      {"lone invalid byte",
       "a\xFF"
       "b",
       "a" + replacements(1) + "b"},
      {"lone continuation byte", "\x80", replacements(1)},
      {"truncated three-byte sequence at the end", "a\xE2\x82", "a" + replacements(1)},
      {"truncated four-byte sequence before ascii",
       "\xF0\x9F\x98"
       "a",
       replacements(1) + "a"},
      {"overlong two-byte slash", "\xC0\xAF", replacements(2)},
      {"overlong three-byte NUL", "\xE0\x80\x80", replacements(3)},
      {"surrogate U+D800 in UTF-8", "\xED\xA0\x80", replacements(3)},
      {"surrogate U+DFFF in UTF-8", "\xED\xBF\xBF", replacements(3)},
      {"above U+10FFFF", "\xF4\x90\x80\x80", replacements(4)},
      {"noncharacter U+FFFF is a valid scalar", "\xEF\xBF\xBF", "\xEF\xBF\xBF"},
      {"empty", "", ""},
  };
  for (const TrimCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decode_utf8_lossy(c.input), c.expected);
    // Whatever the input, the decoder's output must itself be valid UTF-8.
    EXPECT_TRUE(is_valid_utf8(decode_utf8_lossy(c.input)));
  }
}

// Boundary pairs around each limit: the last scalar and one past it, the last value below the
// surrogates and the first surrogate, and the shortest two-byte form against an overlong one.
TEST(unicode_test, validates_utf8) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"", true},
      {"plain ascii", true},
      {"é€\xF0\x9F\x98\x80", true},
      {"\xF4\x8F\xBF\xBF", true},   // U+10FFFF, the last scalar value
      {"\xF4\x90\x80\x80", false},  // one past it
      {"\xED\x9F\xBF", true},       // U+D7FF, just below the surrogates
      {"\xED\xA0\x80", false},      // U+D800, the first surrogate
      {"\xC2\x80", true},           // U+0080, the shortest two-byte form
      {"\xC1\xBF", false},          // U+007F as an overlong two-byte form
      {"\xE2\x82", false},          // truncated
      {"a\xFF", false},
  };
  for (const auto& [bytes, valid] : cases) {
    // These rows have no names, so the trace prints the bytes themselves with escapes.
    SCOPED_TRACE(testing::PrintToString(bytes));
    EXPECT_EQ(is_valid_utf8(bytes), valid);
  }
}

// Runs of any Unicode white space separate words, so leading, trailing and repeated separators
// give no empty words. A zero width space is not a separator and stays inside its word.
TEST(unicode_test, splits_words_at_runs_of_white_space) {
  using Words = std::vector<std::string_view>;
  EXPECT_EQ(split_words(""), Words{});
  EXPECT_EQ(split_words(" \t\xC2\xA0 "), Words{});
  EXPECT_EQ(split_words("loyer"), Words{"loyer"});
  EXPECT_EQ(split_words("  quel\xC2\xA0loyer \xE3\x80\x80\tce mois  "),
            (Words{"quel", "loyer", "ce", "mois"}));
  EXPECT_EQ(split_words("a\xE2\x80\x8B"
                        "b c"),
            (Words{"a\xE2\x80\x8B"
                   "b",
                   "c"}));
  EXPECT_EQ(split_words("été\nà"), (Words{"été", "à"}));
}

}  // namespace
}  // namespace hv
