#include "tests/reads/money_reports_fixture.hpp"

#include <gtest/gtest.h>

namespace bridge::test {
namespace {

using Receivables = MoneyReports;

TEST_F(Receivables, AgeingBucketsFollowTheDayBoundariesAndOpenAmounts) {
  sage_.exec({
      "INSERT INTO F_COMPTET (CT_Num, CT_Intitule, CT_Type) VALUES "
      "('C1', 'Un', 0), ('C2', 'Deux', 0), ('C3', 'Trois', 0)",
      // C1: 30 days (late on its day: boundaries count, not hours), 31, 90 and
      // 91 days, and 1000 dated 45 days ago of which 400 is settled.
      "INSERT INTO F_DOCENTETE (DO_Domaine, DO_Type, DO_Piece, DO_Date, DO_Tiers, DO_TotalTTC) "
      "VALUES (0, 6, 'A30', '2026-05-16T23:59:00', 'C1', 1000), "
      "(0, 7, 'A31', '2026-05-15T00:00:00', 'C1', 100), "
      "(0, 6, 'A90', '2026-03-17T00:00:00', 'C1', 10), "
      "(0, 6, 'A91', '2026-03-16T00:00:00', 'C1', 1), "
      "(0, 6, 'A45', '2026-05-01T00:00:00', 'C1', 1000), "
      // C2 settled in full, by an allocation recorded against a delivery note.
      "(0, 6, 'B1', '2026-05-01T00:00:00', 'C2', 500), "
      // C3: an overpaid invoice lowers the open one.
      "(0, 6, 'C1A', '2026-06-01T00:00:00', 'C3', 100), "
      "(0, 6, 'C1B', '2026-06-01T00:00:00', 'C3', 200), "
      // Not an invoice: never counted.
      "(0, 3, 'BL1', '2026-06-01T00:00:00', 'C3', 999)",
      "INSERT INTO F_REGLECH (RG_No, DO_Domaine, DO_Type, DO_Piece, RC_Montant) VALUES "
      "(1, 0, 6, 'A45', 400), (2, 0, 3, 'B1', 500), (3, 0, 6, 'C1A', 150)",
  });
  const Json rows = read("sage/balance_agee_clients");
  ASSERT_EQ(rows.size(), 2u) << rows.dump();
  EXPECT_EQ(rows[0].dump(), Json({{"code", "C1"},
                                  {"nom", "Un"},
                                  {"tranche_0_30", "1000.000000"},
                                  {"tranche_31_60", "700.000000"},
                                  {"tranche_61_90", "10.000000"},
                                  {"tranche_90_plus", "1.000000"},
                                  {"total", "1711.000000"}})
                                .dump());
  EXPECT_EQ(rows[1]["code"], "C3");
  EXPECT_EQ(rows[1]["total"], "150.000000");

  // Unpaid and outstanding read the same settled amounts.
  const Json dso = read("sage/dso_client");
  ASSERT_EQ(dso.size(), 3u);
  EXPECT_EQ(dso[0]["CT_Num"], "C1");
  EXPECT_EQ(dso[0]["encours"], "1711.000000");
  EXPECT_EQ(dso[0]["nb_factures"], 5);
  EXPECT_EQ(dso[0]["dso"], (30 + 31 + 90 + 91 + 45) / 5);
}

TEST_F(Receivables, DueDatesAndSagesEmptyDate) {
  sage_.exec({
      "INSERT INTO F_COMPTET (CT_Num, CT_Intitule, CT_Type) VALUES "
      "('F1', 'Fournisseur', 1), ('C1', 'Client', 0)",
      "INSERT INTO F_DOCENTETE (DO_Domaine, DO_Type, DO_Piece, DO_Date, DO_Tiers, DO_DateLivr, "
      "DO_TotalTTC) VALUES "
      "(1, 16, 'FA6', '2026-06-01', 'F1', '2026-06-21', 10), "
      "(1, 16, 'FA7', '2026-06-01', 'F1', '2026-06-22', 20), "
      "(1, 17, 'FAHIER', '2026-06-01', 'F1', '2026-06-14', 30), "
      "(1, 16, 'FAVIDE', '2026-06-01', 'F1', '1900-01-01', 40), "
      "(0, 6, 'VHIER', '2026-05-01', 'C1', '2026-06-14', 50), "
      "(0, 6, 'VVIDE', '2026-05-01', 'C1', '1900-01-01', 60), "
      "(0, 6, 'VNULL', '2026-05-01', 'C1', NULL, 70)",
  });
  const Json schedule = read("sage/echeancier_frs");
  ASSERT_EQ(schedule.size(), 4u) << schedule.dump();
  // The empty date reads as no due date: first, "À venir", no days late.
  EXPECT_TRUE(schedule[0]["echeance"].is_null());
  EXPECT_TRUE(schedule[0]["jours_retard"].is_null());
  EXPECT_EQ(schedule[0]["statut"], "À venir");
  const std::vector<std::pair<std::string, Json>> expected = {
      {"En retard", 1}, {"Imminent", -6}, {"À venir", -7}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(schedule[i + 1]["statut"], expected[i].first) << i;
    EXPECT_EQ(schedule[i + 1]["jours_retard"], expected[i].second) << i;
  }

  const Json unpaid = read("sage/impayes_clients");
  ASSERT_EQ(unpaid.size(), 1u) << unpaid.dump();
  EXPECT_EQ(unpaid[0]["document"], "VHIER");
  EXPECT_EQ(unpaid[0]["jours_retard"], 1);

  const Json global = read("sage/echeancier_global");
  ASSERT_EQ(global.size(), 7u);
  EXPECT_EQ(global.back()["piece"], "FA7");
  EXPECT_EQ(global.back()["type_tiers"], "Fournisseur");
}

TEST_F(Receivables, BalancesOfTheEntriesOfEachSide) {
  sage_.exec({
      "INSERT INTO F_COMPTET (CT_Num, CT_Intitule, CT_Type) VALUES "
      "('C1', 'Client', 0), ('F1', 'Fournisseur', 1), ('F2', 'Soldé', 1)",
      "INSERT INTO F_ECRITUREC (JO_Num, EC_No, CG_Num, CT_Num, EC_Sens, EC_Montant) VALUES "
      "('ACH', 1, '401000', 'F1', 1, 500), ('BQ', 2, '401000', 'F1', 0, 200), "
      "('ACH', 3, '401000', 'F2', 1, 100), ('BQ', 4, '401000', 'F2', 0, 100), "
      "('VTE', 5, '411000', 'C1', 0, 300)",
  });
  const Json suppliers = read("sage/balance_fournisseurs");
  ASSERT_EQ(suppliers.size(), 1u) << suppliers.dump();
  EXPECT_EQ(suppliers[0].dump(), Json({{"code", "F1"},
                                       {"nom", "Fournisseur"},
                                       {"total_debit", "200.000000"},
                                       {"total_credit", "500.000000"},
                                       {"solde", "300.000000"}})
                                     .dump());
  const Json customers = read("sage/balance_clients");
  ASSERT_EQ(customers.size(), 1u);
  EXPECT_EQ(customers[0]["solde"], "300.000000");
}

}  // namespace
}  // namespace bridge::test
