/*
 * One table-driven test sets a variable to each raw value through test::set_env, where nullopt
 * unsets it. It checks read_env's state and value, and checks that env_text gives a text only for
 * the set state.
 */
#include "platform/env.h"

#include <gtest/gtest.h>

#include "support/temp_home.h"

namespace hv {
namespace {

constexpr const char* kVar = "HV_ENV_TEST_VARIABLE";

struct EnvCase {
  const char* name;
  std::optional<std::string> raw;
  EnvState state;
  std::string value;
};

TEST(env_test, tells_unset_and_not_unicode_apart_from_a_value) {
  // Bytes that are not UTF-8, such as a lone high byte or an encoded surrogate, give not_unicode
  // with an empty value, kept apart from unset; an empty text still counts as set.
  const EnvCase cases[] = {
      {"unset", std::nullopt, EnvState::unset, ""},
      {"empty", std::string(), EnvState::set, ""},
      {"ascii", std::string("/home/anne"), EnvState::set, "/home/anne"},
      {"utf8", std::string("/home/h\xc3\xa9l\xc3\xa8ne"), EnvState::set,
       "/home/h\xc3\xa9l\xc3\xa8ne"},
      {"latin1 byte", std::string("/home/h\xe9"), EnvState::not_unicode, ""},
      {"encoded surrogate", std::string("\xed\xa0\x80"), EnvState::not_unicode, ""},
  };
  for (const EnvCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::set_env(kVar, c.raw);
    EnvVar var = read_env(kVar);
    EXPECT_EQ(var.state, c.state);
    EXPECT_EQ(var.value, c.value);
    std::optional<std::string> text = env_text(kVar);
    EXPECT_EQ(text.has_value(), c.state == EnvState::set);
    if (text) {
      EXPECT_EQ(*text, c.value);
    }
  }
  // Unsets the variable so it does not reach later tests.
  test::set_env(kVar, std::nullopt);
}

}  // namespace
}  // namespace hv
