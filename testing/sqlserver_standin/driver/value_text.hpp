#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace standin::odbc {

// UTF-8 <-> UTF-16 (the manager's SQLWCHAR). Invalid input becomes U+FFFD.
std::u16string utf8_to_utf16(std::string_view text);
std::string utf16_to_utf8(std::u16string_view text);

// Exact decimal as SQL Server's driver writes it: fixed, `scale` digits, a
// leading zero, no negative zero.
std::string format_decimal(double value, int scale);
// FLOAT in its shortest round-trip form.
std::string format_float(double value);

struct DateTimeParts {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  int nanos = 0;
};

// Reads `YYYY-MM-DD[( |T)HH:MM[:SS[.f...]]]`; nullopt when it is no valid date.
std::optional<DateTimeParts> parse_datetime(std::string_view text);
std::string format_datetime(const DateTimeParts& parts);  // YYYY-MM-DD HH:MM:SS.fff
std::string format_date(const DateTimeParts& parts);      // YYYY-MM-DD
// The ISO form with `T` used to bind date and time structs.
std::string format_iso_bind(const DateTimeParts& parts);

}  // namespace standin::odbc
