#include "fne/purchase_slip.hpp"

#include "fne/fne_rules.hpp"
#include "fne/invoice_conversion.hpp"
#include "fne/text_utils.hpp"
#include "runtime/core/log.hpp"
#include "runtime/core/values.hpp"

#include <fmt/format.h>

#include <cmath>

namespace bridge::fne {

namespace {

constexpr std::int64_t kPurchaseDomain = 1;
constexpr std::int64_t kPurchaseInvoiceTypes[] = {16, 17};
constexpr std::int64_t kSalesCreditNoteType = 5;

double num(const Json& row, std::string_view key) { return number_or_zero(member(row, key)); }

bool without_article_nor_quantity(const Json& line) {
  return trimmed_text(member(line, "AR_Ref")).empty() && num(line, "DL_Qte") == 0;
}

// Only a purchase invoice becomes a purchase slip: a delivery note or a sales
// document sharing the number must not be certified as a purchase.
Json purchase_invoice_header(DocumentSource& source, const std::string& do_piece) {
  for (const std::int64_t type : kPurchaseInvoiceTypes) {
    Json header = source.get_document_header(do_piece, type);
    if (header.is_object() && int_or_zero(member(header, "DO_Domaine")) == kPurchaseDomain) {
      return header;
    }
  }
  return nullptr;
}

std::string header_regime(const Json& header) {
  const Json& regime = member(header, "DO_Regime");
  return regime.is_null() || number_or_zero(regime) == 0 ? std::string() : to_text(regime);
}

std::string supplier_regime(DocumentSource& source, const std::string& do_piece,
                            std::int64_t do_type, const Json& header, const Json& supplier) {
  std::string regime = to_text(member(supplier, "CT_Regime"));
  if (regime.empty()) {
    try {
      for (const Json& entry : source.get_document_infos_libres(do_piece, do_type)) {
        const std::string value = trimmed_text(member(entry, "valeur"));
        if (has_regime_label(trimmed_text(member(entry, "intitule"))) && !value.empty()) {
          regime = value;
          break;
        }
      }
    } catch (const std::exception&) {
      // Informative only: a failed read leaves the regime to the header.
    }
  }
  return regime.empty() ? header_regime(header) : regime;
}

Json purchase_item(const FneOptions& options, const Json& line) {
  const double quantity = num(line, "DL_Qte");
  const double price = num(line, "DL_PUHT");
  const double value = num(line, "DL_Remise01REM_Valeur");
  const double gross = price * quantity;
  double rate = 0;
  if (int_or_zero(member(line, "DL_Remise01REM_Type")) == 1) {
    rate = value;
  } else {
    rate = gross > 0 ? value / gross * 100 : 0;
  }
  const Json& unit_label = member(line, "AR_UniteVen_Libelle");
  const Json& unit_source = to_text(unit_label).empty() ? member(line, "AR_UniteVen") : unit_label;
  const Json& design = member(line, "DL_Design");
  return Json{
      {"reference", trimmed_text(member(line, "AR_Ref"))},
      {"description", to_text(design).empty() ? member(line, "AR_Design") : design},
      {"quantity", quantity},
      {"amount", price},
      {"discount", round_to(rate, 2)},
      {"measurementUnit", _resolve_unit(unit_source)},
      // Merge inputs: items that differ by discount stay apart, and merged
      // items keep their discount. Removed again from unmerged items below.
      {"discount_rate", rate},
      {"discount_amount", round_to(std::abs(gross * rate / 100), options.rounding_amount_decimals)},
  };
}

Json merge_purchase_items(const FneOptions& options, Json items) {
  Json merged = _merge_identical_items(options, std::move(items));
  for (Json& item : merged) {
    if (!item.contains("montant")) {
      item.erase("discount_rate");
      item.erase("discount_amount");
    }
  }
  return merged;
}

Json convert(DocumentSource& source, const FneOptions& options, const std::string& do_piece,
             const PurchaseRequest& request) {
  const auto caller_method = normalise_caller_payment_method(request.payment_method);
  const std::string method = caller_method.value_or("");
  const Json header = purchase_invoice_header(source, do_piece);
  if (!header.is_object()) throw BridgeError(fmt::format("Document {} introuvable", do_piece));
  const std::int64_t do_type = int_or_zero(member(header, "DO_Type"));
  const std::string tiers = to_text(member(header, "DO_Tiers"));
  const Json supplier = tiers.empty() ? Json(nullptr) : source.get_client_info(tiers);
  const Json lines = source.get_document_lines(do_piece, do_type);
  if (lines.empty()) throw BridgeError(fmt::format("Aucune ligne pour bordereau {}", do_piece));

  Json name = "Fournisseur";
  Json phone = "";
  Json email = "";
  std::string regime = header_regime(header);
  if (supplier.is_object()) {
    name = member(supplier, "CT_Intitule");
    phone = member(supplier, "CT_Telephone");
    email = member(supplier, "CT_EMail");
    regime = supplier_regime(source, do_piece, do_type, header, supplier);
  }

  Json items = Json::array();
  for (const Json& line : lines) {
    if (without_article_nor_quantity(line)) continue;
    items.push_back(purchase_item(options, line));
  }
  items = merge_purchase_items(options, std::move(items));

  const std::string message = build_commercial_message(source, do_piece, do_type, supplier,
                                                       to_text(request.commercial_message));
  return Json{
      {"invoiceType", "purchase"},
      {"paymentMethod", method},
      {"payment_mode_label", payment_label(method)},
      {"template", "B2C"},
      {"clientCompanyName", name},
      {"clientPhone", phone},
      {"clientEmail", email},
      {"clientSellerName", options.seller_name},
      {"clientRegime", regime},
      {"clientTaxRegime", regime},
      {"CT_Regime", regime},
      {"pointOfSale", request.point_of_sale},
      {"establishment", request.establishment},
      {"commercialMessage", message},
      {"footer", request.footer},
      {"items", std::move(items)},
      {"discount", 0},
  };
}

}  // namespace

std::optional<Json> convert_purchase_to_fne(DocumentSource& source, const FneOptions& options,
                                            const std::string& do_piece,
                                            const PurchaseRequest& request) {
  try {
    return convert(source, options, do_piece, request);
  } catch (const std::exception& e) {
    log::error("Erreur conversion bordereau {}: {}", do_piece, e.what());
    return std::nullopt;
  }
}

Json get_avoir_items_from_sage(DocumentSource& source, const std::string& do_piece_avoir) {
  Json items = Json::array();
  for (const Json& line : source.get_document_lines(do_piece_avoir, kSalesCreditNoteType)) {
    if (without_article_nor_quantity(line)) continue;
    items.push_back(Json{{"reference", trimmed_text(member(line, "AR_Ref"))},
                         {"description", member(line, "DL_Design")},
                         {"quantity", std::abs(num(line, "DL_Qte"))}});
  }
  return items;
}

}  // namespace bridge::fne
