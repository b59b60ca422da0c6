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

}  // namespace standin
