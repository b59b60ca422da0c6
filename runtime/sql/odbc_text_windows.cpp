#include "runtime/sql/odbc_text.hpp"

#include "runtime/core/utf8.hpp"

#include <algorithm>
#include <limits>

namespace bridge::sql::odbc_text {

namespace {

// SQLWCHAR is a 16-bit wchar_t on Windows: UTF-16 code units as they are.
std::u16string wide(std::string_view text) { return utf8::to_utf16(text); }

SQLWCHAR* sql_text(std::u16string& text) { return reinterpret_cast<SQLWCHAR*>(text.data()); }

std::string narrow(const SQLWCHAR* text, std::size_t length) {
  return utf8::from_utf16(std::u16string_view(reinterpret_cast<const char16_t*>(text), length));
}

std::string narrow(const SQLWCHAR* text) {
  std::size_t length = 0;
  while (text[length] != 0) ++length;
  return narrow(text, length);
}

}  // namespace

std::vector<DiagRecord> diagnostics(SQLSMALLINT type, SQLHANDLE handle) {
  std::vector<DiagRecord> records;
  for (SQLSMALLINT i = 1;; ++i) {
    SQLWCHAR state[6] = {};
    SQLINTEGER native = 0;
    std::vector<SQLWCHAR> message(1024);
    SQLSMALLINT length = 0;  // in characters
    SQLRETURN ret = SQLGetDiagRecW(type, handle, i, state, &native, message.data(),
                                   static_cast<SQLSMALLINT>(message.size()), &length);
    if (ret == SQL_SUCCESS_WITH_INFO && length >= static_cast<SQLSMALLINT>(message.size())) {
      message.resize(static_cast<size_t>(length) + 1);
      ret = SQLGetDiagRecW(type, handle, i, state, &native, message.data(),
                           static_cast<SQLSMALLINT>(message.size()), &length);
    }
    if (!SQL_SUCCEEDED(ret)) break;
    records.push_back(
        {narrow(state), static_cast<int>(native),
         narrow(message.data(), std::min<size_t>(static_cast<size_t>(length), message.size()))});
  }
  return records;
}

SQLRETURN next_driver(SQLHENV environment, SQLUSMALLINT direction, std::string& name) {
  SQLWCHAR buffer[512] = {};
  SQLWCHAR attributes[2048] = {};
  SQLSMALLINT name_length = 0;
  SQLSMALLINT attributes_length = 0;
  const SQLRETURN ret = SQLDriversW(environment, direction, buffer, 512, &name_length, attributes,
                                    2048, &attributes_length);
  name = narrow(buffer);
  return ret;
}

namespace {

// The statement text's length as ODBC counts it; longer text is refused.
SQLINTEGER text_length(const std::u16string& text) {
  if (text.size() > static_cast<size_t>(std::numeric_limits<SQLINTEGER>::max())) {
    throw BridgeError("requête SQL trop longue");
  }
  return static_cast<SQLINTEGER>(text.size());
}

}  // namespace

SQLRETURN exec_direct(SQLHSTMT statement, std::string_view sql) {
  std::u16string text = wide(sql);
  return SQLExecDirectW(statement, sql_text(text), text_length(text));
}

SQLRETURN prepare(SQLHSTMT statement, std::string_view sql) {
  std::u16string text = wide(sql);
  return SQLPrepareW(statement, sql_text(text), text_length(text));
}

SQLRETURN describe_column(SQLHSTMT statement, SQLUSMALLINT column, std::string& name,
                          SQLSMALLINT* type, SQLULEN* size, SQLSMALLINT* scale,
                          SQLSMALLINT* nullable) {
  SQLWCHAR buffer[512] = {};
  SQLSMALLINT name_length = 0;
  const SQLRETURN ret =
      SQLDescribeColW(statement, column, buffer, 512, &name_length, type, size, scale, nullable);
  name = narrow(buffer);
  return ret;
}

SQLRETURN driver_connect(SQLHDBC connection, std::string_view connection_string) {
  std::u16string text = wide(connection_string);
  SQLSMALLINT out_length = 0;
  return SQLDriverConnectW(connection, nullptr, sql_text(text),
                           static_cast<SQLSMALLINT>(text.size()), nullptr, 0, &out_length,
                           SQL_DRIVER_NOPROMPT);
}

}  // namespace bridge::sql::odbc_text
