// Block fetch: the driver writes many rows per SQLFetch into column arrays
// bound beforehand, instead of one SQLGetData per value. The values are
// turned into cells exactly as Statement::fetch turns them.

#include "runtime/core/utf8.hpp"
#include "runtime/sql/odbc.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace bridge::sql {

namespace {

// Buffer room for one block, and the most rows in one.
constexpr std::size_t kBlockBytes = 256 * 1024;
constexpr std::size_t kMaxBlockRows = 1000;
// Longer text columns (and those of unknown size) are read piece by piece.
constexpr SQLULEN kMaxBoundChars = 4000;
// A decimal's text: sign, leading zero, up to 38 digits, the point, the NUL.
constexpr SQLULEN kMaxDecimalDigits = 38;
constexpr std::size_t kDecimalBytes = 64;

SQLPOINTER as_pointer(std::intptr_t value) { return reinterpret_cast<SQLPOINTER>(value); }

void check(SQLHSTMT statement, SQLRETURN ret, std::string_view call) {
  if (!SQL_SUCCEEDED(ret)) throw_odbc_error(SQL_HANDLE_STMT, statement, call);
}

bool bounded_text(const ColumnInfo& column) {
  switch (column.type) {
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR:
      return column.size > 0 && column.size <= kMaxBoundChars;
    default:  // long text, identifiers, times of day: read as the row path does
      return false;
  }
}

}  // namespace

struct Statement::BlockColumn {
  Fetch kind = Fetch::Text;
  SQLSMALLINT c_type = SQL_C_WCHAR;
  SQLSMALLINT scale = 0;
  std::size_t element = 0;  // bytes per row
  std::vector<unsigned char> data;
  std::vector<SQLLEN> indicators;
};

bool Statement::bind_block(std::vector<BlockColumn>& bound, std::size_t& block_rows) {
  const auto& described = columns();
  bound.resize(described.size());
  std::size_t row_bytes = 0;
  for (std::size_t i = 0; i < described.size(); ++i) {
    BlockColumn& column = bound[i];
    column.kind = fetch_kinds_[i];
    column.scale = described[i].scale;
    switch (column.kind) {
      case Fetch::Bit:
        column.c_type = SQL_C_BIT;
        column.element = 1;
        break;
      case Fetch::Integer:
        column.c_type = SQL_C_SBIGINT;
        column.element = sizeof(SQLBIGINT);
        break;
      case Fetch::Double:
        column.c_type = SQL_C_DOUBLE;
        column.element = sizeof(double);
        break;
      case Fetch::Decimal:
        if (described[i].size == 0 || described[i].size > kMaxDecimalDigits) return false;
        column.c_type = SQL_C_CHAR;
        column.element = kDecimalBytes;
        break;
      case Fetch::Date:
        column.c_type = SQL_C_TYPE_DATE;
        column.element = sizeof(SQL_DATE_STRUCT);
        break;
      case Fetch::Timestamp:
        column.c_type = SQL_C_TYPE_TIMESTAMP;
        column.element = sizeof(SQL_TIMESTAMP_STRUCT);
        break;
      case Fetch::Binary:
        return false;
      case Fetch::Text:
        if (!bounded_text(described[i])) return false;
        column.c_type = SQL_C_WCHAR;
        column.element = (described[i].size + 1) * sizeof(char16_t);
        break;
    }
    row_bytes += column.element + sizeof(SQLLEN);
  }
  block_rows =
      std::clamp<std::size_t>(kBlockBytes / std::max<std::size_t>(row_bytes, 1), 1, kMaxBlockRows);
  for (std::size_t i = 0; i < bound.size(); ++i) {
    BlockColumn& column = bound[i];
    column.data.assign(block_rows * column.element, 0);
    column.indicators.assign(block_rows, 0);
    const SQLRETURN ret =
        SQLBindCol(handle_, static_cast<SQLUSMALLINT>(i + 1), column.c_type, column.data.data(),
                   static_cast<SQLLEN>(column.element), column.indicators.data());
    if (!SQL_SUCCEEDED(ret)) return false;
  }
  return true;
}

Statement::BlockRead Statement::read_block(Rows& rows) {
  std::vector<BlockColumn> bound;
  std::size_t block_rows = 0;
  // Whatever happens, the statement leaves with one row per fetch and no
  // bound column, as the row path expects.
  struct Reset {
    SQLHSTMT handle;
    ~Reset() {
      SQLFreeStmt(handle, SQL_UNBIND);
      SQLSetStmtAttr(handle, SQL_ATTR_ROW_ARRAY_SIZE, as_pointer(1), 0);
      SQLSetStmtAttr(handle, SQL_ATTR_ROW_STATUS_PTR, nullptr, 0);
      SQLSetStmtAttr(handle, SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
    }
  } reset{handle_};
  if (!bind_block(bound, block_rows)) return BlockRead::NotBound;

  // A driver without row arrays, or one that lowers the size, is taken at
  // its word; one that refuses them is read row by row.
  const auto set = [this](SQLINTEGER attribute, SQLPOINTER value) {
    return SQL_SUCCEEDED(SQLSetStmtAttr(handle_, attribute, value, 0));
  };
  if (!set(SQL_ATTR_ROW_BIND_TYPE, as_pointer(SQL_BIND_BY_COLUMN)) ||
      !set(SQL_ATTR_ROW_ARRAY_SIZE, as_pointer(static_cast<std::intptr_t>(block_rows)))) {
    return BlockRead::NotBound;
  }
  SQLULEN granted = 0;
  if (!SQL_SUCCEEDED(
          SQLGetStmtAttr(handle_, SQL_ATTR_ROW_ARRAY_SIZE, &granted, sizeof granted, nullptr)) ||
      granted < 1 || granted > block_rows) {
    return BlockRead::NotBound;
  }
  block_rows = granted;
  std::vector<SQLUSMALLINT> status(block_rows, SQL_ROW_NOROW);
  SQLULEN fetched = 0;
  if (!set(SQL_ATTR_ROW_STATUS_PTR, status.data()) || !set(SQL_ATTR_ROWS_FETCHED_PTR, &fetched)) {
    return BlockRead::NotBound;
  }

  std::string text;
  std::u16string wide;
  for (;;) {
    const SQLRETURN ret = SQLFetch(handle_);
    if (ret == SQL_NO_DATA) break;
    check(handle_, ret, "SQLFetch");
    for (SQLULEN r = 0; r < std::min<SQLULEN>(fetched, block_rows); ++r) {
      if (status[r] == SQL_ROW_ERROR) throw_odbc_error(SQL_HANDLE_STMT, handle_, "SQLFetch");
      rows.open_row();
      for (std::size_t c = 0; c < bound.size(); ++c) {
        const BlockColumn& column = bound[c];
        const SQLLEN indicator = column.indicators[r];
        if (indicator == SQL_NULL_DATA) continue;  // the cell stays null
        const unsigned char* value = column.data.data() + r * column.element;
        const bool whole =
            indicator != SQL_NO_TOTAL && indicator < static_cast<SQLLEN>(column.element);
        text.clear();
        switch (column.kind) {
          case Fetch::Bit:
            rows.set_bool(c, *value != 0);
            continue;
          case Fetch::Integer: {
            SQLBIGINT integer = 0;
            std::memcpy(&integer, value, sizeof integer);
            rows.set_integer(c, integer);
            continue;
          }
          case Fetch::Double: {
            double number = 0;
            std::memcpy(&number, value, sizeof number);
            rows.set_number(c, number);
            continue;
          }
          case Fetch::Decimal: {
            if (!whole) return BlockRead::Overflow;
            const char* digits = reinterpret_cast<const char*>(value);
            text = normalise_decimal(std::string_view(digits, strnlen(digits, column.element)),
                                     column.scale);
            break;
          }
          case Fetch::Date: {
            SQL_DATE_STRUCT date{};
            std::memcpy(&date, value, sizeof date);
            fmt::format_to(std::back_inserter(text), "{:04}-{:02}-{:02}", date.year, date.month,
                           date.day);
            break;
          }
          case Fetch::Timestamp: {
            SQL_TIMESTAMP_STRUCT ts{};
            std::memcpy(&ts, value, sizeof ts);
            fmt::format_to(std::back_inserter(text), "{:04}-{:02}-{:02} {:02}:{:02}:{:02}", ts.year,
                           ts.month, ts.day, ts.hour, ts.minute, ts.second);
            const SQLUINTEGER micros = ts.fraction / 1000;  // the fraction is in nanoseconds
            if (micros != 0) fmt::format_to(std::back_inserter(text), ".{:06}", micros);
            break;
          }
          case Fetch::Binary:
            continue;  // never bound
          case Fetch::Text: {
            if (!whole) return BlockRead::Overflow;
            wide.resize(static_cast<std::size_t>(indicator) / sizeof(char16_t));
            std::memcpy(wide.data(), value, wide.size() * sizeof(char16_t));
            utf8::append_utf16(text, wide);
            break;
          }
        }
        rows.set_text(c, text);
      }
    }
  }
  return BlockRead::Done;
}

}  // namespace bridge::sql
