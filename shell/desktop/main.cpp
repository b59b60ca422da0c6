// telvara-bridge: the desktop program. The setup wizard on first start, then
// the tray icon that runs the bridge; `--smoke-test` checks the build without
// opening a window or a connection; `--tray` starts the tray alone, without
// the launcher's checks (the bridge then starts only with auto_start).

#include "replication/replication_loop.hpp"
#include "routes/all_routes.hpp"
#include "runtime/config/bridge_settings.hpp"
#include "runtime/core/log.hpp"
#include "runtime/core/values.hpp"
#include "shell/desktop/bridge_launcher.hpp"
#include "shell/desktop/bridge_tray.hpp"
#include "shell/desktop/logs_folder.hpp"
#include "shell/desktop/setup_wizard.hpp"
#include "shell/desktop/tk_app.hpp"
#include "shell/desktop/tk_tray_icon.hpp"
#include "shell/desktop/websocket_session.hpp"

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

namespace {

using namespace bridge::desktop;

int run_tray(TkApp& app, Desktop& desktop, const std::filesystem::path& logs_dir, bool start_now) {
  // Last guard: no log line ever carries the key.
  bridge::log::add_secret(bridge::to_text(bridge::member(bridge::load_config(), "api_key")));
  TkTrayIcon icon(app);
  TrayDeps deps;
  bridge::BridgeWebSocketClient::Options options;
  options.replication = bridge::replication::replication_task_factory();
  deps.make_session = websocket_session_factory(bridge::build_route_tables(), std::move(options));
  deps.icon = &icon;
  deps.desktop = &desktop;
  deps.load_settings = bridge::load_config;
  deps.logs_dir = logs_dir;
  BridgeTrayApp tray(std::move(deps));
  // The launcher starts the bridge whatever auto_start says.
  if (start_now) tray.start_bridge();
  tray.run();
  return 0;
}

// The tray started on its own: a banner, then the icon until the user quits.
// A failure is shown and waits for Enter, so a console started by a double
// click does not vanish before it can be read.
int tray_main(const std::filesystem::path& logs_dir) {
  const std::string rule(50, '=');
  std::cout << rule << "\n  Telvara Bridge - Icone Systeme\n" << rule << std::endl;
  try {
    TkApp app;
    TkDesktop desktop(app);
    return run_tray(app, desktop, logs_dir, false);
  } catch (const std::exception& e) {
    std::cout << "[TRAY] ERREUR: " << e.what() << std::endl;
    std::cout << "\nAppuyez sur Entree pour quitter..." << std::flush;
    std::string line;
    std::getline(std::cin, line);
    return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const auto has = [&args](const char* flag) {
    return std::find(args.begin(), args.end(), flag) != args.end();
  };
  if (has("--smoke-test")) return smoke_test(std::cout);
  const auto logs_dir = open_logs_folder();
  if (has("--tray")) return tray_main(logs_dir);
  try {
    TkApp app;
    TkDesktop desktop(app);
    LauncherDeps deps;
    deps.load_settings = bridge::load_config;
    deps.run_wizard = [&app] {
      NUVSetupWizard wizard(app, default_wizard_options());
      wizard.run();
    };
    deps.desktop = &desktop;
    deps.run_tray = [&] { return run_tray(app, desktop, logs_dir, true); };
    return launcher_main(args, deps, std::cout);
  } catch (const std::exception& e) {
    bridge::log::error("❌ {}", e.what());
    return 1;
  }
}
