#include <algorithm>
#include <climits>

#include "testing/sqlserver_standin/driver/duplicate_key.hpp"
#include "testing/sqlserver_standin/driver/explain.hpp"
#include "testing/sqlserver_standin/driver/faults.hpp"
#include "testing/sqlserver_standin/driver/handles.hpp"
#include "testing/sqlserver_standin/driver/statement_data.hpp"

namespace standin::odbc {

namespace {

DriverError from_translator(const SqlServerError& e) {
  return server_error(e.sqlstate(), e.native(), e.what());
}

std::string_view after(std::string_view message, std::string_view marker) {
  auto p = message.find(marker);
  return p == std::string_view::npos ? std::string_view{} : message.substr(p + marker.size());
}

// DDL may translate to several SQLite statements (CREATE SCHEMA records the
// schema, ALTER TABLE adds one column per statement): it runs whole at execute.
bool is_ddl(StatementKind kind) {
  return kind != StatementKind::Query && kind != StatementKind::Insert &&
         kind != StatementKind::Update && kind != StatementKind::Delete;
}

}  // namespace

DriverError map_sqlite_error(sqlite3* db, int rc) {
  std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  if (auto e = decode_function_error(message)) return from_translator(*e);
  int extended = db ? sqlite3_extended_errcode(db) : rc;
  if (auto name = after(message, "no such table: "); !name.empty()) {
    if (name.rfind("main.", 0) == 0) name.remove_prefix(5);
    return server_error("42S02", 208, "Invalid object name '" + std::string(name) + "'.");
  }
  if (auto name = after(message, "no such column: "); !name.empty()) {
    auto dot = name.rfind('.');
    if (dot != std::string_view::npos) name.remove_prefix(dot + 1);
    return server_error("42S22", 207, "Invalid column name '" + std::string(name) + "'.");
  }
  if (extended == SQLITE_CONSTRAINT_NOTNULL) {
    std::string item(after(message, "failed: "));
    auto dot = item.rfind('.');
    std::string table = dot == std::string::npos ? item : item.substr(0, dot);
    std::string column = dot == std::string::npos ? item : item.substr(dot + 1);
    return server_error("23000", 515,
                        "Cannot insert the value NULL into column '" + column + "', table 'dbo." +
                            table + "'; column does not allow nulls. INSERT fails.");
  }
  if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED)
    return server_error("HYT00", 1222, "Lock request time out period exceeded.");
  if ((rc & 0xff) == SQLITE_ERROR)
    return server_error("42000", 50000, "Stand-in: erreur SQLite: " + message);
  return server_error("HY000", 50000, "Stand-in: erreur SQLite: " + message);
}

DriverError Statement::sqlite_failure(int rc) {
  int extended = sqlite3_extended_errcode(connection.db());
  if (extended == SQLITE_CONSTRAINT_UNIQUE || extended == SQLITE_CONSTRAINT_PRIMARYKEY)
    return duplicate_key_error(connection, stmt_.get(), translation_.kind);
  return map_sqlite_error(connection.db(), rc);
}

void Statement::prepare(std::string_view tsql) {
  close_cursor();
  stmt_.reset();
  tsql_.clear();
  columns_.clear();
  columns_resolved_ = false;
  if (!connection.connected()) throw driver_error("08003", "Connection does not exist");
  if (connection.session().is_master) connection.refresh_databases();
  try {
    translation_ = translate(tsql, connection.catalog(), connection.session());
  } catch (const SqlServerError& e) {
    throw from_translator(e);
  }
  bool master = connection.session().is_master;
  if (master && translation_.kind != StatementKind::Query &&
      translation_.kind != StatementKind::CreateDatabase)
    throw server_error("42000", 50000,
                       "Stand-in: construction T-SQL non prise en charge: instruction autre que "
                       "SELECT ou CREATE DATABASE sur master");
  if (!translation_.sql.empty() && !is_ddl(translation_.kind)) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(connection.db(), translation_.sql.c_str(),
                                static_cast<int>(translation_.sql.size()), &raw, nullptr);
    stmt_.reset(raw);
    if (rc != SQLITE_OK) throw map_sqlite_error(connection.db(), rc);
  }
  tsql_ = std::string(tsql);
}

void Statement::check_cancel() {
  if (cancel_requested.exchange(false)) throw driver_error("HY008", "Operation canceled");
}

namespace {

// Marks a call in progress, the only time SQLCancel has an effect.
struct Busy {
  explicit Busy(Statement& s) : s(s) { s.busy = true; }
  ~Busy() {
    s.busy = false;
    s.cancel_requested = false;
  }
  Busy(const Busy&) = delete;
  Busy& operator=(const Busy&) = delete;
  Statement& s;
};

}  // namespace

int Statement::parameter_count() const {
  return stmt_ ? sqlite3_bind_parameter_count(stmt_.get()) : 0;
}

void Statement::bind_parameter_set(size_t row) {
  int count = parameter_count();
  for (int i = 1; i <= count; ++i) {
    auto it = params.find(static_cast<SQLUSMALLINT>(i));
    if (it == params.end()) throw driver_error("07002", "COUNT field incorrect");
    bind_parameter(stmt_.get(), i, it->second, row, param_bind_type);
  }
}

void Statement::execute() {
  if (tsql_.empty()) throw driver_error("HY010", "Function sequence error");
  Busy busy(*this);
  close_cursor();
  columns_resolved_ = false;
  row_count_ = -1;
  if (params_processed) *params_processed = 0;
  connection.before_statement();
  explain::record(connection.db(), tsql_, translation_.sql);
  if (translation_.kind == StatementKind::CreateDatabase) {
    connection.create_database(translation_.database_name);
    return;
  }
  if (translation_.kind != StatementKind::Query || translation_.update_locks)
    connection.lock_for_write();
  if (is_ddl(translation_.kind)) {
    if (translation_.sql.empty()) return;
    char* message = nullptr;
    const int rc =
        sqlite3_exec(connection.db(), translation_.sql.c_str(), nullptr, nullptr, &message);
    sqlite3_free(message);
    if (rc != SQLITE_OK) throw map_sqlite_error(connection.db(), rc);
    return;
  }
  if (!stmt_) return;

  sqlite3* db = connection.db();
  sqlite3_stmt* s = stmt_.get();
  if (sqlite3_column_count(s) > 0) {
    bind_parameter_set(0);
    sqlite3_reset(s);
    int rc = sqlite3_step(s);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) throw sqlite_failure(rc);
    cursor_open_ = true;
    row_pending_ = rc == SQLITE_ROW;
    at_end_ = rc == SQLITE_DONE;
    if (params_processed) *params_processed = 1;
    if (param_status) param_status[0] = SQL_PARAM_SUCCESS;
    return;
  }

  // Several parameter sets in auto-commit mode run in one transaction for
  // speed; the sets before a failing one stay committed, as they would with
  // one statement each.
  size_t sets = std::max<SQLULEN>(paramset_size, 1);
  bool own_transaction = sets > 1 && sqlite3_get_autocommit(db);
  if (own_transaction) sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  SQLLEN total = 0;
  size_t failed_sets = 0;
  for (size_t row = 0; row < sets; ++row) {
    sqlite3_reset(s);
    int rc = SQLITE_DONE;
    try {
      check_cancel();
      if (translation_.kind == StatementKind::Insert && faults::take_row_failure()) {
        if (param_status) param_status[row] = SQL_PARAM_ERROR;
        if (params_processed) *params_processed = row + 1;
        diag.add("HY000", kInjectedNative, std::string(kServerPrefix) + kInjectedFailure);
        if (++failed_sets == sets) throw server_error("HY000", kInjectedNative, kInjectedFailure);
        continue;
      }
      bind_parameter_set(row);
      while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
      }
    } catch (...) {
      if (own_transaction) sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
      throw;
    }
    if (params_processed) *params_processed = row + 1;
    if (rc != SQLITE_DONE) {
      if (param_status) {
        param_status[row] = SQL_PARAM_ERROR;
        for (size_t k = row + 1; k < sets; ++k) param_status[k] = SQL_PARAM_UNUSED;
      }
      DriverError error = sqlite_failure(rc);
      if (own_transaction) sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
      throw error;
    }
    if (param_status) param_status[row] = SQL_PARAM_SUCCESS;
    total += sqlite3_changes(db);
  }
  if (own_transaction) {
    int rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) throw map_sqlite_error(db, rc);
  }
  bool counts_rows = translation_.kind == StatementKind::Insert ||
                     translation_.kind == StatementKind::Update ||
                     translation_.kind == StatementKind::Delete;
  row_count_ = counts_rows ? total : -1;
}

SQLSMALLINT Statement::result_columns() const {
  return stmt_ ? static_cast<SQLSMALLINT>(sqlite3_column_count(stmt_.get())) : 0;
}

void Statement::resolve_columns() {
  columns_.clear();
  sqlite3_stmt* s = stmt_.get();
  int n = result_columns();
  bool row = row_pending_ || has_row_;
  for (int i = 0; i < n; ++i) {
    ColumnInfo info;
    info.name = sqlite3_column_name(s, i);
    std::optional<TypeInfo> type;
    if (static_cast<size_t>(i) < translation_.result_types.size())
      type = translation_.result_types[i];
    if (!type) {
      if (const char* declared = sqlite3_column_decltype(s, i))
        type = parse_declared_type(declared);
    }
    if (!type && row) {
      // An expression without declared type: SQL Server would type it; the
      // storage class of the first row is the best guess left.
      TypeInfo guess;
      switch (sqlite3_column_type(s, i)) {
        case SQLITE_INTEGER: {
          sqlite3_int64 v = sqlite3_column_int64(s, i);
          guess.type = v >= INT_MIN && v <= INT_MAX ? SqlType::Integer : SqlType::BigInt;
          break;
        }
        case SQLITE_FLOAT:
          guess.type = SqlType::Float;
          break;
        default:
          guess.type = SqlType::Text;
      }
      type = guess;
    }
    info.type = type.value_or(TypeInfo{});
    columns_.push_back(std::move(info));
  }
  columns_resolved_ = true;
}

const ColumnInfo& Statement::column(SQLUSMALLINT number) {
  if (!columns_resolved_) resolve_columns();
  if (number < 1 || number > columns_.size())
    throw driver_error("07009", "Invalid descriptor index");
  return columns_[number - 1];
}

SQLRETURN Statement::fetch() {
  if (!cursor_open_) throw driver_error("24000", "Invalid cursor state");
  Busy busy(*this);
  if (!columns_resolved_) resolve_columns();
  piece_column_ = 0;
  size_t wanted = std::max<SQLULEN>(row_array_size, 1);
  size_t got = 0;
  bool info = false;
  has_row_ = false;
  while (got < wanted && !at_end_) {
    check_cancel();
    if (row_pending_) {
      row_pending_ = false;
    } else {
      int rc = sqlite3_step(stmt_.get());
      if (rc == SQLITE_DONE) {
        at_end_ = true;
        break;
      }
      if (rc != SQLITE_ROW) {
        at_end_ = true;
        throw sqlite_failure(rc);
      }
    }
    has_row_ = true;
    bool row_info = false;
    for (auto& [number, b] : bound_columns) {
      if (number < 1 || number > columns_.size()) continue;
      size_t element = c_type_size(b.c_type);
      if (element == 0 || b.c_type == SQL_C_DEFAULT) element = static_cast<size_t>(b.buffer_length);
      bool by_column = row_bind_type == SQL_BIND_BY_COLUMN;
      char* target = static_cast<char*>(b.data);
      if (target) target += by_column ? got * element : got * row_bind_type;
      SQLLEN* ind = b.indicator;
      if (ind)
        ind = by_column
                  ? ind + got
                  : reinterpret_cast<SQLLEN*>(reinterpret_cast<char*>(ind) + got * row_bind_type);
      Cell cell = read_cell(stmt_.get(), number - 1, columns_[number - 1].type);
      if (write_cell(cell, b.c_type, target, b.buffer_length, ind, nullptr, diag) ==
          SQL_SUCCESS_WITH_INFO)
        row_info = true;
    }
    if (row_status) row_status[got] = row_info ? SQL_ROW_SUCCESS_WITH_INFO : SQL_ROW_SUCCESS;
    info = info || row_info;
    ++got;
  }
  if (rows_fetched) *rows_fetched = got;
  if (row_status)
    for (size_t k = got; k < wanted; ++k) row_status[k] = SQL_ROW_NOROW;
  if (got == 0) return SQL_NO_DATA;
  return info ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
}

SQLRETURN Statement::get_data(SQLUSMALLINT number, SQLSMALLINT c_type, SQLPOINTER target,
                              SQLLEN buffer_length, SQLLEN* indicator) {
  if (!cursor_open_ || !has_row_) throw driver_error("24000", "Invalid cursor state");
  const ColumnInfo& info = column(number);
  if (number != piece_column_) {
    piece_column_ = number;
    piece_offset_ = 0;
  }
  Cell cell = read_cell(stmt_.get(), number - 1, info.type);
  return write_cell(cell, c_type, target, buffer_length, indicator, &piece_offset_, diag);
}

void Statement::close_cursor() {
  if (stmt_) sqlite3_reset(stmt_.get());
  cursor_open_ = false;
  row_pending_ = false;
  has_row_ = false;
  at_end_ = false;
  piece_column_ = 0;
  piece_offset_ = 0;
}

}  // namespace standin::odbc
