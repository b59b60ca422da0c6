#include "reads/treasury_reports.hpp"

#include "reads/open_documents.hpp"
#include "reads/report.hpp"
#include "runtime/sql/sql_errors.hpp"

#include <fmt/format.h>

namespace bridge::reads {

namespace {

// RG_Type of a payment received (any other value is a payment made).
constexpr int kEncaissement = 0;
// N_Reglement of a cheque; RG_TypeReg of a payment by cheque.
constexpr int kModeCheque = 2;
constexpr int kTypeRegCheque = 2;

constexpr std::string_view kDateTimeMarker = "CONVERT(DATETIME, ?, 120)";

sql::Rows run_report(const SqlAccess& db, std::string_view sql,
                     std::initializer_list<Slot> extra = {}) {
  return sql::rows(db, sql, report_slots(extra));
}

// The payment register's labels, which name more modes than the others.
Slot full_mode_label() {
  return fragment("mode", R"(CASE r.N_Reglement WHEN 1 THEN N'Virement' WHEN 2 THEN N'Chèque'
       WHEN 3 THEN N'Traite/LCR' WHEN 4 THEN N'Carte bancaire' WHEN 5 THEN N'Prélèvement'
       ELSE N'Espèces' END)");
}

// `sens`, when given at all (even empty), keeps the payments of that RG_Type.
sql::Rows _q_reglements(const SqlAccess& db, const Json& params) {
  Filter filter;
  const Json& sens = member(params, "sens");
  if (!sens.is_null()) filter.add("r.RG_Type = ?", {smallint_code(_safe_int(sens), "sens")});
  // clang-format off
  static constexpr std::string_view kSql = R"(
    SELECT {top}
      CONVERT(VARCHAR(10), r.RG_Date, 103)   AS [date],
      CAST(r.RG_No AS VARCHAR(12))           AS numero,
      r.CT_NumPayeur                         AS tiers,
      ISNULL(c.CT_Intitule, '')              AS nom_tiers,
      r.RG_Piece                             AS piece,
      r.RG_Libelle                           AS libelle,
      {mode}                                 AS type_reglement,
      r.RG_Montant                           AS montant,
      CASE WHEN r.RG_Type = {encaissement} THEN N'Encaissement'
           ELSE N'Décaissement' END          AS sens,
      r.JO_Num                               AS journal
    FROM F_CREGLEMENT r WITH (NOLOCK)
    LEFT JOIN F_COMPTET c WITH (NOLOCK) ON c.CT_Num = r.CT_NumPayeur
    {where}
    ORDER BY r.RG_Date DESC, r.RG_No DESC)";
  // clang-format on
  return run_report(db, kSql,
                    {Page::first_of(params).top(), filter.slot(), full_mode_label(),
                     code("encaissement", kEncaissement)});
}

// Payments of the customers (`ct_type` 0) or suppliers (1), newest first;
// `window` bounds RG_Date.
sql::Rows third_party_payments(const SqlAccess& db, const Json& params, int ct_type,
                               std::string_view date_key, Slot window) {
  // clang-format off
  static constexpr std::string_view kSql = R"(
    SELECT {top}
      {label}                                AS mode_paiement,
      r.CT_NumPayeur                         AS tiers,
      c.CT_Intitule                          AS nom,
      CONVERT(VARCHAR(10), r.RG_Date, 103)   AS {date_key},
      ISNULL(r.RG_Piece, '')                 AS piece,
      ISNULL(r.RG_Montant, 0)                AS montant
    FROM F_CREGLEMENT r WITH (NOLOCK)
    JOIN F_COMPTET c WITH (NOLOCK) ON c.CT_Num = r.CT_NumPayeur AND c.CT_Type = {type}
    WHERE {window}
    ORDER BY r.RG_Date DESC, r.RG_No DESC)";
  // clang-format on
  return run_report(
      db, kSql,
      {Page::first_of(params).top(), mode_label("label", "r.N_Reglement"),
       fragment("date_key", std::string(date_key)), code("type", ct_type), std::move(window)});
}

// Sales invoices of the period with what their allocations settled, for a
// database whose payments do not name the customer.
sql::Rows invoice_settlements(const SqlAccess& db, const Json& params, const Slot& window) {
  // clang-format off
  static constexpr std::string_view kSql = R"(
    SELECT {top}
      N'Règlement'                           AS mode_paiement,
      d.DO_Tiers                             AS tiers,
      c.CT_Intitule                          AS nom,
      CONVERT(VARCHAR(10), d.DO_Date, 103)   AS date_reglement,
      d.DO_Piece                             AS piece,
      CAST(ISNULL(SUM(rc.RC_Montant), 0) AS DECIMAL(38, 6)) AS montant
    FROM F_DOCENTETE d WITH (NOLOCK)
    JOIN F_COMPTET c WITH (NOLOCK) ON c.CT_Num = d.DO_Tiers
    JOIN F_REGLECH rc WITH (NOLOCK) ON rc.DO_Piece = d.DO_Piece
    WHERE d.DO_Domaine = {vente} AND d.DO_Type IN ({factures_vente})
      AND {window}
    GROUP BY d.DO_Piece, d.DO_Tiers, c.CT_Intitule, d.DO_Date
    ORDER BY d.DO_Date DESC, d.DO_Piece DESC)";
  // clang-format on
  return run_report(db, kSql, {Page::first_of(params).top(), window});
}

// From `date_debut` (when an ISO date) or three months before the reference
// date, to the period end. The invoice-based answer is given only when the
// payments give none or their table or a column is missing: any other
// failure (a timeout, a lost connection) fails the request.
Json _q_reglements_clients(const SqlAccess& db, const Json& params) {
  const Period period = _date_params(db, params);
  const std::string debut = trim(to_text(member(params, "date_debut")));
  const bool own_start = sql::is_iso_date(debut);
  const auto window = [&](std::string_view column) {
    const std::string start = own_start ? std::string(kDateTimeMarker)
                                        : fmt::format("DATEADD(MONTH, -3, {})", kDateTimeMarker);
    return Slot{"window",
                fmt::format("{0} >= {1} AND {0} <= {2}", column, start, kDateTimeMarker),
                {own_start ? debut + " 00:00:00" : period.reference, period.fin}};
  };
  try {
    Json rows = third_party_payments(db, params, sage::type_tiers::kClient, "date_reglement",
                                     window("r.RG_Date"));
    if (!rows.empty()) return rows;
  } catch (const std::exception& error) {
    if (!sql::is_missing_object(error) && !sql::is_missing_column(error)) throw;
  }
  return invoice_settlements(db, params, window("d.DO_Date"));
}

sql::Rows _q_paiements_fournisseurs(const SqlAccess& db, const Json& params) {
  return third_party_payments(db, params, sage::type_tiers::kFournisseur, "date_paiement",
                              fragment("window", "1 = 1"));
}

// Always one row, zeros on an empty database.
sql::Rows _q_reglements_par_mode(const SqlAccess& db, const Json& params) {
  const Period period = _date_params(db, params);
  // clang-format off
  static constexpr std::string_view kSql = R"(
    SELECT
      N'Règlement'                                          AS mode_paiement,
      COUNT(*)                                              AS nb,
      CAST(ISNULL(SUM(rc.RC_Montant), 0) AS DECIMAL(38, 6)) AS montant_total
    FROM F_REGLECH rc WITH (NOLOCK)
    JOIN F_DOCENTETE d WITH (NOLOCK)
      ON d.DO_Piece = rc.DO_Piece
     AND d.DO_Domaine = {vente} AND d.DO_Type IN ({factures_vente})
    JOIN F_COMPTET c WITH (NOLOCK) ON c.CT_Num = d.DO_Tiers
    WHERE d.DO_Date >= DATEADD(MONTH, -12, {reference})
      AND d.DO_Date <= {fin})";
  // clang-format on
  std::vector<Slot> slots = report_slots();
  for (Slot& slot : period.slots()) slots.push_back(std::move(slot));
  return sql::rows(db, kSql, slots);
}

sql::Rows _q_reglements_mensuels(const SqlAccess& db, const Json& params) {
  const Period period = _date_params(db, params);
  // clang-format off
  static constexpr std::string_view kSql = R"(
    SELECT
      x.annee,
      x.mois_num,
      x.mois,
      COUNT(DISTINCT x.DO_Piece)                            AS nb,
      CAST(ISNULL(SUM(x.RC_Montant), 0) AS DECIMAL(38, 6))  AS montant
    FROM (
      SELECT YEAR(d.DO_Date) AS annee, MONTH(d.DO_Date) AS mois_num,
             CONCAT(DATENAME(MONTH, d.DO_Date), ' ', YEAR(d.DO_Date)) AS mois,
             d.DO_Piece, rc.RC_Montant
      FROM F_DOCENTETE d WITH (NOLOCK)
      JOIN F_REGLECH rc WITH (NOLOCK) ON rc.DO_Piece = d.DO_Piece
      WHERE d.DO_Domaine = {vente} AND d.DO_Type IN ({factures_vente})
        AND d.DO_Date >= DATEADD(MONTH, -8, {reference})
        AND d.DO_Date <= {fin}) x
    GROUP BY x.annee, x.mois_num, x.mois
    ORDER BY x.annee DESC, x.mois_num DESC)";
  // clang-format on
  std::vector<Slot> slots = report_slots();
  for (Slot& slot : period.slots()) slots.push_back(std::move(slot));
  return sql::rows(db, kSql, slots);
}

// One row per mode code: two codes read as cash give two "Espèces" rows.
sql::Rows _q_repartition_paiements(const SqlAccess& db, const Json&) {
  // clang-format off
  static constexpr std::string_view kSql = R"(
    SELECT
      {label}                                               AS mode_paiement,
      COUNT(*)                                              AS nb,
      CAST(ISNULL(SUM(r.RG_Montant), 0) AS DECIMAL(38, 6))  AS montant_total
    FROM F_CREGLEMENT r WITH (NOLOCK)
    GROUP BY r.N_Reglement
    ORDER BY ISNULL(SUM(r.RG_Montant), 0) DESC, r.N_Reglement)";
  // clang-format on
  return run_report(db, kSql, {mode_label("label", "r.N_Reglement")});
}

sql::Rows _q_cheques_attente(const SqlAccess& db, const Json&) {
  // clang-format off
  static constexpr std::string_view kSql = R"(
    SELECT TOP (100)
      r.RG_Piece                             AS numero_cheque,
      r.CT_NumPayeur                         AS tiers,
      c.CT_Intitule                          AS nom,
      CONVERT(VARCHAR(10), r.RG_Date, 103)   AS date_emission,
      ISNULL(r.RG_Montant, 0)                AS montant
    FROM F_CREGLEMENT r WITH (NOLOCK)
    JOIN F_COMPTET c WITH (NOLOCK) ON c.CT_Num = r.CT_NumPayeur
    WHERE r.N_Reglement = {cheque}
      AND r.RG_Date >= DATEADD(MONTH, -6, GETDATE())
    ORDER BY r.RG_Date DESC, r.RG_No DESC)";
  // clang-format on
  return run_report(db, kSql, {code("cheque", kModeCheque)});
}

// A cheque due today is past due from midnight; Sage's empty date counts as
// no due date.
sql::Rows _q_echeances_cheques(const SqlAccess& db, const Json&) {
  // clang-format off
  static constexpr std::string_view kSql = R"(
    SELECT TOP (100)
      r.CT_NumPayeur                                   AS tiers,
      r.RG_Piece                                       AS piece,
      CONVERT(VARCHAR(10), r.RG_DateEchCont, 103)      AS date_echeance,
      r.RG_Montant                                     AS montant,
      DATEDIFF(DAY, GETDATE(), r.RG_DateEchCont)       AS jours,
      CASE WHEN r.RG_DateEchCont < GETDATE() THEN N'Échu'
           WHEN DATEDIFF(DAY, GETDATE(), r.RG_DateEchCont) <= 7 THEN N'Urgent'
           ELSE N'À venir' END                         AS statut
    FROM F_CREGLEMENT r WITH (NOLOCK)
    WHERE r.RG_TypeReg = {cheque}
      AND r.RG_DateEchCont IS NOT NULL
      AND r.RG_DateEchCont <> {vide}
    ORDER BY r.RG_DateEchCont, r.RG_No)";
  // clang-format on
  return run_report(
      db, kSql,
      {code("cheque", kTypeRegCheque),
       fragment("vide", fmt::format("CONVERT(DATETIME, '{}', 120)", sage::kDateVide))});
}

// Payments of customers in, of suppliers out, per month of RG_Date; a third
// party of another type lowers the net flow only.
sql::Rows monthly_flows(const SqlAccess& db, std::string_view in_key, std::string_view out_key,
                        Slot window) {
  // clang-format off
  static constexpr std::string_view kSql = R"(
    SELECT
      x.annee,
      x.mois_num,
      x.mois,
      CAST(ISNULL(SUM(x.entree), 0) AS DECIMAL(38, 6))  AS {in_key},
      CAST(ISNULL(SUM(x.sortie), 0) AS DECIMAL(38, 6))  AS {out_key},
      CAST(ISNULL(SUM(x.flux), 0) AS DECIMAL(38, 6))    AS flux_net
    FROM (
      SELECT YEAR(r.RG_Date) AS annee, MONTH(r.RG_Date) AS mois_num,
             CONCAT(DATENAME(MONTH, r.RG_Date), ' ', YEAR(r.RG_Date)) AS mois,
             CASE WHEN c.CT_Type = {client} THEN r.RG_Montant ELSE 0 END AS entree,
             CASE WHEN c.CT_Type = {fournisseur} THEN r.RG_Montant ELSE 0 END AS sortie,
             CASE WHEN c.CT_Type = {client} THEN r.RG_Montant ELSE -r.RG_Montant END AS flux
      FROM F_CREGLEMENT r WITH (NOLOCK)
      JOIN F_COMPTET c WITH (NOLOCK) ON c.CT_Num = r.CT_NumPayeur
      WHERE {window}) x
    GROUP BY x.annee, x.mois_num, x.mois
    ORDER BY x.annee DESC, x.mois_num DESC)";
  // clang-format on
  return run_report(db, kSql,
                    {fragment("in_key", std::string(in_key)),
                     fragment("out_key", std::string(out_key)), std::move(window)});
}

sql::Rows _q_evolution_tresorerie(const SqlAccess& db, const Json& params) {
  const Period period = _date_params(db, params);
  return monthly_flows(db, "entrees", "sorties",
                       Slot{"window",
                            fmt::format("r.RG_Date >= DATEADD(MONTH, -8, {0}) AND r.RG_Date <= {0}",
                                        kDateTimeMarker),
                            {period.reference, period.fin}});
}

sql::Rows _q_flux_tresorerie(const SqlAccess& db, const Json&) {
  return monthly_flows(db, "encaissements", "decaissements",
                       fragment("window", "r.RG_Date >= DATEADD(MONTH, -12, GETDATE())"));
}

sql::Rows _q_bfr(const SqlAccess& db, const Json&) {
  // clang-format off
  static constexpr std::string_view kSql = R"(
    WITH t AS (
      SELECT
        (SELECT ISNULL(SUM(s.AS_QteSto * a.AR_PrixAch), 0)
         FROM F_ARTSTOCK s WITH (NOLOCK)
         JOIN F_ARTICLE a WITH (NOLOCK) ON a.AR_Ref = s.AR_Ref)   AS stocks,
        (SELECT ISNULL(SUM(CT_Encours), 0) FROM F_COMPTET WITH (NOLOCK)
         WHERE CT_Type = {client})                                AS clients,
        (SELECT ISNULL(SUM(CT_Encours), 0) FROM F_COMPTET WITH (NOLOCK)
         WHERE CT_Type = {fournisseur})                           AS fournisseurs)
    SELECT v.poste, v.montant
    FROM (
      SELECT 1 AS ordre, N'Stocks' AS poste, CAST(t.stocks AS DECIMAL(38, 6)) AS montant FROM t
      UNION ALL
      SELECT 2, N'Créances Clients', CAST(t.clients AS DECIMAL(38, 6)) FROM t
      UNION ALL
      SELECT 3, N'Dettes Fournisseurs', CAST(-t.fournisseurs AS DECIMAL(38, 6)) FROM t
      UNION ALL
      SELECT 4, N'BFR Total', CAST(t.stocks + t.clients - t.fournisseurs AS DECIMAL(38, 6)) FROM t) v
    ORDER BY v.ordre)";
  // clang-format on
  return run_report(db, kSql);
}

sql::Rows _q_soldes_bancaires(const SqlAccess& db, const Json&) {
  // clang-format off
  static constexpr std::string_view kSql = R"(
    SELECT
      x.CG_Num                                  AS compte,
      x.CG_Intitule                             AS banque,
      CAST(SUM(x.montant) AS DECIMAL(38, 6))    AS solde
    FROM (
      SELECT e.CG_Num, g.CG_Intitule,
             CASE WHEN e.EC_Sens = {debit}  THEN e.EC_Montant
                  WHEN e.EC_Sens = {credit} THEN -e.EC_Montant
                  ELSE 0 END AS montant
      FROM F_ECRITUREC e WITH (NOLOCK)
      LEFT JOIN F_COMPTEG g WITH (NOLOCK) ON g.CG_Num = e.CG_Num
      WHERE e.CG_Num LIKE '51%' OR e.CG_Num LIKE '53%') x
    GROUP BY x.CG_Num, x.CG_Intitule
    HAVING SUM(x.montant) <> 0
    ORDER BY x.CG_Num)";
  // clang-format on
  return run_report(db, kSql);
}

// Sales invoices due from three months before now to three months after.
sql::Rows _q_prevision_encaissements(const SqlAccess& db, const Json&) {
  // clang-format off
  static constexpr std::string_view kSql = R"(
    SELECT
      x.annee,
      x.mois_num,
      x.mois,
      CAST(ISNULL(SUM(x.DO_TotalTTC), 0) AS DECIMAL(38, 6))  AS prevu,
      CAST(ISNULL(SUM(x.regle), 0) AS DECIMAL(38, 6))        AS realise,
      CAST(ISNULL(SUM(x.DO_TotalTTC), 0) - ISNULL(SUM(x.regle), 0) AS DECIMAL(38, 6)) AS ecart
    FROM (
      SELECT YEAR(f.echeance) AS annee, MONTH(f.echeance) AS mois_num,
             CONCAT(DATENAME(MONTH, f.echeance), ' ', YEAR(f.echeance)) AS mois,
             f.DO_TotalTTC, f.regle
      FROM {factures} f
      WHERE f.DO_Domaine = {vente} AND f.DO_Type IN ({factures_vente})
        AND f.echeance >= DATEADD(MONTH, -3, GETDATE())
        AND f.echeance <= DATEADD(MONTH, 3, GETDATE())) x
    GROUP BY x.annee, x.mois_num, x.mois
    ORDER BY x.annee, x.mois_num)";
  // clang-format on
  return run_report(db, kSql);
}

}  // namespace

void register_treasury_reads(RouteTables& tables) {
  tables.add_reads({
      {"sage/reglements", _q_reglements},
      {"sage/reglements_detail", _q_reglements},
      {"sage/reglements_clients", _q_reglements_clients},
      {"sage/reglements_par_mode", _q_reglements_par_mode},
      {"sage/reglements_mensuels", _q_reglements_mensuels},
      {"sage/paiements_fournisseurs", _q_paiements_fournisseurs},
      {"sage/evolution_tresorerie", _q_evolution_tresorerie},
      {"sage/bfr", _q_bfr},
      {"sage/soldes_bancaires", _q_soldes_bancaires},
      {"sage/prevision_encaissements", _q_prevision_encaissements},
      {"sage/repartition_paiements", _q_repartition_paiements},
      {"sage/cheques_attente", _q_cheques_attente},
      {"sage/flux_tresorerie", _q_flux_tresorerie},
      {"sage/echeances_cheques", _q_echeances_cheques},
  });
}

}  // namespace bridge::reads
