#pragma once

#include "runtime/dispatch/handler.hpp"

namespace bridge::local {

// Adds the read routes over the local sector databases, in route-table order.
void register_local_reads(RouteTables& tables);

}  // namespace bridge::local
