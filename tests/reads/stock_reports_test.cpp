// Stock reports against small fixtures, the clock pinned mid-afternoon on
// 2026-06-15 (the fixture's default).
#include "reads/stock_reports.hpp"
#include "tests/reads/sage_fixture.hpp"

#include <gtest/gtest.h>

namespace bridge::test {
namespace {

class StockReports : public ::testing::Test {
 protected:
  StockReports() : sage_(empty_sage()) {
    sage_.routes = RouteTables();
    reads::register_stock_reads(sage_.routes);
    sage_.exec({
        "INSERT INTO F_DEPOT (DE_No, DE_Intitule) VALUES (1, 'Central'), (2, 'Annexe')",
        // A1 in two depots; O'1 carries a quote; B2 has no family row.
        "INSERT INTO F_ARTICLE (AR_Ref, AR_Design, FA_CodeFamille, AR_PrixAch, AR_PrixVen, "
        "AR_SuiviStock) VALUES ('A1', 'Article un', 'F1', 10, 15, 1), "
        "('B2', 'Article deux', 'ZZ', 20, 30, 1), ('C3', 'Article trois', 'F1', 5, 8, 1), "
        "('O''1', 'Article quote', 'F1', 1, 2, 1)",
        "INSERT INTO F_FAMILLE (FA_CodeFamille, FA_Intitule) VALUES ('F1', 'Famille un')",
        "INSERT INTO F_ARTSTOCK (AR_Ref, DE_No, AS_QteSto, AS_QteMini) VALUES "
        "('A1', 1, 30, 40), ('A1', 2, 6, 5), ('B2', 1, 12, 0), ('C3', 2, 4, 1), ('O''1', 1, 3, 0)",
    });
  }

  // A sales invoice of `qty` of `ref` dated `date`.
  void invoice(const std::string& piece, const std::string& date, const std::string& ref, int qty,
               int line_no) {
    sage_.exec({
        "INSERT INTO F_DOCENTETE (DO_Domaine, DO_Type, DO_Piece, DO_Date) VALUES (0, 6, '" + piece +
            "', CONVERT(DATETIME, '" + date + "', 120))",
        "INSERT INTO F_DOCLIGNE (DO_Domaine, DO_Type, DO_Piece, DO_Date, AR_Ref, DL_Qte, "
        "DL_MontantHT, DL_No, PF_Num) VALUES (0, 6, '" +
            piece + "', CONVERT(DATETIME, '" + date + "', 120), '" + ref + "', " +
            std::to_string(qty) + ", 100, " + std::to_string(line_no) + ", '')",
    });
  }

  Json rows(const char* endpoint, const Json& params = Json::object()) const {
    return sage_.read(endpoint, params);
  }
  static std::vector<Json> col(const Json& rows, const char* key) {
    return SageFixture::column(rows, key);
  }

  SageFixture sage_;
};

TEST_F(StockReports, ListFiltersReadAListOrACommaTextAndMatchQuotesLiterally) {
  const Json as_list = rows("sage/stock", {{"references", {"A1", " ", "B2"}}});
  const Json as_text = rows("sage/stock", {{"references", "A1, ,B2"}});
  EXPECT_EQ(col(as_list, "reference"), (std::vector<Json>{"A1", "A1", "B2"}));
  EXPECT_EQ(as_list, as_text);
  EXPECT_EQ(col(rows("sage/stock", {{"references", "O'1"}}), "reference"),
            (std::vector<Json>{"O'1"}));
  EXPECT_EQ(col(rows("sage/stock", {{"search", "quote"}}), "reference"),
            (std::vector<Json>{"O'1"}));
  // Depots compare as decimal text.
  EXPECT_EQ(col(rows("sage/stock", {{"depots", {2}}}), "reference"),
            (std::vector<Json>{"A1", "C3"}));
  EXPECT_EQ(rows("sage/stock", {{"depots", "02"}}), Json::array());
  EXPECT_THROW(rows("sage/stock", {{"search", 12}}), BridgeError);
}

TEST_F(StockReports, ZeroOffsetGivesWayToSkip) {
  const Json page = rows("sage/stock_valorise", {{"offset", 0}, {"skip", 2}, {"limit", 2}});
  EXPECT_EQ(col(page, "reference"), (std::vector<Json>{"B2", "C3"}));
  EXPECT_EQ(rows("sage/stock_financier", {{"offset", 4}}).size(), 1u);
  EXPECT_EQ(page.at(0), (Json{{"reference", "B2"},
                              {"designation", "Article deux"},
                              {"famille", ""},
                              {"depot", "Central"},
                              {"quantite", "12.000000"},
                              {"prix_achat", "20.000000"},
                              {"prix_vente", "30.000000"},
                              {"valeur_achat", "240.000000"},
                              {"valeur_vente", "360.000000"}}));
}

TEST_F(StockReports, PerDepotReportsListEachDepotAndTotalsSumThem) {
  invoice("F1", "2026-01-10 10:00:00", "A1", 24, 1);
  // Each per-depot report keeps its own filter: A1 is short in depot 1 only.
  EXPECT_EQ(col(rows("sage/alertes_rupture"), "reference"), (std::vector<Json>{"A1"}));
  EXPECT_EQ(rows("sage/alertes_stock"), rows("sage/alertes_rupture"));
  const Json inventory = rows("sage/inventaire", {{"depot", "2"}});
  EXPECT_EQ(col(inventory, "reference"), (std::vector<Json>{"A1", "C3"}));
  EXPECT_EQ(inventory.at(0).at("ecart"), "1.000000");
  EXPECT_EQ(rows("sage/inventaire").size(), 5u);
  // Five months from January to June: 24 / 5 = 4.8 a month.
  const Json cover = rows("sage/couverture_stock");
  std::vector<Json> a1;
  for (const Json& row : cover) {
    if (row.at("reference") == "A1") a1.push_back(row.at("mois_couverture"));
  }
  EXPECT_EQ(a1, (std::vector<Json>{"1.3", "6.3"}));

  const Json rotation = rows("sage/rotation_stock");
  ASSERT_EQ(rotation.at(0).at("reference"), "A1");
  EXPECT_EQ(rotation.at(0), (Json{{"reference", "A1"},
                                  {"designation", "Article un"},
                                  {"stock_actuel", "36.000000"},
                                  {"qte_vendue_annee", "24.000000"},
                                  {"rotation", "0.67"},
                                  {"jours_couverture", 548}}));
  // Never sold: rotation 0 and 999 days.
  EXPECT_EQ(rotation.at(1).at("rotation"), "0.00");
  EXPECT_EQ(rotation.at(1).at("jours_couverture"), 999);

  const Json dormant = rows("sage/articles_sans_mouvement");
  EXPECT_EQ(col(dormant, "reference"), (std::vector<Json>{"B2", "C3", "O'1"}));
  EXPECT_EQ(dormant.at(0).at("derniere_vente"), nullptr);
}

TEST_F(StockReports, SalesThatStartedThisMonthGiveNoConsumptionYet) {
  invoice("F2", "2026-06-03 09:00:00", "B2", 10, 1);
  // Older than a year and purchases do not count either.
  invoice("F3", "2025-06-01 09:00:00", "C3", 50, 2);
  sage_.exec(
      {"INSERT INTO F_DOCENTETE (DO_Domaine, DO_Type, DO_Piece, DO_Date) VALUES "
       "(1, 16, 'FA1', CONVERT(DATETIME, '2026-03-01', 120))",
       "INSERT INTO F_DOCLIGNE (DO_Domaine, DO_Type, DO_Piece, AR_Ref, DL_Qte, DL_No, PF_Num) "
       "VALUES (1, 16, 'FA1', 'C3', 7, 3, '')"});
  for (const Json& row : rows("sage/couverture_stock")) {
    if (row.at("reference") != "B2" && row.at("reference") != "C3") continue;
    EXPECT_EQ(row.at("consom_moy"), "0.000000") << row.dump();
    EXPECT_EQ(row.at("mois_couverture"), "999.0");
    EXPECT_EQ(row.at("statut"), "Pas de vente");
  }
  for (const Json& row : rows("sage/rotation_stock")) {
    if (row.at("reference") == "C3") {
      EXPECT_EQ(row.at("qte_vendue_annee"), "0.000000");
    }
  }
}

TEST_F(StockReports, MovementTypesPickOneFixedFilterWhateverTheirCase) {
  sage_.exec(
      {"INSERT INTO F_DOCENTETE (DO_Domaine, DO_Type, DO_Piece, DO_Date, DE_No) VALUES "
       "(2, 0, 'ME1', CONVERT(DATETIME, '2026-05-01', 120), 1), "
       "(2, 1, 'MS1', CONVERT(DATETIME, '2026-05-02', 120), 9)",
       "INSERT INTO F_DOCLIGNE (DO_Domaine, DO_Type, DO_Piece, AR_Ref, DL_Qte, DE_No, DL_No, "
       "PF_Num) VALUES (2, 0, 'ME1', 'A1', 5, 2, 1, ''), (2, 1, 'MS1', 'B2', 1, 1, 2, '')"});
  EXPECT_EQ(rows("sage/mouvements_stock", {{"type", "SORTIE"}}),
            (Json::array({{{"date", "02/05/2026"},
                           {"document", "MS1"},
                           {"type", "Sortie"},
                           {"reference", "B2"},
                           {"designation", "Article deux"},
                           {"quantite", "1.000000"},
                           {"depot_source", "Central"},
                           {"depot_dest", ""}}})));
  EXPECT_EQ(col(rows("sage/mouvements_stock", {{"type", "Entree"}}), "document"),
            (std::vector<Json>{"ME1"}));
  EXPECT_EQ(col(rows("sage/mouvements_stock", {{"type", "autre"}}), "document"),
            (std::vector<Json>{"MS1", "ME1"}));
}

}  // namespace
}  // namespace bridge::test
