#include "runtime/core/utf8.hpp"

namespace bridge::utf8 {

namespace {

bool is_continuation(unsigned char byte) { return (byte & 0xC0U) == 0x80U; }

}  // namespace

char32_t next(std::string_view text, std::size_t& at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80U) {
    ++at;
    return lead;
  }
  // Length, payload of the lead byte and the range allowed for the second
  // byte, which rules out overlong forms, surrogates and values past U+10FFFF.
  std::size_t length = 0;
  unsigned low = 0x80;
  unsigned high = 0xBF;
  if (lead >= 0xC2U && lead <= 0xDFU) {
    length = 2;
  } else if (lead >= 0xE0U && lead <= 0xEFU) {
    length = 3;
    if (lead == 0xE0U) low = 0xA0;
    if (lead == 0xEDU) high = 0x9F;
  } else if (lead >= 0xF0U && lead <= 0xF4U) {
    length = 4;
    if (lead == 0xF0U) low = 0x90;
    if (lead == 0xF4U) high = 0x8F;
  } else {
    ++at;
    return kInvalid;
  }
  char32_t c = lead & (0xFFU >> (length + 1));
  for (std::size_t i = 1; i < length; ++i) {
    const std::size_t pos = at + i;
    const unsigned byte = pos < text.size() ? static_cast<unsigned char>(text[pos]) : 0;
    if (byte < low || byte > high) {
      // The longest prefix of a valid sequence counts as one error.
      at = pos;
      return kInvalid;
    }
    c = (c << 6U) | (byte & 0x3FU);
    low = 0x80;
    high = 0xBF;
  }
  at += length;
  return c;
}

char32_t previous(std::string_view text, std::size_t& end) {
  std::size_t start = end - 1;
  while (start > 0 && end - start < 4 && is_continuation(static_cast<unsigned char>(text[start]))) {
    --start;
  }
  std::size_t at = start;
  const char32_t c = next(text, at);
  if (c == kInvalid || at != end) {
    --end;
    return kInvalid;
  }
  end = start;
  return c;
}

bool is_valid(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    if (next(text, at) == kInvalid) return false;
  }
  return true;
}

void append(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0U | (c >> 6U));
    out += static_cast<char>(0x80U | (c & 0x3FU));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0U | (c >> 12U));
    out += static_cast<char>(0x80U | ((c >> 6U) & 0x3FU));
    out += static_cast<char>(0x80U | (c & 0x3FU));
  } else {
    out += static_cast<char>(0xF0U | (c >> 18U));
    out += static_cast<char>(0x80U | ((c >> 12U) & 0x3FU));
    out += static_cast<char>(0x80U | ((c >> 6U) & 0x3FU));
    out += static_cast<char>(0x80U | (c & 0x3FU));
  }
}

std::string sanitize(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const char32_t c = next(text, at);
    append(out, c == kInvalid ? kReplacement : c);
  }
  return out;
}

std::u16string to_utf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    char32_t c = next(text, at);
    if (c == kInvalid) c = kReplacement;
    if (c >= 0x10000) {
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800U + (c >> 10U));
      out += static_cast<char16_t>(0xDC00U + (c & 0x3FFU));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

void append_utf16(std::string& out, std::u16string_view text) {
  // Written in place: at most three bytes per unit (a pair takes four for two).
  const std::size_t start = out.size();
  out.resize(start + text.size() * 3);
  char* at = out.data() + start;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c < 0x80) {
      *at++ = static_cast<char>(c);
      continue;
    }
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10U) + (text[i + 1] - 0xDC00U);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = kReplacement;
    }
    if (c < 0x800) {
      *at++ = static_cast<char>(0xC0U | (c >> 6U));
    } else if (c < 0x10000) {
      *at++ = static_cast<char>(0xE0U | (c >> 12U));
      *at++ = static_cast<char>(0x80U | ((c >> 6U) & 0x3FU));
    } else {
      *at++ = static_cast<char>(0xF0U | (c >> 18U));
      *at++ = static_cast<char>(0x80U | ((c >> 12U) & 0x3FU));
      *at++ = static_cast<char>(0x80U | ((c >> 6U) & 0x3FU));
    }
    *at++ = static_cast<char>(0x80U | (c & 0x3FU));
  }
  out.resize(static_cast<std::size_t>(at - out.data()));
}

std::string from_utf16(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  append_utf16(out, text);
  return out;
}

}  // namespace bridge::utf8
