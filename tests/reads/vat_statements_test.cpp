// VAT and financial statement reports against small fixtures, the clock
// pinned mid-afternoon on 2026-06-15 (the fixture's default).
#include "reads/vat_statements.hpp"
#include "tests/reads/sage_fixture.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace bridge::test {
namespace {

class VatStatements : public ::testing::Test {
 protected:
  VatStatements() : sage_(empty_sage()) {
    sage_.routes = RouteTables();
    reads::register_vat_statement_reads(sage_.routes);
  }

  void header(int domaine, int type, const std::string& piece, const std::string& date,
              const char* total, int statut = 0) {
    sage_.exec(
        {fmt::format("INSERT INTO F_DOCENTETE (DO_Domaine, DO_Type, DO_Piece, DO_Date, "
                     "DO_TotalHT, DO_Statut) VALUES ({}, {}, '{}', CONVERT(DATETIME, '{}', "
                     "120), {}, {})",
                     domaine, type, piece, date, total, statut)});
  }

  Json rows(const char* endpoint, const Json& params = Json::object()) const {
    return sage_.read(endpoint, params);
  }
  static std::vector<Json> col(const Json& rows, const char* key) {
    return SageFixture::column(rows, key);
  }

  SageFixture sage_;
};

TEST_F(VatStatements, FixedRowStatementsKeepTheirOrderAndLabels) {
  header(0, 6, "FV1", "2026-02-01", "1000");
  header(0, 7, "FV0", "2025-12-01", "9999");  // last year: not in the year's sales
  header(1, 16, "FA1", "2026-03-01", "600");
  sage_.exec(
      {"INSERT INTO F_ARTICLE (AR_Ref, AR_PrixAch) VALUES ('A', 2)",
       "INSERT INTO F_ARTSTOCK (AR_Ref, DE_No, AS_QteSto) VALUES ('A', 1, 50), ('A', 2, 25)",
       "INSERT INTO F_COMPTET (CT_Num, CT_Type, CT_Encours) VALUES ('C', 0, 70), "
       "('F', 1, 40), ('G', 1, 2)",
       "INSERT INTO F_ECRITUREC (JO_Num, EC_No, CG_Num, EC_Sens, EC_Montant) VALUES "
       "('BQ', 1, '512000', 0, 300), ('BQ', 2, '530000', 1, 20), ('BQ', 3, '521000', 0, 5)"});
  EXPECT_EQ(rows("sage/sig"),
            (Json::array({{{"poste", "Chiffre d'Affaires"}, {"montant", "1000.000000"}},
                          {{"poste", "Achats"}, {"montant", "600.000000"}},
                          {{"poste", "Marge Brute"}, {"montant", "400.000000"}},
                          {{"poste", "Valeur Stock"}, {"montant", "150.000000"}},
                          {{"poste", "Encours Clients"}, {"montant", "70.000000"}}})));
  EXPECT_EQ(
      rows("sage/bilan_simplifie"),
      (Json::array(
          {{{"section", "ACTIF"}, {"poste", "Stocks"}, {"montant", "150.000000"}},
           {{"section", "ACTIF"}, {"poste", "Créances Clients"}, {"montant", "70.000000"}},
           {{"section", "ACTIF"}, {"poste", "Trésorerie"}, {"montant", "280.000000"}},
           {{"section", "PASSIF"}, {"poste", "Dettes Fournisseurs"}, {"montant", "42.000000"}},
           {{"section", "RÉSULTAT"}, {"poste", "Marge Brute Année"}, {"montant", "400.000000"}}})));
  EXPECT_EQ(rows("sage/ratios_financiers"),
            (Json::array({{{"ratio", "Taux de Marge (%)"}, {"valeur", 40.0}},
                          {{"ratio", "Rotation Stock (fois)"}, {"valeur", 4.0}},
                          {{"ratio", "Couverture Stock (jours)"}, {"valeur", 91.3}},
                          // FV1: 134 days to now; FV0: 196.
                          {{"ratio", "DSO Moyen (jours)"}, {"valeur", 165.0}}})));
}

TEST_F(VatStatements, RatiosWithoutSalesOrPurchases) {
  EXPECT_EQ(col(rows("sage/ratios_financiers"), "valeur"),
            (std::vector<Json>{100.0, 0.0, 0.0, 0.0}));
  header(1, 17, "FA1", "2026-01-05", "500");
  // A sales invoice of an earlier year does not count as a sale of the year.
  header(0, 6, "FV1", "2025-01-05", "800");
  // Sage's empty date would add 46,000 days to the average: left out.
  header(0, 6, "FV2", "1900-01-01", "1", 0);
  EXPECT_EQ(col(rows("sage/ratios_financiers"), "valeur"),
            (std::vector<Json>{-49900.0, 0.0, 0.0, 526.0}));
}

TEST_F(VatStatements, NullAndZeroRatesStayTwoRows) {
  header(0, 6, "FV1", "2026-05-02", "0");
  sage_.exec(
      {"INSERT INTO F_DOCLIGNE (DO_Domaine, DO_Type, DO_Piece, DL_Taxe1, DL_MontantHT, "
       "DL_MontantTTC, DL_No, PF_Num) VALUES (0, 6, 'FV1', NULL, 10, 10, 1, ''), "
       "(0, 6, 'FV1', 0, 20, 20, 2, ''), (0, 6, 'FV1', 18, 5, 5.9, 3, '')"});
  EXPECT_EQ(rows("sage/tva_detaillee"), (Json::array({{{"taux_tva", "0.000000"},
                                                       {"base_ht", "20.000000"},
                                                       {"montant_tva", "0.000000"},
                                                       {"nb_factures", 1}},
                                                      {{"taux_tva", "0.000000"},
                                                       {"base_ht", "10.000000"},
                                                       {"montant_tva", "0.000000"},
                                                       {"nb_factures", 1}},
                                                      {{"taux_tva", "18.000000"},
                                                       {"base_ht", "5.000000"},
                                                       {"montant_tva", "0.900000"},
                                                       {"nb_factures", 1}}})));
  EXPECT_EQ(rows("sage/declaration_tva"), (Json::array({{{"annee", 2026},
                                                         {"mois_num", 5},
                                                         {"periode", "May 2026"},
                                                         {"base_ht", "35.000000"},
                                                         {"tva_collectee", "0.900000"}}})));
}

TEST_F(VatStatements, ProfitAndLossGroupsByPrefixNamedAfterItsAccount) {
  sage_.exec({"INSERT INTO F_COMPTEG (CG_Num, CG_Intitule) VALUES ('701', 'Ventes')"});
  std::string values;
  int no = 0;
  // 60 charge prefixes 600..659, and two product accounts under 701.
  for (int prefix = 600; prefix < 660; ++prefix) {
    ++no;
    values += fmt::format("{}('OD', {}, '{}100', CONVERT(DATETIME, '2026-01-02', 120), 0, 1)",
                          no > 1 ? ", " : "", no, prefix);
  }
  values +=
      fmt::format(", ('OD', {}, '701100', CONVERT(DATETIME, '2026-01-02', 120), 1, 30)", ++no);
  values += fmt::format(", ('OD', {}, '701200', CONVERT(DATETIME, '2026-01-02', 120), 0, 5)", ++no);
  sage_.exec(
      {"INSERT INTO F_ECRITUREC (JO_Num, EC_No, CG_Num, EC_Date, EC_Sens, EC_Montant) "
       "VALUES " +
       values});
  const Json pnl = rows("sage/compte_pnl");
  ASSERT_EQ(pnl.size(), 50u);
  EXPECT_EQ(pnl.at(0), (Json{{"categorie", "Produits"},
                             {"compte_prefix", "701"},
                             {"libelle", "Ventes"},
                             {"total_debit", "5.000000"},
                             {"total_credit", "30.000000"},
                             {"montant", "25.000000"}}));
  EXPECT_EQ(pnl.at(1).at("compte_prefix"), "600");
  EXPECT_EQ(pnl.at(1).at("libelle"), "600");
  EXPECT_EQ(pnl.at(49).at("compte_prefix"), "648");
  EXPECT_EQ(rows("sage/compte_pnl", {{"date_debut", "2026-01-03"}}), Json::array());
  EXPECT_EQ(rows("sage/compte_pnl", {{"date_fin", "2026-01-02"}, {"limit", 1}}).size(), 1u);
  EXPECT_ANY_THROW(rows("sage/compte_pnl", {{"date_debut", "2026-13-01"}}));
}

}  // namespace
}  // namespace bridge::test
