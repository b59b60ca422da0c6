#include "reads/query_conventions.hpp"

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
  const DateParams both =
      _date_params({{"date_debut", " 2024-01-01 "}, {"date_fin", "2024-03-31"}});
  EXPECT_EQ(both.debut, "CAST('2024-01-01' AS DATE)");
  EXPECT_EQ(both.fin, "CAST('2024-03-31' AS DATE)");
  EXPECT_EQ(both.reference, both.fin);

  // Everything that is not YYYY-MM-DD counts as absent: the fallback sub-query.
  for (const Json& rejected :
       {Json("2024-03-31T00:00:00"), Json("2024-3-31"), Json("2024-03-31'--"), Json("٢٠٢٤-٠٣-٣١"),
        Json(20240331), Json(), Json("")}) {
    const DateParams p = _date_params({{"date_fin", rejected}, {"date_debut", rejected}});
    EXPECT_NE(p.reference.find("MAX(DO_Date)"), std::string::npos) << rejected.dump();
    EXPECT_EQ(p.fin, p.reference);
    EXPECT_NE(p.debut.find("EOMONTH"), std::string::npos);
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

  const Page first(10, 0);
  EXPECT_EQ(first.top(), "TOP (?)");
  EXPECT_EQ(first.fetch(), "");
  EXPECT_EQ(values_of(first.params(filter)),
            (Values{std::int64_t{10}, std::int64_t{1}, std::string("%x%"), std::string("%x%")}));

  const Page later(10, 30);
  EXPECT_EQ(later.top(), "");
  EXPECT_EQ(later.fetch(), "OFFSET ? ROWS FETCH NEXT ? ROWS ONLY");
  EXPECT_EQ(values_of(later.params(Filter().add("a = ?", {1}))),
            (Values{std::int64_t{1}, std::int64_t{30}, std::int64_t{10}}));

  EXPECT_EQ(values_of(Page::from({{"offset", -4}}, true).params(Filter())),
            (Values{std::int64_t{50}}));
  EXPECT_FALSE(Page::from({{"offset", -4}}, false).first());
}

// The period as the database sees it.
Json period(const bridge::test::SageFixture& sage, const Json& params) {
  const DateParams p = _date_params(params);
  return sage.sql
      ._exec(fmt::format("SELECT CONVERT(VARCHAR(19), {}, 120) AS debut, "
                         "CONVERT(VARCHAR(19), {}, 120) AS fin, "
                         "CONVERT(VARCHAR(19), {}, 120) AS reference",
                         p.debut, p.fin, p.reference))
      .at(0);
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

}  // namespace
}  // namespace bridge::reads
