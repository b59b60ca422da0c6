/*
 * Computes revenue, cost and margin of sales invoices, grouped by customer, article, family,
 * document, date, period or collaborator. Typically an inner query sums the amounts and the outer
 * one derives margin and rate from those sums. Reports on the frame period take their bounds from
 * _date_params and use the short cost rule; those with their own period use own_period_slots and
 * the long rule. Reports needing both header totals and line costs first reduce the data to one
 * row per invoice, because joining a header to its lines repeats its total on each line.
 */
#include "reads/margin_reports.hpp"

#include "reads/report.hpp"
#include "reads/sales_figures.hpp"

#include <fmt/format.h>

namespace bridge::reads {

namespace {

using sql::SqlDate;

// clang-format off

// The sales invoices of the period, one row each in `par_facture` (grouped by
// the invoice) with the margin of its lines (short cost rule) beside its
// header totals: revenue summed over these rows counts each invoice once,
// however many lines it has. `lignes` keeps the articles of the lines.
constexpr std::string_view kFacturesMarges = R"(
    factures AS (
      SELECT e.DO_Piece, e.DO_Type, e.DO_Date, e.CO_NoCaissier, e.DO_TotalHT, e.DO_TotalTTC
      FROM F_DOCENTETE e WITH (NOLOCK)
      WHERE e.DO_Domaine = {vente} AND e.DO_Type IN ({factures})
        AND e.DO_Date >= {debut} AND e.DO_Date <= {fin}
    ),
    lignes AS (
      SELECT l.AR_Ref
      FROM factures fa
      JOIN F_DOCLIGNE l WITH (NOLOCK) ON l.DO_Piece = fa.DO_Piece AND l.DO_Type = fa.DO_Type
    ),
    par_facture AS (
      SELECT fa.DO_Piece, fa.DO_Type, fa.DO_Date, fa.CO_NoCaissier, fa.DO_TotalHT, fa.DO_TotalTTC,
             SUM(l.DL_MontantHT - {cout_court}) AS marge_ht, SUM(l.DL_Qte) AS quantite
      FROM factures fa
      LEFT JOIN F_DOCLIGNE l WITH (NOLOCK) ON l.DO_Piece = fa.DO_Piece AND l.DO_Type = fa.DO_Type
      LEFT JOIN F_ARTICLE a WITH (NOLOCK) ON a.AR_Ref = l.AR_Ref
      GROUP BY fa.DO_Piece, fa.DO_Type, fa.DO_Date, fa.CO_NoCaissier, fa.DO_TotalHT,
               fa.DO_TotalTTC
    ))";

// The collaborator kind: seller, cashier, buyer, else the job title.
constexpr std::string_view kSousType =
    "CASE WHEN co.CO_Vendeur = 1 THEN 'Vendeur' WHEN co.CO_Caissier = 1 THEN 'Caissier'"
    " WHEN co.CO_Acheteur = 1 THEN 'Acheteur' ELSE co.CO_Fonction END";

// clang-format on

// The period slots, the sales slots and {factures_marges} (the common table
// expressions above, to follow a WITH), then `extra`.
std::vector<Slot> invoice_margin_slots(const Period& period, std::vector<Slot> extra = {}) {
  // The order of steps matters: the text of kFacturesMarges contains {vente}, {factures}, {debut},
  // {fin} and {cout_court}, so the sales slots must exist before it is expanded. They also stay in
  // the list for the outer query, which may use them again, as _q_marge_total does with {debut}
  // and {fin}.
  std::vector<Slot> slots = sales_slots(period);
  // Expanding here yields finished SQL together with its parameters. The per-invoice step matters
  // for the figures: an invoice of 1000 with three lines would add 3000 to revenue if its header
  // were joined straight to them, but par_facture holds it once. An invoice without lines stays
  // there too, with a null margin that the reports turn into 0.
  sql::BoundSql ctes = sql::expand(kFacturesMarges, slots);
  // Text and parameters travel in one slot, so the dates used inside the table expressions are
  // bound wherever {factures_marges} is placed. The text carries no WITH of its own; the report
  // must write it.
  slots.push_back(Slot{"factures_marges", std::move(ctes.sql), std::move(ctes.params)});
  // Supplied to each report that comes through here, although only _q_ventes_collaborateur places
  // it.
  slots.push_back(fragment("sous_type", std::string(kSousType)));
  // Added after the expansion, so an extra slot can be used in the report's own text but not
  // inside the common table expressions.
  for (Slot& slot : extra) slots.push_back(std::move(slot));
  return slots;
}

// ---- Frame period, line margins ----

sql::Rows _q_marge_clients(const SqlAccess& db, const Json& params) {
  // clang-format off
  static constexpr std::string_view kSql = R"(
    SELECT TOP (50)
      tiers,
      nom,
      ca_ht,
      cout,
      ca_ht - cout                                                         AS marge,
      CASE WHEN ca_ht > 0 THEN CAST(ROUND((ca_ht - cout) * 100 / ca_ht, 2) AS FLOAT)
           ELSE 0 END                                                      AS taux_marge
    FROM (
      SELECT c.CT_Num AS tiers, c.CT_Intitule AS nom,
             CAST(ISNULL(SUM(l.DL_MontantHT), 0) AS DECIMAL(24, 6)) AS ca_ht,
             CAST(ISNULL(SUM({cout_court}), 0) AS DECIMAL(24, 6))   AS cout
      FROM F_DOCLIGNE l WITH (NOLOCK)
      JOIN F_DOCENTETE e WITH (NOLOCK) ON e.DO_Piece = l.DO_Piece AND e.DO_Type = l.DO_Type
      JOIN F_COMPTET c WITH (NOLOCK) ON c.CT_Num = e.DO_Tiers
      LEFT JOIN F_ARTICLE a WITH (NOLOCK) ON a.AR_Ref = l.AR_Ref
      WHERE e.DO_Domaine = {vente} AND e.DO_Type IN ({factures})
        AND e.DO_Date >= {debut} AND e.DO_Date <= {fin}
      GROUP BY c.CT_Num, c.CT_Intitule
    ) g
    ORDER BY marge DESC, tiers)";
  // clang-format on
  return sql::rows(db, kSql, sales_slots(_date_params(db, params)));
}

// Keeps the articles sold at a loss, the largest loss first, at most 100. The condition sits in
// the outer query because it needs the finished sums. The rate is computed for any revenue other
// than 0, where other reports ask for more than 0: revenue 80 and cost 100 give a margin of -20
// and a rate of -25. Revenue 0 with cost 10 is still listed, with margin -10 and rate 0. Lines
// whose article has no record are left out by the inner join.
sql::Rows _q_articles_marge_negative(const SqlAccess& db, const Json& params) {
  // clang-format off
  static constexpr std::string_view kSql = R"(
    SELECT TOP (100)
      reference,
      designation,
      ISNULL(famille, 'Sans famille')                                      AS famille,
      ca_ht,
      cout,
      ca_ht - cout                                                         AS marge,
      ca_ht - cout                                                         AS marge_ht,
      CASE WHEN ca_ht <> 0 THEN CAST(ROUND((ca_ht - cout) * 100 / ca_ht, 2) AS FLOAT)
           ELSE 0 END                                                      AS taux_marge
    FROM (
      SELECT a.AR_Ref AS reference, a.AR_Design AS designation, f.FA_Intitule AS famille,
             CAST(ISNULL(SUM(l.DL_MontantHT), 0) AS DECIMAL(24, 6)) AS ca_ht,
             CAST(ISNULL(SUM({cout_court}), 0) AS DECIMAL(24, 6))   AS cout
      FROM F_DOCLIGNE l WITH (NOLOCK)
      JOIN F_DOCENTETE e WITH (NOLOCK) ON e.DO_Piece = l.DO_Piece AND e.DO_Type = l.DO_Type
      JOIN F_ARTICLE a WITH (NOLOCK) ON a.AR_Ref = l.AR_Ref
      LEFT JOIN F_FAMILLE f WITH (NOLOCK) ON f.FA_CodeFamille = a.FA_CodeFamille
      WHERE e.DO_Domaine = {vente} AND e.DO_Type IN ({factures})
        AND e.DO_Date >= {debut} AND e.DO_Date <= {fin}
      GROUP BY a.AR_Ref, a.AR_Design, f.FA_Intitule
    ) g
    WHERE ca_ht - cout < 0
    ORDER BY marge, reference)";
  // clang-format on
  return sql::rows(db, kSql, sales_slots(_date_params(db, params)));
}

// The grouping is by article family: the column `commercial` holds the family code and `famille`
// its title. Articles whose family is not found share one group, shown as 'SANS' and 'Sans
// famille'. An invoice with lines in two families counts once in each, so adding up nb_factures
// over the rows can exceed the real number of invoices. Revenue and cost come from the lines and
// have no such overlap.
sql::Rows _q_rentabilite_commercial(const SqlAccess& db, const Json& params) {
  // clang-format off
  static constexpr std::string_view kSql = R"(
    SELECT TOP (50)
      ISNULL(famille, 'Sans famille')                                      AS famille,
      ISNULL(code, 'SANS')                                                 AS commercial,
      nb_factures,
      ca_ht,
      cout,
      ca_ht - cout                                                         AS marge,
      ca_ht - cout                                                         AS marge_ht,
      CASE WHEN ca_ht > 0 THEN CAST(ROUND((ca_ht - cout) * 100 / ca_ht, 2) AS FLOAT)
           ELSE 0 END                                                      AS taux_marge
    FROM (
      SELECT f.FA_Intitule AS famille, f.FA_CodeFamille AS code,
             COUNT(DISTINCT e.DO_Piece)                              AS nb_factures,
             CAST(ISNULL(SUM(l.DL_MontantHT), 0) AS DECIMAL(24, 6)) AS ca_ht,
             CAST(ISNULL(SUM({cout_court}), 0) AS DECIMAL(24, 6))   AS cout
      FROM F_DOCLIGNE l WITH (NOLOCK)
      JOIN F_DOCENTETE e WITH (NOLOCK) ON e.DO_Piece = l.DO_Piece AND e.DO_Type = l.DO_Type
      JOIN F_ARTICLE a WITH (NOLOCK) ON a.AR_Ref = l.AR_Ref
      LEFT JOIN F_FAMILLE f WITH (NOLOCK) ON f.FA_CodeFamille = a.FA_CodeFamille
      WHERE e.DO_Domaine = {vente} AND e.DO_Type IN ({factures})
        AND e.DO_Date >= {debut} AND e.DO_Date <= {fin}
      GROUP BY f.FA_Intitule, f.FA_CodeFamille
    ) g
    ORDER BY marge DESC, commercial)";
  // clang-format on
  return sql::rows(db, kSql, sales_slots(_date_params(db, params)));
}

// ---- Own period, long cost rule ----

// An own-period bound: the default when the key is absent, null or empty;
// otherwise a YYYY-MM-DD calendar date, or the request fails.
SqlDate own_bound(const Json& params, std::string_view key, std::string_view fallback) {
  const Json& given_value = member(params, key);
  // The fallback is dereferenced unchecked, so callers must pass a valid YYYY-MM-DD constant; an
  // invalid one would be undefined behaviour, not an error message.
  if (!given(given_value)) return *SqlDate::parse(fallback);
  const std::string text = trim(to_text(given_value));
  const auto date = SqlDate::parse(text);
  // A date that cannot be read is an error, not a reason to use the default: falling back would
  // quietly widen the report to years of invoices and return plausible but wrong figures. The
  // message names the key and the text received.
  if (!date) {
    throw BridgeError(
        fmt::format("Date invalide pour {} : « {} » (attendu AAAA-MM-JJ)", key, text));
  }
  return *date;
}

// {du} and {au}: from the start day to the end day inclusive, whatever the
// time part of DO_Date; {top}: the first `limit` rows.
std::vector<Slot> own_period_slots(const Json& params, std::string_view fin_par_defaut) {
  // The end bound is moved one day forward and must be compared with a strict `<`. With date_fin
  // 2024-03-31 the condition is DO_Date < 2024-04-01, which keeps an invoice stamped 2024-03-31
  // 15:20 and excludes one of 1 April at midnight. Using `<=` with {au} would let that one in. The
  // frame reports differ: they compare with {fin} directly and inclusively. A start after the end
  // simply matches no invoice.
  return sales_slots({
      value("du", own_bound(params, "date_debut", "2000-01-01")),
      value("au", own_bound(params, "date_fin", fin_par_defaut), "DATEADD(DAY, 1, ?)"),
      Page::first_of(params).top(),
  });
}

// Each amount is summed once in the inner query, and the outer one only combines the sums, so the
// columns of a row always agree. Revenue 100 before tax and 120 with tax, costs 70 and 84, give
// tva 20, marge_ht 30, marge_ttc 36 and a rate of 30. The margin with tax therefore needs its own
// cost sum, {cout_long_ttc}. Cost and margin before tax each appear under two names with the same
// value. Revenue of 0 or less gives rate 0, which also avoids a division by zero.
sql::Rows _q_marge_par_article(const SqlAccess& db, const Json& params) {
  // clang-format off
  static constexpr std::string_view kSql = R"(
    SELECT {top}
      reference,
      designation,
      ISNULL(famille, 'Sans famille')                                      AS famille,
      ISNULL(code_famille, 'SANS')                                         AS code_famille,
      qte_vendue,
      ca_ttc,
      ca_ht,
      ca_ttc - ca_ht                                                       AS tva,
      cout                                                                 AS prix_revient_ht,
      cout                                                                 AS cout_revient,
      ca_ht - cout                                                         AS marge_ht,
      ca_ttc - cout_ttc                                                    AS marge_ttc,
      ca_ht - cout                                                         AS marge,
      CASE WHEN ca_ht > 0 THEN CAST(ROUND((ca_ht - cout) * 100 / ca_ht, 2) AS FLOAT)
           ELSE 0 END                                                      AS taux_marge
    FROM (
      SELECT l.AR_Ref AS reference, a.AR_Design AS designation,
             f.FA_Intitule AS famille, f.FA_CodeFamille AS code_famille,
             CAST(ISNULL(SUM(l.DL_Qte), 0) AS DECIMAL(24, 6))          AS qte_vendue,
             CAST(ISNULL(SUM(l.DL_MontantTTC), 0) AS DECIMAL(24, 6))   AS ca_ttc,
             CAST(ISNULL(SUM(l.DL_MontantHT), 0) AS DECIMAL(24, 6))    AS ca_ht,
             CAST(ISNULL(SUM({cout_long}), 0) AS DECIMAL(24, 6))       AS cout,
             CAST(ISNULL(SUM({cout_long_ttc}), 0) AS DECIMAL(24, 6))   AS cout_ttc
      FROM F_DOCLIGNE l WITH (NOLOCK)
      JOIN F_DOCENTETE e WITH (NOLOCK) ON e.DO_Piece = l.DO_Piece AND e.DO_Type = l.DO_Type
      JOIN F_ARTICLE a WITH (NOLOCK) ON a.AR_Ref = l.AR_Ref
      LEFT JOIN F_FAMILLE f WITH (NOLOCK) ON f.FA_CodeFamille = a.FA_CodeFamille
      WHERE e.DO_Domaine = {vente} AND e.DO_Type IN ({factures})
        AND e.DO_Date >= {du} AND e.DO_Date < {au}
      GROUP BY l.AR_Ref, a.AR_Design, f.FA_Intitule, f.FA_CodeFamille
    ) g
    ORDER BY marge_ht DESC, reference)";
  // clang-format on
  return sql::rows(db, kSql, own_period_slots(params, "2049-12-31"));
}

// Here `famille` is the family code and `libelle` its title, whereas _q_marge_par_article uses
// `famille` for the title. The final sort refers to the output column, so equal margins are
// ordered by code. The family is reached through the article record, so past sales count under the
// family the article has now, not the one it had when sold.
sql::Rows _q_marge_par_famille(const SqlAccess& db, const Json& params) {
  // clang-format off
  static constexpr std::string_view kSql = R"(
    SELECT {top}
      ISNULL(code_famille, 'SANS')                                         AS famille,
      ISNULL(famille, 'Sans famille')                                      AS libelle,
      ca_ttc,
      ca_ht,
      ca_ttc - ca_ht                                                       AS tva,
      cout                                                                 AS prix_revient_ht,
      cout                                                                 AS cout_revient,
      ca_ht - cout                                                         AS marge_ht,
      ca_ttc - cout_ttc                                                    AS marge_ttc,
      ca_ht - cout                                                         AS marge,
      CASE WHEN ca_ht > 0 THEN CAST(ROUND((ca_ht - cout) * 100 / ca_ht, 2) AS FLOAT)
           ELSE 0 END                                                      AS taux_marge
    FROM (
      SELECT f.FA_CodeFamille AS code_famille, f.FA_Intitule AS famille,
             CAST(ISNULL(SUM(l.DL_MontantTTC), 0) AS DECIMAL(24, 6))   AS ca_ttc,
             CAST(ISNULL(SUM(l.DL_MontantHT), 0) AS DECIMAL(24, 6))    AS ca_ht,
             CAST(ISNULL(SUM({cout_long}), 0) AS DECIMAL(24, 6))       AS cout,
             CAST(ISNULL(SUM({cout_long_ttc}), 0) AS DECIMAL(24, 6))   AS cout_ttc
      FROM F_DOCLIGNE l WITH (NOLOCK)
      JOIN F_DOCENTETE e WITH (NOLOCK) ON e.DO_Piece = l.DO_Piece AND e.DO_Type = l.DO_Type
      JOIN F_ARTICLE a WITH (NOLOCK) ON a.AR_Ref = l.AR_Ref
      LEFT JOIN F_FAMILLE f WITH (NOLOCK) ON f.FA_CodeFamille = a.FA_CodeFamille
      WHERE e.DO_Domaine = {vente} AND e.DO_Type IN ({factures})
        AND e.DO_Date >= {du} AND e.DO_Date < {au}
      GROUP BY f.FA_CodeFamille, f.FA_Intitule
    ) g
    ORDER BY marge_ht DESC, famille)";
  // clang-format on
  return sql::rows(db, kSql, own_period_slots(params, "2049-12-31"));
}

// Revenue is the header's; the costs are its lines'. Only invoices are read,
// and both invoice types are labelled "Facture" (5 would be a credit note).
sql::Rows _q_marge_par_document(const SqlAccess& db, const Json& params) {
  // clang-format off
  static constexpr std::string_view kSql = R"(
    SELECT {top}
      piece,
      CONVERT(VARCHAR(10), jour, 103)                                      AS date,
      tiers,
      nom_tiers,
      CASE WHEN type_doc = {avoir} THEN 'Avoir' ELSE 'Facture' END         AS type_libelle,
      ca_ht,
      ca_ttc,
      ca_ttc - ca_ht                                                       AS tva,
      cout                                                                 AS prix_revient_ht,
      cout                                                                 AS cout_revient,
      ca_ht - cout                                                         AS marge_ht,
      ca_ttc - cout_ttc                                                    AS marge_ttc,
      ca_ht - cout                                                         AS marge,
      CASE WHEN ca_ht <> 0 THEN CAST(ROUND((ca_ht - cout) * 100 / ca_ht, 2) AS FLOAT)
           ELSE 0 END                                                      AS taux_marge
    FROM (
      SELECT e.DO_Piece AS piece, e.DO_Date AS jour, e.DO_Tiers AS tiers,
             ISNULL(c.CT_Intitule, e.DO_Tiers) AS nom_tiers, e.DO_Type AS type_doc,
             CAST(ISNULL(e.DO_TotalHT, 0) AS DECIMAL(24, 6))            AS ca_ht,
             CAST(ISNULL(e.DO_TotalTTC, 0) AS DECIMAL(24, 6))           AS ca_ttc,
             CAST(ISNULL(SUM({cout_long}), 0) AS DECIMAL(24, 6))        AS cout,
             CAST(ISNULL(SUM({cout_long_ttc}), 0) AS DECIMAL(24, 6))    AS cout_ttc
      FROM F_DOCENTETE e WITH (NOLOCK)
      JOIN F_DOCLIGNE l WITH (NOLOCK) ON l.DO_Piece = e.DO_Piece AND l.DO_Type = e.DO_Type
      LEFT JOIN F_ARTICLE a WITH (NOLOCK) ON a.AR_Ref = l.AR_Ref
      LEFT JOIN F_COMPTET c WITH (NOLOCK) ON c.CT_Num = e.DO_Tiers
      WHERE e.DO_Domaine = {vente} AND e.DO_Type IN ({factures})
        AND e.DO_Date >= {du} AND e.DO_Date < {au}
      GROUP BY e.DO_Piece, e.DO_Type, e.DO_Date, e.DO_Tiers, c.CT_Intitule,
               e.DO_TotalHT, e.DO_TotalTTC
    ) d
    ORDER BY jour DESC, piece DESC)";
  // clang-format on
  return sql::rows(db, kSql, own_period_slots(params, "2099-12-31"));
}

// ---- Frame period, invoice revenue counted once ----

sql::Rows _q_marge_par_date(const SqlAccess& db, const Json& params) {
  // clang-format off
  static constexpr std::string_view kSql = R"(
    WITH {factures_marges}
    SELECT
      CONVERT(VARCHAR(10), jour, 103)                                      AS date,
      jour                                                                 AS date_iso,
      nb_factures,
      ca_ht,
      marge_ht,
      CASE WHEN ca_ht > 0 THEN CAST(ROUND(marge_ht * 100 / ca_ht, 2) AS FLOAT)
           ELSE 0 END                                                      AS taux_marge_pct
    FROM (
      SELECT DO_Date AS jour, COUNT(DISTINCT DO_Piece) AS nb_factures,
             CAST(ISNULL(SUM(DO_TotalHT), 0) AS DECIMAL(24, 6))  AS ca_ht,
             CAST(ISNULL(SUM(marge_ht), 0) AS DECIMAL(24, 6))    AS marge_ht
      FROM par_facture
      GROUP BY DO_Date
    ) j
    ORDER BY jour DESC)";
  // clang-format on
  return sql::rows(db, kSql, invoice_margin_slots(_date_params(db, params)));
}

// The grouping label of each `periode_type` (exact values; anything else is
// the month).
std::string_view period_label(const Json& params) {
  // The request only selects one of four fixed expressions; its own text never enters the SQL.
  // Each expression must rely on DO_Date alone, unqualified, because it is placed in a select that
  // reads from par_facture.
  const std::string kind = to_text(member(params, "periode_type"));
  // Weeks are counted from 1 January, not by the ISO rule, and the day they start on follows the
  // session's DATEFIRST setting. A week across New Year is split in two: 30 December 2024 gives
  // "2024-S53" and 1 January 2025 gives "2025-S1".
  if (kind == "semaine") return "CONCAT(YEAR(DO_Date), '-S', DATEPART(WEEK, DO_Date))";
  // 10 May 2024 gives "Q2-2024".
  if (kind == "trimestre") return "CONCAT('Q', DATEPART(QUARTER, DO_Date), '-', YEAR(DO_Date))";
  if (kind == "annee") return "CAST(YEAR(DO_Date) AS VARCHAR(4))";
  // The zero is put in front and the last two characters kept: month 3 becomes '03', month 12 goes
  // through '012' to '12'. The padding makes text order match date order, which the descending
  // sort on the label needs.
  return "CONCAT(YEAR(DO_Date), '-', RIGHT(CONCAT('0', MONTH(DO_Date)), 2))";
}

// The label is computed in the innermost select so that the grouping can refer to it by name
// instead of repeating the expression. Two invoices of March 2024, 1000 with margin 300 and 500
// with margin 50, give one row "2024-03": 2 invoices, revenue 1500, margin 350, rate 23.33. A
// period without invoices has no row. The rows are sorted on the label as text, so the form chosen
// in period_label also decides their order.
sql::Rows _q_marge_par_periode(const SqlAccess& db, const Json& params) {
  // clang-format off
  static constexpr std::string_view kSql = R"(
    WITH {factures_marges}
    SELECT
      periode,
      nb_factures,
      ca_ht,
      marge_ht,
      CASE WHEN ca_ht > 0 THEN CAST(ROUND(marge_ht * 100 / ca_ht, 2) AS FLOAT)
           ELSE 0 END                                                      AS taux_marge_pct
    FROM (
      SELECT periode, COUNT(DISTINCT DO_Piece) AS nb_factures,
             CAST(ISNULL(SUM(DO_TotalHT), 0) AS DECIMAL(24, 6))  AS ca_ht,
             CAST(ISNULL(SUM(marge_ht), 0) AS DECIMAL(24, 6))    AS marge_ht
      FROM (SELECT {periode} AS periode, DO_Piece, DO_TotalHT, marge_ht FROM par_facture) pf
      GROUP BY periode
    ) p
    ORDER BY periode DESC)";
  // clang-format on
  return sql::rows(db, kSql,
                   invoice_margin_slots(_date_params(db, params),
                                        {fragment("periode", std::string(period_label(params)))}));
}

// Figures come from the lines, with the short cost rule, so the margin of an article can differ
// from that of _q_marge_par_article for the same days. prix_moyen_ht averages the unit prices of
// the lines without weighing them by quantity: 1 unit at 10 and 9 units at 20 give 15, while
// revenue divided by quantity would be 19. A family that is not found stays null here rather than
// getting a substitute label. There is no TOP, so each article sold in the period returns a row.
sql::Rows _q_marge_par_article_historique(const SqlAccess& db, const Json& params) {
  // clang-format off
  static constexpr std::string_view kSql = R"(
    SELECT
      reference,
      designation,
      famille,
      nb_factures,
      quantite_vendue,
      ca_ht,
      cout_revient,
      ca_ht - cout_revient                                                 AS marge_ht,
      CASE WHEN ca_ht > 0 THEN CAST(ROUND((ca_ht - cout_revient) * 100 / ca_ht, 2) AS FLOAT)
           ELSE 0 END                                                      AS taux_marge_pct,
      prix_moyen_ht
    FROM (
      SELECT a.AR_Ref AS reference, a.AR_Design AS designation, f.FA_Intitule AS famille,
             COUNT(DISTINCT e.DO_Piece)                                 AS nb_factures,
             CAST(ISNULL(SUM(l.DL_Qte), 0) AS DECIMAL(24, 6))          AS quantite_vendue,
             CAST(ISNULL(SUM(l.DL_MontantHT), 0) AS DECIMAL(24, 6))    AS ca_ht,
             CAST(ISNULL(SUM({cout_court}), 0) AS DECIMAL(24, 6))      AS cout_revient,
             CAST(AVG(l.DL_PrixUnitaire) AS DECIMAL(24, 6))            AS prix_moyen_ht
      FROM F_DOCLIGNE l WITH (NOLOCK)
      JOIN F_DOCENTETE e WITH (NOLOCK) ON e.DO_Piece = l.DO_Piece AND e.DO_Type = l.DO_Type
      JOIN F_ARTICLE a WITH (NOLOCK) ON a.AR_Ref = l.AR_Ref
      LEFT JOIN F_FAMILLE f WITH (NOLOCK) ON f.FA_CodeFamille = a.FA_CodeFamille
      WHERE e.DO_Domaine = {vente} AND e.DO_Type IN ({factures})
        AND e.DO_Date >= {debut} AND e.DO_Date <= {fin}
      GROUP BY a.AR_Ref, a.AR_Design, f.FA_Intitule
    ) g
    ORDER BY marge_ht DESC, reference)";
  // clang-format on
  return sql::rows(db, kSql, sales_slots(_date_params(db, params)));
}

// Always one row: the aggregates over no invoice are zeros.
sql::Rows _q_marge_total(const SqlAccess& db, const Json& params) {
  // clang-format off
  static constexpr std::string_view kSql = R"(
    WITH {factures_marges}
    SELECT
      t.nb_factures,
      t.ca_ht,
      t.ca_ttc,
      t.marge_ht,
      CASE WHEN t.ca_ht > 0 THEN CAST(ROUND(t.marge_ht * 100 / t.ca_ht, 2) AS FLOAT)
           ELSE 0 END                                                      AS taux_marge_pct,
      t.quantite_totale,
      n.nb_articles,
      DATEDIFF(DAY, {debut}, {fin}) + 1                                    AS nb_jours
    FROM (
      SELECT COUNT(DISTINCT DO_Piece)                                 AS nb_factures,
             CAST(ISNULL(SUM(DO_TotalHT), 0) AS DECIMAL(24, 6))      AS ca_ht,
             CAST(ISNULL(SUM(DO_TotalTTC), 0) AS DECIMAL(24, 6))     AS ca_ttc,
             CAST(ISNULL(SUM(marge_ht), 0) AS DECIMAL(24, 6))        AS marge_ht,
             CAST(ISNULL(SUM(quantite), 0) AS DECIMAL(24, 6))        AS quantite_totale
      FROM par_facture
    ) t
    JOIN (SELECT COUNT(DISTINCT AR_Ref) AS nb_articles FROM lignes) n ON 1 = 1)";
  // clang-format on
  return sql::rows(db, kSql, invoice_margin_slots(_date_params(db, params)));
}

// ---- Collaborators (the cashier of each invoice) ----

sql::Rows _q_ventes_collaborateur(const SqlAccess& db, const Json& params) {
  // clang-format off
  static constexpr std::string_view kSql = R"(
    WITH {factures_marges}
    SELECT
      id,
      nom,
      prenom,
      sous_type,
      nb_factures,
      ca_ht,
      ca_ttc,
      marge_ht,
      CASE WHEN ca_ht > 0 THEN CAST(ROUND(marge_ht * 100 / ca_ht, 2) AS FLOAT)
           ELSE 0 END                                                      AS taux_marge_pct
    FROM (
      SELECT co.CO_No AS id, co.CO_Nom AS nom, co.CO_Prenom AS prenom, {sous_type} AS sous_type,
             COUNT(DISTINCT pf.DO_Piece)                                AS nb_factures,
             CAST(ISNULL(SUM(pf.DO_TotalHT), 0) AS DECIMAL(24, 6))     AS ca_ht,
             CAST(ISNULL(SUM(pf.DO_TotalTTC), 0) AS DECIMAL(24, 6))    AS ca_ttc,
             CAST(ISNULL(SUM(pf.marge_ht), 0) AS DECIMAL(24, 6))       AS marge_ht
      FROM F_COLLABORATEUR co WITH (NOLOCK)
      JOIN par_facture pf ON pf.CO_NoCaissier = co.CO_No
      GROUP BY co.CO_No, co.CO_Nom, co.CO_Prenom, co.CO_Vendeur, co.CO_Caissier,
               co.CO_Acheteur, co.CO_Fonction
    ) v
    ORDER BY ca_ht DESC, id)";
  // clang-format on
  return sql::rows(db, kSql, invoice_margin_slots(_date_params(db, params)));
}

sql::Rows _q_ristournes_collaborateur(const SqlAccess& db, const Json& params) {
  // clang-format off
  static constexpr std::string_view kSql = R"(
    SELECT
      id,
      nom,
      prenom,
      sous_type,
      ca_ht,
      CAST(CASE WHEN ca_ht >= 1000000 THEN ca_ht * 0.03
                WHEN ca_ht >= 500000 THEN ca_ht * 0.02
                WHEN ca_ht >= 100000 THEN ca_ht * 0.01
                ELSE 0 END AS DECIMAL(24, 6))                              AS ristourne_ht,
      CAST(CASE WHEN ca_ht >= 1000000 THEN 3.0
                WHEN ca_ht >= 500000 THEN 2.0
                WHEN ca_ht >= 100000 THEN 1.0
                ELSE 0 END AS FLOAT)                                       AS taux_ristourne_pct
    FROM (
      SELECT co.CO_No AS id, co.CO_Nom AS nom, co.CO_Prenom AS prenom, {sous_type} AS sous_type,
             CAST(ISNULL(SUM(e.DO_TotalHT), 0) AS DECIMAL(24, 6)) AS ca_ht
      FROM F_COLLABORATEUR co WITH (NOLOCK)
      JOIN F_DOCENTETE e WITH (NOLOCK) ON e.CO_NoCaissier = co.CO_No
      WHERE e.DO_Domaine = {vente} AND e.DO_Type IN ({factures})
        AND e.DO_Date >= {debut} AND e.DO_Date <= {fin}
      GROUP BY co.CO_No, co.CO_Nom, co.CO_Prenom, co.CO_Vendeur, co.CO_Caissier,
               co.CO_Acheteur, co.CO_Fonction
    ) r
    WHERE ca_ht > 0
    ORDER BY ca_ht DESC, id)";
  // clang-format on
  return sql::rows(
      db, kSql,
      sales_slots(_date_params(db, params), {fragment("sous_type", std::string(kSousType))}));
}

}  // namespace

// The handlers are local to this translation unit, so a report can be reached only through its
// entry here. None registers a count function: a result is complete as returned, apart from the
// fixed TOP or the requested limit some reports apply.
void register_margin_reads(RouteTables& tables) {
  tables.add_reads({
      {"sage/marge_clients", _q_marge_clients},
      {"sage/articles_marge_negative", _q_articles_marge_negative},
      {"sage/rentabilite_commercial", _q_rentabilite_commercial},
      {"sage/marge_par_article", _q_marge_par_article},
      {"sage/marge_par_famille", _q_marge_par_famille},
      {"sage/marge_par_document", _q_marge_par_document},
      {"sage/ventes_collaborateur", _q_ventes_collaborateur},
      {"sage/ristournes_collaborateur", _q_ristournes_collaborateur},
      {"sage/marge_par_date", _q_marge_par_date},
      {"sage/marge_par_periode", _q_marge_par_periode},
      {"sage/marge_par_article_historique", _q_marge_par_article_historique},
      {"sage/marge_total", _q_marge_total},
  });
}

}  // namespace bridge::reads
