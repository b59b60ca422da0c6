#include "tests/reads/money_reports_fixture.hpp"

#include <gtest/gtest.h>

namespace bridge::test {
namespace {

class Tills : public MoneyReports {
 protected:
  Tills() {
    sage_.exec({
        "INSERT INTO F_CAISSE (CA_No, CA_Intitule) VALUES (1, 'Une'), (2, 'Deux')",
        // Two closures of till 1 on one day: the greater number is the latest.
        "INSERT INTO F_CAISSETOTAL (CA_No, CAT_No, CAT_DateCloture, CAT_HeureCloture, CAT_Total) "
        "VALUES (1, 1, '2026-06-10', ' 12:00:00', 100), (1, 2, '2026-06-10', '18:00:00', 200)",
        // A ticket paid 600 by bill of exchange and 400 by card.
        "INSERT INTO F_TICKETARCHIVE (TA_Piece, TA_Date, TA_Heure, CA_No) VALUES "
        "('T1', '2026-06-10', '10:00:00', 1), ('T2', '2026-06-15', '08:00:00', 2)",
        "INSERT INTO F_LIGNEARCHIVE (TA_Piece, LA_Qte, LA_PrixUnitaire, LA_PUTTC) VALUES "
        "('T1', 2, 500, NULL), ('T2', 1, 10, 12)",
        "INSERT INTO F_REGLEARCHIVE (TA_Piece, N_Reglement, RA_Montant) VALUES "
        "('T1', 3, 600), ('T1', 4, 400)",
    });
  }
};

TEST_F(Tills, LatestClosureAndPaymentModes) {
  const Json tills = read("sage/fond_caisse");
  ASSERT_EQ(tills.size(), 2u);
  EXPECT_EQ(tills[0]["solde"], "200.000000");
  EXPECT_EQ(tills[1]["solde"], "0.000000");

  const Json closures =
      read("sage/clotures_caisse", {{"date_debut", "2026-06-10"}, {"date_fin", "2026-06-10"}});
  ASSERT_EQ(closures.size(), 2u) << closures.dump();
  const Json& first = closures[0];
  EXPECT_EQ(first["libelle"], "Clôture 18:00");
  EXPECT_EQ(closures[1]["heure"], "12:00");
  EXPECT_EQ(first["especes"], "600.000000");
  EXPECT_EQ(first["autres"], "600.000000");
  EXPECT_EQ(first["cb"], "400.000000");
  EXPECT_EQ(first["total_ttc"], "1000.000000");
  EXPECT_EQ(first["nb_tickets"], 1);

  const Json tickets = read("sage/tickets_jour", {{"date", "2026-06-10"}});
  ASSERT_EQ(tickets.size(), 1u);
  EXPECT_EQ(tickets[0]["mode_reglement"], "Traite");
  EXPECT_EQ(tickets[0]["statut"], "Réglé");
}

TEST_F(Tills, TicketsOfTheDayReadTheirTillAndDayStrictly) {
  // An archived ticket without payment: closed, owing its line total.
  const Json today = read("sage/tickets_jour", {{"date", "15/02/2025"}});
  ASSERT_EQ(today.size(), 1u);
  EXPECT_EQ(today[0]["numero"], "T2");
  EXPECT_EQ(today[0]["statut"], "Clôturé");
  EXPECT_EQ(today[0]["net_a_payer"], "12.000000");
  EXPECT_EQ(today[0]["mode_reglement"], "Espèces");

  EXPECT_EQ(read("sage/tickets_jour", {{"caisse", "1"}}).size(), 0u);
  EXPECT_EQ(read("sage/tickets_jour", {{"caisse", "2"}}).size(), 1u);
  EXPECT_EQ(read("sage/tickets_jour", {{"caisse", "3a"}}).size(), 1u);
  EXPECT_EQ(read("sage/tickets_jour", {{"caisse", 0}}).size(), 1u);
  EXPECT_THROW(read("sage/tickets_jour", {{"date", "2025-02-30"}}), std::exception);
}

TEST_F(Tills, HoursAreTwoAsciiDigits) {
  sage_.exec({
      "INSERT INTO F_DOCENTETE (DO_Domaine, DO_Type, DO_Piece, DO_Date, CA_No, DO_Heure, "
      "DO_TotalHT) VALUES "
      "(0, 6, 'H1', '2026-06-15', 1, '09:10:00', 10), "
      "(0, 6, 'H2', '2026-06-15', 1, '  09:50:00', 5), "
      "(0, 6, 'H3', '2026-06-15', 1, '1.', 100), "
      "(0, 6, 'H4', '2026-06-15', 1, '$1', 100), "
      "(0, 6, 'H5', '2026-06-15', 1, ' 9:30', 100), "
      "(0, 6, 'H6', '2026-06-15', 1, '', 100), "
      "(0, 6, 'H7', '2026-06-15', 0, '10:00:00', 100)",
  });
  EXPECT_EQ(read("sage/ventes_horaire").dump(),
            Json::parse(R"([{"tranche_horaire": "09h", "heure_num": 9, "nb_tickets": 2,
                             "ca_ht": "15.000000"}])")
                .dump());
  const Json sales = read("sage/performance_caissiers");
  ASSERT_EQ(sales.size(), 1u);
  EXPECT_EQ(sales[0]["nb_tickets"], 6);
  EXPECT_EQ(sales[0]["panier_moyen"], "69.17");
}

}  // namespace
}  // namespace bridge::test
