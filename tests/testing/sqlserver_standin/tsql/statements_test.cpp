// CREATE, INSERT, UPDATE, DELETE and the catalogue views.

#include <gtest/gtest.h>

#include "tests/testing/sqlserver_standin/tsql/schema_fixture.hpp"

namespace standin::test {
namespace {

TEST(TsqlStatements, IdentityUniqueIndexAndCollation) {
  TsqlDb db;
  db.session().language = "us_english";
  // The fixture's DATETIME texts are ISO with a space: under us_english (mdy) they read as written.
  create_articles(db);
  EXPECT_EQ(db.run("SELECT cbMarq FROM F_ART ORDER BY cbMarq").rows,
            (std::vector<std::vector<std::string>>{{"1"}, {"2"}, {"3"}}));
  // The unique index follows the default collation: case and trailing blanks do not count.
  EXPECT_THROW(db.run("INSERT INTO F_ART (AR_Ref) VALUES (N'a1 ')"), std::runtime_error);
  db.run("DELETE FROM F_ART WITH (ROWLOCK) WHERE AR_Ref = ?", {std::string("B3")});
  db.run("INSERT INTO F_ART (AR_Ref, AR_Design) VALUES (N'C4', 'x')");
  // Identity values are never reused after a delete.
  EXPECT_EQ(db.scalar("SELECT cbMarq FROM F_ART WHERE AR_Ref = N'c4'"), "4");
  EXPECT_EQ(db.scalar("SELECT AR_Design FROM F_ART WHERE AR_Ref = 'A2'"), "Table");
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM F_ART WHERE AR_Design = ''"), "0");
  Result up = db.run(
      "UPDATE [F_ART] SET [AR_Qte] = [AR_Qte] + ?, AR_Date = ? WHERE LTRIM(RTRIM(AR_Ref)) = ?",
      {7LL, std::string("2024-05-06"), std::string("a2")});
  EXPECT_EQ(up.kind, StatementKind::Update);
  EXPECT_EQ(db.scalar("SELECT AR_Qte FROM F_ART WHERE AR_Ref = 'A2'"), "7");
  // Text stored into a DATETIME column takes the storage form.
  EXPECT_EQ(db.scalar("SELECT AR_Date FROM F_ART WHERE AR_Ref = 'A2'"), "2024-05-06 00:00:00.000");
}

TEST(TsqlStatements, InformationSchemaColumnsDescribesDeclaredTypes) {
  TsqlDb db;
  db.session().database = "SAGE";
  create_articles(db);
  Result r = db.run(
      "SELECT COLUMN_NAME, DATA_TYPE, CHARACTER_MAXIMUM_LENGTH, NUMERIC_PRECISION, NUMERIC_SCALE, "
      "DATETIME_PRECISION, IS_NULLABLE, TABLE_CATALOG FROM INFORMATION_SCHEMA.COLUMNS "
      "WHERE TABLE_SCHEMA = ? AND TABLE_NAME = ? ORDER BY ORDINAL_POSITION",
      {std::string("dbo"), std::string("f_art")});
  ASSERT_EQ(r.rows.size(), 7u);
  EXPECT_EQ(r.rows[0],
            (std::vector<std::string>{"cbMarq", "int", "NULL", "10", "0", "NULL", "NO", "SAGE"}));
  EXPECT_EQ(r.rows[1], (std::vector<std::string>{"AR_Ref", "nvarchar", "19", "NULL", "NULL", "NULL",
                                                 "NO", "SAGE"}));
  EXPECT_EQ(r.rows[3], (std::vector<std::string>{"AR_Prix", "decimal", "NULL", "24", "6", "NULL",
                                                 "YES", "SAGE"}));
  EXPECT_EQ(r.rows[6], (std::vector<std::string>{"AR_Date", "datetime", "NULL", "NULL", "NULL", "3",
                                                 "YES", "SAGE"}));
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_NAME = 'F_ART'"),
            "1");
}

TEST(TsqlStatements, SchemasTablesAndAlter) {
  TsqlDb db;
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM sys.schemas WHERE name = ?", {std::string("repl")}),
            "0");
  db.run("EXEC(N'CREATE SCHEMA [repl]')");
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM sys.schemas WHERE name = ?", {std::string("REPL")}),
            "1");
  db.run("CREATE TABLE [repl].[T] ([a] INT NOT NULL, [b] NVARCHAR(MAX) NULL)");
  db.run("ALTER TABLE [repl].[T] ADD [c] DECIMAL(10,2) NULL");
  db.run("INSERT INTO [repl].[T] ([a], [b], [c]) VALUES (?, ?, ?)", {1LL, std::string("x"), 2.5});
  Result r = db.run(
      "SELECT DATA_TYPE, CHARACTER_MAXIMUM_LENGTH FROM INFORMATION_SCHEMA.COLUMNS "
      "WHERE TABLE_SCHEMA = 'repl' AND TABLE_NAME = 'T' ORDER BY ORDINAL_POSITION");
  EXPECT_EQ(r.rows, (std::vector<std::vector<std::string>>{
                        {"int", "NULL"}, {"nvarchar", "-1"}, {"decimal", "NULL"}}));
  EXPECT_EQ(db.scalar("SELECT s.name FROM sys.tables t JOIN sys.schemas s ON s.schema_id = "
                      "t.schema_id WHERE t.name = 'T'"),
            "repl");
  EXPECT_EQ(db.error_of("SELECT * FROM [dbo].[T]"), 208);
  EXPECT_EQ(db.error_of("CREATE TABLE [repl].[T] ([a] INT)"), 2714);
  try {
    db.run("CREATE SCHEMA [Repl]");
    FAIL() << "accepted";
  } catch (const SqlServerError& e) {
    EXPECT_EQ(e.native(), 2714);
    EXPECT_STREQ(e.what(), "There is already an object named 'Repl' in the database.");
  }
}

TEST(TsqlStatements, InsertWithoutColumnListSkipsTheIdentity) {
  TsqlDb db;
  create_articles(db);
  db.run("INSERT INTO [dbo].[F_ART] VALUES (N'Z1', 'Zèbre', ?, 4, 'ANI', '2024-06-01T08:00:00')",
         {2.5});
  EXPECT_EQ(db.run("SELECT cbMarq, AR_Design, AR_Prix, AR_Qte, FA_Code, AR_Date FROM F_ART "
                   "WHERE AR_Ref = 'z1'")
                .rows,
            (std::vector<std::vector<std::string>>{
                {"4", "Zèbre", "2.5", "4", "ANI", "2024-06-01 08:00:00.000"}}));
  // A table without identity takes every column; INSERT ... SELECT follows the same rule.
  db.run("CREATE TABLE [dbo].[COPY] ([ref] NVARCHAR(19) NOT NULL, [qte] INT NULL)");
  db.run("INSERT INTO COPY SELECT AR_Ref, AR_Qte FROM F_ART WHERE AR_Qte > 3");
  EXPECT_EQ(db.run("SELECT ref, qte FROM COPY ORDER BY ref").rows,
            (std::vector<std::vector<std::string>>{{"b3", "10"}, {"Z1", "4"}}));
}

// The identity's primary key keeps its name in the SQLite schema, where the
// driver reads it for the 2627 message.
TEST(TsqlStatements, ConstraintNamesAreKept) {
  struct Case {
    const char* create;
    const char* expected;  // part of the stored definition
  };
  const Case cases[] = {
      {"CREATE TABLE [T] ([cbMarq] INT IDENTITY(1,1) NOT NULL, [a] INT NULL, "
       "CONSTRAINT [PK_T] PRIMARY KEY CLUSTERED ([cbMarq]))",
       "\"cbMarq\" INTEGER CONSTRAINT \"PK_T\" PRIMARY KEY AUTOINCREMENT NOT NULL, \"a\" INT "},
      {"CREATE TABLE [T] ([cbMarq] INT IDENTITY(1,1) NOT NULL CONSTRAINT [PK_T] PRIMARY KEY, "
       "[a] INT NULL)",
       "\"cbMarq\" INTEGER CONSTRAINT \"PK_T\" PRIMARY KEY AUTOINCREMENT NOT NULL, \"a\" INT "},
      {"CREATE TABLE [T] ([cbMarq] INT IDENTITY NOT NULL, [a] INT NULL)",
       "\"cbMarq\" INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,"},
      // The identity holds SQLite's one primary key: another is stored unique, and marked.
      {"CREATE TABLE [T] ([cbMarq] INT IDENTITY NOT NULL, [a] INT NOT NULL, "
       "CONSTRAINT [PK_T] PRIMARY KEY NONCLUSTERED ([a] ASC))",
       "CONSTRAINT \"PK_T\" UNIQUE (\"a\") /*PRIMARY KEY*/)"},
      {"CREATE TABLE [T] ([cbMarq] INT IDENTITY NOT NULL, [a] INT NOT NULL CONSTRAINT [UQ_a] "
       "UNIQUE CONSTRAINT [DF_a] DEFAULT (0))",
       "\"a\" INT NOT NULL CONSTRAINT \"UQ_a\" UNIQUE CONSTRAINT \"DF_a\" DEFAULT ((0))"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.create);
    TsqlDb db;
    db.run(c.create);
    std::string stored = db.scalar("SELECT sql FROM sqlite_master WHERE name = 'T'");
    EXPECT_NE(stored.find(c.expected), std::string::npos) << stored;
    // The rowid alias still numbers rows, and the table takes inserts without a column list.
    db.run("INSERT INTO T VALUES (7)");
    db.run("INSERT INTO T VALUES (8)");
    EXPECT_EQ(db.scalar("SELECT MAX(cbMarq) FROM T"), "2");
  }
}

TEST(TsqlStatements, MasterDatabases) {
  Session s;
  s.is_master = true;
  s.databases = {"SAGE", "REPLICA"};
  TsqlDb db(s);
  EXPECT_EQ(
      db.scalar("SELECT COUNT(*) FROM sys.databases WHERE name = ?", {std::string("replica")}),
      "1");
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM sys.databases WHERE name = ?", {std::string("other")}),
            "0");
  SqliteCatalog catalog(db.handle());
  Translation tr = translate(
      "CREATE DATABASE [New]]Db] ON PRIMARY (NAME = N'New]Db', FILENAME = N'C:\\d\\x.mdf') "
      "LOG ON (NAME = N'New]Db_log', FILENAME = N'C:\\d\\x_log.ldf')",
      catalog, s);
  EXPECT_EQ(tr.kind, StatementKind::CreateDatabase);
  EXPECT_EQ(tr.database_name, "New]Db");
  EXPECT_EQ(db.error_of("CREATE TABLE [T] ([a] INT)"), 50000);
}

}  // namespace
}  // namespace standin::test
