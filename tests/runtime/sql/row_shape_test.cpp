/*
 * Checks the value layer between SQL and JSON: shaping a result row, normalising decimals, parsing
 * dates, building parameters and quoting table names. The tests call these functions directly and
 * need no database. Rows are compared by their dumped text, so key order counts as well as values.
 */
#include "runtime/sql/row_shape.hpp"
#include "runtime/core/values.hpp"
#include "runtime/sql/odbc.hpp"
#include "runtime/sql/sql_param.hpp"
#include "runtime/sql/table_names.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace bridge::sql {
namespace {

TEST(RowShape, KeepsNumbersAndRepairsText) {
  const std::vector<std::string> columns = {"actif", "qte", "prix", "montant", "vide", "nom"};
  const SqlRow cells = {true,
                        std::int64_t{42},
                        2.5,
                        std::string("0.500000"),
                        std::monostate{},
                        std::string("  CafÃ© ")};
  // The decimal arrives as text and stays a JSON string, so it does not pass through a double. The
  // name is trimmed and its doubly encoded letter repaired: "  CafÃ© " gives "Café".
  const Json row = shape_row(columns, cells);
  EXPECT_EQ(row.dump(),
            R"({"actif":true,"qte":42,"prix":2.5,"montant":"0.500000","vide":null,"nom":"Café"})");
}

TEST(RowShape, DuplicateColumnKeepsTheLaterValueAtTheFirstPosition) {
  const Json row = shape_row({"a", "b", "a"}, {std::int64_t{1}, std::int64_t{2}, std::int64_t{3}});
  EXPECT_EQ(row.dump(), R"({"a":3,"b":2})");
}

TEST(RowShape, RefusesNonFiniteFloats) {
  EXPECT_THROW(shape_row({"x"}, {std::numeric_limits<double>::infinity()}), BridgeError);
}

TEST(DecimalText, HasTheScaleAndALeadingZero) {
  struct Case {
    const char* raw;
    int scale;
    const char* expected;
  };
  // Missing decimals are padded up to the scale, so "12" at scale 2 gives "12.00". Existing
  // decimals are not cut: "12.3" at scale 0 stays as it is. The 22-digit value would lose digits
  // if it went through a double.
  for (const auto& c : std::vector<Case>{{".500000", 6, "0.500000"},
                                         {"-.5", 6, "-0.500000"},
                                         {"12", 2, "12.00"},
                                         {"12.3", 0, "12.3"},
                                         {"1234567890123456.123456", 6, "1234567890123456.123456"},
                                         {"7", 0, "7"}}) {
    EXPECT_EQ(normalise_decimal(c.raw, c.scale), c.expected) << c.raw;
  }
}

TEST(SqlDate, ParsesOnlyRealIsoDates) {
  const auto date = SqlDate::parse("2024-02-29");
  ASSERT_TRUE(date);
  EXPECT_EQ(date->year(), 2024);
  EXPECT_EQ(date->day(), 29);
  // 2023 is not a leap year, and the pattern is strict: two-digit months, no trailing space, ASCII
  // digits only, dashes, and no year 0.
  for (const char* bad : {"2023-02-29", "2024-13-01", "2024-1-01", "2024-01-01 ", "٢٠٢٤-01-01",
                          "2024/01/01", "0000-01-01"}) {
    EXPECT_FALSE(SqlDate::parse(bad)) << bad;
  }
  // The constructor throws on an impossible date, where parse returns an empty result.
  EXPECT_THROW(SqlDate(2025, 2, 30), BridgeError);
}

TEST(SqlParam, KeepsTheKindItWasBuiltFrom) {
  EXPECT_TRUE(std::holds_alternative<std::int64_t>(SqlParam(7).value()));
  EXPECT_TRUE(std::holds_alternative<std::int64_t>(SqlParam(std::int64_t{7}).value()));
  EXPECT_TRUE(std::holds_alternative<double>(SqlParam(7.0).value()));
  EXPECT_TRUE(std::holds_alternative<std::string>(SqlParam("7").value()));
  EXPECT_TRUE(SqlParam().is_null());
  // Neither a boolean nor a request value converts implicitly.
  static_assert(!std::is_convertible_v<bool, SqlParam>);
  static_assert(!std::is_convertible_v<Json, SqlParam>);
  // A char is an integral type, so without this rule it could be bound as its character code.
  static_assert(!std::is_convertible_v<char, SqlParam>);
}

TEST(TableNames, SplitQuoteAndJoin) {
  using Pair = std::pair<std::string, std::string>;
  EXPECT_EQ(_split_table_name("[dbo].[F_ARTICLE]"), Pair("dbo", "F_ARTICLE"));
  EXPECT_EQ(_split_table_name(" F_ARTICLE "), Pair("dbo", "F_ARTICLE"));
  EXPECT_EQ(_split_table_name("compta.F_ECRITUREC"), Pair("compta", "F_ECRITUREC"));
  // A dot inside brackets belongs to the name and does not split it.
  EXPECT_EQ(_split_table_name("[a].[b.c]"), Pair("a", "b.c"));
  EXPECT_EQ(_quote_sql_name("F]X"), "[F]]X]");
  // Doubling the closing bracket keeps the whole text inside one quoted name, so the DROP is not
  // read as a statement.
  EXPECT_EQ(_full_table_name("dbo", "x]; DROP TABLE y--"), "[dbo].[x]]; DROP TABLE y--]");
}

}  // namespace
}  // namespace bridge::sql
