#pragma once

// Column types beyond the Sage schema's (binary data, row versions,
// date-times of a given precision): how they are declared and how
// INFORMATION_SCHEMA.COLUMNS reports them.

#include <sqlite3.h>

#include <optional>
#include <string_view>

namespace standin {

// TIMESTAMP or ROWVERSION: filled on insert with a new 8-byte value, larger
// than every earlier one of the process (standin_rowversion()).
bool is_row_version(std::string_view declared);
void register_row_version(sqlite3* db);

// CHARACTER_MAXIMUM_LENGTH where SQL Server reports a fixed figure or the
// binary length (`name` lower-case, `max` for a (MAX) declaration); nullopt
// for the other types.
std::optional<int> reported_length(std::string_view name, bool max, int length);
// DATETIME_PRECISION of DATETIME2, TIME and DATETIMEOFFSET: the declared
// digits, 7 by default; nullopt for the other types.
std::optional<int> fractional_digits(std::string_view name, std::string_view declared);

}  // namespace standin
