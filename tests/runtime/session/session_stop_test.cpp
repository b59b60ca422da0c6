// A stop while connected is our side's normal close: the session ends
// without reporting a connection error, and the platform sees the link go.

#include "tests/runtime/session/session_fixture.hpp"

#include <gtest/gtest.h>

namespace bridge::test {
namespace {

using sim::PlatformSim;

TEST(SessionStopTest, StopWhileConnectedIsANormalEnd) {
  sim::SimOptions options;
  options.company_id = kCompany;
  options.api_key = kKey;
  PlatformSim sim(options);
  log::Capture capture;
  // Repeated: the stop's close and the pending read race differently each time.
  for (int round = 1; round <= 5; ++round) {
    RunningBridge bridge(sim.url(), kCompany, RouteTables{}, fast_timing());
    ASSERT_TRUE(PlatformSim::wait_until([&] { return sim.open_connections() == 1; }));
    // The heartbeat sent at connect has arrived: the session is serving.
    ASSERT_TRUE(PlatformSim::wait_until(
        [&] { return static_cast<int>(sim.received_of_type("heartbeat").size()) == round; }));
    EXPECT_TRUE(bridge.stop());
    EXPECT_TRUE(PlatformSim::wait_until([&] { return sim.open_connections() == 0; }));
  }
  EXPECT_EQ(sim.connections(), 5);
  EXPECT_FALSE(capture.contains("Erreur connexion WebSocket")) << capture.text();
  EXPECT_FALSE(capture.contains("Connexion perdue")) << capture.text();
}

}  // namespace
}  // namespace bridge::test
