#pragma once

// A minimal unixODBC client for test equipment: one connection, statements run
// directly, results fetched as text. The bridge has its own ODBC layer; this one
// only serves the fixtures that build test databases.

#include <sql.h>
#include <sqlext.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "testing/sqlserver_standin/tsql/sql_server_error.hpp"

namespace standin {

// A failed ODBC call, with the first diagnostic record of the handle.
using OdbcError = SqlServerError;

// Owns one ODBC handle and frees it (after its children, by declaration order).
class OdbcHandle {
 public:
  OdbcHandle(SQLSMALLINT type, SQLHANDLE parent);
  ~OdbcHandle();
  OdbcHandle(const OdbcHandle&) = delete;
  OdbcHandle& operator=(const OdbcHandle&) = delete;

  SQLHANDLE get() const { return handle_; }
  SQLSMALLINT type() const { return type_; }
  // Throws OdbcError built from this handle's diagnostics when `rc` failed.
  void check(SQLRETURN rc, std::string_view what) const;

 private:
  SQLSMALLINT type_;
  SQLHANDLE handle_ = SQL_NULL_HANDLE;
};

using TextRow = std::vector<std::optional<std::string>>;

class TestOdbcConnection {
 public:
  explicit TestOdbcConnection(const std::string& connection_string);
  ~TestOdbcConnection();
  TestOdbcConnection(const TestOdbcConnection&) = delete;
  TestOdbcConnection& operator=(const TestOdbcConnection&) = delete;

  void set_autocommit(bool on);
  void commit();
  void rollback();

  // Runs one statement and returns its affected row count (-1 when none).
  long long execute(std::string_view sql);
  // Runs one statement and returns its rows, every value as text (null as nullopt).
  std::vector<TextRow> query(std::string_view sql);

 private:
  OdbcHandle env_;
  OdbcHandle dbc_;
  bool connected_ = false;
};

}  // namespace standin
