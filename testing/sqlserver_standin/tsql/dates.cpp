#include "testing/sqlserver_standin/tsql/dates.hpp"

#include <fmt/format.h>

#include <cctype>
#include <vector>

#include "testing/sqlserver_standin/tsql/translator.hpp"

namespace standin {

// Howard Hinnant's days-from-civil algorithm (proleptic Gregorian).
int64_t days_from_civil(int y, int m, int d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

DateTime civil_from_days(int64_t z) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  DateTime t;
  t.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  t.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  t.year = static_cast<int>(yoe + era * 400 + (t.month <= 2));
  return t;
}

int days_in_month(int y, int m) {
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : days[m - 1];
}

int64_t total_milliseconds(const DateTime& t) {
  return days_from_civil(t.year, t.month, t.day) * 86400000LL + t.hour * 3600000LL +
         t.minute * 60000LL + t.second * 1000LL + t.millisecond;
}

DateTime from_milliseconds(int64_t ms) {
  int64_t days = ms >= 0 ? ms / 86400000LL : -((-ms + 86399999LL) / 86400000LL);
  int64_t rest = ms - days * 86400000LL;
  DateTime t = civil_from_days(days);
  t.hour = static_cast<int>(rest / 3600000LL);
  t.minute = static_cast<int>(rest / 60000LL % 60);
  t.second = static_cast<int>(rest / 1000LL % 60);
  t.millisecond = static_cast<int>(rest % 1000);
  t.has_time = true;
  return t;
}

int day_of_week(const DateTime& t) {
  int64_t d = days_from_civil(t.year, t.month, t.day);  // 1970-01-01 was a Thursday
  return static_cast<int>(((d % 7) + 7 + 4) % 7);
}

namespace {

[[noreturn]] void impossible() {
  throw SqlServerError("22007", 241,
                       "Conversion failed when converting date and/or time from character string.");
}

bool valid(const DateTime& t) {
  return t.month >= 1 && t.month <= 12 && t.day >= 1 && t.year >= 1 && t.year <= 9999 &&
         t.day <= days_in_month(t.year, t.month) && t.hour < 24 && t.minute < 60 && t.second < 60;
}

// Splits text into runs of digits and the single separators between them.
struct Pieces {
  std::vector<std::string> numbers;
  std::vector<char> separators;  // separators[i] follows numbers[i]
};

Pieces split(std::string_view text) {
  Pieces p;
  std::string current;
  for (char c : text) {
    if (std::isdigit(static_cast<unsigned char>(c))) {
      current += c;
      continue;
    }
    if (current.empty()) impossible();
    p.numbers.push_back(current);
    p.separators.push_back(c);
    current.clear();
  }
  if (current.empty()) impossible();
  p.numbers.push_back(current);
  return p;
}

// Reads "hh:mm[:ss[.fff]]".
void read_time(std::string_view text, DateTime& t) {
  Pieces p = split(text);
  if (p.numbers.size() < 2 || p.numbers.size() > 4) impossible();
  for (size_t i = 0; i + 1 < p.numbers.size(); ++i) {
    char want = i == 2 ? '.' : ':';
    if (p.separators[i] != want && !(i == 2 && p.separators[i] == ':')) impossible();
  }
  t.hour = std::stoi(p.numbers[0]);
  t.minute = std::stoi(p.numbers[1]);
  if (p.numbers.size() > 2) t.second = std::stoi(p.numbers[2]);
  if (p.numbers.size() > 3) {
    std::string f = (p.numbers[3] + "000").substr(0, 3);
    t.millisecond = std::stoi(f);
  }
  t.has_time = true;
}

std::string_view strip(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

}  // namespace

std::optional<DateTime> parse_storage(std::string_view text) {
  auto digits = [&](size_t at, size_t n) {
    int v = 0;
    for (size_t i = at; i < at + n; ++i) {
      if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return -1;
      v = v * 10 + (text[i] - '0');
    }
    return v;
  };
  if (text.size() < 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  DateTime t;
  t.year = digits(0, 4);
  t.month = digits(5, 2);
  t.day = digits(8, 2);
  if (t.year < 0 || t.month < 0 || t.day < 0) return std::nullopt;
  if (text.size() > 10) {
    if (text[10] != ' ' && text[10] != 'T') return std::nullopt;
    try {
      read_time(text.substr(11), t);
    } catch (const SqlServerError&) {
      return std::nullopt;
    }
  }
  if (!valid(t)) return std::nullopt;
  return t;
}

DateTime parse_date_text(std::string_view raw, DateTarget target, bool dmy) {
  std::string_view text = strip(raw);
  DateTime t;
  std::string_view date = text, time;
  size_t cut = text.find_first_of(" T");
  bool iso_t = false;
  if (cut != std::string_view::npos) {
    iso_t = text[cut] == 'T';
    date = text.substr(0, cut);
    time = strip(text.substr(cut + 1));
  }
  if (date.empty()) impossible();
  Pieces p = split(date);
  if (p.numbers.size() == 1) {
    // Unseparated yyyymmdd: read the same under every DATEFORMAT.
    const std::string& n = p.numbers[0];
    if (n.size() != 8) impossible();
    t.year = std::stoi(n.substr(0, 4));
    t.month = std::stoi(n.substr(4, 2));
    t.day = std::stoi(n.substr(6, 2));
  } else if (p.numbers.size() == 3 && p.separators[0] == p.separators[1] &&
             std::string_view("-/.").find(p.separators[0]) != std::string_view::npos) {
    int a = std::stoi(p.numbers[0]), b = std::stoi(p.numbers[1]), c = std::stoi(p.numbers[2]);
    if (p.numbers[0].size() == 4) {
      // Year first: ISO for DATE and with the T; otherwise DATETIME follows
      // DATEFORMAT, so dmy reads 2024-03-05 as y-d-m.
      bool ydm = dmy && target == DateTarget::DateTime && !iso_t;
      t.year = a;
      t.month = ydm ? c : b;
      t.day = ydm ? b : c;
    } else {
      if (p.numbers[2].size() != 4 && p.numbers[2].size() != 2) impossible();
      t.year = p.numbers[2].size() == 2 ? (c < 50 ? 2000 + c : 1900 + c) : c;
      t.month = dmy ? b : a;
      t.day = dmy ? a : b;
    }
  } else {
    impossible();
  }
  if (!time.empty()) read_time(time, t);
  if (!valid(t)) impossible();
  if (target == DateTarget::DateTime && t.year < 1753) {
    throw SqlServerError("22008", 242,
                         "The conversion of a varchar data type to a datetime data type resulted "
                         "in an out-of-range value.");
  }
  return t;
}

void check_datetime_fraction(std::string_view text) {
  const size_t colon = text.rfind(':');
  if (colon == std::string_view::npos) return;
  const size_t dot = text.find('.', colon);
  if (dot == std::string_view::npos) return;
  size_t digits = 0;
  while (dot + 1 + digits < text.size() &&
         std::isdigit(static_cast<unsigned char>(text[dot + 1 + digits])))
    ++digits;
  if (digits > 3) impossible();
}

std::string format_datetime(const DateTime& t) {
  return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}.{:03}", t.year, t.month, t.day, t.hour,
                     t.minute, t.second, t.millisecond);
}

std::string format_date(const DateTime& t) {
  return fmt::format("{:04}-{:02}-{:02}", t.year, t.month, t.day);
}

}  // namespace standin
