#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace hv::fuzz {

// Ends the run at once when a property that must hold for every input does
// not; libFuzzer then keeps the input as a crash, and the corpus replay test
// fails on it.
inline void require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "fuzz property broken: %s\n", what);
  std::abort();
}

// The input as text.
inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// The targets, one function each over one input; each returns 0.
int json_reader(const std::uint8_t* data, std::size_t size);
int state_file(const std::uint8_t* data, std::size_t size);
int record_readers(const std::uint8_t* data, std::size_t size);
int import_backup(const std::uint8_t* data, std::size_t size);
int site_reply(const std::uint8_t* data, std::size_t size);

}  // namespace hv::fuzz

// Defines a target's function. In the libFuzzer build each target is its own
// program, compiled with HV_FUZZ_ENTRY, and the function is its entry point.
#if defined(HV_FUZZ_ENTRY)
#define HV_FUZZ_TARGET(name)                                                          \
  extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) { \
    return hv::fuzz::name(data, size);                                                \
  }                                                                                   \
  int hv::fuzz::name(const std::uint8_t* data, std::size_t size)
#else
#define HV_FUZZ_TARGET(name) int hv::fuzz::name(const std::uint8_t* data, std::size_t size)
#endif
