// One replication cycle of a 1,000,000-row table from one stand-in server to
// another (block fetch, arrays of parameters, staging table and swap), beside
// an INSERT ... SELECT of the same rows inside SQLite. Compare the two
// items_per_second: the goal is the cycle within 5x of SQLite's own copy.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "replication/replicator.hpp"
#include "runtime/config/bridge_settings.hpp"
#include "runtime/core/log.hpp"
#include "runtime/sql/sql_access.hpp"
#include "testing/sqlserver_standin/driver/odbc_env.hpp"

namespace {

constexpr int kRows = 1000000;

const char* kCreate =
    "CREATE TABLE dbo.F_DOCLIGNE (cbMarq INT NOT NULL, DO_Piece VARCHAR(13) NOT NULL, "
    "DL_Design NVARCHAR(69) NULL, DL_MontantHT DECIMAL(24,6) NULL, DO_Date DATETIME NULL, "
    "DL_Valorise SMALLINT NOT NULL, DL_Qte FLOAT NULL, DL_DateBC DATE NULL)";

void exec(sqlite3* db, const std::string& sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    std::string text = error ? error : "?";
    sqlite3_free(error);
    throw std::runtime_error(text);
  }
}

// The two servers and a source table filled straight through SQLite (the
// fill is not what is measured).
struct Fixture {
  std::filesystem::path folder;
  std::unique_ptr<standin::OdbcTestEnv> env;
  std::filesystem::path source_file;
  bridge::ClientSettings settings;

  Fixture() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "replication-bench-XXXXXX").string();
    folder = mkdtemp(pattern.data());
    env = std::make_unique<standin::OdbcTestEnv>(folder);
    env->add_server("REPLSRV");
    source_file = env->create_database("SAGE");
    bridge::log::set_min_level(bridge::log::Level::Warning);
    settings = bridge::make_client_settings({{"server", env->server()},
                                             {"database", "SAGE"},
                                             {"replication",
                                              {{"enabled", true},
                                               {"target_server", "REPLSRV"},
                                               {"target_database", "SAGE_REPLICA"},
                                               {"tables", {"F_DOCLIGNE"}}}}},
                                            "config.json");
    bridge::sql::SqlAccess access(settings);
    access._get_sql_connection_for_cfg(access._get_primary_sql_config(), "sql", true)
        .execute(kCreate);
    sqlite3* db = nullptr;
    sqlite3_open(source_file.c_str(), &db);
    exec(db, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                 std::to_string(kRows) +
                 ") INSERT INTO F_DOCLIGNE SELECT i, printf('FA%06d', i / 10), "
                 "printf('Article désigné %d', i % 500), (i % 100000) / 7.0, "
                 "'2024-03-05 10:20:30.000', i % 2, i % 13 + 0.5, '2024-03-05' FROM n");
    sqlite3_close(db);
  }
  ~Fixture() { std::filesystem::remove_all(folder); }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void BM_ReplicationCycle(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    bridge::replication::Replicator replicator(f.settings);
    const bridge::Json summary = replicator.replicate_once();
    if (summary["rows_synced"] != kRows) state.SkipWithError(summary.dump().c_str());
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ReplicationCycle)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_SqliteInsertSelect(benchmark::State& state) {
  Fixture& f = fixture();
  sqlite3* db = nullptr;
  sqlite3_open(f.source_file.c_str(), &db);
  for (auto _ : state) {
    exec(db, "BEGIN");
    exec(db,
         "CREATE TABLE copie (cbMarq INT, DO_Piece VARCHAR(13), DL_Design NVARCHAR(69), "
         "DL_MontantHT DECIMAL(24,6), DO_Date DATETIME, DL_Valorise SMALLINT, DL_Qte FLOAT, "
         "DL_DateBC DATE)");
    exec(db, "INSERT INTO copie SELECT * FROM F_DOCLIGNE");
    exec(db, "COMMIT");
    state.PauseTiming();
    exec(db, "DROP TABLE copie");
    state.ResumeTiming();
  }
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_SqliteInsertSelect)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
