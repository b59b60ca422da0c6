#pragma once

#include "runtime/dispatch/handler.hpp"

namespace bridge::reads {

// Adds the general and analytic accounting reports (entries, journals, trial balance, matching,
// charts of accounts, fixed assets).
void register_accounting_reads(RouteTables& tables);

}  // namespace bridge::reads
