// SQL Server's default collation (case-insensitive, blind to trailing blanks)
// holds for text that is not a plain column of a base table: literals in
// derived tables and unions, CTE columns, function results.

#include <gtest/gtest.h>

#include "tests/testing/sqlserver_standin/tsql/tsql_fixture.hpp"

namespace standin::test {
namespace {

TEST(TsqlCollation, TextOutsideBaseColumnsKeepsTheDefaultCollation) {
  TsqlDb db;
  db.run("CREATE TABLE T (v VARCHAR(10) NULL)");
  db.run("INSERT INTO T (v) VALUES ('abc'), ('ABC '), ('Abc'), ('x')");
  const std::string two = "(SELECT 'abc' AS x UNION ALL SELECT 'ABC ')";
  const std::string mixed = "(SELECT 'B' AS x UNION ALL SELECT 'a' UNION ALL SELECT 'c')";
  struct Case {
    std::string sql;
    std::vector<std::vector<std::string>> expected;
  };
  const Case cases[] = {
      // Grouping and DISTINCT.
      {"SELECT COUNT(*) FROM (SELECT x FROM " + two + " u GROUP BY x) g", {{"1"}}},
      {"SELECT COUNT(*) FROM (SELECT x, COUNT(*) AS n FROM " + two + " u GROUP BY x) g", {{"1"}}},
      {"SELECT COUNT(DISTINCT x) FROM " + two + " u", {{"1"}}},
      {"SELECT COUNT(*) FROM (SELECT DISTINCT x FROM " + two + " u) d", {{"1"}}},
      {"SELECT COUNT(*) FROM (SELECT 'ABC' AS x UNION SELECT v FROM T) u", {{"2"}}},
      // A blank inside the text counts: only trailing blanks are ignored.
      {"SELECT COUNT(DISTINCT RTRIM(v)), COUNT(DISTINCT CONCAT('-', v)), "
       "COUNT(DISTINCT CONCAT(v, '-')), COUNT(DISTINCT UPPER(v)) FROM T",
       {{"2", "2", "3", "2"}}},
      {"SELECT COUNT(*) FROM (SELECT DISTINCT RTRIM(v) AS r FROM T) d", {{"2"}}},
      {"SELECT COUNT(*) FROM (SELECT CONCAT(v, '') AS c FROM T GROUP BY CONCAT(v, '')) g", {{"2"}}},
      {"WITH c AS (SELECT 'abc' AS x UNION ALL SELECT 'ABC ') "
       "SELECT COUNT(DISTINCT x), COUNT(*) FROM c",
       {{"1", "2"}}},
      {"WITH c AS (SELECT RTRIM(v) AS r FROM T) SELECT COUNT(*) FROM (SELECT r FROM c GROUP BY r) "
       "g",
       {{"2"}}},
      {"SELECT MAX(n) FROM (SELECT COUNT(*) OVER (PARTITION BY RTRIM(v)) AS n FROM T) w", {{"3"}}},
      // MIN, MAX and ORDER BY.
      {"SELECT MIN(x), MAX(x) FROM " + mixed + " d", {{"a", "c"}}},
      {"SELECT MIN(UPPER(v)), MAX(LOWER(v)) FROM T", {{"ABC", "x"}}},
      {"SELECT x FROM " + mixed + " d ORDER BY x", {{"a"}, {"B"}, {"c"}}},
      {"SELECT x FROM (SELECT x, ROW_NUMBER() OVER (ORDER BY x DESC) AS k FROM " + mixed +
           " d) r WHERE k = 1",
       {{"c"}}},
      // Comparisons.
      {"SELECT COUNT(*) FROM (SELECT 'ABC' AS k) d WHERE d.k = 'abc  '", {{"1"}}},
      {"SELECT COUNT(*) FROM T JOIN (SELECT 'ABC' AS k) d ON d.k = T.v", {{"3"}}},
      {"SELECT COUNT(*) FROM T JOIN (SELECT 'abc ' AS k) d ON T.v = d.k", {{"3"}}},
      {"SELECT COUNT(*) FROM T WHERE v IN (SELECT 'aBc')", {{"3"}}},
      {"SELECT COUNT(*) FROM T WHERE RTRIM(v) = 'ABC'", {{"3"}}},
      {"SELECT SUM(CASE RTRIM(v) WHEN 'ABC' THEN 1 ELSE 0 END), COUNT(NULLIF(RTRIM(v), 'ABC')) "
       "FROM T",
       {{"3", "1"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    EXPECT_EQ(db.run(c.sql).rows, c.expected);
  }
}

}  // namespace
}  // namespace standin::test
