/*
 * Fills a test database from JSON: tables are taken in the order the object yields them, and each
 * row becomes one INSERT on a shared connection.
 */
#include "tests/fne/sage_rows.hpp"

#include "runtime/sql/odbc.hpp"
#include "tests/support/temp_dir.hpp"

#include <fmt/format.h>

#include <vector>

namespace bridge::fne::test {

namespace {

// Integers are tested before numbers in general, because is_number() is true for them too and 6
// would be bound as 6.0. Null, booleans, arrays and objects end as a default SqlParam.
sql::SqlParam param(const Json& value) {
  if (value.is_string()) return sql::SqlParam(value.get<std::string>());
  if (value.is_number_integer()) return sql::SqlParam(value.get<std::int64_t>());
  if (value.is_number()) return sql::SqlParam(value.get<double>());
  return sql::SqlParam();
}

}  // namespace

void insert_rows(const standin::SageTestDatabase& db, const Json& tables) {
  sql::Connection connection = sql::Connection::open(db.connection_string(), 15, true);
  // Only the first header row is used, so it must hold whichever of the three keys a line leaves
  // out.
  const Json header = tables.contains("F_DOCENTETE") ? tables["F_DOCENTETE"][0] : Json::object();
  for (const auto& [table, rows] : tables.items()) {
    for (Json row : rows) {
      if (table == "F_DOCLIGNE") {
        for (const char* key : {"DO_Domaine", "DO_Type", "DO_Piece"}) {
          if (!row.contains(key)) row[key] = header[key];
        }
        if (!row.contains("PF_Num")) row["PF_Num"] = "";
      }
      std::string columns;
      std::string markers;
      std::vector<sql::SqlParam> params;
      for (const auto& [column, value] : row.items()) {
        // Names are spliced in and only values are bound: {"DO_Piece": "FA1", "DO_Type": 6} gives
        // "[DO_Piece], [DO_Type]" and "?, ?".
        columns += (columns.empty() ? "[" : ", [") + column + "]";
        markers += markers.empty() ? "?" : ", ?";
        params.push_back(param(value));
      }
      connection.execute(fmt::format("INSERT INTO [{}] ({}) VALUES ({})", table, columns, markers),
                         params);
    }
  }
}

Json read_json(const std::filesystem::path& path) {
  return Json::parse(bridge::test::read_file(path));
}

}  // namespace bridge::fne::test
