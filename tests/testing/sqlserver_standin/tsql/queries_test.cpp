// SELECT shapes: paging, joins, CTEs, derived tables, unions, subqueries,
// windows, and the result types SQL Server would report.

#include <gtest/gtest.h>

#include "tests/testing/sqlserver_standin/tsql/schema_fixture.hpp"

namespace standin::test {
namespace {

using Rows = std::vector<std::vector<std::string>>;

struct QueryCase {
  const char* sql;
  std::vector<Param> params;
  Rows expected;
};

class TsqlQueries : public ::testing::Test {
 protected:
  void SetUp() override {
    create_articles(db);
    db.run("CREATE TABLE [F_FAM] ([FA_Code] VARCHAR(10) NOT NULL, [FA_Intitule] VARCHAR(35) NULL)");
    db.run(
        "INSERT INTO F_FAM (FA_Code, FA_Intitule) VALUES ('mob', N'Mobilier'), ('BUR', N'Bureau')");
  }
  TsqlDb db;
};

TEST_F(TsqlQueries, ShapesReturnSqlServerRows) {
  const QueryCase cases[] = {
      {"SELECT TOP (2) [AR_Ref] FROM [dbo].[F_ART] WITH (NOLOCK) ORDER BY [AR_Ref] DESC",
       {},
       {{"b3"}, {"A2"}}},
      {"SELECT TOP (?) AR_Ref FROM F_ART WHERE AR_Qte >= ? ORDER BY AR_Ref", {1LL, 3LL}, {{"A1"}}},
      {"SELECT TOP 1 AR_Ref FROM F_ART ORDER BY AR_Prix", {}, {{"b3"}}},
      // Parameters keep their T-SQL positions although LIMIT moves to the end.
      {"SELECT AR_Ref FROM F_ART WHERE AR_Ref LIKE ? ORDER BY AR_Ref OFFSET ? ROWS FETCH NEXT ? "
       "ROWS ONLY",
       {std::string("%"), 1LL, 1LL},
       {{"A2"}}},
      {"SELECT a.AR_Ref, f.FA_Intitule FROM F_ART a INNER JOIN F_FAM f ON f.FA_Code = a.FA_Code "
       "ORDER BY a.AR_Ref",
       {},
       {{"A1", "Mobilier"}, {"A2", "Mobilier"}, {"b3", "Bureau"}}},
      {"SELECT f.FA_Code, COUNT(a.cbMarq) FROM F_FAM f LEFT OUTER JOIN F_ART a ON a.FA_Code = "
       "f.FA_Code AND a.AR_Qte > 0 "
       "GROUP BY f.FA_Code ORDER BY f.FA_Code",
       {},
       {{"BUR", "1"}, {"mob", "1"}}},
      {"WITH s AS (SELECT FA_Code, SUM(AR_Qte) AS q FROM F_ART GROUP BY FA_Code) SELECT FA_Code, q "
       "FROM s WHERE q > ? ORDER BY q",
       {5LL},
       {{"BUR", "10"}}},
      {"SELECT d.r FROM (SELECT AR_Ref AS r, ROW_NUMBER() OVER (ORDER BY AR_Prix DESC) AS rn FROM "
       "F_ART) d WHERE d.rn BETWEEN 2 AND 3 ORDER BY d.rn",
       {},
       {{"A1"}, {"b3"}}},
      {"SELECT AR_Ref FROM F_ART WHERE AR_Qte = 0 UNION ALL SELECT FA_Code FROM F_FAM WHERE "
       "FA_Code = 'BUR'",
       {},
       {{"A2"}, {"BUR"}}},
      {"SELECT f.FA_Code FROM F_FAM f WHERE NOT EXISTS (SELECT 1 FROM F_ART a WHERE a.FA_Code = "
       "f.FA_Code AND a.AR_Qte > 5)",
       {},
       {{"mob"}}},
      {"SELECT f.FA_Code, (SELECT MAX(a.AR_Prix) FROM F_ART a WHERE a.FA_Code = f.FA_Code) FROM "
       "F_FAM f ORDER BY 1",
       {},
       {{"BUR", "1.25"}, {"mob", "100"}}},
      {"SELECT AR_Ref FROM F_ART WHERE AR_Ref IN (?, ?) ORDER BY AR_Ref",
       {std::string("a1"), std::string("B3 ")},
       {{"A1"}, {"b3"}}},
      {"SELECT COUNT_BIG(*), COUNT(DISTINCT FA_Code) FROM F_ART", {}, {{"3", "2"}}},
      {"SELECT AR_Ref, SUM(AR_Qte) OVER (PARTITION BY FA_Code) FROM F_ART ORDER BY AR_Ref",
       {},
       {{"A1", "3"}, {"A2", "3"}, {"b3", "10"}}},
      {"SELECT FA_Code FROM F_ART GROUP BY FA_Code HAVING COUNT(*) > 1", {}, {{"MOB"}}},
      {"SELECT AR_Ref FROM F_ART WHERE AR_Design LIKE '[cs]%' ORDER BY AR_Ref",
       {},
       {{"A1"}, {"b3"}}},
      {"SELECT CONCAT(AR_Ref, '-', AR_Prix, '-', NULL, AR_Qte) FROM F_ART WHERE cbMarq = 1",
       {},
       {{"A1-10.500000-3"}}},
      {"SELECT ISNULL(NULL, N'x'), COALESCE(NULL, NULL, 3), NULLIF(2, 2)",
       {},
       {{"x", "3", "NULL"}}},
      // The default collation orders case-insensitively.
      {"SELECT AR_Design FROM F_ART ORDER BY AR_Design", {}, {{"Chaise"}, {"stylo"}, {"Table"}}},
      {"SELECT AR_Ref FROM F_ART WHERE AR_Date >= CAST(? AS DATE) AND AR_Date < DATEADD(DAY, 1, "
       "CAST(? AS DATE))",
       {std::string("2024-02-29"), std::string("2024-02-29")},
       {{"A2"}}},
      {"SELECT AR_Ref AS [Réf]]x] FROM F_ART WHERE cbMarq = 2", {}, {{"A2"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    EXPECT_EQ(db.run(c.sql, c.params).rows, c.expected);
  }
  EXPECT_EQ(db.run("SELECT AR_Ref AS [Réf]]x], AR_Qte * 2, AR_Prix FROM F_ART").names,
            (std::vector<std::string>{"Réf]x", "", "AR_Prix"}));
}

std::string describe(const std::optional<TypeInfo>& t) {
  if (!t) return "?";
  switch (t->type) {
    case SqlType::Integer:
      return "int";
    case SqlType::BigInt:
      return "bigint";
    case SqlType::SmallInt:
      return "smallint";
    case SqlType::Bit:
      return "bit";
    case SqlType::Float:
      return "float";
    case SqlType::Decimal:
      return "decimal(" + std::to_string(t->precision) + "," + std::to_string(t->scale) + ")";
    case SqlType::DateTime:
      return "datetime";
    case SqlType::Date:
      return "date";
    case SqlType::Text:
      return "text(" + std::to_string(t->length) + ")";
  }
  return "";
}

TEST_F(TsqlQueries, ResultTypesFollowSqlServerRules) {
  struct TypeCase {
    const char* expression;
    const char* type;
    const char* value;
  };
  const TypeCase cases[] = {
      {"AR_Prix", "decimal(24,6)", "10.5"},
      {"SUM(AR_Prix)", "decimal(38,6)", "10.5"},
      {"AVG(AR_Prix)", "decimal(38,6)", "10.5"},
      {"AVG(AR_Qte + 0)", "int", "3"},
      {"AR_Prix * AR_Qte", "decimal(35,6)", "31.5"},
      {"AR_Prix + 1", "decimal(25,6)", "11.5"},
      {"AR_Prix / 4", "decimal(35,17)", "2.625"},
      {"AR_Qte / 2", "int", "1"},
      {"AR_Qte * 365.0 / 2", "decimal(26,12)", "547.5"},
      {"SUM(AR_Prix) / SUM(AR_Prix)", "decimal(38,6)", "1.0"},
      {"CAST(AR_Qte AS FLOAT) / 2", "float", "1.5"},
      {"ROUND(AR_Prix, 0)", "decimal(24,6)", "11.0"},
      {"ISNULL(AR_Prix, 0)", "decimal(24,6)", "10.5"},
      {"COALESCE(AR_Prix, AR_Qte)", "decimal(24,6)", "10.5"},
      {"CASE WHEN AR_Qte > 1 THEN AR_Prix ELSE 0 END", "decimal(24,6)", "10.5"},
      {"CAST(AR_Prix AS DECIMAL(10,2))", "decimal(10,2)", "10.5"},
      {"CAST(AR_Prix AS VARCHAR(20))", "text(20)", "10.500000"},
      {"COUNT(*)", "int", "1"},
      {"COUNT_BIG(*)", "bigint", "1"},
      {"FLOOR(AR_Prix)", "decimal(24,0)", "10.0"},
      {"LEN(AR_Design)", "int", "6"},
      {"AR_Date", "datetime", "2024-01-15 10:30:00.000"},
      {"CAST(AR_Date AS DATE)", "date", "2024-01-15"},
      {"1.50 * 2", "decimal(14,2)", "3.0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expression);
    Result r = db.run(std::string("SELECT ") + c.expression + " FROM F_ART WHERE cbMarq = 1");
    ASSERT_EQ(r.types.size(), 1u);
    EXPECT_EQ(describe(r.types[0]), c.type);
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.rows[0][0], c.value);
  }
}

}  // namespace
}  // namespace standin::test
