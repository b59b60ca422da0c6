#include "replication/replication_loop.hpp"
#include "runtime/session/bridge_websocket_client.hpp"
#include "tests/replication/replication_fixture.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_future.hpp>

#include <atomic>
#include <future>
#include <thread>

namespace bridge::replication::test {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;

constexpr auto kPatience = 30s;  // a broken stop shows as a timeout, not a hung test

// The event loop of a client, driven on its own thread until no work is left.
class EventLoop {
 public:
  ~EventLoop() {
    if (thread_.joinable()) thread_.join();
  }
  void start() {
    thread_ = std::thread([this] { io_.run(); });
  }
  // True when the loop ran out of work (every task ended) within `timeout`.
  bool finished(std::chrono::milliseconds timeout = kPatience) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!io_.stopped()) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(2ms);
    }
    return true;
  }
  boost::asio::io_context& io() { return io_; }

 private:
  boost::asio::io_context io_;
  std::thread thread_;
};

// Waits until `ready` holds, polling (the cycle runs on another thread).
template <typename F>
bool eventually(F ready) {
  const auto end = std::chrono::steady_clock::now() + kPatience;
  while (!ready()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

void fill(standin::TestOdbcConnection& c, const std::string& table, int count) {
  c.execute("CREATE TABLE dbo." + table + " (id INT NOT NULL, label VARCHAR(20) NULL)");
  for (int first = 1; first <= count; first += 500) {
    std::string sql = "INSERT INTO dbo." + table + " (id, label) VALUES ";
    for (int i = first; i < std::min(first + 500, count + 1); ++i)
      sql += (i == first ? "(" : ", (") + std::to_string(i) + ", 'v1')";
    c.execute(sql);
  }
}

TEST_F(ReplicationTest, AStopDuringACycleEndsItAtOnceAndKeepsTheReplica) {
  auto sage = source();
  fill(*sage, "F_ARTICLE", 2500);
  fill(*sage, "F_DEPOT", 2);
  const ClientSettings config = settings({{"tables", {"F_ARTICLE", "F_DEPOT"}}});
  ASSERT_EQ(Replicator(settings({{"tables", {"F_ARTICLE"}}})).replicate_once()["success"], true);
  sage->execute("UPDATE dbo.F_ARTICLE SET label = 'v2'");

  EventLoop events;
  boost::asio::thread_pool workers(2);
  std::unique_ptr<ReplicationLoop> loop;
  std::atomic<int> blocks{0};
  ReplicationOptions options;
  options.interval = 1h;
  options.hooks.after_block = [&](sql::Connection&, const std::string&, std::int64_t) {
    if (++blocks == 1) loop->stop();
  };
  loop = std::make_unique<ReplicationLoop>(
      SessionTaskContext{events.io().get_executor(), workers, config}, options);
  events.start();
  ASSERT_TRUE(events.finished());
  workers.join();

  EXPECT_EQ(blocks, 1);
  const Json summary = loop->last_summary();
  EXPECT_EQ(summary["success"], false);
  EXPECT_THAT(summary["error"].get<std::string>(), HasSubstr("arret du bridge demande"));
  auto target = replica();
  EXPECT_EQ(target->query("SELECT COUNT(*) FROM dbo.F_ARTICLE WHERE label = 'v1'")[0][0], "2500");
  EXPECT_TRUE(target->query("SELECT name FROM sys.tables WHERE name = 'F_DEPOT'").empty());
  EXPECT_TRUE(logged("[REPL] Cycle en erreur: replication interrompue: arret du bridge demande"));
}

TEST_F(ReplicationTest, TheLoopRunsACycleAtOnceAndItsPauseEndsAtTheStop) {
  fill(*source(), "F_DEPOT", 2);
  const ClientSettings config = settings({{"tables", {"F_DEPOT"}}});
  EventLoop events;
  boost::asio::thread_pool workers(2);
  ReplicationOptions options;
  options.interval = 1h;
  ReplicationLoop loop(SessionTaskContext{events.io().get_executor(), workers, config}, options);
  events.start();
  ASSERT_TRUE(eventually([&] { return !loop.last_summary().is_null(); }));
  EXPECT_TRUE(eventually([&] { return logged("[REPL] Cycle termine - tables=1 rows=2"); }));
  loop.stop();
  EXPECT_TRUE(events.finished());  // the hour-long pause did not hold the stop
}

TEST_F(ReplicationTest, CyclesOfTwoClientsNeverOverlap) {
  fill(*source(), "F_ARTICLE", 2500);
  const ClientSettings config = settings({{"tables", {"F_ARTICLE"}}});
  EventLoop events;
  boost::asio::thread_pool workers(4);
  std::atomic<int> inside{0};
  std::atomic<int> most{0};
  ReplicationOptions options;
  options.interval = 1h;
  // A slow first block leaves the other client every chance to start its cycle.
  options.hooks.after_block = [&](sql::Connection&, const std::string&, std::int64_t copied) {
    if (copied == 1000) {
      most = std::max(most.load(), ++inside);
      std::this_thread::sleep_for(50ms);
      --inside;
    }
  };
  ReplicationLoop first(SessionTaskContext{events.io().get_executor(), workers, config}, options);
  ReplicationLoop second(SessionTaskContext{events.io().get_executor(), workers, config}, options);
  events.start();
  ASSERT_TRUE(eventually(
      [&] { return !first.last_summary().is_null() && !second.last_summary().is_null(); }));
  first.stop();
  second.stop();
  ASSERT_TRUE(events.finished());
  EXPECT_EQ(most, 1);
  const Json a = first.last_summary();
  const Json b = second.last_summary();
  EXPECT_EQ(a["success"], true);
  EXPECT_EQ(b["success"], true);
  const auto text = [](const Json& j, const char* key) { return j[key].get<std::string>(); };
  EXPECT_TRUE(text(b, "started_at") >= text(a, "finished_at") ||
              text(a, "started_at") >= text(b, "finished_at"))
      << a.dump() << "\n"
      << b.dump();
}

// The session loop starts the loop once per client, whether or not the
// platform answers, and its stop ends it.
TEST_F(ReplicationTest, TheSessionLoopStartsReplicationOnceAndStopsIt) {
  fill(*source(), "F_DEPOT", 2);
  const ClientSettings config = settings({{"tables", {"F_DEPOT"}}, {"interval_seconds", 45}});
  EventLoop events;
  std::atomic<int> started{0};
  ReplicationOptions options;
  options.interval = 1h;
  const SessionTaskFactory real = replication_task_factory(options);
  BridgeWebSocketClient::Options client_options;
  client_options.timing.reconnect_delay = 5ms;
  client_options.replication = [&](const SessionTaskContext& context) {
    ++started;
    return real(context);
  };
  // Nothing listens on port 1: every connection attempt fails.
  BridgeWebSocketClient client("ws://127.0.0.1:1", "42", "key", {}, config, client_options);
  auto done = boost::asio::co_spawn(events.io(), client.run_forever(), boost::asio::use_future);
  events.start();
  EXPECT_TRUE(eventually([&] { return logged("[REPL] Cycle termine - tables=1 rows=2"); }));
  EXPECT_TRUE(eventually([&] { return logged("Reconnexion dans 5 secondes..."); }));
  client.request_stop();
  EXPECT_TRUE(events.finished());
  done.get();
  EXPECT_EQ(started, 1);
  EXPECT_TRUE(logged("[REPL] Replication locale activee toutes les 45s"));
  EXPECT_EQ(replica()->query("SELECT COUNT(*) FROM dbo.F_DEPOT")[0][0], "2");
}

}  // namespace
}  // namespace bridge::replication::test
