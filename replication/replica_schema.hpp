#pragma once

#include "replication/replica_columns.hpp"
#include "runtime/sql/odbc.hpp"

#include <string_view>
#include <vector>

namespace bridge::replication {

// Whether `conn`'s server has a database of that name (sys.databases, name bound).
bool _database_exists(sql::Connection& conn, std::string_view name);

// Creates the schema unless it is dbo or already in sys.schemas. Commits
// nothing: it belongs to the table's transaction.
void _ensure_replica_schema(sql::Connection& conn, std::string_view schema);

enum class ReplicaTableChange { Unchanged, Created, ColumnsAdded, Recreated };

// Brings the table to the source's columns, inside the caller's transaction:
// created when missing; new source columns added (ALTER TABLE ... ADD); dropped
// and created again when a column the source dropped, or whose description
// changed (type, length, nullability), is still there, or when a new NOT NULL
// column would meet rows already in it. Every change is then reloaded whole.
ReplicaTableChange _ensure_replica_table(sql::Connection& conn, std::string_view schema,
                                         std::string_view table,
                                         const std::vector<ColumnDescription>& source_columns);

}  // namespace bridge::replication
