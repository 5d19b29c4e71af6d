#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace hv::json {

class Value;

// An array value: elements in their order.
using Array = std::vector<Value>;

// An object value: one entry per key, kept sorted by the key's bytes, so that
// iteration and every writer give the keys in byte order. Setting a key that
// is already present replaces its value (the last occurrence wins).
class Object {
 public:
  using Entry = std::pair<std::string, Value>;
  using const_iterator = std::vector<Entry>::const_iterator;
  using iterator = std::vector<Entry>::iterator;

  Object() = default;
  // Copies every entry, since an initializer list cannot be moved from: build
  // an object that holds large values with set() instead.
  Object(std::initializer_list<Entry> entries);

  // Sets key to value, replacing an earlier value of the same key. Appending
  // keys in ascending order costs O(1) each.
  void set(std::string key, Value value);
  const Value* find(std::string_view key) const;
  Value* find(std::string_view key);
  bool contains(std::string_view key) const { return find(key) != nullptr; }

  // Defined below Value: clang instantiates the vector's constexpr members
  // where they are used, which needs Value complete.
  size_t size() const;
  bool empty() const;
  void reserve(size_t n);
  const_iterator begin() const;
  const_iterator end() const;
  iterator begin();
  iterator end();

  friend bool operator==(const Object& a, const Object& b);

 private:
  std::vector<Entry> entries_;
};

enum class Kind { null, boolean, uinteger, integer, floating, string, array, object, compact_text };

// A value already written as compact JSON text (what write_compact would give
// for it), which the writers copy as it stands: it lets a large answer reach a
// reply without a tree being built and walked in between.
struct CompactText {
  std::string text;

  friend bool operator==(const CompactText&, const CompactText&) = default;
};

// A JSON value. Integers keep their kind: a non-negative integer is
// `uinteger` (u64), a negative one `integer` (i64); a number written with a
// fraction or an exponent, or out of both ranges, is `floating`.
class Value {
 public:
  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool b) : data_(b) {}
  template <typename I>
    requires(std::is_integral_v<I> && !std::is_same_v<I, bool> && !std::is_same_v<I, char>)
  Value(I i) {
    if constexpr (std::is_signed_v<I>) {
      if (i < 0) {
        data_ = static_cast<std::int64_t>(i);
        return;
      }
    }
    data_ = static_cast<std::uint64_t>(i);
  }
  Value(double d) : data_(d) {}
  Value(std::string s) : data_(std::move(s)) {}
  Value(std::string_view s) : data_(std::string(s)) {}
  Value(const char* s) : data_(std::string(s)) {}
  Value(Array a) : data_(std::move(a)) {}
  Value(Object o) : data_(std::move(o)) {}
  Value(CompactText t) : data_(std::move(t)) {}

  Kind kind() const { return static_cast<Kind>(data_.index()); }
  bool is_null() const { return kind() == Kind::null; }
  bool is_bool() const { return kind() == Kind::boolean; }
  bool is_uinteger() const { return kind() == Kind::uinteger; }
  bool is_integer() const { return kind() == Kind::integer; }
  bool is_floating() const { return kind() == Kind::floating; }
  bool is_number() const { return is_uinteger() || is_integer() || is_floating(); }
  bool is_string() const { return kind() == Kind::string; }
  bool is_array() const { return kind() == Kind::array; }
  bool is_object() const { return kind() == Kind::object; }
  bool is_compact_text() const { return kind() == Kind::compact_text; }

  // Accessors; each requires the matching kind.
  bool as_bool() const { return std::get<bool>(data_); }
  std::uint64_t as_uinteger() const { return std::get<std::uint64_t>(data_); }
  std::int64_t as_integer() const { return std::get<std::int64_t>(data_); }
  double as_floating() const { return std::get<double>(data_); }
  // Any number as the nearest double.
  double as_double() const;
  const std::string& as_string() const { return std::get<std::string>(data_); }
  std::string& as_string() { return std::get<std::string>(data_); }
  const Array& as_array() const { return std::get<Array>(data_); }
  Array& as_array() { return std::get<Array>(data_); }
  const Object& as_object() const { return std::get<Object>(data_); }
  Object& as_object() { return std::get<Object>(data_); }
  const CompactText& as_compact_text() const { return std::get<CompactText>(data_); }
  CompactText& as_compact_text() { return std::get<CompactText>(data_); }

  // The member under key when this is an object that holds it, else null.
  const Value* find(std::string_view key) const {
    return is_object() ? as_object().find(key) : nullptr;
  }

  friend bool operator==(const Value& a, const Value& b) { return a.data_ == b.data_; }

 private:
  std::variant<std::nullptr_t, bool, std::uint64_t, std::int64_t, double, std::string, Array,
               Object, CompactText>
      data_;
};

inline size_t Object::size() const { return entries_.size(); }
inline bool Object::empty() const { return entries_.empty(); }
inline void Object::reserve(size_t n) { entries_.reserve(n); }
inline Object::const_iterator Object::begin() const { return entries_.begin(); }
inline Object::const_iterator Object::end() const { return entries_.end(); }
inline Object::iterator Object::begin() { return entries_.begin(); }
inline Object::iterator Object::end() { return entries_.end(); }

}  // namespace hv::json
