#include "testing/sqlserver_standin/driver/lock_wait.hpp"

#include <cstdlib>
#include <string>

#include "testing/sqlserver_standin/driver/handles.hpp"

namespace standin::odbc {

int lock_timeout_ms() {
  const char* text = std::getenv("SQLSERVER_STANDIN_LOCK_TIMEOUT_MS");
  if (text == nullptr || *text == '\0') return kDefaultLockTimeoutMs;
  char* end = nullptr;
  long ms = std::strtol(text, &end, 10);
  if (*end != '\0' || ms < 0 || ms > 3'600'000) return kDefaultLockTimeoutMs;
  return static_cast<int>(ms);
}

namespace {

bool cursor_open(sqlite3* db) {
  for (sqlite3_stmt* s = sqlite3_next_stmt(db, nullptr); s; s = sqlite3_next_stmt(db, s))
    if (sqlite3_stmt_busy(s)) return true;
  return false;
}

}  // namespace

// SQLite only waits for the write lock (busy timeout) when the transaction
// holds no read snapshot yet; a transaction that has read first would fail at
// once. Under READ COMMITTED the reads so far hold no locks, so the snapshot
// ends here and the transaction starts again as a writer, waiting its turn;
// once it has the lock its reads see what the other writer committed.
void Connection::lock_for_write() {
  sqlite3* db = db_.get();
  if (autocommit_ || session_.is_master || sqlite3_txn_state(db, "main") == SQLITE_TXN_WRITE)
    return;
  if (cursor_open(db)) return;  // the snapshot serves an open result set: SQLite decides
  if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) throw map_sqlite_error(db, rc);
}

}  // namespace standin::odbc
