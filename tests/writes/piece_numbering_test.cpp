#include "writes/piece_numbering.hpp"

#include "tests/reads/sage_fixture.hpp"
#include "tests/writes/document_writes_fixture.hpp"

#include <gtest/gtest.h>

namespace bridge::writes {
namespace {

TEST(PiecePrefix, DefaultsByDomainAndType) {
  const struct {
    int domaine, doc_type;
    const char* prefix;
  } cases[] = {{0, 0, "DEV"},  {0, 6, "FAV"},  {0, 7, "FAC"},  {1, 14, "BRTA"},
               {1, 16, "FAA"}, {2, 20, "ENT"}, {2, 22, "TRF"}, {0, 2, "DOC"},
               {1, 12, "DOC"}, {1, 17, "DOC"}, {1, 6, "DOC"}};
  for (const auto& c : cases) {
    EXPECT_EQ(_piece_prefix(c.domaine, c.doc_type), c.prefix) << c.domaine << "/" << c.doc_type;
  }
}

TEST(PieceCandidate, PadsWithinTheRoomAndWraps) {
  const struct {
    const char* prefix;
    const char* suffix;
    std::int64_t number;
    int width;
    const char* expected;
  } cases[] = {
      {"FAV", "", 123, 7, "FAV0000123"},
      {"FAV", "", 20260001, 7, "FAV20260001"},
      {"BRTA", "", 1234567, 7, "BRTA1234567"},
      {"BRTA", "", 1234567890, 7, "BRTA234567890"},  // room for 9 digits: the last 9 stay
      {"FA", "", 5, 0, "FA5"},
      {"FA", "", -4, 3, "FA000"},
      {"FA", "-24", 7, 5, "FA00007-24"},
      {"FA", "", 7, 20, "FA00000000007"},              // the width is capped by the room
      {"ABCDEFGHIJ", "XYZ", 42, 7, "ABCDEFGHIJ2XYZ"},  // no room left: one digit, 14 characters
      {"", "", 3, 2, "03"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(_build_piece_candidate(c.prefix, c.suffix, c.number, c.width), c.expected)
        << c.prefix << " " << c.number;
  }
}

TEST(PieceCounter, ShapedDigitsOrTheFirstRunOfDigits) {
  const struct {
    const char* piece;
    const char* prefix;
    const char* suffix;
    std::optional<std::int64_t> expected;
  } cases[] = {
      {"FAV0000123", "", "", 123},
      {" FA00057 ", "FA", "", 57},
      {"fa00057x", "FA", "X", 57},
      {"2024FA0012", "FA", "", 2024},       // not of the shape: the first run of digits
      {"FA12B34", "FA", "B", 12},           // suffix does not end the text
      {"XY2024-0012-Z", "XY", "-Z", 2024},  // the middle is not only digits
      {"FA0012", "FB", "", 12},
      {"ABC", "", "", std::nullopt},
      {"   ", "FA", "", std::nullopt},
      {"FA", "FA", "", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(_extract_piece_number(c.piece, c.prefix, c.suffix), c.expected) << c.piece;
  }
}

using test::pinned_now;

class Numbering : public ::testing::Test {
 protected:
  void documents(std::string_view values) const {
    sage_.exec(
        {"INSERT INTO F_DOCENTETE (DO_Domaine, DO_Type, DO_Piece) VALUES " + std::string(values)});
  }
  void numbering_row(std::string_view values) const {
    sage_.exec(
        {"INSERT INTO F_ENUMDOC (DO_Domaine, DO_Type, EN_Prefixe, EN_Suffixe, EN_Numero, "
         "EN_NbChar) VALUES " +
         std::string(values)});
  }
  long long stored(int domaine, int doc_type) const {
    return sage_.db.scalar(
        fmt::format("SELECT EN_Numero FROM F_ENUMDOC WHERE DO_Domaine = {} AND DO_Type = {}",
                    domaine, doc_type));
  }
  std::string preview(int domaine, int doc_type) const {
    return _preview_piece(sage_.sql, domaine, doc_type, pinned_now());
  }

  test::SageFixture sage_{test::empty_sage()};
};

TEST_F(Numbering, FirstNumberOfTheYearWithoutNumberingTable) {
  sage_.exec({"DROP TABLE F_ENUMDOC"});
  documents("(0, 6, 'FA00057'), (0, 0, 'FAV20260001')");
  EXPECT_EQ(preview(0, 6), "FAV20260001");
  EXPECT_EQ(_generate_piece(sage_.sql, 0, 6, pinned_now()), "FAV20260001");
  EXPECT_EQ(preview(0, 2), "DOC20260001");
}

TEST_F(Numbering, StoredNumberAndDocumentsTheGreaterWins) {
  numbering_row("(0, 6, 'FA', '', 40, 5)");
  documents("(0, 6, 'FA00055'), (0, 6, ' FA00057 '), (0, 6, 'FA00056'), (0, 6, 'FAX99999')");
  EXPECT_EQ(preview(0, 6), "FA00058");
  EXPECT_EQ(stored(0, 6), 40) << "a preview reserves nothing";
  EXPECT_EQ(_generate_piece(sage_.sql, 0, 6, pinned_now()), "FA00058");
  EXPECT_EQ(stored(0, 6), 59);

  // Numbers left behind by deleted documents are still honoured.
  sage_.exec({"UPDATE F_ENUMDOC SET EN_Numero = 70 WHERE DO_Type = 6"});
  EXPECT_EQ(preview(0, 6), "FA00070");
}

TEST_F(Numbering, TakenCandidatesInTheSameTypeOnlyAreSkipped) {
  numbering_row("(0, 6, 'FA', '', 0, 5), (0, 1, 'FA', '', 60, 5), (1, 16, NULL, NULL, NULL, NULL)");
  // FA00058 of another type of the domain does not block.
  documents("(0, 6, 'FA00057'), (0, 7, 'FA00058')");
  EXPECT_EQ(preview(0, 6), "FA00058");

  // Only the 25 greatest pieces are read, none of them of the shape here: the
  // stored 60 is the base, and its taken candidate is skipped.
  std::string values = "(0, 1, 'FA00060 ')";
  for (int i = 1; i <= 25; ++i) values += fmt::format(", (0, 1, 'FAZ{:02}')", i);
  documents(values);
  EXPECT_EQ(preview(0, 1), "FA00061");

  // A row of nulls: default prefix, stored number 1, width 7.
  documents("(1, 16, 'FAA0000001')");
  EXPECT_EQ(preview(1, 16), "FAA0000002");
}

TEST_F(Numbering, SuffixesAndTheTimeStampFallback) {
  numbering_row("(0, 1, 'BC', '-B', 3, 4), (0, 0, 'ABCDEFGHIJ', 'XYZ', 1, 7)");
  documents("(0, 1, 'bc0007-b'), (0, 1, 'BC0100')");
  EXPECT_EQ(preview(0, 1), "BC0008-B");
  // Prefix and suffix leave no room: every candidate is too long.
  EXPECT_EQ(preview(0, 0), "ABCDEFGHIJ260");
  EXPECT_EQ(_generate_piece(sage_.sql, 0, 0, pinned_now()), "ABCDEFGHIJ260");
  EXPECT_EQ(stored(0, 0), 261);
}

TEST_F(Numbering, ExistenceIsTrimmedAndScoped) {
  documents("(0, 6, ' FA1 ')");
  EXPECT_TRUE(_piece_exists(sage_.sql, "FA1"));
  EXPECT_TRUE(_piece_exists(sage_.sql, " FA1", 0, 6));
  EXPECT_FALSE(_piece_exists(sage_.sql, "FA1", 0, 7));
  EXPECT_FALSE(_piece_exists(sage_.sql, "  "));
  EXPECT_EQ(_next_piece_number_from_docs(sage_.sql, 0, 6, "FA", ""), 2);
  EXPECT_EQ(_next_piece_number_from_docs(sage_.sql, 0, 6, "FB", ""), 0);
}

}  // namespace
}  // namespace bridge::writes
