#include "runtime/core/log.hpp"

#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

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

TEST(Log, LinesHoldNoControlCharacterAndOnlyUtf8) {
  const std::pair<std::string, std::string> cases[] = {
      {"id\n2026-01-01 00:00:00,000 | SUCCESS | faux",
       "id\\n2026-01-01 00:00:00,000 | SUCCESS | faux"},
      {"a\rb\tc", "a\\rb\\tc"},
      {std::string("nul\0x", 5), "nul\\x00x"},
      {"\x1b[31mrouge\x7f", "\\x1b[31mrouge\\x7f"},
      {"\xC2\x85 \xE2\x80\xA8 \xE2\x80\xA9", "\\u0085 \\u2028 \\u2029"},
      {"octet \xFF ici", "octet \xEF\xBF\xBD ici"},
      {"coupé \xC3", "coupé \xEF\xBF\xBD"},
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate is no UTF-8
      {"Société ✅ C:\\chemin", "Société ✅ C:\\chemin"},
  };
  for (const auto& [raw, shown] : cases) EXPECT_EQ(log::printable(raw), shown) << raw;

  const log::Capture capture;
  log::set_stderr_enabled(false);
  log::info("requête {}", "x\ny\xFF");
  log::set_stderr_enabled(true);
  EXPECT_EQ(capture.text(), "INFO: requête x\\ny\xEF\xBF\xBD\n");
}

// The log holds SQL text and values: owner-only, whatever the umask, also
// after a rotation and for a file an older version left readable by all.
TEST(Log, FileIsReadableByItsOwnerOnly) {
  const test::TempDir dir;
  const auto folder = dir.path() / "logs";
  auto mode = [&](const char* name) {
    struct stat info {};
    return ::stat((folder / name).c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
  };
  for (const char* name : {"logs/bridge.log", "logs/bridge.log.2"}) {
    ::chmod(dir.write(name, "ancien\n").c_str(), 0644);
  }
  const mode_t previous = ::umask(0);
  log::set_stderr_enabled(false);
  ASSERT_TRUE(log::open_file(folder, 300, 2));
  EXPECT_EQ(mode("bridge.log"), 0600U);
  EXPECT_EQ(mode("bridge.log.2"), 0600U);
  for (int i = 0; i < 20; ++i) log::info("ligne {:02}", i);
  log::close_file();
  log::set_stderr_enabled(true);
  ::umask(previous);
  for (const char* name : {"bridge.log", "bridge.log.1", "bridge.log.2"}) {
    EXPECT_EQ(mode(name), 0600U) << name;
  }
  EXPECT_NE(test::read_file(folder / "bridge.log").find("ligne 19"), std::string::npos);
}

TEST(Log, AFolderThatCannotBeCreatedIsReported) {
  const test::TempDir dir;
  const auto blocker = dir.write("fichier", "x");
  EXPECT_FALSE(log::open_file(blocker / "logs"));
}

}  // namespace
}  // namespace bridge
