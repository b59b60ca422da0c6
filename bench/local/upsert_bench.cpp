// Writing 100,000 transit files: the bridge's batch upsert (one transaction,
// a row replaced only on an id clash) beside a plain prepared INSERT of the
// same bound values in one transaction. Both run on a fresh copy of the same
// empty WAL database; compare the two times. The replace case rewrites rows
// that are all present already.

#include "local_modules/local_sqlite.hpp"
#include "local_modules/local_sync.hpp"
#include "runtime/core/log.hpp"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using bridge::Json;

constexpr int kRows = 100000;

void exec(sqlite3* db, const std::string& sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    std::string message = error != nullptr ? error : "?";
    sqlite3_free(error);
    throw std::runtime_error(message);
  }
}

struct Files {
  fs::path dir = fs::temp_directory_path() / "bridge_local_upsert_bench";
  fs::path empty = dir / "empty.db";
  fs::path work = dir / "transit.db";

  Files() {
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ifstream in(fs::path(BRIDGE_LOCAL_SCHEMA_DIR) / "transit.sql");
    std::stringstream schema;
    schema << in.rdbuf();
    sqlite3* db = nullptr;
    sqlite3_open(empty.c_str(), &db);
    exec(db, "PRAGMA journal_mode=WAL;" + schema.str());
    sqlite3_close(db);
  }
  ~Files() { fs::remove_all(dir); }

  void fresh() const {
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(work.string() + suffix);
    fs::copy_file(empty, work);
  }
};

const Files& files() {
  static const Files instance;
  return instance;
}

const std::vector<std::vector<Json>>& rows() {
  static const auto built = [] {
    bridge::log::set_stderr_enabled(false);
    Json payload = Json::array();
    for (int i = 1; i <= kRows; ++i) {
      payload.push_back({{"id", i},
                         {"numero_dossier", "D" + std::to_string(i)},
                         {"client_id", i % 97 + 1},
                         {"description", "Cacao en sacs de 65 kg"},
                         {"statut", "ouvert"},
                         {"date_creation", "2024-03-01"},
                         {"date_echeance", "2024-04-15"},
                         {"valeur_marchandise", 1250000.5 + i},
                         {"port_depart", "Abidjan"},
                         {"port_destination", "Anvers"},
                         {"transporteur", "Maritime"}});
    }
    return bridge::local::build_sync_rows(bridge::local::transit_dossiers_mapping(), payload);
  }();
  return built;
}

void bind(sqlite3_stmt* stmt, int index, const Json& value) {
  if (value.is_null()) {
    sqlite3_bind_null(stmt, index);
  } else if (value.is_number_integer()) {
    sqlite3_bind_int64(stmt, index, value.get<std::int64_t>());
  } else if (value.is_number()) {
    sqlite3_bind_double(stmt, index, value.get<double>());
  } else {
    const auto& text = value.get_ref<const std::string&>();
    sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  }
}

void plain_insert(const fs::path& path) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  exec(db, "BEGIN");
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO transit_dossiers (id, numero_dossier, client_id, "
                     "description_marchandise, statut, date_creation, date_arrivee_prevue, "
                     "valeur_marchandise, port_embarquement, port_debarquement, mode_transport) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                     -1, &stmt, nullptr);
  for (const auto& row : rows()) {
    for (std::size_t i = 0; i < row.size(); ++i) bind(stmt, static_cast<int>(i + 1), row[i]);
    if (sqlite3_step(stmt) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
    sqlite3_reset(stmt);
  }
  sqlite3_finalize(stmt);
  exec(db, "COMMIT");
  sqlite3_close(db);
}

void upsert(const fs::path& path) {
  const Json result = bridge::local::_sqlite_batch_upsert(
      path.string(), bridge::local::transit_dossiers_mapping().target(), rows());
  if (result["success"] != true) throw std::runtime_error(result.dump());
}

void BM_PlainInsert(benchmark::State& state) {
  rows();
  for (auto _ : state) {
    state.PauseTiming();
    files().fresh();
    state.ResumeTiming();
    plain_insert(files().work);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_BatchUpsertNewRows(benchmark::State& state) {
  rows();
  for (auto _ : state) {
    state.PauseTiming();
    files().fresh();
    state.ResumeTiming();
    upsert(files().work);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_BatchUpsertReplacingRows(benchmark::State& state) {
  rows();
  for (auto _ : state) {
    state.PauseTiming();
    files().fresh();
    plain_insert(files().work);
    state.ResumeTiming();
    upsert(files().work);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

BENCHMARK(BM_PlainInsert)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BatchUpsertNewRows)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BatchUpsertReplacingRows)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
