#pragma once

#include "runtime/dispatch/handler.hpp"

namespace bridge::reads {

// Adds the receivables and payables reads (third-party balances, aged
// balances, unpaid invoices, days of sales outstanding, due-date schedules,
// customer outstanding).
void register_receivables_reads(RouteTables& tables);

}  // namespace bridge::reads
