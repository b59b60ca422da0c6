#pragma once

#include "runtime/dispatch/handler.hpp"

namespace bridge::reads {

// Adds the sales analytics: rankings, revenue by month, quarter, day and
// season, customer segments, article rankings and the quote pipeline.
void register_sales_analytics_reads(RouteTables& tables);

}  // namespace bridge::reads
