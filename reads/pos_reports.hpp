#pragma once

#include "runtime/dispatch/handler.hpp"

namespace bridge::reads {

// Adds the point-of-sale reads (tills, cashiers, displays, keyboards, the
// till parameter tables, float, closures, the day's tickets, sales per till
// and per hour).
void register_pos_reads(RouteTables& tables);

}  // namespace bridge::reads
