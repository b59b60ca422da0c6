// Line conversion and the merging of identical items.
#include "fne/fne_rules.hpp"
#include "fne/invoice_conversion.hpp"
#include "fne/line_filter.hpp"
#include "fne/text_utils.hpp"
#include "runtime/core/log.hpp"
#include "runtime/core/values.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace bridge::fne {

namespace {

double num(const Json& item, std::string_view key) { return number_or_zero(member(item, key)); }

std::string key_text(const Json& value) { return to_upper(trimmed_text(value)); }

// The fields two items must share to be merged into one.
std::string merge_key(const Json& item) {
  std::vector<std::string> taxes;
  for (const Json& code : member(item, "taxes")) taxes.push_back(key_text(code));
  std::sort(taxes.begin(), taxes.end());
  std::vector<std::pair<std::string, double>> custom;
  for (const Json& tax : member(item, "customTaxes")) {
    custom.emplace_back(key_text(member(tax, "name")), round_to(num(tax, "amount"), 4));
  }
  std::sort(custom.begin(), custom.end());
  Json key =
      Json::array({key_text(member(item, "reference")), key_text(member(item, "description")),
                   round_to(num(item, "amount"), 6), round_to(num(item, "discount_rate"), 4), taxes,
                   custom, key_text(member(item, "measurementUnit"))});
  return key.dump();
}

bool is_vat_like(const std::string& code) {
  const std::string c = to_upper(code);
  if (c.empty()) return false;
  if (c == "1" || c == "01" || contains(c, "TVA")) return true;
  return c.front() == 'V' &&
         std::any_of(c.begin() + 1, c.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

bool carries_amounts(const Json& rows) {
  if (!rows.is_array() || rows.empty()) return false;
  return std::any_of(rows.begin(), rows.end(), [](const Json& row) {
    if (!row.is_object()) return false;
    for (const char* key : {"base", "amount"}) {
      if (!null_or_empty(member(row, key))) return true;
    }
    return false;
  });
}

// Kept rows then the other item's, summed per (code, rate).
Json combine_tax_rows(const Json& kept, const Json& other) {
  Json groups = Json::array();
  std::vector<std::string> keys;
  std::vector<std::pair<double, double>> sums;
  for (const Json* rows : {&kept, &other}) {
    for (const Json& row : *rows) {
      std::string code = to_upper(to_text(member(row, "code")));
      if (code.empty()) code = "TAXE";
      const std::string key = Json::array({code, round_to(num(row, "rate"), 6)}).dump();
      const auto found = std::find(keys.begin(), keys.end(), key);
      if (found != keys.end()) {
        auto& sum = sums[static_cast<std::size_t>(found - keys.begin())];
        sum.first += num(row, "base");
        sum.second += num(row, "amount");
        continue;
      }
      std::string first_code = to_text(member(row, "code"));
      if (first_code.empty()) first_code = "TAXE";
      std::string label = to_text(member(row, "label"));
      if (label.empty()) label = first_code;
      keys.push_back(key);
      sums.emplace_back(num(row, "base"), num(row, "amount"));
      groups.push_back(Json{{"code", first_code}, {"label", label}, {"rate", member(row, "rate")}});
    }
  }
  for (std::size_t i = 0; i < groups.size(); ++i) {
    groups[i]["base"] = round_to(sums[i].first, 2);
    groups[i]["amount"] = round_to(sums[i].second, 2);
  }
  return groups;
}

// The kept rows recomputed on the merged line's amount.
Json recompute_tax_rows(const Json& rows, double line_ht, double taux_tva) {
  double vat = 0;
  for (const Json& row : rows) {
    if (is_vat_like(to_text(member(row, "code")))) {
      vat = line_ht * num(row, "rate") / 100;
      break;
    }
  }
  if (vat == 0 && taux_tva > 0) vat = line_ht * taux_tva / 100;
  Json out = Json::array();
  for (Json row : rows) {
    const double rate = num(row, "rate");
    const bool vat_row = is_vat_like(to_text(member(row, "code"))) ||
                         (taux_tva > 0 && std::abs(rate - taux_tva) <= 0.01);
    const double base = vat_row ? line_ht : line_ht + vat;
    row["base"] = round_to(base, 2);
    row["amount"] = round_to(base * rate / 100, 2);
    out.push_back(std::move(row));
  }
  return out;
}

}  // namespace

std::optional<Json> convert_line_to_fne(const FneOptions& options, const Json& line) {
  if (const auto reason = _get_line_exclusion_reason(line)) {
    log::debug("[FNE FILTER] Ligne ignorée DL_Ligne={} AR_Ref={} raison={}",
               to_text(member(line, "DL_Ligne")), to_text(member(line, "AR_Ref")), *reason);
    return std::nullopt;
  }
  const double quantity = num(line, "DL_Qte");
  const double price = num(line, "DL_PUHT");
  const Json all_taxes = get_all_taxes_detailed(line);
  const double primary_rate = all_taxes.empty() ? 0.0 : num(all_taxes[0], "rate");

  // Rates are taken on absolute values so a credit note (negative quantities)
  // keeps its discounts.
  const double value = num(line, "DL_Remise01REM_Valeur");
  const std::int64_t kind = int_or_zero(member(line, "DL_Remise01REM_Type"));
  double rate = 0;
  double discount = 0;
  if (kind == 1) {
    rate = value;
    discount = price * quantity * value / 100;
  } else if (kind == 2) {
    discount = value * quantity;
    rate = std::abs(price) > 0 ? std::abs(value) / std::abs(price) * 100 : 0;
  } else {
    discount = value;
    const double gross = std::abs(price * quantity);
    rate = gross > 0 ? std::abs(value) / gross * 100 : 0;
  }

  const Json& unit_label = member(line, "AR_UniteVen_Libelle");
  const Json& unit_source = to_text(unit_label).empty() ? member(line, "AR_UniteVen") : unit_label;
  const Json& design = member(line, "DL_Design");

  return Json{
      {"taxes", get_taxes_for_line(options, line)},
      {"customTaxes", get_custom_taxes_for_line(line)},
      {"taux_tva", primary_rate},
      {"all_taxes", all_taxes},
      {"source_dl_ligne", member(line, "DL_Ligne")},
      {"source_dl_no", member(line, "DL_No")},
      {"reference", first_code_points(trimmed_text(member(line, "AR_Ref")), 20)},
      {"description",
       _clean_string(to_text(design).empty() ? member(line, "AR_Design") : design, 150)},
      {"quantity", round_to(std::abs(quantity), options.rounding_qty_decimals)},
      {"amount", round_to(std::abs(price), options.rounding_amount_decimals)},
      {"discount", round_to(rate, 2)},
      {"discount_amount", round_to(std::abs(discount), options.rounding_amount_decimals)},
      {"discount_rate", rate},
      {"rem_type", kind},
      {"measurementUnit", _resolve_unit(unit_source)},
  };
}

Json _merge_identical_items(const FneOptions& options, Json items) {
  if (items.size() <= 1) return items;
  Json kept = Json::array();
  std::vector<std::string> keys;
  std::size_t unique = 0;
  for (Json& item : items) {
    const std::string key =
        num(item, "quantity") == 0 ? fmt::format("#unique{}", unique++) : merge_key(item);
    const auto found = std::find(keys.begin(), keys.end(), key);
    if (found == keys.end()) {
      const Json& line = member(item, "source_dl_ligne");
      item["source_dl_lignes"] = line.is_null() ? Json::array() : Json::array({line});
      keys.push_back(key);
      kept.push_back(std::move(item));
      continue;
    }
    Json& target = kept[static_cast<std::size_t>(found - keys.begin())];
    const double old_quantity = num(target, "quantity");
    const double old_discount = num(target, "discount_amount");
    const double new_quantity =
        round_to(old_quantity + num(item, "quantity"), options.rounding_qty_decimals);
    const double new_discount =
        round_to(old_discount + num(item, "discount_amount"), options.rounding_amount_decimals);
    const double price = num(target, "amount");
    const double base = price * new_quantity;
    const double rate = base > 0 ? round_to(new_discount / base * 100, 2) : 0.0;
    target["quantity"] = new_quantity;
    target["discount_amount"] = new_discount;
    target["discount"] = rate;
    target["discount_rate"] = rate;
    const Json& line = member(item, "source_dl_ligne");
    Json& lines = target["source_dl_lignes"];
    if (!line.is_null() && std::find(lines.begin(), lines.end(), line) == lines.end()) {
      lines.push_back(line);
    }
    const double montant = round_to(base - new_discount, options.rounding_amount_decimals);
    target["montant"] = montant;
    log::debug(
        "[FNE MERGE] Fusion {} : Qte {}→{} | Remise montant {}→{} | Taux {}% | Montant HT {}",
        to_text(member(target, "reference")), format_double(old_quantity),
        format_double(new_quantity), format_double(old_discount), format_double(new_discount),
        format_double(rate), format_double(montant));

    const Json& kept_rows = member(target, "all_taxes");
    if (kept_rows.is_array() && !kept_rows.empty()) {
      const Json& item_rows = member(item, "all_taxes");
      target["all_taxes"] =
          carries_amounts(kept_rows) && carries_amounts(item_rows)
              ? combine_tax_rows(kept_rows, item_rows)
              : recompute_tax_rows(kept_rows, base - new_discount, num(target, "taux_tva"));
    }
  }
  return kept;
}

}  // namespace bridge::fne
