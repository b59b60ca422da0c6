#include "shell/desktop/bridge_launcher.hpp"

#include "runtime/config/bridge_settings.hpp"
#include "runtime/core/values.hpp"
#include "runtime/dispatch/dispatcher.hpp"
#include "runtime/session/bridge_websocket_client.hpp"
#include "shell/desktop/bridge_tray.hpp"

// Only the windows' types are named here, never called: the same launcher
// builds beside Tk on Linux and beside the native windows on Windows.
#if defined(_WIN32)
#include "shell/desktop/win32/win32_tray_icon.hpp"
#include "shell/desktop/win32_wizard/native_wizard.hpp"
#else
#include "shell/desktop/setup_wizard.hpp"
#include "shell/desktop/tk_app.hpp"
#include "shell/desktop/tk_tray_icon.hpp"
#endif

#include <algorithm>
#include <ostream>
#include <type_traits>

namespace bridge::desktop {

namespace {

std::string trimmed(const Json& settings, const char* key) {
  return trim(to_text(member(settings, key)));
}

// The entry points the tray and the platform rely on. In C++ their presence
// is settled when the program is built; the self-check reports it.
constexpr bool kClientComplete =
    requires(BridgeWebSocketClient & client, const Dispatcher& routes) {
  client.connect_and_listen();
  client.run_forever();
  routes._get_handler(std::string_view());
  routes._get_write_handler(std::string_view());
};
#if defined(_WIN32)
constexpr bool kWindowsComplete =
    std::is_invocable_v<decltype(&run_native_wizard), const WizardOptions&> &&
    std::is_default_constructible_v<Win32TrayIcon>;
#else
constexpr bool kWindowsComplete = std::is_constructible_v<NUVSetupWizard, TkApp&, WizardOptions> &&
                                  std::is_constructible_v<TkTrayIcon, TkApp&>;
#endif
constexpr bool kInterfaceComplete = requires(BridgeTrayApp & tray) { tray.run(); }
&&kWindowsComplete;

}  // namespace

int launcher_main(const std::vector<std::string>& args, const LauncherDeps& deps,
                  std::ostream& out) {
  if (std::find(args.begin(), args.end(), "--smoke-test") != args.end()) return smoke_test(out);

  Json settings = deps.load_settings();
  if (trimmed(settings, "company_id").empty()) {
    deps.run_wizard();
    settings = deps.load_settings();
  }
  if (to_lower(trimmed(settings, "mode")) == "vps_only") {
    deps.desktop->show_info(kLauncherTitle,
                            "Cette société utilise le mode VPS seul. Aucun bridge Windows "
                            "n'est nécessaire.");
    return 0;
  }
  if (trimmed(settings, "company_id").empty() || trimmed(settings, "api_key").empty()) {
    deps.desktop->show_error(kLauncherTitle,
                             "Configuration bridge incomplète : identifiant société ou clé API "
                             "manquant.");
    return 1;
  }
  return deps.run_tray();
}

int smoke_test(std::ostream& out) {
  if (!kClientComplete) {
    out << "BRIDGE_SMOKE:FAIL client" << std::endl;
    return 1;
  }
  if (!kInterfaceComplete) {
    out << "BRIDGE_SMOKE:FAIL interface" << std::endl;
    return 1;
  }
  bool config_ok = false;
  try {
    config_ok = load_config().is_object();
  } catch (const std::exception&) {
    config_ok = false;
  }
  if (!config_ok) {
    out << "BRIDGE_SMOKE:FAIL config" << std::endl;
    return 1;
  }
  out << "BRIDGE_SMOKE:OK" << std::endl;
  return 0;
}

}  // namespace bridge::desktop
