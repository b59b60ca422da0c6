#include "tests/testing/sqlserver_standin/driver/odbc_client.hpp"

#include <gtest/gtest.h>
#include <unicode/unistr.h>

namespace standin::test {

std::string utf8(const std::u16string& text) {
  std::string out;
  icu::UnicodeString(text.data(), static_cast<int32_t>(text.size())).toUTF8String(out);
  return out;
}

std::u16string utf16(const std::string& text) {
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(text);
  return std::u16string(u.getBuffer(), static_cast<size_t>(u.length()));
}

Diag first_diag(SQLSMALLINT type, SQLHANDLE handle) {
  SQLCHAR state[6] = {0};
  SQLINTEGER native = 0;
  SQLCHAR message[1024] = {0};
  SQLSMALLINT length = 0;
  Diag d;
  if (SQL_SUCCEEDED(
          SQLGetDiagRec(type, handle, 1, state, &native, message, sizeof message, &length))) {
    d.sqlstate = reinterpret_cast<char*>(state);
    d.native = native;
    d.message = reinterpret_cast<char*>(message);
  }
  return d;
}

Connection::Connection() {
  SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_);
  SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_);
}

Connection::~Connection() {
  if (connected_) {
    SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_ROLLBACK);
    SQLDisconnect(dbc_);
  }
  SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
  SQLFreeHandle(SQL_HANDLE_ENV, env_);
}

SQLRETURN Connection::connect(const std::string& cs) {
  SQLCHAR out[1024];
  SQLSMALLINT out_length = 0;
  SQLRETURN rc = SQLDriverConnect(dbc_, nullptr, (SQLCHAR*)cs.c_str(), SQL_NTS, out, sizeof out,
                                  &out_length, SQL_DRIVER_NOPROMPT);
  connected_ = SQL_SUCCEEDED(rc);
  return rc;
}

SQLRETURN Connection::set_autocommit(bool on) {
  return SQLSetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT,
                           reinterpret_cast<SQLPOINTER>(
                               static_cast<SQLULEN>(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF)),
                           SQL_IS_UINTEGER);
}

SQLRETURN Connection::end_transaction(bool commit) {
  return SQLEndTran(SQL_HANDLE_DBC, dbc_, commit ? SQL_COMMIT : SQL_ROLLBACK);
}

SQLRETURN Connection::disconnect() {
  SQLRETURN rc = SQLDisconnect(dbc_);
  if (SQL_SUCCEEDED(rc)) connected_ = false;
  return rc;
}

Statement::Statement(const Connection& connection) {
  SQLAllocHandle(SQL_HANDLE_STMT, connection.handle(), &stmt_);
}

Statement::~Statement() { SQLFreeHandle(SQL_HANDLE_STMT, stmt_); }

SQLRETURN Statement::execute(const std::string& sql,
                             const std::vector<std::optional<std::string>>& params) {
  SQLFreeStmt(stmt_, SQL_CLOSE);
  SQLFreeStmt(stmt_, SQL_RESET_PARAMS);
  texts_.assign(params.size(), {});
  lengths_.assign(params.size(), 0);
  for (size_t i = 0; i < params.size(); ++i) {
    if (params[i]) {
      texts_[i] = utf16(*params[i]);
      lengths_[i] = static_cast<SQLLEN>(texts_[i].size() * 2);
    } else {
      lengths_[i] = SQL_NULL_DATA;
    }
    SQLBindParameter(stmt_, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, SQL_C_WCHAR,
                     SQL_WVARCHAR, 4000, 0, texts_[i].data(),
                     static_cast<SQLLEN>(texts_[i].size() * 2 + 2), &lengths_[i]);
  }
  return SQLExecDirect(stmt_, (SQLCHAR*)sql.c_str(), SQL_NTS);
}

std::vector<Row> Statement::rows() {
  std::vector<Row> out;
  SQLSMALLINT columns = 0;
  SQLNumResultCols(stmt_, &columns);
  while (SQL_SUCCEEDED(SQLFetch(stmt_))) {
    Row row;
    for (SQLUSMALLINT c = 1; c <= columns; ++c) {
      char16_t buffer[2048];
      SQLLEN length = 0;
      SQLRETURN rc = SQLGetData(stmt_, c, SQL_C_WCHAR, buffer, sizeof buffer, &length);
      EXPECT_TRUE(SQL_SUCCEEDED(rc)) << diag().message;
      if (length == SQL_NULL_DATA) {
        row.emplace_back(std::nullopt);
      } else {
        row.emplace_back(utf8(std::u16string(buffer, static_cast<size_t>(length) / 2)));
      }
    }
    out.push_back(std::move(row));
  }
  return out;
}

std::vector<Row> query(const Connection& connection, const std::string& sql,
                       const std::vector<std::optional<std::string>>& params) {
  Statement stmt(connection);
  SQLRETURN rc = stmt.execute(sql, params);
  EXPECT_TRUE(SQL_SUCCEEDED(rc)) << sql << ": " << stmt.diag().message;
  return stmt.rows();
}

void run(const Connection& connection, const std::string& sql,
         const std::vector<std::optional<std::string>>& params) {
  Statement stmt(connection);
  SQLRETURN rc = stmt.execute(sql, params);
  EXPECT_TRUE(SQL_SUCCEEDED(rc)) << sql << ": " << stmt.diag().message;
}

}  // namespace standin::test
