#include "fne/fne_endpoints.hpp"

#include "fne/fne_refund_allocation.hpp"
#include "fne/payload_checks.hpp"
#include "fne/sage_to_fne_converter.hpp"
#include "runtime/config/client_settings.hpp"
#include "runtime/core/values.hpp"
#include "runtime/sql/sql_access.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

namespace bridge::fne {

namespace {

using sql::SqlParam;

std::optional<std::string> text_or_none(const Json& value) {
  const std::string text = value.is_null() ? std::string() : to_text(value);
  return text.empty() ? std::nullopt : std::optional(text);
}

Json text_or_empty(const Json& value) { return value.is_null() ? Json("") : value; }

// Header with its customer, then the lines of that one document. Several
// documents may share a number (a delivery note and its invoice): the sales
// domain comes first, then invoices, credit notes, and the oldest record.
Json _q_fne_doc(const sql::SqlAccess& sql, const Json& params) {
  const Json& piece_value = member(params, "piece");
  const std::string piece = piece_value.is_null() ? std::string() : to_text(piece_value);
  if (piece.empty()) return Json::array();
  // clang-format off
  Json headers = sql._exec(R"(
    SELECT TOP (1)
           d.DO_Piece AS piece,
           CONVERT(VARCHAR(10), d.DO_Date, 103) AS date,
           d.DO_Tiers AS tiers,
           d.DO_Type AS type_doc,
           ISNULL(d.DO_Ref, '') AS reference,
           ISNULL(c.CT_Intitule, '') AS nom_tiers,
           ISNULL(c.CT_Identifiant, '') AS ncc_tiers,
           ISNULL(c.CT_Telephone, '') AS telephone_tiers,
           ISNULL(c.CT_EMail, '') AS email_tiers,
           ISNULL(c.CT_Adresse, '') AS adresse_tiers,
           ISNULL(c.CT_Siret, '') AS rccm_tiers,
           ISNULL(d.DO_TotalHT, 0) AS total_ht,
           ISNULL(d.DO_TotalTTC, 0) AS total_ttc,
           d.DO_Domaine AS domaine_doc
    FROM F_DOCENTETE d WITH (NOLOCK)
    LEFT JOIN F_COMPTET c WITH (NOLOCK) ON c.CT_Num = d.DO_Tiers
    WHERE LTRIM(RTRIM(d.DO_Piece)) = ?
    ORDER BY CASE WHEN d.DO_Domaine = 0 THEN 0 ELSE 1 END,
             CASE d.DO_Type WHEN 6 THEN 0 WHEN 7 THEN 1 WHEN 5 THEN 2 ELSE 3 END,
             d.cbMarq)", {piece});
  // clang-format on
  if (headers.empty()) return Json::array();
  Json header = std::move(headers[0]);
  const Json domain = header["domaine_doc"];
  header.erase("domaine_doc");
  // clang-format off
  header["lines"] = sql._exec(R"(
    SELECT ISNULL(AR_Ref, '') AS reference,
           ISNULL(DL_Design, '') AS designation,
           ISNULL(DL_Qte, 1) AS quantite,
           ISNULL(DL_PrixUnitaire, 0) AS prix_unitaire,
           ISNULL(DL_Remise01REM_Valeur, 0) AS remise,
           ISNULL(DL_MontantHT, 0) AS montant_ht,
           ISNULL(DL_Taxe1, 0) AS tva_taux
    FROM F_DOCLIGNE WITH (NOLOCK)
    WHERE LTRIM(RTRIM(DO_Piece)) = ? AND DO_Domaine = ? AND DO_Type = ?
    ORDER BY DL_Ligne)",
      {piece, SqlParam(read_int(domain)), SqlParam(read_int(header["type_doc"]))});
  // clang-format on
  return Json::array({std::move(header)});
}

ConversionRequest conversion_request(const Json& params, const std::string& invoice_type,
                                     std::int64_t do_type) {
  ConversionRequest request;
  request.template_code = text_or_none(member(params, "template"));
  request.payment_method = text_or_none(member(params, "payment_method"))
                               ? member(params, "payment_method")
                               : Json(nullptr);
  request.establishment = text_or_empty(member(params, "establishment"));
  request.point_of_sale = text_or_empty(member(params, "point_of_sale"));
  request.commercial_message = text_or_empty(member(params, "commercial_message"));
  request.footer = text_or_empty(member(params, "footer"));
  request.is_rne = is_set(member(params, "is_rne"));
  if (text_or_none(member(params, "rne_number"))) request.rne_number = params["rne_number"];
  request.foreign_currency = text_or_none(member(params, "foreign_currency"));
  request.invoice_type = invoice_type;
  request.do_type = do_type;
  return request;
}

Json _q_fne_payload(const BridgeContext& ctx, const Json& params) {
  const std::string piece = trim(to_text(member(params, "piece")));
  const std::string invoice_type = to_lower(trim(to_text(member(params, "invoice_type"))));
  if (piece.empty() || (invoice_type != "sale" && invoice_type != "refund")) {
    throw BridgeError("piece et invoice_type sale/refund requis");
  }
  SageToFneConverter converter(converter_settings(ctx.settings.sql_settings));
  const ConverterDisconnect disconnect(converter);

  const Json& options = member(params, "options");
  if (is_set(options) && !options.is_object()) throw BridgeError("options FNE invalides");
  converter.set_options(is_set(options) ? options : Json::object());

  const std::vector<std::int64_t> allowed =
      invoice_type == "refund" ? std::vector<std::int64_t>{5} : std::vector<std::int64_t>{6, 7};
  std::vector<std::int64_t> matching;
  for (const Json& row : converter._execute_query(
           "SELECT DO_Type FROM F_DOCENTETE WITH (NOLOCK) WHERE DO_Piece = ? AND DO_Domaine = 0",
           {piece})) {
    const std::int64_t type = read_int(row["DO_Type"]);
    if (std::find(allowed.begin(), allowed.end(), type) != allowed.end()) matching.push_back(type);
  }
  if (matching.empty()) {
    throw BridgeError(fmt::format("{}: type Sage incompatible avec {}", piece, invoice_type));
  }
  std::int64_t do_type = matching.front();
  const Json& requested_type = member(params, "do_type");
  if (!requested_type.is_null() && !(requested_type.is_string() && requested_type.empty())) {
    do_type = read_int(requested_type);
    if (std::find(matching.begin(), matching.end(), do_type) == matching.end()) {
      throw BridgeError(fmt::format("{}: type Sage demandé incohérent", piece));
    }
  }

  auto [payload, meta] =
      converter.convert_invoice_to_fne(piece, conversion_request(params, invoice_type, do_type));
  Json cleaned = _clean_payload(payload);
  if (invoice_type == "sale") _validate_invoice_data(cleaned);

  const Json rows = ctx.sql._exec(
      "SELECT TOP (1) D_RaisonSoc AS name, D_Identifiant AS ncc FROM P_DOSSIER WITH (NOLOCK)");
  Json issuer = rows.empty() ? Json::object() : rows[0];
  if (trim(to_text(member(issuer, "ncc"))).empty()) {
    throw BridgeError("NCC émetteur Sage manquant dans P_DOSSIER");
  }
  return Json::array({Json{
      {"payload", std::move(cleaned)}, {"meta", std::move(meta)}, {"issuer", std::move(issuer)}}});
}

Json _q_fne_refund_allocation(const Json& params) {
  const auto given = [&params](std::string_view key, Json empty) {
    const Json& value = member(params, key);
    return is_set(value) ? value : empty;
  };
  const Json sage_items = given("sage_items", Json::array());
  const Json original_items = given("original_items", Json::array());
  const Json already_refunded = given("already_refunded", Json::object());
  if (!sage_items.is_array() || !original_items.is_array() || !already_refunded.is_object()) {
    throw BridgeError("Données de rattachement avoir invalides");
  }
  auto [items, errors] = allocate_refund_items(sage_items, original_items, already_refunded);
  return Json::array({Json{{"items", std::move(items)}, {"errors", std::move(errors)}}});
}

}  // namespace

Json converter_settings(const Json& sql_settings) {
  const Json& driver =
      first_set({&member(sql_settings, "db_driver"), &member(sql_settings, "driver")});
  return Json{
      {"server", member(sql_settings, "server")},
      {"database", member(sql_settings, "database")},
      {"user", first_set({&member(sql_settings, "username"), &member(sql_settings, "user")})},
      {"password", member(sql_settings, "password")},
      {"driver", driver.is_null() ? Json("ODBC Driver 17 for SQL Server") : driver},
      {"auth_type", is_set(member(sql_settings, "trusted_connection")) ? "windows" : "sql"},
  };
}

void register_fne_reads(RouteTables& tables) {
  tables.add_reads({
      {"sage/fne_doc", _q_fne_doc},
      {"sage/fne_payload", _q_fne_payload},
      {"sage/fne_refund_allocation", _q_fne_refund_allocation},
  });
}

}  // namespace bridge::fne
