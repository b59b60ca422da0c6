#include "reads/stock_reports.hpp"

#include "reads/report.hpp"
#include "reads/report_fragments.hpp"

#include <fmt/format.h>

namespace bridge::reads {

namespace {

namespace frag = fragments;

// Well below the 2100 parameters a statement may carry.
constexpr std::size_t kMaxListItems = 1000;

// A text parameter that is not text fails the request.
std::optional<std::string> text_only(const Json& params, std::string_view key) {
  const Json& value = member(params, key);
  if (!given(value)) return std::nullopt;
  if (!value.is_string())
    throw BridgeError(fmt::format("Paramètre {} invalide: texte attendu", key));
  return value.get<std::string>();
}

std::vector<SqlParam> as_params(const std::vector<std::string>& items) {
  return {items.begin(), items.end()};
}

// One row per stock row that holds something (negative stock included).
sql::Rows _q_stock(const SqlAccess& db, const Json& params) {
  const Page page = Page::from(params, /*clamp_offset=*/true);
  Filter filter;
  filter.add("s.AS_QteSto <> 0");
  if (auto search = text_only(params, "search")) {
    const std::string pattern = "%" + *search + "%";
    filter.add("(a.AR_Ref LIKE ? OR a.AR_Design LIKE ?)", {pattern, pattern});
  }
  const auto references =
      frag::text_list(member(params, "references"), "references", kMaxListItems);
  if (!references.empty()) filter.in("a.AR_Ref", as_params(references));
  // Depot numbers compare as their decimal text: "01" is not depot 1.
  const auto depots = frag::text_list(member(params, "depots"), "depots", kMaxListItems);
  if (!depots.empty()) filter.in("CAST(s.DE_No AS VARCHAR(12))", as_params(depots));
  static constexpr std::string_view kSql = R"(
    SELECT {top}
      a.AR_Ref                     AS reference,
      a.AR_Design                  AS designation,
      ISNULL(f.FA_Intitule, '')    AS famille,
      d.DE_Intitule                AS depot,
      s.AS_QteSto                  AS quantite,
      a.AR_PrixAch                 AS prix_achat,
      a.AR_PrixVen                 AS prix_vente,
      {valeur_stock}               AS valeur_achat,
      s.AS_QteSto * a.AR_PrixVen   AS valeur_vente
    FROM F_ARTSTOCK s WITH (NOLOCK)
    INNER JOIN F_ARTICLE a WITH (NOLOCK) ON a.AR_Ref = s.AR_Ref
    LEFT JOIN F_FAMILLE f WITH (NOLOCK) ON f.FA_CodeFamille = a.FA_CodeFamille
    LEFT JOIN F_DEPOT d WITH (NOLOCK) ON d.DE_No = s.DE_No
    {where}
    ORDER BY a.AR_Ref, s.DE_No
    {fetch})";
  return page.rows(db, kSql, filter, {fragment("valeur_stock", std::string(frag::kStockValue))});
}

// Stock-tracked articles at or below their minimum, per depot; an article
// without a stock row counts as 0 in stock with a minimum of 0.
sql::Rows _q_alertes_rupture(const SqlAccess& db, const Json&) {
  static constexpr std::string_view kSql = R"(
    SELECT TOP (200)
      a.AR_Ref                      AS reference,
      a.AR_Design                   AS designation,
      ISNULL(f.FA_Intitule, '')     AS famille,
      ISNULL(s.AS_QteSto, 0)        AS stock,
      ISNULL(s.AS_QteMini, 0)       AS seuil,
      CASE WHEN ISNULL(s.AS_QteSto, 0) = 0 THEN 'Rupture' ELSE 'Critique' END AS statut
    FROM F_ARTICLE a WITH (NOLOCK)
    LEFT JOIN F_ARTSTOCK s WITH (NOLOCK) ON s.AR_Ref = a.AR_Ref
    LEFT JOIN F_FAMILLE f WITH (NOLOCK) ON f.FA_CodeFamille = a.FA_CodeFamille
    WHERE a.AR_SuiviStock > 0
      AND ISNULL(s.AS_QteSto, 0) <= ISNULL(s.AS_QteMini, 0)
    ORDER BY ISNULL(s.AS_QteSto, 0), a.AR_Ref, s.DE_No)";
  return db._exec_rows(kSql);
}

struct StockType {
  std::string_view key;
  int doc_type;
};
constexpr StockType kStockTypes[] = {
    {"entree", 0}, {"sortie", 1}, {"transfert", 2}, {"depreciation", 3}};

// Lines of stock documents, latest first.
Json _q_mouvements_stock(const SqlAccess& db, const Json& params) {
  Filter filter;
  filter.add("h.DO_Domaine = ?", {sage::domaine::kStock});
  if (auto type = text_only(params, "type")) {
    const std::string key = to_lower(*type);
    for (const StockType& known : kStockTypes) {
      if (known.key == key) filter.add("h.DO_Type = ?", {known.doc_type});
    }
  }
  static constexpr std::string_view kSql = R"(
    SELECT {top}
      CONVERT(VARCHAR(10), h.DO_Date, 103)   AS [date],
      h.DO_Piece                             AS document,
      CASE h.DO_Type WHEN 0 THEN N'Entrée' WHEN 1 THEN N'Sortie' WHEN 2 THEN N'Transfert'
                     WHEN 3 THEN N'Dépréciation' ELSE N'Autre' END AS type,
      l.AR_Ref                               AS reference,
      a.AR_Design                            AS designation,
      l.DL_Qte                               AS quantite,
      ISNULL(ds.DE_Intitule, '')             AS depot_source,
      ISNULL(dd.DE_Intitule, '')             AS depot_dest
    FROM F_DOCLIGNE l WITH (NOLOCK)
    INNER JOIN F_DOCENTETE h WITH (NOLOCK) ON h.DO_Piece = l.DO_Piece AND h.DO_Type = l.DO_Type
    INNER JOIN F_ARTICLE a WITH (NOLOCK) ON a.AR_Ref = l.AR_Ref
    LEFT JOIN F_DEPOT ds WITH (NOLOCK) ON ds.DE_No = l.DE_No
    LEFT JOIN F_DEPOT dd WITH (NOLOCK) ON dd.DE_No = h.DE_No
    {where}
    ORDER BY h.DO_Date DESC, h.DO_Piece DESC, l.DL_Ligne)";
  return Page::first_of(params).run(db, kSql, filter);
}

// `depot` set and not 0 keeps that depot; a value that is not an integer reads as depot 0.
bool depot_given(const Json& value) {
  if (!given(value)) return false;
  if (value.is_number()) return _safe_int(value) != 0;
  return trim(to_text(value)) != "0";
}

Json _q_inventaire(const SqlAccess& db, const Json& params) {
  Filter filter;
  filter.add("a.AR_SuiviStock > 0");
  const Json& depot = member(params, "depot");
  if (depot_given(depot)) filter.add("s.DE_No = ?", {_safe_int(depot)});
  static constexpr std::string_view kSql = R"(
    SELECT {top}
      a.AR_Ref                                          AS reference,
      a.AR_Design                                       AS designation,
      ISNULL(d.DE_Intitule, 'Principal')                AS depot,
      ISNULL(s.AS_QteMini, 0)                           AS qte_theorique,
      ISNULL(s.AS_QteSto, 0)                            AS qte_reelle,
      ISNULL(s.AS_QteSto, 0) - ISNULL(s.AS_QteMini, 0)  AS ecart
    FROM F_ARTICLE a WITH (NOLOCK)
    INNER JOIN F_ARTSTOCK s WITH (NOLOCK) ON s.AR_Ref = a.AR_Ref
    LEFT JOIN F_DEPOT d WITH (NOLOCK) ON d.DE_No = s.DE_No
    {where}
    ORDER BY a.AR_Ref, s.DE_No)";
  return Page::first_of(params).run(db, kSql, filter);
}

sql::Rows _q_stock_valeur(const SqlAccess& db, const Json&) {
  static constexpr std::string_view kSql = R"(
    SELECT
      a.FA_CodeFamille                              AS famille,
      ISNULL(f.FA_Intitule, 'Sans famille')         AS libelle,
      COUNT(DISTINCT a.AR_Ref)                      AS nb_articles,
      ISNULL(SUM(s.AS_QteSto), 0)                   AS qte_totale,
      ISNULL(SUM({valeur_stock}), 0)                AS valeur_stock
    FROM F_ARTSTOCK s WITH (NOLOCK)
    INNER JOIN F_ARTICLE a WITH (NOLOCK) ON a.AR_Ref = s.AR_Ref
    LEFT JOIN F_FAMILLE f WITH (NOLOCK) ON f.FA_CodeFamille = a.FA_CodeFamille
    WHERE s.AS_QteSto > 0
    GROUP BY a.FA_CodeFamille, f.FA_Intitule
    ORDER BY ISNULL(SUM({valeur_stock}), 0) DESC, a.FA_CodeFamille)";
  return sql::rows(db, kSql, {fragment("valeur_stock", std::string(frag::kStockValue))});
}

// Monthly consumption: the year's invoiced quantity spread over the month
// boundaries since the article's first invoice of the year; none when its
// sales started this month. Months of cover keep one decimal.
sql::Rows _q_couverture_stock(const SqlAccess& db, const Json&) {
  static constexpr std::string_view kSql = R"(
    WITH conso AS (
      SELECT
        l.AR_Ref,
        SUM(l.DL_Qte) / NULLIF(DATEDIFF(MONTH, MIN(h.DO_Date), GETDATE()), 0) AS mensuelle
      FROM F_DOCLIGNE l WITH (NOLOCK)
      INNER JOIN F_DOCENTETE h WITH (NOLOCK) ON h.DO_Piece = l.DO_Piece AND h.DO_Type = l.DO_Type
      WHERE {facture_vente}
        AND h.DO_Date >= DATEADD(MONTH, -12, GETDATE())
      GROUP BY l.AR_Ref
    )
    SELECT TOP (100)
      a.AR_Ref                  AS reference,
      a.AR_Design               AS designation,
      s.AS_QteSto               AS stock,
      ISNULL(c.mensuelle, 0)    AS consom_moy,
      CAST(CASE WHEN c.mensuelle > 0 THEN ROUND(s.AS_QteSto / c.mensuelle, 1)
                ELSE 999 END AS DECIMAL(38, 1)) AS mois_couverture,
      CASE WHEN ISNULL(c.mensuelle, 0) = 0 THEN 'Pas de vente'
           WHEN s.AS_QteSto / c.mensuelle < 1 THEN 'CRITIQUE'
           WHEN s.AS_QteSto / c.mensuelle < 2 THEN N'À surveiller'
           ELSE 'OK' END        AS statut
    FROM F_ARTSTOCK s WITH (NOLOCK)
    INNER JOIN F_ARTICLE a WITH (NOLOCK) ON a.AR_Ref = s.AR_Ref
    LEFT JOIN conso c ON c.AR_Ref = s.AR_Ref
    WHERE s.AS_QteSto > 0
    ORDER BY mois_couverture, reference, s.DE_No)";
  return sql::rows(db, kSql, {fragment("facture_vente", std::string(frag::kSalesInvoice))});
}

// Stock summed over depots against the quantity invoiced over the last year.
sql::Rows _q_rotation_stock(const SqlAccess& db, const Json&) {
  static constexpr std::string_view kSql = R"(
    WITH stock AS (
      SELECT AR_Ref, SUM(AS_QteSto) AS qte
      FROM F_ARTSTOCK WITH (NOLOCK)
      GROUP BY AR_Ref
    ),
    ventes AS (
      SELECT l.AR_Ref, SUM(l.DL_Qte) AS qte
      FROM F_DOCLIGNE l WITH (NOLOCK)
      INNER JOIN F_DOCENTETE h WITH (NOLOCK) ON h.DO_Piece = l.DO_Piece AND h.DO_Type = l.DO_Type
      WHERE {facture_vente}
        AND h.DO_Date >= DATEADD(YEAR, -1, GETDATE())
      GROUP BY l.AR_Ref
    )
    SELECT TOP (100)
      a.AR_Ref                 AS reference,
      a.AR_Design              AS designation,
      ISNULL(st.qte, 0)        AS stock_actuel,
      ISNULL(v.qte, 0)         AS qte_vendue_annee,
      CAST(CASE WHEN ISNULL(v.qte, 0) > 0 AND ISNULL(st.qte, 0) > 0
                THEN ROUND(v.qte / st.qte, 2) ELSE 0 END AS DECIMAL(38, 2)) AS rotation,
      CASE WHEN ISNULL(v.qte, 0) > 0
           THEN CAST(ROUND(ISNULL(st.qte, 0) * 365.0 / v.qte, 0) AS BIGINT)
           ELSE 999 END        AS jours_couverture
    FROM F_ARTICLE a WITH (NOLOCK)
    LEFT JOIN stock st ON st.AR_Ref = a.AR_Ref
    LEFT JOIN ventes v ON v.AR_Ref = a.AR_Ref
    WHERE a.AR_SuiviStock = 1
    ORDER BY rotation DESC, reference)";
  return sql::rows(db, kSql, {fragment("facture_vente", std::string(frag::kSalesInvoice))});
}

// Stock-tracked articles in stock without any document line of the last six
// months. The recent articles are read once, from the recent headers, rather
// than through every line of each article.
sql::Rows _q_articles_sans_mouvement(const SqlAccess& db, const Json&) {
  static constexpr std::string_view kSql = R"(
    WITH recents AS (
      SELECT DISTINCT l.AR_Ref
        FROM F_DOCENTETE h WITH (NOLOCK)
        INNER JOIN F_DOCLIGNE l WITH (NOLOCK)
          ON l.DO_Piece = h.DO_Piece AND l.DO_Type = h.DO_Type
       WHERE h.DO_Date >= DATEADD(MONTH, -6, GETDATE())
    )
    SELECT TOP (200)
      a.AR_Ref       AS reference,
      a.AR_Design    AS designation,
      st.qte         AS stock,
      (SELECT MAX(h.DO_Date)
         FROM F_DOCLIGNE l WITH (NOLOCK)
         INNER JOIN F_DOCENTETE h WITH (NOLOCK)
           ON h.DO_Piece = l.DO_Piece AND h.DO_Type = l.DO_Type
        WHERE l.AR_Ref = a.AR_Ref AND h.DO_Domaine = {vente}) AS derniere_vente
    FROM F_ARTICLE a WITH (NOLOCK)
    INNER JOIN (SELECT AR_Ref, SUM(AS_QteSto) AS qte
                  FROM F_ARTSTOCK WITH (NOLOCK)
                 GROUP BY AR_Ref) st ON st.AR_Ref = a.AR_Ref
    LEFT JOIN recents r ON r.AR_Ref = a.AR_Ref
    WHERE a.AR_SuiviStock = 1
      AND st.qte > 0
      AND r.AR_Ref IS NULL
    ORDER BY st.qte DESC, a.AR_Ref)";
  return sql::rows(db, kSql, {value("vente", sage::domaine::kVente)});
}

}  // namespace

void register_stock_reads(RouteTables& tables) {
  tables.add_reads({
      {"sage/stock", _q_stock},
      {"sage/stock_valorise", _q_stock},
      {"sage/stock_financier", _q_stock},
      {"sage/alertes_rupture", _q_alertes_rupture},
      {"sage/alertes_stock", _q_alertes_rupture},
      {"sage/mouvements_stock", _q_mouvements_stock},
      {"sage/inventaire", _q_inventaire},
      {"sage/rotation_stock", _q_rotation_stock},
      {"sage/articles_sans_mouvement", _q_articles_sans_mouvement},
      {"sage/stock_valeur", _q_stock_valeur},
      {"sage/couverture_stock", _q_couverture_stock},
  });
}

}  // namespace bridge::reads
