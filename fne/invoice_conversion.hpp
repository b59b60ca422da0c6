#pragma once

// Turns one Sage sales document into an FNE invoice payload and its meta
// record: customer fields, items with discounts, merging of identical items,
// global discount and the commercial message.

#include "fne/document_source.hpp"
#include "fne/fne_options.hpp"
#include "runtime/core/json.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace bridge::fne {

// The caller's arguments of a conversion.
struct ConversionRequest {
  std::optional<std::string> template_code;
  Json payment_method = nullptr;
  Json establishment = "";
  Json point_of_sale = "";
  Json commercial_message = "";
  Json footer = "";
  bool is_rne = false;
  Json rne_number = nullptr;
  std::optional<std::string> foreign_currency;
  std::optional<std::string> invoice_type;
  std::optional<std::int64_t> do_type;
};

// (payload, meta record); throws BridgeError with the French reason.
std::pair<Json, Json> convert_invoice_to_fne(DocumentSource& source, const FneOptions& options,
                                             const std::string& do_piece,
                                             const ConversionRequest& request);

// Document number -> [payload, meta], or null for a document that failed.
Json convert_multiple_invoices(DocumentSource& source, const FneOptions& options,
                               const std::vector<std::string>& do_pieces,
                               const ConversionRequest& request);

// One FNE item, or nullopt for an excluded line.
std::optional<Json> convert_line_to_fne(const FneOptions& options, const Json& line);

Json _merge_identical_items(const FneOptions& options, Json items);

std::string build_commercial_message(DocumentSource& source, const std::string& do_piece,
                                     std::int64_t do_type, const Json& client_info,
                                     const std::string& existing_message = "");

// {"discount": rate, "discount_amount": amount} of the header's global discount.
std::pair<double, double> global_discount(const Json& header);

// Customer phone reduced to 10 digits.
std::string normalise_phone(const std::string& text);

}  // namespace bridge::fne
