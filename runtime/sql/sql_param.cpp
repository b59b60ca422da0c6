#include "runtime/sql/sql_param.hpp"

#include "runtime/core/values.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace bridge::sql {

namespace {

bool is_leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int days_in_month(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap(year) ? 29 : kDays[month - 1];
}

bool valid(int year, int month, int day) {
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
         day <= days_in_month(year, month);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

int digits(std::string_view text) {
  int out = 0;
  for (const char c : text) out = out * 10 + (c - '0');
  return out;
}

}  // namespace

SqlDate::SqlDate(int year, int month, int day) : year_(year), month_(month), day_(day) {
  if (!valid(year, month, day)) {
    throw BridgeError(fmt::format("date invalide: {:04}-{:02}-{:02}", year, month, day));
  }
}

std::optional<SqlDate> SqlDate::parse(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  for (size_t i = 0; i < text.size(); ++i) {
    if (i == 4 || i == 7) continue;
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
  }
  const int year = digits(text.substr(0, 4));
  const int month = digits(text.substr(5, 2));
  const int day = digits(text.substr(8, 2));
  if (!valid(year, month, day)) return std::nullopt;
  return SqlDate(year, month, day);
}

SqlTimestamp::SqlTimestamp(SqlDate date, int hour, int minute, int second, int microsecond)
    : date_(date), hour_(hour), minute_(minute), second_(second), microsecond_(microsecond) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
      microsecond < 0 || microsecond > 999999) {
    throw BridgeError(
        fmt::format("heure invalide: {:02}:{:02}:{:02}.{:06}", hour, minute, second, microsecond));
  }
}

std::optional<SqlTimestamp> SqlTimestamp::parse(std::string_view text) {
  const auto date = SqlDate::parse(text.substr(0, 10));
  if (!date) return std::nullopt;
  std::string_view rest = text.substr(10);
  if (rest.empty()) return SqlTimestamp(*date, 0, 0, 0);
  if (rest.back() == 'Z') rest.remove_suffix(1);
  if (rest.empty()) return std::nullopt;
  // Two digits at `at`, or -1.
  const auto pair = [&](std::size_t at) {
    if (rest.size() < at + 2 || !is_digit(rest[at]) || !is_digit(rest[at + 1])) return -1;
    return digits(rest.substr(at, 2));
  };
  if ((rest[0] != 'T' && rest[0] != ' ') || rest.size() < 6 || rest[3] != ':') return std::nullopt;
  const int hour = pair(1);
  const int minute = pair(4);
  int second = 0;
  int microsecond = 0;
  std::size_t at = 6;
  if (at < rest.size()) {
    if (rest[at] != ':' || (second = pair(at + 1)) < 0) return std::nullopt;
    at += 3;
    if (at < rest.size()) {
      const std::string_view fraction = rest.substr(at + 1);
      if (rest[at] != '.' || fraction.empty() || fraction.size() > 9 ||
          !std::all_of(fraction.begin(), fraction.end(), is_digit)) {
        return std::nullopt;
      }
      microsecond = digits((std::string(fraction) + "00000").substr(0, 6));
    }
  }
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second > 59) return std::nullopt;
  return SqlTimestamp(*date, hour, minute, second, microsecond);
}

SqlParam param_as_given(std::string_view column, const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
  if (value.is_number_integer()) return read_int(value);
  if (value.is_number_float()) return value.get<double>();
  if (value.is_null()) return SqlNull{};
  throw BridgeError(fmt::format("Valeur invalide pour {}: {}", column, dump_log(value)));
}

}  // namespace bridge::sql
