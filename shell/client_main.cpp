// telvara-bridge-client: one platform session without the tray, for servers
// and Linux hosts. `--check` verifies the configuration and the platform's
// answer once, then exits.

#include "replication/replication_loop.hpp"
#include "routes/all_routes.hpp"
#include "runtime/config/bridge_paths.hpp"
#include "runtime/config/bridge_settings.hpp"
#include "runtime/core/log.hpp"
#include "runtime/core/values.hpp"
#include "runtime/platform/platform.hpp"
#include "runtime/session/bridge_websocket_client.hpp"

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
  std::chrono::milliseconds send_timeout = bridge::send_timeout_setting(Json::object());
};

// bridge_config.json as the standalone entry reads it: the first existing
// copy, not the best-scored one.
Credentials read_credentials() {
  Credentials out{bridge::default_vps_url(), "", "", std::nullopt};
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
  out.send_timeout = bridge::send_timeout_setting(config);
  return out;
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

// Logs beside the program when that folder is writable, else in the data directory.
void open_log_file() {
  const auto program_dir = bridge::platform::program_path().parent_path();
  if (bridge::log::open_file(program_dir / "logs")) return;
  bridge::log::open_file(bridge::paths::get_bridge_data_dir() / "logs");
}

// One connection attempt with the configured credentials; the French verdict
// on failure, nothing when the platform accepted.
std::optional<std::string> probe_platform(const Credentials& c) {
  try {
    asio::io_context io;
    bridge::BridgeWebSocketClient::Options options;
    options.timing.handshake_timeout = std::chrono::seconds(5);
    // The probe reads no settings: an empty map keeps it independent of config.json.
    bridge::BridgeWebSocketClient client(io.get_executor(), c.vps_url, c.company_id, c.api_key, {},
                                         bridge::ClientSettings{}, options);
    auto done = asio::co_spawn(io, client.probe_connection(), asio::use_future);
    io.run();
    done.get();
  } catch (const bridge::HandshakeRejected& e) {
    return fmt::format("Le VPS refuse la connexion (HTTP {}): vérifiez company_id et api_key",
                       e.status());
  } catch (const std::exception& e) {
    return fmt::format("Le VPS ne répond pas: {}", e.what());
  }
  return std::nullopt;
}

// Prints where each file was found, the endpoint and the company (never the
// key), and whether the platform accepts the bridge. 0 when all is in order.
int run_check() {
  std::cout << "Vérification de la configuration du bridge\n";
  Credentials c;
  try {
    c = read_credentials();
  } catch (const std::exception& e) {
    std::cout << "❌ " << e.what() << "\n";
    return 1;
  }
  bridge::log::add_secret(c.api_key);
  std::cout << "  bridge_config.json : "
            << (c.found_at ? bridge::platform::path_to_utf8(*c.found_at)
                           : std::string("non trouvé (valeurs par défaut)"))
            << "\n";

  std::optional<std::string> settings_error;
  try {
    const auto settings = bridge::load_client_settings();
    std::cout << "  config.json        : " << bridge::platform::path_to_utf8(settings.config_path)
              << "\n";
  } catch (const std::exception& e) {
    settings_error = e.what();
    std::cout << "  config.json        : non trouvé ou invalide\n";
  }
  std::cout << "  VPS                : " << c.vps_url << "\n";
  std::cout << "  Company ID         : " << c.company_id << "\n";
  std::cout << "  API Key            : " << (c.api_key.empty() ? "absente" : "configurée") << "\n";

  std::optional<std::string> platform_error;
  if (c.api_key.empty()) {
    std::cout << "  Connexion au VPS   : non vérifiée (pas d'API Key)\n";
    platform_error = "API Key manquante. Vérifiez bridge_config.json";
  } else {
    platform_error = probe_platform(c);
    std::cout << "  Connexion au VPS   : " << (platform_error ? "échec" : "acceptée") << "\n";
  }

  if (settings_error) std::cout << "❌ " << *settings_error << "\n";
  if (platform_error) std::cout << "❌ " << *platform_error << "\n";
  if (settings_error || platform_error) return 1;
  std::cout << "✅ Configuration valide: le VPS accepte la connexion du bridge\n";
  return 0;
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
  options.timing.send_timeout = c.send_timeout;
  bridge::BridgeWebSocketClient client(io.get_executor(), c.vps_url, c.company_id, c.api_key,
                                       bridge::build_route_tables(), std::move(options));
  asio::signal_set signals(io, SIGINT, SIGTERM);
  signals.async_wait([&](const boost::system::error_code& ec, int) {
    if (!ec) client.request_stop();
  });
  // Windows: closing the console, logging off and shutting down stop the
  // session too, and wait for it to end.
  const bridge::platform::ConsoleStop console_stop([&client] { client.request_stop(); });
  auto done = asio::co_spawn(io, run_until_stopped(client, signals), asio::use_future);
  io.run();
  done.get();
  bridge::log::info("Bridge arrêté.");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  bridge::platform::prepare_console();
  const bool check = argc > 1 && std::string(argv[1]) == "--check";
  if (argc > 2 || (argc == 2 && !check)) {
    std::cerr << "usage: telvara-bridge-client [--check]\n";
    return 2;
  }
  if (check) return run_check();
  open_log_file();
  try {
    const Credentials credentials = read_credentials();
    bridge::log::add_secret(credentials.api_key);  // last guard; lines never carry it
    log_banner(credentials);
    return run_session(credentials);
  } catch (const std::exception& e) {
    bridge::log::error("❌ {}", e.what());
    return 1;
  }
}
