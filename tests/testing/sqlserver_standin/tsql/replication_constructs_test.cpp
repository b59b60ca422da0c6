// The constructs the replication sends: what the connection says of itself,
// renames, and the column types of its mapping.

#include "tests/testing/sqlserver_standin/tsql/tsql_fixture.hpp"

namespace standin::test {
namespace {

TEST(ReplicationConstructs, ServerAndDatabaseNames) {
  Session session;
  session.server_name = "SRV01";
  session.database = "SAGE";
  TsqlDb db(session);
  Result r = db.run("SELECT @@SERVERNAME AS s, DB_NAME() AS d, LOWER(DB_NAME()) AS l");
  EXPECT_EQ(r.rows, (std::vector<std::vector<std::string>>{{"SRV01", "SAGE", "sage"}}));
  EXPECT_EQ(r.names, (std::vector<std::string>{"s", "d", "l"}));
  ASSERT_TRUE(r.types[0].has_value());
  EXPECT_EQ(r.types[0]->type, SqlType::Text);
  EXPECT_THROW(db.run("SELECT DB_NAME(5)"), SqlServerError);
}

TEST(ReplicationConstructs, RenameInItsSchema) {
  TsqlDb db;
  db.run("CREATE TABLE dbo.A (id INT NULL)");
  db.run("EXEC sp_rename N'dbo.A', N'B'");
  EXPECT_EQ(db.run("SELECT COUNT(*) FROM dbo.B").rows[0][0], "0");
  EXPECT_THROW(db.run("SELECT COUNT(*) FROM dbo.A"), SqlServerError);
  db.run("CREATE SCHEMA sage");
  db.run("CREATE TABLE sage.C (id INT NULL)");
  db.run("EXEC sp_rename N'[sage].[C]', N'D'");
  EXPECT_EQ(db.run("SELECT COUNT(*) FROM sage.D").rows[0][0], "0");
  try {
    db.run("EXEC sp_rename N'dbo.B', N'B'");
    FAIL() << "a name in use was accepted";
  } catch (const SqlServerError& e) {
    EXPECT_EQ(e.native(), 15335);
  }
  EXPECT_THROW(db.run("EXEC sp_rename N'dbo.B', N'E', N'OBJECT'"), SqlServerError);
}

TEST(ReplicationConstructs, MappingTypesDeclareAndHoldTheirValues) {
  TsqlDb db;
  db.run(R"(CREATE TABLE T (b VARBINARY(MAX) NULL, v TIMESTAMP, d DATETIME2(7) NULL,
      t TIME(3) NULL, g UNIQUEIDENTIFIER NULL, o DATETIMEOFFSET NULL))");
  db.run(
      "INSERT INTO T (t, g, o) VALUES ('10:20:30.123', '6F9619FF-8B86-D011-B42D-00C04FC964FF', "
      "'2024-03-05 10:20:30 +01:00')");
  Result r = db.run("SELECT t, g, o FROM T");
  EXPECT_EQ(r.rows, (std::vector<std::vector<std::string>>{{"10:20:30.123",
                                                            "6F9619FF-8B86-D011-B42D-00C04FC964FF",
                                                            "2024-03-05 10:20:30 +01:00"}}));
  EXPECT_EQ(db.run("SELECT COUNT(*) FROM T WHERE v IS NOT NULL").rows[0][0], "1");
  Result binary = db.run("SELECT b, v FROM T");
  ASSERT_TRUE(binary.types[0].has_value() && binary.types[1].has_value());
  EXPECT_TRUE(binary.types[0]->binary);
  EXPECT_EQ(binary.types[1]->length, 8);
}

}  // namespace
}  // namespace standin::test
