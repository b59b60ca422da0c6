// Its own test program: the listing tests below rely on the process-wide
// column sets being discovered on their databases.
#include "runtime/sql/table_columns.hpp"

#include "tests/reads/sage_fixture.hpp"

#include <gtest/gtest.h>

namespace bridge::test {
namespace {

TEST(ColumnCache, KeptOnlyAfterANonEmptyDiscovery) {
  // One stand-in database at a time: each fixture has its own data folder.
  const SageFixture sage(empty_sage());
  Json absent_config = sage.db.config();
  absent_config["database"] = "ABSENT";
  const ClientSettings absent_settings = make_client_settings(absent_config, "config.json");
  const sql::SqlAccess absent(absent_settings);

  sql::ColumnCache cache("F_DOCENTETE");
  {
    const log::Capture capture;
    EXPECT_TRUE(cache.get(absent)->empty());
    EXPECT_TRUE(capture.contains("⚠️ INFORMATION_SCHEMA.COLUMNS échoué: "));
    EXPECT_TRUE(capture.contains(" — colonnes optionnelles désactivées"));
  }
  sage.exec({"DROP TABLE F_DOCENTETE"});
  EXPECT_TRUE(cache.get(sage.sql)->empty());

  sage.exec(
      {"CREATE TABLE F_DOCENTETE (DO_Piece VARCHAR(13) NOT NULL, DO_Type SMALLINT, "
       "DO_Domaine SMALLINT, DO_Date DATETIME, DO_Tiers VARCHAR(17), DO_Ref VARCHAR(17), "
       "DE_No INT, DO_DateLivr DATETIME, DO_NbJour SMALLINT, cbMarq INT IDENTITY NOT NULL)"});
  {
    const log::Capture capture;
    const auto columns = cache.get(sage.sql);
    EXPECT_EQ(*columns,
              (sql::ColumnSet{"DE_No", "DO_Date", "DO_DateLivr", "DO_Domaine", "DO_NbJour",
                              "DO_Piece", "DO_Ref", "DO_Tiers", "DO_Type", "cbMarq"}));
    EXPECT_TRUE(capture.contains(
        "🔍 F_DOCENTETE colonnes détectées: 10 (DE_No, DO_Date, DO_DateLivr, DO_Domaine, "
        "DO_NbJour, DO_Piece, DO_Ref, DO_Tiers...)"));
  }
  // Filled once, kept: the failing source is not asked again.
  EXPECT_EQ(cache.get(absent), cache.get(sage.sql));
}

TEST(DocumentsListing, MissingOptionalColumnsBecomeConstants) {
  const SageFixture sage(empty_sage());
  sage.exec({"DROP TABLE F_DOCENTETE",
             R"(CREATE TABLE F_DOCENTETE (
                  DO_Domaine SMALLINT NOT NULL, DO_Type SMALLINT NOT NULL,
                  DO_Piece VARCHAR(13) NOT NULL, DO_Date DATETIME NULL, DO_Ref VARCHAR(17) NULL,
                  DO_Tiers VARCHAR(17) NULL, DO_Cloture SMALLINT NULL,
                  DO_TotalHT NUMERIC(24,6) NULL, DO_TotalTTC NUMERIC(24,6) NULL,
                  cbMarq INT IDENTITY(1,1) NOT NULL))",
             "INSERT INTO F_DOCENTETE (DO_Domaine, DO_Type, DO_Piece, DO_Date, DO_Cloture) VALUES "
             "(0, 6, 'FA1', '2024-01-02T00:00:00', 1), (0, 6, 'FA2', '2024-01-03T00:00:00', 0)"});
  for (const Json& params : {Json::object(), Json{{"offset", 1}}}) {
    const Json rows = sage.read("sage/documents", params);
    ASSERT_FALSE(rows.empty());
    const Json& row = rows.back();
    EXPECT_EQ(row["commentaire"], "");
    EXPECT_EQ(row["depot_no"], 0);
    EXPECT_EQ(row["depot_nom"], "");
    EXPECT_EQ(row["date_livraison"], "");
    EXPECT_EQ(row["nb_jour"], 0);
    EXPECT_EQ(row["piece"], "FA1");
  }
}

TEST(Articles, WithoutPrixTtcColumnTheSameRowsSayZero) {
  const SageFixture sage(empty_sage());
  sage.exec({"DROP TABLE F_ARTICLE",
             R"(CREATE TABLE F_ARTICLE (
                  AR_Ref VARCHAR(19) NOT NULL, AR_Design VARCHAR(69) NULL,
                  FA_CodeFamille VARCHAR(11) NULL, AR_UniteVen SMALLINT NULL,
                  AR_PrixAch NUMERIC(24,6) NULL, AR_PrixVen NUMERIC(24,6) NULL,
                  AR_SuiviStock SMALLINT NULL, AR_CodeBarre VARCHAR(19) NULL,
                  AR_Sommeil SMALLINT NULL, cbMarq INT IDENTITY(1,1) NOT NULL))",
             "INSERT INTO F_ARTICLE (AR_Ref, AR_Design, AR_PrixVen, AR_Sommeil) VALUES "
             "('B1', 'Un', 2, 0), ('B2', 'Deux', NULL, 1)"});
  const Json rows = sage.read("sage/articles", {{"sommeil", "0"}});
  ASSERT_EQ(rows.size(), 1U);
  EXPECT_EQ(rows[0]["reference"], "B1");
  EXPECT_EQ(rows[0]["prix_est_ttc"], 0);
  const Json later = sage.read("sage/articles", {{"offset", 1}});
  ASSERT_EQ(later.size(), 1U);
  EXPECT_EQ(later[0]["prix_vente"], "0.000000");
  EXPECT_EQ(later[0]["prix_est_ttc"], 0);
}

}  // namespace
}  // namespace bridge::test
