// Sequential `local/ping` round trips over loopback through the real session
// and dispatcher, beside a bare Beast WebSocket answerer exchanging frames of
// the same sizes. The benchmark thread plays the platform in both cases
// (blocking server stream); the other side is a WebSocket client coroutine on
// its own event-loop thread, so the two figures differ only by what the
// bridge does with a frame.

#include "bench/session/blocking_peer.hpp"
#include "routes/all_routes.hpp"
#include "runtime/core/json.hpp"
#include "runtime/core/log.hpp"
#include "runtime/core/values.hpp"
#include "runtime/session/bridge_websocket_client.hpp"

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/use_future.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include <unistd.h>

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace fs = std::filesystem;
using tcp = asio::ip::tcp;
using bridge::Json;
using namespace std::chrono_literals;

constexpr std::string_view kBridgeName = "BM_BridgePing";
constexpr std::string_view kEchoName = "BM_BareEcho";

const std::string& request_frame() {
  static const std::string frame = bridge::dump_frame(Json{{"type", "request"},
                                                           {"request_id", "bench-1"},
                                                           {"endpoint", "local/ping"},
                                                           {"params", Json::object()}});
  return frame;
}

// The bridge's answer to request_frame(), field for field, for the echo side.
const std::string& response_frame() {
  static const std::string frame = bridge::dump_frame(
      Json{{"type", "response"},
           {"request_id", "bench-1"},
           {"data",
            {{"success", true},
             {"items", Json::array({{{"status", "ok"},
                                     {"source", "local_sqlite"},
                                     {"timestamp", "2024-01-01T12:00:00.123456"}}})},
             {"total", 1}}},
           {"timestamp", "2024-01-01T12:00:00.123456"}});
  return frame;
}

// The platform's end, with the benchmark's request.
class PlatformEnd : public bench::BlockingPeer {
 public:
  void send_request() { write(request_frame()); }

  // One round trip; returns the size of the answer.
  std::size_t round_trip() {
    send_request();
    return read();
  }

  // The next frame, parsed (set-up checks only); `size` gets its length.
  Json read_message(std::size_t& size) {
    size = read();
    return message();
  }
};

void report(benchmark::State& state, std::size_t answer_bytes) {
  state.counters["aller-retours/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["octets_requete"] = static_cast<double>(request_frame().size());
  state.counters["octets_reponse"] = static_cast<double>(answer_bytes);
}

// The bridge as it runs in production: run_forever() on its own event loop,
// the real route tables, handlers on the worker pool. Log lines are built as
// usual; `log_folder` adds the rotating log file the client program writes.
void bridge_ping(benchmark::State& state, const std::optional<fs::path>& log_folder) {
  bridge::log::set_stderr_enabled(false);
  if (log_folder) bridge::log::open_file(*log_folder);

  PlatformEnd platform;
  asio::io_context bridge_io;
  bridge::SessionTiming timing;
  timing.heartbeat_interval = 1h;  // the one heartbeat at connect, then quiet
  bridge::BridgeWebSocketClient client(platform.url(), "1", "cle-bench",
                                       bridge::build_route_tables(), bridge::ClientSettings{},
                                       {timing, std::nullopt, 2, {}});
  auto done = asio::co_spawn(bridge_io, client.run_forever(), asio::use_future);
  std::thread bridge_thread([&bridge_io] { bridge_io.run(); });

  platform.accept();
  // One checked exchange outside the timed loop, which also reads past the
  // heartbeat sent at connect.
  std::size_t answer_bytes = 0;
  platform.send_request();
  Json answer = platform.read_message(answer_bytes);
  while (answer.value("type", "") != "response") answer = platform.read_message(answer_bytes);
  const Json& data = bridge::member(answer, "data");
  if (!bridge::is_set(data, "success") || data["items"].at(0).value("status", "") != "ok") {
    state.SkipWithError(("réponse inattendue: " + bridge::dump_log(answer)).c_str());
  } else {
    for (auto _ : state) benchmark::DoNotOptimize(answer_bytes = platform.round_trip());
    report(state, answer_bytes);
  }

  client.request_stop();
  platform.drain_until_closed();
  done.get();
  bridge_thread.join();
  if (log_folder) bridge::log::close_file();
}

// The bridge's role without the bridge: a WebSocket client on its own event
// loop that answers each frame with a frame of the bridge's answer size.
// With `pool`, each frame first makes the trip to a worker thread and back:
// what handing a request to a parked thread would cost, which the bridge
// avoids by running its loop on the pool.
asio::awaitable<void> answer_frames(std::string url_port, asio::thread_pool* pool) {
  const auto executor = co_await asio::this_coro::executor;
  tcp::resolver resolver(executor);
  websocket::stream<beast::tcp_stream> ws(executor);
  const auto endpoints =
      co_await resolver.async_resolve("127.0.0.1", url_port, asio::use_awaitable);
  co_await beast::get_lowest_layer(ws).async_connect(endpoints, asio::use_awaitable);
  co_await ws.async_handshake("127.0.0.1", "/api/v1/bridge/connect", asio::use_awaitable);
  ws.text(true);
  beast::flat_buffer buffer;
  for (;;) {
    boost::system::error_code ec;
    buffer.clear();
    co_await ws.async_read(buffer, asio::redirect_error(asio::use_awaitable, ec));
    if (ec) co_return;  // closed by the platform's end
    if (pool != nullptr) co_await asio::post(pool->get_executor(), asio::use_awaitable);
    co_await ws.async_write(asio::buffer(response_frame()), asio::use_awaitable);
  }
}

void bare_echo(benchmark::State& state, bool pool_hop) {
  PlatformEnd platform;
  asio::io_context peer_io;
  asio::thread_pool pool(2);
  auto done = asio::co_spawn(
      peer_io, answer_frames(std::to_string(platform.port()), pool_hop ? &pool : nullptr),
      asio::use_future);
  std::thread peer_thread([&peer_io] { peer_io.run(); });

  platform.accept();
  std::size_t answer_bytes = 0;
  for (auto _ : state) benchmark::DoNotOptimize(answer_bytes = platform.round_trip());
  report(state, answer_bytes);

  platform.close();
  done.get();
  peer_thread.join();
}

void BM_BridgePing(benchmark::State& state) { bridge_ping(state, std::nullopt); }

void BM_BridgePingFileLog(benchmark::State& state) {
  const fs::path folder = fs::temp_directory_path() / fmt::format("bridge-bench-{}", ::getpid());
  bridge_ping(state, folder);
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}

void BM_BareEcho(benchmark::State& state) { bare_echo(state, false); }
void BM_BareEchoPoolHop(benchmark::State& state) { bare_echo(state, true); }

BENCHMARK(BM_BareEcho)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_BareEchoPoolHop)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_BridgePing)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_BridgePingFileLog)->UseRealTime()->MinTime(2.0);

// The console report, followed by the bridge / echo ratio of the mean times
// (of the medians when the runs are repeated).
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Colours only on a terminal: the report is often kept in a file.
  RatioReporter() : ConsoleReporter(::isatty(STDOUT_FILENO) != 0 ? OO_ColorTabular : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type == Run::RT_Aggregate && !median) continue;
      Time& time = times_[run.run_name.function_name];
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
    const auto echo = times_.find(std::string(kEchoName));
    if (echo == times_.end()) return;
    for (const auto& [name, time] : times_) {
      if (name == kEchoName) continue;
      fmt::print("Rapport {} / {}: {:.2f}x{}\n", name, kEchoName,
                 time.value() / echo->second.value(),
                 name.starts_with(kBridgeName) ? " (objectif: 1.2x au plus)" : "");
    }
  }

 private:
  struct Time {
    double median = 0;
    double sum = 0;
    int runs = 0;
    double value() const { return median > 0 ? median : sum / std::max(runs, 1); }
  };
  std::map<std::string, Time> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
