#include "fne/fne_rules.hpp"

#include "fne/text_utils.hpp"
#include "runtime/core/log.hpp"
#include "runtime/core/values.hpp"

#include <array>
#include <cmath>
#include <exception>

namespace bridge::fne {

namespace {

constexpr std::array<std::string_view, 17> kUnits = {"pcs", "kg",  "L",      "m",    "m2",    "m3",
                                                     "T",   "lot", "carton", "sac",  "bidon", "bte",
                                                     "pal", "fût", "h",      "jour", "mois"};

struct Keyword {
  std::string_view word;
  std::string_view method;
};

// Tried in this order as substrings of the normalised Sage label.
constexpr std::array<Keyword, 16> kSageKeywords = {{
    {"ESP", "cash"},
    {"ESPECE", "cash"},
    {"ESPÈCES", "cash"},
    {"CB", "card"},
    {"CARTE", "card"},
    {"CHQ", "check"},
    {"CHEQUE", "check"},
    {"CHÈQUE", "check"},
    {"VIR", "transfer"},
    {"VIREMENT", "transfer"},
    {"MM", "mobile-money"},
    {"MOBILE", "mobile-money"},
    {"TERME", "deferred"},
    {"A TERME", "deferred"},
    {"À TERME", "deferred"},
    {"CREDIT", "deferred"},
}};

// Matched exactly against the caller's upper-cased name.
constexpr std::array<Keyword, 35> kCallerNames = {{
    {"ESPÈCE", "cash"},
    {"ESPECE", "cash"},
    {"ESPÈCES", "cash"},
    {"ESPECES", "cash"},
    {"CASH", "cash"},
    {"COMPTANT", "cash"},
    {"CARTE", "card"},
    {"CARTE BANCAIRE", "card"},
    {"CB", "card"},
    {"VISA", "card"},
    {"MASTERCARD", "card"},
    {"MOBILE MONEY", "mobile-money"},
    {"WAVE", "mobile-money"},
    {"ORANGE MONEY", "mobile-money"},
    {"MTN", "mobile-money"},
    {"MOOV", "mobile-money"},
    {"ORANGE", "mobile-money"},
    {"MONEY", "mobile-money"},
    {"VIREMENT", "transfer"},
    {"VIREMENT BANCAIRE", "transfer"},
    {"TRANSFERT", "transfer"},
    {"TRANSFER", "transfer"},
    {"CHÈQUE", "check"},
    {"CHEQUE", "check"},
    {"DIFFÉRÉ", "deferred"},
    {"DIFFERE", "deferred"},
    {"CRÉDIT", "deferred"},
    {"CREDIT", "deferred"},
    {"A TERME", "deferred"},
    {"À TERME", "deferred"},
    {"ATERME", "deferred"},
    {"TRAITE", "deferred"},
    {"LCR", "deferred"},
    {"BILLET À ORDRE", "deferred"},
    {"EFFET", "deferred"},
}};

constexpr std::array<std::string_view, 6> kWireMethods = {"cash",         "card",     "check",
                                                          "mobile-money", "transfer", "deferred"};

constexpr std::array<Keyword, 6> kPaymentLabels = {{
    {"cash", "ESPÈCE"},
    {"card", "CARTE BANCAIRE"},
    {"check", "CHÈQUE"},
    {"transfer", "VIREMENT BANCAIRE"},
    {"mobile-money", "MOBILE MONEY"},
    {"deferred", "À TERME"},
}};

struct Rate {
  std::string_view currency;
  double rate;
};

constexpr std::array<Rate, 11> kExchangeRates = {{
    {"XOF", 1.0},
    {"EUR", 655.957},
    {"USD", 607.8},
    {"GBP", 770.5},
    {"CAD", 447.2},
    {"CHF", 682.3},
    {"JPY", 4.15},
    {"CNH", 83.6},
    {"AUD", 390.45},
    {"HKD", 77.95},
    {"NZD", 357.82},
}};

void replace_all(std::string& text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

std::string upper_text(const Json& value) { return to_upper(to_text(value)); }

// Text of column `prefix` + slot digit (+ suffix) of a row.
const Json& slot(const Json& row, std::string_view prefix, int index,
                 std::string_view suffix = "") {
  return member(row, fmt::format("{}{}{}", prefix, index, suffix));
}

}  // namespace

std::string determine_template(const FneOptions& options, const Json& client_info,
                               const Json& header) {
  const std::string forced = to_upper(options.force_template);
  if (forced == "B2B" || forced == "B2C" || forced == "B2G" || forced == "B2F") return forced;
  if (header.is_object()) {
    const Json& currency = member(header, "DO_Devise");
    if (!currency.is_null() && number_or_zero(currency) != 0) return "B2F";
  }
  if (!client_info.is_object()) return "B2C";
  const std::string name = upper_text(member(client_info, "CT_Intitule"));
  for (const std::string& keyword : options.gov_keywords) {
    if (!keyword.empty() && contains(name, keyword)) return "B2G";
  }
  const std::string tax_number = trimmed_text(member(client_info, "CT_Identifiant"));
  if (!tax_number.empty() && tax_number != "0") return "B2B";
  return "B2C";
}

std::string get_payment_method_from_info(const FneOptions& options, const Json& payment_info,
                                         const std::optional<std::string>& fallback_label) {
  const bool has_row = payment_info.is_object();
  if (!has_row && !fallback_label) return std::string(kFallbackPaymentMethod);
  std::string label = has_row ? to_text(member(payment_info, "DR_Libelle")) : std::string();
  if (label.empty() && fallback_label) label = *fallback_label;
  label = to_upper(label);
  replace_all(label, "'", "");
  replace_all(label, "’", "");
  replace_all(label, "É", "E");

  if (options.payment_map.is_object()) {
    try {
      for (const auto& [key, value] : options.payment_map.items()) {
        const std::string word = to_upper(key);
        if (!word.empty() && contains(label, word)) return to_lower(to_text(value));
      }
    } catch (const std::exception&) {
      // A map that cannot be walked is skipped.
    }
  }
  for (const Keyword& keyword : kSageKeywords) {
    if (contains(label, keyword.word)) return std::string(keyword.method);
  }
  return std::string(kFallbackPaymentMethod);
}

std::optional<std::string> normalise_caller_payment_method(const Json& method) {
  const std::string given = method.is_null() ? std::string() : to_text(method);
  if (given.empty()) return std::nullopt;
  const std::string upper = to_upper(given);
  for (const Keyword& name : kCallerNames) {
    if (upper == name.word) return std::string(name.method);
  }
  for (const std::string_view wire : kWireMethods) {
    if (upper == to_upper(wire)) return std::string(wire);
  }
  return given;
}

std::string payment_label(std::string_view method) {
  for (const Keyword& label : kPaymentLabels) {
    if (method == label.word) return std::string(label.method);
  }
  return to_upper(method);
}

Json get_taxes_for_line(const FneOptions& options, const Json& line) {
  const std::string code = upper_text(member(line, "DL_CodeTaxe1"));
  const auto one = [](std::string_view c) { return Json::array({c}); };
  if (code == "TVA" || code == "TVAB" || code == "TVAC" || code == "TVAD") return one(code);
  if (contains(code, "TVA") && contains(code, "18")) return one("TVA");
  if (contains(code, "TVA") && contains(code, "9")) return one("TVAB");
  if (contains(code, "TVA") && contains(code, "0")) return one("TVAC");
  if (code == "A") return one("TVA");
  if (code == "B") return one("TVAB");
  if (code == "C") return one("TVAC");
  if (code == "D") return one("TVAD");

  double rate = 0;
  try {
    const std::int64_t kind = read_int(member(line, "DL_TypeTaux1"));
    const double value = read_number(member(line, "DL_Taxe1"));
    if (kind == 0) {
      rate = value;
    } else if (kind == 1) {
      double amount = number_or_zero(member(line, "DL_MontantHT"));
      if (amount == 0) amount = 1;
      rate = value / amount * 100;
    }
  } catch (const BridgeError&) {
    rate = 0;
  }
  if (rate == 18) return one("TVA");
  if (rate == 9) return one("TVAB");
  if (rate == 0) return one(options.zero_vat_default_code == "TVAD" ? "TVAD" : "TVAC");
  return one("TVA");
}

Json get_all_taxes_detailed(const Json& line) {
  const double ht = number_or_zero(member(line, "DL_MontantHT"));
  double first_vat = 0;
  const double taxe1 = number_or_zero(member(line, "DL_Taxe1"));
  if (taxe1 != 0) {
    first_vat = int_or_zero(member(line, "DL_TypeTaux1")) == 1 ? taxe1 : ht * taxe1 / 100;
  }
  Json rows = Json::array();
  for (int index = 1; index <= 3; ++index) {
    const std::string code = upper_text(slot(line, "DL_CodeTaxe", index));
    const double value = number_or_zero(slot(line, "DL_Taxe", index));
    const std::int64_t kind = int_or_zero(slot(line, "DL_TypeTaux", index));
    if (code.empty() && value == 0) continue;
    double rate = 0;
    double base = ht;
    double amount = 0;
    if (kind == 1) {
      rate = ht == 0 ? 0 : value / ht * 100;
      amount = value;
    } else {
      rate = value;
      if (index == 2) base = ht + first_vat;
      amount = base * rate / 100;
    }
    const std::string fallback = fmt::format("TAXE{}", index);
    std::string label = to_text(slot(line, "DL_Taxe", index, "_Libelle"));
    if (label.empty()) label = code.empty() ? fallback : code;
    rows.push_back(Json{{"code", code.empty() ? fallback : code},
                        {"label", trim(label)},
                        {"rate", rate},
                        {"base", round_to(base, 2)},
                        {"amount", round_to(amount, 2)}});
  }
  return rows;
}

Json get_custom_taxes_for_line(const Json& line) {
  Json taxes = Json::array();
  for (int index = 2; index <= 3; ++index) {
    try {
      const Json& stored = slot(line, "DL_Taxe", index);
      const double value = stored.is_null() ? 0 : read_number(stored);
      if (value == 0) continue;
      std::string name = upper_text(slot(line, "DL_CodeTaxe", index));
      if (name.empty()) name = fmt::format("TAXE{}", index);
      taxes.push_back(Json{{"name", name}, {"amount", value}});
    } catch (const BridgeError&) {
      // An unreadable slot is skipped.
    }
  }
  return taxes;
}

Json get_custom_taxes_global(const Json& header) {
  Json taxes = Json::array();
  if (!header.is_object()) return taxes;
  try {
    double base = number_or_zero(member(header, "DO_TotalHTNet"));
    if (base == 0) base = number_or_zero(member(header, "DO_TotalHT"));
    for (int index = 1; index <= 3; ++index) {
      const std::string code = upper_text(slot(header, "DO_CodeTaxe", index));
      const Json& stored = slot(header, "DO_Taxe", index);
      const double value = stored.is_null() ? 0 : read_number(stored);
      const std::int64_t kind = int_or_zero(slot(header, "DO_TypeTaux", index));
      if (_is_standard_vat_code(code)) {
        log::debug("[FNE TAX] Taxe entête ignorée car TVA standard: code={} index={}", code, index);
        continue;
      }
      if (value == 0) continue;
      const double calculated = kind == 1 ? value : base * value / 100;
      taxes.push_back(Json{{"name", code.empty() ? fmt::format("TAXE{}", index) : code},
                           {"amount", value},
                           {"rate", kind == 0 ? value : 0.0},
                           {"type", kind},
                           {"calculated_amount", round_to(calculated, 2)}});
    }
  } catch (const std::exception& e) {
    log::error("Erreur taxes globales: {}", e.what());
  }
  return taxes;
}

bool _is_standard_vat_code(std::string_view code) {
  const std::string c = to_upper(trim(code));
  return c == "TVA" || c == "TVAB" || c == "TVAC" || c == "TVAD" || c == "A" || c == "B" ||
         c == "C" || c == "D" || c.rfind("TVA", 0) == 0;
}

std::pair<std::string, double> get_foreign_currency_info(
    const FneOptions& options, std::string_view template_code,
    const std::optional<std::string>& foreign_currency, const Json& header) {
  if (template_code != "B2F") return {"", 0.0};
  if (options.auto_currency_from_db != 0 && header.is_object()) {
    try {
      const Json& currency = member(header, "DO_Devise");
      if (!currency.is_null() && options.currency_map.is_object() &&
          !options.currency_map.empty()) {
        const auto found = options.currency_map.find(to_text(currency));
        if (found != options.currency_map.end()) {
          return {to_text(*found), number_or_zero(member(header, "DO_Cours"))};
        }
      }
    } catch (const std::exception&) {
      // The database currency is a convenience: any failure falls back to the caller's.
    }
  }
  if (!foreign_currency || foreign_currency->empty()) return {"", 0.0};
  const std::string code = to_upper(*foreign_currency);
  for (const Rate& rate : kExchangeRates) {
    if (code == rate.currency) return {code, rate.rate};
  }
  return {code, 1.0};
}

std::string _resolve_unit(const Json& value, std::string_view fallback) {
  if (value.is_string()) {
    std::string text = trim(value.get_ref<const std::string&>());
    if (!text.empty() && text != "0") return text;
    return std::string(fallback);
  }
  if (value.is_number()) {
    const double whole = std::trunc(value.get<double>());
    if (whole >= 0 && whole < static_cast<double>(kUnits.size())) {
      return std::string(kUnits[static_cast<std::size_t>(whole)]);
    }
  }
  return std::string(fallback);
}

}  // namespace bridge::fne
