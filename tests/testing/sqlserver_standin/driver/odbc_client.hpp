#pragma once

// A thin RAII client over the unixODBC API for the driver's tests: the calls
// the bridge makes, with no layer of the bridge in between.

#include <sql.h>
#include <sqlext.h>

#include <optional>
#include <string>
#include <vector>

namespace standin::test {

struct Diag {
  std::string sqlstate;
  int native = 0;
  std::string message;
};
// First diagnostic record of a handle (empty when none).
Diag first_diag(SQLSMALLINT type, SQLHANDLE handle);

using Row = std::vector<std::optional<std::string>>;

class Connection {
 public:
  Connection();
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  SQLRETURN connect(const std::string& connection_string);
  SQLRETURN set_autocommit(bool on);
  SQLRETURN end_transaction(bool commit);
  SQLRETURN disconnect();
  Diag diag() const { return first_diag(SQL_HANDLE_DBC, dbc_); }
  SQLHDBC handle() const { return dbc_; }

 private:
  SQLHENV env_ = SQL_NULL_HENV;
  SQLHDBC dbc_ = SQL_NULL_HDBC;
  bool connected_ = false;
};

class Statement {
 public:
  explicit Statement(const Connection& connection);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  SQLHSTMT handle() const { return stmt_; }
  Diag diag() const { return first_diag(SQL_HANDLE_STMT, stmt_); }

  // Binds each value as wide text (nullopt: NULL) and executes; the bound
  // buffers live in the statement until the next call.
  SQLRETURN execute(const std::string& sql,
                    const std::vector<std::optional<std::string>>& params = {});
  // Every remaining row, each value read with SQLGetData as SQL_C_WCHAR.
  std::vector<Row> rows();

 private:
  SQLHSTMT stmt_ = SQL_NULL_HSTMT;
  std::vector<std::u16string> texts_;
  std::vector<SQLLEN> lengths_;
};

// Runs `sql` and fails the test with the diagnostic when it does not succeed.
std::vector<Row> query(const Connection& connection, const std::string& sql,
                       const std::vector<std::optional<std::string>>& params = {});
void run(const Connection& connection, const std::string& sql,
         const std::vector<std::optional<std::string>>& params = {});

std::string utf8(const std::u16string& text);
std::u16string utf16(const std::string& text);

}  // namespace standin::test
