#pragma once

// A thin RAII layer over the SQLite C API: one connection, its prepared
// statements, JSON values bound and read back. Errors throw BridgeError
// carrying SQLite's own message, which the handlers pass on unchanged.

#include "runtime/core/json.hpp"

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace bridge::local {

// An open database file. The file must exist: the bridge never creates the
// databases of the local applications.
class SqliteDb {
 public:
  SqliteDb(const std::filesystem::path& path, std::chrono::milliseconds busy_timeout);
  ~SqliteDb();
  SqliteDb(const SqliteDb&) = delete;
  SqliteDb& operator=(const SqliteDb&) = delete;

  // Runs statements that take no parameters and return nothing of interest.
  void exec(const std::string& sql);
  bool in_transaction() const;
  sqlite3* handle() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

class Statement {
 public:
  Statement(const SqliteDb& db, std::string_view sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Binds `values` to the markers 1..n: null, integers, floats, booleans
  // (as 0/1) and text as themselves; lists and maps as their JSON text.
  void bind_all(const std::vector<Json>& values);
  void bind(int index, const Json& value);
  // One step: true when a row is ready, false when the statement is done.
  // Throws on failure with the connection's message.
  bool step();
  // Like step() without throwing: SQLite's extended result code.
  int try_step();
  void reset();

  // The current row as a map from column name to value, in column order.
  Json row() const;
  // Every remaining row.
  Json all_rows();

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

// SQLite's message for the last failure on `db`.
std::string last_error(sqlite3* db);

}  // namespace bridge::local
