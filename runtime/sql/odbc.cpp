#include "runtime/sql/odbc.hpp"

#include "runtime/core/utf8.hpp"
#include "runtime/sql/odbc_text.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>
#include <variant>

namespace bridge::sql {

namespace {

[[noreturn]] void fail(SQLSMALLINT type, SQLHANDLE handle, std::string_view call) {
  auto records =
      handle == nullptr ? std::vector<DiagRecord>{} : odbc_text::diagnostics(type, handle);
  if (records.empty()) {
    records.push_back({"HY000", 0, fmt::format("Erreur ODBC sans diagnostic ({})", call)});
  }
  throw OdbcError(std::move(records));
}

void check(SQLRETURN ret, SQLSMALLINT type, SQLHANDLE handle, std::string_view call) {
  if (SQL_SUCCEEDED(ret) || ret == SQL_NO_DATA) return;
  fail(type, handle, call);
}

SQLPOINTER as_pointer(std::intptr_t value) { return reinterpret_cast<SQLPOINTER>(value); }

std::string hex(const std::vector<unsigned char>& bytes) {
  std::string out = "0x";
  out.reserve(2 + bytes.size() * 2);
  for (const unsigned char b : bytes) out += fmt::format("{:02X}", b);
  return out;
}

template <typename T>
bool holds(const SqlParam::Value* value) {
  return value != nullptr && std::holds_alternative<T>(*value);
}

// Text parameters longer than this go as NVARCHAR(MAX).
constexpr SQLULEN kMaxWideColumn = 4000;

struct TextBinding {
  SQLSMALLINT sql_type;
  SQLULEN column_size;
};

TextBinding text_binding(size_t units) {
  if (units > kMaxWideColumn) return {SQL_WLONGVARCHAR, static_cast<SQLULEN>(units)};
  return {SQL_WVARCHAR, static_cast<SQLULEN>(units == 0 ? 1 : units)};
}

SQL_DATE_STRUCT date_struct(const SqlDate& date) {
  SQL_DATE_STRUCT out{};
  out.year = static_cast<SQLSMALLINT>(date.year());
  out.month = static_cast<SQLUSMALLINT>(date.month());
  out.day = static_cast<SQLUSMALLINT>(date.day());
  return out;
}

// Seven fractional digits, so no driver refuses the microseconds as an overflow
// of the binding's scale; the server rounds them to the column's precision.
constexpr SQLULEN kTimestampSize = 27;
constexpr SQLSMALLINT kTimestampScale = 7;

SQL_TIMESTAMP_STRUCT timestamp_struct(const SqlTimestamp& timestamp) {
  SQL_TIMESTAMP_STRUCT out{};
  const SQL_DATE_STRUCT date = date_struct(timestamp.date());
  out.year = date.year;
  out.month = date.month;
  out.day = date.day;
  out.hour = static_cast<SQLUSMALLINT>(timestamp.hour());
  out.minute = static_cast<SQLUSMALLINT>(timestamp.minute());
  out.second = static_cast<SQLUSMALLINT>(timestamp.second());
  out.fraction = static_cast<SQLUINTEGER>(timestamp.microsecond()) * 1000;  // nanoseconds
  return out;
}

}  // namespace

// --- errors -------------------------------------------------------------------

void throw_odbc_error(SQLSMALLINT handle_type, SQLHANDLE handle, std::string_view call) {
  fail(handle_type, handle, call);
}

OdbcError::OdbcError(std::vector<DiagRecord> records)
    : BridgeError(records.empty() ? std::string("Erreur ODBC") : records.front().message),
      records_(std::move(records)) {
  if (records_.empty()) records_.push_back({"HY000", 0, what()});
}

bool OdbcError::has_native(int native) const {
  for (const auto& record : records_) {
    if (record.native == native) return true;
  }
  return false;
}

// --- text ---------------------------------------------------------------------

std::u16string to_utf16(std::string_view text) { return utf8::to_utf16(text); }

std::string to_utf8(std::u16string_view text) { return utf8::from_utf16(text); }

std::string normalise_decimal(std::string_view text, int scale) {
  std::string out;
  std::string_view digits = text;
  if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) {
    // "-0.000000" stays as the server sent it: the sign carries no amount.
    if (digits.front() == '-') out += '-';
    digits.remove_prefix(1);
  }
  const size_t point = std::min(digits.find('.'), digits.size());
  const std::string_view whole = digits.substr(0, point);
  const std::string_view fraction = digits.substr(std::min(point + 1, digits.size()));
  out.append(whole.empty() ? "0" : whole);
  const size_t decimals = std::max(fraction.size(), static_cast<size_t>(std::max(scale, 0)));
  if (decimals == 0) return out;
  out += '.';
  out.append(fraction);
  out.append(decimals - fraction.size(), '0');
  return out;
}

// --- environment --------------------------------------------------------------

Environment::Environment() {
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &handle_))) {
    throw OdbcError({{"HY001", 0, "Impossible d'initialiser l'environnement ODBC"}});
  }
  check(SQLSetEnvAttr(handle_, SQL_ATTR_ODBC_VERSION, as_pointer(SQL_OV_ODBC3), 0), SQL_HANDLE_ENV,
        handle_, "SQLSetEnvAttr");
}

Environment::~Environment() { SQLFreeHandle(SQL_HANDLE_ENV, handle_); }

std::vector<std::string> Environment::drivers() const {
  std::vector<std::string> names;
  SQLUSMALLINT direction = SQL_FETCH_FIRST;
  for (;;) {
    std::string name;
    const SQLRETURN ret = odbc_text::next_driver(handle_, direction, name);
    if (ret == SQL_NO_DATA) break;
    check(ret, SQL_HANDLE_ENV, handle_, "SQLDrivers");
    names.push_back(std::move(name));
    direction = SQL_FETCH_NEXT;
  }
  return names;
}

// --- statement ----------------------------------------------------------------

struct Statement::ParamBuffer {
  SQLLEN indicator = 0;
  std::int64_t integer = 0;
  double number = 0;
  SQL_DATE_STRUCT date{};
  SQL_TIMESTAMP_STRUCT timestamp{};
  std::u16string text;
};

Statement::Statement(SQLHDBC connection) {
  check(SQLAllocHandle(SQL_HANDLE_STMT, connection, &handle_), SQL_HANDLE_DBC, connection,
        "SQLAllocHandle");
}

Statement::~Statement() {
  if (handle_ != SQL_NULL_HSTMT) SQLFreeHandle(SQL_HANDLE_STMT, handle_);
}

Statement::Statement(Statement&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)),
      params_(std::move(other.params_)),
      columns_(std::move(other.columns_)),
      fetch_kinds_(std::move(other.fetch_kinds_)),
      described_(other.described_),
      wide_buffer_(std::move(other.wide_buffer_)) {}

void Statement::bind(std::span<const SqlParam> params) {
  // Buffers are sized once so the addresses given to the driver stay valid.
  params_.assign(params.size(), ParamBuffer{});
  for (size_t i = 0; i < params.size(); ++i) {
    ParamBuffer& buffer = params_[i];
    const auto number = static_cast<SQLUSMALLINT>(i + 1);
    SQLRETURN ret = SQL_SUCCESS;
    const auto& value = params[i].value();
    if (std::holds_alternative<SqlNull>(value)) {
      buffer.indicator = SQL_NULL_DATA;
      ret = SQLBindParameter(handle_, number, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, 1, 0,
                             nullptr, 0, &buffer.indicator);
    } else if (const auto* integer = std::get_if<std::int64_t>(&value)) {
      buffer.integer = *integer;
      ret = SQLBindParameter(handle_, number, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0,
                             &buffer.integer, 0, &buffer.indicator);
    } else if (const auto* real = std::get_if<double>(&value)) {
      buffer.number = *real;
      ret = SQLBindParameter(handle_, number, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0,
                             &buffer.number, 0, &buffer.indicator);
    } else if (const auto* date = std::get_if<SqlDate>(&value)) {
      buffer.date = date_struct(*date);
      ret = SQLBindParameter(handle_, number, SQL_PARAM_INPUT, SQL_C_TYPE_DATE, SQL_TYPE_DATE, 10,
                             0, &buffer.date, sizeof buffer.date, &buffer.indicator);
    } else if (const auto* timestamp = std::get_if<SqlTimestamp>(&value)) {
      buffer.timestamp = timestamp_struct(*timestamp);
      ret = SQLBindParameter(handle_, number, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP,
                             SQL_TYPE_TIMESTAMP, kTimestampSize, kTimestampScale, &buffer.timestamp,
                             sizeof buffer.timestamp, &buffer.indicator);
    } else {
      buffer.text = to_utf16(std::get<std::string>(value));
      buffer.indicator = static_cast<SQLLEN>(buffer.text.size() * sizeof(char16_t));
      const TextBinding binding = text_binding(buffer.text.size());
      ret = SQLBindParameter(handle_, number, SQL_PARAM_INPUT, SQL_C_WCHAR, binding.sql_type,
                             binding.column_size, 0, buffer.text.data(), buffer.indicator,
                             &buffer.indicator);
    }
    check(ret, SQL_HANDLE_STMT, handle_, "SQLBindParameter");
  }
}

void Statement::run(std::string_view sql) {
  described_ = false;
  columns_.clear();
  fetch_kinds_.clear();
  check(odbc_text::exec_direct(handle_, sql), SQL_HANDLE_STMT, handle_, "SQLExecDirect");
}

void Statement::execute(std::string_view sql, std::span<const SqlParam> params) {
  SQLFreeStmt(handle_, SQL_CLOSE);
  SQLFreeStmt(handle_, SQL_RESET_PARAMS);
  if (!params.empty()) bind(params);
  run(sql);
}

std::int64_t Statement::execute_batch(std::string_view sql,
                                      std::span<const std::vector<SqlParam>> rows) {
  if (rows.empty()) return 0;
  const size_t width = rows.front().size();
  const size_t count = rows.size();

  // Column-wise arrays: one buffer per marker, `count` values each.
  struct Column {
    std::vector<SQLLEN> indicators;
    std::vector<std::int64_t> integers;
    std::vector<double> numbers;
    std::vector<SQL_DATE_STRUCT> dates;
    std::vector<SQL_TIMESTAMP_STRUCT> timestamps;
    std::vector<char16_t> text;  // fixed slots of `slot` units
    size_t slot = 0;
  };
  std::vector<Column> columns(width);

  SQLFreeStmt(handle_, SQL_CLOSE);
  SQLFreeStmt(handle_, SQL_RESET_PARAMS);
  for (size_t c = 0; c < width; ++c) {
    Column& column = columns[c];
    column.indicators.assign(count, SQL_NULL_DATA);
    // The first non-null value fixes the column's kind; an all-null column is bound as text.
    const SqlParam::Value* first = nullptr;
    std::vector<std::u16string> texts(count);
    for (size_t r = 0; r < count; ++r) {
      if (rows[r].size() != width) throw BridgeError("lot de paramètres de largeur inégale");
      const auto& value = rows[r][c].value();
      if (std::holds_alternative<SqlNull>(value)) continue;
      if (first == nullptr) first = &value;
      if (value.index() != first->index()) {
        throw BridgeError("lot de paramètres de types mélangés");
      }
      if (const auto* text = std::get_if<std::string>(&value)) {
        texts[r] = to_utf16(*text);
        column.slot = std::max(column.slot, texts[r].size() + 1);
      }
    }
    const auto number = static_cast<SQLUSMALLINT>(c + 1);
    SQLRETURN ret = SQL_SUCCESS;
    if (holds<std::int64_t>(first)) {
      column.integers.resize(count);
      for (size_t r = 0; r < count; ++r) {
        if (const auto* v = std::get_if<std::int64_t>(&rows[r][c].value())) {
          column.integers[r] = *v;
          column.indicators[r] = 0;
        }
      }
      ret = SQLBindParameter(handle_, number, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0,
                             column.integers.data(), 0, column.indicators.data());
    } else if (holds<double>(first)) {
      column.numbers.resize(count);
      for (size_t r = 0; r < count; ++r) {
        if (const auto* v = std::get_if<double>(&rows[r][c].value())) {
          column.numbers[r] = *v;
          column.indicators[r] = 0;
        }
      }
      ret = SQLBindParameter(handle_, number, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0,
                             column.numbers.data(), 0, column.indicators.data());
    } else if (holds<SqlDate>(first)) {
      column.dates.resize(count);
      for (size_t r = 0; r < count; ++r) {
        if (const auto* v = std::get_if<SqlDate>(&rows[r][c].value())) {
          column.dates[r] = date_struct(*v);
          column.indicators[r] = 0;
        }
      }
      ret =
          SQLBindParameter(handle_, number, SQL_PARAM_INPUT, SQL_C_TYPE_DATE, SQL_TYPE_DATE, 10, 0,
                           column.dates.data(), sizeof(SQL_DATE_STRUCT), column.indicators.data());
    } else if (holds<SqlTimestamp>(first)) {
      column.timestamps.resize(count);
      for (size_t r = 0; r < count; ++r) {
        if (const auto* v = std::get_if<SqlTimestamp>(&rows[r][c].value())) {
          column.timestamps[r] = timestamp_struct(*v);
          column.indicators[r] = 0;
        }
      }
      ret = SQLBindParameter(handle_, number, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP,
                             SQL_TYPE_TIMESTAMP, kTimestampSize, kTimestampScale,
                             column.timestamps.data(), sizeof(SQL_TIMESTAMP_STRUCT),
                             column.indicators.data());
    } else {
      column.slot = std::max<size_t>(column.slot, 2);
      column.text.assign(count * column.slot, u'\0');
      for (size_t r = 0; r < count; ++r) {
        if (rows[r][c].is_null()) continue;
        std::copy(texts[r].begin(), texts[r].end(), column.text.begin() + r * column.slot);
        column.indicators[r] = static_cast<SQLLEN>(texts[r].size() * sizeof(char16_t));
      }
      const TextBinding binding = text_binding(column.slot - 1);
      ret = SQLBindParameter(handle_, number, SQL_PARAM_INPUT, SQL_C_WCHAR, binding.sql_type,
                             binding.column_size, 0, column.text.data(),
                             static_cast<SQLLEN>(column.slot * sizeof(char16_t)),
                             column.indicators.data());
    }
    check(ret, SQL_HANDLE_STMT, handle_, "SQLBindParameter");
  }

  std::vector<SQLUSMALLINT> status(count, 0);
  SQLULEN processed = 0;
  const auto reset = [this] {
    SQLSetStmtAttr(handle_, SQL_ATTR_PARAMSET_SIZE, as_pointer(1), 0);
    SQLSetStmtAttr(handle_, SQL_ATTR_PARAM_STATUS_PTR, nullptr, 0);
    SQLSetStmtAttr(handle_, SQL_ATTR_PARAMS_PROCESSED_PTR, nullptr, 0);
    SQLFreeStmt(handle_, SQL_RESET_PARAMS);
  };
  try {
    check(
        SQLSetStmtAttr(handle_, SQL_ATTR_PARAM_BIND_TYPE, as_pointer(SQL_PARAM_BIND_BY_COLUMN), 0),
        SQL_HANDLE_STMT, handle_, "SQLSetStmtAttr");
    check(SQLSetStmtAttr(handle_, SQL_ATTR_PARAMSET_SIZE,
                         as_pointer(static_cast<std::intptr_t>(count)), 0),
          SQL_HANDLE_STMT, handle_, "SQLSetStmtAttr");
    check(SQLSetStmtAttr(handle_, SQL_ATTR_PARAM_STATUS_PTR, status.data(), 0), SQL_HANDLE_STMT,
          handle_, "SQLSetStmtAttr");
    check(SQLSetStmtAttr(handle_, SQL_ATTR_PARAMS_PROCESSED_PTR, &processed, 0), SQL_HANDLE_STMT,
          handle_, "SQLSetStmtAttr");
    run(sql);
    const std::int64_t affected = row_count();
    reset();
    return affected;
  } catch (...) {
    reset();
    throw;
  }
}

bool Statement::has_result_set() { return !columns().empty(); }

const std::vector<ColumnInfo>& Statement::columns() {
  if (described_) return columns_;
  SQLSMALLINT count = 0;
  check(SQLNumResultCols(handle_, &count), SQL_HANDLE_STMT, handle_, "SQLNumResultCols");
  columns_.clear();
  fetch_kinds_.clear();
  for (SQLUSMALLINT i = 1; i <= static_cast<SQLUSMALLINT>(count); ++i) {
    ColumnInfo column;
    SQLSMALLINT nullable = 0;
    check(odbc_text::describe_column(handle_, i, column.name, &column.type, &column.size,
                                     &column.scale, &nullable),
          SQL_HANDLE_STMT, handle_, "SQLDescribeCol");
    Fetch kind = Fetch::Text;
    switch (column.type) {
      case SQL_BIT:
        kind = Fetch::Bit;
        break;
      case SQL_TINYINT:
      case SQL_SMALLINT:
      case SQL_INTEGER:
      case SQL_BIGINT:
        kind = Fetch::Integer;
        break;
      case SQL_REAL:
      case SQL_FLOAT:
      case SQL_DOUBLE:
        kind = Fetch::Double;
        break;
      case SQL_DECIMAL:
      case SQL_NUMERIC:
        kind = Fetch::Decimal;
        break;
      case SQL_TYPE_DATE:
      case SQL_DATE:
        kind = Fetch::Date;
        break;
      case SQL_TYPE_TIMESTAMP:
      case SQL_TIMESTAMP:
        kind = Fetch::Timestamp;
        break;
      case SQL_BINARY:
      case SQL_VARBINARY:
      case SQL_LONGVARBINARY:
        kind = Fetch::Binary;
        break;
      default:  // text, identifiers, times of day, offsets: the driver's text form
        break;
    }
    columns_.push_back(std::move(column));
    fetch_kinds_.push_back(kind);
  }
  described_ = true;
  return columns_;
}

std::vector<std::string> Statement::column_names() {
  std::vector<std::string> names;
  for (const auto& column : columns()) names.push_back(column.name);
  return names;
}

std::optional<std::string> Statement::read_wide(SQLUSMALLINT column) {
  if (wide_buffer_.empty()) wide_buffer_.resize(512);
  std::u16string out;
  for (;;) {
    SQLLEN indicator = 0;
    const auto capacity = static_cast<SQLLEN>(wide_buffer_.size() * sizeof(char16_t));
    const SQLRETURN ret =
        SQLGetData(handle_, column, SQL_C_WCHAR, wide_buffer_.data(), capacity, &indicator);
    if (ret == SQL_NO_DATA) break;
    check(ret, SQL_HANDLE_STMT, handle_, "SQLGetData");
    if (indicator == SQL_NULL_DATA) return std::nullopt;
    const bool truncated = indicator == SQL_NO_TOTAL || indicator >= capacity;
    const size_t units =
        truncated ? wide_buffer_.size() - 1 : static_cast<size_t>(indicator) / sizeof(char16_t);
    out.append(wide_buffer_.data(), units);
    if (!truncated) break;
    // Known remaining length: take the rest in one more call.
    if (indicator != SQL_NO_TOTAL) {
      wide_buffer_.resize(static_cast<size_t>(indicator) / sizeof(char16_t) + 1);
    } else {
      wide_buffer_.resize(wide_buffer_.size() * 2);
    }
  }
  return to_utf8(out);
}

SqlCell Statement::read_cell(SQLUSMALLINT column, Fetch kind, SQLSMALLINT scale) {
  SQLLEN indicator = 0;
  const auto get = [&](SQLSMALLINT c_type, SQLPOINTER target, SQLLEN length) {
    check(SQLGetData(handle_, column, c_type, target, length, &indicator), SQL_HANDLE_STMT, handle_,
          "SQLGetData");
    return indicator != SQL_NULL_DATA;
  };
  switch (kind) {
    case Fetch::Bit: {
      unsigned char bit = 0;
      if (!get(SQL_C_BIT, &bit, sizeof bit)) return std::monostate{};
      return bit != 0;
    }
    case Fetch::Integer: {
      SQLBIGINT value = 0;
      if (!get(SQL_C_SBIGINT, &value, sizeof value)) return std::monostate{};
      return static_cast<std::int64_t>(value);
    }
    case Fetch::Double: {
      double value = 0;
      if (!get(SQL_C_DOUBLE, &value, sizeof value)) return std::monostate{};
      return value;
    }
    case Fetch::Decimal: {
      char text[128] = {};
      if (!get(SQL_C_CHAR, text, sizeof text)) return std::monostate{};
      return normalise_decimal(text, scale);
    }
    case Fetch::Date: {
      SQL_DATE_STRUCT date{};
      if (!get(SQL_C_TYPE_DATE, &date, sizeof date)) return std::monostate{};
      return fmt::format("{:04}-{:02}-{:02}", date.year, date.month, date.day);
    }
    case Fetch::Timestamp: {
      SQL_TIMESTAMP_STRUCT ts{};
      if (!get(SQL_C_TYPE_TIMESTAMP, &ts, sizeof ts)) return std::monostate{};
      std::string out = fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", ts.year, ts.month,
                                    ts.day, ts.hour, ts.minute, ts.second);
      const SQLUINTEGER micros = ts.fraction / 1000;  // the fraction is in nanoseconds
      if (micros != 0) out += fmt::format(".{:06}", micros);
      return out;
    }
    case Fetch::Binary: {
      std::vector<unsigned char> bytes;
      unsigned char chunk[1024];
      for (;;) {
        const SQLRETURN ret =
            SQLGetData(handle_, column, SQL_C_BINARY, chunk, sizeof chunk, &indicator);
        if (ret == SQL_NO_DATA) break;
        check(ret, SQL_HANDLE_STMT, handle_, "SQLGetData");
        if (indicator == SQL_NULL_DATA) return std::monostate{};
        const bool truncated = indicator == SQL_NO_TOTAL || indicator > SQLLEN{sizeof chunk};
        const size_t n = truncated ? sizeof chunk : static_cast<size_t>(indicator);
        bytes.insert(bytes.end(), chunk, chunk + n);
        if (!truncated) break;
      }
      return hex(bytes);
    }
    case Fetch::Text:
      break;
  }
  auto text = read_wide(column);
  if (!text) return std::monostate{};
  return std::move(*text);
}

bool Statement::fetch(SqlRow& row) {
  const auto& described = columns();
  const SQLRETURN ret = SQLFetch(handle_);
  if (ret == SQL_NO_DATA) return false;
  check(ret, SQL_HANDLE_STMT, handle_, "SQLFetch");
  row.resize(described.size());
  for (size_t i = 0; i < described.size(); ++i) {
    row[i] = read_cell(static_cast<SQLUSMALLINT>(i + 1), fetch_kinds_[i], described[i].scale);
  }
  return true;
}

std::vector<SqlRow> Statement::fetch_batch(std::size_t max_rows) {
  std::vector<SqlRow> rows;
  SqlRow row;
  while (rows.size() < max_rows && fetch(row)) rows.push_back(std::move(row));
  return rows;
}

std::int64_t Statement::row_count() {
  SQLLEN count = 0;
  check(SQLRowCount(handle_, &count), SQL_HANDLE_STMT, handle_, "SQLRowCount");
  return static_cast<std::int64_t>(count);
}

void Statement::close_cursor() { SQLFreeStmt(handle_, SQL_CLOSE); }

void Statement::set_query_timeout(int seconds) {
  check(SQLSetStmtAttr(handle_, SQL_ATTR_QUERY_TIMEOUT,
                       as_pointer(static_cast<std::intptr_t>(seconds)), 0),
        SQL_HANDLE_STMT, handle_, "SQLSetStmtAttr");
}

void Statement::disable_escape_processing() {
  check(SQLSetStmtAttr(handle_, SQL_ATTR_NOSCAN, as_pointer(SQL_NOSCAN_ON), 0), SQL_HANDLE_STMT,
        handle_, "SQLSetStmtAttr");
}

// Like closing the cursor, best effort: closing discards the rest as well.
void Statement::cancel() { SQLCancel(handle_); }

// --- connection ---------------------------------------------------------------

Connection::Connection(std::shared_ptr<Environment> environment, SQLHDBC handle, bool autocommit)
    : environment_(std::move(environment)), handle_(handle), autocommit_(autocommit) {}

Connection Connection::open(const std::string& connection_string, int login_timeout_seconds,
                            bool autocommit) {
  auto environment = std::make_shared<Environment>();
  SQLHDBC raw = SQL_NULL_HDBC;
  check(SQLAllocHandle(SQL_HANDLE_DBC, environment->handle(), &raw), SQL_HANDLE_ENV,
        environment->handle(), "SQLAllocHandle");
  // Owned from here: a failed login frees the handle (never connected, so no disconnect).
  struct Guard {
    SQLHDBC handle;
    ~Guard() {
      if (handle != SQL_NULL_HDBC) SQLFreeHandle(SQL_HANDLE_DBC, handle);
    }
  } guard{raw};
  check(SQLSetConnectAttr(raw, SQL_ATTR_LOGIN_TIMEOUT,
                          as_pointer(static_cast<std::intptr_t>(login_timeout_seconds)), 0),
        SQL_HANDLE_DBC, raw, "SQLSetConnectAttr");
  check(SQLSetConnectAttr(raw, SQL_ATTR_AUTOCOMMIT,
                          as_pointer(autocommit ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF), 0),
        SQL_HANDLE_DBC, raw, "SQLSetConnectAttr");
  const SQLRETURN ret = odbc_text::driver_connect(raw, connection_string);
  if (!SQL_SUCCEEDED(ret)) fail(SQL_HANDLE_DBC, raw, "SQLDriverConnect");
  guard.handle = SQL_NULL_HDBC;
  return Connection(std::move(environment), raw, autocommit);
}

Connection::~Connection() {
  if (handle_ == SQL_NULL_HDBC) return;
  // A manual-commit connection with an open transaction refuses to disconnect:
  // whatever was not committed is rolled back first.
  if (!autocommit_) SQLEndTran(SQL_HANDLE_DBC, handle_, SQL_ROLLBACK);
  SQLDisconnect(handle_);
  SQLFreeHandle(SQL_HANDLE_DBC, handle_);
}

Connection::Connection(Connection&& other) noexcept
    : environment_(std::move(other.environment_)),
      handle_(std::exchange(other.handle_, nullptr)),
      autocommit_(other.autocommit_) {}

Statement Connection::statement() { return Statement(handle_); }

Json Connection::query(std::string_view sql, std::span<const SqlParam> params) {
  return query_rows(sql, params).to_json();
}

Rows Connection::query_rows(std::string_view sql, std::span<const SqlParam> params) {
  Statement statement(handle_);
  statement.execute(sql, params);
  if (!statement.has_result_set()) {
    throw BridgeError("La requête n'a retourné aucun jeu de résultats.");
  }
  Rows rows(statement.column_names());
  Statement::BlockRead read = statement.read_block(rows);
  if (read == Statement::BlockRead::Overflow) {
    // Rare: only a server whose values exceed their declared sizes gets here.
    statement.close_cursor();
    statement.execute(sql, params);
    rows = Rows(statement.column_names());
  }
  if (read != Statement::BlockRead::Done) {
    SqlRow cells;
    while (statement.fetch(cells)) rows.add(cells);
  }
  statement.close_cursor();
  return rows;
}

std::int64_t Connection::execute(std::string_view sql, std::span<const SqlParam> params) {
  Statement statement(handle_);
  statement.execute(sql, params);
  return statement.row_count();
}

void Connection::commit() {
  check(SQLEndTran(SQL_HANDLE_DBC, handle_, SQL_COMMIT), SQL_HANDLE_DBC, handle_, "SQLEndTran");
}

void Connection::rollback() {
  check(SQLEndTran(SQL_HANDLE_DBC, handle_, SQL_ROLLBACK), SQL_HANDLE_DBC, handle_, "SQLEndTran");
}

}  // namespace bridge::sql
