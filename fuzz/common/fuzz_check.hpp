#pragma once

// What every fuzz target shares: a property failure aborts with its reason so
// that libFuzzer keeps the input, UTF-8 checks for the text properties, and
// the choice of the inputs that also take a costly path.

#include <unicode/utf8.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>

namespace bridge::fuzz {

[[noreturn]] inline void fail(std::string_view target, std::string_view what) {
  std::fprintf(stderr, "%.*s fuzzer: %.*s\n", static_cast<int>(target.size()), target.data(),
               static_cast<int>(what.size()), what.data());
  std::abort();
}

inline bool valid_utf8(std::string_view bytes) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const auto length = static_cast<std::int32_t>(bytes.size());
  for (std::int32_t i = 0; i < length;) {
    UChar32 c = 0;
    U8_NEXT(data, i, length, c);
    if (c < 0) return false;
  }
  return true;
}

// One input in `one_in`, picked by its bytes so that a rerun takes the same
// path: for checks that cost far more than the rest of an input.
inline bool sampled(std::string_view bytes, std::size_t one_in) {
  return std::hash<std::string_view>{}(bytes) / 97 % one_in == 0;
}

inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace bridge::fuzz
