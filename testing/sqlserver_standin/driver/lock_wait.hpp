#pragma once

// SQL Server makes a transaction that meets another writer's lock wait; the
// stand-in waits for SQLite's write lock for a bounded time before failing
// with "Lock request time out period exceeded." (1222).

namespace standin::odbc {

inline constexpr int kDefaultLockTimeoutMs = 5000;

// SQLSERVER_STANDIN_LOCK_TIMEOUT_MS (milliseconds, 0 fails at once), else the default.
int lock_timeout_ms();

}  // namespace standin::odbc
