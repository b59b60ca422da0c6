#include "reads/dashboard.hpp"

#include "reads/report.hpp"
#include "reads/sql_guard.hpp"
#include "runtime/core/log.hpp"
#include "runtime/sql/odbc.hpp"
#include "runtime/sql/row_shape.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <chrono>
#include <span>
#include <string>

namespace bridge::reads {

namespace {

namespace type = sage::type_doc;

// DO_Statut of an invoice still in its first state: counted as unpaid.
constexpr int kStatutSaisi = 0;
// AR_SuiviStock of an article whose stock is followed.
constexpr int kSuiviStock = 1;
// The server stops an ad-hoc statement after this long.
constexpr int kAdhocTimeoutSeconds = 30;
// Characters of an ad-hoc statement kept in its log line.
constexpr std::size_t kLoggedChars = 200;

Slot code(std::string_view name, int value) { return fragment(name, fmt::format("{}", value)); }

Slot codes(std::string_view name, std::span<const int> values) {
  return fragment(name, fmt::format("{}", fmt::join(values, ", ")));
}

// The Sage codes the statements below name.
std::vector<Slot> code_slots() {
  return {code("vente", sage::domaine::kVente),
          code("achat", sage::domaine::kAchat),
          codes("factures_vente", type::kFacturesVente),
          codes("factures_achat", type::kFacturesAchat),
          code("devis", type::kDevis),
          code("client", sage::type_tiers::kClient),
          code("fournisseur", sage::type_tiers::kFournisseur),
          code("saisi", kStatutSaisi),
          code("suivi", kSuiviStock)};
}

// One pass over the headers for the document figures; the counters of the
// other tables are scalar sub-queries beside it.
sql::Rows _q_dashboard_stats(const SqlAccess& db, const Json& params) {
  const Period period = _date_params(db, params);
  // clang-format off
  static constexpr std::string_view kSql = R"(
    SELECT
      (SELECT COUNT(*) FROM F_ARTICLE WITH (NOLOCK))                                AS nb_articles,
      (SELECT COUNT(*) FROM F_COMPTET WITH (NOLOCK) WHERE CT_Type = {client})       AS nb_clients,
      (SELECT COUNT(*) FROM F_COMPTET WITH (NOLOCK) WHERE CT_Type = {fournisseur})  AS nb_fournisseurs,
      d.nb_docs_vente,
      d.nb_docs_achat,
      CAST(ISNULL(d.ca_annee, 0) AS DECIMAL(38, 6))                                 AS ca_annee,
      (SELECT CAST(ISNULL(SUM(s.AS_QteSto * a.AR_PrixAch), 0) AS DECIMAL(38, 6))
         FROM F_ARTSTOCK s WITH (NOLOCK)
         JOIN F_ARTICLE a WITH (NOLOCK) ON a.AR_Ref = s.AR_Ref)                     AS valeur_stock,
      CAST(ISNULL(d.ca_jour, 0) AS DECIMAL(38, 6))                                  AS ca_jour,
      CAST(ISNULL(d.ca_mois, 0) AS DECIMAL(38, 6))                                  AS ca_mois,
      d.nb_impayes,
      d.nb_factures_jour,
      CAST(ISNULL(d.ventes_ht_mois, 0) - ISNULL(d.achats_ht_mois, 0) AS DECIMAL(38, 6))
                                                                                    AS marge_brute_mois,
      (SELECT CAST(ISNULL(SUM(CT_Encours), 0) AS DECIMAL(38, 6))
         FROM F_COMPTET WITH (NOLOCK) WHERE CT_Type = {client})                     AS encours_total,
      d.devis_attente,
      (SELECT COUNT(DISTINCT s.AR_Ref)
         FROM F_ARTSTOCK s WITH (NOLOCK)
         JOIN F_ARTICLE a WITH (NOLOCK) ON a.AR_Ref = s.AR_Ref
        WHERE a.AR_SuiviStock = {suivi}
          AND s.AS_QteMini > 0
          AND s.AS_QteSto <= s.AS_QteMini)                                          AS alertes_rupture
    FROM (
      SELECT
        COUNT(CASE WHEN DO_Domaine = {vente} THEN 1 END)                            AS nb_docs_vente,
        COUNT(CASE WHEN DO_Domaine = {achat} THEN 1 END)                            AS nb_docs_achat,
        SUM(CASE WHEN f.is_vente = 1 AND YEAR(DO_Date) = YEAR({reference})
                 THEN DO_TotalTTC ELSE 0 END)                                       AS ca_annee,
        SUM(CASE WHEN f.is_vente = 1 AND CAST(DO_Date AS DATE) = CAST({fin} AS DATE)
                 THEN DO_TotalTTC ELSE 0 END)                                       AS ca_jour,
        SUM(CASE WHEN f.is_vente = 1 AND YEAR(DO_Date) = YEAR({reference})
                  AND MONTH(DO_Date) = MONTH({reference})
                 THEN DO_TotalTTC ELSE 0 END)                                       AS ca_mois,
        COUNT(CASE WHEN f.is_vente = 1 AND DO_Statut = {saisi} THEN 1 END)             AS nb_impayes,
        COUNT(CASE WHEN f.is_vente = 1 AND CAST(DO_Date AS DATE) = CAST({fin} AS DATE)
                   THEN 1 END)                                                      AS nb_factures_jour,
        SUM(CASE WHEN f.is_vente = 1 AND YEAR(DO_Date) = YEAR({reference})
                  AND MONTH(DO_Date) = MONTH({reference})
                 THEN DO_TotalHT ELSE 0 END)                                        AS ventes_ht_mois,
        SUM(CASE WHEN f.is_achat = 1 AND YEAR(DO_Date) = YEAR({reference})
                  AND MONTH(DO_Date) = MONTH({reference})
                 THEN DO_TotalHT ELSE 0 END)                                        AS achats_ht_mois,
        COUNT(CASE WHEN DO_Domaine = {vente} AND DO_Type = {devis} THEN 1 END)      AS devis_attente
      FROM (
        SELECT
          DO_Domaine, DO_Type, DO_Date, DO_Statut, DO_TotalHT, DO_TotalTTC,
          CASE WHEN DO_Domaine = {vente} AND DO_Type IN ({factures_vente}) THEN 1 ELSE 0 END AS is_vente,
          CASE WHEN DO_Domaine = {achat} AND DO_Type IN ({factures_achat}) THEN 1 ELSE 0 END AS is_achat
        FROM F_DOCENTETE WITH (NOLOCK)
      ) AS f
    ) AS d)";
  // clang-format on
  std::vector<Slot> slots = code_slots();
  const std::vector<Slot> bounds = period.slots();
  slots.insert(slots.end(), bounds.begin(), bounds.end());
  return sql::rows(db, kSql, slots);
}

// The year's figures in one statement, laid out as the four indicator rows.
Json _q_synthese_financiere(const SqlAccess& db, const Json&) {
  // Over the year's headers only: a year without any header gives null sums.
  // clang-format off
  static constexpr std::string_view kSql = R"(
    SELECT
      CAST(SUM(CASE WHEN DO_Domaine = {vente} AND DO_Type IN ({factures_vente})
                    THEN DO_TotalHT ELSE 0 END) AS DECIMAL(38, 6))                  AS ventes,
      CAST(SUM(CASE WHEN DO_Domaine = {achat} AND DO_Type IN ({factures_achat})
                    THEN DO_TotalHT ELSE 0 END) AS DECIMAL(38, 6))                  AS achats,
      CAST(SUM(CASE WHEN DO_Domaine = {vente} AND DO_Type IN ({factures_vente})
                    THEN DO_TotalHT ELSE 0 END)
         - SUM(CASE WHEN DO_Domaine = {achat} AND DO_Type IN ({factures_achat})
                    THEN DO_TotalHT ELSE 0 END) AS DECIMAL(38, 6))                  AS marge,
      COUNT(CASE WHEN DO_Domaine = {vente} AND DO_Type IN ({factures_vente}) THEN 1 END)
                                                                                    AS nb_factures
    FROM F_DOCENTETE WITH (NOLOCK)
    WHERE YEAR(DO_Date) = YEAR(GETDATE()))";
  // clang-format on
  const Json figures = sql::run(db, kSql, code_slots()).at(0);
  const auto indicator = [](std::string_view key, std::string_view label, const Json& value,
                            std::string_view kind) {
    return Json{{"indicateur", key}, {"libelle", label}, {"valeur", value}, {"type", kind}};
  };
  return Json::array({
      indicator("ca_ventes", "CA Ventes HT", figures.at("ventes"), "currency"),
      indicator("achats", "Achats HT", figures.at("achats"), "currency"),
      indicator("marge_brute", "Marge Brute", figures.at("marge"), "currency"),
      indicator("nb_factures", "Nombre Factures", figures.at("nb_factures"), "number"),
  });
}

sql::Rows _q_last_data_date(const SqlAccess& db, const Json&) {
  static constexpr std::string_view kSql = R"(
    SELECT
      CONVERT(VARCHAR(10), m.last_doc, 23) AS last_doc_date,
      CONVERT(VARCHAR(10), m.last_ecr, 23) AS last_ecr_date,
      CONVERT(VARCHAR(10),
              CASE WHEN m.last_doc IS NOT NULL AND m.last_ecr IS NOT NULL
                        AND m.last_doc >= m.last_ecr
                   THEN m.last_doc ELSE m.last_ecr END, 23) AS last_date
    FROM (
      SELECT
        (SELECT MAX(DO_Date) FROM F_DOCENTETE WITH (NOLOCK)) AS last_doc,
        (SELECT MAX(EC_Date) FROM F_ECRITUREC WITH (NOLOCK)) AS last_ecr
    ) AS m)";
  return db._exec_rows(kSql);
}

// One line per ad-hoc statement, whatever became of it.
void log_adhoc(log::Level level, std::string_view verdict, std::string_view text, std::size_t rows,
               std::chrono::steady_clock::time_point started) {
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - started);
  log::write(level, fmt::format("[SQL] Requête ad hoc {}: \"{}\" ({} ligne(s), {} ms)", verdict,
                                leading_chars(text, kLoggedChars), rows, elapsed.count()));
}

// The platform's AI pipeline sends read statements to run. The guard keeps
// them to one SELECT; the rolled-back transaction undoes whatever it missed.
// A read-only SQL login for the bridge is the server's own guarantee.
Json _q_execute_sql(const SqlAccess& db, const Json& params) {
  const auto started = std::chrono::steady_clock::now();
  const std::string text = trim(to_text(member(params, "sql")));
  const SqlVerdict verdict = check_adhoc_sql(text);
  if (!verdict.allowed) {
    log_adhoc(log::Level::Warning, fmt::format("refusée ({})", verdict.message), text, 0, started);
    throw BridgeError(verdict.message);
  }
  try {
    Json rows = run_rolled_back(db, verdict.statement, verdict.row_cap);
    log_adhoc(log::Level::Info, "acceptée", text, rows.size(), started);
    return rows;
  } catch (const std::exception& error) {
    log_adhoc(log::Level::Error, fmt::format("en échec ({})", error.what()), text, 0, started);
    throw;
  }
}

}  // namespace

Json run_rolled_back(const SqlAccess& db, std::string_view statement,
                     std::optional<std::size_t> row_cap) {
  sql::Connection connection = db.get_sql_connection();
  Json rows = Json::array();
  {
    sql::Statement run = connection.statement();
    run.set_query_timeout(kAdhocTimeoutSeconds);
    run.disable_escape_processing();
    run.execute(statement);
    if (!run.has_result_set()) {
      throw BridgeError("La requête n'a retourné aucun jeu de résultats.");
    }
    const std::vector<std::string> names = run.column_names();
    sql::SqlRow cells;
    while ((!row_cap || rows.size() < *row_cap) && run.fetch(cells)) {
      rows.push_back(sql::shape_row(names, cells));
    }
    if (row_cap && rows.size() == *row_cap) run.cancel();
    run.close_cursor();
  }
  // On failure the connection rolls back as it closes.
  connection.rollback();
  return rows;
}

void register_dashboard_reads(RouteTables& tables) {
  tables.add_reads({
      {"sage/dashboard_stats", _q_dashboard_stats},
      {"sage/synthese_financiere", _q_synthese_financiere},
      {"sage/execute_sql", _q_execute_sql},
      {"sage/last_data_date", _q_last_data_date},
  });
}

}  // namespace bridge::reads
