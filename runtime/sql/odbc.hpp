#pragma once

// RAII handles over unixODBC (the Windows ODBC manager has the same API).
// Text travels as UTF-16 (SQL_C_WCHAR) both ways and is UTF-8 on our side.

#include "runtime/core/json.hpp"
#include "runtime/core/values.hpp"
#include "runtime/sql/row_shape.hpp"
#include "runtime/sql/rows.hpp"
#include "runtime/sql/sql_param.hpp"

#ifdef _WIN32
#include <windows.h>  // the ODBC headers build on its types
#endif
#include <sql.h>
#include <sqlext.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace bridge::sql {

struct DiagRecord {
  std::string sqlstate;
  int native = 0;
  std::string message;
};

// A driver or manager failure. `what()` is the driver's first message as it
// stands (the platform shows it to the user); every record is kept so callers
// can recognise, for example, duplicate keys (native 2601 and 2627).
class OdbcError : public BridgeError {
 public:
  explicit OdbcError(std::vector<DiagRecord> records);

  const std::string& sqlstate() const { return records_.front().sqlstate; }
  int native_error() const { return records_.front().native; }
  bool has_native(int native) const;
  bool is_duplicate_key() const { return has_native(2601) || has_native(2627); }
  const std::vector<DiagRecord>& records() const { return records_; }

 private:
  std::vector<DiagRecord> records_;
};

class Environment {
 public:
  // ODBC 3 behaviour; throws OdbcError when the manager cannot allocate.
  Environment();
  ~Environment();
  Environment(const Environment&) = delete;
  Environment& operator=(const Environment&) = delete;

  SQLHENV handle() const { return handle_; }
  // Names of the installed drivers, in the manager's order.
  std::vector<std::string> drivers() const;

 private:
  SQLHENV handle_ = SQL_NULL_HENV;
};

struct ColumnInfo {
  std::string name;
  SQLSMALLINT type = 0;   // SQL data type as described
  SQLSMALLINT scale = 0;  // decimal digits (scale of DECIMAL/NUMERIC)
  SQLULEN size = 0;       // column size: characters of text, digits of a decimal
};

class Statement {
 public:
  explicit Statement(SQLHDBC connection);
  ~Statement();
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&&) = delete;
  Statement(const Statement&) = delete;

  // Runs `sql` with its `?` markers bound to `params`, plain when there are none.
  void execute(std::string_view sql, std::span<const SqlParam> params = {});
  // Runs `sql` once per row of `rows` through array binding (one round trip).
  // Every row has one value per marker; a column holds one kind of value (and nulls).
  // Returns the total affected-row count.
  std::int64_t execute_batch(std::string_view sql, std::span<const std::vector<SqlParam>> rows);

  bool has_result_set();
  const std::vector<ColumnInfo>& columns();
  std::vector<std::string> column_names();
  // Reads the next row into `row`; false at the end of the result.
  bool fetch(SqlRow& row);
  // Up to `max_rows` further rows; fewer (or none) at the end of the result.
  std::vector<SqlRow> fetch_batch(std::size_t max_rows);

  enum class BlockRead : std::uint8_t { Done, NotBound, Overflow };
  // Reads the rest of the result into `rows` through the driver's row arrays
  // (many rows per fetch, values in bound buffers), with the values `fetch`
  // would give. NotBound, having read nothing: a column has no bounded
  // binding (long or unsized text, binary data). Overflow: a value was longer
  // than its column's declared size, so rows are missing; the statement must
  // run again and be read row by row.
  BlockRead read_block(Rows& rows);
  std::int64_t row_count();
  void close_cursor();

  // For statement text the bridge did not write: the server stops it after
  // `seconds`, and the driver passes it on without rewriting ODBC escapes
  // such as "{call ...}".
  void set_query_timeout(int seconds);
  void disable_escape_processing();
  // Tells the server to stop sending the rest of the result.
  void cancel();

 private:
  struct ParamBuffer;
  enum class Fetch : std::uint8_t { Bit, Integer, Double, Decimal, Date, Timestamp, Binary, Text };

  void bind(std::span<const SqlParam> params);
  void run(std::string_view sql);
  struct BlockColumn;
  SqlCell read_cell(SQLUSMALLINT column, Fetch kind, SQLSMALLINT scale);
  bool bind_block(std::vector<BlockColumn>& bound, std::size_t& block_rows);
  std::optional<std::string> read_wide(SQLUSMALLINT column);

  SQLHSTMT handle_ = SQL_NULL_HSTMT;
  std::vector<ParamBuffer> params_;
  std::vector<ColumnInfo> columns_;
  std::vector<Fetch> fetch_kinds_;
  bool described_ = false;
  std::vector<char16_t> wide_buffer_;
};

// One open connection; closed (after ending an open transaction) when destroyed.
class Connection {
 public:
  // Connects with `connection_string`, the login timeout in seconds and the
  // auto-commit mode. Throws OdbcError with the driver's message.
  static Connection open(const std::string& connection_string, int login_timeout_seconds,
                         bool autocommit);

  ~Connection();
  Connection(Connection&& other) noexcept;
  Connection& operator=(Connection&&) = delete;
  Connection(const Connection&) = delete;

  Statement statement();

  // Row maps of a statement that returns rows (a statement without a result
  // set is a failure); the cursor is closed before returning.
  Json query(std::string_view sql, std::span<const SqlParam> params = {});
  Json query(std::string_view sql, std::initializer_list<SqlParam> params) {
    return query(sql, std::span<const SqlParam>(params.begin(), params.size()));
  }
  // The same rows as a compact row set.
  Rows query_rows(std::string_view sql, std::span<const SqlParam> params = {});
  // Affected-row count of a statement.
  std::int64_t execute(std::string_view sql, std::span<const SqlParam> params = {});
  std::int64_t execute(std::string_view sql, std::initializer_list<SqlParam> params) {
    return execute(sql, std::span<const SqlParam>(params.begin(), params.size()));
  }

  void commit();
  void rollback();

  // For callers that drive ODBC themselves (block copies); still owned here.
  SQLHDBC native_handle() const { return handle_; }

 private:
  Connection(std::shared_ptr<Environment> environment, SQLHDBC handle, bool autocommit);

  std::shared_ptr<Environment> environment_;
  SQLHDBC handle_ = SQL_NULL_HDBC;
  bool autocommit_ = true;
};

// The handle's diagnostics as an OdbcError; `call` names the failed call when
// the handle has none.
[[noreturn]] void throw_odbc_error(SQLSMALLINT handle_type, SQLHANDLE handle,
                                   std::string_view call);

// UTF-8 <-> UTF-16, invalid sequences replaced by U+FFFD.
std::u16string to_utf16(std::string_view text);
std::string to_utf8(std::u16string_view text);

// An exact decimal as fixed text with `scale` decimals and a leading zero.
std::string normalise_decimal(std::string_view text, int scale);

}  // namespace bridge::sql
