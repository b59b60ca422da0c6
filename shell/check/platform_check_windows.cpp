// The platform step of the self-check on Windows: WinHTTP resolves, connects,
// goes through the system proxy and checks the certificate in one call, so
// the check reports the connection as one step.

#include "runtime/session/bridge_websocket_client.hpp"
#include "shell/check/check_report.hpp"

#include <fmt/format.h>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>

namespace bridge::check {

void check_platform(Report& report, const PlatformTarget& target) {
  if (target.ca_file) {
    report.pass("ca_file ignoré sous Windows: le magasin de certificats de Windows s'applique");
  }
  report.pass("Proxy: réglages proxy du système (WinHTTP)");
  try {
    boost::asio::io_context io;
    BridgeWebSocketClient::Options options;
    options.timing.handshake_timeout = std::chrono::seconds(10);
    BridgeWebSocketClient client(target.vps_url, target.company_id, target.api_key, {},
                                 ClientSettings{}, options);
    auto done = boost::asio::co_spawn(io, client.probe_connection(), boost::asio::use_future);
    io.run();
    done.get();
    report.pass("Connexion WebSocket acceptée par le VPS");
  } catch (const HandshakeRejected& e) {
    report.fail(fmt::format("Connexion WebSocket refusée par le VPS: HTTP {}", e.status()),
                upgrade_hint(e.status()));
  } catch (const std::exception& e) {
    report.fail(fmt::format("Le VPS ne répond pas: {}", e.what()),
                "vérifiez vps_url, le réseau et les réglages proxy du système");
  }
}

}  // namespace bridge::check
