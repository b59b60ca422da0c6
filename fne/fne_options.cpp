#include "fne/fne_options.hpp"

#include "runtime/core/values.hpp"

#include <exception>
#include <string_view>

namespace bridge::fne {

namespace {

// "As text", refusing lists and maps (they have no text form here).
std::string option_text(const Json& value) {
  if (value.is_structured()) throw BridgeError("option non textuelle");
  return to_text(value);
}

int rounding_option(const Json& config, std::string_view key, int fallback) {
  const Json& value = member(config, key);
  if (!is_set(value)) return fallback;
  const auto decimals = static_cast<int>(read_int(value));
  return decimals == 0 ? fallback : decimals;
}

Json parse_map(const std::string& text) {
  if (text.empty()) return Json::object();
  try {
    return Json::parse(text);
  } catch (const Json::exception&) {
    return Json::object();
  }
}

std::vector<std::string> keywords_from(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t comma = std::min(text.find(',', start), text.size());
    std::string piece = to_upper(trim(std::string_view(text).substr(start, comma - start)));
    if (!piece.empty()) out.push_back(std::move(piece));
    start = comma + 1;
  }
  return out;
}

}  // namespace

void set_options(FneOptions& options, const Json& config) {
  if (!config.is_object() || config.empty()) return;
  try {
    const auto given = [&config](std::string_view key) { return config.contains(key); };
    options.zero_vat_default_code =
        given("zero_vat_default_code") &&
                to_upper(option_text(config["zero_vat_default_code"])) == "TVAD"
            ? "TVAD"
            : "TVAC";
    options.force_template =
        given("force_template") ? to_upper(option_text(config["force_template"])) : "AUTO";
    options.gov_keywords =
        keywords_from(given("gov_keywords") ? option_text(config["gov_keywords"])
                                            : std::string("MINISTERE,ETAT,GOUVERNEMENT"));
    const FneOptions defaults;
    options.client_fallback_name = given("client_fallback_name") ? config["client_fallback_name"]
                                                                 : defaults.client_fallback_name;
    options.client_fallback_phone = given("client_fallback_phone") ? config["client_fallback_phone"]
                                                                   : defaults.client_fallback_phone;
    options.client_fallback_email = given("client_fallback_email") ? config["client_fallback_email"]
                                                                   : defaults.client_fallback_email;
    options.seller_name = given("seller_name") ? config["seller_name"] : defaults.seller_name;
    options.rounding_qty_decimals = rounding_option(config, "rounding_qty_decimals", 3);
    options.rounding_amount_decimals = rounding_option(config, "rounding_amount_decimals", 2);
    options.auto_currency_from_db = is_set(member(config, "auto_currency_from_db")) ? 1 : 0;
    options.currency_map_json =
        given("currency_map_json") ? option_text(config["currency_map_json"]) : std::string();
    options.payment_map_json =
        given("payment_map_json") ? option_text(config["payment_map_json"]) : std::string();
    options.currency_map = parse_map(options.currency_map_json);
    options.payment_map = parse_map(options.payment_map_json);
  } catch (const std::exception&) {
    // A value that cannot be read leaves the remaining options as they were.
  }
}

}  // namespace bridge::fne
