// Sales and margin reports on a large stand-in database: 100,000 headers
// (sales invoices, quotes and purchase invoices over two years before the
// pinned clock) and 1,000,000 lines. The rows are written straight into the
// stand-in's SQLite file; the measured reads go through the real route tables,
// unixODBC and the driver.
#include "bench/support/sqlserver_collation.hpp"
#include "routes/all_routes.hpp"
#include "tests/reads/sage_fixture.hpp"

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <sqlite3.h>

#include <cctype>
#include <memory>
#include <stdexcept>

namespace bridge::test {
namespace {

constexpr int kHeaders = 100000;

void fill(const SageFixture& sage) {
  const auto file = sage.db.env().server_dir(sage.db.server()) / (sage.db.database() + ".sqlite");
  sqlite3* raw = nullptr;
  if (sqlite3_open(file.c_str(), &raw) != SQLITE_OK) throw std::runtime_error("sqlite open");
  const std::unique_ptr<sqlite3, decltype(&sqlite3_close)> db(raw, sqlite3_close);
  bridge::bench::register_sqlserver_ci(db.get());
  // Nine headers in ten are sales invoices (types 6 and 7), one in twenty a
  // quote, one in twenty a purchase invoice; ten lines each, over 20 articles
  // and 200 customers.
  const std::string sql =
      fmt::format(R"(
    BEGIN;
    WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {headers})
    INSERT INTO F_DOCENTETE (DO_Domaine, DO_Type, DO_Piece, DO_Date, DO_Tiers, CO_NoCaissier,
                             DO_TotalHT, DO_TotalTTC, cbModification)
    SELECT CASE WHEN i % 20 = 1 THEN 1 ELSE 0 END,
           CASE WHEN i % 20 = 1 THEN 16 WHEN i % 20 = 2 THEN 0 ELSE 6 + i % 2 END,
           printf('P%08d', i),
           strftime('%Y-%m-%d %H:%M:%S.000', '2024-06-16', '+' || (i % 730) || ' days'),
           printf('C%03d', i % 200), i % 5, 1000, 1180, {stamp}
    FROM n;
    WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {lines})
    INSERT INTO F_DOCLIGNE (DO_Domaine, DO_Type, DO_Piece, DL_Ligne, DL_No, PF_Num, AR_Ref,
                            DL_Qte, DL_PrixUnitaire, DL_MontantHT, DL_MontantTTC, DL_CMUP,
                            DL_PrixRU, cbModification)
    SELECT h.DO_Domaine, h.DO_Type, h.DO_Piece, ((n.i - 1) % 10 + 1) * 1000, n.i, '',
           printf('ART%02d', n.i % 20), 1, 100, 100, 118, CASE WHEN n.i % 3 = 0 THEN 0 ELSE 60 END,
           40, {stamp}
    FROM n JOIN F_DOCENTETE h ON h.cbMarq = (n.i - 1) / 10 + 1;
    WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 19)
    INSERT INTO F_ARTICLE (AR_Ref, AR_Design, FA_CodeFamille, AR_PrixAch, cbModification)
    SELECT printf('ART%02d', i), printf('Article %d', i), printf('FAM%d', i % 4), 50, {stamp} FROM n;
    WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 199)
    INSERT INTO F_COMPTET (CT_Num, CT_Intitule, CT_Type, cbModification)
    SELECT printf('C%03d', i), printf('Client %d', i), 0, {stamp} FROM n;
    WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 4)
    INSERT INTO F_COLLABORATEUR (CO_No, CO_Nom, CO_Prenom, CO_Caissier, cbModification)
    SELECT i, printf('NOM%d', i), 'Prenom', 1, {stamp} FROM n;
    COMMIT;)",
                  fmt::arg("headers", kHeaders), fmt::arg("lines", kHeaders * 10),
                  fmt::arg("stamp", "'2026-01-01 00:00:00.000'"));
  char* error = nullptr;
  if (sqlite3_exec(db.get(), sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string text = error ? error : "?";
    sqlite3_free(error);
    throw std::runtime_error(text);
  }
}

const SageFixture& database() {
  static const std::unique_ptr<SageFixture> fixture = [] {
    auto sage = std::make_unique<SageFixture>(empty_sage());
    sage->routes = build_route_tables();
    fill(*sage);
    return sage;
  }();
  return *fixture;
}

void run(benchmark::State& state, const char* endpoint, const Json& params) {
  const SageFixture& sage = database();
  for (auto _ : state) benchmark::DoNotOptimize(sage.read(endpoint, params));
}

const Json kYear = {{"date_debut", "2025-06-16"}, {"date_fin", "2026-06-15"}};

#define SALES_BENCH(name, endpoint, params)                                 \
  void BM_##name(benchmark::State& state) { run(state, endpoint, params); } \
  BENCHMARK(BM_##name)->Iterations(2)->Unit(benchmark::kMillisecond)

SALES_BENCH(TopClients, "sage/top_clients", kYear);
SALES_BENCH(TopArticles, "sage/top_articles", kYear);
SALES_BENCH(CaMensuel, "sage/ca_mensuel", (Json{{"nb_mois", 24}}));
SALES_BENCH(AbcClients, "sage/abc_clients", Json::object());
SALES_BENCH(DelaiConversion, "sage/delai_conversion", Json::object());
SALES_BENCH(DevisPerdus, "sage/devis_perdus", Json::object());
SALES_BENCH(MargeParArticle, "sage/marge_par_article", Json::object());
SALES_BENCH(MargeParDocument, "sage/marge_par_document", Json::object());
SALES_BENCH(MargeParDate, "sage/marge_par_date", kYear);
SALES_BENCH(MargeTotal, "sage/marge_total", kYear);
SALES_BENCH(VentesCollaborateur, "sage/ventes_collaborateur", kYear);

}  // namespace
}  // namespace bridge::test

BENCHMARK_MAIN();
