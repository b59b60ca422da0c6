#include "runtime/sql/text_repair.hpp"

#include <gtest/gtest.h>

#include <string>

namespace bridge::sql {
namespace {

struct RepairCase {
  const char* name;
  std::string input;
  std::string expected;
};

class TextRepair : public ::testing::TestWithParam<RepairCase> {};

TEST_P(TextRepair, GivesTheExpectedText) {
  EXPECT_EQ(_repair_bridge_text(GetParam().input), GetParam().expected);
}

// "Ã©" is the UTF-8 of "é" read as Windows-1252; "Ã\u0083Â©" the same twice over.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextRepair,
    ::testing::Values(
        RepairCase{"Country", "C?te d'Ivoire", "Côte d'Ivoire"},
        RepairCase{"CountryWithoutAccent", "Abidjan, Cote d'Ivoire", "Abidjan, Côte d'Ivoire"},
        RepairCase{"Payment", "R?glement client", "Règlement client"},
        RepairCase{"Depot", "Dep?t principal / dep?t 2", "Dépôt principal / dépôt 2"},
        RepairCase{"MisDecodedAcute", "Ã©", "é"},
        RepairCase{"MisDecodedWord", "  CafÃ© crÃ¨me ", "Café crème"},
        RepairCase{"DoubleMisDecoding", "CafÃƒÂ©", "Café"},
        RepairCase{"MisDecodedQuotes", "lâ€™article â€œA", "l’article “A"},
        RepairCase{"NoMarkerOnlyTrimmed", "  Société Générale\t", "Société Générale"},
        RepairCase{"QuestionMarkAlone", "Quoi ?", "Quoi ?"},
        RepairCase{"ControlsRemovedTabsKept",
                   std::string("A\x01"
                               "B\x0b\x0c"
                               "C\x1f\tD\nE\rF\x7f"),
                   std::string("ABC\tD\nE\rF\x7f")},
        RepairCase{"NulRemoved", std::string("X\0Y", 3), "XY"},
        RepairCase{"NoBreakSpaces",
                   "\xC2\xA0 12\xC2\xA0"
                   "500 F\xC2\xA0",
                   "12 500 F"},
        RepairCase{"OnlyBlanks", " \xC2\xA0\t ", ""},
        // "Ã" followed by a character outside Windows-1252 and ISO-8859-1: no
        // round trip exists, the text stays as it is.
        RepairCase{"CannotRoundTrip", "Ã€ prix Œ ★", "Ã€ prix Œ ★"},
        // Encodes fine but the bytes are not UTF-8 (a lone 0xC3): kept.
        RepairCase{"NotUtf8AfterEncoding", "Ã seul", "Ã seul"},
        // A zero-width joiner is outside both code pages: no round trip, and
        // nothing dropped on the way.
        RepairCase{"IgnorableOutsideTheCodePages", "Ã©\u200Dt", "Ã©\u200Dt"},
        // U+0081 has no Windows-1252 byte; ISO-8859-1 makes "Á" of it.
        RepairCase{"UndefinedCp1252ByteFallsToLatin1", "Ã\xC2\x81", "Á"},
        RepairCase{"ReplacementCharacterKept", "prix \xEF\xBF\xBD 10", "prix \xEF\xBF\xBD 10"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextRepairScore, CountsEveryMarkerAndQuestionMarksNearKnownWords) {
  EXPECT_EQ(_bridge_encoding_score("plain"), 0);
  // "â€™" counts for itself and for "â€".
  EXPECT_EQ(_bridge_encoding_score("lâ€™a"), 2);
  EXPECT_EQ(_bridge_encoding_score("Ã©Ã¨"), 2);
  EXPECT_EQ(_bridge_encoding_score("Quoi ?"), 0);
  EXPECT_EQ(_bridge_encoding_score("C?te ? x"), 2);
}

TEST(TextRepairJson, LeavesValuesThatAreNotTextAlone) {
  EXPECT_EQ(_repair_bridge_text(Json(12)), Json(12));
  EXPECT_EQ(_repair_bridge_text(Json(nullptr)), Json(nullptr));
  EXPECT_EQ(_repair_bridge_text(Json(true)), Json(true));
  EXPECT_EQ(_repair_bridge_text(Json(" Ã© ")), Json("é"));
}

}  // namespace
}  // namespace bridge::sql
