// Document list and article info on a large stand-in database: 10,000 or
// 100,000 headers with 10 lines each. The rows are written straight into the
// stand-in's SQLite file (in its storage forms) to keep the set-up short; the
// measured reads go through the handlers, unixODBC and the driver.
#include "bench/support/sqlserver_collation.hpp"
#include "tests/reads/sage_fixture.hpp"

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <sqlite3.h>

#include <cctype>
#include <map>
#include <memory>
#include <stdexcept>

namespace bridge::test {
namespace {

void fill(const SageFixture& sage, int headers) {
  const auto file = sage.db.env().server_dir(sage.db.server()) / (sage.db.database() + ".sqlite");
  sqlite3* raw = nullptr;
  if (sqlite3_open(file.c_str(), &raw) != SQLITE_OK) throw std::runtime_error("sqlite open");
  const std::unique_ptr<sqlite3, decltype(&sqlite3_close)> db(raw, sqlite3_close);
  bridge::bench::register_sqlserver_ci(db.get());
  const std::string sql =
      fmt::format(R"(
    BEGIN;
    WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {headers})
    INSERT INTO F_DOCENTETE (DO_Domaine, DO_Type, DO_Piece, DO_Date, DO_Tiers, DE_No,
                             DO_TotalHT, DO_TotalTTC, DO_Cloture, cbModification)
    SELECT i % 2, CASE i % 2 WHEN 0 THEN 6 ELSE 16 END, printf('P%08d', i),
           strftime('%Y-%m-%d %H:%M:%S.000', '2020-01-01', '+' || (i % 2000) || ' days'),
           printf('C%03d', i % 200), 1, 100, 118, i % 3 = 0, {stamp}
    FROM n;
    WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {lines})
    INSERT INTO F_DOCLIGNE (DO_Domaine, DO_Type, DO_Piece, DL_Ligne, DL_No, PF_Num, AR_Ref,
                            DL_Qte, DL_PrixUnitaire, DE_No, cbModification)
    SELECT 0, 6, printf('P%08d', (i - 1) / 10 + 1), ((i - 1) % 10 + 1) * 1000, i, '',
           'ART01', 1, 10, 1, {stamp}
    FROM n;
    INSERT INTO F_ARTICLE (AR_Ref, AR_Design, AR_PrixVen, AR_PrixTTC, cbModification)
      VALUES ('ART01', 'Un', 118, 1, {stamp});
    INSERT INTO F_TAXE (TA_Code, TA_Taux, TA_Sens, cbModification) VALUES ('V18', 18, 1, {stamp});
    INSERT INTO F_COMPTET (CT_Num, CT_Type, N_CatCompta, cbModification)
      VALUES ('C001', 0, 1, {stamp});
    COMMIT;)",
                  fmt::arg("headers", headers), fmt::arg("lines", headers * 10),
                  // GETDATE() defaults need the driver's functions: stamps given.
                  fmt::arg("stamp", "'2026-01-01 00:00:00.000'"));
  char* error = nullptr;
  if (sqlite3_exec(db.get(), sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string text = error ? error : "?";
    sqlite3_free(error);
    throw std::runtime_error(text);
  }
}

// One database per size for the whole run.
const SageFixture& database(int headers) {
  static std::map<int, std::unique_ptr<SageFixture>> cache;
  auto& slot = cache[headers];
  if (!slot) {
    cache.clear();  // one stand-in data folder at a time
    auto fixture = std::make_unique<SageFixture>(empty_sage());
    fill(*fixture, headers);
    cache[headers] = std::move(fixture);
    return *cache[headers];
  }
  return *slot;
}

void run(benchmark::State& state, const char* endpoint, const Json& params) {
  const SageFixture& sage = database(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(sage.read(endpoint, params));
}

void BM_DocumentsFirstPage(benchmark::State& state) {
  run(state, "sage/documents", {{"domaine", 0}, {"type_doc", 6}, {"limit", 50}});
}
void BM_DocumentsLaterPage(benchmark::State& state) {
  run(state, "sage/documents", {{"domaine", 0}, {"type_doc", 6}, {"limit", 50}, {"offset", 2000}});
}
void BM_DocumentsByDates(benchmark::State& state) {
  run(state, "sage/documents",
      {{"domaine", 0}, {"type_doc", 6}, {"date_debut", "2023-01-01"}, {"date_fin", "2023-01-31"}});
}
void BM_DocumentsByPiece(benchmark::State& state) {
  run(state, "sage/documents", {{"piece", "P00000042"}});
}
void BM_DocumentCount(benchmark::State& state) {
  const SageFixture& sage = database(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(sage.count_documents({{"domaine", 0}}));
}
void BM_ArticleInfo(benchmark::State& state) {
  run(state, "sage/article_info", {{"ar_ref", "ART01"}, {"tiers", "C001"}});
}
void BM_DocumentLines(benchmark::State& state) {
  run(state, "sage/document_lignes", {{"pieces", "P00000042,P00000044"}});
}

BENCHMARK(BM_DocumentsFirstPage)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocumentsLaterPage)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocumentsByDates)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocumentsByPiece)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocumentCount)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArticleInfo)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocumentLines)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bridge::test

BENCHMARK_MAIN();
