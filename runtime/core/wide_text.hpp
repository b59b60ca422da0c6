#pragma once

// Windows' wide texts (UTF-16 in wchar_t) and the UTF-8 texts of the shared
// code. Windows only: elsewhere wchar_t is not UTF-16.

#include "runtime/core/utf8.hpp"

#include <string>
#include <string_view>

namespace bridge::utf8 {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "wide texts are UTF-16 on Windows only");

inline std::wstring to_wide(std::string_view text) {
  const std::u16string utf16 = to_utf16(text);
  return {utf16.begin(), utf16.end()};
}

inline std::string from_wide(std::wstring_view text) {
  return from_utf16(
      std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()));
}

}  // namespace bridge::utf8
