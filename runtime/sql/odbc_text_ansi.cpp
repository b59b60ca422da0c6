#include "runtime/sql/odbc_text.hpp"

#include <algorithm>
#include <limits>

namespace bridge::sql::odbc_text {

namespace {

// Statement and connection texts go through the ANSI entry points as UTF-8:
// unixODBC hands them to the driver untouched, whereas it narrows the W entry
// points lossily for a driver without them. Microsoft's driver on Linux reads
// ANSI text as UTF-8 too.
SQLCHAR* sql_text(std::string_view text) {
  return reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.data()));
}

}  // namespace

std::vector<DiagRecord> diagnostics(SQLSMALLINT type, SQLHANDLE handle) {
  std::vector<DiagRecord> records;
  for (SQLSMALLINT i = 1;; ++i) {
    SQLCHAR state[6] = {};
    SQLINTEGER native = 0;
    std::vector<SQLCHAR> message(1024);
    SQLSMALLINT length = 0;
    SQLRETURN ret = SQLGetDiagRec(type, handle, i, state, &native, message.data(),
                                  static_cast<SQLSMALLINT>(message.size()), &length);
    if (ret == SQL_SUCCESS_WITH_INFO && length >= static_cast<SQLSMALLINT>(message.size())) {
      message.resize(static_cast<size_t>(length) + 1);
      ret = SQLGetDiagRec(type, handle, i, state, &native, message.data(),
                          static_cast<SQLSMALLINT>(message.size()), &length);
    }
    if (!SQL_SUCCEEDED(ret)) break;
    records.push_back({reinterpret_cast<const char*>(state), static_cast<int>(native),
                       std::string(reinterpret_cast<const char*>(message.data()),
                                   std::min<size_t>(static_cast<size_t>(length), message.size()))});
  }
  return records;
}

SQLRETURN next_driver(SQLHENV environment, SQLUSMALLINT direction, std::string& name) {
  SQLCHAR buffer[512] = {};
  SQLCHAR attributes[2048] = {};
  SQLSMALLINT name_length = 0;
  SQLSMALLINT attributes_length = 0;
  const SQLRETURN ret = SQLDrivers(environment, direction, buffer, sizeof buffer, &name_length,
                                   attributes, sizeof attributes, &attributes_length);
  name = reinterpret_cast<const char*>(buffer);
  return ret;
}

namespace {

// The statement text's length as ODBC counts it; longer text is refused.
SQLINTEGER text_length(std::string_view text) {
  if (text.size() > static_cast<size_t>(std::numeric_limits<SQLINTEGER>::max())) {
    throw BridgeError("requête SQL trop longue");
  }
  return static_cast<SQLINTEGER>(text.size());
}

}  // namespace

SQLRETURN exec_direct(SQLHSTMT statement, std::string_view sql) {
  return SQLExecDirect(statement, sql_text(sql), text_length(sql));
}

SQLRETURN prepare(SQLHSTMT statement, std::string_view sql) {
  return SQLPrepare(statement, sql_text(sql), text_length(sql));
}

SQLRETURN describe_column(SQLHSTMT statement, SQLUSMALLINT column, std::string& name,
                          SQLSMALLINT* type, SQLULEN* size, SQLSMALLINT* scale,
                          SQLSMALLINT* nullable) {
  SQLCHAR buffer[512] = {};
  SQLSMALLINT name_length = 0;
  const SQLRETURN ret = SQLDescribeCol(statement, column, buffer, sizeof buffer, &name_length, type,
                                       size, scale, nullable);
  name = reinterpret_cast<const char*>(buffer);
  return ret;
}

SQLRETURN driver_connect(SQLHDBC connection, std::string_view connection_string) {
  SQLSMALLINT out_length = 0;
  return SQLDriverConnect(connection, nullptr, sql_text(connection_string),
                          static_cast<SQLSMALLINT>(connection_string.size()), nullptr, 0,
                          &out_length, SQL_DRIVER_NOPROMPT);
}

}  // namespace bridge::sql::odbc_text
