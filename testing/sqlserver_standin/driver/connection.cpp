#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "testing/sqlserver_standin/driver/connection_string.hpp"
#include "testing/sqlserver_standin/driver/faults.hpp"
#include "testing/sqlserver_standin/driver/handles.hpp"
#include "testing/sqlserver_standin/driver/lock_wait.hpp"

namespace standin::odbc {

namespace {

bool iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

void exec(sqlite3* db, const char* sql) {
  int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) throw map_sqlite_error(db, rc);
}

DriverError cannot_open(const std::string& database) {
  return server_error(
      "42000", 4060,
      "Cannot open database \"" + database + "\" requested by the login. The login failed.");
}

SqliteDb open_file(const std::filesystem::path& path, int flags) {
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
  SqliteDb db(raw);
  if (rc != SQLITE_OK) throw map_sqlite_error(db.get(), rc);
  sqlite3_busy_timeout(db.get(), lock_timeout_ms());
  // WAL lets the bridge's readers and a replication writer work side by side.
  exec(db.get(), "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;");
  return db;
}

std::optional<std::string> getenv_text(const char* name) {
  const char* v = std::getenv(name);
  if (v == nullptr || *v == '\0') return std::nullopt;
  return std::string(v);
}

}  // namespace

Connection::~Connection() {
  // The manager refuses SQLFreeHandle on a connected handle, so an open
  // transaction left here belongs to a handle freed without disconnect:
  // roll it back rather than keep half a transaction.
  if (db_ && !sqlite3_get_autocommit(db_.get()))
    sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Connection::connect(std::string_view text) {
  if (db_) throw driver_error("08002", "Connection name in use");
  auto cs = ConnectionString::parse(text);
  faults::read_environment();

  std::string server = cs.get("server").value_or(cs.get("address").value_or(""));
  std::string database = cs.get("database").value_or("master");
  if (auto t = cs.get("connection timeout")) connection_timeout = std::atoi(t->c_str());
  if (auto t = cs.get("logintimeout")) connection_timeout = std::atoi(t->c_str());
  if (auto n = cs.get("standinfailat"); n && std::atol(n->c_str()) > 0)
    fail_at_ = std::atol(n->c_str());

  auto language = cs.get("language");
  if (!language) language = getenv_text("SQLSERVER_STANDIN_LANGUAGE");
  session_.language = language && (iequals(*language, "french") || iequals(*language, "français"))
                          ? "French"
                          : "us_english";
  session_.clock = getenv_text("SQLSERVER_STANDIN_NOW");

  files_ = ServerFiles::open(server);
  session_.server_name = files_.server_name();
  if (iequals(database, "master")) {
    session_.is_master = true;
    session_.database = "master";
    db_ = open_file(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  } else {
    if (!is_safe_database_name(database)) throw cannot_open(database);
    // SQL Server names databases case-insensitively; the files keep the case
    // they were created with.
    auto names = files_.databases();
    auto it = std::find_if(names.begin(), names.end(),
                           [&](const std::string& n) { return iequals(n, database); });
    if (it == names.end()) throw cannot_open(database);
    session_.database = *it;
    db_ = open_file(files_.database_path(*it), SQLITE_OPEN_READWRITE);
  }
  register_functions(db_.get(), session_);
  catalog_ = std::make_unique<SqliteCatalog>(db_.get());
  connection_string_ = std::string(text);
  statements_ = 0;
}

void Connection::disconnect() {
  if (db_ && !sqlite3_get_autocommit(db_.get()))
    throw driver_error("25000", "Invalid transaction state");
  catalog_.reset();
  db_.reset();
  session_ = Session{};
  fail_at_.reset();
}

void Connection::set_autocommit(bool on) {
  // Switching auto-commit on commits the open transaction, as ODBC requires.
  if (on && !autocommit_ && db_ && !sqlite3_get_autocommit(db_.get())) end_transaction(true);
  autocommit_ = on;
}

void Connection::end_transaction(bool commit) {
  if (!db_ || sqlite3_get_autocommit(db_.get())) return;
  if (commit && faults::take_commit_failure()) {
    sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    throw server_error("HY000", kInjectedNative, kInjectedFailure);
  }
  exec(db_.get(), commit ? "COMMIT" : "ROLLBACK");
}

void Connection::before_statement() {
  if (!db_) throw driver_error("08003", "Connection does not exist");
  StatementFault fault = faults::next_statement();
  ++statements_;
  if (fault.hook_sql) run_hook(*fault.hook_sql);
  if (fault.fail || (fail_at_ && statements_ == *fail_at_))
    throw server_error("HY000", kInjectedNative, kInjectedFailure);
  if (!autocommit_ && sqlite3_get_autocommit(db_.get())) exec(db_.get(), "BEGIN");
  if (session_.is_master) refresh_databases();
}

void Connection::run_hook(const std::string& tsql) {
  if (session_.is_master)
    throw server_error("HY000", kInjectedNative, "Stand-in: crochet sur master");
  // A transaction that has only read so far ends here, so the next statement
  // sees the other writer's row as SQL Server's READ COMMITTED would (SQLite
  // would otherwise keep the old snapshot and refuse the later write).
  if (sqlite3_txn_state(db_.get(), "main") == SQLITE_TXN_READ) {
    sqlite3_exec(db_.get(), "COMMIT", nullptr, nullptr, nullptr);
  }
  try {
    SqliteDb other = open_file(files_.database_path(session_.database), SQLITE_OPEN_READWRITE);
    register_functions(other.get(), session_);
    SqliteCatalog other_catalog(other.get());
    Translation t = translate(tsql, other_catalog, session_);
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(other.get(), t.sql.c_str(), -1, &raw, nullptr);
    SqliteStmt stmt(raw);
    if (rc != SQLITE_OK) throw map_sqlite_error(other.get(), rc);
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) throw map_sqlite_error(other.get(), rc);
  } catch (const DriverError& e) {
    std::string text = e.message;
    if (text.rfind(kServerPrefix, 0) == 0) text.erase(0, std::string_view(kServerPrefix).size());
    throw server_error("HY000", kInjectedNative, "Stand-in: échec du crochet: " + text);
  } catch (const SqlServerError& e) {
    throw server_error("HY000", kInjectedNative,
                       std::string("Stand-in: échec du crochet: ") + e.what());
  }
}

void Connection::create_database(const std::string& name) {
  auto names = files_.databases();
  bool exists = iequals(name, "master") ||
                std::any_of(names.begin(), names.end(),
                            [&](const std::string& n) { return iequals(n, name); });
  if (exists)
    throw server_error("42000", 1801,
                       "Database '" + name + "' already exists. Choose a different database name.");
  if (!is_safe_database_name(name))
    throw server_error(
        "42000", 50000,
        "Stand-in: construction T-SQL non prise en charge: nom de base '" + name + "'");
  open_file(files_.database_path(name), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  if (session_.is_master) refresh_databases();
}

void Connection::refresh_databases() {
  session_.databases = {"master"};
  for (auto& n : files_.databases()) session_.databases.push_back(n);
}

}  // namespace standin::odbc
