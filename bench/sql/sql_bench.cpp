// Measures, does not assert. Run a Release build:
//   bridge_sql_bench --benchmark_counters_tabular=true
// Counters: rows_per_s; peak_heap_per_row (bytes of C++ heap and SQLite heap
// in use at the peak of one read, above what was in use before it).

#include "runtime/config/client_settings.hpp"
#include "runtime/core/log.hpp"
#include "runtime/sql/row_shape.hpp"
#include "runtime/sql/sql_access.hpp"
#include "runtime/sql/text_repair.hpp"
#include "testing/sqlserver_standin/driver/odbc_env.hpp"

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <malloc.h>
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

// --- heap accounting ------------------------------------------------------------
namespace {
// Compares the time and peak heap of reading 100,000 rows through the bridge's SQL access with
// reading the same SQLite file directly, and times text repair on its own. Replaced global
// operator new and delete keep a running total and a high mark of C++ heap, to which SQLite's own
// memory figures are added. The read benchmarks share one database, built on first use and outside
// their timed loops. Each pass resets both high marks, reads, checks the row count and keeps the
// largest rise.
std::atomic<long long> g_in_use{0};
std::atomic<long long> g_peak{0};

// Counts the usable size of the block rather than the size asked for, because operator delete can
// recover only the former and the two must cancel out.
void note_allocation(void* p) {
  if (p == nullptr) return;
  const long long now = g_in_use += static_cast<long long>(malloc_usable_size(p));
  long long peak = g_peak.load();
  // Raises the mark without a lock. A failed exchange reloads `peak`, so the loop also ends once
  // another thread has stored a mark at or above `now`.
  while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
  }
}
}  // namespace

// Counting replacements of the global allocation functions; they pair malloc
// with free themselves, which GCC cannot see.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  // malloc(0) may return null, which would then be thrown as bad_alloc, so an empty request takes
  // one byte.
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  note_allocation(p);
  return p;
}
void operator delete(void* p) noexcept {
  // The usable size can be read only while the block is still allocated, so the subtraction comes
  // before free().
  if (p != nullptr) g_in_use -= static_cast<long long>(malloc_usable_size(p));
  std::free(p);
}
// Ignores the size it is given: that is the requested size, while the total was raised by the
// usable one.
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace {

using bridge::Json;
using namespace bridge::sql;

// Must stay a multiple of the 1,000-row insert batch: the fixture sends only full batches, so a
// remainder would never be inserted.
constexpr int kRows = 100000;
constexpr const char* kSelect =
    "SELECT id, piece, amount, price, stamp, day, active, label, qty, vat FROM dbo.T_BENCH";

// Heap in use now: the C++ heap of this process and SQLite's own (the
// stand-in's databases live in the same libsqlite3).
long long heap_now() { return g_in_use.load() + sqlite3_memory_used(); }

class Fixture {
 public:
  static Fixture& get() {
    static Fixture fixture;
    return fixture;
  }

  bridge::sql::SqlAccess& access() { return access_; }
  const std::filesystem::path& file() const { return file_; }

 private:
  // Members are initialised in declaration order, so the comma expression creates the folder
  // before env_ receives it, and settings_ exists before access_ is built from it.
  Fixture()
      : folder_(std::filesystem::temp_directory_path() /
                fmt::format("bridge_sql_bench_{}", getpid())),
        env_((std::filesystem::create_directories(folder_), folder_)),
        file_(env_.create_database("BENCH")),
        access_(settings_) {
    bridge::log::set_stderr_enabled(false);
    settings_.sql_settings = {{"server", env_.server()}, {"database", "BENCH"}};
    Connection connection = access_.get_sql_connection();
    connection.execute(R"(CREATE TABLE dbo.T_BENCH (
        id INT NOT NULL, piece VARCHAR(13) NOT NULL, amount DECIMAL(24,6) NULL,
        price FLOAT NULL, stamp DATETIME NULL, day DATE NULL, active BIT NULL,
        label NVARCHAR(69) NULL, qty INT NULL, vat DECIMAL(24,6) NULL))");
    Statement insert = connection.statement();
    std::vector<std::vector<SqlParam>> batch;
    // Values depend only on i, so every run reads the same data. For i = 100: piece FA000100,
    // amount 1025.0, price 150.0, stamp 2024-05-17 10:40:40, vat 0.18. Days stop at 28 so that
    // they exist in every month.
    for (int i = 0; i < kRows; ++i) {
      const SqlDate day(2024, 1 + i % 12, 1 + i % 28);
      batch.push_back({i, fmt::format("FA{:06}", i), 1000.0 + i * 0.25, i * 1.5,
                       fmt::format("2024-{:02}-{:02} 10:{:02}:{:02}", 1 + i % 12, 1 + i % 28,
                                   i % 60, (i * 7) % 60),
                       day, i % 2, fmt::format("Article n°{} — dépôt principal", i), i % 100,
                       (i % 3) * 0.18});
      if (batch.size() == 1000) {
        insert.execute_batch(
            "INSERT INTO dbo.T_BENCH (id, piece, amount, price, stamp, day, active, label, qty, "
            "vat) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            batch);
        batch.clear();
      }
    }
    connection.commit();
  }

  ~Fixture() { std::filesystem::remove_all(folder_); }

  std::filesystem::path folder_;
  standin::OdbcTestEnv env_;
  std::filesystem::path file_;
  bridge::ClientSettings settings_;
  SqlAccess access_;
};

void report(benchmark::State& state, long long peak_above) {
  // The library multiplies this value by the iteration count before dividing by time, so the rows
  // of one pass are enough.
  state.counters["rows_per_s"] =
      benchmark::Counter(static_cast<double>(kRows), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["peak_heap_per_row"] = static_cast<double>(peak_above) / kRows;
}

void BM_ExecThroughStandin(benchmark::State& state) {
  Fixture& fixture = Fixture::get();
  long long peak_above = 0;
  for (auto _ : state) {
    const long long before = heap_now();
    // Starts the mark at the current total, so that set-up and earlier passes do not count;
    // sqlite3_memory_highwater(1) does the same for SQLite.
    g_peak = g_in_use.load();
    sqlite3_memory_highwater(1);
    Json rows = fixture.access()._exec(kSelect);
    // The two marks may be reached at different moments, so their sum is an upper bound on the
    // combined use.
    const long long peak = g_peak.load() + sqlite3_memory_highwater(0);
    peak_above = std::max(peak_above, peak - before);
    if (rows.size() != kRows) state.SkipWithError("lignes manquantes");
    benchmark::DoNotOptimize(rows);
  }
  report(state, peak_above);
}

// The same rows straight from the SQLite file into the same cells (the
// stand-in stores decimals as REAL: they are formatted with their scale),
// shaped into the same row maps when `Shape` is true.
template <bool Shape>
void BM_ReadSqliteDirect(benchmark::State& state) {
  Fixture& fixture = Fixture::get();
  long long peak_above = 0;
  // Same order as in CREATE TABLE: the query below is SELECT *, and cells are matched to names by
  // position.
  const std::vector<std::string> names = {"id",  "piece",  "amount", "price", "stamp",
                                          "day", "active", "label",  "qty",   "vat"};
  for (auto _ : state) {
    const long long before = heap_now();
    g_peak = g_in_use.load();
    sqlite3_memory_highwater(1);
    sqlite3* db = nullptr;
    sqlite3_open_v2(fixture.file().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM T_BENCH", -1, &statement, nullptr);
    Json rows = Json::array();
    std::vector<SqlRow> raw;
    SqlRow cells(names.size());
    while (sqlite3_step(statement) == SQLITE_ROW) {
      for (int c = 0; c < static_cast<int>(names.size()); ++c) {
        switch (sqlite3_column_type(statement, c)) {
          case SQLITE_NULL:
            cells[c] = std::monostate{};
            break;
          case SQLITE_INTEGER:
            cells[c] = static_cast<std::int64_t>(sqlite3_column_int64(statement, c));
            break;
          case SQLITE_FLOAT:
            // Columns 2 and 9 are amount and vat, declared DECIMAL(24,6): 1000.25 becomes the text
            // 1000.250000. Column 3, price, stays a double.
            cells[c] = (c == 2 || c == 9)
                           ? SqlCell(fmt::format("{:.6f}", sqlite3_column_double(statement, c)))
                           : SqlCell(sqlite3_column_double(statement, c));
            break;
          default:
            cells[c] = std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, c)),
                                   static_cast<size_t>(sqlite3_column_bytes(statement, c)));
        }
      }
      if constexpr (Shape) {
        rows.push_back(shape_row(names, cells));
      } else {
        raw.push_back(cells);
      }
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    const long long peak = g_peak.load() + sqlite3_memory_highwater(0);
    peak_above = std::max(peak_above, peak - before);
    // One of the two containers stays empty in each variant. A failing step also ends the loop
    // above and shows up here as a short count.
    if (rows.size() + raw.size() != kRows) state.SkipWithError("lignes manquantes");
    benchmark::DoNotOptimize(rows);
    benchmark::DoNotOptimize(raw);
  }
  report(state, peak_above);
}

void BM_RepairTypicalText(benchmark::State& state) {
  const std::vector<std::string> texts = {"FA000123", "  Article n°42 — dépôt principal ",
                                          "Société Générale de Côte d'Ivoire", "0.500000",
                                          "2024-03-05 10:20:30"};
  for (auto _ : state) {
    for (const auto& text : texts) benchmark::DoNotOptimize(_repair_bridge_text(text));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(texts.size()));
}

// Samples of damaged text: accents whose UTF-8 bytes were read as single characters, once (é as
// Ã©) or twice (é as ÃƒÂ©), and accents replaced by question marks.
void BM_RepairMarkerLadenText(benchmark::State& state) {
  const std::vector<std::string> texts = {"CafÃ© crÃ¨me et thÃ© glacÃ©", "lâ€™Ã©tÃ© â€œchaudâ€",
                                          "CafÃƒÂ© doublement abÃƒÂ®mÃƒÂ©", "Ã€ prix Œ ★",
                                          "C?te d'Ivoire, R?glement dep?t"};
  for (auto _ : state) {
    for (const auto& text : texts) benchmark::DoNotOptimize(_repair_bridge_text(text));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(texts.size()));
}

// The pass count is fixed at three because each pass reads the whole table; the peak reported is
// the highest of the three.
BENCHMARK(BM_ExecThroughStandin)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadSqliteDirect<true>)
    ->Name("BM_ReadSqliteDirectShaped")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_ReadSqliteDirect<false>)
    ->Name("BM_ReadSqliteDirectCellsOnly")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_RepairTypicalText);
BENCHMARK(BM_RepairMarkerLadenText);

}  // namespace

BENCHMARK_MAIN();
