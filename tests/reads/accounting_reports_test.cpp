// General and analytic accounting reports against small fixtures, the clock
// pinned mid-afternoon on 2026-06-15 (the fixture's default).
#include "reads/accounting_reports.hpp"
#include "tests/reads/sage_fixture.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace bridge::test {
namespace {

class AccountingReports : public ::testing::Test {
 protected:
  AccountingReports() : sage_(empty_sage()) {
    sage_.routes = RouteTables();
    reads::register_accounting_reads(sage_.routes);
    sage_.exec(
        {"INSERT INTO F_COMPTEG (CG_Num, CG_Intitule) VALUES ('411000', 'Clients'), "
         "('512000', 'Banque'), ('701000', 'Ventes'), ('601000', 'Achats')",
         "INSERT INTO F_JOURNAUX (JO_Num, JO_Intitule, JO_Type) VALUES "
         "('BQ1', 'Banque', 2), ('OD', 'Divers', 3), ('X', 'Autre', 9)"});
  }

  // One entry; `ec_date` is SQL (NULL or a CONVERT), `jm_date` a day text.
  void entry(int no, const char* journal, const char* account, const char* jm_date, int day,
             const char* ec_date, int sens, const char* amount, const char* piece = "P1",
             const char* lettrage = "NULL") {
    sage_.exec({fmt::format(
        "INSERT INTO F_ECRITUREC (JO_Num, EC_No, JM_Date, EC_Jour, EC_Date, EC_Piece, CG_Num, "
        "EC_Intitule, EC_Sens, EC_Montant, EC_Lettrage) VALUES ('{}', {}, CONVERT(DATETIME, '{}', "
        "120), {}, {}, '{}', '{}', 'Ligne {}', {}, {}, {})",
        journal, no, jm_date, day, ec_date, piece, account, no, sens, amount, lettrage)});
  }

  Json rows(const char* endpoint, const Json& params = Json::object()) const {
    return sage_.read(endpoint, params);
  }
  static std::vector<Json> col(const Json& rows, const char* key) {
    return SageFixture::column(rows, key);
  }

  SageFixture sage_;
};

TEST_F(AccountingReports, AnEntryWithoutItsOwnDateIsDatedFromItsJournalPeriodAndDay) {
  entry(1, "OD", "512000", "2026-03-01", 15, "NULL", 0, "10", "B");
  entry(2, "OD", "701000", "2026-03-01", 1, "CONVERT(DATETIME, '2026-03-10', 120)", 1, "10", "A");
  // Sage's empty date counts as no date.
  entry(3, "OD", "411000", "2026-02-01", 20, "CONVERT(DATETIME, '1900-01-01', 120)", 0, "5", "C");
  for (const char* endpoint :
       {"sage/ecritures", "sage/grand_livre", "sage/journal_comptable", "sage/journal_detail"}) {
    const Json got = rows(endpoint);
    EXPECT_EQ(col(got, "date"), (std::vector<Json>{"15/03/2026", "10/03/2026", "20/02/2026"}))
        << endpoint;
    EXPECT_EQ(col(got, "debit"), (std::vector<Json>{"10.000000", "0.000000", "5.000000"}));
    EXPECT_EQ(col(got, "credit"), (std::vector<Json>{"0.000000", "10.000000", "0.000000"}));
  }
  EXPECT_EQ(rows("sage/ecritures", {{"limit", 1}}).at(0).at("journal"), "Divers");
  EXPECT_EQ(rows("sage/journal_comptable", {{"limit", 1}}).at(0).at("journal"), "OD");
}

TEST_F(AccountingReports, TrialBalanceLeavesOutBalancesWithinACent) {
  entry(1, "OD", "512000", "2026-03-01", 1, "NULL", 0, "100.004");
  entry(2, "OD", "512000", "2026-03-01", 1, "NULL", 1, "100.000");
  entry(3, "OD", "411000", "2026-03-01", 1, "NULL", 0, "100.02");
  entry(4, "OD", "411000", "2026-03-01", 1, "NULL", 1, "100");
  EXPECT_EQ(rows("sage/balance_comptes"), (Json::array({{{"compte", "411000"},
                                                         {"intitule", "Clients"},
                                                         {"total_debit", "100.020000"},
                                                         {"total_credit", "100.000000"},
                                                         {"solde", "0.020000"}}})));
}

TEST_F(AccountingReports, BalanceCheckListsOnlyUnbalancedJournalMonthsOfTheYear) {
  entry(1, "BQ1", "512000", "2026-05-01", 3, "NULL", 0, "50");
  entry(2, "BQ1", "411000", "2026-05-01", 3, "NULL", 1, "50");
  EXPECT_EQ(rows("sage/controle_equilibre"), Json::array());
  entry(3, "OD", "411000", "2026-04-01", 2, "NULL", 0, "7.5");
  // Older than a year: not checked.
  entry(4, "OD", "411000", "2025-05-01", 2, "NULL", 0, "9");
  EXPECT_EQ(rows("sage/controle_equilibre"), (Json::array({{{"annee", 2026},
                                                            {"mois_num", 4},
                                                            {"mois", "April"},
                                                            {"journal", "OD"},
                                                            {"total_debit", "7.500000"},
                                                            {"total_credit", "0.000000"},
                                                            {"ecart", "7.500000"}}})));
}

TEST_F(AccountingReports, JournalLabelsAndSearchByNumberPrefixOrName) {
  EXPECT_EQ(col(rows("sage/journaux"), "type"),
            (std::vector<Json>{"Trésorerie", "Général", "Autre"}));
  EXPECT_EQ(col(rows("sage/journaux", {{"search", "b"}}), "code"), (std::vector<Json>{"BQ1"}));
  EXPECT_EQ(col(rows("sage/journaux", {{"search", "ivers"}}), "code"), (std::vector<Json>{"OD"}));
  // A number matches from its start only.
  EXPECT_EQ(rows("sage/journaux", {{"search", "1"}}), Json::array());
}

TEST_F(AccountingReports, ChartOfAccountsByClassCharactersAndSearch) {
  sage_.exec(
      {"INSERT INTO F_COMPTEG (CG_Num, CG_Intitule, CG_Sommeil) VALUES "
       "('622000', 'Loyer 401', 1)"});
  EXPECT_EQ(col(rows("sage/compte_general", {{"classe", "6"}}), "CG_Num"),
            (std::vector<Json>{"601000", "622000"}));
  EXPECT_EQ(col(rows("sage/compte_general", {{"classe", "67"}}), "CG_Num"),
            (std::vector<Json>{"601000", "622000", "701000"}));
  const Json found = rows("sage/compte_general", {{"search", "41"}});
  EXPECT_EQ(col(found, "CG_Num"), (std::vector<Json>{"411000"}));
  const Json named = rows("sage/compte_general", {{"search", "401"}});
  EXPECT_EQ(col(named, "CG_Num"), (std::vector<Json>{"622000"}));
  EXPECT_EQ(named.at(0).at("CG_Actif"), 0);
}

TEST_F(AccountingReports, AnalyticEntriesCutTheirBoundsToADate) {
  entry(1, "OD", "601000", "2024-01-01", 9, "NULL", 0, "10");
  entry(2, "OD", "601000", "2023-12-01", 9, "NULL", 0, "10");
  sage_.exec(
      {"INSERT INTO F_COMPTEA (N_Analytique, CA_Num, CA_Intitule) VALUES "
       "(1, 'ADM', 'Administration'), (2, 'ADM', 'Autre plan')",
       "INSERT INTO F_ECRITUREA (EC_No, N_Analytique, EA_Ligne, CA_Num, EA_Montant) VALUES "
       "(1, 1, 1, 'ADM', 10), (2, 1, 1, 'ADM', 10), (9, 1, 1, 'SANS', 4)"});
  // The account is named from the entry's own plan: one row per entry.
  const Json all = rows("sage/ecritures_analytique");
  EXPECT_EQ(col(all, "ec_no"), (std::vector<Json>{9, 2, 1}));
  EXPECT_EQ(col(all, "ca_intitule"),
            (std::vector<Json>{"SANS", "Administration", "Administration"}));
  // No day offset here: the period's date.
  EXPECT_EQ(all.at(2).at("ec_date"), "2024-01-01");
  // A bound drops the entry without a general entry, and its time part.
  EXPECT_EQ(
      col(rows("sage/ecritures_analytique", {{"date_debut", "2024-01-01T00:00:00"}}), "ec_no"),
      (std::vector<Json>{1}));
  EXPECT_ANY_THROW(rows("sage/ecritures_analytique", {{"date_fin", "pas une date"}}));
}

TEST_F(AccountingReports, FixedAssetsIgnoreEntriesWithoutADateForTheirAcquisition) {
  sage_.exec({"INSERT INTO F_COMPTEG (CG_Num, CG_Intitule) VALUES ('244000', 'Matériel')"});
  entry(1, "OD", "244000", "2024-01-01", 1, "NULL", 0, "900");
  entry(2, "OD", "244000", "2025-02-01", 1, "CONVERT(DATETIME, '2025-02-03', 120)", 1, "100");
  EXPECT_EQ(rows("sage/immobilisations"), (Json::array({{{"reference", "244000"},
                                                         {"libelle", "Matériel"},
                                                         {"valeur_acquisition", "900.000000"},
                                                         {"amortissement_cumule", "100.000000"},
                                                         {"vnc", "800.000000"},
                                                         {"date_acquisition", "03/02/2025"}}})));
}

}  // namespace
}  // namespace bridge::test
