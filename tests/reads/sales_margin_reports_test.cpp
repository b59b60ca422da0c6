// Edge cases of the sales and margin reports that the demo data cannot show,
// each on a small database of its own; the clock is pinned to the fixture's
// reference time (2026-06-15 14:30).
#include "routes/all_routes.hpp"
#include "tests/reads/sage_fixture.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace bridge::test {
namespace {

class SalesReports : public ::testing::Test {
 protected:
  SalesReports() { sage_.routes = build_route_tables(); }

  // A sales header (posted invoice unless `type` says otherwise).
  void header(std::string_view piece, std::string_view day, std::string_view tiers,
              std::string_view total_ht, int type = 7, int caissier = 0) const {
    sage_.exec({fmt::format(
        "INSERT INTO F_DOCENTETE (DO_Domaine, DO_Type, DO_Piece, DO_Date, DO_Tiers, "
        "CO_NoCaissier, DO_TotalHT, DO_TotalTTC) VALUES (0, {}, '{}', CONVERT(DATETIME, '{}', "
        "120), '{}', {}, {}, {})",
        type, piece, day, tiers, caissier, total_ht, total_ht)});
  }
  // A line of a posted invoice: quantity, amount, weighted cost, cost price.
  void line(std::string_view piece, std::string_view article, int qte, int montant, int cmup,
            int prix_ru, int type = 7) const {
    sage_.exec({fmt::format(
        "INSERT INTO F_DOCLIGNE (DO_Domaine, DO_Type, DO_Piece, DL_No, PF_Num, AR_Ref, DL_Qte, "
        "DL_MontantHT, DL_MontantTTC, DL_CMUP, DL_PrixRU, DL_PrixUnitaire) VALUES "
        "(0, {}, '{}', {}, '', '{}', {}, {}, {}, {}, {}, {})",
        type, piece, ++line_no_, article, qte, montant, montant, cmup, prix_ru,
        qte ? montant / qte : 0)});
  }
  void customer(std::string_view num) const {
    sage_.exec({fmt::format(
        "INSERT INTO F_COMPTET (CT_Num, CT_Intitule, CT_Type) VALUES ('{0}', 'Client {0}', 0)",
        num)});
  }
  Json read(std::string_view endpoint, const Json& params = Json::object()) const {
    return sage_.read(endpoint, params);
  }

  SageFixture sage_{empty_sage()};
  mutable int line_no_ = 0;
};

TEST_F(SalesReports, MonthlyRevenueCountsMonthsBackFromTheReferenceMonth) {
  customer("C1");
  // 2022-06 is 48 months before 2026-06, 2023-06 is 36 before, 2025-05 13
  // before, 2025-06 12 before, 2026-06-15 the reference day itself.
  for (const char* day :
       {"2022-06-10", "2023-06-01", "2025-05-31", "2025-06-01", "2026-06-15", "2026-06-16"}) {
    header(fmt::format("F{}", day), day, "C1", "100");
  }
  const auto months = [&](const Json& params) {
    return SageFixture::column(read("sage/ca_mensuel", params), "periode");
  };
  const std::vector<Json> twelve = {"2025-06", "2026-06"};
  EXPECT_EQ(months({{"date_fin", "2026-06-15"}}), twelve);
  EXPECT_EQ(months({{"date_fin", "2026-06-15"}, {"nb_mois", 0}}), twelve);
  EXPECT_EQ(months({{"date_fin", "2026-06-15"}, {"nb_mois", 40}}),
            (std::vector<Json>{"2023-06", "2025-05", "2025-06", "2026-06"}));
  // The text 0 is a value: clamped to one month back.
  EXPECT_EQ(months({{"date_fin", "2026-06-15"}, {"nb_mois", "0"}}), (std::vector<Json>{"2026-06"}));
  EXPECT_EQ(months({{"date_fin", "2026-06-15"}, {"mois", 13}}),
            (std::vector<Json>{"2025-05", "2025-06", "2026-06"}));
  EXPECT_THROW(months({{"nb_mois", "douze"}}), BridgeError);
}

TEST_F(SalesReports, MonthlyRevenueWindowOfAGivenEnd) {
  customer("C1");
  for (const char* day : {"2024-02-29", "2024-03-01", "2025-03-15", "2025-03-16"}) {
    header(fmt::format("F{}", day), day, "C1", "100");
  }
  const Json rows = read("sage/ca_mensuel", {{"date_fin", "2025-03-15"}});
  EXPECT_EQ(SageFixture::column(rows, "periode"), (std::vector<Json>{"2024-03", "2025-03"}));
  EXPECT_EQ(rows.at(1).at("nb_factures"), 1);
}

TEST_F(SalesReports, QuoteConversionPairsAndLostQuotes) {
  customer("C1");
  customer("C2");
  header("DEV1", "2026-01-10", "C1", "500", 0);
  header("FA1", "2026-01-20", "C1", "300", 6);
  header("FA2", "2026-04-10", "C1", "200", 6);
  header("FA3", "2026-04-11", "C1", "50", 6);  // three months and a day after
  // A quote invoiced the same day is not lost; an older one never followed is.
  header("DEV2", "2026-02-01", "C2", "700", 0);
  header("FA4", "2026-02-01", "C2", "700", 6);
  header("DEV3", "2025-12-01", "C2", "900", 0);
  header("DEV4", "2025-11-01", "C1", "800", 0);

  const Json pairs = read("sage/delai_conversion");
  std::vector<std::string> got;
  for (const Json& row : pairs) {
    got.push_back(fmt::format("{} {} {}", row.at("devis").get<std::string>(),
                              row.at("date_facture").get<std::string>(),
                              row.at("delai_jours").get<int>()));
  }
  // FA3 falls a day past DEV1's three months; DEV3 and DEV4 pair with the
  // next invoices of their customers.
  EXPECT_EQ(got, (std::vector<std::string>{"DEV2 01/02/2026 0", "DEV1 20/01/2026 10",
                                           "DEV1 10/04/2026 90", "DEV3 01/02/2026 62",
                                           "DEV4 20/01/2026 80"}));

  const Json lost = read("sage/devis_perdus");
  // DEV3 (C2) is followed by FA4, DEV4 (C1) by FA1: only quotes after their
  // customer's last order or invoice are lost, and none is here.
  EXPECT_TRUE(lost.empty()) << lost.dump();
  header("DEV5", "2026-04-12", "C1", "400", 0);
  EXPECT_EQ(SageFixture::column(read("sage/devis_perdus"), "piece"), (std::vector<Json>{"DEV5"}));
  EXPECT_EQ(read("sage/devis_perdus").at(0).at("age_jours"), 64);
}

TEST_F(SalesReports, AbcClassesAtTheirBoundaries) {
  for (int i = 1; i <= 20; ++i) {
    const std::string num = fmt::format("C{:02}", i);
    customer(num);
    header(fmt::format("FA{:02}", i), "2026-05-01", num, fmt::format("{}", 1000 - i));
  }
  const Json rows = read("sage/abc_clients");
  ASSERT_EQ(rows.size(), 20u);
  std::string classes;
  for (const Json& row : rows) classes += row.at("classe_abc").get<std::string>();
  EXPECT_EQ(classes, "AAAAABBBBBBBBBBCCCCC");
  EXPECT_EQ(rows.at(4).at("tiers"), "C05");
  EXPECT_EQ(rows.at(5).at("tiers"), "C06");
  EXPECT_EQ(rows.at(15).at("tiers"), "C16");
}

TEST_F(SalesReports, CustomerWithoutInvoiceIsDormantForFiveYears) {
  customer("C1");
  const Json rows = read("sage/clients_dormants");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows.at(0).at("derniere_commande"), "2021-06-15 14:30:00");
  EXPECT_EQ(rows.at(0).at("jours_inactivite"), 1826);
}

TEST_F(SalesReports, PipelineWithoutOrdersHasNoOrderRow) {
  customer("C1");
  header("DEV1", "2026-01-10", "C1", "500", 0);
  header("FA1", "2026-01-20", "C1", "300", 6);
  EXPECT_EQ(SageFixture::column(read("sage/pipeline_conversion"), "etape"),
            (std::vector<Json>{"Devis", "Facture"}));
  EXPECT_TRUE(
      read("sage/top_clients", {{"date_debut", "2020-01-01"}, {"date_fin", "2020-12-31"}}).empty());
}

// The two unit-cost rules: a line without weighted cost but with a cost
// price of 40, for an article bought at 50.
TEST_F(SalesReports, LongRuleTakesTheLineCostPriceShortRuleThePurchasePrice) {
  customer("C1");
  sage_.exec(
      {"INSERT INTO F_ARTICLE (AR_Ref, AR_Design, AR_PrixAch) VALUES ('A1', 'Article', 50)"});
  header("FA1", "2026-06-10", "C1", "1000");
  line("FA1", "A1", 10, 1000, 0, 40);
  const Json period = {{"date_debut", "2026-06-01"}, {"date_fin", "2026-06-15"}};
  const struct {
    const char* endpoint;
    const char* key;
    const char* cost;
  } cases[] = {
      {"sage/marge_par_article", "cout_revient", "400.000000"},
      {"sage/marge_par_famille", "cout_revient", "400.000000"},
      {"sage/marge_par_document", "cout_revient", "400.000000"},
      {"sage/marge_clients", "cout", "500.000000"},
      {"sage/articles_marge_negative", nullptr, nullptr},
      {"sage/rentabilite_commercial", "cout", "500.000000"},
      {"sage/marge_par_article_historique", "cout_revient", "500.000000"},
      {"sage/marge_par_date", "marge_ht", "500.000000"},
      {"sage/marge_total", "marge_ht", "500.000000"},
      {"sage/ca_mensuel", "marge", "500.000000"},
  };
  for (const auto& c : cases) {
    const Json rows = read(c.endpoint, period);
    if (!c.key) {
      EXPECT_TRUE(rows.empty()) << c.endpoint;
      continue;
    }
    ASSERT_EQ(rows.size(), 1u) << c.endpoint;
    EXPECT_EQ(rows.at(0).at(c.key), c.cost) << c.endpoint;
  }
  EXPECT_EQ(read("sage/marge_par_article").at(0).at("taux_marge"), 60.0);
  EXPECT_EQ(read("sage/marge_clients", period).at(0).at("taux_marge"), 50.0);
}

// Revenue from headers: two invoices of equal totals are two invoices, and
// an invoice of three lines is one.
TEST_F(SalesReports, InvoiceRevenueCountsEachInvoiceOnce) {
  customer("C1");
  sage_.exec(
      {"INSERT INTO F_COLLABORATEUR (CO_No, CO_Nom, CO_Prenom, CO_Vendeur) VALUES "
       "(1, 'KONE', 'Awa', 1)"});
  header("FA1", "2026-06-10", "C1", "1000", 7, 1);
  line("FA1", "A1", 1, 300, 100, 0);
  line("FA1", "A2", 1, 300, 100, 0);
  line("FA1", "A3", 1, 400, 100, 0);
  header("FA2", "2026-06-10", "C1", "500", 7, 1);
  line("FA2", "A1", 1, 500, 100, 0);
  header("FA3", "2026-06-10", "C1", "500", 7, 1);
  line("FA3", "A1", 1, 500, 100, 0);
  const Json period = {{"date_debut", "2026-06-01"}, {"date_fin", "2026-06-15"}};
  for (const char* endpoint : {"sage/marge_par_date", "sage/marge_par_periode", "sage/marge_total",
                               "sage/ventes_collaborateur"}) {
    const Json row = read(endpoint, period).at(0);
    EXPECT_EQ(row.at("nb_factures"), 3) << endpoint;
    EXPECT_EQ(row.at("ca_ht"), "2000.000000") << endpoint;
    EXPECT_EQ(row.at("marge_ht"), "1500.000000") << endpoint;
    EXPECT_EQ(row.at("taux_marge_pct"), 75.0) << endpoint;
  }
  const Json total = read("sage/marge_total", period).at(0);
  EXPECT_EQ(total.at("nb_articles"), 3);
  EXPECT_EQ(total.at("quantite_totale"), "5.000000");
  EXPECT_EQ(total.at("nb_jours"), 15);
}

TEST_F(SalesReports, ArticlesSoldAtALoss) {
  customer("C1");
  sage_.exec(
      {"INSERT INTO F_ARTICLE (AR_Ref, AR_Design, AR_PrixAch) VALUES "
       "('A1', 'Perte', 50), ('A2', 'Gain', 10), ('A3', 'Grosse perte', 100)"});
  header("FA1", "2026-06-10", "C1", "190");
  line("FA1", "A1", 2, 60, 0, 0);
  line("FA1", "A2", 1, 30, 0, 0);
  line("FA1", "A3", 1, 100, 0, 0);               // no margin, no loss
  header("FA2", "2026-06-11", "C1", "-300", 5);  // a credit note is not an invoice
  line("FA2", "A3", 1, -300, 0, 0, 5);
  const Json rows = read("sage/articles_marge_negative", {{"date_fin", "2026-06-15"}});
  ASSERT_EQ(rows.size(), 1u) << rows.dump();
  EXPECT_EQ(rows.at(0), Json::parse(R"({"reference": "A1", "designation": "Perte",
    "famille": "Sans famille", "ca_ht": "60.000000", "cout": "100.000000",
    "marge": "-40.000000", "marge_ht": "-40.000000", "taux_marge": -66.67})"));
}

TEST_F(SalesReports, MarginTotalsOverNoInvoiceAreZeros) {
  const Json rows =
      read("sage/marge_total", {{"date_debut", "2024-02-01"}, {"date_fin", "2024-02-29"}});
  EXPECT_EQ(rows, Json::parse(R"([{"nb_factures": 0, "ca_ht": "0.000000", "ca_ttc": "0.000000",
    "marge_ht": "0.000000", "taux_marge_pct": 0.0, "quantite_totale": "0.000000",
    "nb_articles": 0, "nb_jours": 29}])"));
}

TEST_F(SalesReports, OwnPeriodBoundsAndPeriodKinds) {
  customer("C1");
  sage_.exec({"INSERT INTO F_ARTICLE (AR_Ref, AR_Design, AR_PrixAch) VALUES ('A1', 'Article', 5)"});
  header("FA1", "2025-01-31", "C1", "100");
  line("FA1", "A1", 1, 100, 10, 0);
  header("FA2", "2049-12-31", "C1", "100");
  line("FA2", "A1", 1, 100, 10, 0);
  header("FA3", "2050-01-01", "C1", "100");
  line("FA3", "A1", 1, 100, 10, 0);
  const auto sold = [&](const Json& params) {
    return read("sage/marge_par_article", params).at(0).at("qte_vendue");
  };
  EXPECT_EQ(sold(Json::object()), "2.000000");
  EXPECT_EQ(sold({{"date_fin", "2025-01-31"}}), "1.000000");
  EXPECT_EQ(read("sage/marge_par_document", Json::object()).size(), 3u);
  EXPECT_THROW(read("sage/marge_par_article", {{"date_debut", "31/01/2025"}}), BridgeError);
  EXPECT_THROW(read("sage/marge_par_famille", {{"date_fin", "2025-02-30"}}), BridgeError);

  const Json year = {{"date_debut", "2025-01-01"}, {"date_fin", "2025-12-31"}};
  const auto label = [&](const char* kind) {
    Json params = year;
    params["periode_type"] = kind;
    return read("sage/marge_par_periode", params).at(0).at("periode");
  };
  EXPECT_EQ(label("semaine"), "2025-S5");
  EXPECT_EQ(label("trimestre"), "Q1-2025");
  EXPECT_EQ(label("TRIMESTRE"), "2025-01");
  EXPECT_EQ(label("annee"), "2025");
}

TEST_F(SalesReports, RebateTiers) {
  sage_.exec(
      {"INSERT INTO F_COLLABORATEUR (CO_No, CO_Nom, CO_Prenom, CO_Caissier) VALUES "
       "(1, 'A', 'a', 1), (2, 'B', 'b', 1), (3, 'C', 'c', 1)"});
  customer("C1");
  header("FA1", "2026-06-01", "C1", "500000", 7, 1);
  header("FA2", "2026-06-02", "C1", "99999.99", 7, 2);
  header("FA3", "2026-06-03", "C1", "-10", 7, 3);
  const Json rows = read("sage/ristournes_collaborateur", {{"date_fin", "2026-06-15"}});
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows.at(0).at("ristourne_ht"), "10000.000000");
  EXPECT_EQ(rows.at(0).at("taux_ristourne_pct"), 2.0);
  EXPECT_EQ(rows.at(0).at("sous_type"), "Caissier");
  EXPECT_EQ(rows.at(1).at("ristourne_ht"), "0.000000");
  EXPECT_EQ(rows.at(1).at("taux_ristourne_pct"), 0.0);
}

// Month and weekday names come from the server, in the login's language.
TEST_F(SalesReports, LabelsFollowTheLoginLanguage) {
  customer("C1");
  header("FA1", "2026-06-13", "C1", "100");
  ::setenv("SQLSERVER_STANDIN_LANGUAGE", "French", 1);
  const Json day = read("sage/ca_par_jour");
  const Json month = read("sage/panier_moyen");
  ::unsetenv("SQLSERVER_STANDIN_LANGUAGE");
  EXPECT_EQ(day.at(0).at("jour_semaine"), "samedi");
  EXPECT_EQ(month.at(0).at("mois"), "juin 2026");
  EXPECT_EQ(read("sage/panier_moyen").at(0).at("mois"), "June 2026");
}

}  // namespace
}  // namespace bridge::test
