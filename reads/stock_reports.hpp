#pragma once

#include "runtime/dispatch/handler.hpp"

namespace bridge::reads {

// Adds the stock reports (valued stock, alerts, movements, inventory, value by family, coverage,
// rotation, dormant stock).
void register_stock_reads(RouteTables& tables);

}  // namespace bridge::reads
