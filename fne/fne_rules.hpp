#pragma once

// How a Sage document and its lines are classified in the FNE service's terms:
// template, payment method, tax codes, detailed and additional taxes,
// currency and unit. Pure rules over row maps and the converter's options.

#include "fne/fne_options.hpp"
#include "runtime/core/json.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace bridge::fne {

inline constexpr std::string_view kDefaultUnit = "Unité";
inline constexpr std::string_view kFallbackPaymentMethod = "cash";

// `client_info` and `header` may be null (absent).
std::string determine_template(const FneOptions& options, const Json& client_info,
                               const Json& header = nullptr);

// The FNE method for a Sage payment row (`DR_Libelle`) or a fallback label.
std::string get_payment_method_from_info(const FneOptions& options, const Json& payment_info,
                                         const std::optional<std::string>& fallback_label);
// The caller's payment method in FNE terms; nullopt for an empty or absent one.
std::optional<std::string> normalise_caller_payment_method(const Json& method);
// Display label of a payment method.
std::string payment_label(std::string_view method);

// One-element array with the line's FNE tax code.
Json get_taxes_for_line(const FneOptions& options, const Json& line);
// Tax rows (code, label, rate, base, amount) of the line's three slots.
Json get_all_taxes_detailed(const Json& line);
// Additional taxes of slots 2 and 3 of a line.
Json get_custom_taxes_for_line(const Json& line);
// Additional taxes of the header that are not standard VAT.
Json get_custom_taxes_global(const Json& header);
bool _is_standard_vat_code(std::string_view code);

// (currency code, rate); an empty code and 0 when none applies.
std::pair<std::string, double> get_foreign_currency_info(
    const FneOptions& options, std::string_view template_code,
    const std::optional<std::string>& foreign_currency, const Json& header = nullptr);

std::string _resolve_unit(const Json& value, std::string_view fallback = kDefaultUnit);

}  // namespace bridge::fne
