#pragma once

// UTF-8 texts of the shared code as the UTF-16 texts of Windows' wide
// functions, and back.

#include "runtime/core/utf8.hpp"

#include <string>
#include <string_view>

namespace bridge::desktop {

inline std::wstring wide_text(std::string_view text) {
  const std::u16string utf16 = utf8::to_utf16(text);
  return {utf16.begin(), utf16.end()};
}

inline std::string utf8_text(std::wstring_view text) {
  return utf8::from_utf16(std::u16string(text.begin(), text.end()));
}

}  // namespace bridge::desktop
