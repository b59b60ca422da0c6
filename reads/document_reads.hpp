#pragma once

#include "runtime/core/json.hpp"
#include "runtime/dispatch/handler.hpp"
#include "runtime/sql/sql_access.hpp"

namespace bridge::reads {

// Adds the document list, its lines and the piece preview, and the document
// count the dispatcher puts into the list's total.
void register_document_reads(RouteTables& tables);

// The lines of the pieces in `pieces` (a list or comma-separated text), or
// of `piece`. Also used by the line copy of document duplication.
Json _q_document_lignes(const sql::SqlAccess& db, const Json& params);

}  // namespace bridge::reads
