#pragma once

#include "testing/sqlserver_standin/driver/handles.hpp"

namespace standin::odbc {

// SQL Server's 2601 (unique index) or 2627 (primary key / unique constraint)
// for a statement that SQLite refused with a UNIQUE constraint error. The
// duplicate value is found by running `failed` again (same bindings) inside a
// savepoint with a temporary trigger that records the conflicting row, then
// rolling everything back.
DriverError duplicate_key_error(Connection& connection, sqlite3_stmt* failed, StatementKind kind);

}  // namespace standin::odbc
