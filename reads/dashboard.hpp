#pragma once

#include "runtime/core/json.hpp"
#include "runtime/dispatch/handler.hpp"
#include "runtime/sql/sql_access.hpp"

#include <cstddef>
#include <optional>
#include <string_view>

namespace bridge::reads {

// Adds the dashboard counters, the financial summary of the year, the dates
// of the latest data and the guarded ad-hoc SELECT.
void register_dashboard_reads(RouteTables& tables);

// Runs statement text that passed the ad-hoc guard: in a transaction that is
// always rolled back, with a query timeout and no ODBC escape processing;
// with `row_cap`, at most that many rows are fetched and the rest is
// cancelled. Anything the statement might have changed is undone.
Json run_rolled_back(const sql::SqlAccess& db, std::string_view statement,
                     std::optional<std::size_t> row_cap);

}  // namespace bridge::reads
