#pragma once

// Local rules an FNE invoice payload must pass before it is sent, and the
// cleaning that keeps only the fields the service accepts. Neither needs a
// client, a key or a network.

#include "runtime/core/json.hpp"

namespace bridge::fne {

// Throws FneValidationError (status 400) at the first rule that fails;
// normalises `template`, `paymentMethod` and, for B2F without currency,
// `foreignCurrencyRate` in place.
void _validate_invoice_data(Json& invoice_data);

// A new map with only the accepted root and item fields, in the payload's order.
Json _clean_payload(const Json& data);

}  // namespace bridge::fne
