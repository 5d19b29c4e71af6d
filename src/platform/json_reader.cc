#include "platform/json_reader.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/json_lexer.h"

namespace hv::json {

namespace {

// Deeper documents are refused so that no text can exhaust the stack of a
// later recursive walk over the value (the writers, the comparisons).
constexpr size_t kMaxDepth = 128;

// An object from its members in text order: one entry per key, the last
// occurrence winning.
Object make_object(std::vector<Object::Entry>&& entries) {
  std::stable_sort(
      entries.begin(), entries.end(),
      [](const Object::Entry& a, const Object::Entry& b) { return a.first < b.first; });
  Object object;
  object.reserve(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    // Among equal keys the stable sort keeps text order: take the last.
    if (i + 1 < entries.size() && entries[i + 1].first == entries[i].first) continue;
    object.set(std::move(entries[i].first), std::move(entries[i].second));
  }
  return object;
}

// Builds the value from the tokenizer's tokens, one frame per open container.
class ValueBuilder {
 public:
  void null() { put(Value()); }
  void boolean(bool b) { put(Value(b)); }
  void number(const Number& n) {
    switch (n.kind) {
      case NumberKind::uinteger:
        put(Value(n.u));
        return;
      case NumberKind::integer:
        put(Value(n.i));
        return;
      case NumberKind::floating:
        put(Value(n.d));
        return;
    }
  }
  void string(std::string_view s) { put(Value(std::string(s))); }
  void key(std::string_view k) { frames_.back().key.assign(k); }
  void begin_array() { frames_.push_back(Frame{}); }
  void begin_object() {
    frames_.push_back(Frame{});
    frames_.back().is_object = true;
  }
  void end_array() {
    Value v(std::move(frames_.back().items));
    frames_.pop_back();
    put(std::move(v));
  }
  void end_object() {
    Value v(make_object(std::move(frames_.back().members)));
    frames_.pop_back();
    put(std::move(v));
  }

  Value take_root() { return std::move(root_); }

 private:
  struct Frame {
    bool is_object = false;
    Array items;
    std::vector<Object::Entry> members;
    std::string key;
  };

  void put(Value v) {
    if (frames_.empty()) {
      root_ = std::move(v);
      return;
    }
    Frame& top = frames_.back();
    if (top.is_object) {
      top.members.emplace_back(std::move(top.key), std::move(v));
      top.key.clear();
    } else {
      top.items.push_back(std::move(v));
    }
  }

  std::vector<Frame> frames_;
  Value root_;
};

}  // namespace

Result<Value> parse(std::string_view text) {
  Lexer lex(text);
  if (lex.peek() == kEnd) {
    lex.fail(ErrorCode::eof_while_parsing_value);
    return fail(lex.take_error());
  }
  ValueBuilder builder;
  if (!lex.walk_value(builder, kMaxDepth)) return fail(lex.take_error());
  if (lex.peek() != kEnd) {
    lex.fail(ErrorCode::trailing_characters);
    return fail(lex.take_error());
  }
  return builder.take_root();
}

}  // namespace hv::json
