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

}  // namespace
}  // namespace bridge
