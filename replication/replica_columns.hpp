#pragma once

#include "runtime/core/json.hpp"
#include "runtime/sql/odbc.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bridge::replication {

// One row of INFORMATION_SCHEMA.COLUMNS, as SQL Server reports it.
struct ColumnDescription {
  std::string name;
  std::string data_type;  // as reported ("nvarchar"); empty when the server gave none
  std::optional<std::int64_t> max_length;  // CHARACTER_MAXIMUM_LENGTH, -1 for MAX
  std::optional<std::int64_t> precision;
  std::optional<std::int64_t> scale;
  std::optional<std::int64_t> datetime_precision;
  std::optional<std::string> is_nullable;  // "YES" / "NO"

  // NULL unless IS_NULLABLE says otherwise (missing counts as nullable).
  bool nullable() const;
};

// The column descriptions of one table in ORDINAL_POSITION order; empty when
// the table does not exist.
std::vector<ColumnDescription> _fetch_table_columns(sql::Connection& conn, std::string_view schema,
                                                    std::string_view table);

// The replica column type of a source column ("NVARCHAR(MAX)", "DECIMAL(24,6)",
// "DATETIME2(7)", "VARBINARY(8)" for a row version, ...).
std::string _map_replica_column_type(const ColumnDescription& column);

// "[name] TYPE NULL" or "[name] TYPE NOT NULL".
std::string column_declaration(const ColumnDescription& column);

// True when the column of the replica (as the target describes it) holds what
// the source column maps to: same type declaration and nullability.
bool same_replica_column(const ColumnDescription& source, const ColumnDescription& target);

}  // namespace bridge::replication
