#pragma once

// SQL Server failures recognised by their native error numbers, which the
// ODBC layer keeps with every diagnostic record; never by their texts, which
// change with the server's language and version.

#include <exception>

namespace bridge::sql {

inline constexpr int kInvalidObject = 208;    // Invalid object name
inline constexpr int kInvalidColumn = 207;    // Invalid column name
inline constexpr int kDuplicateIndex = 2601;  // duplicate key row in a unique index
inline constexpr int kDuplicateKey = 2627;    // violation of a PRIMARY KEY or UNIQUE constraint

// True when `error` is a driver failure carrying `native` in any record.
bool has_native_error(const std::exception& error, int native);

bool is_missing_object(const std::exception& error);
bool is_missing_column(const std::exception& error);
bool is_duplicate_key(const std::exception& error);

}  // namespace bridge::sql
