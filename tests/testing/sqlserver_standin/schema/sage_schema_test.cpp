#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "testing/sage_db/sage_db.hpp"

namespace standin {
namespace {

// Rows per table of the demo data (the file header lists the same figures).
const std::vector<std::pair<std::string, long long>>& demo_counts() {
  static const std::vector<std::pair<std::string, long long>> counts = {
      {"F_AFFICHEURCAISSE", 3}, {"F_ARTCOMPTA", 30},
      {"F_ARTICLE", 10},        {"F_ARTSTOCK", 14},
      {"F_CAISSE", 2},          {"F_CAISSECAISSIER", 3},
      {"F_CAISSETOTAL", 5},     {"F_CLAVIER", 5},
      {"F_COLLABORATEUR", 6},   {"F_COMPTEA", 5},
      {"F_COMPTEG", 23},        {"F_COMPTET", 12},
      {"F_COMPTETINFOS", 5},    {"F_CONDITION", 2},
      {"F_CREGLEMENT", 61},     {"F_DEPOT", 2},
      {"F_DOCENTETE", 94},      {"F_DOCENTETEINFOS", 3},
      {"F_DOCENTETETEXT", 1},   {"F_DOCLIGNE", 208},
      {"F_DOCLIGNEINFOS", 1},   {"F_DOCLIGNETEXT", 1},
      {"F_DOCREGL", 68},        {"F_ECRITUREA", 4},
      {"F_ECRITUREC", 292},     {"F_ENUMDOC", 11},
      {"F_FAMILLE", 5},         {"F_JOURNAUX", 6},
      {"F_JOURNAUXA", 2},       {"F_LIGNEARCHIVE", 11},
      {"F_NOMENCLAT", 2},       {"F_REGLEARCHIVE", 8},
      {"F_REGLECH", 61},        {"F_TAXE", 5},
      {"F_TICKETARCHIVE", 7},   {"P_COMMUNICATION", 1},
      {"P_DOSSIER", 1},         {"P_INTERROCAISSE", 1},
      {"P_SCDCLAVIER", 2},      {"P_SCDREGLEMENT", 5},
      {"P_UNITE", 5},           {"cbSysLibre", 1},
  };
  return counts;
}

long long count_rows(const SageTestDatabase& db, const std::string& table) {
  return db.scalar("SELECT COUNT(*) FROM " + table);
}

TEST(SageSchema, CreatesEveryTableEmptyWithoutDemoData) {
  SageDbOptions options;
  options.demo_data = false;
  SageTestDatabase db(options);
  for (const auto& [table, expected] : demo_counts()) {
    EXPECT_EQ(count_rows(db, table), 0) << table;
  }
  // The header columns whose presence the bridge discovers are all there.
  auto rows = db.query(
      "SELECT COLUMN_NAME FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = 'F_DOCENTETE' "
      "AND COLUMN_NAME IN ('DO_Commentaire', 'DO_NbJour', 'DO_DateLivr', 'DE_No', 'DO_Motif', "
      "'CO_No', 'CO_NoCaissier', 'DO_PieceOrig', 'CT_NumPayeur', 'DO_TotalHT', 'DO_TotalTTC', "
      "'DO_TotalHTNet', 'DO_NetAPayer', 'DO_Cloture', 'DO_NbFacture')");
  EXPECT_EQ(rows.size(), 15u);
}

TEST(SageSchema, DemoDataRowCountsPerTable) {
  SageTestDatabase db;
  for (const auto& [table, expected] : demo_counts()) {
    EXPECT_EQ(count_rows(db, table), expected) << table;
  }
}

TEST(SageSchema, UniquePieceIndexIsPerDomainAndType) {
  SageTestDatabase db;
  auto insert = [](int type) {
    return fmt::format(
        "INSERT INTO F_DOCENTETE (DO_Domaine, DO_Type, DO_Piece, DO_Tiers) "
        "VALUES (0, {}, 'FAV00001', 'CLI001')",
        type);
  };
  try {
    db.execute(insert(7));
    FAIL() << "duplicate piece accepted";
  } catch (const OdbcError& e) {
    EXPECT_EQ(e.native(), 2601);
    EXPECT_EQ(e.sqlstate(), "23000");
    EXPECT_THAT(e.what(), ::testing::HasSubstr("IDO_TPIECE"));
  }
  // The same number in another type of the domain is another document.
  EXPECT_EQ(db.execute(insert(6)), 1);
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM F_DOCENTETE WHERE DO_Piece = 'FAV00001'"), 2);
}

TEST(SageSchema, DocumentsHaveLinesAndTotalsOfTheirLines) {
  SageTestDatabase db;
  EXPECT_GT(
      db.scalar("SELECT COUNT(*) FROM F_DOCENTETE WHERE DO_Domaine = 0 AND DO_Type IN (6, 7)"), 30);
  auto without_lines = db.query(R"(
      SELECT h.DO_Piece
      FROM F_DOCENTETE h
      WHERE NOT EXISTS (SELECT 1 FROM F_DOCLIGNE l
                        WHERE l.DO_Domaine = h.DO_Domaine AND l.DO_Type = h.DO_Type
                          AND l.DO_Piece = h.DO_Piece))");
  EXPECT_TRUE(without_lines.empty()) << *without_lines.front().front();
  auto mismatched = db.query(R"(
      SELECT h.DO_Piece
      FROM F_DOCENTETE h
      JOIN (SELECT DO_Domaine, DO_Type, DO_Piece,
                   SUM(DL_MontantHT) AS ht, SUM(DL_MontantTTC) AS ttc
            FROM F_DOCLIGNE
            GROUP BY DO_Domaine, DO_Type, DO_Piece) l
        ON l.DO_Domaine = h.DO_Domaine AND l.DO_Type = h.DO_Type AND l.DO_Piece = h.DO_Piece
      WHERE h.DO_TotalHT <> l.ht OR h.DO_TotalTTC <> l.ttc OR h.DO_NetAPayer <> l.ttc)");
  EXPECT_TRUE(mismatched.empty()) << *mismatched.front().front();
}

TEST(SageSchema, LedgerBalancesAndSettlementsMatchPayments) {
  SageTestDatabase db;
  auto balance = db.query(
      "SELECT SUM(CASE WHEN EC_Sens = 0 THEN EC_Montant ELSE -EC_Montant END) "
      "FROM F_ECRITUREC");
  ASSERT_EQ(balance.size(), 1u);
  EXPECT_EQ(balance[0][0], "0.000000");
  auto unallocated = db.query(R"(
      SELECT r.RG_No
      FROM F_CREGLEMENT r
      LEFT JOIN F_REGLECH a ON a.RG_No = r.RG_No
      WHERE a.RG_No IS NULL OR a.RC_Montant <> r.RG_Montant)");
  EXPECT_TRUE(unallocated.empty());
}

TEST(SageSchema, NumberingRowsFollowTheLatestPieces) {
  SageTestDatabase db;
  auto rows = db.query(R"(
      SELECT e.EN_Prefixe, e.EN_Numero, MAX(h.DO_Piece)
      FROM F_ENUMDOC e
      JOIN F_DOCENTETE h ON h.DO_Domaine = e.DO_Domaine AND h.DO_Type = e.DO_Type
      GROUP BY e.DO_Domaine, e.DO_Type, e.EN_Prefixe, e.EN_Numero)");
  ASSERT_EQ(rows.size(), 11u);
  for (const auto& row : rows) {
    const std::string& prefix = *row[0];
    const std::string& latest = *row[2];
    ASSERT_EQ(latest.rfind(prefix, 0), 0u) << latest;
    EXPECT_EQ(std::stoll(*row[1]), std::stoll(latest.substr(prefix.size())) + 1) << latest;
  }
  // The latest sales invoice is dated on the reference date.
  auto latest = db.query(
      "SELECT CONVERT(VARCHAR(10), MAX(DO_Date), 23) FROM F_DOCENTETE "
      "WHERE DO_Domaine = 0 AND DO_Type IN (6, 7)");
  EXPECT_EQ(latest[0][0], std::string(kSageReferenceDate));
}

TEST(SageSchema, IdentityNumbersRowsAndConfigNamesTheDatabase) {
  SageDbOptions options;
  options.database = "SAGE_DEMO";
  SageTestDatabase db(options);
  auto marks = db.query("SELECT MIN(cbMarq), MAX(cbMarq) FROM F_ARTICLE");
  EXPECT_EQ(marks[0][0], "1");
  EXPECT_EQ(marks[0][1], "10");
  db.execute("INSERT INTO F_FAMILLE (FA_CodeFamille, FA_Intitule) VALUES ('NEUVE', 'Nouvelle')");
  EXPECT_EQ(db.scalar("SELECT cbMarq FROM F_FAMILLE WHERE FA_CodeFamille = 'neuve'"), 6);

  auto config = db.config();
  EXPECT_EQ(config["server"], "localhost");
  EXPECT_EQ(config["database"], "SAGE_DEMO");
  EXPECT_EQ(config["db_driver"], "ODBC Driver 18 for SQL Server");
  EXPECT_EQ(config["trusted_connection"], true);
}

}  // namespace
}  // namespace standin
