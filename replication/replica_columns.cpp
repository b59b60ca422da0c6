#include "replication/replica_columns.hpp"

#include "runtime/core/values.hpp"
#include "runtime/sql/table_names.hpp"

#include <fmt/format.h>

#include <set>

namespace bridge::replication {

namespace {

// clang-format off
constexpr std::string_view kColumnsSql = R"(
SELECT COLUMN_NAME, DATA_TYPE, CHARACTER_MAXIMUM_LENGTH, NUMERIC_PRECISION, NUMERIC_SCALE,
       DATETIME_PRECISION, IS_NULLABLE
FROM INFORMATION_SCHEMA.COLUMNS
WHERE TABLE_SCHEMA = ? AND TABLE_NAME = ?
ORDER BY ORDINAL_POSITION)";
// clang-format on

std::optional<std::int64_t> optional_int(const Json& value) {
  if (value.is_null()) return std::nullopt;
  try {
    return read_int(value);
  } catch (const BridgeError&) {
    return std::nullopt;
  }
}

std::optional<std::string> optional_text(const Json& value) {
  if (value.is_null()) return std::nullopt;
  return to_text(value);
}

}  // namespace

bool ColumnDescription::nullable() const { return !is_nullable || to_upper(*is_nullable) == "YES"; }

std::vector<ColumnDescription> _fetch_table_columns(sql::Connection& conn, std::string_view schema,
                                                    std::string_view table) {
  const Json rows = conn.query(kColumnsSql, {sql::SqlParam(schema), sql::SqlParam(table)});
  std::vector<ColumnDescription> columns;
  for (const Json& row : rows) {
    ColumnDescription column;
    column.name = to_text(member(row, "COLUMN_NAME"));
    column.data_type = to_text(member(row, "DATA_TYPE"));
    column.max_length = optional_int(member(row, "CHARACTER_MAXIMUM_LENGTH"));
    column.precision = optional_int(member(row, "NUMERIC_PRECISION"));
    column.scale = optional_int(member(row, "NUMERIC_SCALE"));
    column.datetime_precision = optional_int(member(row, "DATETIME_PRECISION"));
    column.is_nullable = optional_text(member(row, "IS_NULLABLE"));
    columns.push_back(std::move(column));
  }
  return columns;
}

std::string _map_replica_column_type(const ColumnDescription& column) {
  const std::string type = column.data_type.empty() ? "NVARCHAR" : to_upper(column.data_type);
  static const std::set<std::string> sized = {"CHAR",    "NCHAR",    "BINARY",
                                              "VARCHAR", "NVARCHAR", "VARBINARY"};
  if (sized.contains(type)) {
    const std::int64_t length = column.max_length.value_or(0);
    return length > 0 ? fmt::format("{}({})", type, length) : type + "(MAX)";
  }
  if (type == "DECIMAL" || type == "NUMERIC") {
    return fmt::format("{}({},{})", type, column.precision.value_or(18), column.scale.value_or(0));
  }
  if (type == "TIME" || type == "DATETIME2" || type == "DATETIMEOFFSET") {
    const std::int64_t digits = column.datetime_precision.value_or(0);
    return fmt::format("{}({})", type, digits > 0 ? digits : 7);
  }
  if (type == "TIMESTAMP" || type == "ROWVERSION") return "VARBINARY(8)";
  return type;
}

std::string column_declaration(const ColumnDescription& column) {
  return fmt::format("{} {} {}", sql::_quote_sql_name(column.name),
                     _map_replica_column_type(column), column.nullable() ? "NULL" : "NOT NULL");
}

bool same_replica_column(const ColumnDescription& source, const ColumnDescription& target) {
  return _map_replica_column_type(source) == _map_replica_column_type(target) &&
         source.nullable() == target.nullable();
}

}  // namespace bridge::replication
