#include "runtime/core/json.hpp"

#include <gtest/gtest.h>

namespace bridge {
namespace {

TEST(Json, FramesEscapeNonAsciiAndFilesKeepIt) {
  const Json value = {{"b", "é"}, {"a", {1, 2}}};
  EXPECT_EQ(dump_frame(value), R"({"b":"\u00e9","a":[1,2]})");
  EXPECT_EQ(dump_file(value), "{\n  \"b\": \"é\",\n  \"a\": [\n    1,\n    2\n  ]\n}");
}

TEST(Json, BadBytesAreReplacedNotThrown) {
  const Json value = std::string(
      "a\xFF"
      "b");
  EXPECT_EQ(dump_frame(value), R"("a\ufffdb")");
}

TEST(Json, NestingIsBounded) {
  const std::string ok = std::string(kMaxJsonDepth, '[') + std::string(kMaxJsonDepth, ']');
  EXPECT_NO_THROW(parse_bounded(ok));
  const std::string deep(100000, '[');
  EXPECT_THROW(parse_bounded(deep + std::string(100000, ']')), Json::parse_error);
  const std::string objects = R"({"a":)";
  std::string nested;
  for (int i = 0; i < 5000; ++i) nested += objects;
  EXPECT_THROW(parse_bounded(nested + "1" + std::string(5000, '}')), Json::parse_error);
}

TEST(Json, BuildsTheSameDocumentAsTheLibrary) {
  for (const char* text : {R"({"b":[1,-2,3.5,true,null,{"c":"é"}],"a":{},"b2":[],"d":1e2})",
                           R"({"k":1,"k":2,"z":0})", R"([18446744073709551615,-1])", R"("x")"}) {
    EXPECT_EQ(parse_bounded(text), Json::parse(text)) << text;
  }
  EXPECT_THROW(parse_bounded(R"({"a":)"), Json::parse_error);
}

TEST(Json, KeepsTheTextOfATopLevelNumberThatIsNoExactInteger) {
  const struct {
    const char* text;
    const char* raw;
  } cases[] = {
      {R"({"type":"request","request_id":123456789012345678901234567890})",
       "123456789012345678901234567890"},
      {R"({"request_id":1.50})", "1.50"},
      {R"({"request_id":-1E2,"x":[1.5]})", "-1E2"},
      {R"({"request_id":18446744073709551615})", ""},  // fits: kept as an integer
      {R"({"request_id":"1.5"})", ""},
      {R"({"request_id":[1.5]})", ""},
      {R"({"a":{"request_id":1.5}})", ""},
      {R"({"request_id":1.5,"request_id":2})", ""},  // the last value counts
  };
  for (const auto& c : cases) {
    std::string raw = "avant";
    const Json parsed = parse_bounded(c.text, "request_id", raw);
    EXPECT_EQ(raw, c.raw) << c.text;
    EXPECT_EQ(parsed, Json::parse(c.text)) << c.text;
  }
}

}  // namespace
}  // namespace bridge
