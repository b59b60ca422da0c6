#pragma once

#include "runtime/config/client_settings.hpp"
#include "runtime/core/values.hpp"
#include "runtime/dispatch/dispatcher.hpp"
#include "runtime/dispatch/handler.hpp"
#include "runtime/session/session_task.hpp"
#include "runtime/session/timing.hpp"

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace bridge {

namespace net {
struct Url;
struct HttpResponse;
}  // namespace net

// The platform's answer to a key registration: true when it reports success.
// Throws BridgeError for an error status or a body that is no JSON object.
bool registration_accepted(const net::HttpResponse& response);

// The platform refused the opening handshake with an HTTP status (a key
// rejection for the session loop, whatever the status).
class HandshakeRejected : public BridgeError {
 public:
  HandshakeRejected(int status, const std::string& text) : BridgeError(text), status_(status) {}
  int status() const { return status_; }

 private:
  int status_;
};

// The bridge's one connection to the platform: connects with the company and
// key, sends heartbeats, serves requests one at a time through the
// dispatcher, and reconnects for as long as it is not stopped.
//
// The client's event loop is a strand over its worker pool: the session's
// coroutines run one at a time on it. Handlers go to the pool itself, off
// the strand, so the loop goes on while they run; a request's handler
// usually runs on the very thread that read the request, with no wait for
// another thread to wake. The public coroutines may be awaited from any
// executor; their work runs on the loop.
class BridgeWebSocketClient {
 public:
  struct Options {
    SessionTiming timing;
    // Trusted besides the system store for wss and https (private CA, tests).
    std::optional<std::filesystem::path> extra_ca_file;
    // Threads for handlers and replication cycles, at least two; the pool
    // has one more, for the loop.
    std::size_t worker_threads = 2;
    // The replication loop, started by the first run of the session loop.
    SessionTaskFactory replication;
  };

  // Production: reads config.json (load_client_settings), which may throw.
  BridgeWebSocketClient(std::string vps_url, std::string company_id, std::string api_key,
                        RouteTables routes, Options options);
  BridgeWebSocketClient(std::string vps_url, std::string company_id, std::string api_key,
                        RouteTables routes, ClientSettings settings, Options options);
  ~BridgeWebSocketClient();
  BridgeWebSocketClient(const BridgeWebSocketClient&) = delete;
  BridgeWebSocketClient& operator=(const BridgeWebSocketClient&) = delete;

  // Opens one connection and serves it. Returns on a normal close (1000/1001),
  // throws otherwise (the text never holds the key).
  boost::asio::awaitable<void> connect_and_listen();
  // The session loop; returns only after request_stop().
  boost::asio::awaitable<void> run_forever();
  // One connection attempt that closes as soon as it is open (self-check).
  // Throws like connect_and_listen, without logging.
  boost::asio::awaitable<void> probe_connection();
  // One registration attempt of the key over HTTP; true on success.
  boost::asio::awaitable<bool> _register_key_on_vps();

  // Any thread: ends the session for good. The socket is closed on the
  // client's event loop, never from the calling thread.
  void request_stop();
  // Any thread: a connection is open.
  bool is_connected() const { return websocket_.load(); }
  bool stop_requested() const { return _stop_requested.load(); }

  const std::string& vps_url() const { return vps_url_; }
  const std::string& company_id() const { return company_id_; }
  const ClientSettings& settings() const { return settings_; }

  // One open connection; defined beside the session code.
  struct Link;

 private:
  // The bodies of the public coroutines, run on the loop.
  boost::asio::awaitable<void> listen_once();
  boost::asio::awaitable<void> session_loop();
  boost::asio::awaitable<void> probe_once();
  // The heartbeat task of one connection.
  boost::asio::awaitable<void> send_heartbeat(std::shared_ptr<Link> link);
  boost::asio::awaitable<void> serve(std::shared_ptr<Link> link);
  boost::asio::awaitable<void> pause(std::chrono::milliseconds delay);
  std::shared_ptr<Link> make_link(const net::Url& url);
  std::string connect_url() const;
  std::string registration_url() const;
  // Error text fit for the log: the URL's query and the key removed.
  std::string safe_text(std::string text) const;

  std::string vps_url_;
  std::string company_id_;
  std::string api_key_;
  Options options_;
  ClientSettings settings_;
  boost::asio::thread_pool workers_;
  boost::asio::any_io_executor loop_;  // a strand over workers_
  Dispatcher dispatcher_;

  // Session state. `websocket_` and the stop flag are read by other threads.
  std::atomic<bool> websocket_{false};
  std::atomic<bool> running{false};
  std::atomic<bool> _stop_requested{false};
  std::shared_ptr<Link> link_;                     // loop only
  boost::asio::steady_timer pause_timer_;          // loop only
  std::unique_ptr<SessionTask> _replication_task;  // loop only
};

}  // namespace bridge
