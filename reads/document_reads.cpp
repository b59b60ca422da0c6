/*
 * Builds and runs the SQL behind the document list, its total, the lines of chosen pieces and the
 * piece number preview. The list and its count pass the same params through document_filter, so
 * the total describes the rows being paged. Column names, joins and sort orders go into a
 * statement as text fragments, while values from the request travel as parameters. The set of
 * columns really present is read first, because both the select list and the joins depend on it
 * and must agree.
 */
#include "reads/document_reads.hpp"

#include "reads/report.hpp"
#include "writes/piece_numbering.hpp"

#include <fmt/format.h>

#include <array>
#include <limits>

namespace bridge::reads {

namespace {

namespace type = sage::type_doc;

struct TypeLabel {
  int doc_type;
  std::string_view accented;
  std::string_view plain;  // later pages spell the labels without accents
};

// The declared size must equal the number of entries: a spare slot would be zero-filled and add a
// branch for type 0 with an empty label.
constexpr std::array<TypeLabel, 16> kTypeLabels = {{
    {type::kDevis, "Devis", "Devis"},
    {type::kBonCommande, "Commande", "Commande"},
    {type::kPreparationLivraison, "Préparation", "Preparation"},
    {type::kBonLivraison, "Livraison", "Livraison"},
    {type::kBonRetour, "Retour", "Retour"},
    {type::kBonAvoir, "Avoir", "Avoir"},
    {type::kFacture, "Facture", "Facture"},
    {type::kFactureComptabilisee, "Facture compta", "Facture compta"},
    {type::kDemandeAchat, "Demande", "Demande"},
    {type::kCommandeAchat, "Commande", "Commande"},
    {type::kPreparationCommandeAchat, "Prép. commande", "Prep. commande"},
    {type::kBonReception, "Réception", "Reception"},
    {type::kRetourAchat, "Retour", "Retour"},
    {type::kAvoirAchat, "Avoir", "Avoir"},
    {type::kFactureAchat, "Facture", "Facture"},
    {type::kFactureAchatComptabilisee, "Facture compta", "Facture compta"},
}};

// A first page returns everything when the limit is outside 1..9998.
constexpr std::int64_t kNoTopFrom = 9999;
// Well below the 2100 parameters a statement may carry.
constexpr std::size_t kMaxPieces = 1000;

// The labels are fixed texts without quotes: safe to write as literals.
std::string type_label_case(bool accented) {
  std::string sql = "CASE d.DO_Type";
  for (const TypeLabel& label : kTypeLabels) {
    // The N prefix makes the literal Unicode, so the accented letters survive whatever code page
    // the database uses.
    sql +=
        fmt::format(" WHEN {} THEN N'{}'", label.doc_type, accented ? label.accented : label.plain);
  }
  return sql + " ELSE N'Autre' END";
}

// The document row's columns; optional header columns become constants when
// the database lacks them.
std::string document_columns(const sql::ColumnSet& cols, bool accented) {
  // SQL Server rejects a whole statement that names a missing column, so the name itself must stay
  // out of the text; an ISNULL around it would not help. The depot name also tests DE_No, because
  // its alias `de` exists only when document_source adds that join. With an empty set each
  // optional field becomes '' or 0, and the row keeps its shape.
  const auto has = [&](const char* column) { return cols.contains(column); };
  // clang-format off
  return fmt::format(R"(
      d.DO_Piece                              AS piece,
      CONVERT(VARCHAR(10), d.DO_Date, 103)    AS [date],
      d.DO_Tiers                              AS tiers,
      ISNULL(c.CT_Intitule, '')               AS nom_tiers,
      d.DO_Type                               AS type_doc,
      d.DO_Domaine                            AS domaine,
      {type_label}                            AS type_libelle,
      ISNULL(d.DO_Ref, '')                    AS reference,
      {commentaire}                           AS commentaire,
      {depot_no}                              AS depot_no,
      {depot_nom}                             AS depot_nom,
      {date_livraison}                        AS date_livraison,
      {nb_jour}                               AS nb_jour,
      d.DO_TotalHT                            AS total_ht,
      d.DO_TotalTTC                           AS total_ttc,
      d.DO_Cloture                            AS cloture,
      CASE WHEN d.DO_Cloture = {cloture} THEN N'{valide}' ELSE N'En cours' END AS statut)",
    fmt::arg("type_label", type_label_case(accented)),
    fmt::arg("commentaire", has("DO_Commentaire") ? "ISNULL(d.DO_Commentaire, '')" : "''"),
    fmt::arg("depot_no", has("DE_No") ? "ISNULL(d.DE_No, 0)" : "0"),
    fmt::arg("depot_nom", has("DE_No") ? "ISNULL(de.DE_Intitule, '')" : "''"),
    fmt::arg("date_livraison", has("DO_DateLivr")
        ? fmt::format("CASE WHEN d.DO_DateLivr IS NULL "
                      "OR CAST(d.DO_DateLivr AS DATE) = CAST('{}' AS DATE) THEN '' "
                      "ELSE CONVERT(VARCHAR(10), d.DO_DateLivr, 103) END", sage::kDateVide)
        : "''"),
    fmt::arg("nb_jour", has("DO_NbJour") ? "ISNULL(d.DO_NbJour, 0)" : "0"),
    fmt::arg("cloture", sage::kCloture),
    fmt::arg("valide", accented ? "Validé" : "Valide"));
  // clang-format on
}

// Headers and their joins. Without DE_No the depot join is left out rather
// than failing every listing.
std::string document_source(const sql::ColumnSet& cols) {
  // Left joins keep a document whose third party or depot has no record; its name then comes out
  // as ''.
  std::string sql = R"(
    FROM F_DOCENTETE d WITH (NOLOCK)
    LEFT JOIN F_COMPTET c WITH (NOLOCK) ON c.CT_Num = d.DO_Tiers)";
  if (cols.contains("DE_No"))
    sql += "\n    LEFT JOIN F_DEPOT de WITH (NOLOCK) ON de.DE_No = d.DE_No";
  return sql;
}

// Shared by the listing and its count. A piece number alone finds the piece
// in whatever domain and type it lives.
Filter document_filter(const Json& params) {
  Filter filter;
  // This returns early, so domain, type, third party, dates and search text are all ignored once a
  // piece is given. The stored number is trimmed before comparing, so padding around it does not
  // hide the document.
  if (auto piece = text_param(params, "piece")) {
    filter.add("LTRIM(RTRIM(d.DO_Piece)) = ?", {*piece});
    return filter;
  }
  filter.add("d.DO_Domaine = ?", {_safe_int(member(params, "domaine"))});
  // Tested for null rather than for zero, so a type of 0 still filters.
  if (!member(params, "type_doc").is_null()) {
    filter.add("d.DO_Type = ?", {_safe_int(member(params, "type_doc"))});
  }
  if (auto tiers = text_param(params, "tiers")) filter.add("d.DO_Tiers = ?", {*tiers});
  // The database converts the dates: a text it cannot read fails the request.
  if (auto debut = text_param(params, "date_debut")) {
    // Ten characters keep the day of a longer timestamp: "2024-03-15T08:30:00" becomes
    // "2024-03-15". A shorter text is passed on as it is.
    filter.add("d.DO_Date >= CAST(? AS DATE)", {debut->substr(0, 10)});
  }
  if (auto fin = text_param(params, "date_fin")) {
    // Compared as dates, so the last day a date can have (9999-12-31) needs no day after it.
    filter.add("CAST(d.DO_Date AS DATE) <= CAST(? AS DATE)", {fin->substr(0, 10)});
  }
  filter.search(params, {"d.DO_Piece", "d.DO_Tiers"});
  return filter;
}

// The first page in the accented labels, later pages numbered by
// ROW_NUMBER in the plain ones: the platform knows both forms.
sql::Rows _q_documents(const SqlAccess& db, const Json& params) {
  const auto cols = sql::_get_docentete_cols(db);
  // A negative offset counts as 0 and so takes the first-page branch; the overflow test further
  // down also relies on the offset not being negative.
  const std::int64_t offset = std::max<std::int64_t>(read_offset(params), 0);
  const std::int64_t limit = _top(params);
  const Filter filter = document_filter(params);

  if (offset == 0) {
    static constexpr std::string_view kFirstPage = R"(
    SELECT {top} {columns} {source}
    {where}
    ORDER BY d.DO_Date DESC, d.DO_Piece DESC)";
    const bool use_top = limit > 0 && limit < kNoTopFrom;
    return sql::rows(db, kFirstPage,
                     {use_top ? value("top", limit, "TOP (?)") : fragment("top", ""),
                      fragment("columns", document_columns(*cols, true)),
                      fragment("source", document_source(*cols)), filter.slot()});
  }

  // ROW_NUMBER sorts by date then piece, as the first page does. The two orders must change
  // together, or rows would be repeated or skipped between pages. Since p.* is selected, these
  // rows also carry the extra column rn.
  static constexpr std::string_view kLaterPage = R"(
    SELECT p.* FROM (
      SELECT ROW_NUMBER() OVER (ORDER BY d.DO_Date DESC, d.DO_Piece DESC) AS rn, {columns} {source}
      {where}
    ) AS p
    WHERE p.rn > {after} AND p.rn <= {last}
    ORDER BY p.rn)";
  // A huge limit reaches the end of the list rather than wrapping around.
  const std::int64_t rows = std::max<std::int64_t>(limit, 1);
  // With offset 50 and limit 25 the page is rn 51 to 75; a limit below 1 counts as 1. The test
  // subtracts instead of adding because the sum itself could overflow, which is undefined for
  // signed integers.
  const std::int64_t last = rows > std::numeric_limits<std::int64_t>::max() - offset
                                ? std::numeric_limits<std::int64_t>::max()
                                : offset + rows;
  return sql::rows(db, kLaterPage,
                   {fragment("columns", document_columns(*cols, false)),
                    fragment("source", document_source(*cols)), filter.slot(),
                    value("after", offset), value("last", last)});
}

std::int64_t _count_documents(const SqlAccess& db, const Json& params) {
  // document_filter names only columns of `d`, so the count can do without the joins of the
  // listing. A condition on another table would need its join here as well.
  static constexpr std::string_view kSql =
      "SELECT COUNT_BIG(*) AS total FROM F_DOCENTETE d WITH (NOLOCK) {where}";
  const Json rows = sql::run(db, kSql, {document_filter(params).slot()});
  // An aggregate without GROUP BY returns one row even when nothing matches, so at(0) exists and
  // the total is then 0.
  return rows.at(0).at("total").get<std::int64_t>();
}

// Each code is accepted under two names, and the presence of the short key decides: "domaine" sent
// as null still wins over DO_Domaine. The defaults are the sales domain and the invoice type. The
// answer is an array of one row that repeats the codes used beside the number.
Json _q_document_piece_preview(const SqlAccess& db, const Json& params) {
  const Json& domaine =
      params.contains("domaine") ? params["domaine"] : member(params, "DO_Domaine");
  const Json& doc_type =
      params.contains("type_doc") ? params["type_doc"] : member(params, "DO_Type");
  const int dom = smallint_code(_safe_int(domaine, sage::domaine::kVente), "domaine");
  const int typ = smallint_code(_safe_int(doc_type, type::kFacture), "type_doc");
  return Json::array(
      {{{"piece", writes::_preview_piece(db, dom, typ)}, {"DO_Domaine", dom}, {"DO_Type", typ}}});
}

}  // namespace

// A non-empty `pieces` list takes priority over `piece`. With neither, the result is an empty
// array and no query runs, so a missing argument cannot return the lines of the whole table. Too
// long a list is refused before anything is sent to the database.
Json _q_document_lignes(const SqlAccess& db, const Json& params) {
  const std::vector<std::string> pieces = listed_texts(member(params, "pieces"));
  if (pieces.size() > kMaxPieces) {
    throw BridgeError(
        fmt::format("Trop de pièces demandées: {} (maximum {})", pieces.size(), kMaxPieces));
  }
  Filter filter;
  // Several pieces are sorted by piece first so that the lines of each stay together; a single
  // piece needs only the line number. Both orders are fixed texts, never request input, since they
  // are pasted into the statement.
  std::string_view order = "l.DO_Piece, l.DL_Ligne";
  if (!pieces.empty()) {
    const std::vector<SqlParam> values(pieces.begin(), pieces.end());
    filter.in("l.DO_Piece", values);
  } else {
    auto piece = text_param(params, "piece");
    if (!piece) return Json::array();
    filter.add("l.DO_Piece = ?", {*piece});
    order = "l.DL_Ligne";
  }
  static constexpr std::string_view kSql = R"(
    SELECT
      LTRIM(RTRIM(l.DO_Piece))             AS piece,
      l.DL_Ligne                           AS ligne,
      ISNULL(l.AR_Ref, '')                 AS reference,
      ISNULL(l.DL_Design, '')              AS designation,
      l.DL_Qte                             AS quantite,
      l.DL_PrixUnitaire                    AS prix_unitaire,
      ISNULL(l.DL_Remise01REM_Valeur, 0)   AS remise,
      ISNULL(l.DL_MontantHT, 0)            AS montant_ht,
      ISNULL(l.DL_MontantTTC, 0)           AS montant_ttc,
      ISNULL(l.DL_Taxe1, 0)                AS tva,
      ISNULL(l.DL_PUBC, 0)                 AS pu_ttc,
      ISNULL(l.DE_No, 0)                   AS depot_no,
      ISNULL(de.DE_Intitule, '')           AS depot_nom
    FROM F_DOCLIGNE l WITH (NOLOCK)
    LEFT JOIN F_DEPOT de WITH (NOLOCK) ON de.DE_No = l.DE_No
    {where}
    ORDER BY {order})";
  return sql::run(db, kSql, {filter.slot(), fragment("order", std::string(order))});
}

void register_document_reads(RouteTables& tables) {
  // Only the document list is paged, so only it registers a count function; the other two return
  // their whole result at once.
  tables.add_reads({
      {"sage/documents", _q_documents, _count_documents},
      {"sage/document_piece_preview", _q_document_piece_preview},
      {"sage/document_lignes", _q_document_lignes},
  });
}

}  // namespace bridge::reads
