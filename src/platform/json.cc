/*
 * Keeps an Object's entries in one vector sorted by key bytes. set and find share that order
 * through lower_bound, and equality can compare the vectors directly because every vector is
 * sorted.
 */
#include "platform/json.h"

#include <algorithm>

namespace hv::json {

Object::Object(std::initializer_list<Entry> entries) {
  for (const Entry& e : entries) set(e.first, e.second);
}

void Object::set(std::string key, Value value) {
  // Keys that arrive in ascending order, such as "a", "b", "c", are appended without a search.
  if (entries_.empty() || entries_.back().first < key) {
    entries_.emplace_back(std::move(key), std::move(value));
    return;
  }
  auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                             [](const Entry& e, const std::string& k) { return e.first < k; });
  if (it != entries_.end() && it->first == key) {
    it->second = std::move(value);
    return;
  }
  // Inserting in the middle shifts every later entry, so keys that arrive out of order cost O(n)
  // each.
  entries_.emplace(it, std::move(key), std::move(value));
}

const Value* Object::find(std::string_view key) const {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                             [](const Entry& e, std::string_view k) { return e.first < k; });
  if (it != entries_.end() && it->first == key) return &it->second;
  return nullptr;
}

Value* Object::find(std::string_view key) {
  return const_cast<Value*>(static_cast<const Object*>(this)->find(key));
}

// Insertion order cannot affect equality, since both vectors are sorted by key.
bool operator==(const Object& a, const Object& b) { return a.entries_ == b.entries_; }

double Value::as_double() const {
  switch (kind()) {
    case Kind::uinteger:
      return static_cast<double>(as_uinteger());
    case Kind::integer:
      return static_cast<double>(as_integer());
    // Only floating reaches this branch correctly; any non-number kind makes std::get throw
    // std::bad_variant_access.
    default:
      return as_floating();
  }
}

}  // namespace hv::json
