#pragma once

// Creating, changing and deleting Sage document headers (F_DOCENTETE), and
// what the line writes share with them: the date text rule and the choice of
// the one document a piece number names.

#include "runtime/core/json.hpp"
#include "runtime/dispatch/handler.hpp"
#include "runtime/sql/sql_access.hpp"
#include "runtime/sql/sql_param.hpp"
#include "writes/piece_numbering.hpp"

#include <cstddef>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bridge::writes {

// A date received as text: trimmed, "d/m/y" rearranged to "y-m-d", then the
// first ten characters read as year-month-day. nullopt when that is no date.
std::optional<sql::SqlDate> parse_date_text(std::string_view text);

// A DATETIME value bound as "YYYY-MM-DD HH:MM:SS" text; statements place it
// as kDateTimeMarker, which reads it the same way whatever the login's
// DATEFORMAT.
inline constexpr std::string_view kDateTimeMarker = "CONVERT(DATETIME, ?, 120)";
std::string datetime_text(const sql::SqlDate& date);  // at midnight
std::string datetime_text(Clock::time_point when);    // local time

// The document a write names. Piece numbers are unique only within a domain
// and type: when several headers share the number, the domain and type given
// with the request narrow the match to one document.
struct DocumentKey {
  std::string piece;  // trimmed
  std::optional<int> domaine;
  std::optional<int> doc_type;
  // The number as the header stores it, once the document is known: the
  // statements then name it by domain, type and stored number, which the
  // line and header indexes seek, so row locks cover this document only.
  std::optional<std::string> stored_piece;

  // "DO_Domaine = ? AND DO_Type = ? AND DO_Piece = ?" for a known document;
  // else "LTRIM(RTRIM(DO_Piece)) = ?", with the domain and type when narrowed.
  std::string where() const;
  std::vector<sql::SqlParam> params() const;
};

// The domain and type a payload names (both keys present and not null), read
// as integers; nullopt when it names them not both.
std::optional<std::pair<int, int>> named_document(const Json& payload);

// Reads which headers carry `piece` and returns the key that selects the
// document: by number alone when at most one header has it, else by the
// named domain and type, without which it fails with a French message. The
// connection's form, used by writes that lock rows until their commit, names
// a found document by its domain, type and stored number.
DocumentKey resolve_document(const sql::SqlAccess& db, std::string_view piece,
                             std::optional<std::pair<int, int>> named);
DocumentKey resolve_document(sql::Connection& connection, std::string_view piece,
                             std::optional<std::pair<int, int>> named);

// A header creation checked and numbered, ready to insert: the payload's
// columns, the piece given or generated. The constructor throws the French
// validation messages before anything is written.
class HeaderInsert {
 public:
  HeaderInsert(const sql::SqlAccess& db, const Json& payload, Clock::time_point now);

  const std::string& piece() const { return piece_; }
  // The inserted header, named by its domain, type and stored number.
  DocumentKey key() const;
  const std::string& sql() const { return sql_; }
  const std::vector<sql::SqlParam>& values() const { return values_; }

  // After the insert failed at `attempt`: when another writer took the
  // generated number, takes the next free one and returns true (a few times
  // at most); otherwise the failure is the answer and it returns false.
  bool renumber_after(const std::exception& error, int attempt);

 private:
  const sql::SqlAccess& db_;
  Clock::time_point now_;
  int domaine_ = 0;
  int doc_type_ = 0;
  std::string piece_;
  bool generated_ = false;
  std::size_t piece_slot_ = 0;
  std::string sql_;
  std::vector<sql::SqlParam> values_;
};

// POST creates a header (numbering the piece when the payload gives none),
// PUT changes the eligible columns, DELETE removes the lines and the header
// in one transaction. `now` dates a document given no readable date and
// dates its generated number.
Json _w_documents(const sql::SqlAccess& db, const std::string& method, const Json& params,
                  Clock::time_point now = Clock::now());

// Adds `sage/documents` (and its paths with a piece number) to the write table.
void register_document_header_writes(RouteTables& tables);

}  // namespace bridge::writes
