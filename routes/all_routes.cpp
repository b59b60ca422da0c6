#include "routes/all_routes.hpp"

#include "local_modules/local_reads.hpp"

namespace bridge {

RouteTables build_route_tables() {
  RouteTables tables;
  // Writes, in lookup order: Sage documents, transformation and duplication,
  // lines, articles and third parties, expenses; medical; local
  // synchronisation; gate pulse.
  // Reads: Sage reference data through the FNE reads, then the local reads.
  local::register_local_reads(tables);
  return tables;
}

}  // namespace bridge
