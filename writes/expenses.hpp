#pragma once

// Company expenses booked straight into the Sage general ledger: one
// accounting piece per expense in F_ECRITUREC (charge debit, VAT debit,
// treasury credit) with an optional analytic row in F_ECRITUREA. Every entry
// the bridge writes carries "NUVDEP" in EC_Reference: that mark is how it
// finds, numbers, lists, replaces and deletes its own expenses.

#include "runtime/core/json.hpp"
#include "runtime/dispatch/handler.hpp"
#include "runtime/sql/sql_access.hpp"
#include "writes/piece_numbering.hpp"

#include <span>
#include <string>
#include <string_view>

namespace bridge::writes {

inline constexpr std::string_view kExpenseReference = "NUVDEP";

// The piece after every expense piece in `pieces`: "DEP" and the greatest
// number any of them holds (all its digits read as one number) plus 1,
// zero-padded to that piece's digit count but at least 7 digits;
// DEP0000001 when no piece holds digits.
std::string next_depense_piece(std::span<const std::string> pieces);

// POST records an expense (numbering it when no piece is given), PUT
// replaces the piece's entries whole, DELETE removes them; each in one
// transaction. `now` dates an expense given no readable date.
Json _w_depenses(const sql::SqlAccess& db, const std::string& method, const Json& params,
                 Clock::time_point now = Clock::now());

// One row per expense piece, latest first.
Json _q_depenses(const sql::SqlAccess& db, const Json& params);

// Adds `sage/depenses` (and its paths with a piece) to the write table.
void register_expense_writes(RouteTables& tables);
// Adds `sage/depenses` to the read table.
void register_expense_reads(RouteTables& tables);

}  // namespace bridge::writes
