#pragma once

#include "runtime/dispatch/handler.hpp"

namespace bridge::reads {

// Adds the payments and treasury reads (payment register, customer and
// supplier payments, payments by mode and month, cheques, cash flows, working
// capital, bank balances, collection forecast).
void register_treasury_reads(RouteTables& tables);

}  // namespace bridge::reads
