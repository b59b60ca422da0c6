// SQL Server's scalar functions and their edge cases, evaluated on SQLite.

#include <gtest/gtest.h>

#include "tests/testing/sqlserver_standin/tsql/tsql_fixture.hpp"

namespace standin::test {
namespace {

struct ScalarCase {
  const char* expression;
  const char* expected;
};

void check(TsqlDb& db, const std::vector<ScalarCase>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expression);
    EXPECT_EQ(db.scalar(std::string("SELECT ") + c.expression), c.expected);
  }
}

TEST(TsqlFunctions, DatesFollowSqlServer) {
  Session s;
  s.clock = "2024-03-05 14:25:36.123";
  TsqlDb db(s);
  check(
      db,
      {
          {"GETDATE()", "2024-03-05 14:25:36.123"},
          {"CAST(GETDATE() AS DATE)", "2024-03-05"},
          {"DATEADD(MONTH, 1, CAST('2024-01-31' AS DATE))", "2024-02-29"},
          {"DATEADD(MONTH, -1, CAST('2024-03-31' AS DATETIME))", "2024-02-29 00:00:00.000"},
          {"DATEADD(YEAR, 1, '2024-02-29')", "2025-02-28 00:00:00.000"},
          {"DATEADD(DAY, -5, GETDATE())", "2024-02-29 14:25:36.123"},
          {"DATEADD(HOUR, 10, GETDATE())", "2024-03-06 00:25:36.123"},
          // DATEDIFF counts boundaries crossed, not elapsed periods.
          {"DATEDIFF(MONTH, '2024-01-31', '2024-02-01')", "1"},
          {"DATEDIFF(YEAR, '2023-12-31 23:59:59', '2024-01-01')", "1"},
          {"DATEDIFF(DAY, '2024-03-01 23:59', '2024-03-02 00:01')", "1"},
          {"DATEDIFF(DAY, '2024-03-10', '2024-03-01')", "-9"},
          {"DATEDIFF(WEEK, '2024-03-09', '2024-03-10')", "1"},  // Saturday to Sunday
          {"DATEDIFF(QUARTER, '2024-03-31', '2024-04-01')", "1"},
          {"DATEPART(QUARTER, CAST('2024-08-15' AS DATE))", "3"},
          {"DATEPART(WEEK, CAST('2024-01-07' AS DATE))", "2"},  // us_english weeks start on Sunday
          {"DATEPART(WEEKDAY, CAST('2024-03-05' AS DATE))", "3"},
          {"DATENAME(MONTH, CAST('2024-03-05' AS DATE))", "March"},
          {"DATENAME(WEEKDAY, CAST('2024-03-05' AS DATE))", "Tuesday"},
          {"YEAR(GETDATE()) * 100 + MONTH(GETDATE())", "202403"},
          {"DAY(EOMONTH(CAST('2023-02-10' AS DATE)))", "28"},
          {"EOMONTH(CAST('2024-01-10' AS DATE), 1)", "2024-02-29"},
          {"DATEFROMPARTS(2024, 12, 31)", "2024-12-31"},
          {"CONVERT(VARCHAR(10), CAST('2024-03-05 10:20:30' AS DATETIME), 103)", "05/03/2024"},
          {"CONVERT(VARCHAR(10), GETDATE(), 23)", "2024-03-05"},
          {"CONVERT(VARCHAR(19), GETDATE(), 120)", "2024-03-05 14:25:36"},
          {"CONVERT(VARCHAR(7), GETDATE(), 120)", "2024-03"},
          {"CONVERT(VARCHAR(19), GETDATE(), 20)", "2024-03-05 14:25:36"},
          // A DATETIME turned into text without a style takes style 0; a DATE stays ISO.
          {"CAST(GETDATE() AS VARCHAR)", "Mar  5 2024  2:25PM"},
          {"CONVERT(NVARCHAR(30), GETDATE())", "Mar  5 2024  2:25PM"},
          {"CONVERT(VARCHAR(30), CAST('2024-12-25 12:05' AS DATETIME), 0)", "Dec 25 2024 12:05PM"},
          {"CONCAT('le ', CAST('2024-11-15' AS DATETIME))", "le Nov 15 2024 12:00AM"},
          {"CONCAT(CAST(GETDATE() AS DATE), '!')", "2024-03-05!"},
          {"CAST('05/03/2024' AS DATE)", "2024-05-03"},  // us_english reads m/d/y
          {"CAST('20240305' AS DATETIME)", "2024-03-05 00:00:00.000"},
      });
}

TEST(TsqlFunctions, FrenchLoginReadsDayMonthYear) {
  Session s;
  s.language = "French";
  TsqlDb db(s);
  check(
      db,
      {
          // Text meeting a DATETIME follows DATEFORMAT dmy; DATE reads ISO text as written.
          {"CAST('2024-03-05' AS DATETIME)", "2024-05-03 00:00:00.000"},
          {"CAST('2024-03-05' AS DATE)", "2024-03-05"},
          {"CAST('2024-03-05T10:00:00' AS DATETIME)", "2024-03-05 10:00:00.000"},
          {"CAST('05/03/2024' AS DATE)", "2024-03-05"},
          {"DATENAME(MONTH, CAST('2024-08-05' AS DATE))", "août"},
          {"DATENAME(WEEKDAY, CAST('2024-03-05' AS DATE))", "mardi"},
          {"DATEPART(WEEKDAY, CAST('2024-03-05' AS DATE))", "2"},  // DATEFIRST 1: Monday first
          {"DATEPART(WEEK, CAST('2024-01-07' AS DATE))", "1"},
          {"CAST(CAST('2024-08-05T09:07:00' AS DATETIME) AS VARCHAR(30))", "août  5 2024  9:07AM"},
      });
  db.run("CREATE TABLE T ([d] DATETIME NULL)");
  db.run("INSERT INTO T ([d]) VALUES (?)", {std::string("2024-03-05")});
  EXPECT_EQ(db.scalar("SELECT d FROM T"), "2024-05-03 00:00:00.000");
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM T WHERE d = ?", {std::string("2024-03-05")}), "1");
  EXPECT_EQ(
      db.scalar("SELECT COUNT(*) FROM T WHERE d = CAST(? AS DATE)", {std::string("2024-05-03")}),
      "1");
}

TEST(TsqlFunctions, TextAndNumbers) {
  TsqlDb db;
  check(db, {
                {"LEN(N'abc  ')", "3"},
                {"LEN(N'  é')", "3"},
                {"CHARINDEX('B', 'abcb')", "2"},
                {"CHARINDEX('b', 'abcb', 3)", "4"},
                {"CHARINDEX('z', 'abc')", "0"},
                {"LEFT(N'héllo', 2)", "hé"},
                {"RIGHT('hello', 3)", "llo"},
                {"SUBSTRING('hello', 0, 3)", "he"},
                {"SUBSTRING('hello', 4, 10)", "lo"},
                {"UPPER(N'straße')", "STRASSE"},
                {"LOWER('ABC')", "abc"},
                {"LTRIM(RTRIM('  a b  '))", "a b"},
                {"REPLACE('ABCabc', 'b', 'x')", "AxCaxc"},
                {"ROUND(2.675, 2)", "2.68"},
                {"ROUND(-2.5, 0)", "-3.0"},
                {"ROUND(125, -1)", "130"},
                {"ROUND(1.999, 2, 1)", "1.99"},
                {"FLOOR(-1.5)", "-2.0"},
                {"CEILING(1.2)", "2.0"},
                {"ABS(-3)", "3"},
                {"7 / 2", "3"},
                {"-7 / 2", "-3"},
                {"7 % 3", "1"},
                {"7 / 2.0", "3.5"},
                {"CAST(7 AS FLOAT) / 2", "3.5"},
                {"CAST('12' AS INT) + 1", "13"},
                {"CAST(2.7 AS INT)", "2"},
                {"CAST(1.005 AS DECIMAL(10,2))", "1.01"},
                {"CAST(12.5 AS VARCHAR(10))", "12.5"},
                {"CAST(3 AS BIT)", "1"},
                {"CONCAT('a', 1, NULL, 2.50)", "a12.50"},
                {"CASE WHEN 'abc' = 'ABC  ' THEN 1 ELSE 0 END", "1"},
                {"CASE WHEN 'a1' LIKE 'A[0-9]' THEN 1 ELSE 0 END", "1"},
                {"CASE WHEN 'ab' LIKE 'A[0-9]' THEN 1 ELSE 0 END", "0"},
                {"CASE WHEN 'x_y' LIKE 'x[_]y' THEN 1 ELSE 0 END", "1"},
                {"CASE WHEN 'AB' LIKE '[^a]%' THEN 1 ELSE 0 END", "0"},
                {"CASE WHEN 'AB' NOT LIKE 'b%' THEN 1 ELSE 0 END", "1"},
            });
  EXPECT_EQ(db.scalar("SELECT ? / ?", {7LL, 3LL}), "2");
  EXPECT_EQ(db.scalar("SELECT ? / ?", {7.0, 2LL}), "3.5");
}

}  // namespace
}  // namespace standin::test
