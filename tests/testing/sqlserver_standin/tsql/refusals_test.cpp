// What SQL Server refuses, the stand-in refuses with the same error number.

#include <fmt/format.h>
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
      // DATETIME takes milliseconds at most from text (DATETIME2 would take more).
      {"SELECT CAST('2026-06-15T14:30:00.123456' AS DATETIME)", {}, 241},
      {"SELECT CONVERT(DATETIME, ?, 120)", {std::string("2026-06-15 14:30:00.1234")}, 241},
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
      // No sub-query inside an aggregate's argument or a GROUP BY expression.
      {"SELECT SUM(CASE WHEN AR_Date >= (SELECT MAX(AR_Date) FROM F_ART) THEN AR_Prix ELSE 0 END) "
       "FROM F_ART",
       {},
       130},
      {"SELECT COUNT(CASE WHEN EXISTS (SELECT 1 FROM F_ART b WHERE b.AR_Qte > a.AR_Qte) THEN 1 "
       "END) "
       "FROM F_ART a",
       {},
       130},
      {"SELECT MAX(CASE WHEN AR_Ref IN (SELECT AR_Ref FROM F_ART WHERE AR_Qte > 0) THEN AR_Prix "
       "END) "
       "FROM F_ART",
       {},
       130},
      {"SELECT FA_Code, AVG(ISNULL(AR_Prix, (SELECT MIN(AR_Prix) FROM F_ART))) FROM F_ART "
       "GROUP BY FA_Code",
       {},
       130},
      {"SELECT SUM(COUNT(*)) FROM F_ART", {}, 130},
      {"SELECT COUNT(*) FROM F_ART GROUP BY CASE WHEN AR_Date >= (SELECT MAX(AR_Date) FROM F_ART) "
       "THEN 1 ELSE 0 END",
       {},
       144},
      {"SELECT COUNT(*) FROM F_ART a GROUP BY (SELECT COUNT(*) FROM F_ART b WHERE b.FA_Code = "
       "a.FA_Code)",
       {},
       144},
      // A value outside an integer column's type is never stored.
      {"INSERT INTO F_ART (AR_Ref, AR_Qte) VALUES (N'Z9', 2601151031)", {}, 8115},
      {"INSERT INTO F_ART (AR_Ref, AR_Qte) VALUES (N'Z9', -2147483649)", {}, 8115},
      {"INSERT INTO F_ART (AR_Ref, AR_Qte) VALUES (?, ?)", {std::string("Z9"), 2601151031LL}, 8115},
      {"INSERT INTO F_ART (AR_Ref, AR_Qte) SELECT CONCAT(AR_Ref, 'x'), AR_Qte + 2147483647 FROM "
       "F_ART",
       {},
       8115},
      {"UPDATE F_ART SET AR_Qte = 2147483648 WHERE AR_Ref = 'A1'", {}, 8115},
      {"UPDATE F_ART SET AR_Qte = ? WHERE AR_Ref = 'A1'", {2601151031LL}, 8115},
      {"UPDATE F_ART SET AR_Qte = ? WHERE AR_Ref = 'A1'", {std::string("2601151031")}, 8115},
      {"UPDATE F_ART SET AR_Qte = ? WHERE AR_Ref = 'A1'", {1e12}, 8115},
      {"UPDATE F_ART SET AR_Qte = AR_Qte * 1000000000 WHERE AR_Ref = 'b3'", {}, 8115},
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
      // Sub-queries outside the aggregates, and aggregates inside sub-queries.
      "SELECT (SELECT MAX(AR_Date) FROM F_ART) AS ref, COUNT(*) FROM F_ART",
      "SELECT FA_Code, COUNT(*) FROM F_ART WHERE AR_Date >= (SELECT MIN(AR_Date) FROM F_ART) "
      "GROUP BY FA_Code HAVING SUM(AR_Qte) > (SELECT MIN(AR_Qte) FROM F_ART)",
      "SELECT SUM(t.n) FROM (SELECT (SELECT COUNT(*) FROM F_ART b WHERE b.FA_Code = a.FA_Code) AS "
      "n "
      "FROM F_ART a) t",
      "UPDATE F_ART SET AR_Qte = 2147483647 WHERE AR_Ref = 'A1'",
      "UPDATE F_ART SET AR_Qte = -2147483648 WHERE AR_Ref = 'A1'",
  };
  for (const char* sql : accepted) {
    SCOPED_TRACE(sql);
    EXPECT_EQ(db.error_of(sql), 0);
  }
}

// The period of a report as bound values: the form that replaces a sub-query
// inside the aggregate runs, in the select list and in GROUP BY.
TEST(TsqlRefusals, PeriodAsBoundDatesIsAccepted) {
  TsqlDb db;
  create_articles(db);
  const std::string start = "2024-02-01T00:00:00.000", end = "2024-03-01T00:00:00.000";
  EXPECT_EQ(db.run("SELECT SUM(CASE WHEN AR_Date >= ? AND AR_Date < ? THEN AR_Qte ELSE 0 END) AS "
                   "mois, SUM(AR_Qte) AS total FROM F_ART",
                   {start, end})
                .rows,
            (std::vector<std::vector<std::string>>{{"0", "13"}}));
  EXPECT_EQ(db.run("SELECT COUNT(*) AS n FROM F_ART GROUP BY CASE WHEN AR_Date >= ? THEN 1 ELSE 0 "
                   "END ORDER BY n",
                   {start})
                .rows,
            (std::vector<std::vector<std::string>>{{"1"}, {"2"}}));
}

TEST(TsqlRefusals, IntegerColumnsKeepTheirTypesRange) {
  TsqlDb db;
  db.run("CREATE TABLE N (t TINYINT NULL, s SMALLINT NULL, i INT NULL, b BIGINT NULL)");
  struct Case {
    const char* column;
    const char* value;
    const char* refused_as;  // nullptr: stored
  };
  const Case cases[] = {
      {"t", "255", nullptr},
      {"t", "0", nullptr},
      {"t", "256", "tinyint"},
      {"t", "-1", "tinyint"},
      {"s", "32767", nullptr},
      {"s", "-32768", nullptr},
      {"s", "32768", "smallint"},
      {"i", "2147483647", nullptr},
      {"i", "-2147483648", nullptr},
      {"i", "2601151031", "int"},
      {"b", "9223372036854775807", nullptr},
      {"b", "-9223372036854775807", nullptr},
      {"b", "9223372036854775808", "bigint"},
  };
  int stored = 0;
  for (const auto& c : cases) {
    const std::string literal = fmt::format("INSERT INTO N ({}) VALUES ({})", c.column, c.value);
    const std::string bound = fmt::format("INSERT INTO N ({}) VALUES (?)", c.column);
    for (const auto& [sql, params] : {std::pair{literal, std::vector<Param>{}},
                                      std::pair{bound, std::vector<Param>{std::string(c.value)}}}) {
      SCOPED_TRACE(sql + " " + c.value);
      if (c.refused_as == nullptr) {
        EXPECT_EQ(db.error_of(sql, params), 0);
        ++stored;
        continue;
      }
      try {
        db.run(sql, params);
        ADD_FAILURE() << "stored";
      } catch (const SqlServerError& e) {
        EXPECT_EQ(e.native(), 8115);
        EXPECT_EQ(e.sqlstate(), "22003");
        EXPECT_EQ(e.what(), fmt::format("Arithmetic overflow error converting expression to data "
                                        "type {}.",
                                        c.refused_as));
      }
    }
  }
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM N"), std::to_string(stored));
  // NULL and the values in range of an update are kept.
  EXPECT_EQ(db.error_of("UPDATE N SET i = NULL, t = 7 WHERE t = 255"), 0);
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM N WHERE t = 7 AND i IS NULL"), "2");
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
  const std::pair<const char*, const char*> texts[] = {
      {"SELECT SUM(CASE WHEN AR_Qte > (SELECT MIN(AR_Qte) FROM F_ART) THEN 1 END) FROM F_ART",
       "Cannot perform an aggregate function on an expression containing an aggregate or a "
       "subquery."},
      {"SELECT COUNT(*) FROM F_ART GROUP BY CASE WHEN EXISTS (SELECT 1 FROM F_ART) THEN 1 END",
       "Cannot use an aggregate or a subquery in an expression used for the group by list of a "
       "GROUP BY clause."},
  };
  for (const auto& [sql, text] : texts) {
    try {
      db.run(sql);
      ADD_FAILURE() << "accepted: " << sql;
    } catch (const SqlServerError& e) {
      EXPECT_EQ(e.sqlstate(), "42000");
      EXPECT_STREQ(e.what(), text);
    }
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
