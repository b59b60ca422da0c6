// SQLite implementations of the SQL Server functions the translator emits.
// Errors SQL Server would raise travel as encoded sqlite3_result_error texts
// (decode_function_error turns them back).

#include <fmt/format.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "testing/sqlserver_standin/tsql/column_types.hpp"
#include "testing/sqlserver_standin/tsql/dates.hpp"
#include "testing/sqlserver_standin/tsql/limits.hpp"
#include "testing/sqlserver_standin/tsql/tokenizer.hpp"
#include "testing/sqlserver_standin/tsql/translator.hpp"

namespace standin {

namespace {

void raise(sqlite3_context* ctx, const SqlServerError& e) {
  std::string text = encode_error(e);
  sqlite3_result_error(ctx, text.c_str(), static_cast<int>(text.size()));
}

const Session& session_of(sqlite3_context* ctx) {
  return *static_cast<const Session*>(sqlite3_user_data(ctx));
}
bool french(const Session& s) { return iequals(s.language, "French"); }

std::string text_of(sqlite3_value* v) {
  const unsigned char* p = sqlite3_value_text(v);
  return p ? std::string(reinterpret_cast<const char*>(p), sqlite3_value_bytes(v)) : std::string();
}
bool is_null(sqlite3_value* v) { return sqlite3_value_type(v) == SQLITE_NULL; }
void result_text(sqlite3_context* ctx, const std::string& s) {
  sqlite3_result_text(ctx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

// Code points of UTF-8 text (lengths and cuts count characters, not bytes).
std::u32string to_u32(std::string_view s) {
  std::u32string out;
  int32_t i = 0, n = static_cast<int32_t>(s.size());
  while (i < n) {
    UChar32 c;
    U8_NEXT(s.data(), i, n, c);
    out += static_cast<char32_t>(c < 0 ? 0xFFFD : c);
  }
  return out;
}
std::string to_u8(std::u32string_view s) {
  std::string out;
  for (char32_t c : s) {
    char buf[4];
    int32_t i = 0;
    UBool error = false;
    U8_APPEND(buf, i, 4, static_cast<UChar32>(c), error);
    if (error) continue;
    out.append(buf, static_cast<size_t>(i));
  }
  return out;
}
char32_t fold(char32_t c) {
  return static_cast<char32_t>(u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT));
}

// A stored value as a DateTime; the translator hands these functions storage forms only.
bool stored_date(sqlite3_context* ctx, sqlite3_value* v, DateTime& out) {
  auto t = parse_storage(text_of(v));
  if (!t) {
    raise(ctx, SqlServerError("22007", 241,
                              "Conversion failed when converting date and/or time from character "
                              "string."));
    return false;
  }
  out = *t;
  return true;
}
void result_like_input(sqlite3_context* ctx, const DateTime& t, bool with_time) {
  result_text(ctx, with_time ? format_datetime(t) : format_date(t));
}

// ---- arithmetic ----

bool zero_divisor(sqlite3_context* ctx, sqlite3_value* b) {
  if (sqlite3_value_double(b) != 0.0) return false;
  raise(ctx, SqlServerError("22012", 8134, "Divide by zero error encountered."));
  return true;
}

void fn_idiv(sqlite3_context* ctx, int, sqlite3_value** v) {
  if (is_null(v[0]) || is_null(v[1])) return sqlite3_result_null(ctx);
  if (zero_divisor(ctx, v[1])) return;
  sqlite3_result_int64(ctx, sqlite3_value_int64(v[0]) / sqlite3_value_int64(v[1]));
}
void fn_div(sqlite3_context* ctx, int, sqlite3_value** v) {
  if (is_null(v[0]) || is_null(v[1])) return sqlite3_result_null(ctx);
  if (zero_divisor(ctx, v[1])) return;
  sqlite3_result_double(ctx, sqlite3_value_double(v[0]) / sqlite3_value_double(v[1]));
}
// Division whose operand types were unknown when translating (parameters):
// integer division when both values are integers, as SQL Server would type them.
void fn_adiv(sqlite3_context* ctx, int argc, sqlite3_value** v) {
  if (is_null(v[0]) || is_null(v[1])) return sqlite3_result_null(ctx);
  if (sqlite3_value_numeric_type(v[0]) == SQLITE_INTEGER &&
      sqlite3_value_numeric_type(v[1]) == SQLITE_INTEGER)
    return fn_idiv(ctx, argc, v);
  fn_div(ctx, argc, v);
}
void fn_mod(sqlite3_context* ctx, int, sqlite3_value** v) {
  if (is_null(v[0]) || is_null(v[1])) return sqlite3_result_null(ctx);
  if (zero_divisor(ctx, v[1])) return;
  if (sqlite3_value_numeric_type(v[0]) == SQLITE_INTEGER &&
      sqlite3_value_numeric_type(v[1]) == SQLITE_INTEGER)
    return sqlite3_result_int64(ctx, sqlite3_value_int64(v[0]) % sqlite3_value_int64(v[1]));
  sqlite3_result_double(ctx, std::fmod(sqlite3_value_double(v[0]), sqlite3_value_double(v[1])));
}

// standin_limit(count, clause): a TOP, OFFSET or FETCH count that is a bound
// parameter is only known when the statement runs.
void fn_limit(sqlite3_context* ctx, int, sqlite3_value** v) {
  auto clause = static_cast<LimitClause>(sqlite3_value_int(v[1]));
  if (is_null(v[0]) || !limit_allowed(clause, sqlite3_value_int64(v[0])))
    return raise(ctx, limit_error(clause));
  sqlite3_result_int64(ctx, sqlite3_value_int64(v[0]));
}

// Decimal rounding on the shortest decimal text of the double, half away from
// zero like SQL Server; `truncate` drops the digits instead.
double round_decimal(double x, int places, bool truncate) {
  std::string s = fmt::format("{}", x);
  if (s.find_first_of("eE") != std::string::npos) s = fmt::format("{:.20f}", x);
  bool negative = !s.empty() && s[0] == '-';
  if (negative) s.erase(0, 1);
  size_t dot = s.find('.');
  std::string integral = dot == std::string::npos ? s : s.substr(0, dot);
  std::string fraction = dot == std::string::npos ? "" : s.substr(dot + 1);
  std::string digits = integral + fraction;
  long keep = static_cast<long>(integral.size()) + places;  // digits kept
  if (keep < 0) return 0.0;
  if (keep >= static_cast<long>(digits.size())) return x;
  bool up = !truncate && digits[static_cast<size_t>(keep)] >= '5';
  std::string kept = digits.substr(0, static_cast<size_t>(keep));
  std::string zeros(digits.size() - static_cast<size_t>(keep), '0');
  std::string result = kept + zeros;
  // Add one unit at the last kept digit.
  if (up) {
    long i = keep - 1;
    while (i >= 0 && result[static_cast<size_t>(i)] == '9') result[static_cast<size_t>(i--)] = '0';
    if (i < 0) {
      result.insert(result.begin(), '1');
      integral.insert(integral.begin(), '0');
    } else {
      ++result[static_cast<size_t>(i)];
    }
  }
  std::string text = result.substr(0, integral.size()) + "." + result.substr(integral.size());
  double out = std::strtod(text.c_str(), nullptr);
  return negative ? -out : out;
}

void fn_round(sqlite3_context* ctx, int argc, sqlite3_value** v) {
  if (is_null(v[0]) || is_null(v[1])) return sqlite3_result_null(ctx);
  int places = sqlite3_value_int(v[1]);
  bool truncate = argc > 2 && sqlite3_value_int(v[2]) != 0;
  if (sqlite3_value_numeric_type(v[0]) == SQLITE_INTEGER) {
    int64_t x = sqlite3_value_int64(v[0]);
    if (places >= 0) return sqlite3_result_int64(ctx, x);
    int64_t unit = 1;
    for (int i = 0; i < -places && unit < 1000000000000000000LL; ++i) unit *= 10;
    int64_t rest = x % unit;
    int64_t down = x - rest;
    if (!truncate && std::llabs(rest) * 2 >= unit) down += x < 0 ? -unit : unit;
    return sqlite3_result_int64(ctx, down);
  }
  sqlite3_result_double(ctx, round_decimal(sqlite3_value_double(v[0]), places, truncate));
}

void fn_floor(sqlite3_context* ctx, int, sqlite3_value** v) {
  if (is_null(v[0])) return sqlite3_result_null(ctx);
  if (sqlite3_value_numeric_type(v[0]) == SQLITE_INTEGER)
    return sqlite3_result_int64(ctx, sqlite3_value_int64(v[0]));
  sqlite3_result_double(ctx, std::floor(sqlite3_value_double(v[0])));
}
void fn_ceiling(sqlite3_context* ctx, int, sqlite3_value** v) {
  if (is_null(v[0])) return sqlite3_result_null(ctx);
  if (sqlite3_value_numeric_type(v[0]) == SQLITE_INTEGER)
    return sqlite3_result_int64(ctx, sqlite3_value_int64(v[0]));
  sqlite3_result_double(ctx, std::ceil(sqlite3_value_double(v[0])));
}

// ---- conversions ----

bool numeric_text(const std::string& s, double& out, bool integer_only) {
  const char* b = s.c_str();
  while (*b == ' ') ++b;
  char* end = nullptr;
  if (*b == '\0') return false;
  out = std::strtod(b, &end);
  while (*end == ' ') ++end;
  if (*end != '\0') return false;
  if (integer_only) {
    for (const char* p = b; p < end; ++p)
      if (*p == '.' || *p == 'e' || *p == 'E') return false;
  }
  return std::strpbrk(b, "xXnNiI") == nullptr;
}

void fn_to_int(sqlite3_context* ctx, int, sqlite3_value** v) {
  if (is_null(v[0])) return sqlite3_result_null(ctx);
  if (sqlite3_value_type(v[0]) == SQLITE_TEXT) {
    std::string s = text_of(v[0]);
    double d;
    if (!numeric_text(s, d, true))
      return raise(
          ctx, SqlServerError(
                   "22018", 245,
                   fmt::format(
                       "Conversion failed when converting the varchar value '{}' to data type int.",
                       s)));
    return sqlite3_result_int64(ctx, static_cast<int64_t>(d));
  }
  sqlite3_result_int64(ctx, static_cast<int64_t>(std::trunc(sqlite3_value_double(v[0]))));
}

// standin_to_number(x, scale): FLOAT (scale < 0) or DECIMAL rounded to scale.
void fn_to_number(sqlite3_context* ctx, int, sqlite3_value** v) {
  if (is_null(v[0])) return sqlite3_result_null(ctx);
  int scale = sqlite3_value_int(v[1]);
  double d = sqlite3_value_double(v[0]);
  if (sqlite3_value_type(v[0]) == SQLITE_TEXT && !numeric_text(text_of(v[0]), d, false))
    return raise(ctx, SqlServerError("22018", 8114,
                                     fmt::format("Error converting data type varchar to {}.",
                                                 scale < 0 ? "float" : "numeric")));
  if (scale >= 0) d = round_decimal(d, scale, false);
  sqlite3_result_double(ctx, d);
}

// standin_datetime(x, typed) / standin_date(x, typed): text is read by the
// login's DATEFORMAT; typed values (already in storage or ISO form) are not.
void to_temporal(sqlite3_context* ctx, sqlite3_value** v, DateTarget target) {
  if (is_null(v[0])) return sqlite3_result_null(ctx);
  std::string s = text_of(v[0]);
  bool typed = sqlite3_value_int(v[1]) != 0;
  try {
    if (!typed && target == DateTarget::DateTime) check_datetime_fraction(s);
    DateTime t;
    auto stored = parse_storage(s);
    if (stored && (typed || s.find('T') != std::string::npos)) {
      t = *stored;
    } else {
      t = parse_date_text(s, target, french(session_of(ctx)));
    }
    result_text(ctx, target == DateTarget::Date ? format_date(t) : format_datetime(t));
  } catch (const SqlServerError& e) {
    raise(ctx, e);
  }
}
void fn_datetime(sqlite3_context* ctx, int, sqlite3_value** v) {
  to_temporal(ctx, v, DateTarget::DateTime);
}
void fn_date(sqlite3_context* ctx, int, sqlite3_value** v) {
  to_temporal(ctx, v, DateTarget::Date);
}

std::string number_text(sqlite3_value* v, int scale) {
  if (scale >= 0) {
    double d = round_decimal(sqlite3_value_double(v), scale, false);
    std::string s = fmt::format("{:.{}f}", d, scale);
    return s == fmt::format("-{:.{}f}", 0.0, scale) ? s.substr(1) : s;
  }
  if (sqlite3_value_type(v) == SQLITE_INTEGER) return std::to_string(sqlite3_value_int64(v));
  if (sqlite3_value_type(v) == SQLITE_FLOAT) return fmt::format("{:.6g}", sqlite3_value_double(v));
  return text_of(v);
}

// Style 0, "mon dd yyyy hh:miAM": SQL Server's text for a DATETIME cast without
// a style or met by CONCAT. Month abbreviations follow the login's language.
std::string style0_text(const DateTime& t, bool fr) {
  static const char* months_en[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  static const char* months_fr[] = {"janv", "févr", "mars", "avr", "mai", "juin",
                                    "juil", "août", "sept", "oct", "nov", "déc"};
  int hour = t.hour % 12 == 0 ? 12 : t.hour % 12;
  return fmt::format("{} {:>2} {:04} {:>2}:{:02}{}", (fr ? months_fr : months_en)[t.month - 1],
                     t.day, t.year, hour, t.minute, t.hour < 12 ? "AM" : "PM");
}

// standin_text(x, style, length, scale, kind): CAST/CONVERT to text. kind 1 =
// DATETIME source, 2 = DATE source (styles 0, 20, 21, 23, 103, 120, 121 apply;
// -1 = no style); scale >= 0 formats a DECIMAL with its scale; length > 0 cuts
// to that many characters.
void fn_text(sqlite3_context* ctx, int, sqlite3_value** v) {
  if (is_null(v[0])) return sqlite3_result_null(ctx);
  int style = sqlite3_value_int(v[1]), length = sqlite3_value_int(v[2]);
  int scale = sqlite3_value_int(v[3]), kind = sqlite3_value_int(v[4]);
  std::string out;
  if (kind != 0) {
    DateTime t;
    if (!stored_date(ctx, v[0], t)) return;
    switch (style) {
      case 23:
        out = format_date(t);
        break;
      case 103:
        out = fmt::format("{:02}/{:02}/{:04}", t.day, t.month, t.year);
        break;
      case 20:
      case 120:
        out = format_datetime(t).substr(0, 19);
        break;
      case 21:
      case 121:
        out = format_datetime(t);
        break;
      default:
        // A DATE keeps its ISO text; a DATETIME takes style 0.
        out = kind == 2 ? format_date(t) : style0_text(t, french(session_of(ctx)));
    }
  } else {
    out = number_text(v[0], scale);
  }
  if (length > 0) {
    std::u32string u = to_u32(out);
    if (static_cast<int>(u.size()) > length) out = to_u8(u.substr(0, static_cast<size_t>(length)));
  }
  result_text(ctx, out);
}

// ---- text ----

// CONCAT: NULL counts as empty; decimals arrive already formatted.
void fn_concat(sqlite3_context* ctx, int argc, sqlite3_value** v) {
  std::string out;
  for (int i = 0; i < argc; ++i) {
    if (!is_null(v[i])) out += number_text(v[i], -1);
  }
  result_text(ctx, out);
}

void fn_len(sqlite3_context* ctx, int, sqlite3_value** v) {
  if (is_null(v[0])) return sqlite3_result_null(ctx);
  std::u32string u = to_u32(number_text(v[0], -1));
  while (!u.empty() && u.back() == U' ') u.pop_back();
  sqlite3_result_int64(ctx, static_cast<int64_t>(u.size()));
}

void fn_case(sqlite3_context* ctx, sqlite3_value** v, bool upper) {
  if (is_null(v[0])) return sqlite3_result_null(ctx);
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(text_of(v[0]));
  if (upper) {
    u.toUpper(icu::Locale::getRoot());
  } else {
    u.toLower(icu::Locale::getRoot());
  }
  std::string out;
  u.toUTF8String(out);
  result_text(ctx, out);
}
void fn_upper(sqlite3_context* ctx, int, sqlite3_value** v) { fn_case(ctx, v, true); }
void fn_lower(sqlite3_context* ctx, int, sqlite3_value** v) { fn_case(ctx, v, false); }

// Case-insensitive search in code points (the default collation ignores case).
size_t find_ci(const std::u32string& hay, const std::u32string& needle, size_t from) {
  if (needle.empty()) return std::u32string::npos;
  for (size_t i = from; i + needle.size() <= hay.size(); ++i) {
    size_t k = 0;
    while (k < needle.size() && fold(hay[i + k]) == fold(needle[k])) ++k;
    if (k == needle.size()) return i;
  }
  return std::u32string::npos;
}

void fn_charindex(sqlite3_context* ctx, int argc, sqlite3_value** v) {
  if (is_null(v[0]) || is_null(v[1])) return sqlite3_result_null(ctx);
  int64_t start = argc > 2 && !is_null(v[2]) ? sqlite3_value_int64(v[2]) : 1;
  std::u32string hay = to_u32(text_of(v[1]));
  size_t at =
      find_ci(hay, to_u32(text_of(v[0])), static_cast<size_t>(std::max<int64_t>(start, 1) - 1));
  sqlite3_result_int64(ctx, at == std::u32string::npos ? 0 : static_cast<int64_t>(at) + 1);
}

void fn_replace(sqlite3_context* ctx, int, sqlite3_value** v) {
  if (is_null(v[0]) || is_null(v[1]) || is_null(v[2])) return sqlite3_result_null(ctx);
  std::u32string s = to_u32(text_of(v[0])), from = to_u32(text_of(v[1])),
                 to = to_u32(text_of(v[2]));
  std::u32string out;
  size_t pos = 0;
  for (size_t at; (at = find_ci(s, from, pos)) != std::u32string::npos; pos = at + from.size())
    out += s.substr(pos, at - pos) + to;
  out += s.substr(std::min(pos, s.size()));
  result_text(ctx, to_u8(out));
}

[[noreturn]] void invalid_length(const char* fn) {
  throw SqlServerError("42000", 536,
                       fmt::format("Invalid length parameter passed to the {} function.", fn));
}

// SUBSTRING(s, start, length): characters start .. start+length-1 that exist.
std::u32string cut(const std::u32string& s, int64_t start, int64_t length) {
  int64_t first = std::max<int64_t>(start, 1), last = start + length;  // last exclusive
  if (last <= first || first > static_cast<int64_t>(s.size())) return {};
  return s.substr(
      static_cast<size_t>(first - 1),
      static_cast<size_t>(std::min<int64_t>(last, static_cast<int64_t>(s.size()) + 1) - first));
}

void fn_substring(sqlite3_context* ctx, int, sqlite3_value** v) {
  if (is_null(v[0]) || is_null(v[1]) || is_null(v[2])) return sqlite3_result_null(ctx);
  if (sqlite3_value_int64(v[2]) < 0)
    return raise(ctx, SqlServerError("42000", 537,
                                     "Invalid length parameter passed to the substring function."));
  result_text(ctx, to_u8(cut(to_u32(number_text(v[0], -1)), sqlite3_value_int64(v[1]),
                             sqlite3_value_int64(v[2]))));
}
void fn_left(sqlite3_context* ctx, int, sqlite3_value** v) {
  if (is_null(v[0]) || is_null(v[1])) return sqlite3_result_null(ctx);
  try {
    if (sqlite3_value_int64(v[1]) < 0) invalid_length("left");
  } catch (const SqlServerError& e) {
    return raise(ctx, e);
  }
  result_text(ctx, to_u8(cut(to_u32(number_text(v[0], -1)), 1, sqlite3_value_int64(v[1]))));
}
void fn_right(sqlite3_context* ctx, int, sqlite3_value** v) {
  if (is_null(v[0]) || is_null(v[1])) return sqlite3_result_null(ctx);
  int64_t n = sqlite3_value_int64(v[1]);
  if (n < 0)
    return raise(ctx, SqlServerError("42000", 536,
                                     "Invalid length parameter passed to the right function."));
  std::u32string s = to_u32(number_text(v[0], -1));
  if (n < static_cast<int64_t>(s.size())) s = s.substr(s.size() - static_cast<size_t>(n));
  result_text(ctx, to_u8(s));
}

// LIKE of the default collation: % _ [set] [^set] [a-z], case-insensitive,
// trailing blanks of the value ignored.
bool like_match(const std::u32string& s, size_t si, const std::u32string& p, size_t pi,
                char32_t escape) {
  while (pi < p.size()) {
    char32_t c = p[pi];
    if (c == escape && pi + 1 < p.size()) {
      if (si >= s.size() || fold(s[si]) != fold(p[pi + 1])) return false;
      ++si;
      pi += 2;
      continue;
    }
    if (c == U'%') {
      while (pi < p.size() && p[pi] == U'%') ++pi;
      if (pi == p.size()) return true;
      for (size_t k = si; k <= s.size(); ++k)
        if (like_match(s, k, p, pi, escape)) return true;
      return false;
    }
    if (si >= s.size()) return false;
    if (c == U'_') {
      ++si;
      ++pi;
      continue;
    }
    if (c == U'[') {
      size_t close = p.find(U']', pi + 2);
      if (close != std::u32string::npos) {
        size_t k = pi + 1;
        bool negate = p[k] == U'^';
        if (negate) ++k;
        bool found = false;
        char32_t x = fold(s[si]);
        for (; k < close; ++k) {
          if (k + 2 < close && p[k + 1] == U'-') {
            char32_t lo = fold(p[k]), hi = fold(p[k + 2]);
            if (x >= lo && x <= hi) found = true;
            k += 2;
          } else if (fold(p[k]) == x) {
            found = true;
          }
        }
        if (found == negate) return false;
        ++si;
        pi = close + 1;
        continue;
      }
    }
    if (fold(s[si]) != fold(c)) return false;
    ++si;
    ++pi;
  }
  return si == s.size();
}

void fn_like(sqlite3_context* ctx, int argc, sqlite3_value** v) {
  if (is_null(v[0]) || is_null(v[1])) return sqlite3_result_null(ctx);
  std::u32string s = to_u32(number_text(v[0], -1)), p = to_u32(text_of(v[1]));
  char32_t escape = argc > 2 && !is_null(v[2]) ? to_u32(text_of(v[2])).front() : 0;
  if (like_match(s, 0, p, 0, escape)) return sqlite3_result_int(ctx, 1);
  while (!s.empty() && s.back() == U' ') s.pop_back();
  sqlite3_result_int(ctx, like_match(s, 0, p, 0, escape) ? 1 : 0);
}

// ---- dates ----

enum class Part {
  Year,
  Quarter,
  Month,
  DayOfYear,
  Day,
  Week,
  Weekday,
  Hour,
  Minute,
  Second,
  Millisecond,
  IsoWeek
};

std::optional<Part> part_of(std::string_view name) {
  struct Entry {
    const char* names[4];
    Part part;
  };
  static const Entry entries[] = {
      {{"year", "yy", "yyyy", nullptr}, Part::Year},
      {{"quarter", "qq", "q", nullptr}, Part::Quarter},
      {{"month", "mm", "m", nullptr}, Part::Month},
      {{"dayofyear", "dy", "y", nullptr}, Part::DayOfYear},
      {{"day", "dd", "d", nullptr}, Part::Day},
      {{"week", "wk", "ww", nullptr}, Part::Week},
      {{"weekday", "dw", "w", nullptr}, Part::Weekday},
      {{"hour", "hh", nullptr, nullptr}, Part::Hour},
      {{"minute", "mi", "n", nullptr}, Part::Minute},
      {{"second", "ss", "s", nullptr}, Part::Second},
      {{"millisecond", "ms", nullptr, nullptr}, Part::Millisecond},
      {{"iso_week", "isowk", "isoww", nullptr}, Part::IsoWeek},
  };
  for (const auto& e : entries)
    for (const char* n : e.names)
      if (n && iequals(n, name)) return e.part;
  return std::nullopt;
}

bool read_part(sqlite3_context* ctx, sqlite3_value* v, Part& out) {
  auto p = part_of(text_of(v));
  if (!p) {
    raise(ctx,
          SqlServerError("42000", 155,
                         fmt::format("'{}' is not a recognized datepart option.", text_of(v))));
    return false;
  }
  out = *p;
  return true;
}

int date_first(const Session& s) { return french(s) ? 1 : 7; }

int iso_week(const DateTime& t) {
  int64_t d = days_from_civil(t.year, t.month, t.day);
  int wd = (day_of_week(t) + 6) % 7;  // Monday 0
  DateTime thursday = civil_from_days(d - wd + 3);
  int64_t jan1 = days_from_civil(thursday.year, 1, 1);
  return static_cast<int>((d - wd + 3 - jan1) / 7 + 1);
}

int64_t part_value(const Session& s, Part part, const DateTime& t) {
  int df = date_first(s) % 7;  // weekday index of the first day of the week
  switch (part) {
    case Part::Year:
      return t.year;
    case Part::Quarter:
      return (t.month - 1) / 3 + 1;
    case Part::Month:
      return t.month;
    case Part::DayOfYear:
      return days_from_civil(t.year, t.month, t.day) - days_from_civil(t.year, 1, 1) + 1;
    case Part::Day:
      return t.day;
    case Part::Weekday:
      return (day_of_week(t) - df + 7) % 7 + 1;
    case Part::Week: {
      // Week 1 holds 1 January; weeks start on DATEFIRST.
      DateTime jan1 = t;
      jan1.month = jan1.day = 1;
      int64_t offset = (day_of_week(jan1) - df + 7) % 7;
      int64_t doy = days_from_civil(t.year, t.month, t.day) - days_from_civil(t.year, 1, 1);
      return (doy + offset) / 7 + 1;
    }
    case Part::IsoWeek:
      return iso_week(t);
    case Part::Hour:
      return t.hour;
    case Part::Minute:
      return t.minute;
    case Part::Second:
      return t.second;
    case Part::Millisecond:
      return t.millisecond;
  }
  return 0;
}

void fn_datepart(sqlite3_context* ctx, int, sqlite3_value** v) {
  if (is_null(v[1])) return sqlite3_result_null(ctx);
  Part part;
  DateTime t;
  if (!read_part(ctx, v[0], part) || !stored_date(ctx, v[1], t)) return;
  sqlite3_result_int64(ctx, part_value(session_of(ctx), part, t));
}

void fn_datename(sqlite3_context* ctx, int, sqlite3_value** v) {
  if (is_null(v[1])) return sqlite3_result_null(ctx);
  Part part;
  DateTime t;
  if (!read_part(ctx, v[0], part) || !stored_date(ctx, v[1], t)) return;
  static const char* months_en[] = {"January",   "February", "March",    "April",
                                    "May",       "June",     "July",     "August",
                                    "September", "October",  "November", "December"};
  static const char* months_fr[] = {"janvier",   "février", "mars",     "avril",
                                    "mai",       "juin",    "juillet",  "août",
                                    "septembre", "octobre", "novembre", "décembre"};
  static const char* days_en[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                  "Thursday", "Friday", "Saturday"};
  static const char* days_fr[] = {"dimanche", "lundi",    "mardi", "mercredi",
                                  "jeudi",    "vendredi", "samedi"};
  bool fr = french(session_of(ctx));
  if (part == Part::Month) return result_text(ctx, (fr ? months_fr : months_en)[t.month - 1]);
  if (part == Part::Weekday) return result_text(ctx, (fr ? days_fr : days_en)[day_of_week(t)]);
  result_text(ctx, std::to_string(part_value(session_of(ctx), part, t)));
}

DateTime add_months(DateTime t, int64_t months) {
  int64_t index = t.year * 12LL + (t.month - 1) + months;
  t.year = static_cast<int>(index / 12);
  t.month = static_cast<int>(index % 12) + 1;
  t.day = std::min(t.day, days_in_month(t.year, t.month));  // 31 January + 1 month = 28/29 February
  return t;
}

void fn_dateadd(sqlite3_context* ctx, int, sqlite3_value** v) {
  if (is_null(v[1]) || is_null(v[2])) return sqlite3_result_null(ctx);
  Part part;
  DateTime t;
  if (!read_part(ctx, v[0], part) || !stored_date(ctx, v[2], t)) return;
  int64_t n = sqlite3_value_int64(v[1]);
  bool with_time = t.has_time;
  switch (part) {
    case Part::Year:
      t = add_months(t, n * 12);
      break;
    case Part::Quarter:
      t = add_months(t, n * 3);
      break;
    case Part::Month:
      t = add_months(t, n);
      break;
    default: {
      int64_t unit = part == Part::Hour          ? 3600000LL
                     : part == Part::Minute      ? 60000LL
                     : part == Part::Second      ? 1000LL
                     : part == Part::Millisecond ? 1LL
                     : part == Part::Week        ? 7 * 86400000LL
                                                 : 86400000LL;
      t = from_milliseconds(total_milliseconds(t) + n * unit);
    }
  }
  if (t.year < 1 || t.year > 9999)
    return raise(ctx, SqlServerError("22008", 517,
                                     "Adding a value to a 'datetime' column caused an overflow."));
  result_like_input(ctx, t, with_time);
}

int64_t floor_div(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// DATEDIFF counts the boundaries of `part` crossed between the two values.
void fn_datediff(sqlite3_context* ctx, int, sqlite3_value** v) {
  if (is_null(v[1]) || is_null(v[2])) return sqlite3_result_null(ctx);
  Part part;
  DateTime a, b;
  if (!read_part(ctx, v[0], part) || !stored_date(ctx, v[1], a) || !stored_date(ctx, v[2], b))
    return;
  int64_t da = days_from_civil(a.year, a.month, a.day),
          db = days_from_civil(b.year, b.month, b.day);
  int64_t r = 0;
  switch (part) {
    case Part::Year:
      r = b.year - a.year;
      break;
    case Part::Quarter:
      r = (b.year * 4 + (b.month - 1) / 3) - (a.year * 4 + (a.month - 1) / 3);
      break;
    case Part::Month:
      r = (b.year * 12 + b.month) - (a.year * 12 + a.month);
      break;
    case Part::Week:
      r = floor_div(db + 4, 7) - floor_div(da + 4, 7);
      break;  // Sunday boundaries
    case Part::Hour:
      r = floor_div(total_milliseconds(b), 3600000) - floor_div(total_milliseconds(a), 3600000);
      break;
    case Part::Minute:
      r = floor_div(total_milliseconds(b), 60000) - floor_div(total_milliseconds(a), 60000);
      break;
    case Part::Second:
      r = floor_div(total_milliseconds(b), 1000) - floor_div(total_milliseconds(a), 1000);
      break;
    case Part::Millisecond:
      r = total_milliseconds(b) - total_milliseconds(a);
      break;
    default:
      r = db - da;
  }
  sqlite3_result_int64(ctx, r);
}

void fn_eomonth(sqlite3_context* ctx, int argc, sqlite3_value** v) {
  if (is_null(v[0])) return sqlite3_result_null(ctx);
  DateTime t;
  if (!stored_date(ctx, v[0], t)) return;
  t.day = 1;
  if (argc > 1) t = add_months(t, sqlite3_value_int64(v[1]));
  t.day = days_in_month(t.year, t.month);
  result_text(ctx, format_date(t));
}

void fn_datefromparts(sqlite3_context* ctx, int, sqlite3_value** v) {
  for (int i = 0; i < 3; ++i)
    if (is_null(v[i])) return sqlite3_result_null(ctx);
  DateTime t;
  t.year = sqlite3_value_int(v[0]);
  t.month = sqlite3_value_int(v[1]);
  t.day = sqlite3_value_int(v[2]);
  if (t.year < 1 || t.year > 9999 || t.month < 1 || t.month > 12 || t.day < 1 ||
      t.day > days_in_month(t.year, t.month))
    return raise(ctx, SqlServerError("22007", 289,
                                     "Cannot construct data type date, some of the arguments have "
                                     "values which are not valid."));
  result_text(ctx, format_date(t));
}

void fn_getdate(sqlite3_context* ctx, int, sqlite3_value**) {
  const Session& s = session_of(ctx);
  if (s.clock) {
    auto t = parse_storage(*s.clock);
    if (t) return result_text(ctx, format_datetime(*t));
  }
  auto now = std::chrono::system_clock::now();
  std::time_t secs = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&secs, &local);
  DateTime t;
  t.year = local.tm_year + 1900;
  t.month = local.tm_mon + 1;
  t.day = local.tm_mday;
  t.hour = local.tm_hour;
  t.minute = local.tm_min;
  t.second = local.tm_sec;
  t.millisecond = static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  result_text(ctx, format_datetime(t));
}

// standin_type_part(declared, what) for the INFORMATION_SCHEMA views.
void fn_type_part(sqlite3_context* ctx, int, sqlite3_value** v) {
  std::string declared = text_of(v[0]), what = text_of(v[1]);
  auto t = parse_declared_type(declared);
  std::string name;
  for (char c : declared) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') break;
    name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  if (name == "integer") name = "int";
  if (name == "rowversion") name = "timestamp";
  if (what == "name") return result_text(ctx, name);
  if (!t) return sqlite3_result_null(ctx);
  bool max = declared.find("MAX") != std::string::npos ||
             declared.find("max") != std::string::npos ||
             declared.find("(-1)") != std::string::npos;
  if (what == "length") {
    if (auto length = reported_length(name, max, t->length))
      return sqlite3_result_int(ctx, *length);
    if (t->type != SqlType::Text || t->binary || name == "time" || name == "datetimeoffset" ||
        name == "uniqueidentifier")
      return sqlite3_result_null(ctx);
    return sqlite3_result_int(ctx, max || name == "text" || name == "ntext" ? -1 : t->length);
  }
  if (what == "precision") {
    switch (t->type) {
      case SqlType::Decimal:
        return sqlite3_result_int(ctx, t->precision);
      case SqlType::Integer:
        return sqlite3_result_int(ctx, name == "tinyint" ? 3 : 10);
      case SqlType::BigInt:
        return sqlite3_result_int(ctx, 19);
      case SqlType::SmallInt:
        return sqlite3_result_int(ctx, 5);
      case SqlType::Float:
        return sqlite3_result_int(ctx, name == "real" ? 24 : 53);
      default:
        return sqlite3_result_null(ctx);
    }
  }
  if (what == "scale") {
    if (t->type == SqlType::Decimal) return sqlite3_result_int(ctx, t->scale);
    if (is_null(v[0]) || t->type == SqlType::Float || t->type == SqlType::Text ||
        t->type == SqlType::Bit || t->type == SqlType::Date || t->type == SqlType::DateTime)
      return sqlite3_result_null(ctx);
    return sqlite3_result_int(ctx, 0);
  }
  if (what == "dtprecision") {
    if (auto digits = fractional_digits(name, declared)) return sqlite3_result_int(ctx, *digits);
    if (t->type == SqlType::DateTime)
      return sqlite3_result_int(ctx, name == "smalldatetime" ? 0 : 3);
    if (t->type == SqlType::Date) return sqlite3_result_int(ctx, 0);
  }
  sqlite3_result_null(ctx);
}

// ---- collation ----

struct Collator {
  UCollator* handle = nullptr;
  ~Collator() {
    if (handle) ucol_close(handle);
  }
};

int compare_ci(void* arg, int na, const void* a, int nb, const void* b) {
  auto* c = static_cast<Collator*>(arg);
  const char* pa = static_cast<const char*>(a);
  const char* pb = static_cast<const char*>(b);
  while (na > 0 && pa[na - 1] == ' ') --na;  // trailing blanks never count
  while (nb > 0 && pb[nb - 1] == ' ') --nb;
  UErrorCode status = U_ZERO_ERROR;
  UCollationResult r = ucol_strcollUTF8(c->handle, pa, na, pb, nb, &status);
  if (U_FAILURE(status)) {
    int m = std::memcmp(pa, pb, static_cast<size_t>(std::min(na, nb)));
    return m != 0 ? m : na - nb;
  }
  return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
}

void destroy_collator(void* arg) { delete static_cast<Collator*>(arg); }

}  // namespace

std::optional<SqlServerError> decode_function_error(std::string_view message) {
  size_t at = message.find(kEncodedErrorTag);
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view rest = message.substr(at + kEncodedErrorTag.size());
  size_t bar1 = rest.find('|');
  size_t bar2 = rest.find('|', bar1 + 1);
  if (bar1 == std::string_view::npos || bar2 == std::string_view::npos) return std::nullopt;
  int native = std::atoi(std::string(rest.substr(0, bar1)).c_str());
  return SqlServerError(std::string(rest.substr(bar1 + 1, bar2 - bar1 - 1)), native,
                        std::string(rest.substr(bar2 + 1)));
}

void register_functions(sqlite3* db, const Session& session) {
  struct Fn {
    const char* name;
    int args;
    void (*fn)(sqlite3_context*, int, sqlite3_value**);
    bool deterministic;
  };
  static const Fn fns[] = {
      {"standin_idiv", 2, fn_idiv, true},
      {"standin_div", 2, fn_div, true},
      {"standin_mod", 2, fn_mod, true},
      {"standin_adiv", 2, fn_adiv, true},
      {"standin_limit", 2, fn_limit, true},
      {"standin_round", 2, fn_round, true},
      {"standin_round", 3, fn_round, true},
      {"standin_floor", 1, fn_floor, true},
      {"standin_ceiling", 1, fn_ceiling, true},
      {"standin_to_int", 1, fn_to_int, true},
      {"standin_to_number", 2, fn_to_number, true},
      {"standin_datetime", 2, fn_datetime, true},
      {"standin_date", 2, fn_date, true},
      {"standin_text", 5, fn_text, true},
      {"standin_concat", -1, fn_concat, true},
      {"standin_len", 1, fn_len, true},
      {"standin_upper", 1, fn_upper, true},
      {"standin_lower", 1, fn_lower, true},
      {"standin_charindex", 2, fn_charindex, true},
      {"standin_charindex", 3, fn_charindex, true},
      {"standin_replace", 3, fn_replace, true},
      {"standin_substring", 3, fn_substring, true},
      {"standin_left", 2, fn_left, true},
      {"standin_right", 2, fn_right, true},
      {"standin_like", 2, fn_like, true},
      {"standin_like", 3, fn_like, true},
      {"standin_datepart", 2, fn_datepart, true},
      {"standin_datename", 2, fn_datename, true},
      {"standin_dateadd", 3, fn_dateadd, true},
      {"standin_datediff", 3, fn_datediff, true},
      {"standin_eomonth", 1, fn_eomonth, true},
      {"standin_eomonth", 2, fn_eomonth, true},
      {"standin_datefromparts", 3, fn_datefromparts, true},
      {"standin_getdate", 0, fn_getdate, false},
      {"standin_type_part", 2, fn_type_part, true},
  };
  register_row_version(db);
  for (const Fn& f : fns) {
    int flags = SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC : 0);
    sqlite3_create_function_v2(db, f.name, f.args, flags, const_cast<Session*>(&session), f.fn,
                               nullptr, nullptr, nullptr);
  }
  auto collator = std::make_unique<Collator>();
  UErrorCode status = U_ZERO_ERROR;
  collator->handle = ucol_open("", &status);
  if (U_SUCCESS(status)) {
    // Secondary strength: case-insensitive, accent-sensitive like SQL Server's *_CI_AS.
    ucol_setStrength(collator->handle, UCOL_SECONDARY);
  }
  sqlite3_create_collation_v2(db, "SQLSERVER_CI", SQLITE_UTF8, collator.release(), compare_ci,
                              destroy_collator);
}

}  // namespace standin
