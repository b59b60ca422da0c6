#pragma once

#include <sqlite3.h>

#include <string_view>

namespace standin::odbc::explain {

// Query-plan log for checking which indexes a statement uses:
// SQLSERVER_STANDIN_EXPLAIN=<file> appends, for every statement executed, the
// T-SQL as received, the SQLite SQL it became and SQLite's EXPLAIN QUERY PLAN
// rows (indented as a tree). The variable is read at each statement, so it
// can be switched on around the statements of interest; unset or empty means
// off. A plan that cannot be read is logged as such and never fails the
// statement.
void record(sqlite3* db, std::string_view tsql, std::string_view sql);

}  // namespace standin::odbc::explain
