#include "testing/sqlserver_standin/driver/duplicate_key.hpp"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace standin::odbc {

namespace {

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string sql_name(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + '"';
}

std::vector<std::string> column_list(sqlite3* db, const std::string& sql, const std::string& arg) {
  std::vector<std::string> out;
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr) != SQLITE_OK) return out;
  SqliteStmt stmt(raw);
  sqlite3_bind_text(stmt.get(), 1, arg.c_str(), -1, SQLITE_TRANSIENT);
  while (sqlite3_step(stmt.get()) == SQLITE_ROW) {
    std::string row;
    for (int i = 0; i < sqlite3_column_count(stmt.get()); ++i) {
      auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), i));
      if (i) row += '\x1f';
      row += t ? t : "";
    }
    out.push_back(row);
  }
  return out;
}

struct Target {
  std::string table;                 // SQLite table name ("T" or "S.T")
  std::vector<std::string> columns;  // index columns, in index order
  std::string name;                  // index or constraint name
  bool constraint = false;           // PRIMARY KEY / UNIQUE constraint rather than an index
  bool primary = false;
};

// Words of a CREATE TABLE text, names unbracketed, punctuation and comments as single words.
std::vector<std::string> words(std::string_view sql) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < sql.size()) {
    char c = sql[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (sql.substr(i, 2) == "/*") {
      size_t end = sql.find("*/", i + 2);
      end = end == std::string_view::npos ? sql.size() : end + 2;
      out.emplace_back(sql.substr(i, end - i));
      i = end;
    } else if (c == '[' || c == '"' || c == '`') {
      char close = c == '[' ? ']' : c;
      size_t end = sql.find(close, i + 1);
      if (end == std::string_view::npos) end = sql.size();
      out.emplace_back(sql.substr(i + 1, end - i - 1));
      i = end + 1;
    } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {
      size_t start = i;
      while (i < sql.size() && (std::isalnum(static_cast<unsigned char>(sql[i])) || sql[i] == '_'))
        ++i;
      out.emplace_back(sql.substr(start, i - start));
    } else {
      out.emplace_back(1, c);
      ++i;
    }
  }
  return out;
}

// The name a CREATE TABLE gave to the PRIMARY KEY or UNIQUE constraint on `columns`.
std::string constraint_name(const std::string& create_sql, const std::vector<std::string>& columns,
                            bool primary) {
  auto w = words(create_sql);
  std::vector<std::string> wanted;
  for (auto& c : columns) wanted.push_back(upper(c));
  size_t definition_start = 0;  // first word of the column or constraint being read
  int depth = 0;
  for (size_t i = 0; i + 2 < w.size(); ++i) {
    if (w[i] == "(") {
      if (++depth == 1) definition_start = i + 1;
      continue;
    }
    if (w[i] == ")") {
      --depth;
      continue;
    }
    if (w[i] == "," && depth == 1) definition_start = i + 1;
    if (depth != 1 || upper(w[i]) != "CONSTRAINT") continue;
    std::string name = w[i + 1];
    size_t j = i + 2;
    std::string kind = upper(w[j]);
    bool is_primary = kind == "PRIMARY" && j + 1 < w.size() && upper(w[j + 1]) == "KEY";
    if (is_primary) {
      j += 2;
    } else if (kind == "UNIQUE") {
      ++j;
    } else {
      continue;
    }
    if (j < w.size() && (upper(w[j]) == "CLUSTERED" || upper(w[j]) == "NONCLUSTERED")) ++j;
    std::vector<std::string> listed;
    if (j < w.size() && w[j] == "(") {
      for (++j; j < w.size() && w[j] != ")"; ++j) {
        std::string u = upper(w[j]);
        if (w[j] != "," && u != "ASC" && u != "DESC") listed.push_back(u);
      }
      // A primary key the translator had to store as unique.
      is_primary = is_primary || (j + 1 < w.size() && w[j + 1] == kDemotedPrimaryKeyMark);
    } else if (definition_start < i) {
      listed.push_back(upper(w[definition_start]));  // a column constraint names its column
    }
    if (is_primary == primary && listed == wanted) return name;
  }
  return {};
}

Target find_target(sqlite3* db, std::string_view message) {
  Target t;
  // "UNIQUE constraint failed: T.a, T.b"
  size_t colon = message.find(": ");
  std::string_view list = colon == std::string_view::npos ? "" : message.substr(colon + 2);
  while (!list.empty()) {
    size_t comma = list.find(", ");
    std::string_view item = list.substr(0, comma);
    size_t dot = item.rfind('.');
    if (dot != std::string_view::npos) {
      t.table = std::string(item.substr(0, dot));
      t.columns.emplace_back(item.substr(dot + 1));
    }
    list = comma == std::string_view::npos ? "" : list.substr(comma + 2);
  }
  std::vector<std::string> wanted;
  for (auto& c : t.columns) wanted.push_back(upper(c));

  std::string origin = "pk";  // a rowid alias has no index of its own
  for (const auto& row :
       column_list(db, "SELECT name, origin FROM pragma_index_list(?) WHERE \"unique\"", t.table)) {
    std::string name = row.substr(0, row.find('\x1f'));
    std::vector<std::string> cols;
    for (auto& c : column_list(db, "SELECT name FROM pragma_index_info(?) ORDER BY seqno", name))
      cols.push_back(upper(c));
    if (cols == wanted) {
      origin = row.substr(row.find('\x1f') + 1);
      t.name = name;
      break;
    }
  }
  t.constraint = origin != "c";
  t.primary = origin == "pk";
  if (t.constraint) {
    auto sql =
        column_list(db, "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?", t.table);
    std::string name;
    if (!sql.empty() && origin == "u") {
      name = constraint_name(sql.front(), t.columns, true);
      t.primary = !name.empty();
    }
    if (!sql.empty() && name.empty()) name = constraint_name(sql.front(), t.columns, t.primary);
    t.name = !name.empty() ? name : (t.primary ? "PK__" : "UQ__") + t.table;
  }
  return t;
}

void record_probe(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  auto* connection = static_cast<Connection*>(sqlite3_user_data(ctx));
  if (!connection->probe_values.empty()) return;  // the first conflicting row is the one refused
  for (int i = 0; i < argc; ++i) {
    auto* t = reinterpret_cast<const char*>(sqlite3_value_text(argv[i]));
    connection->probe_values.emplace_back(t ? t : "<NULL>");
  }
}

// Runs `failed` again with a trigger that records the new row's key values.
std::string probe_duplicate(Connection& connection, sqlite3_stmt* failed, StatementKind kind,
                            const Target& t) {
  sqlite3* db = connection.db();
  std::string when, args;
  for (const auto& c : t.columns) {
    if (!when.empty()) {
      when += " AND ";
      args += ", ";
    }
    when += "o." + sql_name(c) + " = NEW." + sql_name(c);
    args += "NEW." + sql_name(c);
  }
  bool update = kind == StatementKind::Update;
  if (update) when += " AND o.rowid <> OLD.rowid";
  std::string trigger = "CREATE TEMP TRIGGER standin_duplicate_probe BEFORE " +
                        std::string(update ? "UPDATE" : "INSERT") + " ON main." +
                        sql_name(t.table) + " WHEN EXISTS (SELECT 1 FROM main." +
                        sql_name(t.table) + " AS o WHERE " + when +
                        ") BEGIN SELECT standin_duplicate_probe(" + args + "); END";
  sqlite3_create_function(db, "standin_duplicate_probe", -1, SQLITE_UTF8, &connection, record_probe,
                          nullptr, nullptr);
  connection.probe_values.clear();
  if (sqlite3_exec(db, "SAVEPOINT standin_probe", nullptr, nullptr, nullptr) != SQLITE_OK)
    return "";
  if (sqlite3_exec(db, trigger.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK) {
    sqlite3_reset(failed);
    while (sqlite3_step(failed) == SQLITE_ROW) {
    }
    sqlite3_reset(failed);
  }
  sqlite3_exec(db, "ROLLBACK TO standin_probe; RELEASE standin_probe", nullptr, nullptr, nullptr);
  std::string value;
  for (const auto& v : connection.probe_values) value += (value.empty() ? "" : ", ") + v;
  connection.probe_values.clear();
  return value;
}

}  // namespace

DriverError duplicate_key_error(Connection& connection, sqlite3_stmt* failed, StatementKind kind) {
  sqlite3* db = connection.db();
  Target t = find_target(db, sqlite3_errmsg(db));
  std::string value;
  if (kind == StatementKind::Insert || kind == StatementKind::Update)
    value = probe_duplicate(connection, failed, kind, t);
  std::string object = t.table.find('.') == std::string::npos ? "dbo." + t.table : t.table;
  std::string text =
      t.constraint
          ? "Violation of " + std::string(t.primary ? "PRIMARY KEY" : "UNIQUE KEY") +
                " constraint '" + t.name + "'. Cannot insert duplicate key in object '" + object +
                "'. The duplicate key value is (" + value + ")."
          : "Cannot insert duplicate key row in object '" + object + "' with unique index '" +
                t.name + "'. The duplicate key value is (" + value + ").";
  return server_error("23000", t.constraint ? 2627 : 2601, text);
}

}  // namespace standin::odbc
