// Receivables, treasury and till reports on a large stand-in database:
// 100,000 headers (sales and purchase invoices, a share of them rung on a
// till), 300,000 payments and 300,000 allocations. The rows are written
// straight into the stand-in's SQLite file (in its storage forms) to keep the
// set-up short; the measured reads go through the handlers, unixODBC and the
// driver. SQLSERVER_STANDIN_EXPLAIN=<file> shows the plans.
#include "bench/support/sqlserver_collation.hpp"
#include "reads/pos_reports.hpp"
#include "reads/receivables_reports.hpp"
#include "reads/treasury_reports.hpp"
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
constexpr int kPayments = 300000;

void fill(const SageFixture& sage) {
  const auto file = sage.db.env().server_dir(sage.db.server()) / (sage.db.database() + ".sqlite");
  sqlite3* raw = nullptr;
  if (sqlite3_open(file.c_str(), &raw) != SQLITE_OK) throw std::runtime_error("sqlite open");
  const std::unique_ptr<sqlite3, decltype(&sqlite3_close)> db(raw, sqlite3_close);
  bridge::bench::register_sqlserver_ci(db.get());
  // Headers over 1,000 days up to the clock's day; every tenth one rung on
  // till 1 with an hour; three payments and three allocations per header.
  const std::string sql = fmt::format(
      R"(
    BEGIN;
    WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200)
    INSERT INTO F_COMPTET (CT_Num, CT_Intitule, CT_Type, CT_Encours, cbModification)
    SELECT printf('T%03d', i), printf('TIERS %03d', i), (i + 1) % 2, i * 10, {stamp} FROM n;
    INSERT INTO F_CAISSE (CA_No, CA_Intitule, cbModification) VALUES (1, 'CAISSE', {stamp});
    WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {headers})
    INSERT INTO F_DOCENTETE (DO_Domaine, DO_Type, DO_Piece, DO_Date, DO_DateLivr, DO_Tiers,
                             DO_Statut, CA_No, DO_Heure, DO_TotalHT, DO_TotalTTC,
                             DO_NetAPayer, DO_MontantRegle, cbModification)
    SELECT i % 2, CASE i % 2 WHEN 0 THEN 6 ELSE 16 END, printf('P%08d', i),
           strftime('%Y-%m-%d %H:%M:%S.000', '2026-06-15', '-' || (i % 1000) || ' days'),
           strftime('%Y-%m-%d %H:%M:%S.000', '2026-06-15', '-' || (i % 1000 - 30) || ' days'),
           printf('T%03d', i % 200 + 1), i % 3, CASE WHEN i % 10 = 0 THEN 1 ELSE 0 END,
           printf('%02d:15:00', i % 24), 100, 118, 118, 0, {stamp}
    FROM n;
    WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {payments})
    INSERT INTO F_CREGLEMENT (RG_No, CT_NumPayeur, RG_Date, RG_Montant, N_Reglement, RG_Type,
                              RG_TypeReg, RG_Piece, RG_DateEchCont, cbModification)
    SELECT i, printf('T%03d', i % 200 + 1),
           strftime('%Y-%m-%d %H:%M:%S.000', '2026-06-15', '-' || (i % 1000) || ' days'),
           30, i % 6, i % 2, CASE WHEN i % 6 = 2 THEN 2 ELSE 0 END, printf('P%08d', (i - 1) / 3 + 1),
           CASE WHEN i % 6 = 2
                THEN strftime('%Y-%m-%d %H:%M:%S.000', '2026-06-15', '-' || (i % 1000) || ' days')
           END, {stamp}
    FROM n;
    WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {payments})
    INSERT INTO F_REGLECH (RG_No, DO_Domaine, DO_Type, DO_Piece, RC_Montant, cbModification)
    SELECT i, 0, 6, printf('P%08d', (i - 1) / 3 + 1), 30, {stamp} FROM n;
    COMMIT;)",
      fmt::arg("headers", kHeaders), fmt::arg("payments", kPayments),
      // GETDATE() defaults need the driver's functions: stamps given.
      fmt::arg("stamp", "'2026-01-01 00:00:00.000'"));
  char* error = nullptr;
  if (sqlite3_exec(db.get(), sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string text = error ? error : "?";
    sqlite3_free(error);
    throw std::runtime_error(text);
  }
}

const SageFixture& database() {
  static const std::unique_ptr<SageFixture> sage = [] {
    auto fixture = std::make_unique<SageFixture>(empty_sage());
    reads::register_receivables_reads(fixture->routes);
    reads::register_treasury_reads(fixture->routes);
    reads::register_pos_reads(fixture->routes);
    fill(*fixture);
    return fixture;
  }();
  return *sage;
}

void run(benchmark::State& state, const char* endpoint, const Json& params = Json::object()) {
  const SageFixture& sage = database();
  for (auto _ : state) benchmark::DoNotOptimize(sage.read(endpoint, params));
}

#define REPORT(name, endpoint, ...)                                                \
  void BM_##name(benchmark::State& state) { run(state, endpoint, ##__VA_ARGS__); } \
  BENCHMARK(BM_##name)->Unit(benchmark::kMillisecond)->Iterations(3)

REPORT(BalanceClients, "sage/balance_clients");
REPORT(BalanceAgeeClients, "sage/balance_agee_clients");
REPORT(BalanceAgeeFrs, "sage/balance_agee_frs");
REPORT(ImpayesClients, "sage/impayes_clients");
REPORT(DsoClient, "sage/dso_client");
REPORT(EcheancierFrs, "sage/echeancier_frs");
REPORT(EcheancierGlobal, "sage/echeancier_global");
REPORT(Reglements, "sage/reglements");
REPORT(ReglementsClients, "sage/reglements_clients");
REPORT(ReglementsParMode, "sage/reglements_par_mode");
REPORT(ReglementsMensuels, "sage/reglements_mensuels");
REPORT(PaiementsFournisseurs, "sage/paiements_fournisseurs");
REPORT(RepartitionPaiements, "sage/repartition_paiements");
REPORT(ChequesAttente, "sage/cheques_attente");
REPORT(EcheancesCheques, "sage/echeances_cheques");
REPORT(EvolutionTresorerie, "sage/evolution_tresorerie");
REPORT(FluxTresorerie, "sage/flux_tresorerie");
REPORT(PrevisionEncaissements, "sage/prevision_encaissements");
REPORT(TicketsJour, "sage/tickets_jour");
REPORT(PerformanceCaissiers, "sage/performance_caissiers");
REPORT(VentesHoraire, "sage/ventes_horaire");

}  // namespace
}  // namespace bridge::test

BENCHMARK_MAIN();
