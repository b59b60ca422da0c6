#include "runtime/core/log.hpp"

#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

namespace bridge {
namespace {

TEST(Log, FileRotatesAndKeepsEveryLineOnceClosed) {
  const test::TempDir dir;
  log::set_stderr_enabled(false);
  ASSERT_TRUE(log::open_file(dir.path() / "logs", 400, 2));
  for (int i = 0; i < 30; ++i) log::info("ligne {:02}", i);
  log::close_file();
  log::set_stderr_enabled(true);

  const auto current = test::read_file(dir / "logs/bridge.log");
  const auto previous = test::read_file(dir / "logs/bridge.log.1");
  EXPECT_NE(current.find("ligne 29"), std::string::npos);
  EXPECT_FALSE(previous.empty());
  EXPECT_LE(current.size(), 400U);
  EXPECT_TRUE(std::filesystem::exists(dir / "logs/bridge.log.2"));
  EXPECT_FALSE(std::filesystem::exists(dir / "logs/bridge.log.3"));
  // The newest lines are in order across the files kept.
  const auto joined = test::read_file(dir / "logs/bridge.log.1") + current;
  EXPECT_LT(joined.find("ligne 27"), joined.find("ligne 28"));
}

TEST(Log, SecretsAndLevelsReachSinksAsFiltered) {
  const log::Capture capture;
  log::add_secret("s3cr3t-cle");
  log::set_stderr_enabled(false);
  log::set_min_level(log::Level::Info);
  log::debug("invisible");
  log::warning("clé s3cr3t-cle refusée");
  log::set_min_level(log::Level::Debug);
  log::set_stderr_enabled(true);
  EXPECT_FALSE(capture.contains("invisible"));
  EXPECT_TRUE(capture.contains("WARNING: clé *** refusée"));
  EXPECT_FALSE(capture.contains("s3cr3t-cle"));
}

TEST(Log, AFolderThatCannotBeCreatedIsReported) {
  const test::TempDir dir;
  const auto blocker = dir.write("fichier", "x");
  EXPECT_FALSE(log::open_file(blocker / "logs"));
}

}  // namespace
}  // namespace bridge
