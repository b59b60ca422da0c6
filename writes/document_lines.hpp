#pragma once

// Adding, changing and deleting the lines of a Sage document (F_DOCLIGNE):
// the bridge computes each line's amounts and keeps the header totals in
// step with the lines, in the same transaction as the line write.

#include "runtime/core/json.hpp"
#include "runtime/dispatch/handler.hpp"
#include "runtime/sage/codes.hpp"
#include "runtime/sql/odbc.hpp"
#include "runtime/sql/sql_access.hpp"
#include "writes/document_headers.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace bridge::writes {

// A line's figures, each a double rounded to 6 decimals (ties to even).
struct LineAmounts {
  double quantite = 0;
  double prix_unitaire = 0;
  double remise = 0;  // percent
  double taux_tva = 0;
  double montant_ht = 0;
  double montant_ttc = 0;
  double prix_ttc = 0;  // unit price including VAT
};

// The amounts of a line payload. An absent or null DL_Taxe1 takes
// `default_rate`; the discount is DL_Remise01REM_Valeur, or DL_Remise when
// that key is absent. A value that is no number fails with a French message.
LineAmounts _calc(const Json& payload, double default_rate);

// A line to add, its amounts computed.
struct NewLine {
  std::string ar_ref;
  std::string designation;
  LineAmounts amounts;
  // How DL_Remise01REM_Valeur reads (sage::type_remise).
  int discount_kind = sage::type_remise::kPourcentage;
  std::int64_t depot_no = 0;
};

// Adds `line` to the document `key` names, inside the caller's transaction,
// and returns its DL_Ligne; the header totals are left to the caller. Fails
// with "Document {piece} introuvable" when the document has no header.
std::int64_t insert_line(sql::Connection& connection, const DocumentKey& key, const NewLine& line);

// Header totals as the exact decimal texts of the line sums.
struct DocTotals {
  std::string ht;
  std::string ttc;
};

// Recomputes the header totals of a document from its lines, in a
// transaction of its own. `named` narrows a number several headers share.
DocTotals _recalc_doc_totals(const sql::SqlAccess& db, std::string_view piece,
                             std::optional<std::pair<int, int>> named = std::nullopt);
// The same inside a caller's transaction.
DocTotals recalc_doc_totals(sql::Connection& connection, const DocumentKey& key);

// POST adds a line to the payload's DO_Piece; PUT and DELETE take the record
// id "PIECE/DL_Ligne". Each writes the line and the header totals together.
Json _w_document_lignes(const sql::SqlAccess& db, const std::string& method, const Json& params);

// Adds `sage/document_lignes` (and its paths with a record id) to the write table.
void register_document_line_writes(RouteTables& tables);

}  // namespace bridge::writes
