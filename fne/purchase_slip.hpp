#pragma once

// Purchase slips (FNE invoice type "purchase", for purchases of agricultural
// produce) built from a Sage purchase invoice, and the items of a Sage credit
// note in the shape the refund allocation takes.

#include "fne/document_source.hpp"
#include "fne/fne_options.hpp"
#include "runtime/core/json.hpp"

#include <optional>
#include <string>

namespace bridge::fne {

// The caller's arguments of a purchase slip.
struct PurchaseRequest {
  Json payment_method = "cash";
  Json establishment = "";
  Json point_of_sale = "";
  Json commercial_message = "";
  Json footer = "";
};

// The purchase-slip payload of purchase invoice `do_piece` (domain 1, type 16
// or 17), or nullopt when there is none or the conversion failed (logged).
std::optional<Json> convert_purchase_to_fne(DocumentSource& source, const FneOptions& options,
                                            const std::string& do_piece,
                                            const PurchaseRequest& request = {});

// {reference, description, quantity} for each line of credit note
// `do_piece_avoir` (type 5) in line order; read failures propagate.
Json get_avoir_items_from_sage(DocumentSource& source, const std::string& do_piece_avoir);

}  // namespace bridge::fne
