#pragma once

#include "runtime/core/json.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace bridge::fne {

// Number of code points of UTF-8 text.
std::size_t code_point_count(std::string_view text);
// The first `count` code points of UTF-8 text.
std::string first_code_points(std::string_view text, std::size_t count);

// A Sage value as a double: null or unreadable gives 0.
double number_or_zero(const Json& value);
// A Sage value as an integer: null or unreadable gives 0.
std::int64_t int_or_zero(const Json& value);
// The value as text, trimmed.
std::string trimmed_text(const Json& value);
// Plain ASCII substring test.
inline bool contains(std::string_view text, std::string_view needle) {
  return text.find(needle) != std::string_view::npos;
}
// Null or the empty text.
inline bool null_or_empty(const Json& value) {
  return value.is_null() || (value.is_string() && value.get_ref<const std::string&>().empty());
}
// A free-information label naming the tax regime (accented or not).
inline bool has_regime_label(std::string_view label) {
  return contains(label, "Regime") || contains(label, "Régime");
}

// Cleans a free-text field for the FNE service: line-break tags become blanks,
// other tags go, white space collapses, and the text is cut to `max_len`
// characters (ending in "...") when longer.
std::string _clean_string(const Json& text, std::optional<std::size_t> max_len = std::nullopt);

}  // namespace bridge::fne
