#include "runtime/sql/sql_param.hpp"

#include "runtime/core/values.hpp"

#include <fmt/format.h>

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

SqlParam param_as_given(std::string_view column, const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
  if (value.is_number_integer()) return read_int(value);
  if (value.is_number_float()) return value.get<double>();
  if (value.is_null()) return SqlNull{};
  throw BridgeError(fmt::format("Valeur invalide pour {}: {}", column, dump_log(value)));
}

}  // namespace bridge::sql
