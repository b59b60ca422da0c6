#include "fne/invoice_conversion.hpp"

#include "fne/fne_rules.hpp"
#include "fne/text_utils.hpp"
#include "runtime/core/log.hpp"
#include "runtime/core/values.hpp"

#include <boost/core/demangle.hpp>

#include <cmath>
#include <exception>
#include <typeinfo>

namespace bridge::fne {

namespace {

std::string invoice_type_for(const Json& header, std::int64_t do_type,
                             const std::optional<std::string>& requested) {
  if (requested) return *requested;
  if (int_or_zero(member(header, "DO_Domaine")) == 1) return "purchase";
  const bool sale_type = do_type == 6 || do_type == 7 || do_type == 30;
  if (sale_type && number_or_zero(member(header, "DO_TotalTTC")) < 0) return "refund";
  return do_type == 4 || do_type == 5 ? "refund" : "sale";
}

struct CustomerFields {
  Json name;
  Json phone;
  Json email;
  std::string address;
  std::string ncc;
  std::string regime;
};

std::string header_regime(const Json& header) {
  const Json& regime = member(header, "DO_Regime");
  return regime.is_null() || number_or_zero(regime) == 0 ? std::string() : to_text(regime);
}

// Customer fields of the payload; may turn a B2B template into B2C.
CustomerFields customer_fields(DocumentSource& source, const FneOptions& options,
                               const std::string& do_piece, std::int64_t do_type,
                               const Json& header, const Json& client, std::string& template_code) {
  CustomerFields out;
  if (!client.is_object()) {
    if (template_code == "B2B") template_code = "B2C";
    out.name = options.client_fallback_name;
    out.phone = options.client_fallback_phone;
    out.email = options.client_fallback_email;
    out.regime = header_regime(header);
    return out;
  }
  const auto or_fallback = [&client](std::string_view key, const Json& fallback) -> const Json& {
    const Json& value = member(client, key);
    return to_text(value).empty() ? fallback : value;
  };
  out.name = _clean_string(or_fallback("CT_Intitule", options.client_fallback_name), 100);
  out.phone = normalise_phone(to_text(or_fallback("CT_Telephone", options.client_fallback_phone)));
  out.email = _clean_string(or_fallback("CT_EMail", options.client_fallback_email), 100);
  out.address = _clean_string(member(client, "CT_Adresse"), 200);
  if (template_code == "B2B") {
    const std::string tax_number = trimmed_text(member(client, "CT_Identifiant"));
    if (!tax_number.empty() && tax_number != "0") {
      out.ncc = _clean_string(tax_number, 20);
    } else {
      template_code = "B2C";
    }
  }
  out.regime = to_text(member(client, "CT_Regime"));
  if (out.regime.empty()) {
    try {
      for (const Json& entry : source.get_document_infos_libres(do_piece, do_type)) {
        const std::string value = trimmed_text(member(entry, "valeur"));
        if (has_regime_label(trimmed_text(member(entry, "intitule"))) && !value.empty()) {
          out.regime = value;
          break;
        }
      }
    } catch (const std::exception&) {
      // The regime is informative: a failed read leaves it to the header.
    }
  }
  if (out.regime.empty()) out.regime = header_regime(header);
  return out;
}

std::pair<Json, Json> convert(DocumentSource& source, const FneOptions& options,
                              const std::string& do_piece, const ConversionRequest& request) {
  const Json header = source.get_document_header(do_piece, request.do_type);
  if (!header.is_object()) {
    throw BridgeError(fmt::format("Document {} (type={}) introuvable", do_piece,
                                  request.do_type ? std::to_string(*request.do_type) : "None"));
  }
  const std::int64_t do_type = int_or_zero(member(header, "DO_Type"));
  const std::string invoice_type = invoice_type_for(header, do_type, request.invoice_type);

  const std::string tiers = to_text(member(header, "DO_Tiers"));
  const Json client = tiers.empty() ? Json(nullptr) : source.get_client_info(tiers);

  // Upper-cased here so "b2b" gets the same tax-number check as "B2B".
  std::string template_code = request.template_code ? to_upper(*request.template_code)
                                                    : determine_template(options, client, header);

  const Json lines = source.get_document_lines(do_piece, do_type);
  if (lines.empty()) throw BridgeError(fmt::format("Aucune ligne pour document {}", do_piece));

  const Json& condition = member(header, "DO_Condition");
  const std::optional<std::string> fallback_label =
      condition.is_null() || number_or_zero(condition) == 0 ? std::nullopt
                                                            : std::optional(to_text(condition));
  const std::string sage_method =
      get_payment_method_from_info(options, source.get_payment_info(do_piece), fallback_label);
  const auto caller_method = normalise_caller_payment_method(request.payment_method);

  const CustomerFields customer =
      customer_fields(source, options, do_piece, do_type, header, client, template_code);
  const auto [currency, rate] =
      get_foreign_currency_info(options, template_code, request.foreign_currency, header);

  Json items = Json::array();
  for (const Json& line : lines) {
    // In a sale a negative line would become a charge once made absolute.
    if (invoice_type == "sale" &&
        number_or_zero(member(line, "DL_Qte")) * number_or_zero(member(line, "DL_PUHT")) < 0) {
      throw BridgeError(fmt::format(
          "Ligne négative dans la facture de vente {} (DL_Ligne={}): quantité × prix unitaire < 0",
          do_piece, to_text(member(line, "DL_Ligne"))));
    }
    if (auto item = convert_line_to_fne(options, line)) items.push_back(std::move(*item));
  }
  if (items.empty()) {
    throw BridgeError(fmt::format(
        "Aucune ligne exploitable pour document {} après filtrage métier FNE", do_piece));
  }
  items = _merge_identical_items(options, std::move(items));

  const Json custom_taxes = get_custom_taxes_global(header);
  const auto [discount_rate, discount_amount] = global_discount(header);
  const std::string message = build_commercial_message(source, do_piece, do_type, client,
                                                       to_text(request.commercial_message));
  const std::string method = caller_method ? *caller_method : sage_method;

  Json payload = {
      {"invoiceType", invoice_type},
      {"paymentMethod", method},
      {"payment_mode_label", payment_label(method)},
      {"template", template_code},
      {"isRne", request.is_rne},
      {"rne", request.is_rne ? request.rne_number : Json(nullptr)},
      {"clientCompanyName", customer.name},
      {"clientPhone", customer.phone},
      {"clientEmail", customer.email},
      {"clientAddress", customer.address},
      {"clientNcc", customer.ncc},
      {"clientSellerName", options.seller_name},
      {"clientRegime", customer.regime},
      {"clientTaxRegime", customer.regime},
      {"CT_Regime", customer.regime},
      {"pointOfSale", _clean_string(request.point_of_sale, 100)},
      {"establishment", _clean_string(request.establishment, 100)},
      {"commercialMessage", message},
      {"footer", _clean_string(request.footer, 200)},
      {"foreignCurrency", currency},
      {"foreignCurrencyRate", rate},
      {"items", std::move(items)},
      {"customTaxes", custom_taxes},
      {"discount", discount_rate},
      {"discount_amount", discount_amount},
  };
  const Json& orig = member(header, "DO_PieceOrig");
  Json meta = {
      {"do_piece", member(header, "DO_Piece")},
      {"do_ref", member(header, "DO_Ref")},
      {"do_piece_orig", orig},
      {"parent_piece", to_text(orig).empty() ? Json(nullptr) : orig},
      {"do_type", member(header, "DO_Type")},
      {"do_domaine", member(header, "DO_Domaine")},
      {"invoice_type", invoice_type},
      {"template", template_code},
      {"payment_method", method},
      {"currency", currency},
      {"foreign_currency_rate", rate},
      {"total_ht", std::abs(number_or_zero(member(header, "DO_TotalHT")))},
      {"total_ttc", number_or_zero(member(header, "DO_TotalTTC"))},
      {"net_a_payer", number_or_zero(member(header, "DO_NetAPayer"))},
      {"client", customer.name},
      {"client_ncc", customer.ncc},
      {"client_address", client.is_object() ? to_text(member(client, "CT_Adresse")) : ""},
      {"client_tel", customer.phone},
      {"client_email", customer.email},
      {"client_regime", customer.regime},
  };
  return {std::move(payload), std::move(meta)};
}

}  // namespace

std::string normalise_phone(const std::string& text) {
  std::string digits;
  for (const char c : text) {
    if (c >= '0' && c <= '9') digits.push_back(c);
  }
  if (digits.empty()) return "0700000000";
  if (digits.size() > 10) return digits.substr(digits.size() - 10);
  return std::string(10 - digits.size(), '0') + digits;
}

std::pair<double, double> global_discount(const Json& header) {
  const double total = std::abs(number_or_zero(member(header, "DO_TotalHT")));
  double net = std::abs(number_or_zero(member(header, "DO_TotalHTNet")));
  if (net == 0) net = total;
  const double amount = std::max(0.0, round_to(total - net, 2));
  const double rate = total > 0 ? round_to(amount / total * 100, 2) : 0.0;
  log::debug("Remise globale: {} FCFA = {}% sur HT {}", format_double(amount), format_double(rate),
             format_double(total));
  return {rate, amount};
}

std::pair<Json, Json> convert_invoice_to_fne(DocumentSource& source, const FneOptions& options,
                                             const std::string& do_piece,
                                             const ConversionRequest& request) {
  try {
    return convert(source, options, do_piece, request);
  } catch (const std::exception& e) {
    log::error("Erreur conversion {}: {}", do_piece, e.what());
    log::debug("Trace: {}: {}", boost::core::demangle(typeid(e).name()), e.what());
    throw;
  }
}

Json convert_multiple_invoices(DocumentSource& source, const FneOptions& options,
                               const std::vector<std::string>& do_pieces,
                               const ConversionRequest& request) {
  Json results = Json::object();
  for (const std::string& piece : do_pieces) {
    try {
      auto [payload, meta] = convert_invoice_to_fne(source, options, piece, request);
      results[piece] = Json::array({std::move(payload), std::move(meta)});
    } catch (const std::exception& e) {
      log::error("Erreur conversion multiple {}: {}", piece, e.what());
      results[piece] = nullptr;
    }
  }
  return results;
}

}  // namespace bridge::fne
