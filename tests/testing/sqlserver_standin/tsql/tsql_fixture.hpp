#pragma once

// In-memory SQLite with the stand-in's functions: runs T-SQL through the
// translator and returns rows as text, so tests check behaviour, not SQL text.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "testing/sqlserver_standin/tsql/translator.hpp"

namespace standin::test {

using Param = std::variant<std::nullptr_t, long long, double, std::string>;

struct Result {
  std::vector<std::vector<std::string>> rows;  // NULL as "NULL"
  std::vector<std::optional<TypeInfo>> types;
  std::vector<std::string> names;
  StatementKind kind = StatementKind::Other;
};

class TsqlDb {
 public:
  explicit TsqlDb(Session session = {}) : session_(std::move(session)) {
    sqlite3_open(":memory:", &db_);
    register_functions(db_, session_);
  }
  ~TsqlDb() { sqlite3_close(db_); }
  TsqlDb(const TsqlDb&) = delete;
  TsqlDb& operator=(const TsqlDb&) = delete;

  Session& session() { return session_; }
  sqlite3* handle() { return db_; }

  // Translates and runs one statement; SQL Server errors surface as SqlServerError.
  Result run(const std::string& tsql, const std::vector<Param>& params = {}) {
    SqliteCatalog catalog(db_);
    Translation tr = translate(tsql, catalog, session_);
    Result out;
    out.kind = tr.kind;
    out.types = tr.result_types;
    if (tr.kind != StatementKind::Query && tr.kind != StatementKind::Insert &&
        tr.kind != StatementKind::Update && tr.kind != StatementKind::Delete) {
      if (tr.sql.empty()) return out;
      char* err = nullptr;
      if (sqlite3_exec(db_, tr.sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::string message = err ? err : "?";
        sqlite3_free(err);
        fail(message, tr.sql);
      }
      return out;
    }
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db_, tr.sql.c_str(), -1, &raw, nullptr) != SQLITE_OK)
      fail(sqlite3_errmsg(db_), tr.sql);
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> stmt(raw, sqlite3_finalize);
    for (size_t i = 0; i < params.size(); ++i) {
      int n = static_cast<int>(i) + 1;
      std::visit(
          [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::nullptr_t>) sqlite3_bind_null(raw, n);
            if constexpr (std::is_same_v<T, long long>) sqlite3_bind_int64(raw, n, v);
            if constexpr (std::is_same_v<T, double>) sqlite3_bind_double(raw, n, v);
            if constexpr (std::is_same_v<T, std::string>)
              sqlite3_bind_text(raw, n, v.c_str(), -1, SQLITE_TRANSIENT);
          },
          params[i]);
    }
    for (int i = 0; i < sqlite3_column_count(raw); ++i)
      out.names.push_back(sqlite3_column_name(raw, i));
    while (true) {
      int rc = sqlite3_step(raw);
      if (rc == SQLITE_DONE) break;
      if (rc != SQLITE_ROW) fail(sqlite3_errmsg(db_), tr.sql);
      std::vector<std::string> row;
      for (int i = 0; i < sqlite3_column_count(raw); ++i) {
        const unsigned char* p = sqlite3_column_text(raw, i);
        row.push_back(p ? reinterpret_cast<const char*>(p) : "NULL");
      }
      out.rows.push_back(row);
    }
    return out;
  }

  // First column of the first row.
  std::string scalar(const std::string& tsql, const std::vector<Param>& params = {}) {
    Result r = run(tsql, params);
    if (r.rows.empty() || r.rows[0].empty()) return "<no row>";
    return r.rows[0][0];
  }

  // Native error number of a failing statement, 0 when it succeeds.
  int error_of(const std::string& tsql, const std::vector<Param>& params = {}) {
    try {
      run(tsql, params);
    } catch (const SqlServerError& e) {
      return e.native();
    }
    return 0;
  }

 private:
  [[noreturn]] static void fail(const std::string& message, const std::string& sql) {
    if (auto e = decode_function_error(message)) throw *e;
    throw std::runtime_error("SQLite: " + message + " in: " + sql);
  }

  Session session_;
  sqlite3* db_ = nullptr;
};

}  // namespace standin::test
