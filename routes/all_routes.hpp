#pragma once

#include "runtime/dispatch/handler.hpp"

namespace bridge {

// Every route of the bridge, write table and read table in their lookup order.
RouteTables build_route_tables();

}  // namespace bridge
