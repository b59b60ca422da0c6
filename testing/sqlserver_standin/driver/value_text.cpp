/*
 * Converts text between UTF-8 and UTF-16, formats numbers, and parses and formats dates, with no
 * shared state. Malformed UTF-8 or UTF-16 is replaced by U+FFFD rather than reported, while a date
 * that does not parse gives an empty optional. Dates pass through DateTimeParts: parse_datetime
 * checks and fills it, and three formatters write it out, one of them in the T form used for
 * binding.
 */
#include "testing/sqlserver_standin/driver/value_text.hpp"

#include <fmt/format.h>

#include <charconv>
#include <cmath>

namespace standin::odbc {

std::u16string utf8_to_utf16(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    char32_t cp = 0xFFFD;
    size_t len = 1;
    if (c < 0x80) {
      cp = c;
    } else {
      // The lead byte tells how many continuation bytes follow, with -1 for a byte that cannot
      // start a sequence. A sequence that fails a check yields one U+FFFD and moves on by a single
      // byte, so the bytes after it are tried afresh.
      int extra = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
      if (extra > 0 && i + extra < s.size()) {
        char32_t v = c & (0x3F >> extra);
        bool ok = true;
        for (int k = 1; ok && k <= extra; ++k) {
          auto cc = static_cast<unsigned char>(s[i + k]);
          ok = (cc & 0xC0) == 0x80;
          v = (v << 6) | (cc & 0x3F);
        }
        // The minimum per length rejects overlong forms, such as 0xC0 0x80 for zero; surrogates
        // and values above 0x10FFFF fail too.
        static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        if (ok && v >= kMin[extra] && v <= 0x10FFFF && (v < 0xD800 || v > 0xDFFF)) {
          cp = v;
          len = extra + 1;
        }
      }
    }
    if (cp >= 0x10000) {
      // For U+1F600 this leaves 0xF600, whose upper bits give 0xD83D and lower ten 0xDE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += len;
  }
  return out;
}

std::string utf16_to_utf8(std::u16string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    char32_t cp = s[i];
    // Joins a high and a low surrogate and skips the second; one without its partner becomes
    // U+FFFD in the next branch.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
        s[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

std::string format_decimal(double value, int scale) {
  if (scale < 0) scale = 0;
  // Start from the shortest text that reads back as the stored double (what
  // was written: 2.675, not 2.67499999...), then round half away from zero
  // at the scale, as SQL Server does when it converts to DECIMAL(p, s).
  char buffer[400];
  auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::fixed);
  if (ec != std::errc()) return fmt::format("{:.{}f}", value, scale);
  std::string digits(buffer, end);
  size_t dot = digits.find('.');
  std::string whole = digits.substr(0, dot);
  std::string fraction = dot == std::string::npos ? "" : digits.substr(dot + 1);
  // For 2.675 at scale 2, whole is "2", fraction is "675" and its third digit rounds up, so "267"
  // becomes "268" and then 2.68.
  bool round_up = fraction.size() > static_cast<size_t>(scale) && fraction[scale] >= '5';
  fraction.resize(scale, '0');
  std::string number = whole + fraction;
  if (round_up) {
    int i = static_cast<int>(number.size()) - 1;
    for (; i >= 0 && number[i] == '9'; --i) number[i] = '0';
    // All digits were 9: 9.995 at scale 2 goes from "999" to "000" and gains a leading 1, giving
    // 10.00.
    if (i < 0) {
      number.insert(number.begin(), '1');
    } else {
      ++number[i];
    }
  }
  std::string text = number.substr(0, number.size() - scale);
  if (scale > 0) text += "." + number.substr(number.size() - scale);
  // Drops the minus sign when rounding leaves zero, so -0.004 at scale 2 gives 0.00.
  bool zero = number.find_first_not_of('0') == std::string::npos;
  return (value < 0 && !zero ? "-" : "") + text;
}

std::string format_float(double value) { return fmt::format("{}", value); }

namespace {

bool digits(std::string_view s, size_t pos, size_t n, int& out) {
  if (pos + n > s.size()) return false;
  out = 0;
  for (size_t i = pos; i < pos + n; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    out = out * 10 + (s[i] - '0');
  }
  return true;
}

int days_in_month(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : kDays[m - 1];
}

}  // namespace

std::optional<DateTimeParts> parse_datetime(std::string_view s) {
  DateTimeParts p;
  // digits checks its own bounds, but s[4] and s[7] do not, so the size test has to come before
  // them.
  if (!digits(s, 0, 4, p.year) || s.size() < 10 || s[4] != '-' || !digits(s, 5, 2, p.month) ||
      s[7] != '-' || !digits(s, 8, 2, p.day))
    return std::nullopt;
  // The month is checked first because days_in_month indexes its table with it.
  if (p.month < 1 || p.month > 12 || p.day < 1 || p.day > days_in_month(p.year, p.month))
    return std::nullopt;
  size_t i = 10;
  if (i < s.size()) {
    if ((s[i] != ' ' && s[i] != 'T') || !digits(s, i + 1, 2, p.hour) || i + 3 >= s.size() ||
        s[i + 3] != ':' || !digits(s, i + 4, 2, p.minute))
      return std::nullopt;
    i += 6;
    if (i < s.size() && s[i] == ':') {
      if (!digits(s, i + 1, 2, p.second)) return std::nullopt;
      i += 3;
      if (i < s.size() && s[i] == '.') {
        // ".123" gives 123000000. After nine digits scale reaches 0 and further digits add
        // nothing.
        int scale = 100000000;
        for (++i; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
          p.nanos += (s[i] - '0') * scale;
          scale /= 10;
        }
      }
    }
    // Leftover text, such as a trailing Z, rejects the whole value. Seconds may be absent, but
    // once anything follows the date, hours and minutes may not.
    if (i != s.size() || p.hour > 23 || p.minute > 59 || p.second > 59) return std::nullopt;
  }
  return p;
}

// The division cuts to milliseconds without rounding, so .9999 is written as .999 and never
// carries into the next second.
std::string format_datetime(const DateTimeParts& p) {
  return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}.{:03}", p.year, p.month, p.day, p.hour,
                     p.minute, p.second, p.nanos / 1000000);
}

std::string format_date(const DateTimeParts& p) {
  return fmt::format("{:04}-{:02}-{:02}", p.year, p.month, p.day);
}

std::string format_iso_bind(const DateTimeParts& p) {
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}", p.year, p.month, p.day, p.hour,
                     p.minute, p.second, p.nanos / 1000000);
}

}  // namespace standin::odbc
