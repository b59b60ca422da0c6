#pragma once

// Calendar arithmetic and SQL Server's date/time text rules. Values travel
// between functions in the storage forms "YYYY-MM-DD" and
// "YYYY-MM-DD HH:MM:SS.fff".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace standin {

struct DateTime {
  int year = 1900, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0, millisecond = 0;
  bool has_time = false;  // the source held a time part (storage form of DATETIME)
};

int64_t days_from_civil(int y, int m, int d);
DateTime civil_from_days(int64_t days);
int days_in_month(int y, int m);
int64_t total_milliseconds(const DateTime& t);
DateTime from_milliseconds(int64_t ms);
// 0 = Sunday ... 6 = Saturday.
int day_of_week(const DateTime& t);

// Storage forms, and the ISO 8601 forms with a T, read without any DATEFORMAT.
std::optional<DateTime> parse_storage(std::string_view text);

enum class DateTarget { DateTime, Date };
// Reads text as SQL Server converts it to `target` under the login's
// DATEFORMAT (dmy for French). Throws SqlServerError 241 (impossible date) or
// 242 (DATETIME out of range).
DateTime parse_date_text(std::string_view text, DateTarget target, bool dmy);

// Text converted to DATETIME takes at most three fractional digits of a
// second (DATETIME2 would take seven): throws SqlServerError 241 past them.
void check_datetime_fraction(std::string_view text);

std::string format_datetime(const DateTime& t);
std::string format_date(const DateTime& t);

}  // namespace standin
