#pragma once

// Matches the lines of a Sage credit note to the items of the certified FNE
// invoice, within the quantities still refundable. Pure: no state, no I/O.

#include "runtime/core/json.hpp"

#include <string>
#include <utility>
#include <vector>

namespace bridge::fne {

// Matching key of a reference or description: trimmed, fully upper-cased,
// NFKD with marks removed, only A-Z and 0-9 kept.
std::string document_key(const Json& value);

// (allocated items [{"id", "quantity"}], errors in French).
std::pair<Json, std::vector<std::string>> allocate_refund_items(
    const Json& sage_items, const Json& original_items,
    const Json& already_refunded = Json::object());

// A value written as the refund messages show names: quoted text, or None.
std::string quoted_name(const Json& value);
// Short general number form: 6 significant digits, no trailing zeros.
std::string short_number(double value);

}  // namespace bridge::fne
