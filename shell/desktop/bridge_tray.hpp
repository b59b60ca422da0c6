#pragma once

// The tray application: owns the bridge thread of each start, shows the
// connection state in the icon, and carries out the menu's actions.

#include "runtime/core/json.hpp"
#include "shell/desktop/tray_interfaces.hpp"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <future>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace bridge::desktop {

struct TrayTiming {
  std::chrono::milliseconds monitor_interval{1000};
  std::chrono::milliseconds restart_pause{2000};
};

struct TrayDeps {
  SessionFactory make_session;
  TrayIcon* icon = nullptr;
  Desktop* desktop = nullptr;
  std::function<Json()> load_settings;  // the merged settings (load_config)
  std::filesystem::path logs_dir;       // opened by "Logs" when it exists
  TrayTiming timing;
  std::ostream* out = nullptr;  // "[TRAY]" lines; standard output when null
};

class BridgeTrayApp {
 public:
  explicit BridgeTrayApp(TrayDeps deps);
  // Stops the bridge and waits for its threads.
  ~BridgeTrayApp();
  BridgeTrayApp(const BridgeTrayApp&) = delete;
  BridgeTrayApp& operator=(const BridgeTrayApp&) = delete;

  // Menu actions (main thread).
  void start_bridge();
  void stop_bridge();
  void restart_bridge();
  void show_status();
  void open_config();
  void open_logs();
  void quit_app();

  std::string get_status_text() const;
  std::vector<MenuEntry> setup_menu();
  void update_icon();
  // Shows the icon and runs its loop until quit_app().
  void run();

  std::string status() const;
  bool is_running() const;
  bool is_connected() const;

 private:
  // One start: its session once built, and whether a stop came first.
  struct Run {
    std::unique_ptr<BridgeSession> session;
    bool cancelled = false;  // under mutex_
    std::promise<void> finished;
    std::shared_future<void> done{finished.get_future().share()};
    std::shared_future<void> previous;  // the run this one replaced
  };

  void bridge_thread(const std::shared_ptr<Run>& run);
  void monitor_thread(const std::shared_ptr<Run>& run);
  void set_state_locked(const std::string& status);
  void update_icon_locked();
  void say(const std::string& line);
  void report_open_failure(const std::string& what, const std::exception& error);

  TrayDeps deps_;
  Json config_;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool shutting_down_ = false;
  bool is_running_ = false;
  bool is_connected_ = false;
  std::string status_ = "Arrete";
  std::shared_ptr<Run> current_;
  std::vector<std::thread> threads_;
  std::mutex out_mutex_;
};

}  // namespace bridge::desktop
