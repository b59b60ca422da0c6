#pragma once

// Piece numbers in the style Sage gives them: a prefix per document type, a
// zero-padded counter and an optional suffix, at most 13 characters, unique
// within a domain and type. The optional F_ENUMDOC row of the type stores
// the next number.

#include "runtime/sql/sql_access.hpp"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace bridge::writes {

inline constexpr int kMaxPieceLength = 13;
inline constexpr int kDefaultCounterWidth = 7;

// The default prefix of a domain and type ("DOC" for any other pair).
std::string _piece_prefix(int domaine, int doc_type);

// prefix + counter padded to `width` (within the room the prefix and suffix
// leave, at least one digit; a counter too wide keeps its last digits) + suffix.
std::string _build_piece_candidate(std::string_view prefix, std::string_view suffix,
                                   std::int64_t number, int width,
                                   int max_piece_len = kMaxPieceLength);

// The counter of `piece`: the digits between prefix and suffix when the piece
// has exactly that shape (letters compared without case), else its first run
// of digits; nullopt without digits.
std::optional<std::int64_t> _extract_piece_number(std::string_view piece,
                                                  std::string_view prefix = {},
                                                  std::string_view suffix = {});

// Whether a header has this piece number (trimmed), within the domain and
// type when given.
bool _piece_exists(const sql::SqlAccess& db, std::string_view piece,
                   std::optional<int> domaine = std::nullopt,
                   std::optional<int> doc_type = std::nullopt);

// The counter after the latest piece of that shape in the domain and type, or 0.
std::int64_t _next_piece_number_from_docs(const sql::SqlAccess& db, int domaine, int doc_type,
                                          std::string_view prefix, std::string_view suffix);

using Clock = std::chrono::system_clock;

// The next free piece number; reserves nothing. `now` gives the current
// year of a first number and the time stamp of the last-resort fallback.
std::string _preview_piece(const sql::SqlAccess& db, int domaine, int doc_type,
                           Clock::time_point now = Clock::now());

// The preview, with the numbering row (when there is one) advanced past it.
// A failing numbering update is ignored: the piece is returned all the same.
std::string _generate_piece(const sql::SqlAccess& db, int domaine, int doc_type,
                            Clock::time_point now = Clock::now());

}  // namespace bridge::writes
