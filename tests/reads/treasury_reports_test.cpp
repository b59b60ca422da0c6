#include "tests/reads/money_reports_fixture.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

namespace bridge::test {
namespace {

class Treasury : public MoneyReports {
 protected:
  Treasury() {
    sage_.exec({
        "INSERT INTO F_COMPTET (CT_Num, CT_Intitule, CT_Type) VALUES "
        "('C1', 'Client', 0), ('F1', 'Fournisseur', 1)",
        // The latest sales invoice dates the default period: 2025-06-30.
        "INSERT INTO F_DOCENTETE (DO_Domaine, DO_Type, DO_Piece, DO_Date, DO_Tiers, DO_TotalTTC) "
        "VALUES (0, 6, 'FA1', '2025-06-30', 'C1', 100), (0, 7, 'FA0', '2025-01-10', 'C1', 80)",
        "INSERT INTO F_REGLECH (RG_No, DO_Domaine, DO_Type, DO_Piece, RC_Montant) VALUES "
        "(1, 0, 6, 'FA1', 60), (2, 0, 6, 'FA1', 40), (3, 0, 7, 'FA0', 80)",
    });
  }

  void payments(std::string_view values) const {
    sage_.exec(
        {"INSERT INTO F_CREGLEMENT (RG_No, CT_NumPayeur, RG_Date, RG_Montant, "
         "N_Reglement, RG_Type, RG_TypeReg, RG_Piece, RG_DateEchCont) VALUES " +
         std::string(values)});
  }
};

TEST_F(Treasury, CustomerPaymentsCoverThreeMonthsBackFromThePeriodEnd) {
  payments(
      "(1, 'C1', '2025-03-29', 1, 2, 0, 0, 'P1', NULL), "
      "(2, 'C1', '2025-03-30', 2, 4, 0, 0, 'P2', NULL), "
      "(3, 'C1', '2025-06-30', 3, 1, 0, 0, NULL, NULL), "
      "(4, 'F1', '2025-06-01', 4, 1, 1, 0, 'P4', NULL)");
  for (const Json& params : {Json::object(), Json{{"date_fin", "2025-06-30"}}}) {
    const Json rows = read("sage/reglements_clients", params);
    ASSERT_EQ(rows.size(), 2u) << params.dump() << rows.dump();
    EXPECT_EQ(rows[0]["piece"], "");
    EXPECT_EQ(rows[0]["mode_paiement"], "Virement");
    EXPECT_EQ(rows[1]["piece"], "P2");
    EXPECT_EQ(rows[1]["mode_paiement"], "CB");
  }
  // An own start replaces the three months.
  EXPECT_EQ(read("sage/reglements_clients", {{"date_debut", "2025-03-29"}}).size(), 3u);
}

TEST_F(Treasury, InvoicesStandInOnlyForAnEmptyOrMissingPaymentTable) {
  const Json invoice_rows = Json::parse(R"([{"mode_paiement": "Règlement", "tiers": "C1",
      "nom": "Client", "date_reglement": "30/06/2025", "piece": "FA1",
      "montant": "100.000000"}])");
  // No customer payment in the period.
  payments("(1, 'F1', '2025-06-01', 4, 1, 1, 0, 'P4', NULL)");
  EXPECT_EQ(read("sage/reglements_clients").dump(), invoice_rows.dump());

  // Any other failure of the payments query fails the request; the period is
  // given so that the payments query is the first statement.
  {
    const ScopedEnv fail("SQLSERVER_STANDIN_FAIL_AT", "1");
    EXPECT_THROW(read("sage/reglements_clients", {{"date_fin", "2025-06-30"}}), std::exception);
  }

  sage_.exec({"DROP TABLE F_CREGLEMENT"});
  EXPECT_EQ(read("sage/reglements_clients").dump(), invoice_rows.dump());
}

TEST_F(Treasury, ChequeStatusesAndDirections) {
  payments(
      "(1, 'C1', '2026-06-01', 10, 2, 0, 2, 'CHQ0', '2026-06-15'), "
      "(2, 'C1', '2026-06-01', 20, 2, 0, 2, 'CHQ7', '2026-06-22'), "
      "(3, 'C1', '2026-06-01', 30, 2, 0, 2, 'CHQ8', '2026-06-23'), "
      "(4, 'C1', '2026-06-01', 40, 2, 0, 2, 'VIDE', '1900-01-01'), "
      "(5, 'F1', '2026-06-01', 50, 0, 1, 0, 'ESP', NULL), "
      "(6, 'F1', '2026-06-02', 60, 6, 1, 0, 'ESP6', NULL)");
  const Json cheques = read("sage/echeances_cheques");
  ASSERT_EQ(cheques.size(), 3u) << cheques.dump();
  EXPECT_EQ(SageFixture::column(cheques, "statut"),
            (std::vector<Json>{"Échu", "Urgent", "À venir"}));
  EXPECT_EQ(SageFixture::column(cheques, "jours"), (std::vector<Json>{0, 7, 8}));

  EXPECT_EQ(read("sage/reglements", {{"sens", 1}}).size(), 2u);
  EXPECT_EQ(read("sage/reglements", {{"sens", ""}}).size(), 4u);
  EXPECT_EQ(read("sage/reglements", {{"sens", nullptr}}).size(), 6u);

  // Codes 0 and 6 are both cash, each its own row.
  const Json mix = read("sage/repartition_paiements");
  EXPECT_EQ(SageFixture::column(mix, "mode_paiement"),
            (std::vector<Json>{"Chèque", "Espèces", "Espèces"}));
}

TEST_F(Treasury, BankAccountsAndAnEmptyCollectionSummary) {
  sage_.exec({
      "INSERT INTO F_COMPTEG (CG_Num, CG_Intitule) VALUES "
      "('512000', 'Banque'), ('531000', 'Caisse postale'), ('521000', 'Autre')",
      "INSERT INTO F_ECRITUREC (JO_Num, EC_No, CG_Num, EC_Sens, EC_Montant) VALUES "
      "('BQ', 1, '512000', 0, 500), ('BQ', 2, '512000', 1, 120), "
      "('BQ', 3, '531000', 0, 10), ('BQ', 4, '531000', 1, 10), ('BQ', 5, '521000', 0, 7)",
  });
  const Json banks = read("sage/soldes_bancaires");
  ASSERT_EQ(banks.size(), 1u) << banks.dump();
  EXPECT_EQ(banks[0].dump(),
            Json({{"compte", "512000"}, {"banque", "Banque"}, {"solde", "380.000000"}}).dump());

  sage_.exec({"DELETE FROM F_REGLECH"});
  EXPECT_EQ(read("sage/reglements_par_mode").dump(),
            Json::parse(R"([{"mode_paiement": "Règlement", "nb": 0,
                             "montant_total": "0.000000"}])")
                .dump());
}

}  // namespace
}  // namespace bridge::test
