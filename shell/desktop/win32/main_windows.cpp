// telvara-bridge.exe: the desktop program on Windows, a GUI program without
// a console window. The setup wizard on first start, then the tray icon that
// runs the bridge; `--smoke-test` checks the build without opening a window
// or a connection; `--tray` starts the tray alone, without the launcher's
// checks (the bridge then starts only with auto_start).
//
// Its lines ("[TRAY]", BRIDGE_SMOKE) go to the output handle it was given:
// read them with `telvara-bridge.exe --smoke-test > smoke.txt` in a batch
// file (an interactive cmd.exe does not wait for a GUI program), or through a
// pipe from a script under Wine.

#include "replication/replication_loop.hpp"
#include "routes/all_routes.hpp"
#include "runtime/config/bridge_settings.hpp"
#include "runtime/core/log.hpp"
#include "runtime/core/values.hpp"
#include "runtime/core/wide_text.hpp"
#include "shell/desktop/bridge_launcher.hpp"
#include "shell/desktop/bridge_tray.hpp"
#include "shell/desktop/logs_folder.hpp"
#include "shell/desktop/websocket_session.hpp"
#include "shell/desktop/win32/program_output.hpp"
#include "shell/desktop/win32/win32_desktop.hpp"
#include "shell/desktop/win32/win32_tray_icon.hpp"
#include "shell/desktop/win32_wizard/native_wizard.hpp"

#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace bridge::desktop;

std::vector<std::string> arguments() {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> out;
  for (int i = 1; wide != nullptr && i < count; ++i)
    out.push_back(bridge::utf8::from_wide(wide[i]));
  LocalFree(wide);
  return out;
}

int run_tray(Desktop& desktop, const std::filesystem::path& logs_dir, bool start_now) {
  // Last guard: no log line ever carries the key.
  bridge::log::add_secret(bridge::to_text(bridge::member(bridge::load_config(), "api_key")));
  Win32TrayIcon icon;
  TrayDeps deps;
  bridge::BridgeWebSocketClient::Options options;
  options.replication = bridge::replication::replication_task_factory();
  deps.make_session = websocket_session_factory(bridge::build_route_tables(), std::move(options));
  deps.icon = &icon;
  deps.desktop = &desktop;
  deps.load_settings = bridge::load_config;
  deps.logs_dir = logs_dir;
  deps.out = &program_output();
  BridgeTrayApp tray(std::move(deps));
  // The launcher starts the bridge whatever auto_start says.
  if (start_now) tray.start_bridge();
  tray.run();
  return 0;
}

// The tray started on its own: a banner, then the icon until the user quits.
// A failure is printed and waits for Enter when there is an output to read;
// without one (a double click) it is shown in a box.
int tray_main(Desktop& desktop, const std::filesystem::path& logs_dir) {
  std::ostream& out = program_output();
  const std::string rule(50, '=');
  out << rule << "\n  Telvara Bridge - Icone Systeme\n" << rule << std::endl;
  try {
    return run_tray(desktop, logs_dir, false);
  } catch (const std::exception& e) {
    out << "[TRAY] ERREUR: " << e.what() << std::endl;
    if (has_program_output()) {
      out << "\nAppuyez sur Entree pour quitter..." << std::flush;
      wait_for_enter();
    } else {
      try {
        desktop.show_error("Telvara Bridge", std::string("[TRAY] ERREUR: ") + e.what());
      } catch (const std::exception&) {
      }
    }
    return 1;
  }
}

}  // namespace

int main() {
  const std::vector<std::string> args = arguments();
  const auto has = [&args](const char* flag) {
    return std::find(args.begin(), args.end(), flag) != args.end();
  };
  if (has("--smoke-test")) return smoke_test(program_output());
  const auto logs_dir = open_logs_folder();
  Win32Desktop desktop;
  if (has("--tray")) return tray_main(desktop, logs_dir);
  try {
    LauncherDeps deps;
    deps.load_settings = bridge::load_config;
    deps.run_wizard = [] { run_native_wizard(default_wizard_options()); };
    deps.desktop = &desktop;
    deps.run_tray = [&] { return run_tray(desktop, logs_dir, true); };
    return launcher_main(args, deps, program_output());
  } catch (const std::exception& e) {
    bridge::log::error("❌ {}", e.what());
    // Nobody reads the log of a program started by a double click.
    try {
      desktop.show_error(kLauncherTitle, e.what());
    } catch (const std::exception&) {
    }
    return 1;
  }
}
