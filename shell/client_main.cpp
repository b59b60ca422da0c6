// telvara-bridge-client: one platform session without the tray, for servers
// and Linux hosts. `--check` verifies the configuration, the road to the
// platform and the SQL Server source step by step, then exits.
// On Windows it also runs as a service (shell/service/).

#include "replication/replication_loop.hpp"
#include "routes/all_routes.hpp"
#include "runtime/config/bridge_paths.hpp"
#include "runtime/config/bridge_settings.hpp"
#include "runtime/core/log.hpp"
#include "runtime/core/values.hpp"
#include "runtime/net/proxy.hpp"
#include "runtime/platform/platform.hpp"
#include "runtime/session/bridge_websocket_client.hpp"
#include "shell/check/client_check.hpp"
#include "shell/service/windows_service.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/use_future.hpp>

#include <fmt/format.h>

#include <csignal>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

namespace {

namespace asio = boost::asio;
using bridge::Json;

struct Credentials {
  std::string vps_url;
  std::string company_id;
  std::string api_key;
  std::optional<std::filesystem::path> found_at;
  bridge::NetworkSettings network;
  std::chrono::milliseconds send_timeout = bridge::send_timeout_setting(Json::object());
};

// bridge_config.json as the standalone entry reads it: the first existing
// copy, not the best-scored one.
Credentials read_credentials() {
  Credentials out{bridge::default_vps_url(), "", "", std::nullopt, {}};
  out.found_at = bridge::paths::resolve_existing_config_path("bridge_config.json");
  if (!out.found_at) {
    bridge::log::warning(
        "⚠️ bridge_config.json non trouvé. Utilisation des valeurs par défaut.");
    return out;
  }
  std::ifstream in(*out.found_at, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  Json config;
  try {
    config = bridge::parse_bounded(bridge::without_bom(text.str()));
  } catch (const Json::parse_error& e) {
    // The position only: the parser's own text quotes the file, key included.
    throw bridge::BridgeError(
        fmt::format("bridge_config.json illisible ({}): JSON invalide à l'octet {}",
                    bridge::platform::path_to_utf8(*out.found_at), e.byte));
  }
  if (!config.is_object()) {
    throw bridge::BridgeError("bridge_config.json n'est pas un objet JSON (" +
                              bridge::platform::path_to_utf8(*out.found_at) + ")");
  }
  if (config.contains("vps_url")) out.vps_url = bridge::to_text(config["vps_url"]);
  out.company_id = bridge::to_text(bridge::member(config, "company_id"));
  out.api_key = bridge::to_text(bridge::member(config, "api_key"));
  out.network = bridge::network_settings(config);
  out.send_timeout = bridge::send_timeout_setting(config);
  return out;
}

// proxy_url for every secure connection of this process (the platform, the
// key registration, the gate pulses over https).
void apply_proxy_setting(const std::string& proxy_url) {
#ifdef _WIN32
  if (!proxy_url.empty()) {
    bridge::log::warning(
        "⚠️ proxy_url est ignoré sous Windows: les réglages proxy du système s'appliquent");
  }
#else
  bridge::net::set_proxy_url(proxy_url);
  // An unusable proxy stops the start rather than every connection attempt.
  if (const auto proxy = bridge::net::configured_proxy()) {
    bridge::log::info("Proxy des connexions sécurisées: {} ({})", proxy->shown, proxy->source);
  }
#endif
}

void log_banner(const Credentials& c) {
  const std::string rule(70, '=');
  bridge::log::info("{}", rule);
  bridge::log::info("   BRIDGE WINDOWS - CLIENT WEBSOCKET");
  bridge::log::info("{}", rule);
  bridge::log::info("VPS: {}", c.vps_url);
  bridge::log::info("Company ID: {}", c.company_id);
  if (!c.api_key.empty()) bridge::log::info("API Key: configurée");
  bridge::log::info("{}", rule);
}

// Logs beside the program when that folder is writable, else in the data
// directory. The Windows service has opened its own, in its data folder.
void open_log_file() {
  if (bridge::service::under_service_manager()) return;
  const auto program_dir = bridge::platform::program_path().parent_path();
  if (bridge::log::open_file(program_dir / "logs")) return;
  bridge::log::open_file(bridge::paths::get_bridge_data_dir() / "logs");
}

// The step-by-step self-check, with bridge_config.json read as the session
// would read it.
int run_check() {
  bridge::check::BridgeConfigRead read;
  try {
    const Credentials c = read_credentials();
    read.found_at = c.found_at;
    read.target = {c.vps_url, c.company_id, c.api_key, c.network.ca_file};
    bridge::log::add_secret(c.api_key);
    bridge::net::set_proxy_url(c.network.proxy_url);
  } catch (const std::exception& e) {
    read.found_at = bridge::paths::resolve_existing_config_path("bridge_config.json");
    read.error = e.what();
  }
  return bridge::check::run_check(std::cout, read);
}

// A plain coroutine rather than a capturing lambda: g++ 12 mishandles
// lambda captures in coroutine frames.
asio::awaitable<void> run_until_stopped(bridge::BridgeWebSocketClient& client,
                                        asio::signal_set& signals) {
  co_await client.run_forever();
  signals.cancel();  // the only work left once the loop has ended
}

int run_session(const Credentials& c) {
  if (c.api_key.empty())
    throw bridge::BridgeError("API Key manquante. Vérifiez bridge_config.json");
  asio::io_context io;
  bridge::BridgeWebSocketClient::Options options;
  options.replication = bridge::replication::replication_task_factory();
  options.extra_ca_file = c.network.ca_file;
  options.timing.send_timeout = c.send_timeout;
  bridge::BridgeWebSocketClient client(c.vps_url, c.company_id, c.api_key,
                                       bridge::build_route_tables(), std::move(options));
  asio::signal_set signals(io, SIGINT, SIGTERM);
  signals.async_wait([&](const boost::system::error_code& ec, int) {
    if (!ec) client.request_stop();
  });
  // Windows: closing the console, logging off and shutting down stop the
  // session too, and wait for it to end; under the service manager its stop.
  const bridge::service::SessionStop session_stop([&client] { client.request_stop(); });
  auto done = asio::co_spawn(io, run_until_stopped(client, signals), asio::use_future);
  io.run();
  done.get();
  bridge::log::info("Bridge arrêté.");
  return 0;
}

int run_client() {
  open_log_file();
  try {
    const Credentials credentials = read_credentials();
    bridge::log::add_secret(credentials.api_key);  // last guard; lines never carry it
    log_banner(credentials);
    apply_proxy_setting(credentials.network.proxy_url);
    return run_session(credentials);
  } catch (const std::exception& e) {
    bridge::log::error("❌ {}", e.what());
    return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  bridge::platform::prepare_console();
  if (const auto code = bridge::service::run_service_command(argc, argv, run_client)) return *code;
  const bool check = argc > 1 && std::string(argv[1]) == "--check";
  if (argc > 2 || (argc == 2 && !check)) {
    std::cerr << "usage: telvara-bridge-client [--check]" << bridge::service::usage() << "\n";
    return 2;
  }
  if (check) return run_check();
  return run_client();
}
