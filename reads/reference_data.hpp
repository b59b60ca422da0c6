#pragma once

#include "runtime/dispatch/handler.hpp"

namespace bridge::reads {

// Adds the reference-data reads (articles, third parties, VAT, units,
// packagings, bills of materials, collaborators, families, depots).
void register_reference_data_reads(RouteTables& tables);

}  // namespace bridge::reads
