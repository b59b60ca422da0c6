// The WinHTTP transport's close rules: a frame leaves whole whichever side
// closes while others are leaving, and an abort never waits on a blocked call.

#include "runtime/net/winhttp_windows.hpp"
#include "tests/runtime/session/session_fixture.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <future>

namespace bridge::test {
namespace {

namespace asio = boost::asio;
namespace winhttp = net::winhttp;
using sim::PlatformSim;

sim::SimOptions known_key() {
  sim::SimOptions o;
  o.company_id = kCompany;
  o.api_key = kKey;
  return o;
}

TEST(WinHttpOffloadTest, AbortResumesTheAwaitingCoroutineWhileTheCallIsStillBlocked) {
  asio::io_context io;
  const auto pending = std::make_shared<winhttp::PendingCalls>();
  const winhttp::BlockingThread thread = winhttp::make_blocking_thread();
  std::promise<void> release;
  auto released = release.get_future().share();
  std::promise<void> started;
  auto returned = std::make_shared<std::promise<void>>();
  auto call_ended = returned->get_future();
  std::function<int()> blocked = [released, &started, returned] {
    started.set_value();
    released.wait();  // a WinHTTP call that closing its handle does not wake
    returned->set_value();
    return 1;
  };
  std::atomic<int> ran_after_abort{0};
  std::function<int()> later = [&ran_after_abort] { return ++ran_after_abort; };

  boost::system::error_code first;
  boost::system::error_code second;
  auto await_call = [&](std::function<int()> work,
                        boost::system::error_code& seen) -> asio::awaitable<void> {
    try {
      co_await winhttp::offload<int>(thread, std::move(work), pending);
    } catch (const boost::system::system_error& e) {
      seen = e.code();
    }
  };
  asio::co_spawn(io, await_call(blocked, first), asio::detached);
  auto runner = std::async(std::launch::async, [&io] { io.run(); });
  started.get_future().wait();
  pending->abort();
  ASSERT_EQ(runner.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(first, asio::error::operation_aborted);
  EXPECT_EQ(call_ended.wait_for(0s), std::future_status::timeout);  // still blocked

  // After the abort a call fails at once without running.
  io.restart();
  asio::co_spawn(io, await_call(later, second), asio::detached);
  io.run();
  EXPECT_EQ(second, asio::error::operation_aborted);
  EXPECT_EQ(ran_after_abort, 0);

  // The blocked call ends later on its own; its result goes nowhere.
  release.set_value();
  EXPECT_EQ(call_ended.wait_for(5s), std::future_status::ready);
}

// Heartbeats leave every millisecond, each answered, while the platform
// closes, and the bridge stops while a large response is leaving: the close
// frames of both sides meet frames in flight. Two frames sent at once over
// one WinHTTP socket corrupt each other (and, under Wine, one of the sends
// may never end).
TEST(WinHttpLinkTest, ClosesFromEitherSideWhileFramesAreLeaving) {
  PlatformSim sim(known_key());
  auto timing = fast_timing();
  timing.heartbeat_interval = 1ms;
  RouteTables routes;
  routes.add_read({"test/large", [](const BridgeContext&, const Json&) {
                     return Json::array({std::string(4 << 20, 'x')});
                   }});
  constexpr int kRounds = 8;
  for (int round = 0; round < kRounds; ++round) {
    RunningBridge bridge(sim.url(), kCompany, routes, timing);
    const int platform_closed = 2 * round + 1;
    const int stopped = 2 * round + 2;
    auto frames_on = [&](int connection) {
      int count = 0;
      for (const auto& r : sim.received()) count += r.connection == connection;
      return count;
    };
    ASSERT_TRUE(PlatformSim::wait_until([&] { return frames_on(platform_closed) >= 5; })) << round;
    sim.close_connection(1000);
    ASSERT_TRUE(PlatformSim::wait_until([&] { return frames_on(stopped) >= 5; })) << round;
    sim.send_request(round, "test/large");
    std::this_thread::sleep_for(std::chrono::milliseconds(round));
    EXPECT_TRUE(bridge.stop()) << round;
  }
  EXPECT_TRUE(PlatformSim::wait_until([&] { return sim.open_connections() == 0; }));
  EXPECT_EQ(sim.connections(), 2 * kRounds);
  for (const auto& r : sim.received()) {
    ASSERT_TRUE(r.message.is_object()) << r.raw.substr(0, 200);
    const std::string type = r.message.value("type", "");
    EXPECT_TRUE(type == "heartbeat" || type == "response") << r.raw.substr(0, 200);
  }
}

}  // namespace
}  // namespace bridge::test
