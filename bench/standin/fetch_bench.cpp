// Fetching a 100,000-row, 10-column result through unixODBC and the stand-in
// driver (SQLGetData per column, as the bridge reads), beside reading the same
// rows from the same SQLite file directly. Compare the two items_per_second.

#include <benchmark/benchmark.h>
#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "testing/sqlserver_standin/driver/odbc_env.hpp"

namespace {

// Times reading one 100,000-row table as text in two ways: through ODBC calls, and with the SQLite
// API on the file behind the driver. Both benchmarks take their data from a shared fixture, which
// creates and fills the table through the driver on first use, before any timed loop. Each opens
// its connection once, then repeats the whole query per iteration and checks the row count. Both
// report rows as items, which makes their rates comparable.
constexpr int kRows = 100000;
// Must match the column list of kSelect, since both read loops use it as their bound.
constexpr int kColumns = 10;
const char* kSelect = "SELECT n, big, ratio, amount, label, code, stamp, day, small, flag FROM R";

// Turns a failed ODBC call into an exception carrying the first diagnostic record. `h` must be the
// handle the call was made on and `type` its kind, or the record cannot be found.
// SQL_SUCCESS_WITH_INFO counts as success.
void check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE h, const char* what) {
  if (SQL_SUCCEEDED(rc)) return;
  SQLCHAR state[6] = {0}, message[512] = {0};
  SQLINTEGER native = 0;
  SQLSMALLINT length = 0;
  SQLGetDiagRec(type, h, 1, state, &native, message, sizeof message, &length);
  throw std::runtime_error(std::string(what) + ": " + reinterpret_cast<char*>(message));
}

// One database for the whole run, filled through the driver with array binding.
struct Fixture {
  std::filesystem::path folder;
  std::unique_ptr<standin::OdbcTestEnv> env;
  std::string connection_string;
  std::filesystem::path file;

  Fixture() {
    // mkdtemp replaces the X's in place, so it needs a writable string that it can modify, not a
    // temporary's c_str().
    std::string pattern =
        (std::filesystem::temp_directory_path() / "standin-bench-XXXXXX").string();
    folder = mkdtemp(pattern.data());
    env = std::make_unique<standin::OdbcTestEnv>(folder);
    file = env->create_database("Bench");
    connection_string = env->connection_string("Bench");
    SQLHENV henv;
    SQLHDBC dbc;
    SQLHSTMT stmt;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &henv);
    // The ODBC version has to be declared before a connection handle is allocated; the driver
    // manager refuses the allocation otherwise.
    SQLSetEnvAttr(henv, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, henv, &dbc);
    check(SQLDriverConnect(dbc, nullptr, (SQLCHAR*)connection_string.c_str(), SQL_NTS, nullptr, 0,
                           nullptr, SQL_DRIVER_NOPROMPT),
          SQL_HANDLE_DBC, dbc, "connexion");
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
    check(SQLExecDirect(stmt,
                        (SQLCHAR*)"CREATE TABLE R (n INT, big BIGINT, ratio FLOAT, amount "
                                  "DECIMAL(24,6), label NVARCHAR(40), code VARCHAR(20), stamp "
                                  "DATETIME, day DATE, small SMALLINT, flag BIT)",
                        SQL_NTS),
          SQL_HANDLE_STMT, stmt, "création");
    check(SQLPrepare(stmt,
                     (SQLCHAR*)"INSERT INTO R (n, big, ratio, amount, label, code, stamp, day, "
                               "small, flag) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                     SQL_NTS),
          SQL_HANDLE_STMT, stmt, "préparation");
    constexpr int kBatch = 1000;
    // One array per column, bound once below and refilled for each batch. The statement keeps the
    // raw pointers, so these vectors must not be resized while it is in use.
    std::vector<SQLINTEGER> n(kBatch);
    std::vector<SQLBIGINT> big(kBatch);
    std::vector<SQLDOUBLE> ratio(kBatch), amount(kBatch);
    // Each string has a fixed slot: 40 or 20 characters' worth of bytes plus the terminator.
    std::vector<char> label(kBatch * 41), code(kBatch * 21);
    std::vector<SQL_TIMESTAMP_STRUCT> stamp(kBatch);
    std::vector<SQL_DATE_STRUCT> day(kBatch);
    std::vector<SQLSMALLINT> small(kBatch);
    std::vector<SQLCHAR> flag(kBatch);
    // Tells the driver that every string ends at its terminator. The other columns pass no
    // indicator array, which means they hold no NULL.
    std::vector<SQLLEN> nts(kBatch, SQL_NTS);
    // Makes each SQLExecute insert 1,000 rows, one from each position of the bound arrays.
    SQLSetStmtAttr(stmt, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(kBatch), 0);
    SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, n.data(), 0,
                     nullptr);
    SQLBindParameter(stmt, 2, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, big.data(), 0,
                     nullptr);
    SQLBindParameter(stmt, 3, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_FLOAT, 0, 0, ratio.data(), 0,
                     nullptr);
    SQLBindParameter(stmt, 4, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DECIMAL, 24, 6, amount.data(), 0,
                     nullptr);
    // For character data the buffer length, 41 here, is also the distance from one row's string to
    // the next.
    SQLBindParameter(stmt, 5, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 40, 0, label.data(), 41,
                     nts.data());
    SQLBindParameter(stmt, 6, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 20, 0, code.data(), 21,
                     nts.data());
    SQLBindParameter(stmt, 7, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 23, 3,
                     stamp.data(), 0, nullptr);
    SQLBindParameter(stmt, 8, SQL_PARAM_INPUT, SQL_C_TYPE_DATE, SQL_TYPE_DATE, 10, 0, day.data(), 0,
                     nullptr);
    SQLBindParameter(stmt, 9, SQL_PARAM_INPUT, SQL_C_SSHORT, SQL_SMALLINT, 0, 0, small.data(), 0,
                     nullptr);
    SQLBindParameter(stmt, 10, SQL_PARAM_INPUT, SQL_C_BIT, SQL_BIT, 0, 0, flag.data(), 0, nullptr);
    // Only whole batches are sent, 100 in all. A kRows that is not a multiple of kBatch would
    // insert too many rows and fail the count checks: 100,500 would give 101,000.
    for (int start = 0; start < kRows; start += kBatch) {
      for (int i = 0; i < kBatch; ++i) {
        // Row number over the whole table, from which the values derive. With start = 3000 and i =
        // 42, r is 3042: big 10000003042, amount 3802.5, code AR00003042, month 7, day 19, small
        // 42, flag 0.
        int r = start + i;
        n[i] = r;
        big[i] = 10000000000LL + r;
        ratio[i] = r / 7.0;
        amount[i] = r * 1.25;
        snprintf(&label[i * 41], 41, "Article numéro %d", r);
        snprintf(&code[i * 21], 21, "AR%08d", r);
        // The last field counts nanoseconds, so this is .123 s, which fits the three decimals
        // declared in the binding.
        stamp[i] = {2024,
                    static_cast<SQLUSMALLINT>(1 + r % 12),
                    static_cast<SQLUSMALLINT>(1 + r % 28),
                    10,
                    20,
                    30,
                    123000000};
        day[i] = {2025, static_cast<SQLUSMALLINT>(1 + r % 12),
                  static_cast<SQLUSMALLINT>(1 + r % 28)};
        small[i] = static_cast<SQLSMALLINT>(r % 100);
        flag[i] = r % 2;
      }
      check(SQLExecute(stmt), SQL_HANDLE_STMT, stmt, "insertion");
    }
    // Handles are released from the inside out: a connection must be disconnected before its
    // handle can be freed, and the environment goes last.
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, henv);
  }
  ~Fixture() {
    // Releases the environment before deleting the folder it was built on, the reverse of the
    // constructor's order.
    env.reset();
    std::filesystem::remove_all(folder);
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void BM_FetchThroughDriver(benchmark::State& state) {
  Fixture& f = fixture();
  SQLHENV henv;
  SQLHDBC dbc;
  SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &henv);
  SQLSetEnvAttr(henv, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  SQLAllocHandle(SQL_HANDLE_DBC, henv, &dbc);
  check(SQLDriverConnect(dbc, nullptr, (SQLCHAR*)f.connection_string.c_str(), SQL_NTS, nullptr, 0,
                         nullptr, SQL_DRIVER_NOPROMPT),
        SQL_HANDLE_DBC, dbc, "connexion");
  // Longer than any label or code, so one SQLGetData call per column reads the whole value.
  char buffer[256];
  SQLLEN length = 0;
  for (auto _ : state) {
    SQLHSTMT stmt;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
    check(SQLExecDirect(stmt, (SQLCHAR*)kSelect, SQL_NTS), SQL_HANDLE_STMT, stmt, "lecture");
    int rows = 0;
    // End of data and a failed fetch both end this loop; the row count below tells them apart.
    while (SQL_SUCCEEDED(SQLFetch(stmt))) {
      for (SQLUSMALLINT c = 1; c <= kColumns; ++c) {
        SQLGetData(stmt, c, SQL_C_CHAR, buffer, sizeof buffer, &length);
        benchmark::DoNotOptimize(buffer[0]);
      }
      ++rows;
    }
    if (rows != kRows) state.SkipWithError("nombre de lignes inattendu");
    // Also closes the cursor, so the next iteration starts from a fresh statement.
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
  SQLDisconnect(dbc);
  SQLFreeHandle(SQL_HANDLE_DBC, dbc);
  SQLFreeHandle(SQL_HANDLE_ENV, henv);
}

void BM_FetchStraightFromSqlite(benchmark::State& state) {
  Fixture& f = fixture();
  sqlite3* db = nullptr;
  sqlite3_open_v2(f.file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  for (auto _ : state) {
    sqlite3_stmt* stmt = nullptr;
    // Prepared inside the timed loop, as the ODBC side also submits its query text on each pass.
    sqlite3_prepare_v2(db, kSelect, -1, &stmt, nullptr);
    int rows = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      // Asking for text makes SQLite convert numbers too, matching SQL_C_CHAR on the other side.
      // Columns count from 0 here and from 1 in ODBC.
      for (int c = 0; c < kColumns; ++c) benchmark::DoNotOptimize(sqlite3_column_text(stmt, c));
      ++rows;
    }
    // Needed on each pass: sqlite3_close refuses to close a connection that still has an open
    // statement.
    sqlite3_finalize(stmt);
    if (rows != kRows) state.SkipWithError("nombre de lignes inattendu");
  }
  state.SetItemsProcessed(state.iterations() * kRows);
  sqlite3_close(db);
}

BENCHMARK(BM_FetchThroughDriver)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FetchStraightFromSqlite)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
