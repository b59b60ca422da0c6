#pragma once

// SQL Server refuses to store a value outside an integer column's type
// (arithmetic overflow, 8115) where SQLite would keep any 64-bit integer.

#include <string>
#include <string_view>

namespace standin {

// The CHECK constraint that refuses such a value in `column`, declared as
// `declared` ("INT", "SMALLINT", "TINYINT", "BIGINT"); empty for other types.
// The constraint's name is the encoded SQL Server error, so SQLite's
// "CHECK constraint failed: <name>" decodes as that error.
std::string integer_range_check(std::string_view column, std::string_view declared);

}  // namespace standin
