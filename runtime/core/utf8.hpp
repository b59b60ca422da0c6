#pragma once

// UTF-8 and UTF-16 walking and conversion, the same on every system.

#include <cstddef>
#include <string>
#include <string_view>

namespace bridge::utf8 {

inline constexpr char32_t kInvalid = 0xFFFFFFFF;
inline constexpr char32_t kReplacement = 0xFFFD;

// The code point starting at `at`, advancing `at` past it; kInvalid (and one
// byte consumed) for an ill-formed sequence: overlong forms, surrogates and
// values past U+10FFFF included.
char32_t next(std::string_view text, std::size_t& at);
// The code point ending at `end`, moving `end` to its start; kInvalid (and one
// byte back) when the bytes before `end` are not one well-formed sequence.
char32_t previous(std::string_view text, std::size_t& end);

bool is_valid(std::string_view text);
void append(std::string& out, char32_t c);

// Ill-formed input becomes U+FFFD, one per ill-formed sequence (see next())
// or unpaired surrogate.
std::u16string to_utf16(std::string_view text);
std::string sanitize(std::string_view text);
std::string from_utf16(std::u16string_view text);
// from_utf16, appended to `out`.
void append_utf16(std::string& out, std::u16string_view text);

}  // namespace bridge::utf8
