#pragma once

// The ODBC calls that carry text. Linux passes UTF-8 through the ANSI entry
// points (odbc_text_ansi.cpp); Windows uses the W entry points with UTF-16
// (odbc_text_windows.cpp), since its ANSI entry points convert through the
// ANSI code page and corrupt French text.

#include "runtime/sql/odbc.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace bridge::sql::odbc_text {

std::vector<DiagRecord> diagnostics(SQLSMALLINT type, SQLHANDLE handle);
// One SQLDrivers step; `name` receives the driver's name.
SQLRETURN next_driver(SQLHENV environment, SQLUSMALLINT direction, std::string& name);
SQLRETURN exec_direct(SQLHSTMT statement, std::string_view sql);
// SQLDescribeCol; `name` receives the column's name.
SQLRETURN describe_column(SQLHSTMT statement, SQLUSMALLINT column, std::string& name,
                          SQLSMALLINT* type, SQLULEN* size, SQLSMALLINT* scale,
                          SQLSMALLINT* nullable);
SQLRETURN driver_connect(SQLHDBC connection, std::string_view connection_string);

}  // namespace bridge::sql::odbc_text
