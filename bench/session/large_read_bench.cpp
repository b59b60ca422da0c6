// A large read end to end: the platform's end sends `sage/articles` with a
// `limit` of 5,000 or 50,000 and waits for the whole answer frame, through
// the real session, dispatcher, handler, unixODBC and the stand-in. Beside
// it, in the same run, its floor: the same statement fetched through the
// driver (SQLGetData per column, as a plain client reads) and written as JSON
// text, nothing else.
//
// Counters: rows/s, the frame's size, and the peak resident memory of the
// process during a benchmark's timed reads above its resident memory before
// the first of them (the platform end reads into a buffer made resident
// beforehand, so the figure is the bridge's, or the floor's). The ratio of each read to its floor
// follows the table.
//
//   bridge_large_read_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//
// The read also shows where its time goes (connexion_ms, lecture_ms,
// envoi_ms: see Stages).

#include "bench/session/blocking_peer.hpp"
#include "bench/support/sqlserver_collation.hpp"
#include "routes/all_routes.hpp"
#include "runtime/config/bridge_settings.hpp"
#include "runtime/config/client_settings.hpp"
#include "runtime/core/json.hpp"
#include "runtime/core/log.hpp"
#include "runtime/core/values.hpp"
#include "runtime/session/bridge_websocket_client.hpp"
#include "testing/sage_db/sage_db.hpp"

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <malloc.h>
#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

namespace asio = boost::asio;
using bridge::Json;
using namespace std::chrono_literals;

constexpr int kArticles = 50000;

// --- resident memory ------------------------------------------------------------

long resident_kb() {
  static const long page_kb = sysconf(_SC_PAGESIZE) / 1024;
  std::ifstream statm("/proc/self/statm");
  long size = 0;
  long resident = 0;
  statm >> size >> resident;
  return resident * page_kb;
}

// The highest resident memory seen while it lives, sampled every 200 µs
// (the kernel's own peak mark is updated lazily), above the figure at its
// start, taken once the free heap has been given back.
class PeakSampler {
 public:
  PeakSampler() : idle_((malloc_trim(0), resident_kb())), peak_(idle_) {
    thread_ = std::thread([this] {
      while (!stop_) {
        peak_ = std::max(peak_.load(), resident_kb());
        std::this_thread::sleep_for(200us);
      }
    });
  }
  ~PeakSampler() { stop(); }

  long stop() {
    if (thread_.joinable()) {
      stop_ = true;
      thread_.join();
      peak_ = std::max(peak_.load(), resident_kb());
    }
    return peak_ - idle_;
  }

 private:
  long idle_;
  std::atomic<long> peak_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// --- the database -----------------------------------------------------------------

// Articles written straight into the stand-in's SQLite file, in its storage
// forms, to keep the set-up short; French designations with accents.
void fill(const standin::SageTestDatabase& db) {
  const auto file = db.env().server_dir(db.server()) / (db.database() + ".sqlite");
  sqlite3* raw = nullptr;
  if (sqlite3_open(file.c_str(), &raw) != SQLITE_OK) throw std::runtime_error("sqlite open");
  const std::unique_ptr<sqlite3, decltype(&sqlite3_close)> sqlite(raw, sqlite3_close);
  bridge::bench::register_sqlserver_ci(sqlite.get());
  const std::string sql = fmt::format(R"(
    BEGIN;
    WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {count})
    INSERT INTO F_ARTICLE (AR_Ref, AR_Design, FA_CodeFamille, AR_UniteVen, AR_PrixAch,
                           AR_PrixVen, AR_PrixTTC, AR_SuiviStock, AR_CodeBarre, AR_Sommeil,
                           cbModification)
    SELECT printf('ART%06d', i), printf('Article n°%d — dépôt principal, qualité %d', i, i % 7),
           printf('FAM%02d', i % 40), i % 3, i * 0.75, i * 1.25 + 0.5, 0, i % 2,
           printf('37%011d', i), i % 5 = 0, '2026-01-01 00:00:00.000'
    FROM n;
    COMMIT;)",
                                      fmt::arg("count", kArticles));
  char* error = nullptr;
  if (sqlite3_exec(sqlite.get(), sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string text = error ? error : "?";
    sqlite3_free(error);
    throw std::runtime_error(text);
  }
}

std::unique_ptr<standin::SageTestDatabase> g_database;

standin::SageTestDatabase& database() {
  if (!g_database) {
    standin::SageDbOptions options;
    options.demo_data = false;
    g_database = std::make_unique<standin::SageTestDatabase>(std::move(options));
    fill(*g_database);
  }
  return *g_database;
}

// --- the platform's end -------------------------------------------------------------

std::string request_frame(int limit) {
  return bridge::dump_frame(Json{{"type", "request"},
                                 {"request_id", "bench-large"},
                                 {"endpoint", "sage/articles"},
                                 {"params", {{"limit", limit}}}});
}

// The platform's end, its read buffer made resident up front.
class PlatformEnd : public bench::BlockingPeer {
 public:
  PlatformEnd() : BlockingPeer(64 << 20) {}

  // One request and its answer; returns the answer's size.
  std::size_t round_trip(const std::string& request) {
    write(request);
    for (;;) {
      const std::size_t size = read();
      // A heartbeat may come between.
      if (size > 200 || message().value("type", "") == "response") return size;
    }
  }
};

// The bridge client on its own event-loop thread, connected to the
// platform's end, for the whole run.
class Bridge {
 public:
  static std::unique_ptr<Bridge>& instance() {
    static std::unique_ptr<Bridge> bridge;
    return bridge;
  }
  static Bridge& get() {
    if (!instance()) instance().reset(new Bridge());
    return *instance();
  }

  ~Bridge() {
    client_.request_stop();
    platform.drain_until_closed();
    thread_.join();
  }

  PlatformEnd platform;

 private:
  Bridge()
      : client_(platform.url(), "1", "cle-bench", bridge::build_route_tables(),
                bridge::make_client_settings(Json(database().config()), "config.json"),
                {timing(), std::nullopt, 2, {}}) {
    bridge::log::set_stderr_enabled(false);
    asio::co_spawn(io_, client_.run_forever(), asio::detached);
    thread_ = std::thread([this] { io_.run(); });
    platform.accept();
  }

  static bridge::SessionTiming timing() {
    bridge::SessionTiming timing;
    timing.heartbeat_interval = 1h;  // the one heartbeat at connect, then quiet
    return timing;
  }

  asio::io_context io_;
  bridge::BridgeWebSocketClient client_;
  std::thread thread_;
};

void report(benchmark::State& state, int rows, std::size_t bytes, long peak_above_kb) {
  state.counters["lignes/s"] =
      benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["trame_Mo"] = static_cast<double>(bytes) / 1e6;
  state.counters["pic_Mo"] = static_cast<double>(peak_above_kb) / 1e3;
  state.counters["pic/trame"] =
      static_cast<double>(peak_above_kb) * 1e3 / static_cast<double>(bytes);
}

// Where one request's time goes, from the bridge's own log lines: until the
// connection is open (parsing, dispatch, driver listing, login), until the
// handler has its rows (statement and fetch), until the answer has arrived
// (frame writing, sending, reading on the platform's end).
class Stages {
 public:
  using Clock = std::chrono::steady_clock;

  Stages()
      : sink_(bridge::log::add_sink([this](bridge::log::Level, std::string_view line) {
          if (line.starts_with("[SQL] Connexion OK")) connected_ = Clock::now();
          if (line.find(" lignes") != std::string_view::npos) fetched_ = Clock::now();
        })) {}
  ~Stages() { bridge::log::remove_sink(sink_); }
  Stages(const Stages&) = delete;
  Stages& operator=(const Stages&) = delete;

  void start() { sent_ = Clock::now(); }
  void stop() {
    const Clock::time_point received = Clock::now();
    connect_ += connected_.load() - sent_;
    read_ += fetched_.load() - connected_.load();
    answer_ += received - fetched_.load();
  }

  void report(benchmark::State& state) const {
    const auto per_read = [&](Clock::duration total) {
      return std::chrono::duration<double, std::milli>(total).count() /
             static_cast<double>(state.iterations());
    };
    state.counters["connexion_ms"] = per_read(connect_);
    state.counters["lecture_ms"] = per_read(read_);
    state.counters["envoi_ms"] = per_read(answer_);
  }

 private:
  int sink_;
  Clock::time_point sent_;
  std::atomic<Clock::time_point> connected_;
  std::atomic<Clock::time_point> fetched_;
  Clock::duration connect_{};
  Clock::duration read_{};
  Clock::duration answer_{};
};

void BM_LargeReadBridge(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  database();
  Bridge& bridge = Bridge::get();
  const std::string request = request_frame(rows);
  // One checked exchange outside the timed loop.
  std::size_t bytes = bridge.platform.round_trip(request);
  {
    const Json answer = bridge.platform.message();
    const Json& data = bridge::member(answer, "data");
    if (!bridge::is_set(data, "success") ||
        data["items"].size() != static_cast<std::size_t>(rows)) {
      state.SkipWithError(("réponse inattendue: " + bridge::dump_log(data).substr(0, 300)).c_str());
      return;
    }
  }
  // The peak over every timed read, above the memory held before them.
  PeakSampler sampler;
  Stages stages;
  for (auto _ : state) {
    stages.start();
    bytes = bridge.platform.round_trip(request);
    stages.stop();
  }
  report(state, rows, bytes, sampler.stop());
  stages.report(state);
}

// --- the floor ----------------------------------------------------------------------

void check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle, const char* what) {
  if (SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA) return;
  SQLCHAR state[6] = {0}, message[512] = {0};
  SQLINTEGER native = 0;
  SQLSMALLINT length = 0;
  SQLGetDiagRec(type, handle, 1, state, &native, message, sizeof message, &length);
  throw std::runtime_error(std::string(what) + ": " + reinterpret_cast<char*>(message));
}

// The handler's statement, as it reaches the driver for a first page.
constexpr const char* kArticlesSql = R"(
    SELECT TOP (?)
      a.AR_Ref                        AS reference,
      a.AR_Design                     AS libelle,
      ISNULL(a.FA_CodeFamille, '')    AS code_famille,
      ISNULL(a.AR_PrixVen, 0)         AS prix_vente,
      ISNULL(a.AR_PrixAch, 0)         AS prix_achat,
      ISNULL(a.AR_UniteVen, 0)        AS unite_vente,
      ISNULL(a.AR_CodeBarre, '')      AS code_barres,
      ISNULL(a.AR_SuiviStock, 0)      AS suivi_stock,
      ISNULL(a.AR_Sommeil, 0)         AS article_inactif,
      ISNULL(a.AR_PrixTTC, 0)         AS prix_est_ttc
    FROM F_ARTICLE a WITH (NOLOCK)
    ORDER BY a.AR_Ref
    )";

// A JSON string: ASCII as is, the rest as \u escapes (the frames' form).
void append_string(std::string& out, std::string_view text) {
  out += '"';
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\') {
      out += static_cast<char>(byte);
      ++i;
      continue;
    }
    char32_t code = byte;
    int extra = 0;
    if (byte >= 0xF0) {
      code = byte & 0x07;
      extra = 3;
    } else if (byte >= 0xE0) {
      code = byte & 0x0F;
      extra = 2;
    } else if (byte >= 0xC0) {
      code = byte & 0x1F;
      extra = 1;
    }
    for (int k = 1; k <= extra && i + k < text.size(); ++k) {
      code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    i += 1 + extra;
    if (code == '"' || code == '\\') {
      out += '\\';
      out += static_cast<char>(code);
    } else if (code > 0xFFFF) {
      out += fmt::format("\\u{:04x}\\u{:04x}", 0xD7C0 + (code >> 10), 0xDC00 + (code & 0x3FF));
    } else {
      out += fmt::format("\\u{:04x}", static_cast<unsigned>(code));
    }
  }
  out += '"';
}

void BM_LargeReadFloor(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  standin::SageTestDatabase& db = database();
  const std::string connection_string = db.connection_string();
  std::size_t bytes = 0;
  PeakSampler sampler;
  for (auto _ : state) {
    SQLHENV env;
    SQLHDBC dbc;
    SQLHSTMT stmt;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    check(SQLDriverConnect(dbc, nullptr, (SQLCHAR*)connection_string.c_str(), SQL_NTS, nullptr, 0,
                           nullptr, SQL_DRIVER_NOPROMPT),
          SQL_HANDLE_DBC, dbc, "connexion");
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
    SQLBIGINT top = rows;
    SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &top, 0, nullptr);
    check(SQLExecDirect(stmt, (SQLCHAR*)kArticlesSql, SQL_NTS), SQL_HANDLE_STMT, stmt, "lecture");
    SQLSMALLINT columns = 0;
    SQLNumResultCols(stmt, &columns);
    std::vector<std::string> keys;
    std::vector<bool> integer;
    for (SQLUSMALLINT c = 1; c <= columns; ++c) {
      SQLCHAR name[128];
      SQLSMALLINT length = 0, type = 0, scale = 0, nullable = 0;
      SQLULEN size = 0;
      SQLDescribeCol(stmt, c, name, sizeof name, &length, &type, &size, &scale, &nullable);
      std::string key;
      append_string(key, reinterpret_cast<const char*>(name));
      keys.push_back(key + ":");
      integer.push_back(type == SQL_INTEGER || type == SQL_SMALLINT || type == SQL_BIGINT);
    }
    std::string out =
        R"({"type":"response","request_id":"bench-large","data":{"success":true,"items":[)";
    char text[512];
    int count = 0;
    while (SQL_SUCCEEDED(SQLFetch(stmt))) {
      out += count++ == 0 ? "{" : ",{";
      for (SQLUSMALLINT c = 1; c <= columns; ++c) {
        if (c > 1) out += ',';
        out += keys[c - 1];
        SQLLEN indicator = 0;
        if (integer[c - 1]) {
          SQLBIGINT value = 0;
          SQLGetData(stmt, c, SQL_C_SBIGINT, &value, 0, &indicator);
          if (indicator == SQL_NULL_DATA) {
            out += "null";
          } else {
            out += fmt::format_int(value).c_str();
          }
        } else {
          SQLGetData(stmt, c, SQL_C_CHAR, text, sizeof text, &indicator);
          if (indicator == SQL_NULL_DATA) {
            out += "null";
          } else {
            append_string(out, text);
          }
        }
      }
      out += '}';
    }
    out += fmt::format(R"(],"total":{}}},"timestamp":"2026-01-01T00:00:00.000000"}})", count);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    if (count != rows) state.SkipWithError("nombre de lignes inattendu");
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  report(state, rows, bytes, sampler.stop());
}

BENCHMARK(BM_LargeReadFloor)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LargeReadBridge)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The console report, then each read's time over its floor's (means, or
// medians when the runs are repeated).
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(::isatty(STDOUT_FILENO) != 0 ? OO_ColorTabular : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type == Run::RT_Aggregate && !median) continue;
      Time& time = times_[run.run_name.function_name][run.run_name.args];
      if (median) {
        time.median = run.GetAdjustedRealTime();
      } else {
        time.sum += run.GetAdjustedRealTime();
        ++time.runs;
      }
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    const auto floor = times_.find("BM_LargeReadFloor");
    const auto read = times_.find("BM_LargeReadBridge");
    if (floor == times_.end() || read == times_.end()) return;
    for (const auto& [rows, time] : read->second) {
      const auto base = floor->second.find(rows);
      if (base == floor->second.end()) continue;
      fmt::print("Rapport lecture / plancher à {} lignes: {:.2f}x (objectif: 2x au plus)\n", rows,
                 time.value() / base->second.value());
    }
  }

 private:
  struct Time {
    double median = 0;
    double sum = 0;
    int runs = 0;
    double value() const { return median > 0 ? median : sum / std::max(runs, 1); }
  };
  std::map<std::string, std::map<std::string, Time>> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  Bridge::instance().reset();
  g_database.reset();
  benchmark::Shutdown();
  return 0;
}
