#pragma once

// Contract between the stand-in's ODBC driver (driver/) and its T-SQL
// translator (tsql/). The driver parses nothing: it hands every statement to
// translate(), runs the SQLite text it gets back and reports result columns
// with the types given here.

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "testing/sqlserver_standin/tsql/sql_server_error.hpp"

namespace standin {

enum class SqlType { Integer, BigInt, SmallInt, Bit, Float, Decimal, DateTime, Date, Text };

struct TypeInfo {
  SqlType type = SqlType::Text;
  int precision = 0;    // DECIMAL/NUMERIC precision
  int scale = 0;        // DECIMAL/NUMERIC scale
  int length = 0;       // text length in characters, 0 = MAX / unknown
  bool binary = false;  // BINARY, VARBINARY, IMAGE, TIMESTAMP: bytes kept as a BLOB
};

enum class StatementKind {
  Query,  // returns rows
  Insert,
  Update,
  Delete,
  CreateTable,
  CreateIndex,
  CreateSchema,
  CreateDatabase,  // only on master; database_name says which
  DropTable,
  Other,  // DDL that returns no rows
};

struct Translation {
  StatementKind kind = StatementKind::Other;
  // SQLite text; `?` placeholders stay in their original order. For the DDL
  // kinds (CreateTable, CreateIndex, CreateSchema, DropTable, Other) it may hold
  // several statements separated by ";": run it with sqlite3_exec. Empty for
  // CreateDatabase.
  std::string sql;
  // Result column types by position. Where the translator leaves nullopt the
  // driver falls back on sqlite3_column_decltype and then the storage class.
  std::vector<std::optional<TypeInfo>> result_types;
  std::string database_name;  // CREATE DATABASE target
  // A table hint asks for update or exclusive locks (UPDLOCK, XLOCK, TABLOCKX):
  // the statement takes the write lock, as a write does.
  bool update_locks = false;
};

// Catalogue of the open database, answered from SQLite's own schema.
class Catalog {
 public:
  virtual ~Catalog() = default;
  virtual std::optional<TypeInfo> column_type(std::string_view schema, std::string_view table,
                                              std::string_view column) const = 0;
  virtual std::vector<std::string> columns(std::string_view schema,
                                           std::string_view table) const = 0;
  // The table's identity column, nullopt when it has none.
  virtual std::optional<std::string> identity_column(std::string_view schema,
                                                     std::string_view table) const = 0;
  // Built-in schemas (dbo, guest, sys, INFORMATION_SCHEMA) count as existing.
  virtual bool schema_exists(std::string_view schema) const = 0;
};

// Connection-level settings that change how statements behave.
struct Session {
  std::string language = "us_english";  // or "French"
  std::optional<std::string> clock;     // fixed GETDATE() value, "YYYY-MM-DD HH:MM:SS[.fff]"
  bool is_master = false;               // connected to the master database
  std::string database;                 // current database name (TABLE_CATALOG, DB_NAME())
  std::string server_name;              // @@SERVERNAME: the server folder's own name
  std::vector<std::string> databases;   // on master: the names sys.databases lists (driver fills)
};

// SQLite has one primary key per table and a table's identity column takes it.
// A PRIMARY KEY constraint on other columns of such a table is stored as UNIQUE
// followed by this comment, which the driver reads to report a duplicate as a
// PRIMARY KEY violation, as SQL Server does.
inline constexpr std::string_view kDemotedPrimaryKeyMark = "/*PRIMARY KEY*/";

// Translates one T-SQL statement. Throws SqlServerError for what SQL Server
// would refuse and for anything outside the supported subset (message names
// the construct).
Translation translate(std::string_view tsql, const Catalog& catalog, const Session& session);

// Registers the SQL Server functions and collations on a fresh SQLite
// connection. `session` must outlive the connection.
void register_functions(sqlite3* db, const Session& session);

// Catalog over the tables of an open SQLite database. Tables of schema dbo are
// stored under their bare name, tables of another schema S as "S.name".
class SqliteCatalog : public Catalog {
 public:
  explicit SqliteCatalog(sqlite3* db) : db_(db) {}
  std::optional<TypeInfo> column_type(std::string_view schema, std::string_view table,
                                      std::string_view column) const override;
  std::vector<std::string> columns(std::string_view schema, std::string_view table) const override;
  std::optional<std::string> identity_column(std::string_view schema,
                                             std::string_view table) const override;
  bool schema_exists(std::string_view schema) const override;

 private:
  sqlite3* db_;
};

// Registered functions report SQL Server errors (8134, 241, 1014...) through
// sqlite3_result_error with an encoded text; the driver turns the message of a
// failed sqlite3_step back into the error with this. nullopt: a plain SQLite error.
std::optional<SqlServerError> decode_function_error(std::string_view sqlite_message);

// Parameters: the translator numbers every `?` as `?N` (N = its position in the
// T-SQL text), so the driver binds parameter N at index N whatever clause moved.
// Dates and timestamps bound from ODBC structs should be bound as ISO 8601 text
// with the T ("YYYY-MM-DDTHH:MM:SS.fff"): unlike text such as "2024-03-05" it is
// never read through the French day-month-year DATEFORMAT.

// Parses a TypeInfo from a declared SQL Server type ("DECIMAL(24,6)", "NVARCHAR(69)", ...).
std::optional<TypeInfo> parse_declared_type(std::string_view declared);

}  // namespace standin
