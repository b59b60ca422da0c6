#pragma once

#include "runtime/dispatch/handler.hpp"

namespace bridge::reads {

// Adds the VAT and financial statement reports (VAT by rate, month and journal, SIG, ratios,
// balance sheet, profit and loss, result by family).
void register_vat_statement_reads(RouteTables& tables);

}  // namespace bridge::reads
