#pragma once

#include <string>
#include <utility>
#include <variant>

namespace hv {

// The failure half of a Result: one message text, as it will reach the page.
struct Failure {
  std::string text;
};

// Makes a failure that converts to any Result<T>.
inline Failure fail(std::string text) { return Failure{std::move(text)}; }

// Either a value or a failure text. The member names follow std::expected so
// that a later standard can replace this class with a using-declaration.
template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : data_(std::in_place_index<0>, std::move(value)) {}
  Result(Failure failure) : data_(std::in_place_index<1>, std::move(failure.text)) {}

  bool has_value() const { return data_.index() == 0; }
  explicit operator bool() const { return has_value(); }

  T& value() & { return std::get<0>(data_); }
  const T& value() const& { return std::get<0>(data_); }
  T&& value() && { return std::get<0>(std::move(data_)); }

  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  const std::string& error() const& { return std::get<1>(data_); }
  std::string&& error() && { return std::get<1>(std::move(data_)); }

 private:
  std::variant<T, std::string> data_;
};

// A result that carries no value: success, or a failure text.
template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Failure failure) : failed_(true), error_(std::move(failure.text)) {}

  bool has_value() const { return !failed_; }
  explicit operator bool() const { return has_value(); }
  const std::string& error() const& { return error_; }
  std::string&& error() && { return std::move(error_); }

 private:
  bool failed_ = false;
  std::string error_;
};

using Status = Result<void>;

}  // namespace hv
