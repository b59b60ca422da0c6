#pragma once

#include "runtime/core/log.hpp"
#include "runtime/session/bridge_websocket_client.hpp"
#include "testing/platform_sim/platform_sim.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>

namespace bridge::test {

using namespace std::chrono_literals;

// Distinctive, so that any trace of it in a log line is found.
inline const std::string kKey = "CLE-SECRETE-zq81x";
inline const std::string kCompany = "42";

// Short waits everywhere; a test lengthens the one it wants to observe.
inline SessionTiming fast_timing() {
  SessionTiming t;
  t.heartbeat_interval = 1h;  // one heartbeat at connect, then quiet
  t.heartbeat_retry = 20ms;
  t.reconnect_delay = 20ms;
  t.after_registration = 20ms;
  t.registration_timeout = 2s;
  t.close_timeout = 2s;
  t.handshake_timeout = 2s;
  return t;
}

// A client running run_forever() on its own event-loop thread.
class RunningBridge {
 public:
  RunningBridge(std::string url, std::string company, RouteTables routes, SessionTiming timing,
                std::optional<std::filesystem::path> ca = std::nullopt, std::string key = kKey)
      : RunningBridge(std::move(url), std::move(company), std::move(routes),
                      BridgeWebSocketClient::Options{timing, std::move(ca), 2, {}},
                      std::move(key)) {}
  RunningBridge(std::string url, std::string company, RouteTables routes,
                BridgeWebSocketClient::Options options, std::string key = kKey)
      : client_(std::move(url), std::move(company), std::move(key), std::move(routes),
                ClientSettings{}, std::move(options)) {
    done_ = boost::asio::co_spawn(io_, client_.run_forever(), boost::asio::use_future);
    thread_ = std::thread([this] { io_.run(); });
  }
  ~RunningBridge() {
    stop();
    if (thread_.joinable()) thread_.join();
  }
  RunningBridge(const RunningBridge&) = delete;
  RunningBridge& operator=(const RunningBridge&) = delete;

  // Requests the stop; true when run_forever returned within `timeout`.
  bool stop(std::chrono::milliseconds timeout = 5s) {
    client_.request_stop();
    return done_.wait_for(timeout) == std::future_status::ready;
  }
  BridgeWebSocketClient& client() { return client_; }

 private:
  boost::asio::io_context io_;
  BridgeWebSocketClient client_;
  std::future<void> done_;
  std::thread thread_;
};

}  // namespace bridge::test
