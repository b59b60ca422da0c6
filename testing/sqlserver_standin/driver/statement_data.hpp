#pragma once

// Moving values between SQLite and the application's ODBC buffers.

#include <sql.h>
#include <sqlext.h>

#include <cstdint>
#include <string>

#include "testing/sqlserver_standin/driver/handles.hpp"

namespace standin::odbc {

// One result value, already in the form its SQL Server type gives it.
struct Cell {
  bool null = false;
  SqlType type = SqlType::Text;
  std::int64_t integer = 0;  // integer types and BIT
  double real = 0;           // FLOAT and DECIMAL
  std::string text;          // DECIMAL with its scale, DATETIME, DATE, text
};

Cell read_cell(sqlite3_stmt* stmt, int index, const TypeInfo& type);

// `piece_offset` (SQLGetData only) is how much of a long character or binary
// value earlier calls returned; kPieceDone once it all went out.
inline constexpr size_t kPieceDone = static_cast<size_t>(-1);
SQLRETURN write_cell(const Cell& cell, SQLSMALLINT c_type, SQLPOINTER target, SQLLEN buffer_length,
                     SQLLEN* indicator, size_t* piece_offset, Diagnostics& diag);

// Size of one value of a fixed-length C type; 0 for character and binary types.
size_t c_type_size(SQLSMALLINT c_type);

// Binds parameter set `row` of `binding` at SQLite index `index`.
void bind_parameter(sqlite3_stmt* stmt, int index, const ParamBinding& binding, size_t row,
                    SQLULEN bind_type);

}  // namespace standin::odbc
