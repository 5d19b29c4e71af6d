#pragma once

// An estimate of the JSON text that records take, so that a writer sizes its
// buffer once instead of growing it by doubling through megabytes: every
// text's length, room for the widest value of each other kind, and around
// each member and record the room its form needs for keys' quotes,
// separators and indent.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "records/record_fields.h"

namespace hv {

// The bytes a form writes around each member beyond its key and value, and
// around each record or list.
struct TextRoom {
  size_t member;
  size_t record;
};

inline constexpr TextRoom kPrettyTextRoom{12, 12};
inline constexpr TextRoom kCompactTextRoom{4, 2};

inline size_t estimated_text_size(const std::string& text, TextRoom) { return text.size() + 2; }
inline size_t estimated_text_size(double, TextRoom) { return 24; }
inline size_t estimated_text_size(std::uint32_t, TextRoom) { return 10; }
inline size_t estimated_text_size(std::int32_t, TextRoom) { return 11; }
inline size_t estimated_text_size(bool, TextRoom) { return 5; }

template <TabledRecord R>
size_t estimated_text_size(const std::vector<R>& list, TextRoom room);

template <TabledRecord R>
size_t estimated_text_size(const R& record, TextRoom room) {
  size_t n = room.record;
  for_each_field<R>([&](auto row) {
    n += room.member + row.key.size() + estimated_text_size(record.*row.member, room);
  });
  return n;
}

template <TabledRecord R>
size_t estimated_text_size(const std::vector<R>& list, TextRoom room) {
  size_t n = room.record;
  for (const R& r : list) n += estimated_text_size(r, room);
  return n;
}

}  // namespace hv
