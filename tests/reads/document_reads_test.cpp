#include "tests/reads/sage_fixture.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <limits>

#include <string>

namespace bridge::test {
namespace {

class Documents : public ::testing::Test {
 protected:
  Documents() {
    sage_.exec({
        "INSERT INTO F_COMPTET (CT_Num, CT_Intitule, CT_Type) VALUES ('C1', 'Client un', 0)",
        "INSERT INTO F_DEPOT (DE_No, DE_Intitule) VALUES (1, 'Principal')",
        // A piece stored with blanks around it, a closed purchase receipt, a
        // quote, and a sales invoice late on the last day of March.
        "INSERT INTO F_DOCENTETE (DO_Domaine, DO_Type, DO_Piece, DO_Date, DO_Tiers, DE_No, "
        "DO_Cloture, DO_DateLivr, DO_Commentaire, DO_NbJour, DO_TotalHT, DO_TotalTTC) VALUES "
        "(0, 6, '  FA001 ', '2024-03-31T23:59:00', 'C1', 1, 0, '1900-01-01T00:00:00', NULL, "
        "30, 100, 118), "
        "(1, 13, 'BR001', '2024-03-30T10:00:00', 'F1', 1, 1, '2024-04-02T00:00:00', 'Reçu', "
        "NULL, 50, 59), "
        "(0, 0, 'DE001', '2024-03-01T08:00:00', 'C1', 1, 0, NULL, NULL, NULL, 10, 11.8), "
        "(0, 6, 'FA000', '2024-04-01T00:00:00', 'C1', 1, 0, NULL, NULL, NULL, 1, 1)",
    });
  }
  std::vector<Json> pieces(const Json& params) const {
    return SageFixture::column(sage_.read("sage/documents", params), "piece");
  }

  SageFixture sage_{empty_sage()};
};

TEST_F(Documents, FilterByPieceDomainTypeAndDates) {
  const struct {
    Json params;
    std::vector<Json> expected;
  } cases[] = {
      // A bare piece number finds the piece stored with blanks, whatever the
      // domain says (text values arrive trimmed by the text repair).
      {{{"piece", "FA001"}, {"domaine", 1}}, {"FA001"}},
      {{{"piece", "BR001"}}, {"BR001"}},
      {Json::object(), {"FA000", "FA001", "DE001"}},
      {{{"type_doc", 0}}, {"DE001"}},
      {{{"type_doc", ""}}, {"DE001"}},
      {{{"type_doc", Json()}}, {"FA000", "FA001", "DE001"}},
      {{{"type_doc", 6}}, {"FA000", "FA001"}},
      {{{"domaine", "1"}}, {"BR001"}},
      {{{"tiers", "C1"}, {"date_fin", "2024-03-31"}}, {"FA001", "DE001"}},
      {{{"date_debut", "2024-03-31T00:00:00"}}, {"FA000", "FA001"}},
      {{{"date_debut", "2024-03-02"}, {"date_fin", "2024-03-31"}}, {"FA001"}},
      {{{"search", "de0"}}, {"DE001"}},
  };
  for (const auto& c : cases) EXPECT_EQ(pieces(c.params), c.expected) << c.params.dump();
  EXPECT_THROW(pieces({{"date_fin", "2024-02-30"}}), std::exception);
  // The last day a date can have is a date like any other.
  EXPECT_EQ(pieces({{"date_debut", "2024-03-02"}, {"date_fin", "9999-12-31"}}),
            (std::vector<Json>{"FA000", "FA001"}));
}

TEST_F(Documents, FirstPageAndLaterPagesShapeRowsDifferently) {
  const Json first = sage_.read("sage/documents", {{"domaine", 1}}).at(0);
  EXPECT_EQ(first, (Json{{"piece", "BR001"},
                         {"date", "30/03/2024"},
                         {"tiers", "F1"},
                         {"nom_tiers", ""},
                         {"type_doc", 13},
                         {"domaine", 1},
                         {"type_libelle", "Réception"},
                         {"reference", ""},
                         {"commentaire", "Reçu"},
                         {"depot_no", 1},
                         {"depot_nom", "Principal"},
                         {"date_livraison", "02/04/2024"},
                         {"nb_jour", 0},
                         {"total_ht", "50.000000"},
                         {"total_ttc", "59.000000"},
                         {"cloture", 1},
                         {"statut", "Validé"}}));

  sage_.exec({"UPDATE F_DOCENTETE SET DO_Date = '2024-03-30T09:00:00' WHERE DO_Piece = 'BR001'",
              "INSERT INTO F_DOCENTETE (DO_Domaine, DO_Type, DO_Piece, DO_Date, DO_Cloture) "
              "VALUES (1, 13, 'BR002', '2024-03-30T12:00:00', 0)"});
  const Json later = sage_.read("sage/documents", {{"domaine", 1}, {"offset", 1}, {"limit", 5}});
  ASSERT_EQ(later.size(), 1U);
  EXPECT_EQ(later[0].begin().key(), "rn");
  EXPECT_EQ(later[0]["rn"], 2);
  EXPECT_EQ(later[0]["piece"], "BR001");
  EXPECT_EQ(later[0]["type_libelle"], "Reception");
  EXPECT_EQ(later[0]["statut"], "Valide");
  EXPECT_EQ(later[0].size(), first.size() + 1);

  const Json invoice = sage_.read("sage/documents", {{"piece", "FA001"}}).at(0);
  EXPECT_EQ(invoice["date_livraison"], "");
  EXPECT_EQ(invoice["commentaire"], "");
  EXPECT_EQ(invoice["nb_jour"], 30);
  EXPECT_EQ(invoice["nom_tiers"], "Client un");
  EXPECT_EQ(invoice["statut"], "En cours");
}

TEST_F(Documents, LimitsAndTheCountBeyondOnePage) {
  std::string values;
  for (int i = 1; i <= 30; ++i) {
    values +=
        fmt::format("{}(0, 1, 'BC{:03}', '2024-05-{:02}T10:00:00')", i == 1 ? "" : ", ", i, i);
  }
  sage_.exec({"INSERT INTO F_DOCENTETE (DO_Domaine, DO_Type, DO_Piece, DO_Date) VALUES " + values});
  const Json orders = {{"type_doc", 1}, {"limit", 10}};
  EXPECT_EQ(sage_.read("sage/documents", orders).size(), 10U);
  EXPECT_EQ(sage_.count_documents(orders), 30);
  EXPECT_EQ(sage_.count_documents({{"piece", "BC007"}, {"type_doc", 5}}), 1);
  EXPECT_EQ(sage_.count_documents({{"domaine", 2}}), 0);

  EXPECT_EQ(sage_.read("sage/documents", {{"type_doc", 1}, {"limit", 10000}}).size(), 30U);
  EXPECT_EQ(sage_.read("sage/documents", {{"type_doc", 1}, {"limit", 0}}).size(), 30U);
  EXPECT_EQ(sage_.read("sage/documents", {{"type_doc", 1}, {"limit", 9998}}).size(), 30U);
  const Json one = sage_.read("sage/documents", {{"type_doc", 1}, {"limit", 0}, {"skip", 20}});
  ASSERT_EQ(one.size(), 1U);
  EXPECT_EQ(one[0]["rn"], 21);
  EXPECT_EQ(one[0]["piece"], "BC010");
  EXPECT_EQ(sage_.read("sage/documents", {{"type_doc", 1}, {"offset", -5}, {"limit", 2}}).size(),
            2U);
  // The largest limit reaches the end of the list instead of wrapping around.
  const Json rest = sage_.read(
      "sage/documents",
      {{"type_doc", 1}, {"offset", 1}, {"limit", std::numeric_limits<std::int64_t>::max()}});
  EXPECT_EQ(rest.size(), 29U);
}

TEST_F(Documents, LinesOfOneOrSeveralPieces) {
  sage_.exec(
      {"INSERT INTO F_DOCLIGNE (DO_Domaine, DO_Type, DO_Piece, DL_Ligne, DL_No, PF_Num, "
       "AR_Ref, DL_Design, DL_Qte, DL_PrixUnitaire, DL_MontantHT, DE_No) VALUES "
       "(0, 6, 'FA001 ', 2000, 1, '', 'A2', 'Deux', 1, 5, 5, 1), "
       "(0, 6, 'FA001  ', 1000, 2, '', 'A1', NULL, 2, 10, NULL, 9), "
       "(0, 0, 'DE001', 1000, 3, '', NULL, 'Texte', 0, 0, 0, NULL)"});
  const auto lines = [&](const Json& params) {
    Json out = Json::array();
    for (const Json& row : sage_.read("sage/document_lignes", params)) {
      out.push_back(Json::array({row["piece"], row["ligne"]}));
    }
    return out;
  };
  const Json both = Json::array({{"DE001", 1000}, {"FA001", 1000}, {"FA001", 2000}});
  EXPECT_EQ(lines({{"pieces", " FA001 ,, DE001 "}}), both);
  EXPECT_EQ(lines({{"pieces", Json::array({"DE001", " FA001", "", 7})}}), both);
  EXPECT_EQ(lines({{"pieces", ""}, {"piece", "DE001"}}), Json::array({{"DE001", 1000}}));
  EXPECT_EQ(lines({{"pieces", Json::array()}}), Json::array());
  EXPECT_EQ(lines(Json::object()), Json::array());

  EXPECT_EQ(sage_.read("sage/document_lignes", {{"pieces", "FA001"}}).at(0),
            (Json{{"piece", "FA001"},
                  {"ligne", 1000},
                  {"reference", "A1"},
                  {"designation", ""},
                  {"quantite", "2.000000"},
                  {"prix_unitaire", "10.000000"},
                  {"remise", "0.000000"},
                  {"montant_ht", "0.000000"},
                  {"montant_ttc", "0.000000"},
                  {"tva", "0.000000"},
                  {"pu_ttc", "0.000000"},
                  {"depot_no", 9},
                  {"depot_nom", ""}}));

  Json many = Json::array();
  for (int i = 0; i < 1001; ++i) many.push_back(fmt::format("P{}", i));
  EXPECT_THROW(sage_.read("sage/document_lignes", {{"pieces", many}}), BridgeError);
}

TEST_F(Documents, PiecePreviewDefaultsToASalesInvoice) {
  const Json preview = sage_.read("sage/document_piece_preview");
  ASSERT_EQ(preview.size(), 1U);
  EXPECT_EQ(preview[0]["DO_Domaine"], 0);
  EXPECT_EQ(preview[0]["DO_Type"], 6);
  // No numbering row: the documents FA000/FA001 do not have the FAV shape.
  EXPECT_TRUE(preview[0]["piece"].get<std::string>().starts_with("FAV"));

  const Json purchase =
      sage_.read("sage/document_piece_preview", {{"DO_Domaine", 1}, {"DO_Type", 13}});
  EXPECT_EQ(purchase[0],
            (Json{{"piece", purchase[0]["piece"]}, {"DO_Domaine", 1}, {"DO_Type", 13}}));
  EXPECT_TRUE(purchase[0]["piece"].get<std::string>().starts_with("BRA"));
  // `domaine` wins over `DO_Domaine` when present.
  EXPECT_EQ(sage_.read("sage/document_piece_preview",
                       {{"domaine", 0}, {"DO_Domaine", 1}})[0]["DO_Domaine"],
            0);
  EXPECT_THROW(sage_.read("sage/document_piece_preview", {{"type_doc", 4294967302LL}}),
               BridgeError);
}

}  // namespace
}  // namespace bridge::test
