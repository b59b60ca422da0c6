/*
 * Adapts BridgeWebSocketClient to the BridgeSession interface the tray drives. The factory
 * captures the route tables and base options once; each call reads the network settings, applies
 * them and builds a session with its own io_context. The thread that calls run() is the one that
 * drives the client's coroutine, while request_stop() and is_connected() go straight to the
 * client.
 */
#include "shell/desktop/websocket_session.hpp"

#include "runtime/config/bridge_settings.hpp"
#include "runtime/core/values.hpp"
#include "runtime/net/proxy.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>

namespace bridge::desktop {

namespace {

namespace asio = boost::asio;

BridgeWebSocketClient::Options with_settings(BridgeWebSocketClient::Options options,
                                             const Json& settings) {
  // Replaces whatever send timeout the caller's options carried.
  options.timing.send_timeout = send_timeout_setting(settings);
  return options;
}

class WebSocketSession : public BridgeSession {
 public:
  WebSocketSession(const Json& settings, RouteTables routes, BridgeWebSocketClient::Options options)
      : client_(to_text(member(settings, "vps_url")), to_text(member(settings, "company_id")),
                to_text(member(settings, "api_key")), std::move(routes),
                with_settings(std::move(options), settings)) {}

  void run() override {
    // The future carries the coroutine's outcome: io_.run() returns once the loop has no work
    // left, then get() rethrows what ended it. Nothing restarts io_, so a session serves one
    // run().
    auto done = asio::co_spawn(io_, client_.run_forever(), asio::use_future);
    io_.run();
    done.get();
  }
  void request_stop() override { client_.request_stop(); }
  bool is_connected() const override { return client_.is_connected(); }

 private:
  asio::io_context io_;  // where run() waits for the session loop
  BridgeWebSocketClient client_;
};

}  // namespace

SessionFactory websocket_session_factory(RouteTables routes,
                                         BridgeWebSocketClient::Options options) {
  return [routes = std::move(routes), options = std::move(options)](const Json& settings) {
    // ca_file and proxy_url as the settings give them at this start.
    const NetworkSettings network = network_settings(settings);
    // Copied because the factory may be called again: the captured options must stay as they were
    // given.
    BridgeWebSocketClient::Options session_options = options;
    session_options.extra_ca_file = network.ca_file;
    net::set_proxy_url(network.proxy_url);
    return std::unique_ptr<BridgeSession>(
        std::make_unique<WebSocketSession>(settings, routes, std::move(session_options)));
  };
}

}  // namespace bridge::desktop
