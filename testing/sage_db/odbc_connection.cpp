#include "testing/sage_db/odbc_connection.hpp"

#include <fmt/format.h>

namespace standin {

namespace {

OdbcError diagnostic(SQLSMALLINT type, SQLHANDLE handle, std::string_view what) {
  SQLCHAR state[6] = {0};
  SQLINTEGER native = 0;
  SQLCHAR text[2048] = {0};
  SQLSMALLINT length = 0;
  SQLRETURN rc = SQLGetDiagRec(type, handle, 1, state, &native, text, sizeof(text), &length);
  if (!SQL_SUCCEEDED(rc))
    return OdbcError("HY000", 0, fmt::format("{}: échec ODBC sans diagnostic", what));
  return OdbcError(reinterpret_cast<char*>(state), native, reinterpret_cast<char*>(text));
}

}  // namespace

OdbcHandle::OdbcHandle(SQLSMALLINT type, SQLHANDLE parent) : type_(type) {
  SQLRETURN rc = SQLAllocHandle(type, parent, &handle_);
  if (!SQL_SUCCEEDED(rc)) {
    if (parent != SQL_NULL_HANDLE) {
      throw diagnostic(type == SQL_HANDLE_STMT ? SQL_HANDLE_DBC : SQL_HANDLE_ENV, parent,
                       "SQLAllocHandle");
    }
    throw OdbcError("HY001", 0, "SQLAllocHandle: environnement ODBC indisponible");
  }
}

OdbcHandle::~OdbcHandle() {
  if (handle_ != SQL_NULL_HANDLE) SQLFreeHandle(type_, handle_);
}

void OdbcHandle::check(SQLRETURN rc, std::string_view what) const {
  if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) throw diagnostic(type_, handle_, what);
}

namespace {

// ODBC 3 behaviour must be chosen before the connection handle is allocated.
SQLHANDLE versioned(const OdbcHandle& env) {
  env.check(SQLSetEnvAttr(env.get(), SQL_ATTR_ODBC_VERSION,
                          reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
            "SQLSetEnvAttr");
  return env.get();
}

}  // namespace

TestOdbcConnection::TestOdbcConnection(const std::string& connection_string)
    : env_(SQL_HANDLE_ENV, SQL_NULL_HANDLE), dbc_(SQL_HANDLE_DBC, versioned(env_)) {
  auto* text = reinterpret_cast<SQLCHAR*>(const_cast<char*>(connection_string.c_str()));
  dbc_.check(SQLDriverConnect(dbc_.get(), nullptr, text, SQL_NTS, nullptr, 0, nullptr,
                              SQL_DRIVER_NOPROMPT),
             "SQLDriverConnect");
  connected_ = true;
}

TestOdbcConnection::~TestOdbcConnection() {
  if (!connected_) return;
  // An open transaction would make the disconnect fail: whatever was not committed goes.
  SQLEndTran(SQL_HANDLE_DBC, dbc_.get(), SQL_ROLLBACK);
  SQLDisconnect(dbc_.get());
}

void TestOdbcConnection::set_autocommit(bool on) {
  auto value = on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF;
  dbc_.check(SQLSetConnectAttr(dbc_.get(), SQL_ATTR_AUTOCOMMIT,
                               reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(value)), 0),
             "SQLSetConnectAttr");
}

void TestOdbcConnection::commit() {
  dbc_.check(SQLEndTran(SQL_HANDLE_DBC, dbc_.get(), SQL_COMMIT), "SQLEndTran");
}

void TestOdbcConnection::rollback() {
  dbc_.check(SQLEndTran(SQL_HANDLE_DBC, dbc_.get(), SQL_ROLLBACK), "SQLEndTran");
}

long long TestOdbcConnection::execute(std::string_view sql) {
  OdbcHandle stmt(SQL_HANDLE_STMT, dbc_.get());
  std::string text(sql);
  stmt.check(SQLExecDirect(stmt.get(), reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS),
             "SQLExecDirect");
  SQLLEN rows = -1;
  stmt.check(SQLRowCount(stmt.get(), &rows), "SQLRowCount");
  return rows;
}

std::vector<TextRow> TestOdbcConnection::query(std::string_view sql) {
  OdbcHandle stmt(SQL_HANDLE_STMT, dbc_.get());
  std::string text(sql);
  stmt.check(SQLExecDirect(stmt.get(), reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS),
             "SQLExecDirect");
  SQLSMALLINT columns = 0;
  stmt.check(SQLNumResultCols(stmt.get(), &columns), "SQLNumResultCols");
  std::vector<TextRow> rows;
  while (true) {
    SQLRETURN rc = SQLFetch(stmt.get());
    if (rc == SQL_NO_DATA) break;
    stmt.check(rc, "SQLFetch");
    TextRow row;
    for (SQLUSMALLINT c = 1; c <= static_cast<SQLUSMALLINT>(columns); ++c) {
      // Read in pieces: the driver reports truncation with 01004 until the value is whole.
      std::string value;
      char buffer[512];
      SQLLEN indicator = 0;
      bool is_null = false;
      while (true) {
        rc = SQLGetData(stmt.get(), c, SQL_C_CHAR, buffer, sizeof(buffer), &indicator);
        if (rc == SQL_NO_DATA) break;
        stmt.check(rc, "SQLGetData");
        if (indicator == SQL_NULL_DATA) {
          is_null = true;
          break;
        }
        bool more = rc == SQL_SUCCESS_WITH_INFO &&
                    (indicator == SQL_NO_TOTAL || indicator >= static_cast<SQLLEN>(sizeof(buffer)));
        value.append(buffer, more ? sizeof(buffer) - 1 : static_cast<size_t>(indicator));
        if (!more) break;
      }
      row.push_back(is_null ? std::nullopt : std::optional<std::string>(std::move(value)));
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace standin
