#include "tests/support/temp_dir.hpp"
#include "tests/testing/sqlserver_standin/driver/driver_fixture.hpp"

namespace standin::test {
namespace {

using bridge::test::ScopedEnv;

const char* kInjected =
    "[Microsoft][ODBC Driver 18 for SQL Server][SQL Server]Stand-in: échec injecté";

class FaultsTest : public DriverTest {
 protected:
  void SetUp() override {
    cs_ = make_database(
        "Sage", {"CREATE TABLE P (piece VARCHAR(13))", "CREATE UNIQUE INDEX [UK_P] ON P (piece)",
                 "INSERT INTO P (piece) VALUES ('FA001')"});
  }
  std::string cs_;
};

TEST_F(FaultsTest, NthStatementOfTheProcessFails) {
  ScopedEnv fail("SQLSERVER_STANDIN_FAIL_AT", "3");
  Connection a, b;
  ASSERT_TRUE(SQL_SUCCEEDED(a.connect(cs_)));
  ASSERT_TRUE(SQL_SUCCEEDED(b.connect(cs_)));
  // Statements count across connections: a, b, then a's second fails.
  EXPECT_EQ(query(a, "SELECT COUNT(*) FROM P")[0][0], "1");
  EXPECT_EQ(query(b, "SELECT COUNT(*) FROM P")[0][0], "1");
  Statement third(a);
  EXPECT_EQ(third.execute("INSERT INTO P (piece) VALUES ('FA002')"), SQL_ERROR);
  EXPECT_EQ(third.diag().native, 50001);
  EXPECT_EQ(third.diag().message, kInjected);
  EXPECT_EQ(query(b, "SELECT COUNT(*) FROM P")[0][0], "1");  // fourth: runs, nothing was written

  // A new connection with the same variable does not re-arm the plan.
  Connection c;
  ASSERT_TRUE(SQL_SUCCEEDED(c.connect(cs_)));
  EXPECT_EQ(query(c, "SELECT COUNT(*) FROM P")[0][0], "1");
}

TEST_F(FaultsTest, ConnectionKeyCountsThatConnectionOnly) {
  Connection a;
  ASSERT_TRUE(SQL_SUCCEEDED(a.connect(cs_ + "StandinFailAt=2;")));
  EXPECT_EQ(query(a, "SELECT COUNT(*) FROM P").size(), 1u);
  Statement second(a);
  EXPECT_EQ(second.execute("SELECT COUNT(*) FROM P"), SQL_ERROR);
  EXPECT_EQ(second.diag().native, 50001);
  EXPECT_EQ(query(a, "SELECT COUNT(*) FROM P").size(), 1u);
}

TEST_F(FaultsTest, CommitFailsOnceAndRollsBack) {
  ScopedEnv fail("SQLSERVER_STANDIN_FAIL_COMMIT", "1");
  Connection a;
  ASSERT_TRUE(SQL_SUCCEEDED(a.connect(cs_)));
  a.set_autocommit(false);
  run(a, "INSERT INTO P (piece) VALUES ('FA002')");
  EXPECT_EQ(a.end_transaction(true), SQL_ERROR);
  EXPECT_EQ(a.diag().native, 50001);
  EXPECT_EQ(a.diag().message, kInjected);
  EXPECT_EQ(query(a, "SELECT COUNT(*) FROM P")[0][0], "1");
  run(a, "INSERT INTO P (piece) VALUES ('FA002')");
  EXPECT_EQ(a.end_transaction(true), SQL_SUCCESS);
  EXPECT_EQ(query(a, "SELECT COUNT(*) FROM P")[0][0], "2");
  a.end_transaction(true);
}

TEST_F(FaultsTest, HookRunsAnotherWriterBeforeTheNthStatement) {
  ScopedEnv at("SQLSERVER_STANDIN_HOOK_AT", "2");
  ScopedEnv sql("SQLSERVER_STANDIN_HOOK_SQL", "INSERT INTO P (piece) VALUES ('FA002')");
  Connection a;
  ASSERT_TRUE(SQL_SUCCEEDED(a.connect(cs_)));
  a.set_autocommit(false);
  // The numbering reads the last piece, another writer takes the next one,
  // and the insert meets the unique index.
  EXPECT_EQ(query(a, "SELECT MAX(piece) FROM P")[0][0], "FA001");
  Statement insert(a);
  EXPECT_EQ(insert.execute("INSERT INTO P (piece) VALUES ('FA002')"), SQL_ERROR);
  EXPECT_EQ(insert.diag().native, 2601);
  EXPECT_EQ(query(a, "SELECT MAX(piece) FROM P")[0][0], "FA002");
  run(a, "INSERT INTO P (piece) VALUES ('FA003')");
  EXPECT_EQ(a.end_transaction(true), SQL_SUCCESS);
  EXPECT_EQ(query(a, "SELECT COUNT(*) FROM P")[0][0], "3");
  a.end_transaction(true);
}

}  // namespace
}  // namespace standin::test
