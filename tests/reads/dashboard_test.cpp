#include "reads/dashboard.hpp"
#include "runtime/core/log.hpp"
#include "tests/reads/dispatch_request.hpp"
#include "tests/reads/sage_fixture.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>

namespace bridge::test {
namespace {

RouteTables dashboard_routes() {
  RouteTables tables;
  reads::register_dashboard_reads(tables);
  return tables;
}

class Dashboard : public ::testing::Test {
 protected:
  Dashboard() { sage_.routes = dashboard_routes(); }
  SageFixture sage_{empty_sage()};
};

TEST_F(Dashboard, StatsOnAnEmptyDatabaseAreZero) {
  const Json row = sage_.read("sage/dashboard_stats", {{"date_fin", "2025-03-31"}}).at(0);
  const Json expected = {{"nb_articles", 0},
                         {"nb_clients", 0},
                         {"nb_fournisseurs", 0},
                         {"nb_docs_vente", 0},
                         {"nb_docs_achat", 0},
                         {"ca_annee", "0.000000"},
                         {"valeur_stock", "0.000000"},
                         {"ca_jour", "0.000000"},
                         {"ca_mois", "0.000000"},
                         {"nb_impayes", 0},
                         {"nb_factures_jour", 0},
                         {"marge_brute_mois", "0.000000"},
                         {"encours_total", "0.000000"},
                         {"devis_attente", 0},
                         {"alertes_rupture", 0}};
  EXPECT_EQ(row.dump(), expected.dump());
}

TEST_F(Dashboard, StatsFollowTheDayMonthAndYearOfTheReferenceDate) {
  sage_.exec({
      "INSERT INTO F_DOCENTETE (DO_Domaine, DO_Type, DO_Piece, DO_Date, DO_Statut, DO_TotalHT, "
      "DO_TotalTTC) VALUES "
      // Sales invoices: late on the last day, first of the month, earlier in
      // the year, the year before, the day after.
      "(0, 6, 'F1', '2025-03-31T23:59:00', 0, 100, 118), "
      "(0, 7, 'F2', '2025-03-01T00:00:00', 2, 200, 236), "
      "(0, 7, 'F3', '2025-02-28T10:00:00', 2, 400, 472), "
      "(0, 7, 'F4', '2024-12-31T10:00:00', 0, 800, 944), "
      "(0, 6, 'F5', '2025-04-01T00:00:00', 2, 1600, 1888), "
      // A credit note, a quote, an order: not invoices.
      "(0, 5, 'A1', '2025-03-31T08:00:00', 0, -50, -59), "
      "(0, 0, 'D1', '2025-03-10T08:00:00', 0, 70, 82.6), "
      "(0, 1, 'C1', '2025-03-10T08:00:00', 0, 70, 82.6), "
      // Purchases: an invoice of March, one of February, a receipt of March.
      "(1, 16, 'FA1', '2025-03-15T08:00:00', 0, 30, 35.4), "
      "(1, 17, 'FA2', '2025-02-15T08:00:00', 0, 1000, 1180), "
      "(1, 13, 'BR1', '2025-03-15T08:00:00', 0, 5000, 5900)",
      "INSERT INTO F_COMPTET (CT_Num, CT_Intitule, CT_Type, CT_Encours) VALUES "
      "('C1', 'Client', 0, 150.5), ('C2', 'Client', 0, 0), ('F1', 'Fournisseur', 1, 999)",
      // A followed article short in two depots, one above its minimum, one
      // with no minimum, and an article whose stock is not followed.
      "INSERT INTO F_ARTICLE (AR_Ref, AR_SuiviStock, AR_PrixAch) VALUES "
      "('A', 1, 10), ('B', 1, 2), ('C', 1, 3), ('D', 0, 4)",
      "INSERT INTO F_ARTSTOCK (AR_Ref, DE_No, AS_QteSto, AS_QteMini) VALUES "
      "('A', 1, 1, 5), ('A', 2, 5, 5), ('B', 1, 6, 5), ('C', 1, 0, 0), ('D', 1, 0, 2)",
  });
  const Json row = sage_.read("sage/dashboard_stats", {{"date_fin", "2025-03-31"}}).at(0);
  const Json expected = {{"nb_articles", 4},
                         {"nb_clients", 2},
                         {"nb_fournisseurs", 1},
                         {"nb_docs_vente", 8},
                         {"nb_docs_achat", 3},
                         {"ca_annee", "2714.000000"},    // 118 + 236 + 472 + 1888
                         {"valeur_stock", "72.000000"},  // 1x10 + 5x10 + 6x2
                         {"ca_jour", "118.000000"},
                         {"ca_mois", "354.000000"},
                         {"nb_impayes", 2},
                         {"nb_factures_jour", 1},
                         {"marge_brute_mois", "270.000000"},  // 100 + 200 - 30
                         {"encours_total", "150.500000"},
                         {"devis_attente", 1},
                         {"alertes_rupture", 1}};
  EXPECT_EQ(row.dump(2), expected.dump(2));
}

TEST_F(Dashboard, YearSummaryIsNullWithoutHeadersAndZeroWithoutInvoices) {
  // The stand-in's clock is mid-June 2026.
  const auto values = [&] {
    return SageFixture::column(sage_.read("sage/synthese_financiere"), "valeur");
  };
  EXPECT_EQ(values(), (std::vector<Json>{nullptr, nullptr, nullptr, 0}));
  sage_.exec(
      {"INSERT INTO F_DOCENTETE (DO_Domaine, DO_Type, DO_Piece, DO_Date, DO_TotalHT) "
       "VALUES (0, 0, 'D1', '2026-01-10T00:00:00', 70), "
       "(0, 6, 'F0', '2025-12-31T23:00:00', 10)"});
  EXPECT_EQ(values(), (std::vector<Json>{"0.000000", "0.000000", "0.000000", 0}));
}

TEST_F(Dashboard, LatestDatesWithoutAnyDatedEntry) {
  EXPECT_EQ(sage_.read("sage/last_data_date").dump(),
            R"([{"last_doc_date":null,"last_ecr_date":null,"last_date":null}])");
  sage_.exec(
      {"INSERT INTO F_DOCENTETE (DO_Domaine, DO_Type, DO_Piece, DO_Date) VALUES "
       "(0, 6, 'F1', '2025-03-10T15:00:00'), (1, 16, 'F2', '2025-02-10T00:00:00')",
       "INSERT INTO F_ECRITUREC (JO_Num, EC_No, EC_Date) VALUES ('VTE', 1, NULL)"});
  EXPECT_EQ(sage_.read("sage/last_data_date").dump(),
            R"([{"last_doc_date":"2025-03-10","last_ecr_date":null,"last_date":null}])");
  sage_.exec(
      {"INSERT INTO F_ECRITUREC (JO_Num, EC_No, EC_Date) VALUES "
       "('VTE', 2, '2025-03-12T00:00:00')"});
  EXPECT_EQ(
      sage_.read("sage/last_data_date").dump(),
      R"([{"last_doc_date":"2025-03-10","last_ecr_date":"2025-03-12","last_date":"2025-03-12"}])");
  sage_.exec(
      {"INSERT INTO F_DOCENTETE (DO_Domaine, DO_Type, DO_Piece, DO_Date) VALUES "
       "(0, 0, 'D1', '2025-03-12T09:00:00')"});
  EXPECT_EQ(sage_.read("sage/last_data_date").at(0).at("last_date"), "2025-03-12");
}

// 5001 articles, more than the cap.
class AdhocSql : public ::testing::Test {
 protected:
  static constexpr int kArticles = 5001;
  AdhocSql() {
    sage_.routes = dashboard_routes();
    for (int start = 0; start < kArticles; start += 1000) {
      std::string sql = "INSERT INTO F_ARTICLE (AR_Ref, AR_Design) VALUES ";
      for (int i = start; i < std::min(start + 1000, kArticles); ++i) {
        sql += fmt::format("{}('A{:05}', 'Article {}')", i == start ? "" : ", ", i, i);
      }
      sage_.db.execute(sql);
    }
  }
  Json run(std::string_view sql) const { return sage_.read("sage/execute_sql", {{"sql", sql}}); }
  long long articles() const { return sage_.db.scalar("SELECT COUNT(*) FROM F_ARTICLE"); }

  SageFixture sage_{empty_sage()};
};

TEST_F(AdhocSql, RunsOnTheServerWithTheStatementsOwnColumns) {
  EXPECT_EQ(run("SELECT TOP 2 AR_Ref AS ref, AR_Design FROM F_ARTICLE ORDER BY AR_Ref DESC").dump(),
            R"([{"ref":"A05000","AR_Design":"Article 5000"},)"
            R"({"ref":"A04999","AR_Design":"Article 4999"}])");
  EXPECT_EQ(run("SELECT COUNT(*) AS n FROM F_ARTICLE WHERE AR_Design = 'it''s; DROPped'").dump(),
            R"([{"n":0}])");
}

TEST_F(AdhocSql, AcceptedFormsRunOnTheServer) {
  const struct {
    const char* sql;
    const char* rows;
  } cases[] = {
      {"SELECT 1 AS n;", R"([{"n":1}])"},
      {"  select 'a;b' AS [x;y] -- ; fin\n", R"([{"x;y":"a;b"}])"},
      {"SELECT 1 /* ; */ AS n", R"([{"n":1}])"},
      {"SELECT 'it''s' AS t; /* fin */", R"([{"t":"it's"}])"},
      {"SELECT TOP(1) AR_Ref FROM F_ARTICLE WHERE AR_Ref LIKE 'A0000%' ORDER BY AR_Ref",
       R"([{"AR_Ref":"A00000"}])"},
  };
  for (const auto& c : cases) EXPECT_EQ(run(c.sql).dump(), c.rows) << c.sql;
}

TEST_F(AdhocSql, CapsAtFiveThousandRowsUnlessTheStatementLimitsItself) {
  EXPECT_EQ(run("select * from F_ARTICLE").size(), 5000U);
  // The cap is applied while fetching: DISTINCT runs.
  const Json distinct = run("SELECT DISTINCT AR_Ref FROM F_ARTICLE ORDER BY AR_Ref");
  ASSERT_EQ(distinct.size(), 5000U);
  EXPECT_EQ(distinct.back().at("AR_Ref"), "A04999");
  EXPECT_EQ(run("WITH a AS (SELECT AR_Ref FROM F_ARTICLE) SELECT AR_Ref FROM a").size(), 5001U);
  EXPECT_EQ(run("SELECT TOP 5001 AR_Ref FROM F_ARTICLE").size(), 5001U);
  EXPECT_EQ(run("SELECT TOP 10 AR_Ref FROM F_ARTICLE").size(), 10U);
}

TEST_F(AdhocSql, NothingOfARefusedOrFailingStatementReachesTheDatabase) {
  const char* refused[] = {
      "SELECT 1 AS n\tDELETE FROM F_ARTICLE",
      "SELECT 1 AS n\nDELETE FROM F_ARTICLE",
      "SELECT 1 AS n; DELETE FROM F_ARTICLE",
      "SELECT * INTO copie FROM F_ARTICLE",
      "SELECT 1 AS n EXEC('DELETE FROM F_ARTICLE')",
      "WITH a AS (SELECT AR_Ref FROM F_ARTICLE) DELETE FROM a",
      "DELETE FROM F_ARTICLE",
  };
  for (const char* sql : refused) {
    EXPECT_THROW(run(sql), BridgeError) << sql;
  }
  // A statement the server rejects.
  EXPECT_THROW(run("SELECT 1 / 0 AS n"), std::exception);
  // Whatever runs is rolled back, even a write past the guard: the delete
  // runs, then fails for want of rows, and is undone.
  try {
    reads::run_rolled_back(sage_.sql, "DELETE FROM F_ARTICLE", std::nullopt);
    ADD_FAILURE() << "une suppression n'a pas de lignes à rendre";
  } catch (const BridgeError& error) {
    EXPECT_STREQ(error.what(), "La requête n'a retourné aucun jeu de résultats.");
  }
  EXPECT_EQ(articles(), kArticles);
  EXPECT_EQ(sage_.db.scalar("SELECT COUNT(*) FROM INFORMATION_SCHEMA.COLUMNS "
                            "WHERE TABLE_NAME = 'copie'"),
            0);
}

TEST_F(AdhocSql, RefusalsReachThePlatformAsReadErrors) {
  boost::asio::thread_pool workers(1);
  const Json envelope = dispatch(dashboard_routes(), sage_.settings, "sage/execute_sql",
                                 {{"sql", "SELECT 'DELETE ' AS x"}}, workers);
  EXPECT_EQ(envelope.dump(),
            R"({"success":false,"error":"[sage/execute_sql] Forbidden keyword: DELETE"})");
}

TEST_F(AdhocSql, EachStatementLeavesOneLogLine) {
  log::Capture capture;
  run("SELECT TOP 3 AR_Ref FROM F_ARTICLE");
  EXPECT_THROW(run("SELECT 1\tDELETE FROM F_ARTICLE"), BridgeError);
  EXPECT_THROW(run("SELECT nope FROM F_ARTICLE"), std::exception);
  EXPECT_THROW(run(std::string(300, ' ') + "SELECT 1 AS n; " + std::string(300, 'x')), BridgeError);
  const std::string text = capture.text();
  EXPECT_TRUE(capture.contains(
      R"([SQL] Requête ad hoc acceptée: "SELECT TOP 3 AR_Ref FROM F_ARTICLE" (3 ligne(s), )"))
      << text;
  EXPECT_TRUE(capture.contains(R"([SQL] Requête ad hoc refusée (Forbidden keyword: DELETE): )"
                               R"("SELECT 1\tDELETE FROM F_ARTICLE" (0 ligne(s), )"))
      << text;
  EXPECT_TRUE(capture.contains("[SQL] Requête ad hoc en échec (")) << text;
  // 200 characters of the statement, not of its leading blanks.
  EXPECT_TRUE(capture.contains("\"SELECT 1 AS n; " + std::string(185, 'x') + "\" (0 ligne(s)"))
      << text;
}

}  // namespace
}  // namespace bridge::test
