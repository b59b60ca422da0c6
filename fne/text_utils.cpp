#include "fne/text_utils.hpp"

#include "runtime/core/unicode.hpp"
#include "runtime/core/utf8.hpp"
#include "runtime/core/values.hpp"

namespace bridge::fne {

namespace {
bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0U) == 0x80U; }

// Every run of Unicode white space (U+00A0 included) becomes one blank.
std::string collapse_spaces(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  bool in_space = false;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t start = i;
    const char32_t c = utf8::next(text, i);
    const bool space =
        c != utf8::kInvalid && (unicode::is_white_space(c) || (c >= 0x1C && c <= 0x1F));
    if (space) {
      if (!in_space) out.push_back(' ');
    } else {
      out.append(text, start, i - start);
    }
    in_space = space;
  }
  return out;
}

bool is_c_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Length of a line-break tag at `at` (<br>, <br/>, <BR />, blanks before the
// slash), 0 when there is none. Mixed case ("<Br>") is an ordinary tag.
std::size_t line_break_tag(std::string_view text, std::size_t at) {
  const std::string_view rest = text.substr(at);
  if (rest.size() < 4 || rest[0] != '<') return 0;
  const std::string_view name = rest.substr(1, 2);
  if (name != "br" && name != "BR") return 0;
  std::size_t i = 3;
  while (i < rest.size() && is_c_space(rest[i])) ++i;
  if (i < rest.size() && rest[i] == '/') ++i;
  return i < rest.size() && rest[i] == '>' ? i + 1 : 0;
}

// Line-break tags become a blank, every other tag from "<" to the next ">"
// disappears, and CR or LF become a blank, in that order.
std::string strip_markup(std::string_view text) {
  std::string spaced;
  spaced.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (const std::size_t length = line_break_tag(text, i)) {
      spaced += ' ';
      i += length;
    } else {
      spaced += text[i++];
    }
  }
  std::string out;
  out.reserve(spaced.size());
  for (std::size_t i = 0; i < spaced.size();) {
    const std::size_t close = spaced[i] == '<' ? spaced.find('>', i) : std::string::npos;
    if (close != std::string::npos) {
      i = close + 1;
      continue;
    }
    const char c = spaced[i++];
    out += c == '\r' || c == '\n' ? ' ' : c;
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
  std::string out = trim(collapse_spaces(strip_markup(to_text(text))));
  if (max_len && code_point_count(out) > *max_len) {
    const std::size_t keep = *max_len >= 3 ? *max_len - 3 : 0;
    out = first_code_points(out, keep) + "...";
  }
  return out;
}

}  // namespace bridge::fne
