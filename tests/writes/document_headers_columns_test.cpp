// Its own test program: the process-wide F_DOCENTETE column set must be
// discovered (or fail) on the databases below, in this order.
#include "writes/document_headers.hpp"

#include "tests/writes/document_writes_fixture.hpp"

#include <gtest/gtest.h>

namespace bridge::test {
namespace {

using OptionalColumns = DocumentWrites;

const Json kFullPayload = {{"DO_Piece", "FA1"},
                           {"DO_Tiers", "CLI001"},
                           {"DO_Ref", "R"},
                           {"DO_Date", "2024-01-15"},
                           {"DO_Commentaire", "Note"},
                           {"DE_No", 2},
                           {"DO_Motif", "Motif"},
                           {"CO_No", 4},
                           {"DO_PieceOrig", "BL1"}};

TEST_F(OptionalColumns, AFailedDiscoveryWritesTheBaseColumnsOnly) {
  {
    // Statement 1 checks the number, statement 2 discovers the columns.
    const ScopedEnv fail("SQLSERVER_STANDIN_FAIL_AT", "2");
    EXPECT_EQ(documents("POST", kFullPayload), (Json{{"created", "FA1"}}));
  }
  const Json row = header_row("FA1");
  EXPECT_EQ(row["DO_Ref"], "R");
  EXPECT_EQ(row["DO_Date"], "2024-01-15 00:00:00");
  EXPECT_EQ(row["CT_NumPayeur"], "CLI001");
  for (const char* column : {"DO_Commentaire", "DO_Motif", "DO_PieceOrig"}) {
    EXPECT_TRUE(row[column].is_null()) << column;
  }
  EXPECT_EQ(row["DE_No"], 0) << "the column's default";
  EXPECT_EQ(row["CO_No"], 0);
  EXPECT_EQ(row["DO_NbFacture"], 1) << "the column's default, not the written 0";
}

TEST_F(OptionalColumns, ColumnsMissingFromTheTableAreNotWritten) {
  sage_.exec({"DROP TABLE F_DOCENTETE",
              R"(CREATE TABLE F_DOCENTETE (
                   DO_Domaine SMALLINT NOT NULL, DO_Type SMALLINT NOT NULL,
                   DO_Piece VARCHAR(13) NOT NULL, DO_Date DATETIME NULL, DO_Ref VARCHAR(17) NULL,
                   DO_Tiers VARCHAR(17) NULL, CT_NumPayeur VARCHAR(17) NULL,
                   DO_TotalHT NUMERIC(24,6) NULL, DO_TotalTTC NUMERIC(24,6) NULL,
                   DO_TotalHTNet NUMERIC(24,6) NULL, DO_NetAPayer NUMERIC(24,6) NULL,
                   cbModification DATETIME NULL, cbMarq INT IDENTITY(1,1) NOT NULL))"});
  EXPECT_EQ(documents("POST", kFullPayload), (Json{{"created", "FA1"}}));
  const Json row = header_row("FA1");
  EXPECT_EQ(row["CT_NumPayeur"], "CLI001");
  EXPECT_EQ(row["DO_TotalHT"], "0.000000");

  EXPECT_EQ(error_of([&] {
              documents("PUT", {{"DO_NbJour", 3}, {"DE_No", 1}}, "FA1");
            }),
            "Aucun champ à mettre à jour (payload vide ou colonnes absentes)");
  // The lines' totals reach the header all the same.
  lignes("POST", {{"DO_Piece", "FA1"}, {"DL_Qte", 1}, {"DL_PrixUnitaire", 100}});
  EXPECT_EQ(header_row("FA1")["DO_TotalTTC"], "118.000000");
}

}  // namespace
}  // namespace bridge::test
