#pragma once

// The machinery of the field tables: each record's fields are listed once, in
// records/record_fields.h, as a constexpr table of rows
//
//   field("nom", &Bien::nom, Presence::required)
//
// in declared order, and every writer and reader of the record walks that
// table instead of spelling the fields again. A row holds the field's JSON
// key, the member that holds it and whether it is required; the member's type
// is the field's kind (text, number, u32, i32, boolean, or a nested record or
// list of records), and an optional field's default is the value that the
// struct's declaration gives the member.
//
// A writer walks the rows with for_each_field (declared order: the state
// file) or for_each_field_in_key_order (byte order of the key: the value
// form); a reader finds a row by key with field_position and reaches the
// member of a position with visit_field.

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

namespace hv {

// Whether a record can be read without the field. An optional field that the
// input leaves out keeps the default of the struct's declaration.
enum class Presence : std::uint8_t { optional, required };

// One row of a record's table: the JSON key, the member, the presence.
template <typename Record, typename Member>
struct Field {
  using member_type = Member;

  std::string_view key;
  Member Record::*member;
  Presence presence = Presence::optional;
};

// Builds a row; the record and member types come from the member pointer.
template <typename Record, typename Member>
constexpr Field<Record, Member> field(std::string_view key, Member Record::*member,
                                      Presence presence = Presence::optional) {
  return Field<Record, Member>{key, member, presence};
}

// The table of one record, specialised for each record in
// records/record_fields.h with two members:
//   static constexpr std::string_view name;  // "Bien", as in "struct Bien"
//   static constexpr auto fields = std::tuple{field(...), ...};  // declared order
template <typename Record>
struct RecordFields;

// True for the types that have a table (the records), false for the field
// kinds and the lists.
template <typename T>
concept TabledRecord = requires { RecordFields<T>::fields; };

// The mark that field_position gives a key that names no field of the record.
inline constexpr int kIgnoredKey = -1;

template <TabledRecord R>
inline constexpr size_t field_count =
    std::tuple_size_v<std::remove_cvref_t<decltype(RecordFields<R>::fields)>>;

// The row at a position (declared order).
template <TabledRecord R, size_t I>
inline constexpr const auto& field_at = std::get<I>(RecordFields<R>::fields);

// What the walks below hand to a visitor: the row at a position as
// compile-time constants (`row.key`, `row.member`, `row.presence`), so that a
// visitor's reads of them fold away even where it is not inlined.
template <TabledRecord R, size_t I>
struct FieldAt {
  using member_type = typename std::remove_cvref_t<decltype(field_at<R, I>)>::member_type;
  static constexpr size_t position = I;
  static constexpr std::string_view key = field_at<R, I>.key;
  static constexpr member_type R::*member = field_at<R, I>.member;
  static constexpr Presence presence = field_at<R, I>.presence;
};

// The keys in declared order.
template <TabledRecord R>
inline constexpr std::array<std::string_view, field_count<R>> field_keys =
    []<size_t... I>(std::index_sequence<I...>) {
      return std::array<std::string_view, field_count<R>>{field_at<R, I>.key...};
    }(std::make_index_sequence<field_count<R>>{});

// One bit per required position.
template <TabledRecord R>
inline constexpr std::uint32_t required_fields = []<size_t... I>(std::index_sequence<I...>) {
  return ((field_at<R, I>.presence == Presence::required ? std::uint32_t{1} << I : 0u) | ... | 0u);
}(std::make_index_sequence<field_count<R>>{});

// The positions in byte order of the key: the order of the value form.
template <TabledRecord R>
inline constexpr std::array<size_t, field_count<R>> key_order = [] {
  std::array<size_t, field_count<R>> order{};
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(),
            [](size_t a, size_t b) { return field_keys<R>[a] < field_keys<R>[b]; });
  return order;
}();

// The bits of the first `count` positions: the fields that a positional form
// of `count` elements reaches.
constexpr std::uint32_t first_fields(size_t count) {
  return count >= 32 ? ~std::uint32_t{0} : (std::uint32_t{1} << count) - 1;
}

// The first required field outside `seen`, or -1 when every one is there.
template <TabledRecord R>
constexpr int first_missing_required(std::uint32_t seen) {
  const std::uint32_t missing = required_fields<R> & ~seen;
  return missing == 0 ? -1 : std::countr_zero(missing);
}

namespace field_table_detail {

// The walks below are inlined whole into their callers, visitor included, as
// a hand-written sequence of members would be.
template <TabledRecord R, typename Visitor, size_t... I>
[[gnu::always_inline]] constexpr void visit_in_declared_order(Visitor& visit,
                                                              std::index_sequence<I...>) {
  (visit(FieldAt<R, I>{}), ...);
}

template <TabledRecord R, typename Visitor, size_t... I>
[[gnu::always_inline]] constexpr void visit_in_key_order(Visitor& visit,
                                                         std::index_sequence<I...>) {
  (visit(FieldAt<R, key_order<R>[I]>{}), ...);
}

}  // namespace field_table_detail

// Calls visit(FieldAt<R, I>{}) for each row in declared order.
template <TabledRecord R, typename Visitor>
[[gnu::always_inline]] constexpr void for_each_field(Visitor&& visit) {
  field_table_detail::visit_in_declared_order<R>(visit, std::make_index_sequence<field_count<R>>{});
}

// Calls visit(FieldAt<R, I>{}) for each row in byte order of the key.
template <TabledRecord R, typename Visitor>
[[gnu::always_inline]] constexpr void for_each_field_in_key_order(Visitor&& visit) {
  field_table_detail::visit_in_key_order<R>(visit, std::make_index_sequence<field_count<R>>{});
}

namespace field_table_detail {

// Halves [Lo, Hi) until one row is left: a few tests for any position, all
// inlined into the caller.
template <TabledRecord R, size_t Lo, size_t Hi, typename Visitor>
[[gnu::always_inline]] inline decltype(auto) visit_between(size_t position, Visitor& visit) {
  if constexpr (Hi - Lo == 1) {
    return visit(FieldAt<R, Lo>{});
  } else {
    constexpr size_t mid = Lo + (Hi - Lo) / 2;
    if (position < mid) return visit_between<R, Lo, mid>(position, visit);
    return visit_between<R, mid, Hi>(position, visit);
  }
}

}  // namespace field_table_detail

// Returns visit(FieldAt<R, position>{}); position must be below
// field_count<R> (a position from field_position or a loop over the table).
template <TabledRecord R, typename Visitor>
[[gnu::always_inline]] inline decltype(auto) visit_field(size_t position, Visitor&& visit) {
  return field_table_detail::visit_between<R, 0, field_count<R>>(position, visit);
}

// The position of the field whose key has the same bytes as key (escapes
// already decoded), or kIgnoredKey.
template <TabledRecord R>
constexpr int field_position(std::string_view key) {
  for (size_t i = 0; i < field_count<R>; ++i) {
    // Compare lengths first: most keys differ there and it skips the bytes.
    const std::string_view k = field_keys<R>[i];
    if (k.size() == key.size() && k == key) return static_cast<int>(i);
  }
  return kIgnoredKey;
}

namespace field_table_detail {

// A short text built at compile time.
struct FixedText {
  std::array<char, 64> bytes{};
  size_t size = 0;

  constexpr FixedText& append(std::string_view s) {
    for (char c : s) bytes[size++] = c;
    return *this;
  }
  constexpr FixedText& append_decimal(size_t n) {
    char digits[20];
    size_t count = 0;
    do {
      digits[count++] = static_cast<char>('0' + n % 10);
      n /= 10;
    } while (n != 0);
    while (count != 0) bytes[size++] = digits[--count];
    return *this;
  }
  constexpr std::string_view view() const { return std::string_view(bytes.data(), size); }
};

template <TabledRecord R>
inline constexpr FixedText expecting = FixedText{}.append("struct ").append(RecordFields<R>::name);

template <TabledRecord R>
inline constexpr FixedText array_length = FixedText{expecting<R>}
                                              .append(" with ")
                                              .append_decimal(field_count<R>)
                                              .append(" elements");

// Stands for any member in a brace initialiser, to count a struct's members.
struct AnyMember {
  template <typename T>
  operator T() const;
};

template <typename R, typename... Members>
constexpr size_t member_count(Members... members) {
  if constexpr (requires { R{members..., AnyMember{}}; }) {
    return member_count<R>(members..., AnyMember{});
  } else {
    return sizeof...(Members);
  }
}

template <TabledRecord R, size_t I, size_t J>
constexpr bool same_member() {
  using A = std::remove_cvref_t<decltype(field_at<R, I>)>;
  using B = std::remove_cvref_t<decltype(field_at<R, J>)>;
  if constexpr (std::is_same_v<typename A::member_type, typename B::member_type>) {
    return field_at<R, I>.member == field_at<R, J>.member;
  } else {
    return false;
  }
}

template <TabledRecord R, size_t I, size_t... J>
constexpr bool member_unique(std::index_sequence<J...>) {
  return ((I == J || !same_member<R, I, J>()) && ...);
}

template <TabledRecord R, size_t... I>
constexpr bool members_unique(std::index_sequence<I...> all) {
  return (member_unique<R, I>(all) && ...);
}

template <TabledRecord R>
constexpr bool keys_unique() {
  for (size_t a = 0; a < field_count<R>; ++a) {
    for (size_t b = a + 1; b < field_count<R>; ++b) {
      if (field_keys<R>[a] == field_keys<R>[b]) return false;
    }
  }
  return true;
}

}  // namespace field_table_detail

// The expected-kind text of a record in reading failures ("struct Bien").
template <TabledRecord R>
constexpr std::string_view expecting_text() {
  return field_table_detail::expecting<R>.view();
}

// The array-length text of a record ("struct Bien with 10 elements"), which
// completes the failure of a positional form that ends before a required field.
template <TabledRecord R>
constexpr std::string_view array_length_text() {
  return field_table_detail::array_length<R>.view();
}

// True when the table names each member of the struct exactly once, under
// distinct keys, and fits the readers' bit sets of 32 fields: what the
// static_asserts of records/record_fields.h check for every record.
template <TabledRecord R>
constexpr bool table_covers_record() {
  using namespace field_table_detail;
  return field_count<R> > 0 && field_count<R> <= 32 && member_count<R>() == field_count<R> &&
         keys_unique<R>() && members_unique<R>(std::make_index_sequence<field_count<R>>{});
}

}  // namespace hv
