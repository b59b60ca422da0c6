#include "fne/text_utils.hpp"

#include "runtime/core/values.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>
#include <boost/regex.hpp>

namespace bridge::fne {

namespace {
bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0U) == 0x80U; }

// Every run of Unicode white space (U+00A0 included) becomes one blank.
std::string collapse_spaces(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  bool in_space = false;
  const auto* data = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  std::int32_t i = 0;
  while (i < length) {
    const std::int32_t start = i;
    UChar32 c = 0;
    U8_NEXT(data, i, length, c);
    const bool space = c >= 0 && (u_isUWhiteSpace(c) || (c >= 0x1C && c <= 0x1F));
    if (space) {
      if (!in_space) out.push_back(' ');
    } else {
      out.append(text, static_cast<std::size_t>(start), static_cast<std::size_t>(i - start));
    }
    in_space = space;
  }
  return out;
}
}  // namespace

std::size_t code_point_count(std::string_view text) {
  std::size_t count = 0;
  for (const char c : text) {
    if (!is_continuation(c)) ++count;
  }
  return count;
}

std::string first_code_points(std::string_view text, std::size_t count) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (is_continuation(text[i])) continue;
    if (seen == count) return std::string(text.substr(0, i));
    ++seen;
  }
  return std::string(text);
}

double number_or_zero(const Json& value) {
  if (value.is_null() || value.is_boolean()) return value.is_boolean() && value.get<bool>() ? 1 : 0;
  try {
    return read_number(value);
  } catch (const BridgeError&) {
    return 0;
  }
}

std::int64_t int_or_zero(const Json& value) {
  if (value.is_null()) return 0;
  try {
    return read_int(value);
  } catch (const BridgeError&) {
    return 0;
  }
}

std::string trimmed_text(const Json& value) { return trim(to_text(value)); }

std::string _clean_string(const Json& text, std::optional<std::size_t> max_len) {
  if (null_or_empty(text)) return "";
  static const boost::regex line_break(R"(<(?:br|BR)\s*/?>)");
  static const boost::regex tag("<[^>]*>");
  static const boost::regex breaks("[\r\n]");
  std::string out = boost::regex_replace(to_text(text), line_break, " ");
  out = boost::regex_replace(out, tag, "");
  out = boost::regex_replace(out, breaks, " ");
  out = trim(collapse_spaces(out));
  if (max_len && code_point_count(out) > *max_len) {
    const std::size_t keep = *max_len >= 3 ? *max_len - 3 : 0;
    out = first_code_points(out, keep) + "...";
  }
  return out;
}

}  // namespace bridge::fne
