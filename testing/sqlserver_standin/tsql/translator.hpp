#pragma once

// Contract between the stand-in's ODBC driver (driver/) and its T-SQL
// translator (tsql/). The driver parses nothing: it hands every statement to
// translate(), runs the SQLite text it gets back and reports result columns
// with the types given here.

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace standin {

enum class SqlType { Integer, BigInt, SmallInt, Bit, Float, Decimal, DateTime, Date, Text };

struct TypeInfo {
  SqlType type = SqlType::Text;
  int precision = 0;  // DECIMAL/NUMERIC precision
  int scale = 0;      // DECIMAL/NUMERIC scale
  int length = 0;     // text length in characters, 0 = MAX / unknown
};

// A refusal with SQL Server's own SQLSTATE, native error number and text.
class SqlServerError : public std::runtime_error {
 public:
  SqlServerError(std::string sqlstate, int native, const std::string& message)
      : std::runtime_error(message), sqlstate_(std::move(sqlstate)), native_(native) {}
  const std::string& sqlstate() const { return sqlstate_; }
  int native() const { return native_; }

 private:
  std::string sqlstate_;
  int native_;
};

enum class StatementKind {
  Query,           // returns rows
  Insert,
  Update,
  Delete,
  CreateTable,
  CreateIndex,
  CreateSchema,
  CreateDatabase,  // only on master; database_name says which
  DropTable,
  Other,           // DDL that returns no rows
};

struct Translation {
  StatementKind kind = StatementKind::Other;
  std::string sql;  // SQLite text; `?` placeholders stay in their original order
  // Result column types by position. Where the translator leaves nullopt the
  // driver falls back on sqlite3_column_decltype and then the storage class.
  std::vector<std::optional<TypeInfo>> result_types;
  std::string database_name;  // CREATE DATABASE target
};

// Catalogue of the open database, answered from SQLite's own schema.
class Catalog {
 public:
  virtual ~Catalog() = default;
  virtual std::optional<TypeInfo> column_type(std::string_view schema, std::string_view table,
                                              std::string_view column) const = 0;
  virtual std::vector<std::string> columns(std::string_view schema,
                                           std::string_view table) const = 0;
};

// Connection-level settings that change how statements behave.
struct Session {
  std::string language = "us_english";  // or "French"
  std::optional<std::string> clock;     // fixed GETDATE() value, "YYYY-MM-DD HH:MM:SS[.fff]"
  bool is_master = false;               // connected to the master database
};

// Translates one T-SQL statement. Throws SqlServerError for what SQL Server
// would refuse and for anything outside the supported subset (message names
// the construct).
Translation translate(std::string_view tsql, const Catalog& catalog, const Session& session);

// Registers the SQL Server functions and collations on a fresh SQLite
// connection. `session` must outlive the connection.
void register_functions(sqlite3* db, const Session& session);

// Parses a TypeInfo from a declared SQL Server type ("DECIMAL(24,6)", "NVARCHAR(69)", ...).
std::optional<TypeInfo> parse_declared_type(std::string_view declared);

}  // namespace standin
