#include "testing/sqlserver_standin/driver/explain.hpp"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "testing/sqlserver_standin/driver/sqlite_handle.hpp"

namespace standin::odbc::explain {

namespace {

std::mutex mutex;  // one entry at a time in the file, whatever the thread

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// The plan rows as a tree: each row is indented under its parent row.
std::string plan_text(sqlite3* db, std::string_view sql) {
  std::string explain = "EXPLAIN QUERY PLAN " + std::string(sql);
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(db, explain.c_str(), static_cast<int>(explain.size()), &raw, nullptr);
  SqliteStmt stmt(raw);
  if (rc != SQLITE_OK) return std::string("(plan indisponible: ") + sqlite3_errmsg(db) + ")\n";
  std::map<int, int> depth;  // plan row id -> depth
  std::string text;
  while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
    int id = sqlite3_column_int(stmt.get(), 0);
    int parent = sqlite3_column_int(stmt.get(), 1);
    auto it = depth.find(parent);
    int level = it == depth.end() ? 0 : it->second + 1;
    depth[id] = level;
    const auto* detail = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 3));
    text += std::string(2 * static_cast<size_t>(level), ' ') + (detail ? detail : "") + '\n';
  }
  if (rc != SQLITE_DONE) text += std::string("(plan interrompu: ") + sqlite3_errmsg(db) + ")\n";
  return text;
}

}  // namespace

void record(sqlite3* db, std::string_view tsql, std::string_view sql) {
  const char* path = std::getenv("SQLSERVER_STANDIN_EXPLAIN");
  if (path == nullptr || *path == '\0') return;
  // Statements without SQLite text (CREATE DATABASE) have no plan.
  std::string entry = "-- T-SQL\n" + std::string(tsql) + "\n-- SQLite\n" + std::string(sql) +
                      "\n-- Plan\n" + (sql.empty() ? std::string() : plan_text(db, sql)) + '\n';
  std::lock_guard lock(mutex);
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path, "a"));
  if (file) std::fwrite(entry.data(), 1, entry.size(), file.get());
}

}  // namespace standin::odbc::explain
