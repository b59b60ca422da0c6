#include "writes/document_headers.hpp"

#include "runtime/sql/table_columns.hpp"
#include "tests/writes/document_writes_fixture.hpp"

#include <gtest/gtest.h>

namespace bridge::test {
namespace {

using Headers = DocumentWrites;

TEST_F(Headers, PostWithOnlyTheTiersCreatesANumberedInvoiceWithZeroTotals) {
  EXPECT_EQ(documents("POST", {{"DO_Tiers", " CLI001 "}}), (Json{{"created", "FAV20260001"}}));
  const Json row = header_row("FAV20260001");
  EXPECT_EQ(row["DO_Domaine"], 0);
  EXPECT_EQ(row["DO_Type"], 6);
  EXPECT_EQ(row["DO_Tiers"], "CLI001");
  EXPECT_EQ(row["CT_NumPayeur"], "CLI001");
  EXPECT_EQ(row["DO_Date"], "2026-06-15 14:30:00");
  EXPECT_EQ(row["DO_Ref"], "");
  EXPECT_EQ(row["DO_Commentaire"], "");
  for (const char* total : {"DO_TotalHT", "DO_TotalTTC", "DO_TotalHTNet", "DO_NetAPayer"}) {
    EXPECT_EQ(row[total], "0.000000") << total;
  }
  EXPECT_EQ(row["DO_Cloture"], 0);
  EXPECT_EQ(row["DO_NbFacture"], 0) << "written, not the column's default of 1";
  EXPECT_TRUE(row["DO_Motif"].is_null());

  EXPECT_EQ(documents("POST", {{"DO_Tiers", "CLI002"}, {"DO_Type", 0}, {"CT_NumPayeur", "CLI009"}}),
            (Json{{"created", "DEV20260001"}}));
  EXPECT_EQ(header_row("DEV20260001")["CT_NumPayeur"], "CLI009");
}

TEST_F(Headers, DateTextForms) {
  const struct {
    Json date;
    const char* stored;
  } cases[] = {
      {"15/01/2024", "2024-01-15 00:00:00"},
      {" 2024-01-15 ", "2024-01-15 00:00:00"},
      {"2024-01-15T10:30:00", "2024-01-15 00:00:00"},
      {"5/1/2024", "2024-01-05 00:00:00"},
      {"31/02/2024", "2026-06-15 14:30:00"},  // no such day: now
      {"15/01", "2026-06-15 14:30:00"},
      {"demain", "2026-06-15 14:30:00"},
      {"", "2026-06-15 14:30:00"},
      {nullptr, "2026-06-15 14:30:00"},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string piece = fmt::format("D{}", ++n);
    documents("POST", {{"DO_Piece", piece}, {"DO_Tiers", "CLI001"}, {"DO_Date", c.date}});
    EXPECT_EQ(header_row(piece)["DO_Date"], c.stored) << c.date;
  }
}

TEST_F(Headers, PostRefusals) {
  sage_.exec({"INSERT INTO F_DOCENTETE (DO_Domaine, DO_Type, DO_Piece) VALUES (1, 16, 'FA0001')",
              "INSERT INTO F_ENUMDOC (DO_Domaine, DO_Type, EN_Prefixe, EN_Suffixe, EN_Numero, "
              "EN_NbChar) VALUES (0, 6, 'FA', '', 7, 4)"});
  const struct {
    Json payload;
    const char* error;
  } cases[] = {
      {{{"DO_Piece", " FA0001 "}, {"DO_Tiers", "CLI001"}}, "Pièce FA0001 existe déjà"},
      {{{"DO_Tiers", "  "}}, "DO_Tiers (code client/fournisseur) est requis"},
      {{{"DO_Piece", "FA0002"}}, "DO_Tiers (code client/fournisseur) est requis"},
      {{{"DO_Tiers", "CLI001"}, {"DE_No", "x"}}, "DE_No invalide: x"},
      {{{"DO_Tiers", "CLI001"}, {"DE_No", "2.5"}}, "DE_No invalide: 2.5"},
      // Cut to 32 bits this would be 6, a sales invoice.
      {{{"DO_Tiers", "CLI001"}, {"DO_Type", 4294967302LL}},
       "DO_Type hors limites: 4294967302 (attendu entre -32768 et 32767)"},
      {{{"DO_Tiers", "CLI001"}, {"DO_Domaine", -40000}},
       "DO_Domaine hors limites: -40000 (attendu entre -32768 et 32767)"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of([&] { documents("POST", c.payload); }), c.error);
  EXPECT_EQ(rows("SELECT COUNT(*) AS n FROM F_DOCENTETE")[0]["n"], 1);
  EXPECT_EQ(rows("SELECT EN_Numero FROM F_ENUMDOC")[0]["EN_Numero"], 7)
      << "a refused creation uses up no number";
  EXPECT_EQ(error_of([&] { documents("GET", Json::object()); }),
            "Opération non supportée pour documents (méthode=GET, piece=)");
}

TEST_F(Headers, DepotAndOptionalColumnsAsGiven) {
  documents("POST", {{"DO_Piece", "FA1"},
                     {"DO_Tiers", "CLI001"},
                     {"DE_No", "2"},
                     {"DO_Motif", "Remise fidélité"},
                     {"CO_No", 3},
                     {"CO_NoCaissier", ""},
                     {"DO_PieceOrig", "BL0007"},
                     {"DO_Commentaire", nullptr},
                     {"DO_Ref", 1234}});
  documents("POST", {{"DO_Piece", "FA2"}, {"DO_Tiers", "CLI001"}, {"DE_No", 3.7}});
  const Json row = header_row("FA1");
  EXPECT_EQ(row["DE_No"], 2);
  EXPECT_EQ(row["DO_Motif"], "Remise fidélité");
  EXPECT_EQ(row["CO_No"], 3);
  EXPECT_EQ(row["CO_NoCaissier"], 0) << "empty: left to the column's default";
  EXPECT_EQ(row["DO_PieceOrig"], "BL0007");
  EXPECT_EQ(row["DO_Commentaire"], "");
  EXPECT_EQ(row["DO_Ref"], "1234");
  EXPECT_EQ(header_row("FA2")["DE_No"], 3);
}

TEST_F(Headers, PutChangesTheGivenColumnsAndSkipsEmptyDates) {
  header("FA1");
  header("FA2");
  {
    const log::Capture capture;
    EXPECT_EQ(documents("PUT",
                        {{"DO_Ref", "NOUVELLE"},
                         {"DO_Date", "2024-03-05"},
                         {"DO_DateLivr", "1900-01-01 00:00:00"},
                         {"DO_NbJour", 30},
                         {"DO_Tiers", ""},
                         {"DE_No", nullptr},
                         {"DO_Piece", "FA2"}},
                        " FA1 "),
              (Json{{"updated", "FA1"}}));
    EXPECT_TRUE(capture.contains(
        "📝 SQL UPDATE: UPDATE F_DOCENTETE SET DO_Ref = ?, DO_Date = CONVERT(DATETIME, ?, "
        "120), DO_NbJour = ? WHERE LTRIM(RTRIM(DO_Piece)) = ? | vals=['NOUVELLE', "
        "'2024-03-05 00:00:00', 30]"));
  }
  const Json row = header_row("FA1");
  EXPECT_EQ(row["DO_Ref"], "NOUVELLE");
  EXPECT_EQ(row["DO_Date"], "2024-03-05 00:00:00");
  EXPECT_EQ(row["DO_NbJour"], 30);
  EXPECT_TRUE(row["DO_DateLivr"].is_null());
  EXPECT_EQ(row["DO_Tiers"], "CLI001");
  EXPECT_EQ(header_row("FA2")["DO_Ref"], "REF1") << "the record id wins over DO_Piece";

  // Without a record id the payload's DO_Piece names the document.
  documents("PUT", {{"DO_Piece", "FA2"}, {"DO_DateLivr", "20/06/2024"}});
  EXPECT_EQ(header_row("FA2")["DO_DateLivr"], "2024-06-20 00:00:00");

  const std::string before = snapshot();
  const char* kNothing = "Aucun champ à mettre à jour (payload vide ou colonnes absentes)";
  EXPECT_EQ(error_of([&] { documents("PUT", {{"DO_Date", "1900-01-01"}}, "FA1"); }), kNothing);
  EXPECT_EQ(error_of([&] { documents("PUT", {{"DO_Date", "1753-01-01"}}, "FA1"); }), kNothing);
  EXPECT_EQ(error_of([&] { documents("PUT", {{"DO_Date", "bientôt"}}, "FA1"); }), kNothing);
  EXPECT_EQ(error_of([&] { documents("PUT", Json(), "FA1"); }), kNothing);
  EXPECT_EQ(documents("PUT", {{"DO_Ref", "X"}}, "INCONNUE"), (Json{{"updated", "INCONNUE"}}));
  EXPECT_EQ(error_of([&] {
              documents("PUT", {{"DO_Ref", "X"}});
            }),
            "Opération non supportée pour documents (méthode=PUT, piece=)");
  EXPECT_EQ(snapshot(), before);
}

TEST_F(Headers, DeleteRemovesTheLinesAndTheHeaderTogether) {
  header("FA1");
  header("FA2");
  for (int i = 0; i < 3; ++i) lignes("POST", {{"DO_Piece", "FA1"}, {"DL_Qte", 1}});
  lignes("POST", {{"DO_Piece", "FA2"}, {"DL_Qte", 1}});

  // A failure at any statement leaves the document whole.
  const std::string before = snapshot();
  Json result;
  for (int n = 1; result.is_null(); ++n) {
    ASSERT_LT(n, 10) << "the deletion never succeeded";
    const ScopedEnv fail("SQLSERVER_STANDIN_FAIL_AT", std::to_string(n));
    try {
      result = documents("DELETE", Json::object(), "FA1");
    } catch (const std::exception& error) {
      EXPECT_EQ(snapshot(), before) << "failure at statement " << n << ": " << error.what();
    }
  }
  EXPECT_EQ(result, (Json{{"deleted", "FA1"}, {"lignes_supprimees", 3}}));
  EXPECT_TRUE(header_row("FA1").is_null());
  EXPECT_TRUE(line_rows("FA1").empty());
  EXPECT_EQ(line_rows("FA2").size(), 1U);

  EXPECT_EQ(documents("DELETE", {{"DO_Piece", "FA2"}}),
            (Json{{"deleted", "FA2"}, {"lignes_supprimees", 1}}));
  EXPECT_EQ(rows("SELECT COUNT(*) AS n FROM F_DOCENTETE")[0]["n"], 0);
  EXPECT_EQ(error_of([&] { documents("DELETE", Json::object()); }),
            "Opération non supportée pour documents (méthode=DELETE, piece=)");
}

TEST_F(Headers, AGeneratedNumberTakenBeforeTheInsertIsReplaced) {
  const ScopedEnv hook_sql("SQLSERVER_STANDIN_HOOK_SQL",
                           "INSERT INTO F_DOCENTETE (DO_Domaine, DO_Type, DO_Piece, DO_Tiers) "
                           "VALUES (0, 6, 'FAV20260001', 'AUTRE')");
  sql::_get_docentete_cols(sage_.sql);  // discovered before the statements are counted
  bool retried = false;
  // The other writer inserts before each statement of the creation in turn:
  // numbering row, latest pieces, candidate check, insert.
  for (int n = 1; n <= 4; ++n) {
    sage_.exec({"DELETE FROM F_DOCENTETE"});
    const ScopedEnv hook_at("SQLSERVER_STANDIN_HOOK_AT", std::to_string(n));
    const log::Capture capture;
    EXPECT_EQ(documents("POST", {{"DO_Tiers", "CLI001"}}), (Json{{"created", "FAV20260002"}})) << n;
    EXPECT_EQ(header_row("FAV20260001")["DO_Tiers"], "AUTRE") << n;
    EXPECT_EQ(header_row("FAV20260002")["DO_Tiers"], "CLI001") << n;
    retried =
        retried || capture.contains(
                       "⚠️ Pièce FAV20260001 prise par un autre utilisateur (essai 1/5), "
                       "nouveau numéro");
  }
  EXPECT_TRUE(retried) << "no hook landed between the numbering and the insert";
}

TEST_F(Headers, FiveNumbersTakenInARowFailTheCreation) {
  // Another writer takes the number the bridge is about to insert, before each
  // of the five inserts (four statements per attempt: numbering row, latest
  // pieces, candidate check, insert).
  sage_.exec(
      {"INSERT INTO F_DOCENTETE (DO_Domaine, DO_Type, DO_Piece, DO_Tiers) "
       "VALUES (0, 6, 'FAV20260001', 'AUTRE')"});
  const ScopedEnv hook_sql(
      "SQLSERVER_STANDIN_HOOK_SQL",
      "INSERT INTO F_DOCENTETE (DO_Domaine, DO_Type, DO_Piece, DO_Tiers) "
      "SELECT 0, 6, CONCAT('FAV', MAX(CAST(SUBSTRING(DO_Piece, 4, 8) AS INT)) + 1), "
      "'AUTRE' FROM F_DOCENTETE WHERE DO_Piece LIKE 'FAV2026%'");
  sql::_get_docentete_cols(sage_.sql);
  const ScopedEnv hook_at("SQLSERVER_STANDIN_HOOK_AT", "4,8,12,16,20");
  const log::Capture capture;
  const std::string error = error_of([&] { documents("POST", {{"DO_Tiers", "CLI001"}}); });
  EXPECT_NE(error.find("Cannot insert duplicate key row in object 'dbo.F_DOCENTETE' with unique "
                       "index 'IDO_TPIECE'"),
            std::string::npos)
      << error;
  EXPECT_TRUE(
      capture.contains("⚠️ Pièce FAV20260005 prise par un autre utilisateur (essai 4/5)"));
  EXPECT_FALSE(capture.contains("essai 5/5"));
  EXPECT_EQ(rows("SELECT COUNT(*) AS n FROM F_DOCENTETE WHERE DO_Tiers = 'AUTRE'")[0]["n"], 6);
  EXPECT_EQ(rows("SELECT COUNT(*) AS n FROM F_DOCENTETE WHERE DO_Tiers = 'CLI001'")[0]["n"], 0);
}

TEST_F(Headers, OnlyADuplicateOfAGeneratedNumberIsRetried) {
  sql::_get_docentete_cols(sage_.sql);
  // Any other failure of the insert fails the request at once.
  for (int n = 1;; ++n) {
    ASSERT_LT(n, 10);
    const ScopedEnv fail("SQLSERVER_STANDIN_FAIL_AT", std::to_string(n));
    const log::Capture capture;
    const std::string error = error_of([&] { documents("POST", {{"DO_Tiers", "CLI001"}}); });
    if (error.empty()) break;
    EXPECT_NE(error.find("Stand-in: échec injecté"), std::string::npos) << error;
    EXPECT_FALSE(capture.contains("nouveau numéro"));
    EXPECT_EQ(rows("SELECT COUNT(*) AS n FROM F_DOCENTETE")[0]["n"], 0);
  }
  // A given number is never replaced: the database's refusal is the answer.
  const ScopedEnv hook_sql("SQLSERVER_STANDIN_HOOK_SQL",
                           "INSERT INTO F_DOCENTETE (DO_Domaine, DO_Type, DO_Piece) "
                           "VALUES (0, 6, 'FA9')");
  const ScopedEnv hook_at("SQLSERVER_STANDIN_HOOK_AT", "2");
  const std::string error = error_of([&] {
    documents("POST", {{"DO_Piece", "FA9"}, {"DO_Tiers", "CLI001"}});
  });
  EXPECT_NE(error.find("Cannot insert duplicate key row in object 'dbo.F_DOCENTETE' with unique "
                       "index 'IDO_TPIECE'"),
            std::string::npos)
      << error;
}

TEST_F(Headers, ANumberSharedByTwoDocumentsNeedsItsDomainAndType) {
  header("FA1");
  purchase_header("FA1");
  lignes("POST", {{"DO_Piece", "FA1"}, {"DO_Domaine", 0}, {"DO_Type", 6}, {"DL_Qte", 1}});
  lignes("POST", {{"DO_Piece", "FA1"}, {"DO_Domaine", 1}, {"DO_Type", 16}, {"DL_Qte", 1}});

  const std::string before = snapshot();
  const char* kAmbiguous =
      "Pièce FA1 ambiguë: 2 documents portent ce numéro; préciser DO_Domaine et DO_Type";
  EXPECT_EQ(error_of([&] { documents("DELETE", Json::object(), "FA1"); }), kAmbiguous);
  EXPECT_EQ(error_of([&] { documents("DELETE", {{"DO_Domaine", 1}}, "FA1"); }), kAmbiguous);
  EXPECT_EQ(error_of([&] { documents("PUT", {{"DO_Ref", "X"}}, "FA1"); }), kAmbiguous);
  EXPECT_EQ(snapshot(), before);

  documents("PUT", {{"DO_Ref", "ACHAT"}, {"DO_Domaine", 1}, {"DO_Type", "16"}}, "FA1");
  EXPECT_EQ(rows("SELECT DO_Ref FROM F_DOCENTETE ORDER BY DO_Domaine"),
            (Json{{{"DO_Ref", "REF1"}}, {{"DO_Ref", "ACHAT"}}}));
  EXPECT_EQ(documents("DELETE", {{"DO_Domaine", 1}, {"DO_Type", 16}}, "FA1"),
            (Json{{"deleted", "FA1"}, {"lignes_supprimees", 1}}));
  EXPECT_EQ(rows("SELECT DO_Domaine, DO_Type FROM F_DOCLIGNE"),
            (Json{{{"DO_Domaine", 0}, {"DO_Type", 6}}}));
  EXPECT_EQ(header_row("FA1")["DO_Domaine"], 0);

  // Unique again: the number alone names it, whatever domain a payload gives.
  documents("PUT", {{"DO_Ref", "SEUL"}, {"DO_Domaine", 1}, {"DO_Type", 16}}, "FA1");
  EXPECT_EQ(header_row("FA1")["DO_Ref"], "SEUL");
}

}  // namespace
}  // namespace bridge::test
