#include "fne/payload_checks.hpp"

#include "fne/fne_errors.hpp"
#include "fne/text_utils.hpp"
#include "runtime/core/values.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

namespace bridge::fne {

namespace {

constexpr std::array<std::string_view, 9> kRequired = {
    "invoiceType", "paymentMethod", "template", "clientCompanyName", "clientPhone", "clientEmail",
    "pointOfSale", "establishment", "items"};
constexpr std::array<std::string_view, 4> kStandardVat = {"TVA", "TVAB", "TVAC", "TVAD"};
constexpr std::array<std::string_view, 11> kCurrencies = {"AUD", "CAD", "CHF", "CNH", "EUR", "GBP",
                                                          "HKD", "JPY", "NZD", "USD", "XOF"};
constexpr std::array<std::string_view, 19> kRootFields = {"rne",
                                                          "isRne",
                                                          "items",
                                                          "footer",
                                                          "discount",
                                                          "template",
                                                          "clientNcc",
                                                          "clientEmail",
                                                          "clientPhone",
                                                          "customTaxes",
                                                          "invoiceType",
                                                          "pointOfSale",
                                                          "establishment",
                                                          "paymentMethod",
                                                          "foreignCurrency",
                                                          "clientSellerName",
                                                          "clientCompanyName",
                                                          "commercialMessage",
                                                          "foreignCurrencyRate"};
constexpr std::array<std::string_view, 8> kItemFields = {
    "taxes",     "amount",      "discount",    "quantity",
    "reference", "customTaxes", "description", "measurementUnit"};

template <std::size_t N>
bool one_of(std::string_view value, const std::array<std::string_view, N>& set) {
  return std::find(set.begin(), set.end(), value) != set.end();
}

std::optional<double> as_number(const Json& value) {
  if (value.is_boolean()) return std::nullopt;
  try {
    return read_number(value);
  } catch (const BridgeError&) {
    return std::nullopt;
  }
}

[[noreturn]] void fail(const std::string& message, Json details = nullptr) {
  throw FneValidationError(message, std::move(details));
}

// Checks a list of additional taxes; `prefix` is "Item n: " for an item's.
void check_custom_taxes(const Json& taxes, const std::string& prefix, const Json& item_index) {
  if (!taxes.is_array()) {
    fail(prefix.empty() ? "customTaxes (global) doit être une liste"
                        : prefix + "customTaxes doit être une liste");
  }
  for (std::size_t c = 0; c < taxes.size(); ++c) {
    const Json& tax = taxes[c];
    const std::string where = fmt::format("{}customTaxes[{}]", prefix, c);
    if (!tax.is_object()) fail(where + " doit être un objet");
    if (null_or_empty(member(tax, "name")) || member(tax, "amount").is_null()) {
      fail(where + " manque 'name' ou 'amount'");
    }
    if (!as_number(tax["amount"])) fail(where + ".amount doit être numérique");
    const Json& name = tax["name"];
    if (one_of(to_upper(trim(to_text(name))), kStandardVat)) {
      Json details = item_index.is_null() ? Json{{"tax_name", name}}
                                          : Json{{"item_index", item_index}, {"tax_name", name}};
      fail(where + " ne doit pas contenir une TVA standard", std::move(details));
    }
  }
}

void check_item(const Json& item, std::size_t i, bool purchase) {
  const std::string prefix = fmt::format("Item {}: ", i + 1);
  const Json index = i;
  const auto located = [&] {
    return Json{{"item_index", index},
                {"source_dl_ligne", member(item, "source_dl_ligne")},
                {"source_dl_lignes", member(item, "source_dl_lignes")}};
  };
  if (to_text(member(item, "description")).empty())
    fail(prefix + "description obligatoire", located());
  for (const auto& [key, text] :
       {std::pair{"quantity", "quantité invalide"}, std::pair{"amount", "montant invalide"}}) {
    const auto value = as_number(member(item, key));
    if (!value || *value <= 0) {
      Json details = located();
      details[key] = member(item, key);
      fail(prefix + text, std::move(details));
    }
  }
  if (trim(to_text(member(item, "measurementUnit"))).empty()) {
    fail(prefix + "unité de mesure obligatoire", located());
  }
  const auto discount = item.contains("discount") ? as_number(item["discount"]) : 0.0;
  if (!discount) fail(prefix + "remise invalide", Json{{"item_index", index}});
  if (*discount < 0 || *discount >= 100) {
    fail(prefix + "remise hors bornes",
         Json{{"item_index", index}, {"discount", item["discount"]}});
  }
  if (!purchase) {
    const Json& taxes = member(item, "taxes");
    if (!taxes.is_array() || taxes.empty()) {
      fail(prefix + "au moins 1 code TVA requis (sauf purchase)", located());
    }
    for (const Json& code : taxes) {
      if (!one_of(to_upper(to_text(code)), kStandardVat)) {
        fail(prefix + "code TVA invalide: " + to_text(code));
      }
    }
  }
  const Json& custom = member(item, "customTaxes");
  if (!custom.is_null()) check_custom_taxes(custom, prefix, index);
}

}  // namespace

void _validate_invoice_data(Json& data) {
  for (const std::string_view field : kRequired) {
    if (null_or_empty(member(data, field))) {
      fail(fmt::format("Champ obligatoire manquant: {}", field), Json{{"field", field}});
    }
  }
  const std::string invoice_type = to_text(data["invoiceType"]);
  if (!one_of(to_lower(invoice_type),
              std::array<std::string_view, 3>{"sale", "refund", "purchase"})) {
    fail("invoiceType invalide: " + invoice_type);
  }
  const std::string template_code = to_upper(to_text(data["template"]));
  if (!one_of(template_code, std::array<std::string_view, 4>{"B2B", "B2C", "B2F", "B2G"})) {
    fail("template invalide: " + to_text(data["template"]));
  }
  data["template"] = template_code;
  const std::string method = to_lower(to_text(data["paymentMethod"]));
  if (!one_of(method, std::array<std::string_view, 6>{"card", "cash", "check", "deferred",
                                                      "transfer", "mobile-money"})) {
    fail("paymentMethod invalide: " + to_text(data["paymentMethod"]));
  }
  data["paymentMethod"] = method;
  if (template_code == "B2B" && to_text(member(data, "clientNcc")).empty()) {
    fail("clientNcc obligatoire pour template B2B", Json{{"template", "B2B"}});
  }
  if (template_code == "B2F") {
    const std::string currency = to_text(member(data, "foreignCurrency"));
    if (!currency.empty()) {
      if (!one_of(to_upper(currency), kCurrencies)) fail("Devise étrangère invalide: " + currency);
      const auto rate = as_number(member(data, "foreignCurrencyRate"));
      if (!rate) fail("foreignCurrencyRate doit être numérique");
      if (*rate <= 0) fail("foreignCurrencyRate obligatoire et > 0 si foreignCurrency renseigné");
    } else {
      data["foreignCurrencyRate"] = 0.0;
    }
  }
  if (is_set(member(data, "isRne")) && to_text(member(data, "rne")).empty()) {
    fail("rne obligatoire si isRne=true", Json{{"isRne", true}});
  }
  const Json& items = data["items"];
  if (!items.is_array() || items.empty()) fail("Au moins 1 article requis", Json::object());
  const bool purchase = data["invoiceType"] == "purchase";
  for (std::size_t i = 0; i < items.size(); ++i) check_item(items[i], i, purchase);
  const Json& custom = member(data, "customTaxes");
  if (!custom.is_null()) check_custom_taxes(custom, "", nullptr);
}

Json _clean_payload(const Json& data) {
  Json out = Json::object();
  if (!data.is_object()) return out;
  for (const auto& [key, value] : data.items()) {
    if (!one_of(key, kRootFields)) continue;
    if (key != "items" || !value.is_array()) {
      out[key] = value;
      continue;
    }
    Json items = Json::array();
    for (const Json& item : value) {
      if (!item.is_object()) {
        items.push_back(item);
        continue;
      }
      Json kept = Json::object();
      for (const auto& [field, field_value] : item.items()) {
        if (one_of(field, kItemFields)) kept[field] = field_value;
      }
      items.push_back(std::move(kept));
    }
    out[key] = std::move(items);
  }
  return out;
}

}  // namespace bridge::fne
