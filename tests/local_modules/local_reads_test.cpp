#include "routes/all_routes.hpp"
#include "runtime/core/log.hpp"
#include "runtime/dispatch/dispatcher.hpp"

#include <gtest/gtest.h>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>
#include <boost/regex.hpp>

#include <filesystem>
#include <vector>

namespace bridge {
namespace {

namespace asio = boost::asio;
namespace fs = std::filesystem;

// The SQLite files of the sector modules live beside the program.
std::vector<fs::path> databases_beside_program() {
  std::vector<fs::path> found;
  const fs::path program_dir = fs::read_symlink("/proc/self/exe").parent_path();
  for (const auto& entry : fs::recursive_directory_iterator(program_dir)) {
    if (entry.path().extension() == ".db") found.push_back(entry.path());
  }
  return found;
}

TEST(LocalReads, PingAnswersWithoutAnyLocalDatabase) {
  ASSERT_TRUE(databases_beside_program().empty());
  log::set_stderr_enabled(false);

  ClientSettings settings;
  asio::thread_pool workers(1);
  Dispatcher dispatcher(build_route_tables(), settings, workers);
  asio::io_context io;
  auto result =
      asio::co_spawn(io,
                     dispatcher.handle_request(Json{
                         {"type", "request"}, {"request_id", "r1"}, {"endpoint", "local/ping"}}),
                     asio::use_future);
  io.run();
  workers.join();
  log::set_stderr_enabled(true);

  const Json envelope = result.get();
  EXPECT_EQ(envelope["success"], true);
  EXPECT_EQ(envelope["total"], 1);
  ASSERT_EQ(envelope["items"].size(), 1U);
  const Json& row = envelope["items"][0];
  std::vector<std::string> keys;
  for (const auto& [key, value] : row.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"status", "source", "timestamp"}));
  EXPECT_EQ(row["status"], "ok");
  EXPECT_EQ(row["source"], "local_sqlite");
  ASSERT_TRUE(row["timestamp"].is_string());
  EXPECT_TRUE(boost::regex_match(
      row["timestamp"].get<std::string>(),
      boost::regex(R"([0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}(\.[0-9]{6})?)")))
      << row["timestamp"];
  EXPECT_TRUE(databases_beside_program().empty());
}

}  // namespace
}  // namespace bridge
