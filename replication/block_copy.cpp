#include "replication/block_copy.hpp"

#include "runtime/core/values.hpp"

#include <fmt/format.h>
#include <sqlext.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <string>

namespace bridge::replication {

namespace {

enum class Kind : std::uint8_t { Fixed, Sized, Long };

// How one column travels: the C buffer both statements share, and the SQL
// type the insert declares for it.
struct ColumnPlan {
  Kind kind = Kind::Fixed;
  SQLSMALLINT c_type = SQL_C_WCHAR;
  SQLSMALLINT sql_type = SQL_WVARCHAR;
  SQLULEN column_size = 0;
  SQLSMALLINT digits = 0;
  std::size_t element = 0;     // bytes per row in the block buffer
  std::size_t terminator = 0;  // bytes the driver adds after character data
};

constexpr std::int64_t kLongText = 4000;     // longer NVARCHAR values go as long data
constexpr std::int64_t kLongBinary = 8000;   // likewise for VARBINARY
constexpr std::size_t kOtherTextUnits = 64;  // TIME, DATETIMEOFFSET, UNIQUEIDENTIFIER as text

ColumnPlan text_plan(std::int64_t units) {
  ColumnPlan p;
  p.kind = Kind::Sized;
  p.c_type = SQL_C_WCHAR;
  p.sql_type = SQL_WVARCHAR;
  p.column_size = static_cast<SQLULEN>(units);
  p.terminator = sizeof(SQLWCHAR);
  p.element = static_cast<std::size_t>(units + 1) * sizeof(SQLWCHAR);
  return p;
}

ColumnPlan fixed(SQLSMALLINT c_type, SQLSMALLINT sql_type, std::size_t element,
                 SQLULEN column_size = 0, SQLSMALLINT digits = 0) {
  ColumnPlan p;
  p.c_type = c_type;
  p.sql_type = sql_type;
  p.element = element;
  p.column_size = column_size;
  p.digits = digits;
  return p;
}

ColumnPlan plan_for(const ColumnDescription& column) {
  const std::string type = to_upper(column.data_type);
  const std::int64_t length = column.max_length.value_or(-1);
  if (type == "TINYINT") return fixed(SQL_C_SBIGINT, SQL_TINYINT, sizeof(SQLBIGINT));
  if (type == "SMALLINT") return fixed(SQL_C_SBIGINT, SQL_SMALLINT, sizeof(SQLBIGINT));
  if (type == "INT") return fixed(SQL_C_SBIGINT, SQL_INTEGER, sizeof(SQLBIGINT));
  if (type == "BIGINT") return fixed(SQL_C_SBIGINT, SQL_BIGINT, sizeof(SQLBIGINT));
  if (type == "BIT") return fixed(SQL_C_BIT, SQL_BIT, 1);
  if (type == "FLOAT") return fixed(SQL_C_DOUBLE, SQL_DOUBLE, sizeof(SQLDOUBLE));
  if (type == "REAL") return fixed(SQL_C_DOUBLE, SQL_REAL, sizeof(SQLDOUBLE));
  if (type == "DECIMAL" || type == "NUMERIC" || type == "MONEY" || type == "SMALLMONEY") {
    // Exact decimals travel as text with their scale, never through a double.
    const auto precision =
        static_cast<SQLULEN>(column.precision.value_or(type == "MONEY" ? 19 : 18));
    const auto scale = static_cast<SQLSMALLINT>(column.scale.value_or(type == "MONEY" ? 4 : 0));
    // Sign, leading zero, point and terminator around the digits.
    ColumnPlan p = fixed(SQL_C_CHAR, SQL_DECIMAL, precision + 4, precision, scale);
    p.kind = Kind::Sized;
    p.terminator = 1;
    return p;
  }
  if (type == "DATE") return fixed(SQL_C_TYPE_DATE, SQL_TYPE_DATE, sizeof(SQL_DATE_STRUCT), 10);
  if (type == "DATETIME" || type == "DATETIME2" || type == "SMALLDATETIME") {
    const auto digits =
        static_cast<SQLSMALLINT>(column.datetime_precision.value_or(type == "DATETIME"    ? 3
                                                                    : type == "DATETIME2" ? 7
                                                                                          : 0));
    return fixed(SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, sizeof(SQL_TIMESTAMP_STRUCT),
                 static_cast<SQLULEN>(digits > 0 ? 20 + digits : 19), digits);
  }
  if (type == "TIMESTAMP" || type == "ROWVERSION" ||
      ((type == "BINARY" || type == "VARBINARY") && length > 0 && length <= kLongBinary)) {
    const std::int64_t bytes = (type == "TIMESTAMP" || type == "ROWVERSION") ? 8 : length;
    ColumnPlan p = fixed(SQL_C_BINARY, SQL_VARBINARY, static_cast<std::size_t>(bytes),
                         static_cast<SQLULEN>(bytes));
    p.kind = Kind::Sized;
    return p;
  }
  static const std::set<std::string> text_types = {"CHAR", "VARCHAR", "NCHAR", "NVARCHAR"};
  if (text_types.contains(type) && length > 0 && length <= kLongText) return text_plan(length);
  if (type == "TIME" || type == "DATETIMEOFFSET" || type == "UNIQUEIDENTIFIER")
    return text_plan(kOtherTextUnits);
  ColumnPlan p;
  p.kind = Kind::Long;
  const bool binary = type == "BINARY" || type == "VARBINARY" || type == "IMAGE";
  p.c_type = binary ? SQL_C_BINARY : SQL_C_WCHAR;
  p.sql_type = binary ? SQL_LONGVARBINARY : SQL_WLONGVARCHAR;
  p.terminator = binary ? 0 : sizeof(SQLWCHAR);
  return p;
}

// One column of the block: values of up to `rows` rows side by side.
struct ColumnBlock {
  ColumnPlan plan;
  std::vector<char> data;
  std::vector<SQLLEN> indicators;
  std::vector<std::string> long_values;  // row by row fetches of long columns
};

class Stmt {
 public:
  explicit Stmt(sql::Connection& connection) {
    check(SQLAllocHandle(SQL_HANDLE_STMT, connection.native_handle(), &handle_), SQL_HANDLE_DBC,
          connection.native_handle(), "SQLAllocHandle");
  }
  ~Stmt() { SQLFreeHandle(SQL_HANDLE_STMT, handle_); }
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;

  SQLHSTMT get() const { return handle_; }
  void check(SQLRETURN rc, std::string_view call) const {
    check(rc, SQL_HANDLE_STMT, handle_, call);
  }
  bool set(SQLINTEGER attribute, SQLPOINTER value) const {
    return SQL_SUCCEEDED(SQLSetStmtAttr(handle_, attribute, value, 0));
  }

 private:
  static void check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle, std::string_view call) {
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) sql::throw_odbc_error(type, handle, call);
  }
  SQLHSTMT handle_ = SQL_NULL_HSTMT;
};

SQLCHAR* sql_text(std::string_view text) {
  return reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.data()));
}

SQLPOINTER as_pointer(std::size_t value) { return reinterpret_cast<SQLPOINTER>(value); }

// The first diagnostic message of a statement, for a failed parameter set.
std::string first_message(SQLHSTMT handle) {
  SQLCHAR state[6] = {};
  SQLINTEGER native = 0;
  SQLCHAR message[1024] = {};
  SQLSMALLINT length = 0;
  if (!SQL_SUCCEEDED(SQLGetDiagRec(SQL_HANDLE_STMT, handle, 1, state, &native, message,
                                   sizeof message, &length)))
    return "erreur non precisee par le pilote";
  return reinterpret_cast<const char*>(message);
}

class BlockCopy {
 public:
  BlockCopy(sql::Connection& source, sql::Connection& target,
            const std::vector<ColumnDescription>& columns, const BlockCopyOptions& options)
      : source_(source), target_(target), columns_(columns), options_(options) {
    for (const ColumnDescription& column : columns) {
      ColumnBlock block;
      block.plan = plan_for(column);
      block.indicators.assign(options.block_rows, SQL_NULL_DATA);
      if (block.plan.kind == Kind::Long) {
        row_by_row_ = true;
        block.long_values.resize(options.block_rows);
      } else {
        block.data.assign(block.plan.element * options.block_rows, 0);
      }
      blocks_.push_back(std::move(block));
    }
    status_.assign(options.block_rows, SQL_PARAM_UNUSED);
  }

  std::int64_t run(std::string_view select_sql, std::string_view insert_sql) {
    StopSignal::Scope in_flight(options_.stop, {source_.get(), target_.get()});
    target_.check(
        SQLPrepare(target_.get(), sql_text(insert_sql), static_cast<SQLINTEGER>(insert_sql.size())),
        "SQLPrepare");
    // Arrays of parameters when the driver takes them, one execution per row otherwise.
    arrays_ = target_.set(SQL_ATTR_PARAM_BIND_TYPE, as_pointer(SQL_PARAM_BIND_BY_COLUMN)) &&
              target_.set(SQL_ATTR_PARAMSET_SIZE, as_pointer(options_.block_rows)) &&
              target_.set(SQL_ATTR_PARAM_STATUS_PTR, status_.data()) &&
              target_.set(SQL_ATTR_PARAMS_PROCESSED_PTR, &processed_);
    if (!row_by_row_) row_by_row_ = !bind_block_columns();
    source_.check(SQLExecDirect(source_.get(), sql_text(select_sql),
                                static_cast<SQLINTEGER>(select_sql.size())),
                  "SQLExecDirect");
    for (;;) {
      if (options_.stop) options_.stop->throw_if_requested();
      const std::size_t rows = row_by_row_ ? fetch_rows() : fetch_block();
      if (rows == 0) break;
      insert(rows);
      if (options_.after_block) options_.after_block(copied_);
    }
    return copied_;
  }

 private:
  // Block cursor: every column bound as an array of `block_rows` values.
  bool bind_block_columns() {
    if (!source_.set(SQL_ATTR_ROW_BIND_TYPE, as_pointer(SQL_BIND_BY_COLUMN)) ||
        !source_.set(SQL_ATTR_ROW_ARRAY_SIZE, as_pointer(options_.block_rows)) ||
        !source_.set(SQL_ATTR_ROWS_FETCHED_PTR, &fetched_)) {
      source_.set(SQL_ATTR_ROW_ARRAY_SIZE, as_pointer(1));
      return false;
    }
    row_status_.assign(options_.block_rows, SQL_ROW_NOROW);
    source_.set(SQL_ATTR_ROW_STATUS_PTR, row_status_.data());
    for (std::size_t c = 0; c < blocks_.size(); ++c) {
      ColumnBlock& b = blocks_[c];
      source_.check(
          SQLBindCol(source_.get(), static_cast<SQLUSMALLINT>(c + 1), b.plan.c_type, b.data.data(),
                     static_cast<SQLLEN>(b.plan.element), b.indicators.data()),
          "SQLBindCol");
    }
    return true;
  }

  std::size_t fetch_block() {
    fetched_ = 0;
    const SQLRETURN rc = SQLFetch(source_.get());
    if (rc == SQL_NO_DATA) return 0;
    source_.check(rc, "SQLFetch");
    const auto rows = static_cast<std::size_t>(fetched_);
    for (std::size_t r = 0; r < rows; ++r) {
      if (row_status_[r] == SQL_ROW_ERROR)
        throw BridgeError(fmt::format("lecture source impossible a la ligne {}: {}",
                                      copied_ + static_cast<std::int64_t>(r) + 1,
                                      first_message(source_.get())));
      for (std::size_t c = 0; c < blocks_.size(); ++c) check_length(c, r);
    }
    return rows;
  }

  // A value longer than its column's buffer would go truncated: refused.
  void check_length(std::size_t c, std::size_t r) const {
    const ColumnBlock& b = blocks_[c];
    if (b.plan.kind != Kind::Sized) return;
    const SQLLEN length = b.indicators[r];
    if (length == SQL_NULL_DATA) return;
    if (length == SQL_NO_TOTAL ||
        length > static_cast<SQLLEN>(b.plan.element - b.plan.terminator)) {
      throw BridgeError(fmt::format("valeur trop longue pour la colonne {} a la ligne {}",
                                    columns_[c].name, copied_ + static_cast<std::int64_t>(r) + 1));
    }
  }

  // Row by row (tables with long columns): every value read with SQLGetData.
  std::size_t fetch_rows() {
    std::size_t rows = 0;
    std::size_t long_bytes = 0;
    while (rows < options_.block_rows && long_bytes < options_.long_bytes_per_block) {
      const SQLRETURN rc = SQLFetch(source_.get());
      if (rc == SQL_NO_DATA) break;
      source_.check(rc, "SQLFetch");
      for (std::size_t c = 0; c < blocks_.size(); ++c) {
        ColumnBlock& b = blocks_[c];
        const auto number = static_cast<SQLUSMALLINT>(c + 1);
        if (b.plan.kind == Kind::Long) {
          long_bytes += read_long(number, b, rows);
          continue;
        }
        source_.check(
            SQLGetData(source_.get(), number, b.plan.c_type, b.data.data() + rows * b.plan.element,
                       static_cast<SQLLEN>(b.plan.element), &b.indicators[rows]),
            "SQLGetData");
        check_length(c, rows);
      }
      ++rows;
    }
    return rows;
  }

  std::size_t read_long(SQLUSMALLINT number, ColumnBlock& b, std::size_t row) {
    std::string& value = b.long_values[row];
    value.clear();
    char chunk[8192];
    for (;;) {
      SQLLEN indicator = 0;
      const SQLRETURN rc =
          SQLGetData(source_.get(), number, b.plan.c_type, chunk, sizeof chunk, &indicator);
      if (rc == SQL_NO_DATA) break;
      source_.check(rc, "SQLGetData");
      if (indicator == SQL_NULL_DATA) {
        b.indicators[row] = SQL_NULL_DATA;
        return 0;
      }
      const std::size_t room = sizeof chunk - b.plan.terminator;
      const bool more = indicator == SQL_NO_TOTAL || indicator > static_cast<SQLLEN>(room);
      value.append(chunk, more ? room : static_cast<std::size_t>(indicator));
      if (!more) break;
    }
    b.indicators[row] = static_cast<SQLLEN>(value.size());
    return value.size();
  }

  // Long columns of a row-by-row block: one buffer of slots as long as the
  // block's longest value.
  void pack_long_columns(std::size_t rows) {
    for (ColumnBlock& b : blocks_) {
      if (b.plan.kind != Kind::Long) continue;
      std::size_t longest = 0;
      for (std::size_t r = 0; r < rows; ++r)
        if (b.indicators[r] != SQL_NULL_DATA) longest = std::max(longest, b.long_values[r].size());
      b.plan.element = std::max<std::size_t>(longest + b.plan.terminator, 2);
      b.plan.column_size =
          std::max<SQLULEN>(1, b.plan.c_type == SQL_C_WCHAR ? longest / sizeof(SQLWCHAR) : longest);
      b.data.assign(b.plan.element * rows, 0);
      for (std::size_t r = 0; r < rows; ++r) {
        if (b.indicators[r] == SQL_NULL_DATA) continue;
        std::memcpy(b.data.data() + r * b.plan.element, b.long_values[r].data(),
                    b.long_values[r].size());
      }
    }
  }

  void bind_parameters(std::size_t offset_row) {
    for (std::size_t c = 0; c < blocks_.size(); ++c) {
      ColumnBlock& b = blocks_[c];
      target_.check(
          SQLBindParameter(target_.get(), static_cast<SQLUSMALLINT>(c + 1), SQL_PARAM_INPUT,
                           b.plan.c_type, b.plan.sql_type, b.plan.column_size, b.plan.digits,
                           b.data.data() + offset_row * b.plan.element,
                           static_cast<SQLLEN>(b.plan.element), &b.indicators[offset_row]),
          "SQLBindParameter");
    }
  }

  void insert(std::size_t rows) {
    if (row_by_row_) pack_long_columns(rows);
    if (!arrays_) {
      for (std::size_t r = 0; r < rows; ++r) {
        bind_parameters(r);
        execute(1);
      }
      return;
    }
    bind_parameters(0);
    target_.check(SQLSetStmtAttr(target_.get(), SQL_ATTR_PARAMSET_SIZE, as_pointer(rows), 0),
                  "SQLSetStmtAttr");
    std::fill(status_.begin(), status_.end(), SQL_PARAM_UNUSED);
    processed_ = 0;
    execute(rows);
    // A driver may report success for the call and failure for some sets.
    for (std::size_t r = 0; r < rows; ++r) {
      if (r >= processed_ || status_[r] == SQL_PARAM_ERROR || status_[r] == SQL_PARAM_UNUSED) {
        throw BridgeError(fmt::format(
            "insertion refusee a la ligne {}: {}",
            copied_ + static_cast<std::int64_t>(r) + 1 - static_cast<std::int64_t>(rows),
            first_message(target_.get())));
      }
    }
  }

  void execute(std::size_t rows) {
    const SQLRETURN rc = SQLExecute(target_.get());
    if (!SQL_SUCCEEDED(rc)) {
      if (rows > 1 && processed_ > 0 && processed_ <= rows)
        throw BridgeError(fmt::format("insertion refusee a la ligne {}: {}",
                                      copied_ + static_cast<std::int64_t>(processed_),
                                      first_message(target_.get())));
      target_.check(rc, "SQLExecute");
    }
    copied_ += static_cast<std::int64_t>(rows);
  }

  Stmt source_;
  Stmt target_;
  const std::vector<ColumnDescription>& columns_;
  const BlockCopyOptions& options_;
  std::vector<ColumnBlock> blocks_;
  std::vector<SQLUSMALLINT> status_;
  std::vector<SQLUSMALLINT> row_status_;
  SQLULEN processed_ = 0;
  SQLULEN fetched_ = 0;
  bool row_by_row_ = false;
  bool arrays_ = false;
  std::int64_t copied_ = 0;
};

}  // namespace

std::int64_t copy_rows(sql::Connection& source, sql::Connection& target,
                       const std::vector<ColumnDescription>& columns, std::string_view select_sql,
                       std::string_view insert_sql, const BlockCopyOptions& options) {
  if (columns.empty()) throw BridgeError("copie sans colonne");
  BlockCopy copy(source, target, columns, options);
  return copy.run(select_sql, insert_sql);
}

}  // namespace bridge::replication
