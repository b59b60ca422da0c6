#include "reads/document_reads.hpp"

#include "reads/docentete_columns.hpp"
#include "reads/query_conventions.hpp"
#include "runtime/core/values.hpp"
#include "runtime/sage/codes.hpp"
#include "writes/piece_numbering.hpp"

#include <fmt/format.h>

#include <array>

namespace bridge::reads {

namespace {

namespace type = sage::type_doc;

struct TypeLabel {
  int doc_type;
  std::string_view accented;
  std::string_view plain;  // later pages spell the labels without accents
};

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
    sql +=
        fmt::format(" WHEN {} THEN N'{}'", label.doc_type, accented ? label.accented : label.plain);
  }
  return sql + " ELSE N'Autre' END";
}

// The document row's columns; optional header columns become constants when
// the database lacks them.
std::string document_columns(const ColumnSet& cols, bool accented) {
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
std::string document_source(const ColumnSet& cols) {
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
  if (auto piece = text_param(params, "piece")) {
    filter.add("LTRIM(RTRIM(d.DO_Piece)) = ?", {*piece});
    return filter;
  }
  filter.add("d.DO_Domaine = ?", {_safe_int(member(params, "domaine"))});
  if (!member(params, "type_doc").is_null()) {
    filter.add("d.DO_Type = ?", {_safe_int(member(params, "type_doc"))});
  }
  if (auto tiers = text_param(params, "tiers")) filter.add("d.DO_Tiers = ?", {*tiers});
  // The database converts the dates: a text it cannot read fails the request.
  if (auto debut = text_param(params, "date_debut")) {
    filter.add("d.DO_Date >= CAST(? AS DATE)", {debut->substr(0, 10)});
  }
  if (auto fin = text_param(params, "date_fin")) {
    filter.add("d.DO_Date < DATEADD(DAY, 1, CAST(? AS DATE))", {fin->substr(0, 10)});
  }
  filter.search(params, {"d.DO_Piece", "d.DO_Tiers"});
  return filter;
}

Json _q_documents(const SqlAccess& db, const Json& params) {
  const auto cols = _get_docentete_cols(db);
  const std::int64_t offset = std::max<std::int64_t>(read_offset(params), 0);
  const std::int64_t limit = _top(params);
  const Filter filter = document_filter(params);

  if (offset == 0) {
    const bool use_top = limit > 0 && limit < kNoTopFrom;
    std::vector<SqlParam> values;
    if (use_top) values.emplace_back(limit);
    values.insert(values.end(), filter.params().begin(), filter.params().end());
    // clang-format off
    const std::string sql = fmt::format(R"(
    SELECT {top} {columns} {source}
    {where}
    ORDER BY d.DO_Date DESC, d.DO_Piece DESC)",
      fmt::arg("top", use_top ? "TOP (?)" : ""), fmt::arg("columns", document_columns(*cols, true)),
      fmt::arg("source", document_source(*cols)), fmt::arg("where", filter.where()));
    // clang-format on
    return db._exec(sql, values);
  }

  std::vector<SqlParam> values = filter.params();
  values.emplace_back(offset);
  values.emplace_back(offset + std::max<std::int64_t>(limit, 1));
  // clang-format off
  const std::string sql = fmt::format(R"(
    SELECT p.* FROM (
      SELECT ROW_NUMBER() OVER (ORDER BY d.DO_Date DESC, d.DO_Piece DESC) AS rn, {columns} {source}
      {where}
    ) AS p
    WHERE p.rn > ? AND p.rn <= ?
    ORDER BY p.rn)",
    fmt::arg("columns", document_columns(*cols, false)), fmt::arg("source", document_source(*cols)),
    fmt::arg("where", filter.where()));
  // clang-format on
  return db._exec(sql, values);
}

std::int64_t _count_documents(const SqlAccess& db, const Json& params) {
  const Filter filter = document_filter(params);
  const std::string sql = fmt::format(
      "SELECT COUNT_BIG(*) AS total FROM F_DOCENTETE d WITH (NOLOCK) {}", filter.where());
  const Json rows = db._exec(sql, filter.params());
  return rows.at(0).at("total").get<std::int64_t>();
}

// `pieces` as a list or as comma-separated text; blanks trimmed, empties dropped.
std::vector<std::string> requested_pieces(const Json& value) {
  std::vector<std::string> pieces;
  const auto keep = [&](std::string_view text) {
    std::string piece = trim(text);
    if (!piece.empty()) pieces.push_back(std::move(piece));
  };
  if (value.is_array()) {
    for (const Json& item : value) keep(to_text(item));
  } else if (!value.is_null()) {
    const std::string text = to_text(value);
    std::size_t start = 0;
    while (start <= text.size()) {
      const std::size_t comma = std::min(text.find(',', start), text.size());
      keep(std::string_view(text).substr(start, comma - start));
      start = comma + 1;
    }
  }
  return pieces;
}

Json _q_document_piece_preview(const SqlAccess& db, const Json& params) {
  const Json& domaine =
      params.contains("domaine") ? params["domaine"] : member(params, "DO_Domaine");
  const Json& doc_type =
      params.contains("type_doc") ? params["type_doc"] : member(params, "DO_Type");
  const auto dom = static_cast<int>(_safe_int(domaine, sage::domaine::kVente));
  const auto typ = static_cast<int>(_safe_int(doc_type, type::kFacture));
  return Json::array(
      {{{"piece", writes::_preview_piece(db, dom, typ)}, {"DO_Domaine", dom}, {"DO_Type", typ}}});
}

}  // namespace

Json _q_document_lignes(const SqlAccess& db, const Json& params) {
  const std::vector<std::string> pieces = requested_pieces(member(params, "pieces"));
  if (pieces.size() > kMaxPieces) {
    throw BridgeError(
        fmt::format("Trop de pièces demandées: {} (maximum {})", pieces.size(), kMaxPieces));
  }
  std::string condition;
  std::string order;
  std::vector<SqlParam> values;
  if (!pieces.empty()) {
    std::string markers;
    for (const std::string& piece : pieces) {
      markers += markers.empty() ? "?" : ", ?";
      values.emplace_back(piece);
    }
    condition = "l.DO_Piece IN (" + markers + ")";
    order = "l.DO_Piece, l.DL_Ligne";
  } else {
    auto piece = text_param(params, "piece");
    if (!piece) return Json::array();
    condition = "l.DO_Piece = ?";
    order = "l.DL_Ligne";
    values.emplace_back(*piece);
  }
  // clang-format off
  const std::string sql = fmt::format(R"(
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
    WHERE {condition}
    ORDER BY {order})",
    fmt::arg("condition", condition), fmt::arg("order", order));
  // clang-format on
  return db._exec(sql, values);
}

void register_document_reads(RouteTables& tables) {
  add_sql_reads(tables, {
                            {"sage/documents", _q_documents},
                            {"sage/document_piece_preview", _q_document_piece_preview},
                            {"sage/document_lignes", _q_document_lignes},
                        });
  tables.count_documents = [](const BridgeContext& context, const Json& params) {
    return _count_documents(context.sql, params);
  };
}

}  // namespace bridge::reads
