#include "shell/desktop/bridge_tray.hpp"

#include "shell/desktop/desktop_open.hpp"
#include "shell/desktop/tray_icon_image.hpp"
#include "tests/shell/desktop_fixture.hpp"
#include "tests/shell/tray_fakes.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

namespace bridge::desktop {
namespace {

using test::eventually;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

class TrayTest : public test::DesktopLayoutTest {
 protected:
  std::unique_ptr<BridgeTrayApp> make_tray() {
    TrayDeps deps;
    deps.make_session = [this](const Json& settings) -> std::unique_ptr<BridgeSession> {
      factory_gate_.wait();
      {
        const std::lock_guard lock(mutex_);
        seen_settings_.push_back(settings);
      }
      if (construction_error_) throw BridgeError(*construction_error_);
      auto session = std::make_unique<test::FakeSession>();
      session->run_counter = &total_runs_;
      const std::lock_guard lock(mutex_);
      sessions_.push_back(session.get());
      return session;
    };
    deps.icon = &icon_;
    deps.desktop = &desktop_;
    deps.load_settings = [this] {
      const std::lock_guard lock(mutex_);
      return settings_;
    };
    deps.logs_dir = tmp_.path() / "app" / "logs";
    deps.timing = {std::chrono::milliseconds(2), std::chrono::milliseconds(5)};
    deps.out = &out_;
    return std::make_unique<BridgeTrayApp>(std::move(deps));
  }

  test::FakeSession* session(std::size_t i) {
    test::FakeSession* found = nullptr;
    eventually([&] {
      const std::lock_guard lock(mutex_);
      if (sessions_.size() > i) found = sessions_[i];
      return found != nullptr;
    });
    return found;
  }
  std::size_t session_count() {
    const std::lock_guard lock(mutex_);
    return sessions_.size();
  }
  // The titles shown, without immediate repeats.
  std::vector<std::string> statuses() const {
    std::vector<std::string> out;
    for (const auto& title : icon_.titles()) {
      const std::string status = title.substr(std::string("Telvara Bridge - ").size());
      if (out.empty() || out.back() != status) out.push_back(status);
    }
    return out;
  }

  std::mutex mutex_;
  Json settings_{{"vps_url", "ws://127.0.0.1:1"},
                 {"company_id", "1"},
                 {"api_key", "k"},
                 {"auto_start", false}};
  std::vector<Json> seen_settings_;
  std::vector<test::FakeSession*> sessions_;
  std::optional<std::string> construction_error_;
  std::atomic<int> total_runs_{0};
  test::Gate factory_gate_;
  test::FakeIcon icon_;
  test::FakeDesktop desktop_;
  std::ostringstream out_;
};

TEST_F(TrayTest, RestartWhileConnectedAndASlowCloseOfTheOldSession) {
  auto tray = make_tray();
  tray->start_bridge();
  auto* first = session(0);
  first->connected = true;
  ASSERT_TRUE(eventually([&] { return tray->status() == "Connecte"; }));
  EXPECT_TRUE(icon_.connected());

  first->close_gate.close();  // the old connection takes its time to close
  tray->restart_bridge();
  EXPECT_EQ(tray->status(), "Connexion...");
  EXPECT_TRUE(tray->is_running());
  // No second session beside the one still closing.
  EXPECT_EQ(session_count(), 1U);

  first->close_gate.open();  // the old session ends and is released: `first` is gone
  auto* second = session(1);
  ASSERT_TRUE(eventually([&] { return tray->status() == "Connexion en cours"; }));
  // The old thread's end left the new run alone.
  EXPECT_TRUE(tray->is_running());
  second->connected = true;
  ASSERT_TRUE(eventually([&] { return tray->status() == "Connecte"; }));
  EXPECT_THAT(statuses(), ElementsAre("Connexion...", "Connexion en cours", "Connecte", "Arrete",
                                      "Connexion...", "Connexion en cours", "Connecte"));
  EXPECT_THAT(out_.str(), HasSubstr("[TRAY] Arret du bridge...\n[TRAY] Bridge arrete\n"));
}

TEST_F(TrayTest, MonitorFollowsDropsAndTheSessionsOwnEnd) {
  auto tray = make_tray();
  tray->start_bridge();
  auto* s = session(0);
  s->connected = true;
  ASSERT_TRUE(eventually([&] { return tray->status() == "Connecte"; }));
  EXPECT_EQ(tray->get_status_text(), "Connecte au VPS");
  s->connected = false;
  ASSERT_TRUE(eventually([&] { return tray->status() == "Reconnexion"; }));
  EXPECT_EQ(tray->get_status_text(), "Connexion en cours...");
  s->end();
  ASSERT_TRUE(eventually([&] { return tray->status() == "Arrete"; }));
  EXPECT_FALSE(tray->is_running());
  EXPECT_EQ(tray->get_status_text(), "Deconnecte");
}

TEST_F(TrayTest, StopWhileTheSessionIsBeingBuiltEndsItBeforeItRuns) {
  factory_gate_.close();
  auto tray = make_tray();
  tray->start_bridge();
  tray->start_bridge();  // ignored: already running
  tray->stop_bridge();
  EXPECT_EQ(tray->status(), "Arrete");
  factory_gate_.open();
  tray.reset();  // joins the bridge thread
  EXPECT_EQ(session_count(), 1U);
  EXPECT_EQ(total_runs_, 0) << "a session built after the stop must never run";
}

TEST_F(TrayTest, StartFailuresSayWhyAndOfferStartAgain) {
  auto tray = make_tray();
  settings_["api_key"] = "";
  tray->start_bridge();
  ASSERT_TRUE(eventually([&] { return tray->status() == "Configuration requise"; }));
  EXPECT_FALSE(tray->is_running());
  EXPECT_TRUE(tray->setup_menu()[3].enabled);

  settings_["api_key"] = "k";
  construction_error_ = "config.json non trouvé. Chemins essayés: ['x']";
  tray->start_bridge();
  ASSERT_TRUE(eventually([&] { return !tray->is_running(); }));
  EXPECT_EQ(tray->status(), "Erreur: config.json non trouvé. Chemins essayés: ['x']");
  EXPECT_THAT(out_.str(), HasSubstr("[TRAY] Erreur bridge: config.json non trouvé."));
}

TEST_F(TrayTest, MenuEntriesAndEnabledStatesFollowStartAndStop) {
  auto tray = make_tray();
  auto labels_and_states = [&] {
    std::vector<std::string> out;
    for (const auto& e : tray->setup_menu()) {
      out.push_back(e.separator() ? "-" : e.label + (e.enabled ? "+" : ""));
    }
    return out;
  };
  EXPECT_THAT(
      labels_and_states(),
      ElementsAre("Telvara Bridge", "Status: Deconnecte", "-", "Demarrer+", "Arreter", "Redemarrer",
                  "-", "Voir le statut+", "Configuration+", "Logs+", "-", "Quitter+"));
  tray->setup_menu()[3].action();  // Demarrer
  session(0);
  const auto running = labels_and_states();
  EXPECT_EQ(running[1], "Status: Connexion en cours...");
  EXPECT_EQ(running[3], "Demarrer");
  EXPECT_EQ(running[4], "Arreter+");
  EXPECT_EQ(running[5], "Redemarrer+");
  tray->setup_menu()[4].action();  // Arreter
  EXPECT_EQ(labels_and_states()[3], "Demarrer+");
}

TEST_F(TrayTest, StatusBoxAndItsPrintedFallback) {
  auto tray = make_tray();
  settings_.erase("auto_start");
  tray->show_status();
  ASSERT_EQ(desktop_.boxes.size(), 1U);
  EXPECT_EQ(desktop_.boxes[0],
            "info|Telvara Bridge - Statut|Statut: Arrete\nVPS: ws://127.0.0.1:1\nCompany ID: 1\n"
            "Auto-start: False\n\nBridge actif: Non\nConnecte: Non");
  settings_["auto_start"] = true;
  desktop_.fail_boxes = true;
  tray->show_status();
  EXPECT_THAT(out_.str(), HasSubstr("[TRAY] Statut: Arrete | Erreur dialog: pas d'affichage"));
}

TEST_F(TrayTest, ConfigurationAndLogsEntriesOpenTheirPlaces) {
  auto tray = make_tray();
  tray->open_logs();  // no folder yet: nothing happens
  EXPECT_TRUE(desktop_.opened.empty());
  std::filesystem::create_directories(tmp_.path() / "app" / "logs");
  tray->open_logs();
  tray->open_config();
  EXPECT_THAT(desktop_.opened, ElementsAre(tmp_.path() / "app" / "logs", config_path()));
}

TEST_F(TrayTest, WithoutAProgramToOpenFilesAFrenchBoxSaysSo) {
  auto tray = make_tray();
  std::filesystem::create_directories(tmp_.path() / "app" / "logs");
  const test::TempDir empty;
  const test::ScopedEnv path("PATH", empty.path().string());  // no xdg-open anywhere
  desktop_.opener = [](const std::filesystem::path& target) {
    desktop::open_file_in_editor(target);
  };
  tray->open_config();
  tray->open_logs();
  const std::string missing =
      "\n\nLe programme xdg-open est introuvable : installez le paquet xdg-utils.";
  EXPECT_THAT(desktop_.boxes,
              ElementsAre("error|Telvara Bridge|Impossible d'ouvrir la configuration " +
                              config_path().string() + "." + missing,
                          "error|Telvara Bridge|Impossible d'ouvrir le dossier des logs " +
                              (tmp_.path() / "app" / "logs").string() + "." + missing));
  desktop_.fail_boxes = true;  // and when no box can be shown, a printed line
  tray->open_config();
  EXPECT_THAT(out_.str(), HasSubstr("Erreur dialog: pas d'affichage"));
}

TEST_F(TrayTest, RunHonoursAutoStartAndQuitEndsIt) {
  settings_["auto_start"] = true;
  auto tray = make_tray();
  std::thread loop([&] { tray->run(); });
  session(0)->connected = true;
  ASSERT_TRUE(eventually([&] { return tray->status() == "Connecte"; }));
  tray->quit_app();
  loop.join();
  EXPECT_FALSE(tray->is_running());
  EXPECT_THAT(out_.str(), HasSubstr("[TRAY] Lancement de l'icone systeme...\n"
                                    "[TRAY] Auto-start active, demarrage du bridge...\n"));
  EXPECT_THAT(out_.str(), HasSubstr("[TRAY] Fermeture...\n"));
  EXPECT_THAT(icon_.titles(), ::testing::Contains("Telvara Bridge"));
}

TEST(TrayIconImage, GeometryAndColoursForBothStates) {
  using Px = std::array<std::uint8_t, 4>;
  struct State {
    bool connected;
    Px outer, dot;
  };
  for (const auto& s : {State{true, {34, 139, 34, 255}, {0, 255, 0, 255}},
                        State{false, {180, 30, 30, 255}, {255, 0, 0, 255}}}) {
    const IconImage image = create_icon_image(s.connected);
    EXPECT_EQ(image.pixel(0, 0), (Px{0, 0, 0, 0})) << "transparent corner";
    EXPECT_EQ(image.pixel(63, 0), (Px{0, 0, 0, 0}));
    EXPECT_EQ(image.pixel(32, 6), s.outer) << "outer ring, top";
    EXPECT_EQ(image.pixel(6, 32), s.outer) << "outer ring, left";
    EXPECT_EQ(image.pixel(20, 20), (Px{255, 255, 255, 255})) << "inner disc";
    EXPECT_EQ(image.pixel(53, 53), s.dot) << "indicator dot";
    // The dot's white outline, anti-aliased: red and blue high where the dot
    // and the ring have at most one of them.
    EXPECT_GT(image.pixel(53, 46)[0], 200) << "dot outline is white";
    EXPECT_GT(image.pixel(53, 46)[2], 200);
    // The letter sits in the middle of the inner disc, in the outer colour.
    EXPECT_EQ(image.pixel(32, 30), s.outer) << "stem of the T";
    EXPECT_EQ(image.pixel(16, 32), (Px{255, 255, 255, 255}));
  }
}

}  // namespace
}  // namespace bridge::desktop
