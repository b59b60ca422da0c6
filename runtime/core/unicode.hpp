#pragma once

// The Unicode rules that need character data: white space, full case mapping,
// compatibility decomposition and strict single-byte code pages. ICU provides
// them on Linux (unicode_icu.cpp), Windows' own functions on Windows
// (unicode_windows.cpp); tests/runtime/core/unicode_cases.hpp holds the cases
// both must pass.

#include <optional>
#include <string>
#include <string_view>

namespace bridge::unicode {

// The Unicode White_Space property (U+00A0 and U+3000 are, U+200B is not).
bool is_white_space(char32_t c);

// Full, locale-independent case mapping of UTF-8 text ("ß" upper-cases to "SS").
std::string to_lower(std::string_view text);
std::string to_upper(std::string_view text);

// Compatibility decomposition (NFKD) of UTF-8 text.
std::string nfkd(std::string_view text);

enum class CodePage { Windows1252, Latin1 };

// UTF-8 text encoded in `page`; nullopt when a character has no byte there
// (no best-fit substitutes).
std::optional<std::string> encode(std::string_view text, CodePage page);

}  // namespace bridge::unicode
