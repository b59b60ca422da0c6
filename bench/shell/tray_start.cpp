// How long the tray takes from its start to the icon shown in the
// notification area and to "Connecte" against the platform simulator on
// loopback, and the process's resident memory once connected. One run, the
// figures printed on one line; scripts/measure-tray runs the Linux and the
// Windows (Wine) builds side by side. A measurement, not a test.
//
// TRAY_START_LAUNCHED_NS (nanoseconds since the epoch, `date +%s%N`) counts
// from the moment the script launched the program, process start included.

#include "runtime/platform/platform.hpp"
#include "shell/desktop/bridge_tray.hpp"
#include "shell/desktop/websocket_session.hpp"
#include "testing/platform_sim/platform_sim.hpp"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <thread>

#if defined(_WIN32)
#include "shell/desktop/win32/win32_tray_icon.hpp"

#include <psapi.h>
#include <shellapi.h>
#else
#include "shell/desktop/tk_app.hpp"
#include "shell/desktop/tk_tray_icon.hpp"
#endif

namespace {

using namespace bridge;
using namespace bridge::desktop;
using Clock = std::chrono::steady_clock;

class NoDesktop : public Desktop {
 public:
  void show_info(const std::string&, const std::string&) override {}
  void show_error(const std::string&, const std::string&) override {}
  void open_in_editor(const std::filesystem::path&) override {}
  void open_folder(const std::filesystem::path&) override {}
};

double resident_mib() {
#if defined(_WIN32)
  PROCESS_MEMORY_COUNTERS counters{};
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
  return static_cast<double>(counters.WorkingSetSize) / (1024.0 * 1024.0);
#else
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return 0;
#endif
}

double ms_since(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

}  // namespace

int main() {
  const auto started = Clock::now();
  const auto started_wall = std::chrono::system_clock::now();
  double launch_offset = 0;  // from the script's launch to main()
  if (const char* launched = std::getenv("TRAY_START_LAUNCHED_NS")) {
    const auto at = std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::nanoseconds(std::stoll(launched))));
    launch_offset = std::chrono::duration<double, std::milli>(started_wall - at).count();
  }

  // The client reads config.json from the program's folder: a scratch one.
  const auto folder = std::filesystem::temp_directory_path() /
                      ("tray-start-" + std::to_string(platform::process_id()));
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "config.json") << R"({"server": "localhost", "database": "SAF"})";
  platform::Layout layout;
  layout.program_dir = folder;
  layout.working_dir = folder;
  layout.environment = std::map<std::string, std::string>{};
  const platform::ScopedLayout scoped(std::move(layout));

  sim::SimOptions options;
  sim::PlatformSim sim(options);
  NoDesktop desktop;
#if defined(_WIN32)
  Win32TrayIcon icon;
  const HWND window = icon.window();
  const auto shown = [window] {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof(data);
    data.hWnd = window;
    data.uID = Win32TrayIcon::kIconId;
    return Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
  };
#else
  TkApp app;
  TkTrayIcon icon(app);
  // Asked on the interpreter's thread, answered to the watcher.
  std::atomic<bool> docked{false};
  const auto shown = [&app, &docked] {
    app.post(
        [&app, &docked] { docked = app.eval(std::string(TkTrayIcon::kIcon) + " docked") == "1"; });
    return docked.load();
  };
#endif
  std::ostringstream lines;
  TrayDeps deps;
  deps.make_session = websocket_session_factory({});
  deps.icon = &icon;
  deps.desktop = &desktop;
  deps.load_settings = [url = sim.url(), options] {
    return Json{{"vps_url", url},
                {"company_id", options.company_id},
                {"api_key", options.api_key},
                {"auto_start", true}};
  };
  deps.out = &lines;
  BridgeTrayApp tray(std::move(deps));

  std::optional<Clock::time_point> icon_at;
  std::optional<Clock::time_point> connected_at;
  double memory = 0;
  std::thread watcher([&] {
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (Clock::now() < deadline && (!icon_at || !connected_at)) {
      if (!icon_at && shown()) icon_at = Clock::now();
      if (!connected_at && tray.status() == "Connecte") connected_at = Clock::now();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    memory = resident_mib();
    tray.quit_app();
  });
  tray.run();  // auto_start: the bridge starts as the launcher starts it
  watcher.join();
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);

#if defined(_WIN32)
  const char* system = "Windows (Wine)";
#else
  const char* system = "Linux";
#endif
  std::printf(
      "%s : lancement -> main %.0f ms, main -> icone affichee %s ms, "
      "main -> Connecte %s ms, memoire residente %.1f Mio\n",
      system, launch_offset,
      icon_at ? std::to_string(static_cast<int>(ms_since(started, *icon_at))).c_str() : "jamais",
      connected_at ? std::to_string(static_cast<int>(ms_since(started, *connected_at))).c_str()
                   : "jamais",
      memory);
  return icon_at && connected_at ? 0 : 1;
}
