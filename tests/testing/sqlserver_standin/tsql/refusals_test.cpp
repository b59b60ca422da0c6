// What SQL Server refuses, the stand-in refuses with the same error number.

#include <gtest/gtest.h>

#include "tests/testing/sqlserver_standin/tsql/schema_fixture.hpp"

namespace standin::test {
namespace {

TEST(TsqlRefusals, SqlServerErrors) {
  TsqlDb db;
  create_articles(db);
  struct Case {
    const char* sql;
    std::vector<Param> params;
    int native;
  };
  const Case cases[] = {
      {"SELECT 1 / 0", {}, 8134},
      {"SELECT AR_Prix / (AR_Qte - AR_Qte) FROM F_ART", {}, 8134},
      {"SELECT 5 % 0", {}, 8134},
      {"SELECT CAST('2025-02-30' AS DATE)", {}, 241},
      {"SELECT CAST(? AS DATE)", {std::string("2024-13-01")}, 241},
      {"SELECT CAST('1700-01-01' AS DATETIME)", {}, 242},
      {"SELECT COUNT(*) FROM F_ART WHERE AR_Date >= ?", {std::string("demain")}, 241},
      {"SELECT TOP (-1) AR_Ref FROM F_ART", {}, 1014},
      {"SELECT TOP (?) AR_Ref FROM F_ART", {-5LL}, 1014},
      // OFFSET and FETCH have errors of their own, for literals and bound values alike.
      {"SELECT AR_Ref FROM F_ART ORDER BY AR_Ref OFFSET 0 ROWS FETCH NEXT ? ROWS ONLY",
       {-1LL},
       10744},
      {"SELECT AR_Ref FROM F_ART ORDER BY AR_Ref OFFSET 0 ROWS FETCH NEXT ? ROWS ONLY",
       {0LL},
       10744},
      {"SELECT AR_Ref FROM F_ART ORDER BY AR_Ref OFFSET 0 ROWS FETCH NEXT 0 ROWS ONLY", {}, 10744},
      {"SELECT AR_Ref FROM F_ART ORDER BY AR_Ref OFFSET 1 ROWS FETCH NEXT (-2) ROWS ONLY",
       {},
       10744},
      {"SELECT AR_Ref FROM F_ART ORDER BY AR_Ref OFFSET -1 ROWS", {}, 10742},
      {"SELECT AR_Ref FROM F_ART ORDER BY AR_Ref OFFSET ? ROWS FETCH NEXT 5 ROWS ONLY",
       {-2LL},
       10742},
      {"SELECT AR_Ref FROM F_ART ORDER BY AR_Ref OFFSET ? ROWS", {nullptr}, 10742},
      {"SELECT TOP (?) AR_Ref FROM F_ART", {nullptr}, 1014},
      // Values that do not match the insert's targets.
      {"INSERT INTO F_ART VALUES (N'Z9')", {}, 213},
      {"INSERT INTO F_ART SELECT AR_Ref FROM F_ART", {}, 213},
      {"INSERT INTO F_ART (AR_Ref) VALUES (N'Z9', 'x')", {}, 110},
      {"INSERT INTO F_ART (AR_Ref, AR_Design) VALUES (N'Z9')", {}, 109},
      {"INSERT INTO F_ART (AR_Ref, AR_Design) SELECT AR_Ref FROM F_ART", {}, 120},
      {"INSERT INTO F_ART (AR_Ref) SELECT AR_Ref, AR_Design FROM F_ART", {}, 121},
      // The identity is SQL Server's to number (IDENTITY_INSERT is never on)...
      {"UPDATE F_ART SET cbMarq = 5 WHERE AR_Ref = 'A1'", {}, 8102},
      {"UPDATE [dbo].[F_ART] SET AR_Qte = 1, [CBMARQ] = cbMarq + ?", {1LL}, 8102},
      {"INSERT INTO F_ART (cbMarq, AR_Ref) VALUES (9, N'Z9')", {}, 544},
      {"INSERT INTO F_ART (AR_Ref, [CbMarq]) SELECT CONCAT(AR_Ref, 'x'), cbMarq + 10 FROM F_ART",
       {},
       544},
      // ... but a statement that does not compile fails on that first.
      {"INSERT INTO F_ART (cbMarq, AR_Ref) VALUES (9)", {}, 109},
      {"UPDATE F_ART SET cbMarq = 5 WHERE AR_Nope = 1", {}, 207},
      {"CREATE SCHEMA [DBO]", {}, 2714},
      {"SELECT AR_Qte * 2 AS q FROM F_ART WHERE q > 1", {}, 207},
      {"SELECT FA_Code AS f, COUNT(*) FROM F_ART GROUP BY f", {}, 207},
      {"SELECT FA_Code, COUNT(*) AS n FROM F_ART GROUP BY FA_Code HAVING n > 1", {}, 207},
      {"SELECT AR_Qte * 2 AS q FROM F_ART ORDER BY q + 1", {}, 207},
      {"SELECT FA_Code, AR_Ref, COUNT(*) FROM F_ART GROUP BY FA_Code", {}, 8120},
      {"SELECT AR_Ref, SUM(AR_Qte) FROM F_ART", {}, 8120},
      {"SELECT AR_Nope FROM F_ART", {}, 207},
      {"SELECT x.AR_Ref FROM F_ART a", {}, 4104},
      {"SELECT * FROM F_NOPE", {}, 208},
      {"SELECT FA_Code FROM F_ART a, F_ART b", {}, 209},
      {"SELECT AR_Ref + AR_Design FROM F_ART", {}, 50000},
      {"SELECT 'a' + 'b'", {}, 50000},
      {"DECLARE @x INT", {}, 50000},
      {"IF 1 = 1 SELECT 1", {}, 50000},
      {"SELECT 1; SELECT 2", {}, 50000},
      {"SELECT SOUNDEX('a')", {}, 50000},
      {"SELECT a.AR_Ref FROM F_ART a CROSS APPLY (SELECT 1 AS x) b", {}, 50000},
      {"SELECT 'a", {}, 102},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    EXPECT_EQ(db.error_of(c.sql, c.params), c.native);
  }
  // The same shapes written the way SQL Server accepts them run.
  const char* accepted[] = {
      "SELECT AR_Qte * 2 AS q FROM F_ART WHERE AR_Qte * 2 > 1 ORDER BY q",
      "SELECT FA_Code AS f, COUNT(*) AS n FROM F_ART GROUP BY FA_Code HAVING COUNT(*) > 1 ORDER BY "
      "n",
      "SELECT YEAR(AR_Date), COUNT(*) FROM F_ART GROUP BY YEAR(AR_Date)",
      "SELECT CONCAT(FA_Code, '-', YEAR(AR_Date)) FROM F_ART GROUP BY FA_Code, YEAR(AR_Date)",
      "SELECT AR_Prix / NULLIF(AR_Qte, 0) FROM F_ART",
      "SELECT TOP (0) AR_Ref FROM F_ART",
      "UPDATE F_ART SET AR_Qte = cbMarq WHERE cbMarq = 1",
      "SELECT AR_Ref FROM F_ART ORDER BY AR_Ref OFFSET 0 ROWS FETCH NEXT 1 ROWS ONLY",
  };
  for (const char* sql : accepted) {
    SCOPED_TRACE(sql);
    EXPECT_EQ(db.error_of(sql), 0);
  }
}

TEST(TsqlRefusals, MessagesNameTheConstruct) {
  TsqlDb db;
  create_articles(db);
  try {
    db.run("SELECT AR_Ref, COUNT(*) FROM F_ART a");
    FAIL() << "accepted";
  } catch (const SqlServerError& e) {
    EXPECT_EQ(e.sqlstate(), "42000");
    EXPECT_STREQ(e.what(),
                 "Column 'a.AR_Ref' is invalid in the select list because it is not contained in "
                 "either an aggregate function or the GROUP BY clause.");
  }
  try {
    db.run("SELECT 1 / 0");
    FAIL() << "accepted";
  } catch (const SqlServerError& e) {
    EXPECT_EQ(e.sqlstate(), "22012");
    EXPECT_STREQ(e.what(), "Divide by zero error encountered.");
  }
  try {
    db.run("SELECT AR_Ref FROM F_ART ORDER BY AR_Ref OFFSET 0 ROWS FETCH NEXT ? ROWS ONLY", {0LL});
    FAIL() << "accepted";
  } catch (const SqlServerError& e) {
    EXPECT_EQ(e.sqlstate(), "42000");
    EXPECT_STREQ(e.what(),
                 "The number of rows provided for a FETCH clause must be greater then zero.");
  }
  try {
    db.run("UPDATE F_ART SET CBMARQ = 1");
    FAIL() << "accepted";
  } catch (const SqlServerError& e) {
    EXPECT_EQ(e.sqlstate(), "42000");
    EXPECT_STREQ(e.what(), "Cannot update identity column 'cbMarq'.");
  }
  try {
    db.run("INSERT INTO [dbo].[F_ART] ([cbMarq], [AR_Ref]) VALUES (?, ?)",
           {9LL, std::string("Z9")});
    FAIL() << "accepted";
  } catch (const SqlServerError& e) {
    EXPECT_EQ(e.sqlstate(), "23000");
    EXPECT_STREQ(e.what(),
                 "Cannot insert explicit value for identity column in table 'F_ART' when "
                 "IDENTITY_INSERT is set to OFF.");
  }
  try {
    db.run("SELECT SOUNDEX('a')");
    FAIL() << "accepted";
  } catch (const SqlServerError& e) {
    EXPECT_STREQ(e.what(), "Stand-in: construction T-SQL non prise en charge: fonction SOUNDEX");
  }
}

}  // namespace
}  // namespace standin::test
