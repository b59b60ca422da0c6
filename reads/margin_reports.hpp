#pragma once

#include "runtime/dispatch/handler.hpp"

namespace bridge::reads {

// Adds the margin reports (by customer, article, family, document, day,
// period and in total) and the sales and rebates of collaborators.
void register_margin_reads(RouteTables& tables);

}  // namespace bridge::reads
