#pragma once

// The three ODBC handle kinds of the driver as C++ objects. The entry points
// (odbc_entry.cpp) cast the opaque handles back to these and turn thrown
// DriverError values into diagnostics.

#include <sql.h>
#include <sqlext.h>

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "testing/sqlserver_standin/driver/diagnostics.hpp"
#include "testing/sqlserver_standin/driver/server_files.hpp"
#include "testing/sqlserver_standin/driver/sqlite_handle.hpp"
#include "testing/sqlserver_standin/tsql/translator.hpp"

namespace standin::odbc {

struct Environment {
  Diagnostics diag;
  SQLINTEGER odbc_version = SQL_OV_ODBC3;
};

class Connection {
 public:
  explicit Connection(Environment& env) : env(env) {}
  ~Connection();

  Environment& env;
  Diagnostics diag;
  SQLUINTEGER login_timeout = 0;  // accepted and recorded; SQLite opens at once
  SQLUINTEGER connection_timeout = 0;

  void connect(std::string_view connection_string);
  void disconnect();  // refused (25000) while a transaction is open
  bool connected() const { return db_ != nullptr; }
  const std::string& connection_string() const { return connection_string_; }

  bool autocommit() const { return autocommit_; }
  void set_autocommit(bool on);
  void end_transaction(bool commit);

  sqlite3* db() const { return db_.get(); }
  const Session& session() const { return session_; }
  const Catalog& catalog() const { return *catalog_; }
  const ServerFiles& files() const { return files_; }

  // Runs before each statement: fault plan, second-connection hook, and the
  // implicit BEGIN when auto-commit is off.
  void before_statement();
  // Before a write or an update-locking read in a transaction: takes SQLite's
  // write lock, waiting for another writer's commit (lock_wait.hpp).
  void lock_for_write();
  void create_database(const std::string& name);
  // Duplicate-key probe: values the probe trigger saw, set by a SQL function.
  std::vector<std::string> probe_values;

  // master lists the server folder's databases as they are when a statement is
  // prepared (sys.databases is answered from that list).
  void refresh_databases();

 private:
  void run_hook(const std::string& tsql);

  // Declared before db_: registered functions reference the session, so the
  // database must close first.
  Session session_;
  ServerFiles files_;
  std::string connection_string_;
  bool autocommit_ = true;
  std::optional<long> fail_at_;  // StandinFailAt key: counts this connection's statements
  long statements_ = 0;
  SqliteDb db_;
  std::unique_ptr<Catalog> catalog_;
};

struct ParamBinding {
  SQLSMALLINT c_type = SQL_C_DEFAULT;
  SQLSMALLINT sql_type = SQL_VARCHAR;
  SQLULEN column_size = 0;
  SQLSMALLINT digits = 0;
  SQLPOINTER data = nullptr;
  SQLLEN buffer_length = 0;
  SQLLEN* indicator = nullptr;
};

struct ColumnBinding {
  SQLSMALLINT c_type = SQL_C_DEFAULT;
  SQLPOINTER data = nullptr;
  SQLLEN buffer_length = 0;
  SQLLEN* indicator = nullptr;
};

struct ColumnInfo {
  std::string name;
  TypeInfo type;
};

// Implicit descriptors: the manager asks for their handles when a statement is
// allocated; the driver hands out these placeholders and supports no
// descriptor calls on them.
struct Descriptor {
  int kind = 0;
};

class Statement {
 public:
  explicit Statement(Connection& connection) : connection(connection) {}

  Connection& connection;
  Diagnostics diag;
  Descriptor descriptors[4] = {{0}, {1}, {2}, {3}};

  // Statement attributes the driver honours.
  SQLULEN paramset_size = 1;
  SQLULEN* params_processed = nullptr;
  SQLUSMALLINT* param_status = nullptr;
  SQLULEN param_bind_type = SQL_PARAM_BIND_BY_COLUMN;
  SQLULEN row_array_size = 1;
  SQLULEN* rows_fetched = nullptr;
  SQLUSMALLINT* row_status = nullptr;
  SQLULEN row_bind_type = SQL_BIND_BY_COLUMN;
  SQLULEN query_timeout = 0;

  std::map<SQLUSMALLINT, ParamBinding> params;
  std::map<SQLUSMALLINT, ColumnBinding> bound_columns;

  // SQLCancel from another thread: the running execute or fetch stops at its
  // next parameter set or row with HY008. On an idle statement the manager
  // closes the cursor itself. A single long SQLite step is not interrupted.
  std::atomic<bool> busy{false};
  std::atomic<bool> cancel_requested{false};
  void check_cancel();

  void prepare(std::string_view tsql);
  void execute();
  SQLSMALLINT result_columns() const;
  const ColumnInfo& column(SQLUSMALLINT number);  // 1-based, throws 07009
  int parameter_count() const;
  SQLRETURN fetch();
  SQLRETURN get_data(SQLUSMALLINT number, SQLSMALLINT c_type, SQLPOINTER target,
                     SQLLEN buffer_length, SQLLEN* indicator);
  SQLLEN row_count() const { return row_count_; }
  bool cursor_open() const { return cursor_open_; }
  void close_cursor();

 private:
  void bind_parameter_set(size_t row);
  void run_once(bool query);
  void resolve_columns();
  DriverError sqlite_failure(int rc);

  std::string tsql_;
  Translation translation_;
  SqliteStmt stmt_;
  std::vector<ColumnInfo> columns_;
  bool columns_resolved_ = false;
  bool cursor_open_ = false;
  bool row_pending_ = false;  // execute stepped onto the first row already
  bool at_end_ = false;
  bool has_row_ = false;
  SQLLEN row_count_ = -1;
  // SQLGetData of long values in pieces: the column read and how far.
  SQLUSMALLINT piece_column_ = 0;
  size_t piece_offset_ = 0;
};

// Maps a failed SQLite call on `db` to SQL Server's error: function errors
// raised by the translator's functions, missing objects and columns, NOT NULL,
// busy. Duplicate keys need the statement (see duplicate_key.hpp).
DriverError map_sqlite_error(sqlite3* db, int rc);

}  // namespace standin::odbc
