// A transaction that meets another writer's lock waits for its commit, for a
// bounded time, as SQL Server does.

#include <chrono>
#include <future>
#include <thread>

#include "tests/support/temp_dir.hpp"
#include "tests/testing/sqlserver_standin/driver/driver_fixture.hpp"

namespace standin::test {
namespace {

using bridge::test::ScopedEnv;
using Clock = std::chrono::steady_clock;

class LocksTest : public DriverTest {
 protected:
  void SetUp() override {
    cs_ = make_database("Sage", {"CREATE TABLE L (doc NVARCHAR(10) NOT NULL, ligne INT NOT NULL)",
                                 "CREATE UNIQUE INDEX IL ON L (doc, ligne)",
                                 "CREATE TABLE H (doc NVARCHAR(10) NOT NULL)",
                                 "INSERT INTO H (doc) VALUES ('FA1')"});
  }

  // The line write of a document: a plain read, the highest line under update
  // locks held to the commit, the insert. Returns the highest line it read.
  static std::string begin_line(const Connection& c) {
    EXPECT_EQ(query(c, "SELECT COUNT(*) FROM H WHERE doc = ?", {"FA1"})[0][0], "1");
    std::string max = *query(c,
                             "SELECT ISNULL(MAX(ligne), 0) FROM L WITH (UPDLOCK, HOLDLOCK) "
                             "WHERE doc = ?",
                             {"FA1"})[0][0];
    run(c, "INSERT INTO L (doc, ligne) VALUES (?, ? + 1000)", {"FA1", max});
    return max;
  }

  std::string cs_;
};

TEST_F(LocksTest, TwoWritersOfOneDocumentBothSucceed) {
  Connection first, second;
  ASSERT_TRUE(SQL_SUCCEEDED(first.connect(cs_)));
  ASSERT_TRUE(SQL_SUCCEEDED(second.connect(cs_)));
  first.set_autocommit(false);
  second.set_autocommit(false);
  EXPECT_EQ(begin_line(first), "0");
  // The second writer starts while the first holds its locks: its locked read
  // waits for the first commit, then sees the first writer's line.
  auto other = std::async(std::launch::async, [&] {
    std::string max = begin_line(second);
    EXPECT_EQ(second.end_transaction(true), SQL_SUCCESS) << second.diag().message;
    return max;
  });
  EXPECT_EQ(other.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
  ASSERT_EQ(first.end_transaction(true), SQL_SUCCESS) << first.diag().message;
  EXPECT_EQ(other.get(), "1000");
  EXPECT_EQ(query(first, "SELECT ligne FROM L ORDER BY ligne"),
            (std::vector<Row>{{"1000"}, {"2000"}}));
  first.end_transaction(true);
}

TEST_F(LocksTest, WaitIsBoundedByTheConfiguredTimeout) {
  const ScopedEnv timeout("SQLSERVER_STANDIN_LOCK_TIMEOUT_MS", "50");
  Connection holder, writer, reader;
  ASSERT_TRUE(SQL_SUCCEEDED(holder.connect(cs_)));
  ASSERT_TRUE(SQL_SUCCEEDED(writer.connect(cs_)));
  ASSERT_TRUE(SQL_SUCCEEDED(reader.connect(cs_)));
  holder.set_autocommit(false);
  run(holder, "INSERT INTO L (doc, ligne) VALUES ('FA1', 1000)");

  // Plain reads never wait; they see what is committed.
  reader.set_autocommit(false);
  EXPECT_EQ(query(reader, "SELECT COUNT(*) FROM L")[0][0], "0");

  const std::string timed_out =
      "[Microsoft][ODBC Driver 18 for SQL Server][SQL Server]Lock request time out period "
      "exceeded.";
  writer.set_autocommit(false);
  const char* blocked[] = {
      "SELECT MAX(ligne) FROM L WITH (UPDLOCK, HOLDLOCK) WHERE doc = 'FA1'",
      "INSERT INTO L (doc, ligne) VALUES ('FA1', 2000)",
      "UPDATE H SET doc = 'FA2'",
  };
  for (const char* sql : blocked) {
    Statement stmt(writer);
    const auto start = Clock::now();
    EXPECT_EQ(stmt.execute(sql), SQL_ERROR) << sql;
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(50)) << sql;
    EXPECT_EQ(stmt.diag().native, 1222) << sql;
    EXPECT_EQ(stmt.diag().sqlstate, "HYT00") << sql;
    EXPECT_EQ(stmt.diag().message, timed_out) << sql;
  }
  // After the holder's commit the same transaction goes on.
  ASSERT_EQ(holder.end_transaction(true), SQL_SUCCESS);
  run(writer, "INSERT INTO L (doc, ligne) VALUES ('FA1', 2000)");
  ASSERT_EQ(writer.end_transaction(true), SQL_SUCCESS);
  EXPECT_EQ(query(holder, "SELECT COUNT(*) FROM L")[0][0], "2");
  holder.end_transaction(true);
  reader.end_transaction(true);
}

}  // namespace
}  // namespace standin::test
