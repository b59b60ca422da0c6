// The FNE error log on a real SQLite file in a temporary folder.
#include "fne/fne_error_log.hpp"
#include "local_modules/sqlite_db.hpp"
#include "runtime/core/log.hpp"
#include "runtime/core/values.hpp"
#include "runtime/platform/platform.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace bridge::fne {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::system_clock;

class FneErrorLogTest : public ::testing::Test {
 protected:
  void SetUp() override { log::set_stderr_enabled(false); }
  void TearDown() override { log::set_stderr_enabled(true); }

  std::int64_t add(const std::string& piece, const std::string& message,
                   const std::string& type = "api") {
    ErrorEntry entry;
    entry.error_type = type;
    entry.error_message = message;
    entry.do_piece = piece;
    return journal.log_error(entry);
  }
  // Places an entry at a given local time.
  void age(std::int64_t id, Clock::duration ago, const char* column = "timestamp") {
    ASSERT_TRUE(journal.update_error(id, Json{{column, iso_timestamp(Clock::now() - ago)}}));
  }

  test::TempDir dir;
  FneErrorLog journal{dir / "fne" / "fne_data.db"};
};

TEST_F(FneErrorLogTest, AnEntryReadsBackWithItsDefaults) {
  ErrorEntry entry;
  entry.error_type = "api";
  entry.error_message = "Validation DGI échouée";
  entry.do_piece = "FA00012";
  entry.certification_id = 99;  // the foreign key is declared only
  entry.context_data = Json::object();
  const std::int64_t empty_context = journal.log_error(entry);
  entry.context_data = Json{{"client", "Société Générale d'Éburnie"}};
  const std::int64_t accented = journal.log_error(entry);

  const Json row = journal.get_error(empty_context);
  ASSERT_TRUE(row.is_object());
  EXPECT_TRUE(row["context_data"].is_null());
  EXPECT_EQ(row["resolution_status"], "unresolved");
  EXPECT_EQ(row["error_level"], "error");
  EXPECT_EQ(row["certification_id"], 99);
  const std::string created = row["created_at"];  // SQLite's UTC text
  ASSERT_EQ(created.size(), 19U);
  EXPECT_EQ(created[10], ' ');
  EXPECT_EQ(row["timestamp"].get<std::string>()[10], 'T');  // local ISO time
  EXPECT_EQ(journal.get_error(accented)["context_data"],
            R"({"client":"Société Générale d'Éburnie"})");
  EXPECT_TRUE(journal.get_error(12345).is_null());
}

TEST_F(FneErrorLogTest, ListingsFilterAndSortNewestFirst) {
  const auto a = add("FA001", "un", "api");
  const auto b = add("FA002", "deux", "validation");
  const auto c = add("FA001", "trois", "api");
  ASSERT_TRUE(journal.update_error(a, Json{{"timestamp", "2025-01-30T10:00:00"}}));
  ASSERT_TRUE(journal.update_error(b, Json{{"timestamp", "2025-01-31T09:00:00"}}));
  ASSERT_TRUE(journal.update_error(c, Json{{"timestamp", "2025-02-01T08:00:00"}}));

  const auto ids = [](const Json& rows) {
    std::vector<std::int64_t> out;
    for (const Json& row : rows) out.push_back(row["id"]);
    return out;
  };
  EXPECT_EQ(ids(journal.get_errors()), (std::vector<std::int64_t>{c, b, a}));
  EXPECT_EQ(ids(journal.get_errors_by_piece("FA001")), (std::vector<std::int64_t>{c, a}));
  ErrorFilter filter;
  filter.error_type = "api";
  filter.date_from = "2025-01-30";
  filter.date_to = "2025-01-31";  // a bare date ends before that day's entries
  EXPECT_EQ(ids(journal.get_errors(filter)), (std::vector<std::int64_t>{a}));
  filter = ErrorFilter{};
  filter.limit = 1;
  filter.offset = 1;
  EXPECT_EQ(ids(journal.get_errors(filter)), (std::vector<std::int64_t>{b}));
  ASSERT_TRUE(journal.ignore_error(b, "awa"));
  EXPECT_EQ(ids(journal.get_unresolved_errors()), (std::vector<std::int64_t>{c, a}));
}

TEST_F(FneErrorLogTest, StatisticsCountTheLastDayInLocalTime) {
  const auto recent = add("FA1", "m", "api");
  const auto old = add("FA2", "m", "api");
  add("FA3", "m", "validation");
  age(recent, 23h);
  age(old, 25h);  // same calendar day as the cut-off, still older than a day
  ASSERT_TRUE(journal.resolve_error(old, "awa"));

  const Json stats = journal.get_error_stats();
  EXPECT_EQ(stats["total_errors"], 3);
  EXPECT_EQ(stats["unresolved_errors"], 2);
  EXPECT_EQ(stats["by_type"].dump(), R"({"api":2,"validation":1})");
  EXPECT_EQ(stats["by_level"], Json({{"error", 3}}));
  EXPECT_EQ(stats["by_status"], Json({{"resolved", 1}, {"unresolved", 2}}));
  EXPECT_EQ(stats["last_24h"], 2);
}

TEST_F(FneErrorLogTest, UpdatesAreCheckedAndResolutionsNoted) {
  const auto id = add("FA1", "m");
  EXPECT_FALSE(journal.update_error(id, Json::object()));
  EXPECT_THROW(journal.update_error(id, Json{{"resolved_by", "x"}, {"colonne", 1}}), BridgeError);
  EXPECT_THROW(journal.update_error(id, Json{{"id", 5}}), BridgeError);
  EXPECT_TRUE(journal.get_error(id)["resolved_by"].is_null());
  EXPECT_FALSE(journal.update_error(4242, Json{{"stage", "x"}}));

  ASSERT_TRUE(journal.ignore_error(id, "awa"));
  Json row = journal.get_error(id);
  EXPECT_EQ(row["resolution_status"], "ignored");
  EXPECT_EQ(row["resolution_notes"], "Ignorée");
  EXPECT_EQ(row["resolved_by"], "awa");
  EXPECT_EQ(row["updated_at"].get<std::string>()[10], 'T');
  ASSERT_TRUE(journal.ignore_error(id, "awa", "doublon"));
  EXPECT_EQ(journal.get_error(id)["resolution_notes"], "Ignorée: doublon");
  ASSERT_TRUE(journal.resolve_error(id, "koné", "renvoyée"));
  row = journal.get_error(id);
  EXPECT_EQ(row["resolution_status"], "resolved");
  EXPECT_EQ(row["resolution_notes"], "renvoyée");
  EXPECT_FALSE(row["resolved_at"].is_null());
}

TEST_F(FneErrorLogTest, PurgeRemovesOnlyLongResolvedEntries) {
  const auto gone = add("FA1", "m");
  const auto kept = add("FA2", "m");
  const auto unresolved = add("FA3", "m");
  const auto ignored = add("FA4", "m");
  ASSERT_TRUE(journal.resolve_error(gone, "a"));
  ASSERT_TRUE(journal.resolve_error(kept, "a"));
  ASSERT_TRUE(journal.ignore_error(ignored, "a"));
  age(gone, 24h * 90 + 1h, "resolved_at");
  age(kept, 24h * 89, "resolved_at");
  age(unresolved, 24h * 400);
  age(ignored, 24h * 400, "resolved_at");

  log::Capture capture;
  EXPECT_EQ(journal.delete_old_errors(90), 1);
  EXPECT_TRUE(journal.get_error(gone).is_null());
  for (const auto id : {kept, unresolved, ignored}) EXPECT_TRUE(journal.get_error(id).is_object());
  EXPECT_TRUE(capture.contains("1 erreur(s) FNE résolue(s) de plus de 90 jours supprimée(s)"));

  EXPECT_TRUE(journal.delete_error(kept));
  EXPECT_FALSE(journal.delete_error(kept));
  EXPECT_EQ(capture.text().find("Erreur FNE " + std::to_string(kept) + " supprimée"),
            capture.text().rfind("Erreur FNE " + std::to_string(kept) + " supprimée"));
}

TEST_F(FneErrorLogTest, SearchIgnoresAsciiCaseAcrossThreeColumns) {
  const auto by_piece = add("FA0042", "rejet");
  const auto by_message = add("BL1", "facture fa0099 refusée");
  ErrorEntry entry;
  entry.error_type = "api";
  entry.error_message = "autre";
  entry.error_details = R"({"piece":"Fa00x"})";
  const auto by_details = journal.log_error(entry);
  add("BL2", "sans rapport");
  std::vector<std::int64_t> found;
  for (const Json& row : journal.search_errors("fa00")) found.push_back(row["id"]);
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::int64_t>{by_piece, by_message, by_details}));
  EXPECT_EQ(journal.search_errors("fa00", 2).size(), 2U);
}

TEST_F(FneErrorLogTest, AWriterWaitsForAnotherConnectionsLock) {
  local::SqliteDb other(journal.db_path(), 0ms);
  other.exec("BEGIN IMMEDIATE");
  std::atomic<bool> done{false};
  std::thread writer([&] {
    add("FA1", "attend son tour");
    done = true;
  });
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(done);  // waiting on the busy timeout, not failed
  other.exec("COMMIT");
  writer.join();
  EXPECT_TRUE(done);
  EXPECT_EQ(journal.get_errors().size(), 1U);
}

TEST_F(FneErrorLogTest, TheSharedJournalIsCreatedOnceBesideTheProgram) {
  platform::Layout layout;
  layout.program_dir = dir / "programme";
  layout.working_dir = dir.path();
  layout.environment = std::map<std::string, std::string>{};
  const platform::ScopedLayout scoped(layout);
  std::vector<std::thread> threads;
  std::vector<FneErrorLog*> seen(4);
  for (std::size_t i = 0; i < seen.size(); ++i) {
    threads.emplace_back([&seen, i] { seen[i] = &get_error_log(); });
  }
  for (auto& thread : threads) thread.join();
  for (FneErrorLog* instance : seen) EXPECT_EQ(instance, seen[0]);
  EXPECT_EQ(seen[0]->db_path(), dir / "programme" / "fne_data.db");
  EXPECT_TRUE(std::filesystem::exists(seen[0]->db_path()));
}

TEST(FneErrorLogPath, TheInstalledProgramUsesTheUserDataFolderSeededFromItsOwnCopy) {
  test::TempDir dir;
  const auto program = dir / "prog";
  std::filesystem::create_directories(program);
  { FneErrorLog seed(program / "fne_data.db"); }
  platform::Layout layout;
  layout.program_dir = program;
  layout.packaged = true;
  layout.environment = std::map<std::string, std::string>{{"APPDATA", (dir / "roaming").string()}};
  const platform::ScopedLayout scoped(layout);
  const auto path = _get_fne_db_path_local();
  EXPECT_EQ(path, dir / "roaming" / "Velquor" / "fne_data.db");
  EXPECT_EQ(std::filesystem::file_size(path), std::filesystem::file_size(program / "fne_data.db"));
}

}  // namespace
}  // namespace bridge::fne
