#include "runtime/core/values.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace bridge {
namespace {

TEST(Values, LenientSetAndUnset) {
  for (const Json& unset :
       {Json(), Json(false), Json(0), Json(0.0), Json(""), Json::array(), Json::object()}) {
    EXPECT_FALSE(is_set(unset)) << unset.dump();
  }
  for (const Json& set : {Json(true), Json(-1), Json(0.5), Json("0"), Json("false"), Json(" "),
                          Json::array({0}), Json{{"a", nullptr}}}) {
    EXPECT_TRUE(is_set(set)) << set.dump();
  }
  const Json object = {{"a", 1}, {"b", nullptr}};
  EXPECT_TRUE(is_set(object, "a"));
  EXPECT_FALSE(is_set(object, "b"));
  EXPECT_FALSE(is_set(object, "missing"));
  EXPECT_FALSE(is_set(Json("not an object"), "a"));
}

TEST(Values, ReadIntAcceptsTheIntegerForms) {
  const std::pair<Json, std::int64_t> cases[] = {
      {Json(42), 42},
      {Json(-7), -7},
      {Json(12.9), 12},
      {Json(-12.9), -12},
      {Json(true), 1},
      {Json(false), 0},
      {Json(" +15 "), 15},
      {Json("-3"), -3},
      {Json("\xC2\xA0"
            "8\xE3\x80\x80"),
       8},
      {Json("-9223372036854775808"), std::numeric_limits<std::int64_t>::min()},
      {Json::parse("9223372036854775807"), std::numeric_limits<std::int64_t>::max()},
  };
  for (const auto& [input, expected] : cases) {
    EXPECT_EQ(read_int(input), expected) << input.dump();
  }
}

TEST(Values, ReadIntRefusesEverythingElse) {
  for (const Json& bad : {Json("12.5"), Json("1e3"), Json("abc"), Json(""), Json("+-1"),
                          Json("\xD9\xA3"), Json::array({1}), Json(), Json("9223372036854775808"),
                          Json(std::numeric_limits<double>::quiet_NaN()), Json(1e300),
                          // Unsigned JSON numbers above INT64_MAX, as parsed from a request.
                          Json(std::uint64_t{1} << 63U), Json::parse("18446744073709551615")}) {
    EXPECT_THROW(read_int(bad), BridgeError) << bad.dump();
  }
}

// nlohmann keeps 2^63..2^64-1 as unsigned values; none of them may wrap to a
// negative number, in JSON or in text.
TEST(Values, ReadIntRefusesValuesBeyondTheSigned64BitRange) {
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  const std::pair<Json, std::int64_t> kept[] = {
      {Json(static_cast<std::uint64_t>(kMax)), kMax},
      {Json::parse("9223372036854775807"), kMax},
      {Json::parse("-9223372036854775808"), std::numeric_limits<std::int64_t>::min()},
      {Json("9223372036854775807"), kMax},
  };
  for (const auto& [input, expected] : kept) {
    EXPECT_EQ(read_int(input), expected) << input.dump();
  }
  const Json refused[] = {
      Json::parse("18446744073709551615"),
      Json::parse("9223372036854775808"),
      Json(std::numeric_limits<std::uint64_t>::max()),
      Json::parse("1e19"),
      Json::parse("-9.3e18"),
      Json("18446744073709551615"),
      Json("-9223372036854775809"),
      Json("99999999999999999999999"),
  };
  for (const Json& input : refused) {
    try {
      const auto got = read_int(input);
      ADD_FAILURE() << input.dump() << " read as " << got;
    } catch (const BridgeError& e) {
      EXPECT_THAT(e.what(), ::testing::HasSubstr("hors limites")) << input.dump();
    }
  }
}

TEST(Values, ReadNumber) {
  EXPECT_DOUBLE_EQ(read_number(Json("  12.5 ")), 12.5);
  EXPECT_DOUBLE_EQ(read_number(Json("1e3")), 1000.0);
  EXPECT_DOUBLE_EQ(read_number(Json(3)), 3.0);
  for (const Json& bad :
       {Json("0x10"), Json("inf"), Json("nan"), Json("12abc"), Json(""), Json()}) {
    EXPECT_THROW(read_number(bad), BridgeError) << bad.dump();
  }
  try {
    read_number(Json("abc"));
  } catch (const BridgeError& e) {
    EXPECT_NE(std::string(e.what()).find("abc"), std::string::npos);
  }
}

TEST(Values, ToText) {
  EXPECT_EQ(to_text(Json("x")), "x");
  EXPECT_EQ(to_text(Json(12)), "12");
  EXPECT_EQ(to_text(Json(42.0)), "42.0");
  EXPECT_EQ(to_text(Json(0.1)), "0.1");
  EXPECT_EQ(to_text(Json(true)), "True");
  EXPECT_EQ(to_text(Json()), "");
}

TEST(Values, RoundToIsCorrectlyRoundedWithTiesToEven) {
  const struct {
    double value;
    int decimals;
    double expected;
  } cases[] = {
      {2.675, 2, 2.67},         {0.125, 2, 0.12},   {2.5, 0, 2.0},   {3.5, 0, 4.0},
      {0.0078125, 6, 0.007812}, {-0.125, 2, -0.12}, {1.005, 2, 1.0}, {-0.0001, 2, 0.0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(round_to(c.value, c.decimals), c.expected) << c.value << " @" << c.decimals;
  }
  EXPECT_FALSE(std::signbit(round_to(-0.0001, 2)));
}

TEST(Values, UnicodeTrimAndCase) {
  EXPECT_EQ(trim("\xC2\xA0 abc\xE3\x80\x80\t"), "abc");
  EXPECT_EQ(trim("\xE2\x80\x8B"
                 "abc"),
            "\xE2\x80\x8B"
            "abc");  // U+200B is not white space
  EXPECT_EQ(to_upper("stra\xC3\x9F"
                     "e"),
            "STRASSE");
  EXPECT_EQ(to_lower("\xC3\x89T\xC3\x89"), "\xC3\xA9t\xC3\xA9");
}

TEST(Values, IsoTimestampShowsMicrosecondsOnlyWhenNotZero) {
  using namespace std::chrono;
  const auto whole = system_clock::time_point(seconds(1700000000));
  const auto text = iso_timestamp(whole);
  EXPECT_EQ(text.size(), 19U);
  EXPECT_EQ(text[10], 'T');
  EXPECT_EQ(iso_timestamp(whole + microseconds(5)), text + ".000005");
}

}  // namespace
}  // namespace bridge
