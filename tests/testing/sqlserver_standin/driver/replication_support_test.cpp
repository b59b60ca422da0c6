// What the replication needs of the stand-in: server names through aliases,
// the catalogue of its column types, renames, failed parameter sets and
// statement cancel.

#include <atomic>
#include <filesystem>
#include <thread>

#include "tests/support/temp_dir.hpp"
#include "tests/testing/sqlserver_standin/driver/driver_fixture.hpp"

namespace standin::test {
namespace {

using bridge::test::ScopedEnv;

class ReplicationSupportTest : public DriverTest {
 protected:
  void SetUp() override {
    cs_ = make_database("Sage", {"CREATE TABLE P (id INT NOT NULL, piece VARCHAR(13) NULL)"});
  }
  std::string cs_;
};

TEST_F(ReplicationSupportTest, ServersNameThemselvesThroughTheirAliases) {
  // env_.server() is "localhost", which "." names too; 10.0.0.5 is a link to it.
  std::filesystem::create_directory_symlink(env_.server_dir(env_.server()),
                                            env_.server_dir("10.0.0.5"));
  for (const std::string server : {"localhost", ".", "10.0.0.5"}) {
    Connection c;
    ASSERT_TRUE(SQL_SUCCEEDED(c.connect("DRIVER={" + env_.driver_names().front() +
                                        "};SERVER=" + server + ";DATABASE=sage;")))
        << server << ": " << c.diag().message;
    EXPECT_EQ(query(c, "SELECT @@SERVERNAME AS s, DB_NAME() AS d"),
              (std::vector<Row>{{"localhost", "Sage"}}))
        << server;
  }
  Connection c;
  ASSERT_TRUE(SQL_SUCCEEDED(c.connect(cs_)));
  Statement s(c);
  EXPECT_EQ(s.execute("SELECT DB_NAME(1)"), SQL_ERROR);
  EXPECT_EQ(s.diag().native, 50000);
}

TEST_F(ReplicationSupportTest, TheCatalogueReportsTypesAsSqlServerDoes) {
  Connection c;
  ASSERT_TRUE(SQL_SUCCEEDED(c.connect(cs_)));
  run(c, R"(CREATE TABLE T (a VARBINARY(MAX) NULL, b BINARY(4) NULL, v ROWVERSION,
      d DATETIME2(3) NULL, t TIME NULL, o DATETIMEOFFSET(2) NULL, g UNIQUEIDENTIFIER NULL,
      x TEXT NULL, n NTEXT NULL, m NVARCHAR(MAX) NULL, s SMALLDATETIME NULL, y TINYINT NULL))");
  EXPECT_EQ(
      query(c,
            "SELECT COLUMN_NAME, DATA_TYPE, CHARACTER_MAXIMUM_LENGTH, NUMERIC_PRECISION, "
            "DATETIME_PRECISION, IS_NULLABLE FROM INFORMATION_SCHEMA.COLUMNS "
            "WHERE TABLE_SCHEMA = 'dbo' AND TABLE_NAME = 'T' ORDER BY ORDINAL_POSITION"),
      (std::vector<Row>{{"a", "varbinary", "-1", std::nullopt, std::nullopt, "YES"},
                        {"b", "binary", "4", std::nullopt, std::nullopt, "YES"},
                        {"v", "timestamp", std::nullopt, std::nullopt, std::nullopt, "NO"},
                        {"d", "datetime2", std::nullopt, std::nullopt, "3", "YES"},
                        {"t", "time", std::nullopt, std::nullopt, "7", "YES"},
                        {"o", "datetimeoffset", std::nullopt, std::nullopt, "2", "YES"},
                        {"g", "uniqueidentifier", std::nullopt, std::nullopt, std::nullopt, "YES"},
                        {"x", "text", "2147483647", std::nullopt, std::nullopt, "YES"},
                        {"n", "ntext", "1073741823", std::nullopt, std::nullopt, "YES"},
                        {"m", "nvarchar", "-1", std::nullopt, std::nullopt, "YES"},
                        {"s", "smalldatetime", std::nullopt, std::nullopt, "0", "YES"},
                        {"y", "tinyint", std::nullopt, "3", std::nullopt, "YES"}}));
  // Row versions fill themselves, growing, and are described as binary.
  run(c, "INSERT INTO T (y) VALUES (1)");
  run(c, "INSERT INTO T (y) VALUES (2)");
  const auto versions = query(c, "SELECT v FROM T ORDER BY y");
  ASSERT_EQ(versions.size(), 2U);
  Statement s(c);
  ASSERT_TRUE(SQL_SUCCEEDED(s.execute("SELECT v FROM T")));
  SQLSMALLINT type = 0;
  SQLULEN size = 0;
  ASSERT_TRUE(SQL_SUCCEEDED(
      SQLDescribeCol(s.handle(), 1, nullptr, 0, nullptr, &type, &size, nullptr, nullptr)));
  EXPECT_EQ(type, SQL_VARBINARY);
  EXPECT_EQ(size, 8U);
}

TEST_F(ReplicationSupportTest, RenamesATableWithinItsTransaction) {
  Connection c;
  ASSERT_TRUE(SQL_SUCCEEDED(c.connect(cs_)));
  run(c, "CREATE TABLE [P__new] (id INT NULL)");
  Statement taken(c);
  EXPECT_EQ(taken.execute("EXEC sp_rename N'dbo.P__new', N'P'"), SQL_ERROR);
  EXPECT_EQ(taken.diag().native, 15335);
  Statement missing(c);
  EXPECT_EQ(missing.execute("EXEC sp_rename N'[dbo].[absente]', N'Q'"), SQL_ERROR);
  EXPECT_EQ(missing.diag().native, 15248);

  ASSERT_TRUE(SQL_SUCCEEDED(c.set_autocommit(false)));
  run(c, "DROP TABLE dbo.P");
  run(c, "EXEC sp_rename N'[dbo].[P__new]', N'P'");
  ASSERT_TRUE(SQL_SUCCEEDED(c.end_transaction(false)));
  EXPECT_EQ(query(c, "SELECT name FROM sys.tables ORDER BY name"),
            (std::vector<Row>{{"P"}, {"P__new"}}));
  run(c, "DROP TABLE dbo.P");
  run(c, "EXEC sp_rename N'[dbo].[P__new]', N'P'");
  ASSERT_TRUE(SQL_SUCCEEDED(c.end_transaction(true)));
  EXPECT_EQ(query(c, "SELECT name FROM sys.tables"), (std::vector<Row>{{"P"}}));
  EXPECT_EQ(query(c, "SELECT COLUMN_NAME FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = 'P'"),
            (std::vector<Row>{{"id"}}));
}

// An array of `count` ids bound column-wise to "INSERT INTO P (id) VALUES (?)".
struct IdArray {
  explicit IdArray(size_t count) : ids(count), status(count, 0) {
    for (size_t i = 0; i < count; ++i) ids[i] = static_cast<SQLBIGINT>(i + 1);
  }
  SQLRETURN execute(const Statement& s) {
    SQLHSTMT h = s.handle();
    SQLSetStmtAttr(h, SQL_ATTR_PARAM_BIND_TYPE,
                   reinterpret_cast<SQLPOINTER>(SQL_PARAM_BIND_BY_COLUMN), 0);
    SQLSetStmtAttr(h, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(ids.size()), 0);
    SQLSetStmtAttr(h, SQL_ATTR_PARAM_STATUS_PTR, status.data(), 0);
    SQLSetStmtAttr(h, SQL_ATTR_PARAMS_PROCESSED_PTR, &processed, 0);
    SQLBindParameter(h, 1, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_INTEGER, 0, 0, ids.data(), 0,
                     nullptr);
    const std::string sql = "INSERT INTO P (id) VALUES (?)";
    return SQLExecDirect(h, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS);
  }
  std::vector<SQLBIGINT> ids;
  std::vector<SQLUSMALLINT> status;
  SQLULEN processed = 0;
};

TEST_F(ReplicationSupportTest, AFailedParameterSetIsReportedInTheStatusArray) {
  ScopedEnv fail("SQLSERVER_STANDIN_FAIL_ROW", "3");
  Connection c;
  ASSERT_TRUE(SQL_SUCCEEDED(c.connect(cs_)));
  Statement s(c);
  IdArray five(5);
  EXPECT_EQ(five.execute(s), SQL_SUCCESS_WITH_INFO);
  EXPECT_EQ(five.processed, 5U);
  EXPECT_EQ(five.status,
            (std::vector<SQLUSMALLINT>{SQL_PARAM_SUCCESS, SQL_PARAM_SUCCESS, SQL_PARAM_ERROR,
                                       SQL_PARAM_SUCCESS, SQL_PARAM_SUCCESS}));
  EXPECT_EQ(s.diag().native, 50001);
  EXPECT_EQ(query(c, "SELECT id FROM P ORDER BY id"),
            (std::vector<Row>{{"1"}, {"2"}, {"4"}, {"5"}}));
}

TEST_F(ReplicationSupportTest, CancelStopsAStatementRunningOnAnotherThread) {
  Connection c;
  ASSERT_TRUE(SQL_SUCCEEDED(c.connect(cs_)));
  Statement s(c);
  IdArray many(200000);
  std::atomic<bool> done{false};
  std::thread canceller([&] {
    // The driver counts the sets it has run: cancel once it is under way.
    while (!done && std::atomic_ref<SQLULEN>(many.processed).load() == 0) std::this_thread::yield();
    SQLCancel(s.handle());
  });
  const SQLRETURN rc = many.execute(s);
  done = true;
  canceller.join();
  EXPECT_EQ(rc, SQL_ERROR);
  EXPECT_EQ(s.diag().sqlstate, "HY008");
  EXPECT_LT(many.processed, 200000U);

  // An idle statement: the cancel closes its cursor and leaves it usable.
  Statement idle(c);
  ASSERT_TRUE(SQL_SUCCEEDED(idle.execute("SELECT 1")));
  EXPECT_EQ(SQLCancel(idle.handle()), SQL_SUCCESS);
  // In auto-commit the sets run before the cancel stay, as with one statement each.
  EXPECT_EQ(query(c, "SELECT COUNT(*) FROM P")[0][0], std::to_string(many.processed));
  EXPECT_TRUE(SQL_SUCCEEDED(idle.execute("SELECT 1")));
}

}  // namespace
}  // namespace standin::test
