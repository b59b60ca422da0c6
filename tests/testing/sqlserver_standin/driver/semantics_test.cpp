#include "tests/support/temp_dir.hpp"
#include "tests/testing/sqlserver_standin/driver/driver_fixture.hpp"

namespace standin::test {
namespace {

// One statement, its parameters, and either the rows (as text) with the SQL
// type of the first column, or the native error SQL Server raises.
struct Case {
  std::string sql;
  std::vector<std::optional<std::string>> params;
  std::vector<Row> rows;
  SQLSMALLINT first_type = 0;  // 0: not checked
  SQLSMALLINT first_scale = -1;
  int native_error = 0;
};

const char* kSchema[] = {
    "CREATE TABLE L (id INT IDENTITY NOT NULL, code VARCHAR(10), qty INT, price DECIMAL(24,6), "
    "ratio FLOAT, d DATETIME)",
    "INSERT INTO L (code, qty, price, ratio, d) VALUES ('abc', 7, 2.5, 0.5, "
    "'2024-01-31 10:20:30.123')",
    "INSERT INTO L (code, qty, price, ratio, d) VALUES ('ABC ', 2, 1.25, NULL, NULL)",
    "INSERT INTO L (code, qty, price, ratio, d) VALUES ('b', NULL, NULL, 2, "
    "'2024-02-29 00:00:00.000')",
};

TEST_F(DriverTest, SqlServerSemanticsThroughOdbc) {
  bridge::test::ScopedEnv now("SQLSERVER_STANDIN_NOW", "2026-06-15 09:30:00");
  Connection db;
  ASSERT_TRUE(SQL_SUCCEEDED(db.connect(make_database("Sage")))) << db.diag().message;
  for (const char* s : kSchema) run(db, s);

  const std::vector<Case> cases = {
      // Identity values and NULLs first in ascending order.
      {"SELECT id, qty FROM L ORDER BY qty",
       {},
       {{"3", std::nullopt}, {"2", "2"}, {"1", "7"}},
       SQL_INTEGER},
      // Default collation: case-insensitive, blind to trailing blanks, in = and GROUP BY.
      {"SELECT COUNT(*) FROM L WHERE code = ?", {"ABC"}, {{"2"}}, SQL_INTEGER},
      {"SELECT COUNT(*) FROM L WHERE code LIKE 'a%'", {}, {{"2"}}},
      {"SELECT COUNT(*) FROM L GROUP BY code ORDER BY COUNT(*)", {}, {{"1"}, {"2"}}},
      // Integer division and integer AVG; aggregates skip NULL.
      {"SELECT 7 / 2, AVG(qty) FROM L", {}, {{"3", "4"}}, SQL_INTEGER},
      {"SELECT COUNT(qty), COUNT(*) FROM L", {}, {{"2", "3"}}},
      // Decimal results keep SQL Server's scale.
      {"SELECT SUM(price) FROM L", {}, {{"3.750000"}}, SQL_DECIMAL, 6},
      {"SELECT ISNULL(price, 0) FROM L WHERE code = 'b'", {}, {{"0.000000"}}, SQL_DECIMAL, 6},
      {"SELECT CAST(price AS DECIMAL(10,2)) FROM L WHERE id = 2", {}, {{"1.25"}}, SQL_DECIMAL, 2},
      // DATETIME keeps its milliseconds; GETDATE follows the stand-in clock.
      {"SELECT d FROM L WHERE id = 1", {}, {{"2024-01-31 10:20:30.123"}}, SQL_TYPE_TIMESTAMP},
      {"SELECT GETDATE()", {}, {{"2026-06-15 09:30:00.000"}}, SQL_TYPE_TIMESTAMP},
      // Where SQLite would answer quietly, SQL Server refuses.
      {"SELECT qty / 0 FROM L", {}, {}, 0, -1, 8134},
      {"SELECT CAST('2025-02-30' AS DATE)", {}, {}, 0, -1, 241},
      {"SELECT code AS c FROM L WHERE c = 'b'", {}, {}, 0, -1, 207},
      {"SELECT code, COUNT(*) FROM L", {}, {}, 0, -1, 8120},
      {"SELECT TOP (?) code FROM L ORDER BY id", {"-1"}, {}, 0, -1, 1014},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    Statement stmt(db);
    SQLRETURN rc = stmt.execute(c.sql, c.params);
    std::vector<Row> rows;
    if (SQL_SUCCEEDED(rc)) {
      if (c.first_type != 0) {
        SQLSMALLINT type = 0, scale = 0;
        SQLULEN size = 0;
        SQLDescribeCol(stmt.handle(), 1, nullptr, 0, nullptr, &type, &size, &scale, nullptr);
        EXPECT_EQ(type, c.first_type);
        if (c.first_scale >= 0) {
          EXPECT_EQ(scale, c.first_scale);
        }
      }
      rows = stmt.rows();
    }
    Diag d = stmt.diag();
    if (c.native_error != 0) {
      EXPECT_EQ(d.native, c.native_error) << d.message;
    } else {
      EXPECT_TRUE(SQL_SUCCEEDED(rc)) << d.message;
      EXPECT_EQ(rows, c.rows);
    }
  }
}

}  // namespace
}  // namespace standin::test
