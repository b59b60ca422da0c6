#include "reads/pos_reports.hpp"

#include "reads/open_documents.hpp"
#include "reads/report.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace bridge::reads {

namespace {

constexpr std::string_view kDateTimeMarker = "CONVERT(DATETIME, ?, 120)";

// The latest closure of each till (greatest date, then greatest number):
// derived table with CA_No, CAT_Total, CAT_DateCloture, heure.
constexpr std::string_view kLatestClosure = R"((
      SELECT t.CA_No, t.CAT_Total, t.CAT_DateCloture,
             ISNULL(LEFT(LTRIM(t.CAT_HeureCloture), 5), '') AS heure,
             ROW_NUMBER() OVER (PARTITION BY t.CA_No
                                ORDER BY t.CAT_DateCloture DESC, t.CAT_No DESC) AS rang
      FROM F_CAISSETOTAL t WITH (NOLOCK)))";

// Each archived ticket's totals: derived table with TA_Piece, ht, ttc (its
// lines), paye (its payments), paye per mode and the greatest payment label.
constexpr std::string_view kTicketTotals = R"((
      SELECT ta.TA_Piece, ta.TA_Date, ta.TA_Heure, ta.CA_No, ta.CT_Num, ta.DO_Piece,
             l.ht, l.ttc, p.paye, p.cb, p.cheque, p.virement, p.especes, p.autres, p.mode
      FROM F_TICKETARCHIVE ta WITH (NOLOCK)
      LEFT JOIN (
        SELECT la.TA_Piece,
               SUM(ISNULL(la.LA_PrixUnitaire, 0) * ISNULL(la.LA_Qte, 0)) AS ht,
               SUM(ISNULL(ISNULL(la.LA_PUTTC, la.LA_PrixUnitaire), 0) * ISNULL(la.LA_Qte, 0)) AS ttc
        FROM F_LIGNEARCHIVE la WITH (NOLOCK)
        GROUP BY la.TA_Piece) l ON l.TA_Piece = ta.TA_Piece
      LEFT JOIN (
        SELECT ra.TA_Piece,
               SUM(ISNULL(ra.RA_Montant, 0)) AS paye,
               SUM(CASE WHEN ra.N_Reglement = 4 THEN ra.RA_Montant ELSE 0 END) AS cb,
               SUM(CASE WHEN ra.N_Reglement = 2 THEN ra.RA_Montant ELSE 0 END) AS cheque,
               SUM(CASE WHEN ra.N_Reglement = 1 THEN ra.RA_Montant ELSE 0 END) AS virement,
               SUM(CASE WHEN ra.N_Reglement NOT IN (1, 2, 4) THEN ra.RA_Montant ELSE 0 END) AS especes,
               SUM(CASE WHEN ra.N_Reglement IN (3, 5, 6, 7, 8, 9) THEN ra.RA_Montant ELSE 0 END) AS autres,
               MAX(CASE ra.N_Reglement WHEN 1 THEN N'Virement' WHEN 2 THEN N'Chèque'
                        WHEN 3 THEN N'Traite' WHEN 4 THEN N'CB' ELSE N'Espèces' END) AS mode
        FROM F_REGLEARCHIVE ra WITH (NOLOCK)
        GROUP BY ra.TA_Piece) p ON p.TA_Piece = ta.TA_Piece))";

// "Nom Prénom" of the collaborator `alias`, the first name only when given.
Slot display_name(std::string_view name, std::string_view alias) {
  return fragment(name, fmt::format("LTRIM(RTRIM(CONCAT(ISNULL({0}.CO_Nom, ''), CASE WHEN "
                                    "ISNULL({0}.CO_Prenom, '') <> '' THEN CONCAT(' ', "
                                    "{0}.CO_Prenom) ELSE '' END)))",
                                    alias));
}

sql::Rows run_report(const SqlAccess& db, std::string_view sql, std::vector<Slot> extra = {}) {
  std::vector<Slot> slots = report_slots({fragment("derniere", std::string(kLatestClosure)),
                                          fragment("tickets", std::string(kTicketTotals))});
  for (Slot& slot : extra) slots.push_back(std::move(slot));
  return sql::rows(db, sql, slots);
}

// The period frame as "{debut}" and "{fin}": a date-time column lies in it
// when it falls on one of its days.
std::vector<Slot> frame(const SqlAccess& db, const Json& params) {
  return _date_params(db, params).slots();
}

sql::Rows _q_caisses(const SqlAccess& db, const Json&) {
  // clang-format off
  static constexpr std::string_view kSql = R"(
    SELECT
      c.CA_No                                   AS numero,
      c.CA_Intitule                             AS nom,
      c.CA_Intitule                             AS intitule,
      c.DE_No                                   AS depot,
      c.CO_No                                   AS collaborateur,
      c.CO_NoCaissier                           AS caissier,
      c.CT_Num                                  AS tiers_associe,
      c.JO_Num                                  AS journal,
      c.CA_Souche                               AS souche,
      c.CA_ImpTicket                            AS impr_ticket,
      c.CA_SaisieVendeur                        AS saisie_vendeur,
      ISNULL(t.CAT_Total, 0)                    AS solde,
      CONVERT(VARCHAR(10), t.CAT_DateCloture, 103) AS derniere_cloture,
      ISNULL(t.heure, '')                       AS derniere_heure,
      (SELECT COUNT(*) FROM F_TICKETARCHIVE ta WITH (NOLOCK)
       WHERE ta.CA_No = c.CA_No
         AND ta.TA_Date >= CAST(GETDATE() AS DATE)
         AND ta.TA_Date < DATEADD(DAY, 1, CAST(GETDATE() AS DATE)))
      + (SELECT COUNT(*) FROM F_DOCENTETE d WITH (NOLOCK)
         WHERE d.CA_No = c.CA_No
           AND d.DO_Date >= CAST(GETDATE() AS DATE)
           AND d.DO_Date < DATEADD(DAY, 1, CAST(GETDATE() AS DATE))) AS nb_tickets_jour
    FROM F_CAISSE c WITH (NOLOCK)
    LEFT JOIN {derniere} t ON t.CA_No = c.CA_No AND t.rang = 1
    ORDER BY c.CA_No)";
  // clang-format on
  return run_report(db, kSql);
}

sql::Rows _q_caisse_caissiers(const SqlAccess& db, const Json&) {
  // clang-format off
  static constexpr std::string_view kSql = R"(
    SELECT
      cc.CA_No                       AS caisse_no,
      c.CA_Intitule                  AS caisse,
      cc.CO_No                       AS collaborateur_no,
      {nom}                          AS caissier,
      ISNULL(co.CO_Service, '')      AS service,
      ISNULL(co.CO_EMail, '')        AS email,
      ISNULL(co.CO_Telephone, '')    AS telephone,
      ISNULL(co.CO_Caissier, 0)      AS est_caissier
    FROM F_CAISSECAISSIER cc WITH (NOLOCK)
    JOIN F_CAISSE c WITH (NOLOCK) ON c.CA_No = cc.CA_No
    LEFT JOIN F_COLLABORATEUR co WITH (NOLOCK) ON co.CO_No = cc.CO_No
    ORDER BY cc.CA_No, co.CO_Nom, co.CO_Prenom, cc.CO_No)";
  // clang-format on
  return run_report(db, kSql, {display_name("nom", "co")});
}

sql::Rows _q_afficheurs_caisse(const SqlAccess& db, const Json&) {
  static constexpr std::string_view kSql = R"(
    SELECT
      a.CA_No            AS caisse_no,
      c.CA_Intitule      AS caisse,
      a.AC_NumOrdre      AS ordre,
      a.AC_Action        AS action,
      a.AC_Cadrage       AS cadrage,
      a.AC_Texte         AS texte,
      a.cbModification   AS modifie_le
    FROM F_AFFICHEURCAISSE a WITH (NOLOCK)
    JOIN F_CAISSE c WITH (NOLOCK) ON c.CA_No = a.CA_No
    ORDER BY a.CA_No, a.AC_NumOrdre)";
  return run_report(db, kSql);
}

// One row per key and till using its keyboard; a keyboard no till uses is
// listed once, without till.
sql::Rows _q_claviers_caisse(const SqlAccess& db, const Json&) {
  // clang-format off
  static constexpr std::string_view kSql = R"(
    SELECT
      ISNULL(c.CA_No, 0)             AS caisse_no,
      CASE WHEN c.CA_No IS NULL THEN N'Clavier non affecte'
           ELSE c.CA_Intitule END    AS caisse,
      k.N_Clavier                    AS clavier_no,
      k.CL_Raccourci                 AS raccourci,
      k.CL_Fonction                  AS fonction,
      k.CL_Interesse                 AS interesse,
      k.CL_Flag                      AS flag,
      k.CL_Affiche                   AS affiche,
      ISNULL(k.AR_Ref, '')           AS article_ref,
      ISNULL(a.AR_Design, '')        AS article_designation,
      ISNULL(k.CO_No, 0)             AS collaborateur_no,
      {nom}                          AS collaborateur,
      k.cbModification               AS modifie_le
    FROM F_CLAVIER k WITH (NOLOCK)
    LEFT JOIN F_CAISSE c WITH (NOLOCK) ON c.N_Clavier = k.N_Clavier
    LEFT JOIN F_ARTICLE a WITH (NOLOCK) ON a.AR_Ref = k.AR_Ref
    LEFT JOIN F_COLLABORATEUR co WITH (NOLOCK) ON co.CO_No = k.CO_No
    ORDER BY k.N_Clavier, k.CL_Raccourci, k.CL_Fonction, c.CA_No)";
  // clang-format on
  return run_report(db, kSql, {display_name("nom", "co")});
}

sql::Rows _q_scd_reglements(const SqlAccess& db, const Json&) {
  // clang-format off
  static constexpr std::string_view kSql = R"(
    SELECT
      s.SCD_Type                     AS type_code,
      CASE s.SCD_Type WHEN 0 THEN N'Mode 0' WHEN 1 THEN N'Virement' WHEN 2 THEN N'Cheque'
                      WHEN 3 THEN N'Traite' WHEN 4 THEN N'Carte / CB'
                      ELSE N'Especes / autre' END AS type_label,
      s.JO_NumCli                    AS journal_client,
      ISNULL(jc.JO_Intitule, '')     AS journal_client_intitule,
      s.JO_NumFour                   AS journal_fournisseur,
      ISNULL(jf.JO_Intitule, '')     AS journal_fournisseur_intitule,
      ISNULL(s.SCD_Arrondir, 0)      AS arrondir,
      ISNULL(s.cbIndice, 0)          AS indice
    FROM P_SCDREGLEMENT s WITH (NOLOCK)
    LEFT JOIN F_JOURNAUX jc WITH (NOLOCK) ON jc.JO_Num = s.JO_NumCli
    LEFT JOIN F_JOURNAUX jf WITH (NOLOCK) ON jf.JO_Num = s.JO_NumFour
    ORDER BY s.SCD_Type, s.cbIndice)";
  // clang-format on
  return run_report(db, kSql);
}

sql::Rows _q_scd_claviers(const SqlAccess& db, const Json&) {
  static constexpr std::string_view kSql = R"(
    SELECT C_Clavier AS code_clavier, cbIndice AS indice
    FROM P_SCDCLAVIER WITH (NOLOCK)
    ORDER BY C_Clavier, cbIndice)";
  return run_report(db, kSql);
}

sql::Rows _q_scd_communication(const SqlAccess& db, const Json&) {
  static constexpr std::string_view kSql = R"(
    SELECT
      CO_NomSite      AS nom_site,
      DE_No           AS depot_no,
      CO_SoucheSite   AS souche_site,
      CO_Modele       AS modele,
      CO_CdeLast      AS derniere_commande,
      CO_Accuse       AS accuse,
      N_Period        AS periodicite,
      CO_Statut       AS statut,
      CO_Regime       AS regime,
      CO_Transaction  AS transaction_code,
      CO_NbFacture    AS nb_facture,
      CO_Colisage     AS colisage,
      CO_TypeColis    AS type_colis,
      AR_RefAttente   AS article_attente
    FROM P_COMMUNICATION WITH (NOLOCK)
    ORDER BY CO_NomSite, DE_No)";
  return run_report(db, kSql);
}

// "ISNULL(prefix01, 0) + ... + ISNULL(prefixNN, 0)".
std::string flag_sum(std::string_view prefix, int count) {
  std::string sum;
  for (int i = 1; i <= count; ++i) {
    sum += fmt::format("{}ISNULL({}{:02}, 0)", i == 1 ? "" : " + ", prefix, i);
  }
  return sum;
}

sql::Rows _q_scd_interrogation(const SqlAccess& db, const Json&) {
  static constexpr std::string_view kSql = R"(
    SELECT TOP (1)
      {mouvements}  AS mouvements_actifs,
      {documents}   AS documents_actifs,
      {lignes}      AS lignes_actives,
      {tickets}     AS tickets_actifs,
      cbMarq        AS marqueur
    FROM P_INTERROCAISSE WITH (NOLOCK))";
  return sql::rows(db, kSql,
                   {fragment("mouvements", flag_sum("IC_ListeMvt", 20)),
                    fragment("documents", flag_sum("IC_ListeDoc", 11)),
                    fragment("lignes", flag_sum("IC_ListeLigne", 34)),
                    fragment("tickets", flag_sum("IC_ListeTicket", 12))});
}

sql::Rows _q_fond_caisse(const SqlAccess& db, const Json&) {
  static constexpr std::string_view kSql = R"(
    SELECT
      c.CA_Intitule            AS caisse,
      ISNULL(t.CAT_Total, 0)   AS solde
    FROM F_CAISSE c WITH (NOLOCK)
    LEFT JOIN {derniere} t ON t.CA_No = c.CA_No AND t.rang = 1
    ORDER BY c.CA_No)";
  return run_report(db, kSql);
}

// Each closure of the period with the archived tickets of its till and day;
// a closure without ticket shows its own total as takings and payments.
sql::Rows _q_clotures_caisse(const SqlAccess& db, const Json& params) {
  // clang-format off
  static constexpr std::string_view kSql = R"(
    SELECT
      CONVERT(VARCHAR(10), t.CAT_DateCloture, 103)         AS [date],
      {heure}                                              AS heure,
      t.CA_No                                              AS numero,
      c.CA_Intitule                                        AS caisse,
      c.CA_Intitule                                        AS caissier,
      CONCAT(N'Clôture ', {heure})                         AS libelle,
      CAST(CASE WHEN j.nb IS NULL THEN t.CAT_Total ELSE ISNULL(j.ttc, 0) END AS DECIMAL(38, 6)) AS entree,
      0                                                    AS sortie,
      t.CAT_Total                                          AS total,
      ISNULL(j.nb, 0)                                      AS nb_tickets,
      CAST(CASE WHEN j.nb IS NULL THEN t.CAT_Total ELSE ISNULL(j.ttc, 0) END AS DECIMAL(38, 6)) AS total_ttc,
      CAST(CASE WHEN j.nb IS NULL THEN t.CAT_Total ELSE ISNULL(j.paye, 0) END AS DECIMAL(38, 6)) AS montant_regle,
      CAST(ISNULL(j.especes, 0) AS DECIMAL(38, 6))         AS especes,
      CAST(ISNULL(j.cb, 0) AS DECIMAL(38, 6))              AS cb,
      CAST(ISNULL(j.cheque, 0) AS DECIMAL(38, 6))          AS cheque,
      CAST(ISNULL(j.virement, 0) AS DECIMAL(38, 6))        AS virement,
      CAST(ISNULL(j.autres, 0) AS DECIMAL(38, 6))          AS autres
    FROM F_CAISSETOTAL t WITH (NOLOCK)
    JOIN F_CAISSE c WITH (NOLOCK) ON c.CA_No = t.CA_No
    LEFT JOIN (
      SELECT k.CA_No, k.jour,
             COUNT(DISTINCT k.TA_Piece) AS nb,
             SUM(k.ttc) AS ttc, SUM(k.paye) AS paye,
             SUM(k.especes) AS especes, SUM(k.cb) AS cb, SUM(k.cheque) AS cheque,
             SUM(k.virement) AS virement, SUM(k.autres) AS autres
      FROM (SELECT x.*, CAST(x.TA_Date AS DATE) AS jour FROM {tickets} x) k
      GROUP BY k.CA_No, k.jour) j
      ON j.CA_No = t.CA_No AND j.jour = CAST(t.CAT_DateCloture AS DATE)
    WHERE t.CAT_DateCloture >= {debut}
      AND t.CAT_DateCloture < DATEADD(DAY, 1, {fin})
    ORDER BY t.CAT_DateCloture DESC, t.CAT_No DESC, t.CA_No DESC)";
  // clang-format on
  std::vector<Slot> slots = frame(db, params);
  slots.push_back(fragment("heure", "ISNULL(LEFT(LTRIM(t.CAT_HeureCloture), 5), '')"));
  return run_report(db, kSql, std::move(slots));
}

bool all_ascii_digits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The day: `date`, or `date_fin` when `date` is empty, if an ISO date; else
// today. The till: `caisse` when made of digits; else every till.
Json _q_tickets_jour(const SqlAccess& db, const Json& params) {
  std::string day = trim(to_text(member(params, "date")));
  if (day.empty()) day = trim(to_text(member(params, "date_fin")));
  Slot jour = sql::is_iso_date(day) ? value("jour", day + " 00:00:00", kDateTimeMarker)
                                    : fragment("jour", "CAST(CAST(GETDATE() AS DATE) AS DATETIME)");
  const std::string caisse = trim(to_text(member(params, "caisse")));
  const std::int64_t till = all_ascii_digits(caisse) ? _safe_int(caisse) : 0;
  Filter live;
  Filter archive;
  if (till > 0) {
    live.add("d.CA_No = ?", {till});
    archive.add("x.CA_No = ?", {till});
  }
  // clang-format off
  static constexpr std::string_view kSql = R"(
    SELECT TOP (200)
      u.numero, u.[date], u.heure, u.client, u.caisse, u.caisse_no, u.total_ht, u.total_ttc,
      u.net_a_payer, u.montant_regle, u.statut, u.mode_reglement, u.source_ticket,
      u.sort_date, u.sort_heure
    FROM (
      SELECT
        v.DO_Piece                                     AS numero,
        CONVERT(VARCHAR(10), v.DO_Date, 103)           AS [date],
        ISNULL(LTRIM(v.DO_Heure), '')                  AS heure,
        ISNULL(v.DO_Tiers, '')                         AS client,
        ISNULL(c.CA_Intitule, N'CAISSE')               AS caisse,
        v.CA_No                                        AS caisse_no,
        CAST(v.DO_TotalHT AS DECIMAL(38, 6))           AS total_ht,
        CAST(v.DO_TotalTTC AS DECIMAL(38, 6))          AS total_ttc,
        CAST(v.DO_NetAPayer AS DECIMAL(38, 6))         AS net_a_payer,
        CAST(ISNULL(v.DO_MontantRegle, 0) AS DECIMAL(38, 6)) AS montant_regle,
        CASE WHEN ISNULL(v.DO_MontantRegle, 0) >= v.DO_NetAPayer THEN N'Réglé'
             ELSE N'En cours' END                      AS statut,
        {mode_live}                                    AS mode_reglement,
        'live'                                         AS source_ticket,
        v.DO_Date                                      AS sort_date,
        ISNULL(LTRIM(v.DO_Heure), '')                  AS sort_heure
      FROM (
        SELECT d.DO_Piece, d.DO_Date, d.DO_Heure, d.DO_Tiers, d.CA_No, d.DO_TotalHT,
               d.DO_TotalTTC, d.DO_NetAPayer, d.DO_MontantRegle,
               (SELECT TOP (1) r.N_Reglement FROM F_CREGLEMENT r WITH (NOLOCK)
                WHERE r.RG_Piece = d.DO_Piece ORDER BY r.RG_No DESC) AS mode_code
        FROM F_DOCENTETE d WITH (NOLOCK)
        WHERE d.CA_No > 0
          AND d.DO_Date >= {jour} AND d.DO_Date < DATEADD(DAY, 1, {jour})
          {live}) v
      LEFT JOIN F_CAISSE c WITH (NOLOCK) ON c.CA_No = v.CA_No
      UNION ALL
      SELECT
        x.TA_Piece                                     AS numero,
        CONVERT(VARCHAR(10), x.TA_Date, 103)           AS [date],
        ISNULL(LTRIM(x.TA_Heure), '')                  AS heure,
        ISNULL(x.CT_Num, '')                           AS client,
        ISNULL(c.CA_Intitule, N'CAISSE')               AS caisse,
        x.CA_No                                        AS caisse_no,
        CAST(ISNULL(x.ht, 0) AS DECIMAL(38, 6))        AS total_ht,
        CAST(ISNULL(x.ttc, 0) AS DECIMAL(38, 6))       AS total_ttc,
        CAST(CASE WHEN x.paye > 0 THEN x.paye ELSE ISNULL(x.ttc, 0) END AS DECIMAL(38, 6)) AS net_a_payer,
        CAST(ISNULL(x.paye, 0) AS DECIMAL(38, 6))      AS montant_regle,
        CASE WHEN x.paye > 0 THEN N'Réglé' ELSE N'Clôturé' END AS statut,
        ISNULL(x.mode, N'Espèces')                     AS mode_reglement,
        'archive'                                      AS source_ticket,
        x.TA_Date                                      AS sort_date,
        ISNULL(LTRIM(x.TA_Heure), '')                  AS sort_heure
      FROM {tickets} x
      LEFT JOIN F_CAISSE c WITH (NOLOCK) ON c.CA_No = x.CA_No
      WHERE x.TA_Date >= {jour} AND x.TA_Date < DATEADD(DAY, 1, {jour})
        {archive}
        AND NOT EXISTS (
          SELECT 1 FROM F_DOCENTETE d WITH (NOLOCK)
          WHERE d.CA_No = x.CA_No
            AND d.DO_Date >= {jour} AND d.DO_Date < DATEADD(DAY, 1, {jour})
            AND (d.DO_Piece = x.DO_Piece OR d.DO_Piece = x.TA_Piece))) u
    ORDER BY u.sort_date DESC, u.sort_heure DESC, u.numero DESC)";
  // clang-format on
  const auto and_filter = [](std::string_view name, const Filter& filter) {
    return filter.empty() ? fragment(name, "")
                          : Slot{name, "AND " + filter.conditions(), filter.params()};
  };
  return run_report(db, kSql,
                    {std::move(jour), mode_label("mode_live", "v.mode_code"),
                     and_filter("live", live), and_filter("archive", archive)});
}

sql::Rows _q_performance_caissiers(const SqlAccess& db, const Json& params) {
  // clang-format off
  static constexpr std::string_view kSql = R"(
    SELECT
      c.CA_Intitule                                          AS caissier,
      COUNT(*)                                               AS nb_tickets,
      CAST(ISNULL(SUM(d.DO_TotalHT), 0) AS DECIMAL(38, 6))   AS ca_total,
      CAST(ROUND(ISNULL(SUM(d.DO_TotalHT), 0) / NULLIF(COUNT(*), 0), 2) AS DECIMAL(38, 2)) AS panier_moyen,
      0                                                      AS annulations
    FROM F_DOCENTETE d WITH (NOLOCK)
    JOIN F_CAISSE c WITH (NOLOCK) ON c.CA_No = d.CA_No
    WHERE d.CA_No > 0
      AND d.DO_Date >= {debut} AND d.DO_Date < DATEADD(DAY, 1, {fin})
    GROUP BY c.CA_No, c.CA_Intitule
    ORDER BY ISNULL(SUM(d.DO_TotalHT), 0) DESC, c.CA_No)";
  // clang-format on
  return run_report(db, kSql, frame(db, params));
}

// The hour is the first two characters of DO_Heure when both are ASCII
// digits: a numeric test would take "1." or "$1" for an hour.
sql::Rows _q_ventes_horaire(const SqlAccess& db, const Json& params) {
  // clang-format off
  static constexpr std::string_view kSql = R"(
    SELECT
      CONCAT(x.h, 'h')                                       AS tranche_horaire,
      CAST(x.h AS INT)                                       AS heure_num,
      COUNT(*)                                               AS nb_tickets,
      CAST(ISNULL(SUM(x.DO_TotalHT), 0) AS DECIMAL(38, 6))   AS ca_ht
    FROM (
      SELECT LEFT(LTRIM(d.DO_Heure), 2) AS h, d.DO_TotalHT
      FROM F_DOCENTETE d WITH (NOLOCK)
      WHERE d.CA_No > 0
        AND d.DO_Date >= {debut} AND d.DO_Date < DATEADD(DAY, 1, {fin})
        AND LEFT(LTRIM(d.DO_Heure), 2) LIKE '[0123456789][0123456789]') x
    GROUP BY x.h
    ORDER BY CAST(x.h AS INT))";
  // clang-format on
  return run_report(db, kSql, frame(db, params));
}

}  // namespace

void register_pos_reads(RouteTables& tables) {
  tables.add_reads({
      {"sage/performance_caissiers", _q_performance_caissiers},
      {"sage/ventes_horaire", _q_ventes_horaire},
      {"sage/fond_caisse", _q_fond_caisse},
      {"sage/caisses", _q_caisses},
      {"sage/caisse_caissiers", _q_caisse_caissiers},
      {"sage/afficheurs_caisse", _q_afficheurs_caisse},
      {"sage/claviers_caisse", _q_claviers_caisse},
      {"sage/scd_reglements", _q_scd_reglements},
      {"sage/scd_claviers", _q_scd_claviers},
      {"sage/scd_communication", _q_scd_communication},
      {"sage/scd_interrogation", _q_scd_interrogation},
      {"sage/clotures_caisse", _q_clotures_caisse},
      {"sage/tickets_jour", _q_tickets_jour},
  });
}

}  // namespace bridge::reads
