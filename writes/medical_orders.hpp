#pragma once

// Orders of the platform's medical module turned into Sage sales documents:
// a header, its lines and their totals written together, once per order.

#include "runtime/core/json.hpp"
#include "runtime/dispatch/handler.hpp"
#include "runtime/sql/sql_access.hpp"
#include "writes/piece_numbering.hpp"

#include <string>

namespace bridge::writes {

// Creates the document of the payload's order, or returns the one made for
// that order earlier. Never throws: a failure is a result with `success`
// false and its `error`, and it leaves nothing in the database. A line whose
// values do not convert is skipped.
Json _w_medical_commande_sage_sync(const sql::SqlAccess& db, const std::string& method,
                                   const Json& params, Clock::time_point now = Clock::now());

// Adds `medical/commandes/sage-sync` to the write table.
void register_medical_order_writes(RouteTables& tables);

}  // namespace bridge::writes
