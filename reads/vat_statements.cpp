#include "reads/vat_statements.hpp"

#include "reads/report.hpp"
#include "reads/report_fragments.hpp"

#include <fmt/format.h>

namespace bridge::reads {

namespace {

namespace frag = fragments;

// Slots shared by the statements below: the invoice tests, the current year
// of a header's date and the stock value.
std::vector<Slot> statement_slots(std::initializer_list<Slot> others = {}) {
  std::vector<Slot> slots = {
      fragment("facture_vente", std::string(frag::kSalesInvoice)),
      fragment("facture_achat", std::string(frag::kPurchaseInvoice)),
      fragment("annee_en_cours", frag::in_current_year("h.DO_Date")),
      fragment("valeur_stock", std::string(frag::kStockValue)),
  };
  slots.insert(slots.end(), others.begin(), others.end());
  return slots;
}

// Sales invoice lines of the last year by VAT rate; a null rate and a zero
// rate stay two rows.
sql::Rows _q_tva_detaillee(const SqlAccess& db, const Json&) {
  static constexpr std::string_view kSql = R"(
    SELECT
      ISNULL(l.DL_Taxe1, 0)                                 AS taux_tva,
      ISNULL(SUM(l.DL_MontantHT), 0)                        AS base_ht,
      ISNULL(SUM(l.DL_MontantTTC - l.DL_MontantHT), 0)      AS montant_tva,
      COUNT(DISTINCT l.DO_Piece)                            AS nb_factures
    FROM F_DOCLIGNE l WITH (NOLOCK)
    INNER JOIN F_DOCENTETE h WITH (NOLOCK) ON h.DO_Piece = l.DO_Piece AND h.DO_Type = l.DO_Type
    WHERE {facture_vente}
      AND h.DO_Date >= DATEADD(YEAR, -1, GETDATE())
    GROUP BY l.DL_Taxe1
    ORDER BY ISNULL(SUM(l.DL_MontantHT), 0) DESC, l.DL_Taxe1)";
  return sql::rows(db, kSql, statement_slots());
}

// Sales invoice lines of the last two years by month; the month's parts are
// computed per line first, then grouped.
sql::Rows _q_declaration_tva(const SqlAccess& db, const Json&) {
  static constexpr std::string_view kSql = R"(
    SELECT
      m.annee                                  AS annee,
      m.mois_num                               AS mois_num,
      CONCAT(m.mois, ' ', m.annee)             AS periode,
      ISNULL(SUM(m.ht), 0)                     AS base_ht,
      ISNULL(SUM(m.ttc - m.ht), 0)             AS tva_collectee
    FROM (
      SELECT
        YEAR(h.DO_Date)              AS annee,
        MONTH(h.DO_Date)             AS mois_num,
        DATENAME(MONTH, h.DO_Date)   AS mois,
        l.DL_MontantHT               AS ht,
        l.DL_MontantTTC              AS ttc
      FROM F_DOCLIGNE l WITH (NOLOCK)
      INNER JOIN F_DOCENTETE h WITH (NOLOCK) ON h.DO_Piece = l.DO_Piece AND h.DO_Type = l.DO_Type
      WHERE {facture_vente}
        AND h.DO_Date >= DATEADD(YEAR, -2, GETDATE())
    ) m
    GROUP BY m.annee, m.mois_num, m.mois
    ORDER BY m.annee DESC, m.mois_num DESC)";
  return sql::rows(db, kSql, statement_slots());
}

// Entries of the last year on VAT accounts (44, 45) by journal.
sql::Rows _q_tva_par_journal(const SqlAccess& db, const Json&) {
  static constexpr std::string_view kSql = R"(
    SELECT
      e.JO_Num                          AS journal,
      j.JO_Intitule                     AS libelle,
      SUM({debit})                      AS debit,
      SUM({credit})                     AS credit,
      SUM({debit}) - SUM({credit})      AS solde
    FROM F_ECRITUREC e WITH (NOLOCK)
    INNER JOIN F_JOURNAUX j WITH (NOLOCK) ON j.JO_Num = e.JO_Num
    INNER JOIN F_COMPTEG g WITH (NOLOCK) ON g.CG_Num = e.CG_Num
    WHERE {comptes_tva}
      AND {date} >= DATEADD(YEAR, -1, GETDATE())
    GROUP BY e.JO_Num, j.JO_Intitule
    ORDER BY ABS(SUM({debit}) - SUM({credit})) DESC, e.JO_Num)";
  return sql::rows(
      db, kSql,
      frag::entry_slots({fragment("comptes_tva", frag::account_prefix("e.CG_Num", {"44", "45"}))}));
}

// The figures of the statements, each its own sub-query, 0 when there is
// nothing to add. Fixed-label rows below are ordered by an explicit key.
constexpr std::string_view kFigures = R"(
      (SELECT ISNULL(SUM(h.DO_TotalHT), 0) FROM F_DOCENTETE h WITH (NOLOCK)
        WHERE {facture_vente} AND {annee_en_cours})                          AS ventes,
      (SELECT ISNULL(SUM(h.DO_TotalHT), 0) FROM F_DOCENTETE h WITH (NOLOCK)
        WHERE {facture_achat} AND {annee_en_cours})                          AS achats,
      (SELECT ISNULL(SUM({valeur_stock}), 0) FROM F_ARTSTOCK s WITH (NOLOCK)
        INNER JOIN F_ARTICLE a WITH (NOLOCK) ON a.AR_Ref = s.AR_Ref)         AS stock,
      (SELECT ISNULL(SUM(CT_Encours), 0) FROM F_COMPTET WITH (NOLOCK)
        WHERE CT_Type = 0)                                                   AS encours_clients,
      (SELECT ISNULL(SUM(CT_Encours), 0) FROM F_COMPTET WITH (NOLOCK)
        WHERE CT_Type = 1)                                                   AS encours_fournisseurs)";

// The figures with their fixed conditions written in.
std::string figures() {
  return fmt::format(fmt::runtime(kFigures), fmt::arg("facture_vente", frag::kSalesInvoice),
                     fmt::arg("facture_achat", frag::kPurchaseInvoice),
                     fmt::arg("annee_en_cours", frag::in_current_year("h.DO_Date")),
                     fmt::arg("valeur_stock", frag::kStockValue));
}

sql::Rows _q_sig(const SqlAccess& db, const Json&) {
  static constexpr std::string_view kSql = R"(
    WITH f AS (SELECT {figures})
    SELECT r.poste, r.montant
    FROM (
      SELECT 1 AS ordre, N'Chiffre d''Affaires' AS poste, f.ventes AS montant FROM f
      UNION ALL SELECT 2, N'Achats', f.achats FROM f
      UNION ALL SELECT 3, N'Marge Brute', f.ventes - f.achats FROM f
      UNION ALL SELECT 4, N'Valeur Stock', f.stock FROM f
      UNION ALL SELECT 5, N'Encours Clients', f.encours_clients FROM f
    ) r
    ORDER BY r.ordre)";
  return sql::rows(db, kSql, statement_slots({fragment("figures", figures())}));
}

// Floating-point ratios; the year's sales count as 1 when the year has no
// sales invoice. The DSO averages whole days over open sales invoices that
// have a real date (Sage's empty date would add 46,000 days).
sql::Rows _q_ratios_financiers(const SqlAccess& db, const Json&) {
  static constexpr std::string_view kSql = R"(
    WITH f AS (
      SELECT
        (SELECT CASE WHEN COUNT(*) = 0 THEN CAST(1 AS FLOAT)
                     ELSE CAST(ISNULL(SUM(h.DO_TotalHT), 0) AS FLOAT) END
           FROM F_DOCENTETE h WITH (NOLOCK)
          WHERE {facture_vente} AND {annee_en_cours})                        AS ventes,
        (SELECT CAST(ISNULL(SUM(h.DO_TotalHT), 0) AS FLOAT)
           FROM F_DOCENTETE h WITH (NOLOCK)
          WHERE {facture_achat} AND {annee_en_cours})                        AS achats,
        (SELECT CAST(ISNULL(SUM({valeur_stock}), 0) AS FLOAT)
           FROM F_ARTSTOCK s WITH (NOLOCK)
          INNER JOIN F_ARTICLE a WITH (NOLOCK) ON a.AR_Ref = s.AR_Ref)       AS stock,
        (SELECT CAST(ISNULL(AVG(DATEDIFF(DAY, h.DO_Date, GETDATE())), 0) AS FLOAT)
           FROM F_DOCENTETE h WITH (NOLOCK)
          WHERE {facture_vente} AND h.DO_Statut = 0
            AND h.DO_Date > CONVERT(DATETIME, '1900-01-01', 120))            AS dso
    )
    SELECT r.ratio, r.valeur
    FROM (
      SELECT 1 AS ordre, N'Taux de Marge (%)' AS ratio,
             CASE WHEN f.ventes <= 0 THEN CAST(0 AS FLOAT)
                  ELSE ROUND((f.ventes - f.achats) / f.ventes * 100, 2) END AS valeur FROM f
      UNION ALL SELECT 2, N'Rotation Stock (fois)',
             CASE WHEN f.stock <= 0 THEN CAST(0 AS FLOAT) ELSE ROUND(f.achats / f.stock, 2) END FROM f
      UNION ALL SELECT 3, N'Couverture Stock (jours)',
             CASE WHEN f.achats <= 0 THEN CAST(0 AS FLOAT)
                  ELSE ROUND(f.stock * 365.0 / f.achats, 1) END FROM f
      UNION ALL SELECT 4, N'DSO Moyen (jours)', f.dso FROM f
    ) r
    ORDER BY r.ordre)";
  return sql::rows(db, kSql, statement_slots());
}

// Cash: debits less credits of every entry on accounts 51 and 53.
sql::Rows _q_bilan_simplifie(const SqlAccess& db, const Json&) {
  static constexpr std::string_view kSql = R"(
    WITH f AS (
      SELECT {figures},
        (SELECT ISNULL(SUM({debit}) - SUM({credit}), 0)
           FROM F_ECRITUREC e WITH (NOLOCK)
          WHERE {comptes_tresorerie})                                        AS tresorerie
    )
    SELECT r.section, r.poste, r.montant
    FROM (
      SELECT 1 AS ordre, N'ACTIF' AS section, N'Stocks' AS poste, f.stock AS montant FROM f
      UNION ALL SELECT 2, N'ACTIF', N'Créances Clients', f.encours_clients FROM f
      UNION ALL SELECT 3, N'ACTIF', N'Trésorerie', f.tresorerie FROM f
      UNION ALL SELECT 4, N'PASSIF', N'Dettes Fournisseurs', f.encours_fournisseurs FROM f
      UNION ALL SELECT 5, N'RÉSULTAT', N'Marge Brute Année', f.ventes - f.achats FROM f
    ) r
    ORDER BY r.ordre)";
  std::vector<Slot> slots = frag::entry_slots(
      {fragment("figures", figures()),
       fragment("comptes_tresorerie", frag::account_prefix("e.CG_Num", {"51", "53"}))});
  for (Slot& slot : statement_slots()) slots.push_back(std::move(slot));
  return sql::rows(db, kSql, slots);
}

// A bound of the profit and loss statement: its default when absent or empty;
// otherwise the server reads it as a date and refuses what is none.
std::string pnl_bound(const Json& params, std::string_view key, std::string_view fallback) {
  auto text = text_param(params, key);
  return text ? *text : std::string(fallback);
}

// Class 6 and 7 entries by three-character prefix, named after the account
// whose number is that prefix.
sql::Rows _q_compte_pnl(const SqlAccess& db, const Json& params) {
  static constexpr std::string_view kSql = R"(
    SELECT {top}
      CASE WHEN r.classe = '7' THEN N'Produits' ELSE N'Charges' END   AS categorie,
      r.prefixe                                                        AS compte_prefix,
      ISNULL(p.CG_Intitule, r.prefixe)                                 AS libelle,
      SUM(r.debit)                                                     AS total_debit,
      SUM(r.credit)                                                    AS total_credit,
      CASE WHEN r.classe = '7' THEN SUM(r.credit) - SUM(r.debit)
           ELSE SUM(r.debit) - SUM(r.credit) END                       AS montant
    FROM (
      SELECT
        LEFT(e.CG_Num, 1)   AS classe,
        LEFT(e.CG_Num, 3)   AS prefixe,
        {debit}             AS debit,
        {credit}            AS credit
      FROM F_ECRITUREC e WITH (NOLOCK)
      WHERE {comptes_resultat}
        AND CAST({date} AS DATE) BETWEEN CAST({debut} AS DATE) AND CAST({fin} AS DATE)
    ) r
    LEFT JOIN F_COMPTEG p WITH (NOLOCK) ON p.CG_Num = r.prefixe
    GROUP BY r.classe, r.prefixe, p.CG_Intitule
    ORDER BY categorie DESC, compte_prefix)";
  return sql::rows(
      db, kSql,
      frag::entry_slots({Page::first_of(params).top(),
                         fragment("comptes_resultat", frag::account_prefix("e.CG_Num", {"6", "7"})),
                         value("debut", pnl_bound(params, "date_debut", "2000-01-01")),
                         value("fin", pnl_bound(params, "date_fin", "2099-12-31"))}));
}

// Invoice lines of the year by article family: sales against purchases. Any
// domain, written as Sage's three so that the headers' date index serves.
sql::Rows _q_charges_section(const SqlAccess& db, const Json&) {
  static constexpr std::string_view kSql = R"(
    SELECT
      ISNULL(f.FA_Intitule, 'Sans famille')                                      AS section,
      ISNULL(SUM(CASE WHEN h.DO_Domaine = 0 THEN l.DL_MontantHT ELSE 0 END), 0)  AS ca_ht,
      ISNULL(SUM(CASE WHEN h.DO_Domaine = 1 THEN l.DL_MontantHT ELSE 0 END), 0)  AS charges,
      ISNULL(SUM(CASE WHEN h.DO_Domaine = 0 THEN l.DL_MontantHT ELSE 0 END), 0)
        - ISNULL(SUM(CASE WHEN h.DO_Domaine = 1 THEN l.DL_MontantHT ELSE 0 END), 0) AS resultat,
      COUNT(DISTINCT l.DO_Piece)                                                 AS nb_factures
    FROM F_DOCLIGNE l WITH (NOLOCK)
    INNER JOIN F_DOCENTETE h WITH (NOLOCK) ON h.DO_Piece = l.DO_Piece AND h.DO_Type = l.DO_Type
    INNER JOIN F_ARTICLE a WITH (NOLOCK) ON a.AR_Ref = l.AR_Ref
    LEFT JOIN F_FAMILLE f WITH (NOLOCK) ON f.FA_CodeFamille = a.FA_CodeFamille
    WHERE h.DO_Domaine IN (0, 1, 2)
      AND h.DO_Type IN (6, 7, 16, 17)
      AND {annee_en_cours}
    GROUP BY f.FA_Intitule
    ORDER BY ISNULL(SUM(CASE WHEN h.DO_Domaine = 0 THEN l.DL_MontantHT ELSE 0 END), 0) DESC,
             f.FA_Intitule)";
  return sql::rows(db, kSql, statement_slots());
}

// Sales invoice lines of the year by family against their cost at purchase price.
sql::Rows _q_resultat_analytique(const SqlAccess& db, const Json&) {
  static constexpr std::string_view kSql = R"(
    SELECT
      ISNULL(f.FA_Intitule, 'Sans famille')                          AS section,
      ISNULL(SUM(l.DL_MontantHT), 0)                                 AS ca_ht,
      ISNULL(SUM(l.DL_Qte * a.AR_PrixAch), 0)                        AS charges,
      ISNULL(SUM(l.DL_MontantHT), 0) - ISNULL(SUM(l.DL_Qte * a.AR_PrixAch), 0) AS resultat,
      CAST(CASE WHEN SUM(l.DL_MontantHT) > 0
                THEN ROUND((SUM(l.DL_MontantHT) - ISNULL(SUM(l.DL_Qte * a.AR_PrixAch), 0))
                           * 100 / SUM(l.DL_MontantHT), 2)
                ELSE 0 END AS DECIMAL(38, 2))                        AS taux_marge
    FROM F_DOCLIGNE l WITH (NOLOCK)
    INNER JOIN F_DOCENTETE h WITH (NOLOCK) ON h.DO_Piece = l.DO_Piece AND h.DO_Type = l.DO_Type
    INNER JOIN F_ARTICLE a WITH (NOLOCK) ON a.AR_Ref = l.AR_Ref
    LEFT JOIN F_FAMILLE f WITH (NOLOCK) ON f.FA_CodeFamille = a.FA_CodeFamille
    WHERE {facture_vente}
      AND {annee_en_cours}
    GROUP BY f.FA_Intitule
    ORDER BY ISNULL(SUM(l.DL_MontantHT), 0) DESC, f.FA_Intitule)";
  return sql::rows(db, kSql, statement_slots());
}

}  // namespace

void register_vat_statement_reads(RouteTables& tables) {
  tables.add_reads({
      {"sage/tva_detaillee", _q_tva_detaillee},
      {"sage/declaration_tva", _q_declaration_tva},
      {"sage/tva_par_journal", _q_tva_par_journal},
      {"sage/sig", _q_sig},
      {"sage/ratios_financiers", _q_ratios_financiers},
      {"sage/bilan_simplifie", _q_bilan_simplifie},
      {"sage/charges_section", _q_charges_section},
      {"sage/resultat_analytique", _q_resultat_analytique},
      {"sage/compte_pnl", _q_compte_pnl},
  });
}

}  // namespace bridge::reads
