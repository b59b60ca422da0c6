#include <algorithm>
#include <fstream>

#include "tests/testing/sqlserver_standin/driver/driver_fixture.hpp"

namespace standin::test {
namespace {

using ConnectTest = DriverTest;

TEST_F(ConnectTest, MasterCreatesDatabasesAndListsThem) {
  Connection master;
  ASSERT_TRUE(SQL_SUCCEEDED(master.connect(env_.connection_string("master"))))
      << master.diag().message;
  run(master,
      "CREATE DATABASE [Compta] ON PRIMARY (NAME = N'Compta', FILENAME = N'C:\\x.mdf') "
      "LOG ON (NAME = N'Compta_log', FILENAME = N'C:\\x.ldf')");
  run(master, "CREATE DATABASE [Replica]");
  auto rows = query(master, "SELECT name FROM sys.databases WHERE name = ?", {"compta"});
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0], "Compta");
  EXPECT_TRUE(std::filesystem::exists(env_.server_dir("localhost") / "Replica.sqlite"));

  Statement again(master);
  EXPECT_EQ(again.execute("CREATE DATABASE [Compta]"), SQL_ERROR);
  EXPECT_EQ(again.diag().native, 1801);

  // master holds nothing of its own.
  Statement table(master);
  EXPECT_EQ(table.execute("CREATE TABLE T (a INT)"), SQL_ERROR);
  EXPECT_EQ(table.diag().sqlstate, "42000");
  EXPECT_EQ(table.diag().native, 50000);

  Connection compta;
  EXPECT_TRUE(SQL_SUCCEEDED(compta.connect(env_.connection_string("COMPTA"))))
      << compta.diag().message;
}

TEST_F(ConnectTest, DdlOfSeveralStepsRunsWhole) {
  // CREATE SCHEMA records the schema and ALTER TABLE adds each column: both
  // translate to more than one SQLite statement.
  Connection db;
  ASSERT_TRUE(SQL_SUCCEEDED(db.connect(make_database("Ddl")))) << db.diag().message;
  run(db, "CREATE SCHEMA repl");
  auto schemas = query(db, "SELECT name FROM sys.schemas WHERE name = ?", {"repl"});
  EXPECT_EQ(schemas.size(), 1u);
  Statement again(db);
  EXPECT_EQ(again.execute("CREATE SCHEMA repl"), SQL_ERROR);
  EXPECT_EQ(again.diag().native, 2714);

  run(db, "CREATE TABLE U (a INT NULL)");
  run(db, "ALTER TABLE U ADD [b] INT NULL, [c] INT NULL");
  auto columns = query(db,
                       "SELECT COLUMN_NAME FROM INFORMATION_SCHEMA.COLUMNS "
                       "WHERE TABLE_NAME = ? ORDER BY ORDINAL_POSITION",
                       {"U"});
  ASSERT_EQ(columns.size(), 3u);
  EXPECT_EQ(columns[2][0], "c");
}

TEST_F(ConnectTest, LoginFailuresLookLikeMicrosoftsDriver) {
  env_.create_database("Compta");
  struct Case {
    std::string connection_string, sqlstate;
    int native;
    std::string message;
  };
  const Case cases[] = {
      {"DRIVER={ODBC Driver 18 for SQL Server};SERVER=nowhere;DATABASE=Compta;", "08001", 53,
       "[Microsoft][ODBC Driver 18 for SQL Server]Named Pipes Provider: Could not open a "
       "connection to SQL Server [53]. "},
      {"DRIVER={ODBC Driver 18 for SQL Server};SERVER=localhost;DATABASE=Absente;", "42000", 4060,
       "[Microsoft][ODBC Driver 18 for SQL Server][SQL Server]Cannot open database \"Absente\" "
       "requested by the login. The login failed."},
      {"DRIVER={ODBC Driver 18 for SQL Server};SERVER=localhost;DATABASE=../localhost/Compta;",
       "42000", 4060, ""},
  };
  for (const auto& c : cases) {
    Connection connection;
    EXPECT_EQ(connection.connect(c.connection_string), SQL_ERROR) << c.connection_string;
    Diag d = connection.diag();
    EXPECT_EQ(d.sqlstate, c.sqlstate) << c.connection_string;
    EXPECT_EQ(d.native, c.native) << c.connection_string;
    if (!c.message.empty()) {
      EXPECT_EQ(d.message, c.message);
    }
  }
}

TEST_F(ConnectTest, BracedValuesAndInstanceNames) {
  env_.add_server("SRV\\SAGE,1433");
  std::filesystem::path db = env_.server_dir("SRV\\SAGE,1433") / "Compta.sqlite";
  std::ofstream(db).close();
  Connection connection;
  // `}}` inside braces stands for `}`; `;` inside braces is part of the value.
  std::string cs =
      "Driver={ODBC Driver 18 for SQL Server};server=SRV\\SAGE,1433;Database={Compta};"
      "UID=sa;PWD={p;a}}ss};Encrypt=no;TrustServerCertificate=yes;Connection Timeout=7;"
      "APP={Bridge};";
  ASSERT_TRUE(SQL_SUCCEEDED(connection.connect(cs))) << connection.diag().message;
  auto rows = query(connection, "SELECT 1");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0], "1");

  Connection unterminated;
  EXPECT_EQ(unterminated.connect("DRIVER={ODBC Driver 18 for SQL Server};SERVER=localhost;"
                                 "DATABASE=master;PWD={open"),
            SQL_ERROR);
}

TEST_F(ConnectTest, OnlyTheChosenDriverNamesAreRegistered) {
  OdbcTestEnv subset(shared_ini_folder(), {"SQL Server"});
  SQLHENV env = SQL_NULL_HENV;
  SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
  SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  std::vector<std::string> names;
  SQLCHAR name[256], attributes[1024];
  SQLSMALLINT name_length = 0, attributes_length = 0;
  SQLUSMALLINT direction = SQL_FETCH_FIRST;
  while (SQL_SUCCEEDED(SQLDrivers(env, direction, name, sizeof name, &name_length, attributes,
                                  sizeof attributes, &attributes_length))) {
    names.emplace_back(reinterpret_cast<char*>(name));
    direction = SQL_FETCH_NEXT;
  }
  SQLFreeHandle(SQL_HANDLE_ENV, env);
  EXPECT_EQ(names, std::vector<std::string>{"SQL Server"});

  Connection connection;
  subset.create_database("Compta");
  EXPECT_TRUE(SQL_SUCCEEDED(connection.connect(
      "DRIVER={SQL Server};SERVER=localhost;DATABASE=Compta;Trusted_Connection=yes;")))
      << connection.diag().message;
}

}  // namespace
}  // namespace standin::test
