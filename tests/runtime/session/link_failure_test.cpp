// How the session copes with links that fail in the field: a platform that
// closes without waiting for our answer, one that falls silent after
// answering heartbeats, and one that stops reading while we send.

#include "tests/runtime/session/session_fixture.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

namespace bridge::test {
namespace {

using sim::PlatformSim;
using sim::SimOptions;

SimOptions known_key() {
  SimOptions o;
  o.company_id = kCompany;
  o.api_key = kKey;
  return o;
}

// Far beyond what the socket buffers of both ends hold.
constexpr std::size_t kBigAnswer = 16U << 20U;

RouteTables big_answer_routes() {
  RouteTables routes;
  routes.add_read({"test/big", [](const BridgeContext&, const Json&) {
                     return Json::array({Json{{"logo", std::string(kBigAnswer, 'x')}}});
                   }});
  return routes;
}

int heartbeats_on(const PlatformSim& sim, int connection) {
  int count = 0;
  for (const auto& r : sim.received_of_type("heartbeat")) count += r.connection == connection;
  return count;
}

// The bridge's socket to the simulator (this process is the bridge), or -1.
int bridge_socket(unsigned short sim_port) {
  for (int fd = 3; fd < 4096; ++fd) {
    sockaddr_in peer{};
    socklen_t size = sizeof peer;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) == 0 &&
        peer.sin_family == AF_INET && ntohs(peer.sin_port) == sim_port)
      return fd;
  }
  return -1;
}

// The platform has read the heartbeat sent at connect, stops reading and asks
// for the big answer; returns once the bridge has started sending it.
void ask_big_answer_and_stop_reading(PlatformSim& sim) {
  ASSERT_TRUE(PlatformSim::wait_until([&] { return heartbeats_on(sim, 1) >= 1; }));
  const auto before = sim.received_bytes();
  sim.stop_reading();
  sim.send_request("gros", "test/big");
  ASSERT_TRUE(PlatformSim::wait_until([&] { return sim.received_bytes() > before; }));
}

// Returns once the bridge's send has stalled: its socket holds unsent bytes
// and has taken no more for 100 ms. The stall lasts, so the wait ends.
void wait_send_stalled(const PlatformSim& sim) {
  const int fd = bridge_socket(sim.port());
  ASSERT_GE(fd, 0);
  int queued = -1;
  auto since = std::chrono::steady_clock::now();
  ASSERT_TRUE(PlatformSim::wait_until(
      [&] {
        int now = 0;
        if (ioctl(fd, TIOCOUTQ, &now) != 0) return false;
        if (now != queued) {
          queued = now;
          since = std::chrono::steady_clock::now();
        }
        return queued > 0 && std::chrono::steady_clock::now() - since >= 100ms;
      },
      30s));
}

class LinkFailureTest : public ::testing::Test {
 protected:
  void TearDown() override { EXPECT_FALSE(capture_.contains(kKey)) << capture_.text(); }
  log::Capture capture_;
};

// The close frame arrived: a reset during the teardown changes nothing.
TEST_F(LinkFailureTest, EagerNormalCloseReconnectsAtOnce) {
  PlatformSim sim(known_key());
  auto timing = fast_timing();
  timing.reconnect_delay = 1h;  // a pause would stall the test
  RunningBridge bridge(sim.url(), kCompany, RouteTables{}, timing);
  int connection = 1;
  for (const int code : {1000, 1001, 1000, 1001}) {
    ASSERT_TRUE(PlatformSim::wait_until([&] { return heartbeats_on(sim, connection) == 1; }));
    sim.close_eagerly(code);
    ASSERT_TRUE(PlatformSim::wait_until([&] { return sim.connections() == connection + 1; }))
        << code;
    ++connection;
  }
  EXPECT_FALSE(capture_.contains("Reconnexion dans 5 secondes...")) << capture_.text();
  EXPECT_FALSE(capture_.contains("❌")) << capture_.text();
}

TEST_F(LinkFailureTest, EagerCloseWithAnotherCodeIsStillAFailureWithItsCode) {
  PlatformSim sim(known_key());
  RunningBridge bridge(sim.url(), kCompany, RouteTables{}, fast_timing());
  ASSERT_TRUE(PlatformSim::wait_until([&] { return heartbeats_on(sim, 1) == 1; }));
  sim.close_eagerly(4000);
  ASSERT_TRUE(PlatformSim::wait_until([&] { return sim.connections() == 2; }));
  EXPECT_TRUE(capture_.contains("Connexion perdue: connexion fermée par le VPS (code 4000)"))
      << capture_.text();
  EXPECT_TRUE(capture_.contains("Reconnexion dans 5 secondes..."));
}

TEST_F(LinkFailureTest, SilenceAfterAcknowledgedHeartbeatsEndsTheLinkAndReconnects) {
  PlatformSim sim(known_key());
  auto timing = fast_timing();
  timing.heartbeat_interval = 50ms;
  RunningBridge bridge(sim.url(), kCompany, RouteTables{}, timing);
  // Two heartbeats read: the first one's acknowledgement is on its way.
  ASSERT_TRUE(PlatformSim::wait_until([&] { return heartbeats_on(sim, 1) >= 2; }));
  sim.stop_reading();
  ASSERT_TRUE(PlatformSim::wait_until([&] { return sim.connections() == 2; }));
  const std::string log = capture_.text();
  const auto lost = log.find("⚠️ Connexion au VPS coupée: aucun message du VPS depuis 150 ms");
  ASSERT_NE(lost, std::string::npos) << log;
  EXPECT_NE(log.find("Reconnexion dans 5 secondes...", lost), std::string::npos) << log;
}

// Heartbeats that are never answered say nothing about the link.
TEST_F(LinkFailureTest, PlatformThatNeverAcknowledgesKeepsItsConnection) {
  SimOptions options = known_key();
  options.ack_heartbeats = false;
  PlatformSim sim(options);
  auto timing = fast_timing();
  timing.heartbeat_interval = 10ms;
  RunningBridge bridge(sim.url(), kCompany, RouteTables{}, timing);
  // Thirty heartbeats: ten times the silence that ends an acknowledging link.
  ASSERT_TRUE(PlatformSim::wait_until([&] { return heartbeats_on(sim, 1) >= 30; }));
  EXPECT_EQ(sim.connections(), 1);
  EXPECT_FALSE(capture_.contains("coupée")) << capture_.text();
}

TEST_F(LinkFailureTest, SendWithoutProgressEndsTheLinkAfterTheSendTimeout) {
  PlatformSim sim(known_key());
  auto timing = fast_timing();
  timing.send_timeout = 200ms;
  timing.heartbeat_interval = 50ms;  // heartbeats queue behind the stalled answer
  RunningBridge bridge(sim.url(), kCompany, big_answer_routes(), timing);
  const auto asked = std::chrono::steady_clock::now();
  ask_big_answer_and_stop_reading(sim);
  ASSERT_TRUE(PlatformSim::wait_until([&] { return sim.connections() == 2; }));
  EXPECT_GE(std::chrono::steady_clock::now() - asked, timing.send_timeout);
  EXPECT_TRUE(
      capture_.contains("⚠️ Connexion au VPS coupée: envoi vers le VPS bloqué depuis 200 ms"))
      << capture_.text();
  EXPECT_TRUE(capture_.contains("Reconnexion dans 5 secondes..."));
  EXPECT_FALSE(capture_.contains("Heartbeat failed")) << capture_.text();
}

// Neither the close handshake nor the stalled answer hold the stop back.
TEST_F(LinkFailureTest, StopDuringAStalledSendEndsAfterTheCloseWait) {
  PlatformSim sim(known_key());
  auto timing = fast_timing();
  timing.send_timeout = 1h;
  timing.close_timeout = 300ms;
  RunningBridge bridge(sim.url(), kCompany, big_answer_routes(), timing);
  ask_big_answer_and_stop_reading(sim);
  wait_send_stalled(sim);
  EXPECT_TRUE(bridge.stop(10s));
  EXPECT_TRUE(capture_.contains(
      "⚠️ Connexion au VPS coupée: le VPS n'a pas répondu à la fermeture en 300 ms"))
      << capture_.text();
  EXPECT_FALSE(capture_.contains("Connexion perdue")) << capture_.text();
}

}  // namespace
}  // namespace bridge::test
