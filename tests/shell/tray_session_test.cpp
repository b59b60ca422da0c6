// The tray over the real client and the platform simulator.

#include "shell/desktop/bridge_tray.hpp"
#include "shell/desktop/websocket_session.hpp"
#include "testing/platform_sim/platform_sim.hpp"
#include "tests/shell/desktop_fixture.hpp"
#include "tests/shell/tray_fakes.hpp"

#include <gtest/gtest.h>

#include <sstream>

namespace bridge::desktop {
namespace {

using test::eventually;

class TraySessionTest : public test::DesktopLayoutTest {
 protected:
  std::unique_ptr<BridgeTrayApp> make_tray(const sim::PlatformSim& sim) {
    write_config("config.json", Json{{"server", "localhost"}, {"database", "SAF"}});
    BridgeWebSocketClient::Options options;
    options.timing.reconnect_delay = std::chrono::hours(1);  // a stop must cut the pause short
    options.timing.after_registration = std::chrono::milliseconds(1);
    options.timing.registration_timeout = std::chrono::seconds(5);
    TrayDeps deps;
    deps.make_session = websocket_session_factory({}, options);
    deps.icon = &icon_;
    deps.desktop = &desktop_;
    deps.load_settings = [url = sim.url(), options = sim_options_] {
      return Json{
          {"vps_url", url}, {"company_id", options.company_id}, {"api_key", options.api_key}};
    };
    deps.timing = {std::chrono::milliseconds(5), std::chrono::milliseconds(5)};
    deps.out = &out_;
    return std::make_unique<BridgeTrayApp>(std::move(deps));
  }

  sim::SimOptions sim_options_;
  test::FakeIcon icon_;
  test::FakeDesktop desktop_;
  std::ostringstream out_;
};

TEST_F(TraySessionTest, ConnectsAndStopClosesTheConnection) {
  sim::PlatformSim sim(sim_options_);
  auto tray = make_tray(sim);
  tray->start_bridge();
  ASSERT_TRUE(eventually([&] { return tray->status() == "Connecte"; }));
  // The simulator counts the connection once its side of the handshake has
  // returned, which may come just after the client saw it accepted.
  EXPECT_TRUE(eventually([&] { return sim.open_connections() == 1; }));
  tray->stop_bridge();
  ASSERT_TRUE(eventually([&] { return sim.open_connections() == 0; }));
  tray.reset();
  EXPECT_EQ(sim.connections(), 1);
}

TEST_F(TraySessionTest, StopDuringTheReconnectionPauseEndsTheSessionWithoutAnotherAttempt) {
  sim_options_.key_accepted = false;
  sim_options_.register_status = 500;
  sim::PlatformSim sim(sim_options_);
  auto tray = make_tray(sim);
  tray->start_bridge();
  // Refused, registration failed: the session now waits out its (hour-long) pause.
  ASSERT_TRUE(eventually([&] { return sim.registrations().size() == 1U; }));
  const int refusals = sim.refusals();
  tray->stop_bridge();
  tray.reset();  // joins the bridge thread: returns only once the session loop ended
  EXPECT_EQ(sim.refusals(), refusals);
  EXPECT_EQ(sim.connections(), 0);
}

}  // namespace
}  // namespace bridge::desktop
