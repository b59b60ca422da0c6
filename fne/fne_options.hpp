#pragma once

#include "runtime/core/json.hpp"

#include <string>
#include <vector>

namespace bridge::fne {

// Conversion options of the converter. The text options the payload carries
// (fallbacks, seller) are kept as given, so a caller's number stays a number.
struct FneOptions {
  std::string zero_vat_default_code = "TVAC";
  std::string force_template = "auto";
  std::vector<std::string> gov_keywords = {"MINISTERE", "ETAT", "GOUVERNEMENT"};
  Json client_fallback_name = "CLIENT";
  Json client_fallback_phone = "0700000000";
  Json client_fallback_email = "client@example.com";
  Json seller_name = "Velquor";
  int rounding_qty_decimals = 3;
  int rounding_amount_decimals = 2;
  int auto_currency_from_db = 1;
  std::string currency_map_json;
  std::string payment_map_json;
  // Parsed from the two texts above; an empty object when they do not parse.
  Json currency_map = Json::object();
  Json payment_map = Json::object();
};

// Applies an options map. An absent or empty map changes nothing; a value
// that cannot be read stops the application silently, later options keeping
// their previous values.
void set_options(FneOptions& options, const Json& config);

}  // namespace bridge::fne
