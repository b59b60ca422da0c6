#include "tests/testing/sqlserver_standin/driver/driver_fixture.hpp"

namespace standin::test {
namespace {

class TransactionsTest : public DriverTest {
 protected:
  void SetUp() override { cs_ = make_database("Sage", {"CREATE TABLE T (n INT)"}); }
  std::string count(const Connection& c) { return *query(c, "SELECT COUNT(*) FROM T")[0][0]; }
  std::string cs_;
};

TEST_F(TransactionsTest, ManualCommitRollsBackAndCommits) {
  Connection writer, reader;
  ASSERT_TRUE(SQL_SUCCEEDED(writer.connect(cs_)));
  ASSERT_TRUE(SQL_SUCCEEDED(reader.connect(cs_)));
  ASSERT_EQ(writer.set_autocommit(false), SQL_SUCCESS);
  SQLULEN autocommit = 99;
  SQLGetConnectAttr(writer.handle(), SQL_ATTR_AUTOCOMMIT, &autocommit, 0, nullptr);
  EXPECT_EQ(autocommit, static_cast<SQLULEN>(SQL_AUTOCOMMIT_OFF));

  run(writer, "INSERT INTO T (n) VALUES (1)");
  run(writer, "INSERT INTO T (n) VALUES (2)");
  EXPECT_EQ(count(writer), "2");
  EXPECT_EQ(count(reader), "0");  // not committed yet
  ASSERT_EQ(writer.end_transaction(false), SQL_SUCCESS);
  EXPECT_EQ(count(reader), "0");

  run(writer, "INSERT INTO T (n) VALUES (3)");
  ASSERT_EQ(writer.end_transaction(true), SQL_SUCCESS);
  EXPECT_EQ(count(reader), "1");
  ASSERT_EQ(writer.end_transaction(true), SQL_SUCCESS);  // nothing open: still fine
  EXPECT_EQ(writer.disconnect(), SQL_SUCCESS);
}

TEST_F(TransactionsTest, DisconnectWithAnOpenTransactionIsRefused) {
  Connection writer;
  ASSERT_TRUE(SQL_SUCCEEDED(writer.connect(cs_)));
  writer.set_autocommit(false);
  run(writer, "INSERT INTO T (n) VALUES (1)");
  EXPECT_EQ(writer.disconnect(), SQL_ERROR);
  EXPECT_EQ(writer.diag().sqlstate, "25000");
  EXPECT_EQ(writer.diag().message,
            "[Microsoft][ODBC Driver 18 for SQL Server]Invalid transaction state");
  ASSERT_EQ(writer.end_transaction(false), SQL_SUCCESS);
  EXPECT_EQ(writer.disconnect(), SQL_SUCCESS);

  // Switching auto-commit back on commits what is open, as ODBC requires.
  Connection other;
  ASSERT_TRUE(SQL_SUCCEEDED(other.connect(cs_)));
  other.set_autocommit(false);
  run(other, "INSERT INTO T (n) VALUES (5)");
  ASSERT_EQ(other.set_autocommit(true), SQL_SUCCESS);
  EXPECT_EQ(other.disconnect(), SQL_SUCCESS);
  Connection reader;
  ASSERT_TRUE(SQL_SUCCEEDED(reader.connect(cs_)));
  EXPECT_EQ(count(reader), "1");
}

}  // namespace
}  // namespace standin::test
