#pragma once

#include "runtime/core/json.hpp"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace bridge::sql {

// One fetched value. Exact decimals, dates, date-times and every other
// non-numeric type arrive already in their text form.
using SqlCell = std::variant<std::monostate, bool, std::int64_t, double, std::string>;
using SqlRow = std::vector<SqlCell>;

// The row map of one fetched row: numbers and booleans stay JSON numbers and
// booleans, NULL becomes null, text goes through the text repair. A column
// name seen twice keeps its first position and the later value.
// `columns` and `cells` have the same length.
Json shape_row(const std::vector<std::string>& columns, const SqlRow& cells);

}  // namespace bridge::sql
