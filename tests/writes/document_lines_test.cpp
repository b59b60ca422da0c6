#include "writes/document_lines.hpp"

#include "tests/writes/document_writes_fixture.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace bridge::test {
namespace {

using writes::_calc;

TEST(LineAmounts, ComputedInDoublesRoundedToSixDecimals) {
  const struct {
    Json payload;
    double default_rate;
    double ht, ttc, pu_ttc, taux;
  } cases[] = {
      {{{"DL_Qte", 3}, {"DL_PrixUnitaire", 1000}, {"DL_Remise01REM_Valeur", 10}},
       18,
       2700,
       3186,
       1180,
       18},
      {{{"DL_Qte", 2}, {"DL_PrixUnitaire", 0.1}, {"DL_Taxe1", 0}}, 18, 0.2, 0.2, 0.1, 0},
      {{{"DL_Qte", "2"}, {"DL_PrixUnitaire", "100"}, {"DL_Remise", 5}}, 18, 190, 224.2, 118, 18},
      {{{"DL_Qte", 1}, {"DL_PrixUnitaire", 100}, {"DL_Remise", 5}, {"DL_Remise01REM_Valeur", 10}},
       0,
       90,
       90,
       100,
       0},
      // The key present, even null, hides DL_Remise.
      {{{"DL_Qte", 1},
        {"DL_PrixUnitaire", 100},
        {"DL_Remise", 5},
        {"DL_Remise01REM_Valeur", nullptr}},
       0,
       100,
       100,
       100,
       0},
      {{{"DL_Qte", 1}, {"DL_PrixUnitaire", 100}, {"DL_Taxe1", nullptr}}, 18, 100, 118, 118, 18},
      {{{"DL_Qte", 1}, {"DL_PrixUnitaire", 100}, {"DL_Taxe1", ""}}, 18, 100, 100, 100, 0},
      {{{"DL_Qte", 1}, {"DL_PrixUnitaire", 100}}, 0, 100, 100, 100, 0},
      {Json(), 18, 0, 0, 0, 18},
  };
  for (const auto& c : cases) {
    const auto amounts = _calc(c.payload, c.default_rate);
    EXPECT_EQ(amounts.montant_ht, c.ht) << c.payload;
    EXPECT_EQ(amounts.montant_ttc, c.ttc) << c.payload;
    EXPECT_EQ(amounts.prix_ttc, c.pu_ttc) << c.payload;
    EXPECT_EQ(amounts.taux_tva, c.taux) << c.payload;
  }
  EXPECT_THROW(_calc({{"DL_Qte", "trois"}}, 18), BridgeError);
  EXPECT_THROW(_calc({{"DL_PrixUnitaire", Json::array({1})}}, 18), BridgeError);
}

using Lines = DocumentWrites;

TEST_F(Lines, PostWritesTheLineAndTheHeaderTotals) {
  header("FA1");
  header("FB1");
  // DL_No continues the whole table, DL_Ligne the document.
  sage_.exec(
      {"INSERT INTO F_DOCLIGNE (DO_Domaine, DO_Type, DO_Piece, DL_Ligne, DL_No, PF_Num) "
       "VALUES (0, 6, 'FB1', 5000, 41, '')"});
  {
    const log::Capture capture;
    EXPECT_EQ(lignes("POST", {{"DO_Piece", " FA1 "},
                              {"AR_Ref", " ART1 "},
                              {"DL_Qte", 3},
                              {"DL_PrixUnitaire", 1000},
                              {"DL_Remise01REM_Valeur", 10},
                              {"DE_No", "2"}}),
              (Json{{"created_ligne", 1000}}));
    EXPECT_TRUE(capture.contains("📝 INSERT ligne 1000 (DL_No=42) de FA1: ar=ART1 ht=2700.0"));
    EXPECT_TRUE(capture.contains("✅ Totaux recalculés pour FA1: HT=2700.000000 TTC=3186.000000"));
  }
  const Json line = line_rows("FA1").at(0);
  const Json expected = {
      {"DO_Domaine", 0},
      {"DO_Type", 6},
      {"CT_Num", "CLI001"},
      {"DO_Piece", "FA1"},
      {"DO_Date", "2024-01-15 00:00:00"},
      {"DL_Ligne", 1000},
      {"DO_Ref", "REF1"},
      {"AR_Ref", "ART1"},
      {"DL_Design", "Nouvelle ligne"},
      {"DL_Qte", "3.000000"},
      {"DL_QteBC", "3.000000"},
      {"DL_QteBL", "0.000000"},
      {"DL_Remise01REM_Valeur", "10.000000"},
      {"DL_Remise01REM_Type", 1},
      {"DL_PrixUnitaire", "1000.000000"},
      {"DL_PUBC", "1000.000000"},
      {"DL_Taxe1", "18.000000"},
      {"DE_No", 2},
      {"DL_PUTTC", "1180.000000"},
      {"DL_No", 42},
      {"DL_MontantHT", "2700.000000"},
      {"DL_MontantTTC", "3186.000000"},
      {"DL_Valorise", 1},
      {"DO_DocType", 6},
      {"PF_Num", ""},
  };
  for (const auto& item : expected.items()) EXPECT_EQ(line[item.key()], item.value()) << item.key();

  const Json head = header_row("FA1");
  EXPECT_EQ(head["DO_TotalHT"], "2700.000000");
  EXPECT_EQ(head["DO_TotalHTNet"], "2700.000000");
  EXPECT_EQ(head["DO_TotalTTC"], "3186.000000");
  EXPECT_EQ(head["DO_NetAPayer"], "3186.000000");
  EXPECT_EQ(head["cbModification"], "2026-06-15 14:30:00");
  EXPECT_EQ(header_row("FB1")["DO_TotalHT"], "0.000000") << "another document's totals stay";

  EXPECT_EQ(lignes("POST", {{"DO_Piece", "FA1"},
                            {"DL_Qte", 2},
                            {"DL_PrixUnitaire", 0.1},
                            {"DL_Taxe1", 0},
                            {"DL_Design", "Frais"}}),
            (Json{{"created_ligne", 2000}}));
  EXPECT_EQ(lignes("POST", {{"DO_Piece", "FA1"}, {"DL_Qte", 1}}), (Json{{"created_ligne", 3000}}));
  const Json lines = line_rows("FA1");
  EXPECT_EQ(lines[1]["DL_MontantHT"], "0.200000");
  EXPECT_EQ(lines[1]["DL_Design"], "Frais");
  EXPECT_EQ(lines[2]["DL_No"], 44);
  EXPECT_EQ(header_row("FA1")["DO_TotalHT"], "2700.200000");
}

TEST_F(Lines, PutReplacesTheValuesAndDeleteRecomputes) {
  header("FA1");
  lignes("POST", {{"DO_Piece", "FA1"}, {"AR_Ref", "ART1"}, {"DL_Qte", 1}, {"DL_PrixUnitaire", 50}});
  lignes("POST", {{"DO_Piece", "FA1"},
                  {"AR_Ref", "ART2"},
                  {"DL_Qte", 2},
                  {"DL_PrixUnitaire", 100},
                  {"DL_Remise", 10},
                  {"DL_Design", "Article 2"},
                  {"DE_No", 3}});
  {
    const log::Capture capture;
    EXPECT_EQ(lignes("PUT", {{"DL_Qte", 5}, {"AR_Ref", "AUTRE"}}, "FA1/2000"),
              (Json{{"updated_ligne", 2000}}));
    EXPECT_TRUE(capture.contains("[UPDATE] ligne 2000 de FA1: ar=AUTRE ht=0.0 ttc=0.0"));
  }
  Json line = line_rows("FA1").at(1);
  EXPECT_EQ(line["DL_Qte"], "5.000000");
  EXPECT_EQ(line["DL_QteBC"], "5.000000");
  for (const char* zero : {"DL_PrixUnitaire", "DL_PUBC", "DL_Remise01REM_Valeur", "DL_Taxe1",
                           "DL_MontantHT", "DL_MontantTTC", "DL_PUTTC"}) {
    EXPECT_EQ(line[zero], "0.000000") << zero;
  }
  EXPECT_EQ(line["DL_Design"], "");
  EXPECT_EQ(line["AR_Ref"], "ART2") << "the article is never changed";
  EXPECT_EQ(line["DE_No"], 3) << "nor the depot";
  EXPECT_EQ(header_row("FA1")["DO_TotalTTC"], "59.000000");

  lignes("PUT",
         {{"DL_Qte", 2},
          {"DL_PrixUnitaire", 100},
          {"DL_Remise", 10},
          {"DL_Taxe1", 18},
          {"DL_Design", "Article 2"}},
         "FA1/2000");
  line = line_rows("FA1").at(1);
  EXPECT_EQ(line["DL_MontantHT"], "180.000000");
  EXPECT_EQ(line["DL_Remise01REM_Type"], 1);
  EXPECT_EQ(header_row("FA1")["DO_TotalHT"], "230.000000");
  EXPECT_EQ(lignes("PUT", {{"DL_Qte", 1}}, "FA1/9000"), (Json{{"updated_ligne", 9000}}));

  EXPECT_EQ(lignes("DELETE", Json(), "FA1/1000"), (Json{{"deleted_ligne", 1000}}));
  EXPECT_EQ(header_row("FA1")["DO_TotalHT"], "180.000000");
  lignes("DELETE", Json(), "FA1/2000");
  EXPECT_TRUE(line_rows("FA1").empty());
  const Json head = header_row("FA1");
  for (const char* total : {"DO_TotalHT", "DO_TotalTTC", "DO_TotalHTNet", "DO_NetAPayer"}) {
    EXPECT_EQ(head[total], "0.000000") << total;
  }
}

TEST_F(Lines, RefusalsWriteNothing) {
  header("FA1");
  lignes("POST", {{"DO_Piece", "FA1"}, {"DL_Qte", 1}});
  const std::string before = snapshot();
  for (const char* id : {"FA1/abc", "FA1/0", "FA1/000", "FA1", "/1000", "FA1/", "FA1/-1",
                         "FA1/1000 ", "FA1/99999999999999999999"}) {
    EXPECT_EQ(error_of([&] {
                lignes("PUT", {{"DL_Qte", 2}}, id);
              }),
              "Identifiant invalide, format: PIECE/LIGNE_NO")
        << id;
    EXPECT_EQ(error_of([&] { lignes("DELETE", Json(), id); }), "Identifiant invalide") << id;
  }
  EXPECT_EQ(error_of([&] { lignes("POST", {{"DL_Qte", 1}}); }), "DO_Piece requis");
  EXPECT_EQ(error_of([&] { lignes("POST", {{"DO_Piece", nullptr}}); }), "DO_Piece requis");
  EXPECT_EQ(error_of([&] { lignes("POST", {{"DO_Piece", "FA9"}}); }), "Document FA9 introuvable");
  EXPECT_EQ(error_of([&] { lignes("PATCH", Json(), "FA1/1000"); }),
            "Méthode PATCH non supportée pour document_lignes");
  EXPECT_NE(error_of([&] {
              lignes("POST", {{"DO_Piece", "FA1"}, {"DL_Qte", "deux"}});
            }).find("deux"),
            std::string::npos);
  EXPECT_NE(error_of([&] { lignes("PUT", {{"DL_Taxe1", "x"}}, "FA1/1000"); }), "");
  EXPECT_NE(error_of([&] { lignes("POST", {{"DO_Piece", "FA1"}, {"DE_No", "x"}}); }), "");
  EXPECT_EQ(snapshot(), before);
}

// Every statement of a line write fails in turn, then the commit: the line
// and the header totals change together or not at all.
TEST_F(Lines, AFailureAnywhereLeavesNeitherTheLineNorNewTotals) {
  header("FA1");
  lignes("POST", {{"DO_Piece", "FA1"}, {"DL_Qte", 1}, {"DL_PrixUnitaire", 10}});
  const struct {
    const char* method;
    Json payload;
    const char* record_id;
    const char* total_after;
  } writes[] = {
      {"POST", {{"DO_Piece", "FA1"}, {"DL_Qte", 2}, {"DL_PrixUnitaire", 100}}, "", "210.000000"},
      {"PUT", {{"DL_Qte", 3}, {"DL_PrixUnitaire", 100}}, "FA1/2000", "310.000000"},
      {"DELETE", Json(), "FA1/1000", "300.000000"},
  };
  for (const auto& write : writes) {
    const std::string before = snapshot();
    int failures = 0;
    for (int n = 1;; ++n) {
      ASSERT_LT(n, 12) << write.method << " never succeeded";
      const ScopedEnv fail("SQLSERVER_STANDIN_FAIL_AT", std::to_string(n));
      const std::string error =
          error_of([&] { lignes(write.method, write.payload, write.record_id); });
      if (error.empty()) break;
      ++failures;
      EXPECT_NE(error.find("Stand-in: échec injecté"), std::string::npos) << error;
      EXPECT_EQ(snapshot(), before) << write.method << ", failure at statement " << n;
    }
    // The last statement to fail was the totals update.
    EXPECT_GE(failures, 3) << write.method;
    EXPECT_EQ(header_row("FA1")["DO_TotalHT"], write.total_after) << write.method;
  }

  const std::string before = snapshot();
  {
    const ScopedEnv fail_commit("SQLSERVER_STANDIN_FAIL_COMMIT", "1");
    EXPECT_NE(error_of([&] { lignes("POST", {{"DO_Piece", "FA1"}, {"DL_Qte", 1}}); }), "");
  }
  EXPECT_EQ(snapshot(), before);
}

TEST_F(Lines, TotalsRecomputedOnTheirOwn) {
  header("FA1");
  lignes("POST", {{"DO_Piece", "FA1"}, {"DL_Qte", 1}, {"DL_PrixUnitaire", 10}});
  sage_.exec({"UPDATE F_DOCLIGNE SET DL_MontantHT = 12.5, DL_MontantTTC = 14.75"});
  const writes::DocTotals totals = writes::_recalc_doc_totals(sage_.sql, " FA1 ");
  EXPECT_EQ(totals.ht, "12.500000");
  EXPECT_EQ(totals.ttc, "14.750000");
  EXPECT_EQ(header_row("FA1")["DO_NetAPayer"], "14.750000");
}

TEST_F(Lines, ANumberSharedByTwoDocumentsNeedsItsDomainAndType) {
  header("FA1");
  purchase_header("FA1");
  const char* kAmbiguous =
      "Pièce FA1 ambiguë: 2 documents portent ce numéro; préciser DO_Domaine et DO_Type";
  EXPECT_EQ(error_of([&] { lignes("POST", {{"DO_Piece", "FA1"}, {"DL_Qte", 1}}); }), kAmbiguous);
  EXPECT_EQ(error_of([&] { writes::_recalc_doc_totals(sage_.sql, "FA1"); }), kAmbiguous);

  const Json vente = {{"DO_Domaine", 0}, {"DO_Type", 6}};
  const Json achat = {{"DO_Domaine", 1}, {"DO_Type", 16}};
  const auto with = [](Json payload, const Json& key) {
    payload.update(key);
    return payload;
  };
  lignes("POST", with({{"DO_Piece", "FA1"}, {"DL_Qte", 1}, {"DL_PrixUnitaire", 10}}, vente));
  EXPECT_EQ(
      lignes("POST", with({{"DO_Piece", "FA1"}, {"DL_Qte", 1}, {"DL_PrixUnitaire", 20}}, achat)),
      (Json{{"created_ligne", 1000}}))
      << "each document numbers its own lines";
  EXPECT_EQ(error_of([&] { lignes("PUT", {{"DL_Qte", 1}}, "FA1/1000"); }), kAmbiguous);
  lignes("PUT", with({{"DL_Qte", 2}, {"DL_PrixUnitaire", 20}}, achat), "FA1/1000");

  const Json totals =
      rows("SELECT DO_Domaine, DO_TotalHT, DO_TotalTTC FROM F_DOCENTETE ORDER BY DO_Domaine");
  EXPECT_EQ(totals,
            (Json{{{"DO_Domaine", 0}, {"DO_TotalHT", "10.000000"}, {"DO_TotalTTC", "11.800000"}},
                  {{"DO_Domaine", 1}, {"DO_TotalHT", "40.000000"}, {"DO_TotalTTC", "40.000000"}}}));
  EXPECT_EQ(rows("SELECT DO_Type, DL_MontantHT FROM F_DOCLIGNE ORDER BY DO_Type"),
            (Json{{{"DO_Type", 6}, {"DL_MontantHT", "10.000000"}},
                  {{"DO_Type", 16}, {"DL_MontantHT", "40.000000"}}}));

  EXPECT_EQ(error_of([&] { lignes("DELETE", Json(), "FA1/1000"); }), kAmbiguous);
  lignes("DELETE", vente, "FA1/1000");
  EXPECT_EQ(rows("SELECT DO_TotalHT FROM F_DOCENTETE ORDER BY DO_Domaine"),
            (Json{{{"DO_TotalHT", "0.000000"}}, {{"DO_TotalHT", "40.000000"}}}));
  EXPECT_EQ(writes::_recalc_doc_totals(sage_.sql, "FA1", std::pair{1, 16}).ht, "40.000000");
}

// The maxima and sums read under update locks name the resolved document by
// domain, type and stored number: SQL Server seeks the line index and locks
// that document's rows, not the whole index it would scan for a trimmed
// comparison. The stand-in's plan log shows the seek.
TEST_F(Lines, LockedReadsSeekTheDocumentsLines) {
  header("FA1");
  const TempDir dir;
  const std::filesystem::path plans = dir / "plans.log";
  ::setenv("SQLSERVER_STANDIN_EXPLAIN", plans.c_str(), 1);
  lignes("POST", {{"DO_Piece", "FA1"}, {"DL_Qte", 1}, {"DL_PrixUnitaire", 10}});
  ::unsetenv("SQLSERVER_STANDIN_EXPLAIN");

  std::ifstream in(plans);
  const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(log.empty());
  // Each entry: "-- T-SQL", the statement, "-- SQLite", "-- Plan" and its rows.
  std::size_t locked = 0;
  for (std::size_t at = log.find("-- T-SQL\n"); at != std::string::npos;) {
    const std::size_t next = log.find("-- T-SQL\n", at + 1);
    const std::string entry = log.substr(at, next == std::string::npos ? next : next - at);
    at = next;
    const std::string tsql = entry.substr(0, entry.find("-- SQLite\n"));
    if (tsql.find("F_DOCLIGNE WITH (UPDLOCK, HOLDLOCK)") == std::string::npos ||
        tsql.find("DO_Piece") == std::string::npos) {
      continue;  // not a locked read of the document's lines
    }
    ++locked;
    const std::string plan = entry.substr(entry.find("-- Plan\n"));
    EXPECT_EQ(tsql.find("LTRIM"), std::string::npos) << tsql;
    EXPECT_NE(plan.find("SEARCH"), std::string::npos) << entry;
    EXPECT_NE(plan.find("IDL_PIECE"), std::string::npos) << entry;
    EXPECT_EQ(plan.find("SCAN"), std::string::npos) << entry;
  }
  EXPECT_EQ(locked, 2U) << log;  // the line maximum and the sums
}

}  // namespace
}  // namespace bridge::test
