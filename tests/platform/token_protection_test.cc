/*
 * Tests protect_token and unprotect_token, each test with its own temporary HOME. Protecting a
 * non-empty token makes a 32-byte key file once, with private modes, and gives a prefixed text
 * that reads back to the token. A fresh nonce each time makes two protections of one token differ.
 * Reading never makes a key: it passes unprefixed values through and gives the empty token for
 * damaged values or a missing or wrong key. The key folder follows an absolute XDG_CONFIG_HOME,
 * else HOME's .config, else the current folder.
 */
#include "platform/token_protection.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/temp_home.h"

namespace hv {
namespace {

using test::path_exists;
using test::path_mode;
using test::read_file;
using test::TempHome;

// The key folder and key file that the tests inspect, under the TempHome's config folder.
std::string key_dir(const TempHome& home) { return home.config_home() + "/halvemont-desktop"; }
std::string key_path(const TempHome& home) { return key_dir(home) + "/token.key"; }

// A failed protection is recorded as a test failure and the empty string is returned, so the case
// goes on instead of dereferencing an empty result.
std::string protect_or_die(std::string_view plain) {
  Result<std::string> stored = protect_token(plain);
  EXPECT_TRUE(stored.has_value()) << stored.error();
  return stored.has_value() ? *stored : std::string();
}

TEST(token_protection_test, round_trips_without_the_plain_token) {
  TempHome home;
  // The last case begins like a protected value but is plain text, and protecting it must still
  // round-trip.
  const std::pair<const char*, std::string> cases[] = {
      {"ascii", "hd_live_3f9a1c7e"},
      {"one byte", "x"},
      {"utf8", "jeton-\xc3\xa9t\xc3\xa9-\xe2\x82\xac"},
      {"long", std::string(2000, 'k')},
      {"looks protected", "protected:v1:AAAA"},
  };
  for (const auto& [name, plain] : cases) {
    SCOPED_TRACE(name);
    std::string stored = protect_or_die(plain);
    EXPECT_TRUE(stored.starts_with(protected_token_prefix));
    // A one-byte token may show up in base64 by chance; a longer one may not.
    if (plain.size() >= 8) {
      EXPECT_EQ(stored.find(plain), std::string::npos);
    }
    EXPECT_EQ(unprotect_token(stored), plain);
  }
}

TEST(token_protection_test, each_protection_uses_a_fresh_nonce) {
  TempHome home;
  std::string a = protect_or_die("same-token");
  std::string b = protect_or_die("same-token");
  // The same token protected twice gives different texts because the nonce differs, yet both read
  // back alike.
  EXPECT_NE(a, b);
  EXPECT_EQ(unprotect_token(a), unprotect_token(b));
}

TEST(token_protection_test, empty_token_is_stored_empty_and_makes_no_key) {
  TempHome home;
  EXPECT_EQ(protect_or_die(""), "");
  EXPECT_EQ(unprotect_token(""), "");
  // Not even the config folder is made for an empty token.
  EXPECT_FALSE(path_exists(home.config_home()));
}

TEST(token_protection_test, key_is_private_and_made_once) {
  TempHome home;
  protect_or_die("t");
  EXPECT_EQ(path_mode(key_dir(home)), 0700);
  EXPECT_EQ(path_mode(key_path(home)), 0600);
  std::optional<std::string> key = read_file(key_path(home));
  ASSERT_TRUE(key.has_value());
  // The key holds 32 raw bytes.
  EXPECT_EQ(key->size(), 32u);
  protect_or_die("u");
  EXPECT_EQ(read_file(key_path(home)), key) << "a second protection reuses the key";
  int entries = 0;
  // Counts every entry in the key folder.
  for (const auto& e : std::filesystem::directory_iterator(key_dir(home))) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 1) << "no temporary key file is left behind";
}

TEST(token_protection_test, key_folder_follows_home_without_absolute_xdg) {
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"xdg unset", std::nullopt}, {"xdg empty", ""}, {"xdg relative", "conf"}};
  for (const auto& [name, xdg] : cases) {
    SCOPED_TRACE(name);
    // Made inside the loop so that each case starts from a fresh HOME, and XDG_CONFIG_HOME is then
    // set or unset for the case.
    TempHome home;
    test::set_env("XDG_CONFIG_HOME", xdg);
    std::string stored = protect_or_die("t");
    EXPECT_TRUE(path_exists(home.home() + "/.config/halvemont-desktop/token.key"));
    EXPECT_EQ(unprotect_token(stored), "t");
  }
}

// Without an absolute HOME or XDG_CONFIG_HOME the data folder is found from
// the current folder; the key is found the same way, beside it.
TEST(token_protection_test, key_folder_follows_the_current_folder_without_an_absolute_home) {
  // The expected key paths are relative to the current folder that the CurrentFolder guard
  // selects. An unset HOME gives "./.config" and an empty one gives ".config".
  const struct {
    const char* name;
    std::optional<std::string> home;
    const char* key;
  } cases[] = {
      {"home unset", std::nullopt, "./.config/halvemont-desktop/token.key"},
      {"home empty", "", ".config/halvemont-desktop/token.key"},
      {"home relative", "somewhere", "somewhere/.config/halvemont-desktop/token.key"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempHome home;
    test::CurrentFolder inside(home.root());
    test::set_env("XDG_CONFIG_HOME", std::nullopt);
    test::set_env("HOME", c.home);
    std::string stored = protect_or_die("t");
    EXPECT_EQ(path_mode(c.key), 0600);
    EXPECT_EQ(unprotect_token(stored), "t");
    std::optional<std::string> key = read_file(c.key);
    protect_or_die("u");
    EXPECT_EQ(read_file(c.key), key) << "the key is made once";
  }
}

TEST(token_protection_test, refuses_when_the_key_folder_cannot_be_made) {
  TempHome home;
  // A regular file where the config folder belongs makes creating the key folder fail, and the
  // error is the system's text for that failure.
  test::write_file(home.config_home(), "a file where the folder should be");
  Result<std::string> stored = protect_token("t");
  ASSERT_FALSE(stored.has_value());
  EXPECT_EQ(stored.error(), "Not a directory");
}

TEST(token_protection_test, plain_values_pass_through) {
  TempHome home;
  // Another version tag, the tag without its closing colon and padded text are not protected
  // values, so they come back unchanged.
  for (const char* plain : {"hd_live_3f9a", "protected:v2:AAAA", "protected:v1", " padded "}) {
    SCOPED_TRACE(plain);
    EXPECT_EQ(unprotect_token(plain), plain);
  }
  EXPECT_FALSE(path_exists(home.config_home())) << "reading a plain value makes no key";
}

TEST(token_protection_test, damaged_values_give_the_empty_token) {
  TempHome home;
  std::string good = protect_or_die("hd_live_3f9a");
  std::string flipped = good;
  // Changes one base64 character near the end, so the decoded bytes no longer match what was
  // protected.
  flipped[flipped.size() - 3] = flipped[flipped.size() - 3] == 'A' ? 'B' : 'A';
  // Every case carries the prefix yet cannot be opened, and each must give "".
  const std::pair<const char*, std::string> cases[] = {
      {"prefix only", "protected:v1:"},
      {"not base64", "protected:v1:!!!!"},
      {"too short to hold a nonce", "protected:v1:AAAA"},
      {"truncated", good.substr(0, good.size() - 4)},
      {"one character changed", flipped},
      {"trailing garbage", good + "#"},
  };
  for (const auto& [name, stored] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(unprotect_token(stored), "");
  }
}

TEST(token_protection_test, another_key_or_no_key_gives_the_empty_token) {
  TempHome home;
  std::string stored = protect_or_die("hd_live_3f9a");
  std::string own_key = *read_file(key_path(home));

  // A different key of the right size still opens nothing.
  test::write_file(key_path(home), std::string(32, '\x5a'));
  EXPECT_EQ(unprotect_token(stored), "");

  std::filesystem::remove(key_path(home));
  EXPECT_EQ(unprotect_token(stored), "");
  EXPECT_FALSE(path_exists(key_path(home))) << "reading never makes a key";

  // Putting the original key back makes the stored value readable again.
  test::write_file(key_path(home), own_key);
  EXPECT_EQ(unprotect_token(stored), "hd_live_3f9a");
}

TEST(token_protection_test, a_key_file_of_the_wrong_size_is_not_replaced) {
  TempHome home;
  std::string stored = protect_or_die("t");
  // A key file of the wrong size is refused with an error and left as found, and the earlier value
  // can no longer be read.
  test::write_file(key_path(home), "short");
  Result<std::string> again = protect_token("t");
  ASSERT_FALSE(again.has_value());
  EXPECT_EQ(again.error(), "Invalid argument");
  EXPECT_EQ(read_file(key_path(home)), "short");
  EXPECT_EQ(unprotect_token(stored), "");
}

}  // namespace
}  // namespace hv
