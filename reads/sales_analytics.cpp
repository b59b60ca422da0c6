#include "reads/sales_analytics.hpp"

#include "reads/report.hpp"
#include "reads/sales_figures.hpp"

#include <algorithm>

namespace bridge::reads {

namespace {

// clang-format off

// ---- Rankings over the period ----

sql::Rows _q_top_clients(const SqlAccess& db, const Json& params) {
  static constexpr std::string_view kSql = R"(
    SELECT TOP (20)
      e.DO_Tiers                AS code,
      c.CT_Intitule             AS client,
      ISNULL(c.CT_Ville, '')    AS ville,
      COUNT(*)                  AS nb_factures,
      SUM(e.DO_TotalHT)         AS total_ht,
      SUM(e.DO_TotalTTC)        AS total_ttc
    FROM F_DOCENTETE e WITH (NOLOCK)
    JOIN F_COMPTET c WITH (NOLOCK) ON c.CT_Num = e.DO_Tiers
    WHERE e.DO_Domaine = {vente} AND e.DO_Type IN ({factures})
      AND e.DO_Date >= {debut} AND e.DO_Date <= {fin}
    GROUP BY e.DO_Tiers, c.CT_Intitule, c.CT_Ville
    ORDER BY total_ht DESC, code)";
  return sql::rows(db, kSql, sales_slots(_date_params(db, params)));
}

sql::Rows _q_top_fournisseurs(const SqlAccess& db, const Json& params) {
  static constexpr std::string_view kSql = R"(
    SELECT TOP (20)
      e.DO_Tiers                AS code,
      c.CT_Intitule             AS fournisseur,
      COUNT(*)                  AS nb_factures,
      SUM(e.DO_TotalHT)         AS total_ht,
      SUM(e.DO_TotalTTC)        AS total_ttc
    FROM F_DOCENTETE e WITH (NOLOCK)
    JOIN F_COMPTET c WITH (NOLOCK) ON c.CT_Num = e.DO_Tiers
    WHERE e.DO_Domaine = {achat} AND e.DO_Type IN ({factures_achat})
      AND e.DO_Date >= {debut} AND e.DO_Date <= {fin}
    GROUP BY e.DO_Tiers, c.CT_Intitule
    ORDER BY total_ht DESC, code)";
  return sql::rows(db, kSql, sales_slots(_date_params(db, params)));
}

sql::Rows _q_top_articles(const SqlAccess& db, const Json& params) {
  static constexpr std::string_view kSql = R"(
    SELECT TOP (20)
      l.AR_Ref                        AS reference,
      l.AR_Ref                        AS AR_Ref,
      a.AR_Design                     AS designation,
      a.AR_Design                     AS AR_Design,
      ISNULL(f.FA_Intitule, '')       AS famille,
      COUNT(DISTINCT e.DO_Piece)      AS nb_ventes,
      SUM(l.DL_Qte)                   AS qte_vendue,
      SUM(l.DL_MontantHT)             AS total_ht,
      SUM(l.DL_MontantHT)             AS ca_ht,
      SUM(l.DL_MontantTTC)            AS total_ttc,
      SUM(l.DL_MontantTTC)            AS ca_ttc,
      SUM(l.DL_MontantTTC)            AS total
    FROM F_DOCLIGNE l WITH (NOLOCK)
    JOIN F_DOCENTETE e WITH (NOLOCK) ON e.DO_Piece = l.DO_Piece AND e.DO_Type = l.DO_Type
    JOIN F_ARTICLE a WITH (NOLOCK) ON a.AR_Ref = l.AR_Ref
    LEFT JOIN F_FAMILLE f WITH (NOLOCK) ON f.FA_CodeFamille = a.FA_CodeFamille
    WHERE e.DO_Domaine = {vente} AND e.DO_Type IN ({factures})
      AND e.DO_Date >= {debut} AND e.DO_Date <= {fin}
    GROUP BY l.AR_Ref, a.AR_Design, f.FA_Intitule
    ORDER BY ca_ht DESC, reference)";
  return sql::rows(db, kSql, sales_slots(_date_params(db, params)));
}

// ---- Revenue by period ----

// `nb_mois`, else `mois`, else 12; an unset value (absent, null, 0, "")
// passes to the next, a value that is not an integer fails the request.
std::int64_t months_back(const Json& params) {
  const Json& given_months = first_set({&member(params, "nb_mois"), &member(params, "mois")});
  if (given_months.is_null()) return 12;
  return std::clamp<std::int64_t>(read_int(given_months), 1, 36);
}

// From the first day of the month `mois` months before the reference month to
// the period end; the margin of the same invoices is summed apart, so the
// header totals count each invoice once.
sql::Rows _q_ca_mensuel(const SqlAccess& db, const Json& params) {
  const std::int64_t months = months_back(params);
  static constexpr std::string_view kSql = R"(
    WITH factures AS (
      SELECT e.DO_Piece, e.DO_Type, e.DO_Date, e.DO_TotalHT, e.DO_TotalTTC,
             YEAR(e.DO_Date) AS annee, MONTH(e.DO_Date) AS mois
      FROM F_DOCENTETE e WITH (NOLOCK)
      WHERE e.DO_Domaine = {vente} AND e.DO_Type IN ({factures})
        AND e.DO_Date >= DATEADD(MONTH, -{mois},
                                 DATEFROMPARTS(YEAR({reference}), MONTH({reference}), 1))
        AND e.DO_Date <= {fin}
    ),
    ca AS (
      SELECT annee, mois,
             DATENAME(MONTH, MIN(DO_Date))    AS nom_mois,
             COUNT(DISTINCT DO_Piece)         AS nb_factures,
             ISNULL(SUM(DO_TotalHT), 0)       AS total_ht,
             ISNULL(SUM(DO_TotalTTC), 0)      AS total_ttc
      FROM factures
      GROUP BY annee, mois
    ),
    marges AS (
      SELECT fa.annee, fa.mois, SUM(l.DL_MontantHT - {cout_court}) AS marge
      FROM factures fa
      JOIN F_DOCLIGNE l WITH (NOLOCK) ON l.DO_Piece = fa.DO_Piece AND l.DO_Type = fa.DO_Type
      LEFT JOIN F_ARTICLE a WITH (NOLOCK) ON a.AR_Ref = l.AR_Ref
      GROUP BY fa.annee, fa.mois
    )
    SELECT
      ca.annee,
      ca.mois,
      CONCAT(ca.annee, '-', RIGHT(CONCAT('0', ca.mois), 2))  AS periode,
      ca.nom_mois,
      ca.nb_factures,
      ca.total_ht,
      ca.total_ttc,
      CAST(ISNULL(m.marge, 0) AS DECIMAL(24, 6))             AS marge
    FROM ca
    LEFT JOIN marges m ON m.annee = ca.annee AND m.mois = ca.mois
    ORDER BY ca.annee, ca.mois)";
  return sql::rows(db, kSql,
                  sales_slots(_date_params(db, params),
                              {fragment("mois", fmt::format("{}", months))}));
}

sql::Rows _q_ca_cumule_ytd(const SqlAccess& db, const Json&) {
  static constexpr std::string_view kSql = R"(
    SELECT
      mois_num,
      mois,
      ISNULL(SUM(DO_TotalHT), 0)  AS ca_mois
    FROM (
      SELECT MONTH(e.DO_Date) AS mois_num, DATENAME(MONTH, e.DO_Date) AS mois, e.DO_TotalHT
      FROM F_DOCENTETE e WITH (NOLOCK)
      WHERE e.DO_Domaine = {vente} AND e.DO_Type IN ({factures})
        AND YEAR(e.DO_Date) = YEAR(GETDATE())
    ) f
    GROUP BY mois_num, mois
    ORDER BY mois_num)";
  return sql::rows(db, kSql, sales_slots());
}

sql::Rows _q_ca_trimestriel(const SqlAccess& db, const Json&) {
  static constexpr std::string_view kSql = R"(
    SELECT
      annee,
      CONCAT('T', trim_num)             AS trimestre,
      CAST(trim_num AS FLOAT)           AS trim_num,
      ISNULL(SUM(DO_TotalHT), 0)        AS ca_ht,
      ISNULL(SUM(DO_TotalTTC), 0)       AS ca_ttc,
      COUNT(*)                          AS nb_factures
    FROM (
      SELECT YEAR(e.DO_Date) AS annee, CAST(CEILING(MONTH(e.DO_Date) / 3.0) AS INT) AS trim_num,
             e.DO_TotalHT, e.DO_TotalTTC
      FROM F_DOCENTETE e WITH (NOLOCK)
      WHERE e.DO_Domaine = {vente} AND e.DO_Type IN ({factures})
        AND e.DO_Date >= DATEADD(YEAR, -2, GETDATE())
    ) f
    GROUP BY annee, trim_num
    ORDER BY annee DESC, trim_num DESC)";
  return sql::rows(db, kSql, sales_slots());
}

sql::Rows _q_panier_moyen(const SqlAccess& db, const Json&) {
  static constexpr std::string_view kSql = R"(
    SELECT
      annee,
      mois_num,
      CONCAT(nom_mois, ' ', annee)                                   AS mois,
      nb_factures,
      ca_ht,
      CAST(ROUND(ca_ht / nb_factures, 2) AS FLOAT)                   AS panier_moyen
    FROM (
      SELECT annee, mois_num, nom_mois, COUNT(*) AS nb_factures,
             ISNULL(SUM(DO_TotalHT), 0) AS ca_ht
      FROM (
        SELECT YEAR(e.DO_Date) AS annee, MONTH(e.DO_Date) AS mois_num,
               DATENAME(MONTH, e.DO_Date) AS nom_mois, e.DO_TotalHT
        FROM F_DOCENTETE e WITH (NOLOCK)
        WHERE e.DO_Domaine = {vente} AND e.DO_Type IN ({factures})
          AND e.DO_Date >= DATEADD(MONTH, -12, GETDATE())
      ) f
      GROUP BY annee, mois_num, nom_mois
    ) m
    ORDER BY annee DESC, mois_num DESC)";
  return sql::rows(db, kSql, sales_slots());
}

sql::Rows _q_ca_par_jour(const SqlAccess& db, const Json&) {
  static constexpr std::string_view kSql = R"(
    SELECT TOP (30)
      CONVERT(VARCHAR(10), jour, 103)   AS date,
      DATENAME(WEEKDAY, jour)           AS jour_semaine,
      nb_factures,
      ca_ht
    FROM (
      SELECT e.DO_Date AS jour, COUNT(*) AS nb_factures, ISNULL(SUM(e.DO_TotalHT), 0) AS ca_ht
      FROM F_DOCENTETE e WITH (NOLOCK)
      WHERE e.DO_Domaine = {vente} AND e.DO_Type IN ({factures})
        AND e.DO_Date >= DATEADD(DAY, -30, GETDATE())
      GROUP BY e.DO_Date
    ) j
    ORDER BY jour DESC)";
  return sql::rows(db, kSql, sales_slots());
}

sql::Rows _q_ca_compare(const SqlAccess& db, const Json&) {
  static constexpr std::string_view kSql = R"(
    SELECT
      mois_num,
      mois,
      ca_n,
      ca_n1,
      ca_n - ca_n1  AS ecart
    FROM (
      SELECT mois_num, mois,
             ISNULL(SUM(CASE WHEN annee = YEAR(GETDATE()) THEN DO_TotalHT ELSE 0 END), 0)
               AS ca_n,
             ISNULL(SUM(CASE WHEN annee = YEAR(GETDATE()) - 1 THEN DO_TotalHT ELSE 0 END), 0)
               AS ca_n1
      FROM (
        SELECT MONTH(e.DO_Date) AS mois_num, DATENAME(MONTH, e.DO_Date) AS mois,
               YEAR(e.DO_Date) AS annee, e.DO_TotalHT
        FROM F_DOCENTETE e WITH (NOLOCK)
        WHERE e.DO_Domaine = {vente} AND e.DO_Type IN ({factures})
          AND e.DO_Date >= DATEFROMPARTS(YEAR(GETDATE()) - 1, 1, 1)
      ) f
      GROUP BY mois_num, mois
    ) m
    ORDER BY mois_num)";
  return sql::rows(db, kSql, sales_slots());
}

sql::Rows _q_saisonnalite(const SqlAccess& db, const Json&) {
  static constexpr std::string_view kSql = R"(
    SELECT
      mois_num,
      mois,
      ISNULL(AVG(DO_TotalHT), 0)  AS ca_moyen,
      ISNULL(SUM(DO_TotalHT), 0)  AS ca_total,
      COUNT(*)                    AS nb_factures
    FROM (
      SELECT MONTH(e.DO_Date) AS mois_num, DATENAME(MONTH, e.DO_Date) AS mois, e.DO_TotalHT
      FROM F_DOCENTETE e WITH (NOLOCK)
      WHERE e.DO_Domaine = {vente} AND e.DO_Type IN ({factures})
        AND e.DO_Date >= DATEADD(YEAR, -3, GETDATE())
    ) f
    GROUP BY mois_num, mois
    ORDER BY mois_num)";
  return sql::rows(db, kSql, sales_slots());
}

// ---- Customer segments ----

// Ranks 1 to 5 are class A, 6 to 15 class B, the rest C; ties are ranked by
// account number so the split is stable.
sql::Rows _q_abc_clients(const SqlAccess& db, const Json&) {
  static constexpr std::string_view kSql = R"(
    WITH ca AS (
      SELECT c.CT_Num AS tiers, c.CT_Intitule AS nom,
             ISNULL(SUM(e.DO_TotalHT), 0) AS ca_total, COUNT(*) AS nb_factures
      FROM F_DOCENTETE e WITH (NOLOCK)
      JOIN F_COMPTET c WITH (NOLOCK) ON c.CT_Num = e.DO_Tiers
      WHERE e.DO_Domaine = {vente} AND e.DO_Type IN ({factures})
        AND e.DO_Date >= DATEADD(YEAR, -1, GETDATE())
      GROUP BY c.CT_Num, c.CT_Intitule
    ),
    rangs AS (
      SELECT tiers, nom, ca_total, nb_factures,
             ROW_NUMBER() OVER (ORDER BY ca_total DESC, tiers) AS rang
      FROM ca
    )
    SELECT TOP (50)
      tiers,
      nom,
      ca_total,
      nb_factures,
      CASE WHEN rang <= 5 THEN 'A' WHEN rang <= 15 THEN 'B' ELSE 'C' END  AS classe_abc
    FROM rangs
    ORDER BY rang)";
  return sql::rows(db, kSql, sales_slots());
}

// A customer who never bought counts as last seen five years ago.
sql::Rows _q_clients_dormants(const SqlAccess& db, const Json&) {
  static constexpr std::string_view kSql = R"(
    SELECT TOP (100)
      tiers,
      nom,
      derniere_commande,
      DATEDIFF(DAY, derniere_commande, GETDATE())  AS jours_inactivite
    FROM (
      SELECT c.CT_Num AS tiers, c.CT_Intitule AS nom,
             ISNULL(MAX(e.DO_Date), DATEADD(YEAR, -5, GETDATE())) AS derniere_commande
      FROM F_COMPTET c WITH (NOLOCK)
      LEFT JOIN F_DOCENTETE e WITH (NOLOCK)
        ON e.DO_Tiers = c.CT_Num AND e.DO_Domaine = {vente} AND e.DO_Type IN ({factures})
      WHERE c.CT_Type = {client}
      GROUP BY c.CT_Num, c.CT_Intitule
    ) d
    WHERE DATEDIFF(DAY, derniere_commande, GETDATE()) > 90
    ORDER BY jours_inactivite DESC, tiers)";
  return sql::rows(db, kSql, sales_slots());
}

sql::Rows _q_anciennete_clients(const SqlAccess& db, const Json&) {
  static constexpr std::string_view kSql = R"(
    SELECT TOP (100)
      tiers,
      nom,
      premiere_commande,
      DATEDIFF(MONTH, premiere_commande, GETDATE())  AS anciennete_mois,
      nb_factures,
      ca_total
    FROM (
      SELECT c.CT_Num AS tiers, c.CT_Intitule AS nom, MIN(e.DO_Date) AS premiere_commande,
             COUNT(*) AS nb_factures, ISNULL(SUM(e.DO_TotalHT), 0) AS ca_total
      FROM F_COMPTET c WITH (NOLOCK)
      JOIN F_DOCENTETE e WITH (NOLOCK)
        ON e.DO_Tiers = c.CT_Num AND e.DO_Domaine = {vente} AND e.DO_Type IN ({factures})
      WHERE c.CT_Type = {client}
      GROUP BY c.CT_Num, c.CT_Intitule
    ) a
    ORDER BY anciennete_mois DESC, tiers)";
  return sql::rows(db, kSql, sales_slots());
}

sql::Rows _q_frequence_achat(const SqlAccess& db, const Json&) {
  static constexpr std::string_view kSql = R"(
    SELECT TOP (100)
      tiers,
      nom,
      nb_commandes,
      CAST(ROUND(CAST(DATEDIFF(DAY, premiere, derniere) AS DECIMAL(18, 6))
                 / (nb_commandes - 1), 1) AS FLOAT)  AS intervalle_moyen_jours
    FROM (
      SELECT c.CT_Num AS tiers, c.CT_Intitule AS nom, COUNT(*) AS nb_commandes,
             MIN(e.DO_Date) AS premiere, MAX(e.DO_Date) AS derniere
      FROM F_COMPTET c WITH (NOLOCK)
      JOIN F_DOCENTETE e WITH (NOLOCK)
        ON e.DO_Tiers = c.CT_Num AND e.DO_Domaine = {vente} AND e.DO_Type IN ({factures})
      WHERE c.CT_Type = {client}
        AND e.DO_Date >= DATEADD(YEAR, -1, GETDATE())
      GROUP BY c.CT_Num, c.CT_Intitule
      HAVING COUNT(*) >= 2
    ) f
    ORDER BY nb_commandes DESC, tiers)";
  return sql::rows(db, kSql, sales_slots());
}

sql::Rows _q_fidelite_clients(const SqlAccess& db, const Json&) {
  static constexpr std::string_view kSql = R"(
    SELECT TOP (100)
      tiers,
      nom,
      nb_commandes_annee,
      ca_annee,
      CASE WHEN ca_annee >= 1000000 THEN 'VIP'
           WHEN ca_annee >= 500000 THEN N'Fidèle'
           WHEN ca_annee >= 100000 THEN N'Régulier'
           ELSE 'Occasionnel' END  AS segment
    FROM (
      SELECT c.CT_Num AS tiers, c.CT_Intitule AS nom, COUNT(*) AS nb_commandes_annee,
             ISNULL(SUM(e.DO_TotalHT), 0) AS ca_annee
      FROM F_COMPTET c WITH (NOLOCK)
      JOIN F_DOCENTETE e WITH (NOLOCK)
        ON e.DO_Tiers = c.CT_Num AND e.DO_Domaine = {vente} AND e.DO_Type IN ({factures})
      WHERE c.CT_Type = {client}
        AND e.DO_Date >= DATEADD(YEAR, -1, GETDATE())
      GROUP BY c.CT_Num, c.CT_Intitule
    ) f
    ORDER BY ca_annee DESC, tiers)";
  return sql::rows(db, kSql, sales_slots());
}

sql::Rows _q_perf_vendeurs(const SqlAccess& db, const Json&) {
  static constexpr std::string_view kSql = R"(
    SELECT TOP (50)
      tiers,
      nom,
      nb_factures,
      ca_ht,
      CAST(ROUND(ca_ht / nb_factures, 2) AS FLOAT)  AS panier_moyen,
      jours_actifs
    FROM (
      SELECT c.CT_Num AS tiers, c.CT_Intitule AS nom, COUNT(*) AS nb_factures,
             ISNULL(SUM(e.DO_TotalHT), 0) AS ca_ht, COUNT(DISTINCT e.DO_Date) AS jours_actifs
      FROM F_COMPTET c WITH (NOLOCK)
      JOIN F_DOCENTETE e WITH (NOLOCK)
        ON e.DO_Tiers = c.CT_Num AND e.DO_Domaine = {vente} AND e.DO_Type IN ({factures})
      WHERE c.CT_Type = {client}
        AND e.DO_Date >= DATEADD(YEAR, -1, GETDATE())
      GROUP BY c.CT_Num, c.CT_Intitule
    ) p
    ORDER BY ca_ht DESC, tiers)";
  return sql::rows(db, kSql, sales_slots());
}

// ---- Article rankings ----

sql::Rows _q_top_flop_articles(const SqlAccess& db, const Json&) {
  static constexpr std::string_view kSql = R"(
    SELECT TOP (50)
      a.AR_Ref                        AS reference,
      a.AR_Design                     AS designation,
      ISNULL(SUM(l.DL_Qte), 0)        AS qte_vendue,
      ISNULL(SUM(l.DL_MontantHT), 0)  AS ca_ht,
      'TOP'                           AS categorie
    FROM F_DOCLIGNE l WITH (NOLOCK)
    JOIN F_DOCENTETE e WITH (NOLOCK) ON e.DO_Piece = l.DO_Piece AND e.DO_Type = l.DO_Type
    JOIN F_ARTICLE a WITH (NOLOCK) ON a.AR_Ref = l.AR_Ref
    WHERE e.DO_Domaine = {vente} AND e.DO_Type IN ({factures})
      AND e.DO_Date >= DATEADD(YEAR, -1, GETDATE())
    GROUP BY a.AR_Ref, a.AR_Design
    ORDER BY ca_ht DESC, reference)";
  return sql::rows(db, kSql, sales_slots());
}

sql::Rows _q_abc_articles(const SqlAccess& db, const Json&) {
  static constexpr std::string_view kSql = R"(
    SELECT
      a.AR_Ref                        AS reference,
      a.AR_Design                     AS designation,
      ISNULL(SUM(l.DL_MontantHT), 0)  AS ca_ht,
      COUNT(*)                        AS nb_ventes
    FROM F_DOCLIGNE l WITH (NOLOCK)
    JOIN F_DOCENTETE e WITH (NOLOCK) ON e.DO_Piece = l.DO_Piece AND e.DO_Type = l.DO_Type
    JOIN F_ARTICLE a WITH (NOLOCK) ON a.AR_Ref = l.AR_Ref
    WHERE e.DO_Domaine = {vente} AND e.DO_Type IN ({factures})
      AND e.DO_Date >= DATEADD(YEAR, -1, GETDATE())
    GROUP BY a.AR_Ref, a.AR_Design
    ORDER BY ca_ht DESC, reference)";
  return sql::rows(db, kSql, sales_slots());
}

// ---- Quote pipeline ----

sql::Rows _q_pipeline_conversion(const SqlAccess& db, const Json&) {
  static constexpr std::string_view kSql = R"(
    SELECT
      CASE e.DO_Type WHEN {devis} THEN 'Devis' WHEN {commande} THEN 'Commande'
                     ELSE 'Facture' END   AS etape,
      e.DO_Type                           AS type_num,
      COUNT(*)                            AS nb_docs,
      ISNULL(SUM(e.DO_TotalHT), 0)        AS montant_ht
    FROM F_DOCENTETE e WITH (NOLOCK)
    WHERE e.DO_Domaine = {vente} AND e.DO_Type IN ({devis}, {commande}, {facture})
      AND e.DO_Date >= DATEADD(YEAR, -1, GETDATE())
    GROUP BY e.DO_Type
    ORDER BY type_num)";
  return sql::rows(db, kSql, sales_slots());
}

// One row per quote and invoice of the same customer dated from the quote's
// day up to three months after it.
sql::Rows _q_delai_conversion(const SqlAccess& db, const Json&) {
  static constexpr std::string_view kSql = R"(
    SELECT TOP (100)
      q.DO_Piece                              AS devis,
      CONVERT(VARCHAR(10), q.DO_Date, 103)    AS date_devis,
      CONVERT(VARCHAR(10), i.DO_Date, 103)    AS date_facture,
      DATEDIFF(DAY, q.DO_Date, i.DO_Date)     AS delai_jours,
      i.DO_TotalHT                            AS montant
    FROM F_DOCENTETE q WITH (NOLOCK)
    JOIN F_DOCENTETE i WITH (NOLOCK)
      ON i.DO_Domaine = {vente} AND i.DO_Type = {facture} AND i.DO_Tiers = q.DO_Tiers
     AND i.DO_Date >= q.DO_Date AND i.DO_Date <= DATEADD(MONTH, 3, q.DO_Date)
    WHERE q.DO_Domaine = {vente} AND q.DO_Type = {devis}
      AND q.DO_Date >= DATEADD(YEAR, -1, GETDATE())
    ORDER BY q.DO_Date DESC, q.DO_Piece, i.DO_Date, i.DO_Piece)";
  return sql::rows(db, kSql, sales_slots());
}

// A quote is lost when no order or invoice of its customer is dated on or
// after it: when its customer's latest one, if any, is older.
sql::Rows _q_devis_perdus(const SqlAccess& db, const Json&) {
  static constexpr std::string_view kSql = R"(
    SELECT TOP (100)
      q.DO_Piece                              AS piece,
      CONVERT(VARCHAR(10), q.DO_Date, 103)    AS date,
      q.DO_Tiers                              AS tiers,
      c.CT_Intitule                           AS nom,
      q.DO_TotalHT                            AS montant,
      DATEDIFF(DAY, q.DO_Date, GETDATE())     AS age_jours
    FROM F_DOCENTETE q WITH (NOLOCK)
    JOIN F_COMPTET c WITH (NOLOCK) ON c.CT_Num = q.DO_Tiers
    LEFT JOIN (
      SELECT s.DO_Tiers, MAX(s.DO_Date) AS derniere
      FROM F_DOCENTETE s WITH (NOLOCK)
      WHERE s.DO_Domaine = {vente} AND s.DO_Type IN ({commande}, {facture})
      GROUP BY s.DO_Tiers
    ) suite ON suite.DO_Tiers = q.DO_Tiers
    WHERE q.DO_Domaine = {vente} AND q.DO_Type = {devis}
      AND q.DO_Date < DATEADD(MONTH, -2, GETDATE())
      AND (suite.derniere IS NULL OR suite.derniere < q.DO_Date)
    ORDER BY q.DO_TotalHT DESC, q.DO_Piece)";
  return sql::rows(db, kSql, sales_slots());
}

// clang-format on

}  // namespace

void register_sales_analytics_reads(RouteTables& tables) {
  tables.add_reads({
      {"sage/top_clients", _q_top_clients},
      {"sage/top_fournisseurs", _q_top_fournisseurs},
      {"sage/top_articles", _q_top_articles},
      {"sage/ca_cumule_ytd", _q_ca_cumule_ytd},
      {"sage/ca_trimestriel", _q_ca_trimestriel},
      {"sage/panier_moyen", _q_panier_moyen},
      {"sage/ca_par_jour", _q_ca_par_jour},
      {"sage/abc_clients", _q_abc_clients},
      {"sage/clients_dormants", _q_clients_dormants},
      {"sage/anciennete_clients", _q_anciennete_clients},
      {"sage/frequence_achat", _q_frequence_achat},
      {"sage/fidelite_clients", _q_fidelite_clients},
      {"sage/top_flop_articles", _q_top_flop_articles},
      {"sage/abc_articles", _q_abc_articles},
      {"sage/pipeline_conversion", _q_pipeline_conversion},
      {"sage/delai_conversion", _q_delai_conversion},
      {"sage/devis_perdus", _q_devis_perdus},
      {"sage/perf_vendeurs", _q_perf_vendeurs},
      {"sage/saisonnalite", _q_saisonnalite},
      {"sage/ca_mensuel", _q_ca_mensuel},
      {"sage/ca_compare", _q_ca_compare},
  });
}

}  // namespace bridge::reads
