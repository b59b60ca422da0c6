#include "replication/replica_schema.hpp"

#include "runtime/core/values.hpp"
#include "runtime/sql/table_names.hpp"

#include <fmt/format.h>

#include <map>

namespace bridge::replication {

namespace {

std::string string_literal(std::string_view text) {
  std::string out = "N'";
  for (const char c : text) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out + "'";
}

std::string create_table_sql(std::string_view schema, std::string_view table,
                             const std::vector<ColumnDescription>& columns) {
  std::string sql = "CREATE TABLE " + sql::_full_table_name(schema, table) + " (";
  for (std::size_t i = 0; i < columns.size(); ++i)
    sql += (i == 0 ? "" : ", ") + column_declaration(columns[i]);
  return sql + ")";
}

bool has_rows(sql::Connection& conn, std::string_view schema, std::string_view table) {
  const Json rows =
      conn.query("SELECT TOP (1) 1 AS found FROM " + sql::_full_table_name(schema, table));
  return !rows.empty();
}

}  // namespace

bool _database_exists(sql::Connection& conn, std::string_view name) {
  return !conn.query("SELECT name FROM sys.databases WHERE name = ?", {sql::SqlParam(name)})
              .empty();
}

void _ensure_replica_schema(sql::Connection& conn, std::string_view schema) {
  if (to_lower(schema) == "dbo") return;
  if (!conn.query("SELECT name FROM sys.schemas WHERE name = ?", {sql::SqlParam(schema)}).empty())
    return;
  // CREATE SCHEMA must open its batch: it runs as a dynamic statement.
  conn.execute("EXEC(" + string_literal("CREATE SCHEMA " + sql::_quote_sql_name(schema)) + ")");
}

ReplicaTableChange _ensure_replica_table(sql::Connection& conn, std::string_view schema,
                                         std::string_view table,
                                         const std::vector<ColumnDescription>& source_columns) {
  const std::vector<ColumnDescription> existing = _fetch_table_columns(conn, schema, table);
  if (existing.empty()) {
    conn.execute(create_table_sql(schema, table, source_columns));
    return ReplicaTableChange::Created;
  }
  std::map<std::string, const ColumnDescription*> target;
  for (const ColumnDescription& column : existing) target[to_upper(column.name)] = &column;
  std::vector<const ColumnDescription*> added;
  bool rebuild = false;
  for (const ColumnDescription& column : source_columns) {
    auto it = target.find(to_upper(column.name));
    if (it == target.end()) {
      added.push_back(&column);
      continue;
    }
    if (!same_replica_column(column, *it->second)) rebuild = true;
    target.erase(it);
  }
  rebuild = rebuild || !target.empty();  // columns the source no longer has
  if (!rebuild && !added.empty()) {
    for (const ColumnDescription* column : added)
      if (!column->nullable() && has_rows(conn, schema, table)) rebuild = true;
  }
  if (rebuild) {
    conn.execute("DROP TABLE " + sql::_full_table_name(schema, table));
    conn.execute(create_table_sql(schema, table, source_columns));
    return ReplicaTableChange::Recreated;
  }
  if (added.empty()) return ReplicaTableChange::Unchanged;
  for (const ColumnDescription* column : added) {
    conn.execute("ALTER TABLE " + sql::_full_table_name(schema, table) + " ADD " +
                 column_declaration(*column));
  }
  return ReplicaTableChange::ColumnsAdded;
}

}  // namespace bridge::replication
