#include "platform/token_protection.h"

#include <sodium.h>

#include <array>
#include <cerrno>
#include <optional>
#include <vector>

#include "platform/env.h"
#include "platform/fs.h"
#include "platform/unicode.h"

namespace hv {

namespace {

constexpr size_t key_size = crypto_secretbox_KEYBYTES;
constexpr size_t nonce_size = crypto_secretbox_NONCEBYTES;
constexpr size_t mac_size = crypto_secretbox_MACBYTES;

// The user's key; wiped from memory whenever a copy goes away.
struct SecretKey {
  std::array<unsigned char, key_size> bytes{};
  SecretKey() = default;
  SecretKey(const SecretKey&) = default;
  SecretKey& operator=(const SecretKey&) = default;
  ~SecretKey() { sodium_memzero(bytes.data(), bytes.size()); }
};

enum class KeyUse { open_only, create_if_missing };

// The folder of the key, never inside the data folder. A relative
// XDG_CONFIG_HOME is ignored, as the XDG rules ask. Otherwise the base is the
// one the data folder takes: HOME, or the current folder without it, so that
// a run without HOME keeps its key beside its data instead of failing every
// save while a token is set.
std::string key_dir() {
  std::optional<std::string> xdg = env_text("XDG_CONFIG_HOME");
  if (xdg && xdg->starts_with('/')) return fs::join_path(*xdg, "halvemont-desktop");
  std::string home = env_text("HOME").value_or(".");
  return fs::join_path(fs::join_path(home, ".config"), "halvemont-desktop");
}

Result<SecretKey> read_key(const std::string& path) {
  Result<std::string> bytes = fs::read_file(path);
  if (!bytes) return fail(bytes.error());
  SecretKey key;
  bool fits = bytes->size() == key_size;
  if (fits) std::copy(bytes->begin(), bytes->end(), key.bytes.begin());
  sodium_memzero(bytes->data(), bytes->size());
  if (!fits) return fail(fs::error_text(EINVAL));
  return key;
}

std::string random_hex(size_t n) {
  std::vector<unsigned char> raw(n);
  randombytes_buf(raw.data(), raw.size());
  std::string hex(n * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), raw.data(), raw.size());
  hex.pop_back();
  return hex;
}

// Makes the key under a private temporary name and only then gives it its
// final name, which never replaces a key: two processes that race end up
// using the same key, the one whose name was set first.
Result<SecretKey> create_key(const std::string& dir, const std::string& path) {
  if (Status made = fs::create_dirs(dir, fs::private_dir_mode); !made) return fail(made.error());
  SecretKey key;
  randombytes_buf(key.bytes.data(), key.bytes.size());
  std::string tmp = fs::join_path(dir, "token.key.tmp-" + random_hex(8));
  std::string_view bytes(reinterpret_cast<const char*>(key.bytes.data()), key.bytes.size());
  std::optional<fs::ReplaceFailure> failed = fs::replace_file(
      {.temp_path = tmp, .final_path = path, .existing = fs::Existing::keep}, bytes);
  // Once it has its name the key is the key, its folder flushed or not.
  if (!failed || failed->step == fs::ReplaceStep::flush_folder) return key;
  (void)fs::remove_file(tmp);
  if (failed->step == fs::ReplaceStep::rename) {
    if (Result<SecretKey> theirs = read_key(path)) return theirs;
  }
  return fail(failed->text);
}

Result<SecretKey> user_key(KeyUse use) {
  if (sodium_init() < 0) return fail(fs::error_text(EIO));
  std::string dir = key_dir();
  std::string path = fs::join_path(dir, "token.key");
  if (use == KeyUse::open_only || fs::exists(path)) return read_key(path);
  return create_key(dir, path);
}

}  // namespace

Result<std::string> protect_token(std::string_view plain) {
  if (plain.empty()) return std::string();
  Result<SecretKey> key = user_key(KeyUse::create_if_missing);
  if (!key) return fail(key.error());
  std::vector<unsigned char> sealed(nonce_size + mac_size + plain.size());
  randombytes_buf(sealed.data(), nonce_size);
  crypto_secretbox_easy(sealed.data() + nonce_size,
                        reinterpret_cast<const unsigned char*>(plain.data()), plain.size(),
                        sealed.data(), key->bytes.data());
  std::string text(sodium_base64_ENCODED_LEN(sealed.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), sealed.data(), sealed.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  text.resize(text.size() - 1);  // the terminating NUL
  return std::string(protected_token_prefix) + text;
}

std::string unprotect_token(std::string_view stored) {
  if (!stored.starts_with(protected_token_prefix)) return std::string(stored);
  std::string_view text = stored.substr(protected_token_prefix.size());
  if (sodium_init() < 0) return {};
  std::vector<unsigned char> sealed(text.size() / 4 * 3 + 3);
  size_t sealed_size = 0;
  const char* end = nullptr;
  if (sodium_base642bin(sealed.data(), sealed.size(), text.data(), text.size(), nullptr,
                        &sealed_size, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size() || sealed_size < nonce_size + mac_size) {
    return {};
  }
  Result<SecretKey> key = user_key(KeyUse::open_only);
  if (!key) return {};
  std::string plain(sealed_size - nonce_size - mac_size, '\0');
  if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                 sealed.data() + nonce_size, sealed_size - nonce_size,
                                 sealed.data(), key->bytes.data()) != 0) {
    return {};
  }
  // Only a key holder could seal something that is not text; refuse it all
  // the same rather than hand the rest of the program bytes it cannot carry.
  if (!is_valid_utf8(plain)) return {};
  return plain;
}

}  // namespace hv
