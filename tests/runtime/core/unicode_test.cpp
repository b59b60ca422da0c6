// The Unicode rules, one table for both systems: ICU answers on Linux,
// Windows' own functions in the Windows build.

#include "runtime/core/unicode.hpp"
#include "runtime/core/utf8.hpp"
#include "runtime/core/values.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace bridge {
namespace {

struct TextCase {
  std::string input;
  std::string expected;
};

TEST(UnicodeRules, TrimFollowsTheWhiteSpaceProperty) {
  const std::vector<TextCase> cases = {
      {" \t\n\u00a0\u3000Côte d'Ivoire\u2003\u00a0 ", "Côte d'Ivoire"},
      {"\u200bmot\u200b", "\u200bmot\u200b"},  // zero width space is not white space
      {"\u2028\u2029\u0085\u202f\u205f\u1680x", "x"},
      {"   ", ""},
      {"", ""},
      {"\xff  ", "\xff"},  // ill-formed bytes stay, the blanks after them go
  };
  for (const auto& c : cases) EXPECT_EQ(trim(c.input), c.expected) << c.input;
}

TEST(UnicodeRules, UpperCaseIsFullAndLocaleIndependent) {
  const std::vector<TextCase> cases = {
      {"straße", "STRASSE"},
      {"élève à l'œuvre", "ÉLÈVE À L'ŒUVRE"},
      {"ﬁchier ﬂeur", "FICHIER FLEUR"},
      {"ÿ ç ñ", "Ÿ Ç Ñ"},
      {"ı i", "I I"},
      {"prix 12 €", "PRIX 12 €"},
      {"ŉ", "ʼN"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(to_upper(c.input), c.expected) << c.input;
}

TEST(UnicodeRules, LowerCaseIsFullAndLocaleIndependent) {
  const std::vector<TextCase> cases = {
      {"ÉLÈVE À L'ŒUVRE", "élève à l'œuvre"},
      {"İ", "i\u0307"},  // the dot stays, outside Turkish
      {"ẞ", "ß"},
      {"ABC déjà", "abc déjà"},
  };
  for (const auto& c : cases) EXPECT_EQ(to_lower(c.input), c.expected) << c.input;
}

// Windows maps case one character at a time: the context rule of the final
// sigma is ICU's alone. Greek text is not among the bridge's data.
TEST(UnicodeRules, FinalSigmaDependsOnTheSystem) {
#ifdef _WIN32
  EXPECT_EQ(to_lower("ΟΔΟΣ"), "οδοσ");
#else
  EXPECT_EQ(to_lower("ΟΔΟΣ"), "οδος");
#endif
}

TEST(UnicodeRules, CompatibilityDecomposition) {
  const std::vector<TextCase> cases = {
      {"é", "e\u0301"}, {"Côte", "Co\u0302te"}, {"ﬁ", "fi"}, {"x²", "x2"}, {"½", "1\u20442"},
      {"\u00a0", " "},  {"ABC 123", "ABC 123"},
  };
  for (const auto& c : cases) EXPECT_EQ(unicode::nfkd(c.input), c.expected) << c.input;
}

TEST(UnicodeRules, StrictCodePages) {
  using unicode::CodePage;
  struct Case {
    std::string input;
    CodePage page;
    std::optional<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"é€œŸ", CodePage::Windows1252, "\xe9\x80\x9c\x9f"},
      {"Dépôt", CodePage::Windows1252, "D\xe9p\xf4t"},
      {"ā", CodePage::Windows1252, std::nullopt},  // no best-fit "a"
      {"日本", CodePage::Windows1252, std::nullopt},
      {"é\u00ff", CodePage::Latin1, "\xe9\xff"},
      {"€", CodePage::Latin1, std::nullopt},
      {"", CodePage::Latin1, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(unicode::encode(c.input, c.page), c.expected) << c.input;
}

TEST(Utf8, IllFormedSequencesBecomeOneReplacementEach) {
  const std::vector<TextCase> cases = {
      {"a\xe2\x82"
       "b",
       "a\uFFFDb"},                                      // truncated sequence: one error
      {"\xc0\xaf", "\uFFFD\uFFFD"},                      // overlong form
      {"\xed\xa0\x80", "\uFFFD\uFFFD\uFFFD"},            // surrogate
      {"\xf4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
      {"déjà €", "déjà €"},
  };
  for (const auto& c : cases) EXPECT_EQ(utf8::sanitize(c.input), c.expected) << c.input;
  EXPECT_EQ(utf8::from_utf16(utf8::to_utf16("Côte d'Ivoire 𝄞 — 10 €")), "Côte d'Ivoire 𝄞 — 10 €");
  std::string appended = "déjà|";
  utf8::append_utf16(appended, u"\xdc00€\xd834");
  EXPECT_EQ(appended, "déjà|\uFFFD€\uFFFD");
  EXPECT_EQ(utf8::from_utf16(u"a\xd800"
                             "b"),
            "a\uFFFDb");
}

}  // namespace
}  // namespace bridge
