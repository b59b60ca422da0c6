#include "reads/reference_data.hpp"

#include "reads/report.hpp"

#include <fmt/format.h>

namespace bridge::reads {

namespace {

// Some Sage databases have no AR_PrixTTC column; the listing then says 0.
sql::Rows _q_articles(const SqlAccess& db, const Json& params) {
  // A negative offset is passed on: the server refuses it.
  const Page page = Page::from(params, /*clamp_offset=*/false);
  Filter filter;
  if (to_text(member(params, "sommeil")) == "0") filter.add("a.AR_Sommeil = ?", {sage::kActif});
  filter.search(params, {"a.AR_Ref", "a.AR_Design", "a.FA_CodeFamille"});
  const bool has_prix_ttc = sql::table_columns(db, sage::table::kArticle)->contains("AR_PrixTTC");
  static constexpr std::string_view kSql = R"(
    SELECT {top}
      a.AR_Ref                        AS reference,
      a.AR_Design                     AS libelle,
      ISNULL(a.FA_CodeFamille, '')    AS code_famille,
      ISNULL(a.AR_PrixVen, 0)         AS prix_vente,
      ISNULL(a.AR_PrixAch, 0)         AS prix_achat,
      ISNULL(a.AR_UniteVen, 0)        AS unite_vente,
      ISNULL(a.AR_CodeBarre, '')      AS code_barres,
      ISNULL(a.AR_SuiviStock, 0)      AS suivi_stock,
      ISNULL(a.AR_Sommeil, 0)         AS article_inactif,
      {prix_ttc}                      AS prix_est_ttc
    FROM F_ARTICLE a WITH (NOLOCK)
    {where}
    ORDER BY a.AR_Ref
    {fetch})";
  return page.rows(db, kSql, filter,
                   {fragment("prix_ttc", has_prix_ttc ? "ISNULL(a.AR_PrixTTC, 0)" : "0")});
}

// `domaine`: 0 unless given; anything but an integer fails the request.
std::int64_t read_domaine(const Json& params) {
  const Json& value = member(params, "domaine");
  return given(value) ? read_int(value) : sage::domaine::kVente;
}

// The VAT rate follows Sage's chain: the third party's accounting category,
// the article's accounting row for that category and side, its tax code; and
// when a link is missing, the first positive rate of the side.
Json _q_article_info(const SqlAccess& db, const Json& params) {
  const std::string ar_ref = trim(to_text(member(params, "ar_ref")));
  const std::string tiers = trim(to_text(member(params, "tiers")));
  const bool achat = read_domaine(params) == sage::domaine::kAchat;
  if (ar_ref.empty()) return Json::array();

  // clang-format off
  static constexpr std::string_view kSql = R"(
    SELECT
      a.AR_Ref       AS reference,
      a.AR_Design    AS libelle,
      a.AR_PrixVen   AS prix_vente,
      a.AR_PrixAch   AS prix_achat,
      a.AR_PrixTTC   AS prix_est_ttc,
      a.AR_UniteVen  AS unite,
      CASE WHEN t.cbMarq IS NOT NULL THEN t.TA_Taux     ELSE f.TA_Taux     END AS tva_taux,
      CASE WHEN t.cbMarq IS NOT NULL THEN t.TA_Code     ELSE f.TA_Code     END AS tva_code,
      CASE WHEN t.cbMarq IS NOT NULL THEN t.TA_Intitule ELSE f.TA_Intitule END AS tva_libelle
    FROM F_ARTICLE a WITH (NOLOCK)
    LEFT JOIN F_COMPTET c WITH (NOLOCK)
      ON c.CT_Num = ?
    LEFT JOIN F_ARTCOMPTA ac WITH (NOLOCK)
      ON ac.AR_Ref = a.AR_Ref
     AND ac.ACP_Champ = c.N_CatCompta
     AND ac.ACP_Type = ?
     AND ISNULL(ac.ACP_ComptaCPT_Taxe1, '') <> ''
    LEFT JOIN F_TAXE t WITH (NOLOCK)
      ON t.TA_Code = ac.ACP_ComptaCPT_Taxe1
    LEFT JOIN F_TAXE f WITH (NOLOCK)
      ON f.cbMarq = (SELECT MIN(x.cbMarq) FROM F_TAXE x WITH (NOLOCK)
                     WHERE x.TA_Sens = ? AND x.TA_Taux > 0)
    WHERE a.AR_Ref = ?)";
  // clang-format on
  Json rows = db._exec(
      kSql, {tiers, achat ? sage::type_compta_article::kAchat : sage::type_compta_article::kVente,
             achat ? sage::sens_taxe::kAchat : sage::sens_taxe::kVente, ar_ref});
  if (rows.empty()) return rows;

  Json row = std::move(rows.front());
  constexpr double kTauxParDefaut = 18.0;
  const double rate = row["tva_taux"].is_null() ? kTauxParDefaut : read_number(row["tva_taux"]);
  const double prix = row["prix_vente"].is_null() ? 0.0 : read_number(row["prix_vente"]);
  const bool prix_ttc = _safe_int(row["prix_est_ttc"]) == 1;
  row["prix_ht"] = prix_ttc && rate > 0 ? round_to(prix / (1 + rate / 100), 6) : prix;
  return Json::array({std::move(row)});
}

sql::Rows third_parties(const SqlAccess& db, const Json& params, int ct_type) {
  const Page page = Page::from(params, /*clamp_offset=*/true);
  Filter filter;
  filter.add("CT_Type = ?", {ct_type});
  filter.search(params, {"CT_Num", "CT_Intitule"});
  static constexpr std::string_view kSql = R"(
    SELECT {top}
      CT_Num         AS numero,
      CT_Intitule    AS intitule,
      CT_Adresse     AS adresse,
      CT_Ville       AS ville,
      CT_CodePostal  AS code_postal,
      CT_Telephone   AS telephone,
      CT_EMail       AS email
    FROM F_COMPTET WITH (NOLOCK)
    {where}
    ORDER BY CT_Num
    {fetch})";
  return page.rows(db, kSql, filter);
}

sql::Rows _q_clients(const SqlAccess& db, const Json& params) {
  return third_parties(db, params, sage::type_tiers::kClient);
}

sql::Rows _q_fournisseurs(const SqlAccess& db, const Json& params) {
  return third_parties(db, params, sage::type_tiers::kFournisseur);
}

// The first `limit` rows of a short list, `search` matched on `columns`.
Json limited_list(const SqlAccess& db, const Json& params, std::string_view sql,
                  std::initializer_list<std::string_view> columns) {
  Filter filter;
  filter.search(params, columns);
  return Page::first_of(params).run(db, sql, filter);
}

Json _q_taux_tva(const SqlAccess& db, const Json& params) {
  // The platform receives the collecting account for TA_Sens 0 and the
  // deductible one for TA_Sens 1.
  static constexpr std::string_view kSql = R"(
    SELECT {top}
      TA_Code,
      TA_Intitule,
      TA_Taux,
      TA_Sens,
      CASE WHEN TA_Sens = {collecte} THEN CG_Num ELSE NULL END AS TA_CompteCollecte,
      CASE WHEN TA_Sens = {deductible} THEN CG_Num ELSE NULL END AS TA_CompteDeductible
    FROM F_TAXE WITH (NOLOCK)
    {where}
    ORDER BY TA_Code)";
  Filter filter;
  filter.search(params, {"TA_Code", "TA_Intitule"});
  return Page::first_of(params).run(
      db, kSql, filter,
      {fragment("collecte", fmt::format("{}", sage::sens_taxe::kAchat)),
       fragment("deductible", fmt::format("{}", sage::sens_taxe::kVente))});
}

Json _q_unites_vente(const SqlAccess& db, const Json& params) {
  static constexpr std::string_view kSql = R"(
    SELECT {top}
      U_Intitule,
      U_NbUnite AS U_Coeff
    FROM P_UNITE WITH (NOLOCK)
    {where}
    ORDER BY U_Intitule)";
  return limited_list(db, params, kSql, {"U_Intitule"});
}

Json _q_conditionnements(const SqlAccess& db, const Json& params) {
  static constexpr std::string_view kSql = R"(
    SELECT {top}
      CO_No       AS EC_No,
      EC_Enumere  AS EC_Intitule,
      EC_Quantite
    FROM F_CONDITION WITH (NOLOCK)
    {where}
    ORDER BY EC_Enumere)";
  return limited_list(db, params, kSql, {"EC_Enumere"});
}

Json _q_nomenclatures(const SqlAccess& db, const Json& params) {
  static constexpr std::string_view kSql = R"(
    SELECT {top}
      cbMarq     AS N_No,
      AR_Ref     AS NO_RefCompose,
      NO_RefDet  AS NO_RefComposant,
      NO_Qte,
      NO_Type
    FROM F_NOMENCLAT WITH (NOLOCK)
    {where}
    ORDER BY AR_Ref)";
  return limited_list(db, params, kSql, {"AR_Ref", "NO_RefDet"});
}

sql::Rows _q_collaborateurs(const SqlAccess& db, const Json&) {
  static constexpr std::string_view kSql = R"(
    SELECT
      CO_No            AS id,
      CO_Nom           AS nom,
      CO_Prenom        AS prenom,
      CO_Fonction      AS fonction,
      CASE WHEN CO_Vendeur = 1  THEN 'Vendeur'
           WHEN CO_Caissier = 1 THEN 'Caissier'
           WHEN CO_Acheteur = 1 THEN 'Acheteur'
           ELSE CO_Fonction END AS sous_type,
      CO_Telephone     AS telephone,
      CO_TelPortable   AS portable,
      CO_EMail         AS email,
      CO_Matricule     AS matricule,
      CO_Sommeil       AS inactif,
      CO_ChefVentes    AS chef_ventes,
      CO_NoChefVentes  AS id_chef_ventes
    FROM F_COLLABORATEUR WITH (NOLOCK)
    WHERE CO_Sommeil = {actif}
    ORDER BY CO_Nom, CO_Prenom)";
  return sql::rows(db, kSql, {value("actif", sage::kActif)});
}

sql::Rows _q_familles(const SqlAccess& db, const Json&) {
  static constexpr std::string_view kSql = R"(
    SELECT
      f.FA_CodeFamille   AS code,
      f.FA_Intitule      AS intitule,
      COUNT(a.AR_Ref)    AS nb_articles
    FROM F_FAMILLE f WITH (NOLOCK)
    LEFT JOIN F_ARTICLE a WITH (NOLOCK) ON a.FA_CodeFamille = f.FA_CodeFamille
    GROUP BY f.FA_CodeFamille, f.FA_Intitule
    ORDER BY f.FA_Intitule)";
  return db._exec_rows(kSql);
}

sql::Rows _q_depots(const SqlAccess& db, const Json&) {
  static constexpr std::string_view kSql = R"(
    SELECT
      d.DE_No                        AS numero,
      d.DE_Intitule                  AS intitule,
      ISNULL(d.DE_Adresse, '')       AS adresse,
      ISNULL(d.DE_CodePostal, '')    AS code_postal,
      ISNULL(d.DE_Ville, '')         AS ville,
      COUNT(DISTINCT s.AR_Ref)       AS nb_articles,
      CAST(ISNULL(SUM(s.AS_QteSto * a.AR_PrixAch), 0) AS DECIMAL(38, 6)) AS valeur_stock
    FROM F_DEPOT d WITH (NOLOCK)
    LEFT JOIN F_ARTSTOCK s WITH (NOLOCK) ON s.DE_No = d.DE_No
    LEFT JOIN F_ARTICLE a WITH (NOLOCK) ON a.AR_Ref = s.AR_Ref
    GROUP BY d.DE_No, d.DE_Intitule, d.DE_Adresse, d.DE_CodePostal, d.DE_Ville
    ORDER BY d.DE_Intitule)";
  return db._exec_rows(kSql);
}

}  // namespace

void register_reference_data_reads(RouteTables& tables) {
  tables.add_reads({
      {"sage/articles", _q_articles},
      {"sage/article_info", _q_article_info},
      {"sage/clients", _q_clients},
      {"sage/fournisseurs", _q_fournisseurs},
      {"sage/familles", _q_familles},
      {"sage/depots", _q_depots},
      {"sage/collaborateurs", _q_collaborateurs},
      {"sage/taux-tva", _q_taux_tva},
      {"sage/unites-vente", _q_unites_vente},
      {"sage/conditionnements", _q_conditionnements},
      {"sage/nomenclatures", _q_nomenclatures},
  });
}

}  // namespace bridge::reads
