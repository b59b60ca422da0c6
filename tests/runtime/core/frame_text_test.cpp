// The frame writer against nlohmann's own dump, which defines the wire form.

#include "runtime/core/frame_text.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace bridge {
namespace {

using namespace std::string_literals;

std::string written(std::string_view text) {
  std::string out = "x";  // appends after what is there
  frame::append_string(out, text);
  return out.substr(1);
}

TEST(FrameText, StringsAreWrittenAsDumpFrameWritesThem) {
  const std::vector<std::string> cases = {
      "",
      "FA000123",
      "Société Générale de Côte d'Ivoire",
      "guillemet \" et barre \\ / ",
      "contrôles \b\t\n\f\r \x01\x1f\x7f"s,
      "nul \0 au milieu"s,
      "€ ★ 中文 😀 𝄞",
      "\xEF\xBF\xBD",
      // ill-formed UTF-8: stray continuation, cut sequences, overlong forms,
      // surrogates, beyond U+10FFFF, bytes never used
      "a\x80z",
      "\xC3",
      "fin coupée \xE2\x82",
      "\xC0\x80",
      "\xE0\x80\xAF",
      "\xED\xA0\x80",
      "\xF4\x90\x80\x80",
      "\xF5\xFF",
      "é\xC3(é",
      "\xF0\x9F\x98",
  };
  for (const std::string& text : cases) {
    EXPECT_EQ(written(text), dump_frame(Json(text))) << text;
  }
}

TEST(FrameText, RandomBytesAreWrittenAsDumpFrameWritesThem) {
  // Pieces that make up UTF-8, well or badly formed, picked at random.
  const std::vector<std::string> pieces = {
      "a", "\"",   "\\",   "\n",       "\x01",     "\x7f",         "é",    "€",
      "😀", "\x80", "\xC3", "\xE2\x82", "\xF0\x9F", "\xED\xA0\x80", "\xFF", " "};
  std::mt19937 random(20240501);
  for (int round = 0; round < 5000; ++round) {
    std::string text;
    const int length = static_cast<int>(random() % 12);
    for (int i = 0; i < length; ++i) text += pieces[random() % pieces.size()];
    ASSERT_EQ(written(text), dump_frame(Json(text))) << text;
  }
}

TEST(FrameText, NumbersAreWrittenAsDumpFrameWritesThem) {
  for (const double value : {0.0, -0.0, 42.0, 2.5, 0.1, -1.0 / 3, 1e16, 1.5e-7,
                             123456789012345678.0, 5e-324, std::numeric_limits<double>::max(),
                             std::nan(""), std::numeric_limits<double>::infinity()}) {
    std::string out;
    frame::append_number(out, value);
    EXPECT_EQ(out, dump_frame(Json(value))) << value;
  }
  for (const std::int64_t value :
       {std::int64_t{0}, std::int64_t{-1}, std::int64_t{1234567},
        std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()}) {
    std::string out;
    frame::append_integer(out, value);
    EXPECT_EQ(out, dump_frame(Json(value))) << value;
  }
}

TEST(FrameText, ValuesAppendAsDumpFrame) {
  const Json value = {{"b", {1, 2.0, nullptr, true}}, {"a", "Dépôt"}, {"c", Json::object()}};
  std::string out = "[";
  frame::append(out, value);
  EXPECT_EQ(out, "[" + dump_frame(value));
}

}  // namespace
}  // namespace bridge
