#include "shell/desktop/bridge_tray.hpp"

#include "runtime/config/bridge_paths.hpp"
#include "runtime/config/bridge_settings.hpp"
#include "runtime/core/values.hpp"
#include "runtime/platform/platform.hpp"

#include <iostream>

namespace bridge::desktop {

namespace {

constexpr const char* kTitle = "Telvara Bridge";

std::string oui_non(bool value) { return value ? "Oui" : "Non"; }

}  // namespace

BridgeTrayApp::BridgeTrayApp(TrayDeps deps) : deps_(std::move(deps)) {
  if (!deps_.load_settings) deps_.load_settings = load_config;
  config_ = deps_.load_settings();
}

BridgeTrayApp::~BridgeTrayApp() {
  stop_bridge();
  {
    const std::lock_guard lock(mutex_);
    shutting_down_ = true;
  }
  wake_.notify_all();
  // A bridge thread may still add its monitor while the others are joined.
  for (;;) {
    std::vector<std::thread> threads;
    {
      const std::lock_guard lock(mutex_);
      threads.swap(threads_);
    }
    if (threads.empty()) break;
    for (auto& thread : threads) thread.join();
  }
}

void BridgeTrayApp::say(const std::string& line) {
  const std::lock_guard lock(out_mutex_);
  std::ostream& out = deps_.out ? *deps_.out : std::cout;
  out << line << std::endl;
}

void BridgeTrayApp::start_bridge() {
  const std::lock_guard lock(mutex_);
  if (is_running_ || shutting_down_) return;
  say("[TRAY] Demarrage du bridge...");
  is_running_ = true;
  set_state_locked("Connexion...");
  auto run = std::make_shared<Run>();
  // The new session waits for the one it replaces to be closed: the platform
  // never sees two sessions of this bridge at once.
  if (current_) run->previous = current_->done;
  current_ = run;
  threads_.emplace_back([this, run] { bridge_thread(run); });
}

void BridgeTrayApp::bridge_thread(const std::shared_ptr<Run>& run) {
  std::string failure;
  try {
    if (run->previous.valid()) run->previous.wait();
    const Json settings = deps_.load_settings();
    if (!is_set(settings, "company_id") || !is_set(settings, "api_key")) {
      const std::lock_guard lock(mutex_);
      if (current_ == run && !run->cancelled) {
        is_running_ = false;
        set_state_locked("Configuration requise");
      }
      run->finished.set_value();
      return;
    }
    auto session = deps_.make_session(settings);
    {
      const std::lock_guard lock(mutex_);
      // A stop that came while the session was being built ends it before it
      // ever connects.
      if (!run->cancelled && !shutting_down_) {
        run->session = std::move(session);
        is_connected_ = false;
        set_state_locked("Connexion en cours");
        threads_.emplace_back([this, run] { monitor_thread(run); });
      }
    }
    if (run->session) run->session->run();
  } catch (const std::exception& e) {
    failure = e.what();
    say(std::string("[TRAY] Erreur bridge: ") + failure);
  }
  const std::lock_guard lock(mutex_);
  if (current_ == run) {
    // A failed construction says why, instead of staying at "Connexion...".
    const bool never_ran = !run->session && !failure.empty();
    if (is_running_ || (never_ran && !run->cancelled)) {
      is_running_ = false;
      is_connected_ = false;
      set_state_locked(never_ran ? "Erreur: " + failure : "Arrete");
    }
  }
  run->finished.set_value();
}

void BridgeTrayApp::monitor_thread(const std::shared_ptr<Run>& run) {
  std::unique_lock lock(mutex_);
  while (!shutting_down_ && is_running_ && current_ == run) {
    wake_.wait_for(lock, deps_.timing.monitor_interval);
    if (shutting_down_ || !is_running_ || current_ != run) break;
    const bool connected = run->session->is_connected();
    if (connected != is_connected_) {
      is_connected_ = connected;
      set_state_locked(connected ? "Connecte" : "Reconnexion");
    }
  }
}

void BridgeTrayApp::stop_bridge() {
  {
    const std::lock_guard lock(mutex_);
    if (!is_running_) return;
    say("[TRAY] Arret du bridge...");
    if (current_) {
      current_->cancelled = true;
      if (current_->session) current_->session->request_stop();
    }
    is_running_ = false;
    is_connected_ = false;
    set_state_locked("Arrete");
    say("[TRAY] Bridge arrete");
  }
  wake_.notify_all();
}

void BridgeTrayApp::restart_bridge() {
  stop_bridge();
  std::this_thread::sleep_for(deps_.timing.restart_pause);
  start_bridge();
}

void BridgeTrayApp::show_status() {
  const Json settings = deps_.load_settings();
  std::string status;
  bool running = false;
  bool connected = false;
  {
    const std::lock_guard lock(mutex_);
    status = status_;
    running = is_running_;
    connected = is_connected_;
  }
  const Json& auto_start = member(settings, "auto_start");
  const std::string text =
      "Statut: " + status + "\nVPS: " + to_text(member(settings, "vps_url")) +
      "\nCompany ID: " + to_text(member(settings, "company_id")) +
      "\nAuto-start: " + (auto_start.is_null() ? std::string("False") : to_text(auto_start)) +
      "\n\nBridge actif: " + oui_non(running) + "\nConnecte: " + oui_non(connected);
  try {
    deps_.desktop->show_info("Telvara Bridge - Statut", text);
  } catch (const std::exception& e) {
    say("[TRAY] Statut: " + status + " | Erreur dialog: " + e.what());
  }
}

// A menu action that cannot start its program says so in a box rather than
// letting the error reach the toolkit's own handler.
void BridgeTrayApp::report_open_failure(const std::string& what, const std::exception& error) {
  const std::string text = what + ".\n\n" + error.what();
  try {
    deps_.desktop->show_error(kTitle, text);
  } catch (const std::exception& e) {
    say("[TRAY] " + what + ": " + error.what() + " | Erreur dialog: " + e.what());
  }
}

void BridgeTrayApp::open_config() {
  const auto path = paths::resolve_persistent_config_path("config.json");
  try {
    deps_.desktop->open_in_editor(path);
  } catch (const std::exception& e) {
    report_open_failure("Impossible d'ouvrir la configuration " + platform::path_to_utf8(path), e);
  }
}

void BridgeTrayApp::open_logs() {
  std::error_code ec;
  if (!std::filesystem::is_directory(deps_.logs_dir, ec)) return;
  try {
    deps_.desktop->open_folder(deps_.logs_dir);
  } catch (const std::exception& e) {
    report_open_failure(
        "Impossible d'ouvrir le dossier des logs " + platform::path_to_utf8(deps_.logs_dir), e);
  }
}

void BridgeTrayApp::quit_app() {
  say("[TRAY] Fermeture...");
  stop_bridge();
  deps_.icon->stop();
}

std::string BridgeTrayApp::get_status_text() const {
  const std::lock_guard lock(mutex_);
  if (is_connected_) return "Connecte au VPS";
  if (is_running_) return "Connexion en cours...";
  return "Deconnecte";
}

std::vector<MenuEntry> BridgeTrayApp::setup_menu() {
  const bool running = is_running();
  return {
      {kTitle, false, nullptr},
      {"Status: " + get_status_text(), false, nullptr},
      {},
      {"Demarrer", !running, [this] { start_bridge(); }},
      {"Arreter", running, [this] { stop_bridge(); }},
      {"Redemarrer", running, [this] { restart_bridge(); }},
      {},
      {"Voir le statut", true, [this] { show_status(); }},
      {"Configuration", true, [this] { open_config(); }},
      {"Logs", true, [this] { open_logs(); }},
      {},
      {"Quitter", true, [this] { quit_app(); }},
  };
}

void BridgeTrayApp::update_icon() {
  const std::lock_guard lock(mutex_);
  update_icon_locked();
}

void BridgeTrayApp::set_state_locked(const std::string& status) {
  status_ = status;
  update_icon_locked();
}

// Under the lock, so that updates from the three threads reach the icon in
// the order the state changed.
void BridgeTrayApp::update_icon_locked() {
  if (deps_.icon) deps_.icon->update(is_connected_, std::string(kTitle) + " - " + status_);
}

void BridgeTrayApp::run() {
  say("[TRAY] Lancement de l'icone systeme...");
  if (is_set(config_, "auto_start")) {
    say("[TRAY] Auto-start active, demarrage du bridge...");
    start_bridge();
  }
  say("[TRAY] Icone creee - clic droit pour le menu");
  deps_.icon->run(false, kTitle, [this] { return setup_menu(); });
}

std::string BridgeTrayApp::status() const {
  const std::lock_guard lock(mutex_);
  return status_;
}

bool BridgeTrayApp::is_running() const {
  const std::lock_guard lock(mutex_);
  return is_running_;
}

bool BridgeTrayApp::is_connected() const {
  const std::lock_guard lock(mutex_);
  return is_connected_;
}

}  // namespace bridge::desktop
