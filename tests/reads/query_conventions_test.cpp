#include "reads/report.hpp"
#include "runtime/sql/sql_errors.hpp"

#include "tests/reads/sage_fixture.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <limits>

namespace bridge::reads {
namespace {

TEST(SafeInt, ConvertsWhatIsAnIntegerAndFallsBackOtherwise) {
  const struct {
    Json value;
    std::int64_t expected;
  } cases[] = {
      {42, 42},
      {-7, -7},
      {12.9, 12},
      {-12.9, -12},
      {true, 1},
      {false, 0},
      {" +12 ", 12},
      {"\t-3\n", -3},
      {"12.5", 99},
      {"abc", 99},
      {"", 99},
      {" ", 99},
      {"1e3", 99},
      {Json(), 99},
      {Json::array({1}), 99},
      {Json::object(), 99},
      {std::numeric_limits<double>::quiet_NaN(), 99},
      {"99999999999999999999", 99},
      {Json::parse("10000000000000000000"), 99},  // beyond 2^63: never a negative number
      {Json(std::numeric_limits<std::uint64_t>::max()), 99},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(_safe_int(c.value, 99), c.expected) << c.value.dump();
  }
  EXPECT_EQ(_safe_int(Json("x")), 0) << "default of 0";
}

TEST(Top, DefaultsTo50AndIsNotClamped) {
  const struct {
    Json params;
    std::int64_t expected;
  } cases[] = {
      {Json::object(), 50},          {{{"limit", "abc"}}, 50},
      {{{"limit", "10"}}, 10},       {{{"limit", 0}}, 0},
      {{{"limit", -5}}, -5},         {{{"limit", Json()}}, 50},
      {{{"limit", 100000}}, 100000}, {{{"limit", Json::parse("10000000000000000000")}}, 50},
  };
  for (const auto& c : cases) EXPECT_EQ(_top(c.params), c.expected) << c.params.dump();
}

TEST(Offset, SkipIsReadOnlyWhenOffsetIsUnset) {
  const struct {
    Json params;
    std::int64_t expected;
  } cases[] = {
      {{{"offset", 0}, {"skip", 20}}, 20},
      {{{"offset", 5}, {"skip", 20}}, 5},
      {{{"offset", ""}, {"skip", 20}}, 20},
      {{{"offset", Json()}, {"skip", "20"}}, 20},
      {{{"skip", 20}}, 20},
      {{{"offset", "abc"}, {"skip", 20}}, 0},
      {Json::object(), 0},
      {{{"offset", -3}}, -3},
      {{{"offset", Json::parse("10000000000000000000")}}, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(read_offset(c.params), c.expected) << c.params.dump();
}

TEST(SearchPattern, WrapsTheTextInPercentSigns) {
  EXPECT_EQ(search_pattern({{"search", "l'eau"}}), "%l'eau%");
  EXPECT_EQ(search_pattern({{"search", "a_b%"}}), "%a_b%%");
  EXPECT_EQ(search_pattern({{"search", ""}}), std::nullopt);
  EXPECT_EQ(search_pattern({{"search", Json()}}), std::nullopt);
  EXPECT_EQ(search_pattern(Json::object()), std::nullopt);
}

TEST(DateParams, OnlyStrictIsoDatesEnterTheStatement) {
  const bridge::test::SageFixture sage;
  const Period both =
      _date_params(sage.sql, {{"date_debut", " 2024-01-01 "}, {"date_fin", "2024-03-31"}});
  EXPECT_EQ(both.debut, "2024-01-01 00:00:00");
  EXPECT_EQ(both.fin, "2024-03-31 00:00:00");
  EXPECT_EQ(both.reference, both.fin);

  // Everything that is not YYYY-MM-DD counts as absent: the latest invoice.
  const Period fallback = _date_params(sage.sql, Json::object());
  for (const Json& rejected :
       {Json("2024-03-31T00:00:00"), Json("2024-3-31"), Json("2024-03-31'--"), Json("٢٠٢٤-٠٣-٣١"),
        Json(20240331), Json(), Json("")}) {
    const Period p = _date_params(sage.sql, {{"date_fin", rejected}, {"date_debut", rejected}});
    EXPECT_EQ(p.reference, fallback.reference) << rejected.dump();
    EXPECT_EQ(p.fin, p.reference);
    EXPECT_EQ(p.debut, p.fin.substr(0, 8) + "01 00:00:00");
  }
}

using Values = std::vector<SqlParam::Value>;

Values values_of(const std::vector<SqlParam>& params) {
  Values values;
  for (const SqlParam& param : params) values.push_back(param.value());
  return values;
}

TEST(FilterAndPage, ValuesFollowTheMarkersOfTheStatement) {
  Filter filter;
  filter.add("a = ?", {1}).search({{"search", "x"}}, {"c1", "c2"}).add("b = 0");
  EXPECT_EQ(filter.where(), "WHERE a = ? AND (c1 LIKE ? OR c2 LIKE ?) AND b = 0");
  EXPECT_EQ(Filter().search(Json::object(), {"c"}).where(), "");
  const std::vector<SqlParam> pieces{"A", "B"};
  EXPECT_EQ(Filter().in("p", pieces).where(), "WHERE p IN (?, ?)");
  EXPECT_EQ(Filter().in("p", {}).where(), "WHERE 1 = 0");

  const std::string_view text = "SELECT {top} x FROM t {where} ORDER BY x {fetch}";
  const Page first(10, 0);
  const Slot first_slots[] = {first.top(), filter.slot(), first.fetch()};
  const sql::BoundSql first_page = sql::expand(text, first_slots);
  EXPECT_EQ(first_page.sql,
            "SELECT TOP (?) x FROM t WHERE a = ? AND (c1 LIKE ? OR c2 LIKE ?) AND b = 0 "
            "ORDER BY x ");
  EXPECT_EQ(values_of(first_page.params),
            (Values{std::int64_t{10}, std::int64_t{1}, std::string("%x%"), std::string("%x%")}));

  const Page later(10, 30);
  const Filter one = Filter().add("a = ?", {1});
  const Slot later_slots[] = {later.top(), one.slot(), later.fetch()};
  const sql::BoundSql later_page = sql::expand(text, later_slots);
  EXPECT_EQ(later_page.sql,
            "SELECT  x FROM t WHERE a = ? ORDER BY x OFFSET ? ROWS FETCH NEXT ? "
            "ROWS ONLY");
  EXPECT_EQ(values_of(later_page.params),
            (Values{std::int64_t{1}, std::int64_t{30}, std::int64_t{10}}));

  EXPECT_EQ(Page::from({{"offset", -4}}, true).offset(), 0);
  EXPECT_FALSE(Page::from({{"offset", -4}}, false).first());
}

TEST(Statement, SlotsBindTheirValuesWhereTheyStand) {
  // A slot used twice binds its value twice; quoted text and bracketed names
  // keep their braces and question marks.
  const Slot slots[] = {value("d", 7), fragment("col", "[x]")};
  const sql::BoundSql statement =
      sql::expand("SELECT {col}, '{d}?' AS [a?{b}] FROM t WHERE u = {d} OR v = {d}", slots);
  EXPECT_EQ(statement.sql, "SELECT [x], '{d}?' AS [a?{b}] FROM t WHERE u = ? OR v = ?");
  EXPECT_EQ(values_of(statement.params), (Values{std::int64_t{7}, std::int64_t{7}}));

  // Faults of a statement, found by its first run.
  EXPECT_THROW(sql::expand("SELECT a FROM t WHERE b = ?", slots), std::logic_error);
  EXPECT_THROW(sql::expand("SELECT {nope}", slots), std::logic_error);
  EXPECT_THROW(sql::expand("SELECT {d", slots), std::logic_error);
  const Slot miscounted[] = {Slot{"v", "? + ?", {1}}};
  EXPECT_THROW(sql::expand("SELECT {v}", miscounted), std::logic_error);
}

// The period as the database sees it.
Json period(const bridge::test::SageFixture& sage, const Json& params) {
  static constexpr std::string_view kSql = R"(
    SELECT CONVERT(VARCHAR(19), {debut}, 120) AS debut,
           CONVERT(VARCHAR(19), {fin}, 120) AS fin,
           CONVERT(VARCHAR(19), {reference}, 120) AS reference)";
  return sql::run(sage.sql, kSql, _date_params(sage.sql, params).slots()).at(0);
}

TEST(DateParamsOnDatabase, FallsBackOnTheLatestSalesInvoice) {
  const bridge::test::SageFixture sage;
  const std::string latest =
      sage.sql
          ._exec(
              "SELECT CONVERT(VARCHAR(19), MAX(DO_Date), 120) AS d FROM F_DOCENTETE "
              "WHERE DO_Domaine = 0 AND DO_Type IN (6, 7)")
          .at(0)
          .at("d");
  ASSERT_FALSE(latest.empty());

  EXPECT_EQ(period(sage, {{"date_fin", "2024-03-31"}}),
            (Json{{"debut", "2024-03-01 00:00:00"},
                  {"fin", "2024-03-31 00:00:00"},
                  {"reference", "2024-03-31 00:00:00"}}));
  EXPECT_EQ(period(sage, {{"date_debut", "2024-01-01"}}),
            (Json{{"debut", "2024-01-01 00:00:00"}, {"fin", latest}, {"reference", latest}}));
  EXPECT_EQ(period(sage, {{"date_fin", "2024-03-31T00:00:00"}}).at("fin"), latest);

  // The calendar is the database's to check.
  EXPECT_THROW(period(sage, {{"date_fin", "2024-13-01"}}), std::exception);
}

TEST(DateParamsOnDatabase, WithoutInvoicesTheCurrentMonthUpToNow) {
  const bridge::test::SageFixture sage(bridge::test::empty_sage());
  EXPECT_EQ(period(sage, Json::object()), (Json{{"debut", "2026-06-01 00:00:00"},
                                                {"fin", "2026-06-15 14:30:00"},
                                                {"reference", "2026-06-15 14:30:00"}}));
}

// A figure of the reference date's month, the shape most reports take.
TEST(DateParamsOnDatabase, AMonthFigureRunsWithAndWithoutDateFin) {
  const bridge::test::SageFixture sage;
  static constexpr std::string_view kSql = R"(
    SELECT
      COUNT(*) AS factures,
      SUM(CASE WHEN DO_Date >= {debut} AND DO_Date <= {fin} THEN 1 ELSE 0 END) AS du_mois,
      SUM(CASE WHEN MONTH(DO_Date) = MONTH({reference})
                AND YEAR(DO_Date) = YEAR({reference}) THEN 1 ELSE 0 END) AS mois_reference
    FROM F_DOCENTETE WITH (NOLOCK)
    WHERE DO_Domaine = 0 AND DO_Type IN (6, 7))";
  const auto figure = [&](const Json& params) {
    return sql::run(sage.sql, kSql, _date_params(sage.sql, params).slots()).at(0);
  };
  const auto invoices_between = [&](std::string_view from, std::string_view to) {
    return sage.sql
        ._exec(
            "SELECT COUNT(*) AS n FROM F_DOCENTETE WHERE DO_Domaine = 0 AND DO_Type IN (6, 7) "
            "AND DO_Date >= CONVERT(DATETIME, ?, 120) AND DO_Date <= CONVERT(DATETIME, ?, 120)",
            {std::string(from), std::string(to)})
        .at(0)
        .at("n");
  };

  // The demo's latest invoice is dated 2026-06-15: without date_fin the
  // period is June up to that day.
  const Json latest = figure(Json::object());
  EXPECT_EQ(latest["du_mois"], invoices_between("2026-06-01 00:00:00", "2026-06-15 00:00:00"));
  EXPECT_EQ(latest["mois_reference"], latest["du_mois"]);
  EXPECT_GT(latest["du_mois"].get<std::int64_t>(), 0);

  const Json may = figure({{"date_fin", "2026-05-31"}});
  EXPECT_EQ(may["du_mois"], invoices_between("2026-05-01 00:00:00", "2026-05-31 00:00:00"));
  EXPECT_EQ(may["factures"], latest["factures"]);

  // The former shape, the reference date as a sub-query inside the
  // aggregate, is what SQL Server refuses (and the stand-in with it).
  try {
    sage.sql._exec(R"(
      SELECT SUM(CASE WHEN DO_Date >= (SELECT ISNULL(MAX(DO_Date), GETDATE())
                                       FROM F_DOCENTETE WITH (NOLOCK)
                                       WHERE DO_Domaine = 0 AND DO_Type IN (6, 7))
                      THEN 1 ELSE 0 END) AS n
      FROM F_DOCENTETE WITH (NOLOCK))");
    ADD_FAILURE() << "sous-requête acceptée dans un agrégat";
  } catch (const std::exception& error) {
    EXPECT_TRUE(sql::has_native_error(error, 130)) << error.what();
  }
}

}  // namespace
}  // namespace bridge::reads
