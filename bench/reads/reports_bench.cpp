// Stock, accounting and statement reports on a large stand-in database:
// 100,000 headers (sales and purchase invoices over 2,000 days), 1,000,000
// lines over 1,000 articles, 200,000 general entries over 40 accounts. The
// rows are written straight into the stand-in's SQLite file (in its storage
// forms); the measured reads go through the handlers, unixODBC and the driver.
// SQLSERVER_STANDIN_EXPLAIN=<file> logs each statement's query plan.
#include "bench/support/sqlserver_collation.hpp"
#include "reads/accounting_reports.hpp"
#include "reads/stock_reports.hpp"
#include "reads/vat_statements.hpp"
#include "tests/reads/sage_fixture.hpp"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cctype>
#include <memory>
#include <stdexcept>

namespace bridge::test {
namespace {

constexpr std::string_view kFill = R"(
    BEGIN;
    WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10)
    INSERT INTO F_FAMILLE (FA_CodeFamille, FA_Intitule, cbModification)
    SELECT printf('FAM%02d', i), printf('FAMILLE %02d', i), '2026-01-01 00:00:00.000' FROM n;
    WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000)
    INSERT INTO F_ARTICLE (AR_Ref, AR_Design, FA_CodeFamille, AR_PrixAch, AR_PrixVen,
                           AR_SuiviStock, cbModification)
    SELECT printf('A%04d', i), printf('ARTICLE %04d', i), printf('FAM%02d', i % 10 + 1),
           i % 50 + 10, i % 50 + 20, 1, '2026-01-01 00:00:00.000' FROM n;
    WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)
    INSERT INTO F_ARTSTOCK (AR_Ref, DE_No, AS_QteSto, AS_QteMini, cbModification)
    SELECT printf('A%04d', (i - 1) / 2 + 1), (i - 1) % 2 + 1, i % 300, 20,
           '2026-01-01 00:00:00.000' FROM n;
    WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000)
    INSERT INTO F_DOCENTETE (DO_Domaine, DO_Type, DO_Piece, DO_Date, DO_Tiers, DE_No,
                             DO_TotalHT, DO_TotalTTC, DO_Statut, cbModification)
    SELECT i % 2, CASE i % 2 WHEN 0 THEN 6 ELSE 16 END, printf('P%08d', i),
           strftime('%Y-%m-%d %H:%M:%S.000', '2021-01-01', '+' || (i % 2000) || ' days'),
           printf('C%03d', i % 200), 1, 1000, 1180, i % 3, '2026-01-01 00:00:00.000'
    FROM n;
    WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000)
    INSERT INTO F_DOCLIGNE (DO_Domaine, DO_Type, DO_Piece, DO_Date, DL_Ligne, DL_No, PF_Num,
                            AR_Ref, DL_Qte, DL_PrixUnitaire, DL_Taxe1, DL_MontantHT,
                            DL_MontantTTC, DE_No, cbModification)
    SELECT ((i - 1) / 10 + 1) % 2, CASE ((i - 1) / 10 + 1) % 2 WHEN 0 THEN 6 ELSE 16 END,
           printf('P%08d', (i - 1) / 10 + 1),
           strftime('%Y-%m-%d %H:%M:%S.000', '2021-01-01',
                    '+' || (((i - 1) / 10 + 1) % 2000) || ' days'),
           ((i - 1) % 10 + 1) * 1000, i, '', printf('A%04d', i % 1000 + 1), i % 5 + 1, 100,
           CASE i % 3 WHEN 0 THEN 18 WHEN 1 THEN 9 ELSE 0 END, 100,
           CASE i % 3 WHEN 0 THEN 118 WHEN 1 THEN 109 ELSE 100 END, 1,
           '2026-01-01 00:00:00.000'
    FROM n;
    WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40)
    INSERT INTO F_COMPTEG (CG_Num, CG_Intitule, cbModification)
    SELECT CASE i % 8 WHEN 0 THEN '401' WHEN 1 THEN '411' WHEN 2 THEN '443' WHEN 3 THEN '512'
                      WHEN 4 THEN '601' WHEN 5 THEN '622' WHEN 6 THEN '701' ELSE '244' END
           || printf('%03d', i), printf('COMPTE %02d', i), '2026-01-01 00:00:00.000' FROM n;
    WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 6)
    INSERT INTO F_JOURNAUX (JO_Num, JO_Intitule, JO_Type, cbModification)
    SELECT printf('J%d', i), printf('JOURNAL %d', i), i % 5, '2026-01-01 00:00:00.000' FROM n;
    WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200000)
    INSERT INTO F_ECRITUREC (JO_Num, EC_No, JM_Date, EC_Jour, EC_Date, EC_Piece, CG_Num,
                             CT_Num, EC_Intitule, EC_Sens, EC_Montant, EC_Lettrage,
                             cbModification)
    SELECT printf('J%d', (i / 2) % 6 + 1), i,
           strftime('%Y-%m-01 00:00:00.000', '2021-01-01', '+' || ((i / 2) % 2000) || ' days'),
           CAST(strftime('%d', '2021-01-01', '+' || ((i / 2) % 2000) || ' days') AS INTEGER),
           CASE WHEN i % 10 = 0 THEN NULL
                ELSE strftime('%Y-%m-%d %H:%M:%S.000', '2021-01-01',
                              '+' || ((i / 2) % 2000) || ' days') END,
           printf('E%07d', i / 2),
           CASE i % 8 WHEN 0 THEN '401' WHEN 1 THEN '411' WHEN 2 THEN '443' WHEN 3 THEN '512'
                      WHEN 4 THEN '601' WHEN 5 THEN '622' WHEN 6 THEN '701' ELSE '244' END
             || printf('%03d', i % 40 + 1),
           printf('C%03d', i % 200), 'ECRITURE', i % 2, 250,
           CASE WHEN i % 4 = 0 THEN 'AB' ELSE NULL END, '2026-01-01 00:00:00.000'
    FROM n;
    COMMIT;)";

const SageFixture& database() {
  static const std::unique_ptr<SageFixture> fixture = [] {
    auto sage = std::make_unique<SageFixture>(empty_sage());
    sage->routes = RouteTables();
    reads::register_stock_reads(sage->routes);
    reads::register_accounting_reads(sage->routes);
    reads::register_vat_statement_reads(sage->routes);
    const auto file =
        sage->db.env().server_dir(sage->db.server()) / (sage->db.database() + ".sqlite");
    sqlite3* raw = nullptr;
    if (sqlite3_open(file.c_str(), &raw) != SQLITE_OK) throw std::runtime_error("sqlite open");
    const std::unique_ptr<sqlite3, decltype(&sqlite3_close)> db(raw, sqlite3_close);
    bridge::bench::register_sqlserver_ci(db.get());
    char* error = nullptr;
    if (sqlite3_exec(db.get(), std::string(kFill).c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
      const std::string text = error ? error : "?";
      sqlite3_free(error);
      throw std::runtime_error(text);
    }
    return sage;
  }();
  return *fixture;
}

void run(benchmark::State& state, const char* endpoint) {
  const SageFixture& sage = database();
  for (auto _ : state) benchmark::DoNotOptimize(sage.read(endpoint, Json::object()));
}

#define REPORT_BENCH(name, endpoint)                           \
  void name(benchmark::State& state) { run(state, endpoint); } \
  BENCHMARK(name)->Unit(benchmark::kMillisecond)->Iterations(2)

REPORT_BENCH(BM_Stock, "sage/stock");
REPORT_BENCH(BM_CouvertureStock, "sage/couverture_stock");
REPORT_BENCH(BM_RotationStock, "sage/rotation_stock");
REPORT_BENCH(BM_ArticlesSansMouvement, "sage/articles_sans_mouvement");
REPORT_BENCH(BM_MouvementsStock, "sage/mouvements_stock");
REPORT_BENCH(BM_Ecritures, "sage/ecritures");
REPORT_BENCH(BM_BalanceComptes, "sage/balance_comptes");
REPORT_BENCH(BM_EcrituresNonLettrees, "sage/ecritures_non_lettrees");
REPORT_BENCH(BM_EtatLettrage, "sage/etat_lettrage");
REPORT_BENCH(BM_ControleEquilibre, "sage/controle_equilibre");
REPORT_BENCH(BM_ComptesSansMvt, "sage/comptes_sans_mvt");
REPORT_BENCH(BM_TvaDetaillee, "sage/tva_detaillee");
REPORT_BENCH(BM_DeclarationTva, "sage/declaration_tva");
REPORT_BENCH(BM_Sig, "sage/sig");
REPORT_BENCH(BM_RatiosFinanciers, "sage/ratios_financiers");
REPORT_BENCH(BM_ComptePnl, "sage/compte_pnl");
REPORT_BENCH(BM_ChargesSection, "sage/charges_section");
REPORT_BENCH(BM_ResultatAnalytique, "sage/resultat_analytique");

}  // namespace
}  // namespace bridge::test

BENCHMARK_MAIN();
