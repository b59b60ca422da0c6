/*
 * Carries values both ways between a SQLite statement and an application's ODBC buffers. For
 * results, read_cell turns a column into a Cell shaped by its SQL Server type, and write_cell
 * converts that Cell to the requested C type, in pieces when character or binary data outgrows the
 * buffer. For parameters, bind_parameter finds one row's value in the bound arrays and hands it to
 * SQLite. Progress through a long value lives only in the caller's piece offset, and result
 * conversions that cannot be done throw a DriverError.
 */
#include "testing/sqlserver_standin/driver/statement_data.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "testing/sqlserver_standin/driver/value_text.hpp"

namespace standin::odbc {

namespace {

// Only builds the error; the caller throws it. It is for content that does not convert, such as
// "abc" read as a number, while restricted_type is for types with no conversion.
DriverError cast_error() {
  return driver_error("22018", "Invalid character value for the requested conversion");
}
DriverError restricted_type() {
  return driver_error("07006", "Restricted data type attribute violation");
}

// Accepts the text only if a finite number and trailing spaces use all of it: "12.5 " gives 12.5,
// while "12x" fails, and so does "1e999", which strtod turns into infinity.
bool parse_double(const std::string& text, double& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  while (*end == ' ') ++end;
  return *end == '\0' && std::isfinite(out);
}

bool parse_integer(const std::string& text, std::int64_t& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  // strtoll reports overflow through errno and leaves errno alone on success, so a stale error
  // from an earlier call would reject a good number without this reset.
  errno = 0;
  out = std::strtoll(text.c_str(), &end, 10);
  while (*end == ' ') ++end;
  return *end == '\0' && errno == 0;
}

std::string column_text(sqlite3_stmt* stmt, int index) {
  // The pointer is fetched before the byte count, so the count is that of the UTF-8 form SQLite
  // has just produced. Passing the count keeps embedded zero bytes.
  auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, index));
  return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(stmt, index))) : "";
}

std::string char_form(const Cell& c) {
  switch (c.type) {
    case SqlType::Integer:
    case SqlType::BigInt:
    case SqlType::SmallInt:
    case SqlType::Bit:
      return std::to_string(c.integer);
    case SqlType::Float:
      return format_float(c.real);
    default:
      return c.text;
  }
}

double number_of(const Cell& c) {
  switch (c.type) {
    case SqlType::Integer:
    case SqlType::BigInt:
    case SqlType::SmallInt:
    case SqlType::Bit:
      return static_cast<double>(c.integer);
    case SqlType::Float:
    case SqlType::Decimal:
      return c.real;
    case SqlType::Text: {
      double d = 0;
      if (!parse_double(c.text, d)) throw cast_error();
      return d;
    }
    default:
      throw restricted_type();
  }
}

std::int64_t integer_of(const Cell& c) {
  if (c.type == SqlType::Text) {
    std::int64_t i = 0;
    // Whole-number text is parsed directly because a double holds every integer exactly only up to
    // 2^53: 9007199254740993 would come back as 9007199254740992. Text such as "3.7" fails here
    // and takes the double path below, which cuts it to 3.
    if (parse_integer(c.text, i)) return i;
  }
  if (c.type == SqlType::Integer || c.type == SqlType::BigInt || c.type == SqlType::SmallInt ||
      c.type == SqlType::Bit)
    return c.integer;
  return static_cast<std::int64_t>(std::trunc(number_of(c)));
}

DateTimeParts datetime_of(const Cell& c) {
  if (c.type != SqlType::DateTime && c.type != SqlType::Date && c.type != SqlType::Text)
    throw restricted_type();
  auto parts = parse_datetime(c.text);
  if (!parts) throw cast_error();
  return *parts;
}

// T, chosen by the cast in write_cell, sets how many bytes go out, and the buffer length is not
// consulted. memcpy is used because a row-wise bound target need not be aligned for T. With a null
// target the indicator still gets the size.
template <typename T>
SQLRETURN put(SQLPOINTER target, SQLLEN* indicator, T value) {
  if (target) std::memcpy(target, &value, sizeof(T));
  if (indicator) *indicator = sizeof(T);
  return SQL_SUCCESS;
}

// Sends out bytes from the piece offset on. With 8 characters and a 5-byte SQL_C_CHAR buffer, the
// first call sets the indicator to 8, copies 4 plus a terminator, stores offset 4 and reports
// 01004; the second sets it to 4, copies the rest and succeeds; the third returns SQL_NO_DATA. The
// offset has to come from an earlier call for the same cell and C type, since it counts bytes of
// the converted form.
SQLRETURN put_bytes(const std::string& bytes, size_t unit, size_t terminator, SQLPOINTER target,
                    SQLLEN buffer_length, SQLLEN* indicator, size_t* piece_offset,
                    Diagnostics& diag) {
  size_t start = piece_offset ? *piece_offset : 0;
  if (start == kPieceDone) return SQL_NO_DATA;
  size_t remaining = bytes.size() - start;
  if (indicator) *indicator = static_cast<SQLLEN>(remaining);
  // Compared while still signed, so a length of zero or below gives no room instead of a huge
  // unsigned number.
  size_t room = buffer_length > static_cast<SQLLEN>(terminator)
                    ? static_cast<size_t>(buffer_length) - terminator
                    : 0;
  // Keeps a UTF-16 code unit whole: a 7-byte buffer leaves 5 bytes after the 2-byte terminator,
  // and 4 of them are used.
  room -= room % unit;
  size_t n = std::min(remaining, room);
  if (target && buffer_length >= static_cast<SQLLEN>(terminator)) {
    std::memcpy(target, bytes.data() + start, n);
    std::memset(static_cast<char*>(target) + n, 0, terminator);
  }
  if (n < remaining) {
    if (piece_offset) *piece_offset = start + n;
    diag.add("01004", 0, std::string(kDriverPrefix) + "String data, right truncated");
    return SQL_SUCCESS_WITH_INFO;
  }
  if (piece_offset) *piece_offset = kPieceDone;
  return SQL_SUCCESS;
}

SQLSMALLINT default_c_type(SqlType type) {
  switch (type) {
    case SqlType::Integer:
      return SQL_C_SLONG;
    case SqlType::BigInt:
      return SQL_C_SBIGINT;
    case SqlType::SmallInt:
      return SQL_C_SSHORT;
    case SqlType::Bit:
      return SQL_C_BIT;
    case SqlType::Float:
      return SQL_C_DOUBLE;
    case SqlType::DateTime:
      return SQL_C_TYPE_TIMESTAMP;
    case SqlType::Date:
      return SQL_C_TYPE_DATE;
    default:
      return SQL_C_CHAR;
  }
}

}  // namespace

Cell read_cell(sqlite3_stmt* stmt, int index, const TypeInfo& type) {
  Cell c;
  c.type = type.type;
  // The storage class is read first, because SQLite leaves it undefined once a sqlite3_column_*
  // call has converted the value.
  int storage = sqlite3_column_type(stmt, index);
  if (storage == SQLITE_NULL) {
    c.null = true;
    return c;
  }
  switch (type.type) {
    case SqlType::Integer:
    case SqlType::BigInt:
    case SqlType::SmallInt:
    case SqlType::Bit:
      if (storage == SQLITE_INTEGER) {
        c.integer = sqlite3_column_int64(stmt, index);
      } else {
        // REAL or text stored in an integer column goes through a double and loses its fraction
        // toward zero, so 3.9 becomes 3 and -3.9 becomes -3.
        double d = sqlite3_column_double(stmt, index);
        c.integer = static_cast<std::int64_t>(std::trunc(d));
      }
      if (type.type == SqlType::Bit) c.integer = c.integer != 0;
      break;
    case SqlType::Float:
      c.real = sqlite3_column_double(stmt, index);
      break;
    case SqlType::Decimal: {
      if (storage == SQLITE_TEXT) {
        std::string t = column_text(stmt, index);
        // Text that is not a number is kept as it stands; otherwise the number is rewritten at the
        // column's scale, so "2.5" with scale 2 becomes "2.50".
        if (!parse_double(t, c.real)) {
          c.text = t;
          break;
        }
      } else {
        c.real = sqlite3_column_double(stmt, index);
      }
      c.text = format_decimal(c.real, type.scale);
      break;
    }
    case SqlType::DateTime:
    case SqlType::Date: {
      // Stored dates may use the T form written by bind_parameter; reformatting gives the
      // application one spelling. Text that parse_datetime refuses passes through unchanged.
      c.text = column_text(stmt, index);
      if (auto parts = parse_datetime(c.text))
        c.text = type.type == SqlType::Date ? format_date(*parts) : format_datetime(*parts);
      break;
    }
    case SqlType::Text:
      c.text = column_text(stmt, index);
      break;
  }
  return c;
}

// Fixed-length targets ignore the piece offset, so asking again returns the value again; only
// character and binary targets, and NULL, mark it as used up.
SQLRETURN write_cell(const Cell& cell, SQLSMALLINT c_type, SQLPOINTER target, SQLLEN buffer_length,
                     SQLLEN* indicator, size_t* piece_offset, Diagnostics& diag) {
  if (c_type == SQL_C_DEFAULT) c_type = default_c_type(cell.type);
  if (cell.null) {
    if (piece_offset && *piece_offset == kPieceDone) return SQL_NO_DATA;
    if (!indicator) throw driver_error("22002", "Indicator variable required but not supplied");
    *indicator = SQL_NULL_DATA;
    if (piece_offset) *piece_offset = kPieceDone;
    return SQL_SUCCESS;
  }
  switch (c_type) {
    case SQL_C_CHAR:
      return put_bytes(char_form(cell), 1, 1, target, buffer_length, indicator, piece_offset, diag);
    case SQL_C_WCHAR: {
      // The whole value is converted anew on each call and only then cut, so the offset and
      // indicator count UTF-16 bytes: "abc" reports 6.
      std::u16string wide = utf8_to_utf16(char_form(cell));
      std::string bytes(reinterpret_cast<const char*>(wide.data()), wide.size() * 2);
      return put_bytes(bytes, 2, 2, target, buffer_length, indicator, piece_offset, diag);
    }
    case SQL_C_BINARY:
      return put_bytes(char_form(cell), 1, 0, target, buffer_length, indicator, piece_offset, diag);
    case SQL_C_SLONG:
    case SQL_C_LONG:
      return put(target, indicator, static_cast<SQLINTEGER>(integer_of(cell)));
    case SQL_C_ULONG:
      return put(target, indicator, static_cast<SQLUINTEGER>(integer_of(cell)));
    case SQL_C_SSHORT:
    case SQL_C_SHORT:
      return put(target, indicator, static_cast<SQLSMALLINT>(integer_of(cell)));
    case SQL_C_USHORT:
      return put(target, indicator, static_cast<SQLUSMALLINT>(integer_of(cell)));
    case SQL_C_STINYINT:
    case SQL_C_TINYINT:
      return put(target, indicator, static_cast<SQLSCHAR>(integer_of(cell)));
    case SQL_C_UTINYINT:
      return put(target, indicator, static_cast<SQLCHAR>(integer_of(cell)));
    case SQL_C_SBIGINT:
      return put(target, indicator, static_cast<SQLBIGINT>(integer_of(cell)));
    case SQL_C_UBIGINT:
      return put(target, indicator, static_cast<SQLUBIGINT>(integer_of(cell)));
    case SQL_C_DOUBLE:
      return put(target, indicator, static_cast<SQLDOUBLE>(number_of(cell)));
    case SQL_C_FLOAT:
      return put(target, indicator, static_cast<SQLREAL>(number_of(cell)));
    case SQL_C_BIT:
      // Goes through number_of, not integer_of, so that 0.5 gives 1 and is not first cut to 0.
      return put(target, indicator, static_cast<SQLCHAR>(number_of(cell) != 0));
    case SQL_C_TYPE_TIMESTAMP:
    case SQL_C_TIMESTAMP: {
      DateTimeParts p = datetime_of(cell);
      SQL_TIMESTAMP_STRUCT ts{
          static_cast<SQLSMALLINT>(p.year),    static_cast<SQLUSMALLINT>(p.month),
          static_cast<SQLUSMALLINT>(p.day),    static_cast<SQLUSMALLINT>(p.hour),
          static_cast<SQLUSMALLINT>(p.minute), static_cast<SQLUSMALLINT>(p.second),
          static_cast<SQLUINTEGER>(p.nanos)};
      return put(target, indicator, ts);
    }
    case SQL_C_TYPE_DATE:
    case SQL_C_DATE: {
      DateTimeParts p = datetime_of(cell);
      SQL_DATE_STRUCT d{static_cast<SQLSMALLINT>(p.year), static_cast<SQLUSMALLINT>(p.month),
                        static_cast<SQLUSMALLINT>(p.day)};
      return put(target, indicator, d);
    }
    default:
      throw restricted_type();
  }
}

size_t c_type_size(SQLSMALLINT c_type) {
  switch (c_type) {
    case SQL_C_SLONG:
    case SQL_C_LONG:
    case SQL_C_ULONG:
      return sizeof(SQLINTEGER);
    case SQL_C_SSHORT:
    case SQL_C_SHORT:
    case SQL_C_USHORT:
      return sizeof(SQLSMALLINT);
    case SQL_C_STINYINT:
    case SQL_C_TINYINT:
    case SQL_C_UTINYINT:
    case SQL_C_BIT:
      return 1;
    case SQL_C_SBIGINT:
    case SQL_C_UBIGINT:
      return sizeof(SQLBIGINT);
    case SQL_C_DOUBLE:
      return sizeof(SQLDOUBLE);
    case SQL_C_FLOAT:
      return sizeof(SQLREAL);
    case SQL_C_TYPE_DATE:
    case SQL_C_DATE:
      return sizeof(SQL_DATE_STRUCT);
    case SQL_C_TYPE_TIMESTAMP:
    case SQL_C_TIMESTAMP:
      return sizeof(SQL_TIMESTAMP_STRUCT);
    case SQL_C_NUMERIC:
      return sizeof(SQL_NUMERIC_STRUCT);
    default:
      return 0;  // variable length: the buffer length is the element size
  }
}

namespace {

// Resolves SQL_C_DEFAULT for parameters from the declared SQL type. SQL_DECIMAL and SQL_NUMERIC
// fall to SQL_C_CHAR, so their data is read as text.
SQLSMALLINT c_type_for(SQLSMALLINT sql_type) {
  switch (sql_type) {
    case SQL_INTEGER:
      return SQL_C_SLONG;
    case SQL_SMALLINT:
    case SQL_TINYINT:
      return SQL_C_SSHORT;
    case SQL_BIGINT:
      return SQL_C_SBIGINT;
    case SQL_BIT:
      return SQL_C_BIT;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_REAL:
      return SQL_C_DOUBLE;
    case SQL_WCHAR:
    case SQL_WVARCHAR:
    case SQL_WLONGVARCHAR:
      return SQL_C_WCHAR;
    case SQL_TYPE_DATE:
      return SQL_C_TYPE_DATE;
    case SQL_TYPE_TIMESTAMP:
      return SQL_C_TYPE_TIMESTAMP;
    default:
      return SQL_C_CHAR;
  }
}

template <typename T>
T load(const char* p) {
  T v;
  std::memcpy(&v, p, sizeof(T));
  return v;
}

// Text bound for a numeric or date column is converted the way the server
// converts it, so SQLite stores a number or the canonical date text.
void bind_text(sqlite3_stmt* stmt, int index, std::string text, SQLSMALLINT sql_type) {
  switch (sql_type) {
    case SQL_INTEGER:
    case SQL_SMALLINT:
    case SQL_TINYINT:
    case SQL_BIGINT:
    case SQL_BIT: {
      std::int64_t i = 0;
      // Text that does not parse, such as "3.7" here, leaves the switch and is bound unchanged as
      // text.
      if (parse_integer(text, i)) {
        sqlite3_bind_int64(stmt, index, i);
        return;
      }
      break;
    }
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_REAL:
    case SQL_DECIMAL:
    case SQL_NUMERIC: {
      double d = 0;
      if (parse_double(text, d)) {
        sqlite3_bind_double(stmt, index, d);
        return;
      }
      break;
    }
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIMESTAMP:
      // For example, "2024-01-05" becomes "2024-01-05T00:00:00.000".
      if (auto parts = parse_datetime(text)) text = format_iso_bind(*parts);
      break;
    default:
      break;
  }
  // SQLITE_TRANSIENT makes SQLite copy the bytes before returning; text is a local and is gone by
  // the time the statement runs.
  sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

double numeric_struct(const SQL_NUMERIC_STRUCT& n) {
  double v = 0;
  // val is little-endian, so the loop starts at the top byte: 0x39, 0x30 gives 48 * 256 + 57 =
  // 12345, and scale 2 makes that 123.45. A sign of 1 means positive and 0 negative.
  for (int i = SQL_MAX_NUMERIC_LEN - 1; i >= 0; --i) v = v * 256 + n.val[i];
  v /= std::pow(10.0, n.scale);
  return n.sign ? v : -v;
}

}  // namespace

// Row 2 of a column-wise SQL_C_SLONG array lies 8 bytes in. Row-wise, bind_type is the size of the
// application's row structure, so with 24 both value and indicator lie 48 bytes in. For
// fixed-length types the indicator matters only as a NULL or data-at-execution mark.
void bind_parameter(sqlite3_stmt* stmt, int index, const ParamBinding& b, size_t row,
                    SQLULEN bind_type) {
  SQLSMALLINT c_type = b.c_type == SQL_C_DEFAULT ? c_type_for(b.sql_type) : b.c_type;
  size_t element = c_type_size(c_type);
  if (element == 0) element = static_cast<size_t>(std::max<SQLLEN>(b.buffer_length, 0));
  bool by_column = bind_type == SQL_PARAM_BIND_BY_COLUMN;
  const char* p = static_cast<const char*>(b.data);
  // A null pointer must stay null, or the test for a NULL parameter below would miss it.
  if (p) p += by_column ? row * element : row * bind_type;
  const SQLLEN* ind = b.indicator;
  if (ind && !by_column)
    ind = reinterpret_cast<const SQLLEN*>(reinterpret_cast<const char*>(ind) + row * bind_type);
  else if (ind)
    ind += row;
  SQLLEN length = ind ? *ind : SQL_NTS;
  if (length == SQL_NULL_DATA || p == nullptr) {
    sqlite3_bind_null(stmt, index);
    return;
  }
  // SQL_LEN_DATA_AT_EXEC(n) encodes as -100 - n, so everything from the offset down also means
  // data to be sent later.
  if (length == SQL_DATA_AT_EXEC || length <= SQL_LEN_DATA_AT_EXEC_OFFSET)
    throw driver_error("HYC00", "Optional feature not implemented");

  switch (c_type) {
    case SQL_C_CHAR:
    case SQL_C_BINARY: {
      size_t n = length == SQL_NTS ? std::strlen(p) : static_cast<size_t>(length);
      if (c_type == SQL_C_BINARY) {
        sqlite3_bind_blob(stmt, index, p, static_cast<int>(n), SQLITE_TRANSIENT);
      } else {
        bind_text(stmt, index, std::string(p, n), b.sql_type);
      }
      return;
    }
    case SQL_C_WCHAR: {
      const auto* w = reinterpret_cast<const char16_t*>(p);
      size_t n = 0;
      if (length == SQL_NTS) {
        while (load<char16_t>(p + 2 * n) != 0) ++n;
      } else {
        n = static_cast<size_t>(length) / 2;
      }
      std::u16string wide(n, u'\0');
      std::memcpy(wide.data(), w, n * 2);
      bind_text(stmt, index, utf16_to_utf8(wide), b.sql_type);
      return;
    }
    case SQL_C_SLONG:
    case SQL_C_LONG:
      sqlite3_bind_int64(stmt, index, load<SQLINTEGER>(p));
      return;
    case SQL_C_ULONG:
      sqlite3_bind_int64(stmt, index, load<SQLUINTEGER>(p));
      return;
    case SQL_C_SSHORT:
    case SQL_C_SHORT:
      sqlite3_bind_int64(stmt, index, load<SQLSMALLINT>(p));
      return;
    case SQL_C_USHORT:
      sqlite3_bind_int64(stmt, index, load<SQLUSMALLINT>(p));
      return;
    case SQL_C_STINYINT:
    case SQL_C_TINYINT:
      sqlite3_bind_int64(stmt, index, load<SQLSCHAR>(p));
      return;
    case SQL_C_UTINYINT:
      sqlite3_bind_int64(stmt, index, load<SQLCHAR>(p));
      return;
    case SQL_C_BIT:
      sqlite3_bind_int64(stmt, index, load<SQLCHAR>(p) != 0);
      return;
    case SQL_C_SBIGINT:
      sqlite3_bind_int64(stmt, index, load<SQLBIGINT>(p));
      return;
    case SQL_C_UBIGINT:
      sqlite3_bind_int64(stmt, index, static_cast<sqlite3_int64>(load<SQLUBIGINT>(p)));
      return;
    case SQL_C_DOUBLE:
      sqlite3_bind_double(stmt, index, load<SQLDOUBLE>(p));
      return;
    case SQL_C_FLOAT:
      sqlite3_bind_double(stmt, index, load<SQLREAL>(p));
      return;
    case SQL_C_NUMERIC:
      sqlite3_bind_double(stmt, index, numeric_struct(load<SQL_NUMERIC_STRUCT>(p)));
      return;
    case SQL_C_TYPE_DATE:
    case SQL_C_DATE: {
      auto d = load<SQL_DATE_STRUCT>(p);
      // A date is bound as midnight in the same T form bind_text produces, so dates bound as
      // structures and as text are spelled alike.
      std::string text = format_iso_bind({d.year, d.month, d.day, 0, 0, 0, 0});
      sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
      return;
    }
    case SQL_C_TYPE_TIMESTAMP:
    case SQL_C_TIMESTAMP: {
      auto t = load<SQL_TIMESTAMP_STRUCT>(p);
      std::string text = format_iso_bind(
          {t.year, t.month, t.day, t.hour, t.minute, t.second, static_cast<int>(t.fraction)});
      sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
      return;
    }
    default:
      throw restricted_type();
  }
}

}  // namespace standin::odbc
