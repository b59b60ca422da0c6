#pragma once

#include "runtime/core/json.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace bridge::sql {

// A calendar date bound as SQL_TYPE_DATE. Only `parse` and the checked
// constructor build one, so an impossible date never reaches the server.
class SqlDate {
 public:
  // Throws BridgeError when the date does not exist.
  SqlDate(int year, int month, int day);

  // Strict "YYYY-MM-DD" (ASCII digits only); nullopt for anything else.
  static std::optional<SqlDate> parse(std::string_view text);

  int year() const { return year_; }
  int month() const { return month_; }
  int day() const { return day_; }
  bool operator==(const SqlDate&) const = default;

 private:
  int year_;
  int month_;
  int day_;
};

// A date and time bound as SQL_TYPE_TIMESTAMP, to the microsecond: a DATETIME
// column takes it whatever the login's DATEFORMAT and however many fractional
// digits its text had (SQL Server's text conversion to DATETIME refuses more
// than three).
class SqlTimestamp {
 public:
  // Throws BridgeError when the time does not exist.
  SqlTimestamp(SqlDate date, int hour, int minute, int second, int microsecond = 0);

  // ISO 8601 local time: "YYYY-MM-DD", optionally followed by "T" or a blank
  // and "HH:MM", ":SS" and a fraction of up to 9 digits (cut to the
  // microsecond), then an optional "Z" (the time is kept as written, as SQL
  // Server keeps it). nullopt for anything else.
  static std::optional<SqlTimestamp> parse(std::string_view text);

  const SqlDate& date() const { return date_; }
  int hour() const { return hour_; }
  int minute() const { return minute_; }
  int second() const { return second_; }
  int microsecond() const { return microsecond_; }
  bool operator==(const SqlTimestamp&) const = default;

 private:
  SqlDate date_;
  int hour_;
  int minute_;
  int second_;
  int microsecond_;
};

struct SqlNull {
  bool operator==(const SqlNull&) const = default;
};

namespace detail {
template <typename T>
inline constexpr bool is_bool_or_char =
    std::is_same_v<T, bool> || std::is_same_v<T, char> || std::is_same_v<T, char8_t> ||
    std::is_same_v<T, char16_t> || std::is_same_v<T, char32_t> || std::is_same_v<T, wchar_t>;
}  // namespace detail

// One positional parameter. Construction is explicit per kind: a request
// value (a Json) has no constructor, so a caller must first decide what it is
// (`read_int`, `to_text`, `SqlDate::parse`) before binding it, and a `char*`
// never turns silently into a boolean or a number.
class SqlParam {
 public:
  using Value = std::variant<SqlNull, std::int64_t, double, std::string, SqlDate, SqlTimestamp>;

  SqlParam() : value_(SqlNull{}) {}
  SqlParam(SqlNull) : value_(SqlNull{}) {}
  SqlParam(SqlDate date) : value_(date) {}
  SqlParam(SqlTimestamp timestamp) : value_(timestamp) {}
  SqlParam(std::string text) : value_(std::move(text)) {}
  SqlParam(std::string_view text) : value_(std::string(text)) {}
  SqlParam(const char* text) : value_(std::string(text)) {}
  SqlParam(double number) : value_(number) {}
  // Every integer type but bool and the character types (flags are bound as
  // 0/1 on purpose, and a char is not a number).
  template <typename T,
            std::enable_if_t<std::is_integral_v<T> && !detail::is_bool_or_char<T>, int> = 0>
  SqlParam(T number) : value_(static_cast<std::int64_t>(number)) {}
  template <typename T, std::enable_if_t<detail::is_bool_or_char<T>, int> = 0>
  SqlParam(T) = delete;

  const Value& value() const { return value_; }
  bool is_null() const { return std::holds_alternative<SqlNull>(value_); }

 private:
  Value value_;
};

// A payload value bound as it was sent: text as text, a whole number as an
// integer, a fraction as a double, true/false as 1/0, null as NULL. A list or
// a map fails with "Valeur invalide pour <column>: <value>".
SqlParam param_as_given(std::string_view column, const Json& value);

}  // namespace bridge::sql
