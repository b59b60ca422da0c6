#include <memory>
#include <string>

#include "testing/sqlserver_standin/tsql/translator.hpp"

namespace standin {

namespace {

std::string storage_name(std::string_view schema, std::string_view table) {
  std::string s(schema);
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s == "dbo" ? std::string(table) : std::string(schema) + "." + std::string(table);
}

// Runs fn(name, declared type) for each column of the table (names compared
// case-insensitively by SQLite itself).
template <typename Fn>
void each_column(sqlite3* db, std::string_view schema, std::string_view table, Fn fn) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT name, type FROM pragma_table_info(?1)", -1, &raw, nullptr) !=
      SQLITE_OK)
    return;
  std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> stmt(raw, sqlite3_finalize);
  std::string name = storage_name(schema, table);
  sqlite3_bind_text(raw, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
  while (sqlite3_step(raw) == SQLITE_ROW) {
    auto text = [&](int i) {
      const unsigned char* p = sqlite3_column_text(raw, i);
      return p ? std::string(reinterpret_cast<const char*>(p)) : std::string();
    };
    if (!fn(text(0), text(1))) return;
  }
}

// First column of the first row of `sql` run with ?1 = `value`; nullopt when
// there is no row or the query cannot run (a table not created yet).
std::optional<std::string> first_text(sqlite3* db, const char* sql, const std::string& value) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK) return std::nullopt;
  std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> stmt(raw, sqlite3_finalize);
  sqlite3_bind_text(raw, 1, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
  if (sqlite3_step(raw) != SQLITE_ROW) return std::nullopt;
  const unsigned char* p = sqlite3_column_text(raw, 0);
  return p ? std::string(reinterpret_cast<const char*>(p)) : std::string();
}

}  // namespace

std::optional<TypeInfo> SqliteCatalog::column_type(std::string_view schema, std::string_view table,
                                                   std::string_view column) const {
  std::optional<TypeInfo> found;
  each_column(db_, schema, table, [&](const std::string& name, const std::string& type) {
    if (name.size() != column.size() ||
        sqlite3_strnicmp(name.c_str(), column.data(), static_cast<int>(column.size())) != 0)
      return true;
    found = parse_declared_type(type);
    return false;
  });
  return found;
}

std::vector<std::string> SqliteCatalog::columns(std::string_view schema,
                                                std::string_view table) const {
  std::vector<std::string> out;
  each_column(db_, schema, table, [&](const std::string& name, const std::string&) {
    out.push_back(name);
    return true;
  });
  return out;
}

// The translator writes an identity column as the table's only key, an
// INTEGER rowid alias with AUTOINCREMENT; no other column is declared INTEGER.
std::optional<std::string> SqliteCatalog::identity_column(std::string_view schema,
                                                          std::string_view table) const {
  return first_text(db_,
                    "SELECT p.name FROM pragma_table_info(?1) p WHERE p.pk = 1 "
                    "AND upper(p.type) = 'INTEGER' "
                    "AND (SELECT count(*) FROM pragma_table_info(?1) WHERE pk > 0) = 1 "
                    "AND EXISTS (SELECT 1 FROM sqlite_master WHERE type = 'table' "
                    "AND name = ?1 COLLATE NOCASE AND sql LIKE '%AUTOINCREMENT%')",
                    storage_name(schema, table));
}

bool SqliteCatalog::schema_exists(std::string_view schema) const {
  for (const char* builtin : {"dbo", "guest", "sys", "INFORMATION_SCHEMA"}) {
    std::string_view b(builtin);
    if (b.size() == schema.size() &&
        sqlite3_strnicmp(b.data(), schema.data(), static_cast<int>(b.size())) == 0)
      return true;
  }
  return first_text(db_, "SELECT 1 FROM standin_schemas WHERE name = ?1 COLLATE SQLSERVER_CI",
                    std::string(schema))
      .has_value();
}

}  // namespace standin
