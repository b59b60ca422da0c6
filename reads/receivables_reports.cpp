#include "reads/receivables_reports.hpp"

#include "reads/open_documents.hpp"
#include "reads/report.hpp"

namespace bridge::reads {

namespace {

// DO_Statut of an invoice still as entered (neither confirmed nor accepted).
constexpr int kStatutSaisi = 0;

// No report of this group reads a request value: ages and delays are counted
// to the server's now.
sql::Rows run_report(const SqlAccess& db, std::string_view sql,
                     std::initializer_list<Slot> extra = {}) {
  return sql::rows(db, sql, report_slots(extra));
}

// Balances of the general entries carrying each third party's number, any
// account and any date; `solde` is the side the third party is expected on.
sql::Rows balances(const SqlAccess& db, int ct_type, std::string_view solde) {
  // clang-format off
  static constexpr std::string_view kSql = R"(
    SELECT
      x.CT_Num                                          AS code,
      x.CT_Intitule                                     AS nom,
      CAST(ISNULL(SUM(x.debit), 0) AS DECIMAL(38, 6))   AS total_debit,
      CAST(ISNULL(SUM(x.credit), 0) AS DECIMAL(38, 6))  AS total_credit,
      CAST(ISNULL(SUM({solde}), 0) AS DECIMAL(38, 6))   AS solde
    FROM (
      SELECT c.CT_Num, c.CT_Intitule,
             CASE WHEN e.EC_Sens = {debit}  THEN e.EC_Montant ELSE 0 END AS debit,
             CASE WHEN e.EC_Sens = {credit} THEN e.EC_Montant ELSE 0 END AS credit
      FROM F_COMPTET c WITH (NOLOCK)
      LEFT JOIN F_ECRITUREC e WITH (NOLOCK) ON e.CT_Num = c.CT_Num
      WHERE c.CT_Type = {type}) x
    GROUP BY x.CT_Num, x.CT_Intitule
    HAVING ABS(ISNULL(SUM({solde}), 0)) > 0.01
    ORDER BY x.CT_Intitule, x.CT_Num)";
  // clang-format on
  return run_report(db, kSql, {code("type", ct_type), fragment("solde", std::string(solde))});
}

sql::Rows _q_balance_clients(const SqlAccess& db, const Json&) {
  return balances(db, sage::type_tiers::kClient, "x.debit - x.credit");
}

sql::Rows _q_balance_fournisseurs(const SqlAccess& db, const Json&) {
  // A supplier still to be paid has a positive balance.
  return balances(db, sage::type_tiers::kFournisseur, "x.credit - x.debit");
}

// Every invoice counts, settled ones too: an overpaid one lowers the total.
sql::Rows _q_balance_agee_clients(const SqlAccess& db, const Json&) {
  // clang-format off
  static constexpr std::string_view kSql = R"(
    SELECT
      c.CT_Num       AS code,
      c.CT_Intitule  AS nom,
      CAST(SUM(CASE WHEN f.tranche = 1 THEN f.ouvert ELSE 0 END) AS DECIMAL(38, 6)) AS tranche_0_30,
      CAST(SUM(CASE WHEN f.tranche = 2 THEN f.ouvert ELSE 0 END) AS DECIMAL(38, 6)) AS tranche_31_60,
      CAST(SUM(CASE WHEN f.tranche = 3 THEN f.ouvert ELSE 0 END) AS DECIMAL(38, 6)) AS tranche_61_90,
      CAST(SUM(CASE WHEN f.tranche = 4 THEN f.ouvert ELSE 0 END) AS DECIMAL(38, 6)) AS tranche_90_plus,
      CAST(SUM(f.ouvert) AS DECIMAL(38, 6))                                         AS total
    FROM F_COMPTET c WITH (NOLOCK)
    JOIN {factures} f ON f.DO_Tiers = c.CT_Num
    WHERE c.CT_Type = {client}
      AND f.DO_Domaine = {vente} AND f.DO_Type IN ({factures_vente})
    GROUP BY c.CT_Num, c.CT_Intitule
    HAVING SUM(f.ouvert) > 0.01
    ORDER BY SUM(f.ouvert) DESC, c.CT_Num)";
  // clang-format on
  return run_report(db, kSql);
}

sql::Rows _q_balance_agee_frs(const SqlAccess& db, const Json&) {
  // clang-format off
  static constexpr std::string_view kSql = R"(
    SELECT TOP (100)
      f.DO_Tiers     AS tiers,
      c.CT_Intitule  AS nom,
      CAST(SUM(CASE WHEN f.tranche = 1 THEN f.ouvert ELSE 0 END) AS DECIMAL(38, 6)) AS tranche_30,
      CAST(SUM(CASE WHEN f.tranche = 2 THEN f.ouvert ELSE 0 END) AS DECIMAL(38, 6)) AS tranche_60,
      CAST(SUM(CASE WHEN f.tranche = 3 THEN f.ouvert ELSE 0 END) AS DECIMAL(38, 6)) AS tranche_90,
      CAST(SUM(CASE WHEN f.tranche = 4 THEN f.ouvert ELSE 0 END) AS DECIMAL(38, 6)) AS tranche_plus,
      CAST(SUM(f.ouvert) AS DECIMAL(38, 6))                                         AS total
    FROM {factures} f
    JOIN F_COMPTET c WITH (NOLOCK) ON c.CT_Num = f.DO_Tiers
    WHERE f.DO_Domaine = {achat} AND f.DO_Type IN ({factures_achat})
      AND f.ouvert > 0.01
    GROUP BY f.DO_Tiers, c.CT_Intitule
    HAVING SUM(f.ouvert) > 0.01
    ORDER BY SUM(f.ouvert) DESC, f.DO_Tiers)";
  // clang-format on
  return run_report(db, kSql);
}

// An invoice without due date is never late.
sql::Rows _q_impayes_clients(const SqlAccess& db, const Json&) {
  // clang-format off
  static constexpr std::string_view kSql = R"(
    SELECT TOP (100)
      f.DO_Tiers                            AS client,
      c.CT_Intitule                         AS nom_client,
      f.DO_Piece                            AS document,
      CONVERT(VARCHAR(10), f.DO_Date, 103)  AS [date],
      CONVERT(VARCHAR(10), f.echeance, 103) AS echeance,
      f.DO_TotalTTC                         AS montant,
      CAST(f.regle AS DECIMAL(38, 6))       AS regle,
      CAST(f.ouvert AS DECIMAL(38, 6))      AS impaye,
      f.retard                              AS jours_retard
    FROM {factures} f
    JOIN F_COMPTET c WITH (NOLOCK) ON c.CT_Num = f.DO_Tiers
    WHERE f.DO_Domaine = {vente} AND f.DO_Type IN ({factures_vente})
      AND f.ouvert > 0.01
      AND f.echeance < GETDATE()
    ORDER BY f.retard DESC, f.DO_Piece)";
  // clang-format on
  return run_report(db, kSql);
}

sql::Rows _q_dso_client(const SqlAccess& db, const Json&) {
  // clang-format off
  static constexpr std::string_view kSql = R"(
    SELECT TOP (50)
      c.CT_Num                                          AS CT_Num,
      c.CT_Intitule                                     AS nom,
      COUNT(*)                                          AS nb_factures,
      CAST(ISNULL(SUM(f.ouvert), 0) AS DECIMAL(38, 6))  AS encours,
      ISNULL(AVG(f.age), 0)                             AS dso
    FROM {factures} f
    JOIN F_COMPTET c WITH (NOLOCK) ON c.CT_Num = f.DO_Tiers
    WHERE f.DO_Domaine = {vente} AND f.DO_Type IN ({factures_vente})
      AND f.DO_Statut = {saisi}
    GROUP BY c.CT_Num, c.CT_Intitule
    ORDER BY ISNULL(SUM(f.ouvert), 0) DESC, c.CT_Num)";
  // clang-format on
  return run_report(db, kSql, {code("saisi", kStatutSaisi)});
}

// "Imminent" from the due day to six days before it.
sql::Rows _q_echeancier_frs(const SqlAccess& db, const Json&) {
  // clang-format off
  static constexpr std::string_view kSql = R"(
    SELECT TOP (200)
      f.DO_Tiers                                        AS tiers,
      c.CT_Intitule                                     AS nom,
      CONVERT(VARCHAR(10), f.echeance, 103)             AS echeance,
      CAST(ISNULL(f.ouvert, 0) AS DECIMAL(38, 6))       AS montant,
      CASE WHEN f.retard > 0  THEN N'En retard'
           WHEN f.retard > -7 THEN N'Imminent'
           ELSE N'À venir' END                          AS statut,
      f.retard                                          AS jours_retard
    FROM {factures} f
    JOIN F_COMPTET c WITH (NOLOCK) ON c.CT_Num = f.DO_Tiers
    WHERE f.DO_Domaine = {achat} AND f.DO_Type IN ({factures_achat})
      AND f.ouvert > 0.01
    ORDER BY f.echeance, f.DO_Piece)";
  // clang-format on
  return run_report(db, kSql);
}

// Invoices of both sides, whatever their domain.
sql::Rows _q_echeancier_global(const SqlAccess& db, const Json&) {
  // clang-format off
  static constexpr std::string_view kSql = R"(
    SELECT TOP (200)
      CONVERT(VARCHAR(10), f.echeance, 103)             AS echeance,
      CASE WHEN c.CT_Type = {client} THEN N'Client' ELSE N'Fournisseur' END AS type_tiers,
      f.DO_Tiers                                        AS tiers,
      c.CT_Intitule                                     AS nom,
      f.DO_Piece                                        AS piece,
      CAST(ISNULL(f.ouvert, 0) AS DECIMAL(38, 6))       AS montant,
      f.retard                                          AS jours_retard
    FROM {factures} f
    JOIN F_COMPTET c WITH (NOLOCK) ON c.CT_Num = f.DO_Tiers
    WHERE f.ouvert > 0.01
    ORDER BY f.echeance, f.DO_Piece)";
  // clang-format on
  return run_report(db, kSql);
}

sql::Rows _q_depassement_encours(const SqlAccess& db, const Json&) {
  // clang-format off
  static constexpr std::string_view kSql = R"(
    SELECT TOP (50)
      CT_Num                        AS tiers,
      CT_Intitule                   AS nom,
      CT_Encours                    AS encours_actuel,
      0                             AS encours_autorise,
      CT_Encours                    AS depassement,
      100                           AS taux_utilisation
    FROM F_COMPTET WITH (NOLOCK)
    WHERE CT_Type = {client} AND ISNULL(CT_Encours, 0) > 0
    ORDER BY CT_Encours DESC, CT_Num)";
  // clang-format on
  return run_report(db, kSql);
}

}  // namespace

void register_receivables_reads(RouteTables& tables) {
  tables.add_reads({
      {"sage/balance_clients", _q_balance_clients},
      {"sage/balance_fournisseurs", _q_balance_fournisseurs},
      {"sage/balance_agee_clients", _q_balance_agee_clients},
      {"sage/impayes_clients", _q_impayes_clients},
      {"sage/dso_client", _q_dso_client},
      {"sage/echeancier_frs", _q_echeancier_frs},
      {"sage/balance_agee_frs", _q_balance_agee_frs},
      {"sage/depassement_encours", _q_depassement_encours},
      {"sage/echeancier_global", _q_echeancier_global},
  });
}

}  // namespace bridge::reads
