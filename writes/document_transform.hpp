#pragma once

// Turning a Sage document into one of another type (a quote into an order or
// an invoice) and duplicating documents: a new header linked to its source
// through DO_PieceOrig, with copies of the source's lines. A repeated request
// returns the document already made from that source for that type.

#include "runtime/core/json.hpp"
#include "runtime/dispatch/handler.hpp"
#include "runtime/sql/odbc.hpp"
#include "runtime/sql/sql_access.hpp"
#include "writes/document_headers.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace bridge::writes {

// The source document, and what the copy of it is to be.
struct CloneRequest {
  std::string piece_source;
  std::optional<int> target_type;  // the source's type when absent
  std::string forced_piece;        // generated when empty
  // Domain and type naming the source when several documents share its number.
  std::optional<std::pair<int, int>> named;
};

// Makes (or finds) the copy: the header, every line and the totals are
// written in one transaction, so a failure leaves no partial copy. The
// result map carries new_piece, source_piece, source_type, target_type,
// copied_lines and, for a copy made earlier, existing.
Json _clone_document(const sql::SqlAccess& db, const CloneRequest& request,
                     Clock::time_point now = Clock::now());

// The latest header of `domaine` and `target_type` whose DO_PieceOrig is the
// source piece; nullopt without one, or when headers have no DO_PieceOrig.
std::optional<std::string> _find_existing_transformed_piece(const sql::SqlAccess& db,
                                                            std::string_view piece_source,
                                                            int domaine, int target_type);

// Copies the lines of `source` into `target`, in line order, inside the
// caller's transaction, and recomputes the target's totals; a target that
// already has lines gets none. Returns the number of lines copied.
std::int64_t _copy_document_lines(sql::Connection& connection, const DocumentKey& source,
                                  const DocumentKey& target);

// POST only. The transformation requires type_cible; the duplication keeps
// the source's type when none is given.
Json _w_document_transform(const sql::SqlAccess& db, const std::string& method, const Json& params,
                           Clock::time_point now = Clock::now());
Json _w_document_duplicate(const sql::SqlAccess& db, const std::string& method, const Json& params,
                           Clock::time_point now = Clock::now());

// Adds `sage/document_transform` and `sage/document_duplicate` to the write table.
void register_document_transform_writes(RouteTables& tables);

}  // namespace bridge::writes
