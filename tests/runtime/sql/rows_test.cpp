// The compact row set: the same row maps as shape_row, and the frame text of
// that list without building it.

#include "runtime/sql/rows.hpp"

#include "runtime/core/values.hpp"
#include "runtime/sql/text_repair.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <string>
#include <vector>

namespace bridge::sql {
namespace {

// "qte" is there twice, so these eight columns give seven keys.
const std::vector<std::string> kColumns = {"actif", "qte", "prix", "montant",
                                           "vide",  "nom", "qte",  "note"};

// The rows mix what a writer may get wrong: quotes and a newline to escape, a control character,
// text outside the basic plane, nulls, an empty string, and doubles such as 1e16 and 0.1 whose
// printed form must match.
std::vector<SqlRow> sample_rows() {
  return {
      {true, std::int64_t{42}, 2.5, std::string("0.500000"), std::monostate{},
       std::string("  CafÃ© "), std::int64_t{7}, std::string("R?glement \"comptant\"")},
      {false, std::int64_t{-3}, 1e16, std::string("-12.000000"), std::string("\x01 x "),
       std::string("Société\xC2\xA0Générale"), std::int64_t{0}, std::string("😀\n")},
      {std::monostate{}, std::monostate{}, 0.1, std::monostate{}, std::string(""),
       std::string("Cote d'Ivoire"), std::monostate{}, std::string("plain")},
  };
}

TEST(Rows, GiveTheRowMapsOfShapeRow) {
  Rows rows(kColumns);
  Json expected = Json::array();
  for (const SqlRow& cells : sample_rows()) {
    rows.add(cells);
    expected.push_back(shape_row(kColumns, cells));
  }
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows.keys(),
            (std::vector<std::string>{"actif", "qte", "prix", "montant", "vide", "nom", "note"}));
  // Comparing the dumped text checks the order of the keys as well as their values.
  EXPECT_EQ(rows.to_json().dump(), expected.dump());
  EXPECT_EQ(Json(rows), expected);
  EXPECT_EQ(rows.row(1), expected[1]);
}

TEST(Rows, WriteTheFrameTextOfTheirRowMaps) {
  Rows rows(kColumns);
  // The buffer starts with "x" to show that write appends: an empty set must give "x[]", not
  // replace what is there.
  std::string out = "x";
  rows.write(out);
  EXPECT_EQ(out, "x[]");

  for (const SqlRow& cells : sample_rows()) rows.add(cells);
  out.clear();
  rows.write(out);
  // dump_frame on the JSON form is the reference; write has to give the same bytes straight from
  // the stored cells.
  EXPECT_EQ(out, dump_frame(rows.to_json()));
  // The bound may be larger than the text but must not be smaller, or a buffer sized from it would
  // be too short.
  EXPECT_GE(rows.frame_size_bound(), out.size());
}

TEST(Rows, CellsReadByKeyWithTheirTypes) {
  Rows rows(kColumns);
  for (const SqlRow& cells : sample_rows()) rows.add(cells);
  EXPECT_EQ(rows.get(0, "qte").integer(), 7);  // the later of the two columns
  EXPECT_EQ(rows.get(0, "qte").kind(), Rows::Kind::Integer);
  EXPECT_TRUE(rows.get(0, "actif").boolean());
  EXPECT_EQ(rows.get(1, "prix").number(), 1e16);
  EXPECT_EQ(rows.get(0, "nom").text(), "Café");
  EXPECT_TRUE(rows.get(2, "montant").is_null());
  // The source cell reads "Cote d'Ivoire", so the repair restores this known phrase as well as
  // broken encodings.
  EXPECT_EQ(rows.get(2, "nom").to_json(), "Côte d'Ivoire");
  // For the same unknown key, find reports npos while get throws, so a caller unsure of a column
  // can test with find first.
  EXPECT_EQ(rows.find("absente"), Rows::npos);
  EXPECT_THROW(rows.get(0, "absente"), std::out_of_range);
}

// Both columns share the key "x", so the first one's value is dropped. NaN there must still be
// refused, though the value kept would be 1; the second call puts infinity in the column that is
// kept.
TEST(Rows, RefuseNonFiniteNumbersEvenInAColumnTheyDoNotKeep) {
  Rows rows({"x", "x"});
  EXPECT_THROW(rows.add({std::numeric_limits<double>::quiet_NaN(), std::int64_t{1}}), BridgeError);
  EXPECT_THROW(rows.add({2.0, std::numeric_limits<double>::infinity()}), BridgeError);
}

TEST(TextRepair, AppendingGivesTheRepairedText) {
  // Covers outer white space of several kinds, lost accents, doubly encoded text and invalid
  // bytes. The literal "a\x01" is split from "b" because a hex escape takes in all the hex digits
  // after it, and "\x01b" would be another character.
  for (const std::string text : {"",
                                 "   ",
                                 "FA000123",
                                 "  padded\t\r\n",
                                 "\x0b\x0c vertical ",
                                 "a\x01"
                                 "b",
                                 "Cote d'Ivoire",
                                 "C?te d'Ivoire",
                                 "dep?t central",
                                 "R?glement",
                                 "question ?",
                                 "\xC2\xA0insécable\xC2\xA0",
                                 "CafÃ© crÃ¨me",
                                 "  Société Générale  ",
                                 "\x7f",
                                 "Article n°12 — dépôt",
                                 " é ",
                                 "\u3000pleine chasse\u3000",
                                 "fin\u2003 ",
                                 "\xC2\x85suivant",
                                 "l\u2019â€™apostrophe",
                                 "Â prix",
                                 "bad \xC3 byte",
                                 "\xEF\xBF\xBD",
                                 "Zwischen\u200Braum",
                                 "★ 𝄞"}) {
    // The text already in the buffer must survive: neither trimming nor repair may reach back
    // before the point where appending began, even for a text of spaces alone.
    std::string out = "avant|";
    append_repaired_text(out, text);
    EXPECT_EQ(out, "avant|" + _repair_bridge_text(text)) << text;
  }
}

TEST(TextRepair, AppendingGivesTheRepairedTextOfAnyMix) {
  // Pieces that the repair treats apart, at either end or in the middle.
  const std::vector<std::string> pieces = {"a",
                                           "Z",
                                           " ",
                                           "\t",
                                           "\n",
                                           "?",
                                           "é",
                                           "ô",
                                           "—",
                                           "’",
                                           "\xC2\xA0",
                                           "\u3000",
                                           "\u2003",
                                           "\xC2\x85",
                                           "Ã",
                                           "Â",
                                           "â",
                                           "â€",
                                           "\xEF\xBF\xBD",
                                           "\x01",
                                           "\xC3",
                                           "\x80",
                                           "𝄞",
                                           "Cote d'Ivoire",
                                           "C?te",
                                           "Dep?t"};
  // The fixed seed makes the mixes repeat from run to run. The standard fixes the output of
  // mt19937 but not that of the distributions, hence the plain remainders below.
  std::mt19937 random(20261221);
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    // Lengths run from 0 to 7 pieces, so the empty text is tried too.
    const int length = static_cast<int>(random() % 8);
    // Pieces may join into new characters: the stray bytes C3 and 80 are invalid alone, but side
    // by side they form a valid "À".
    for (int i = 0; i < length; ++i) text += pieces[random() % pieces.size()];
    std::string out;
    append_repaired_text(out, text);
    // ASSERT ends the test at the first mismatch, which avoids a flood of messages from the
    // remaining rounds.
    ASSERT_EQ(out, _repair_bridge_text(text)) << text;
  }
}

}  // namespace
}  // namespace bridge::sql
