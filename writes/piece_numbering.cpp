/*
 * Chooses piece numbers from two sources, the numbering row of the document type and the latest
 * documents, and starts from the higher counter. Both are read with NOLOCK and nothing is
 * reserved, so a number found free can still be taken before its insert. Candidates are built and
 * tested one after another, with a time stamp as the last resort. Previewing only reads;
 * generating follows the same path and then moves the numbering row past the chosen piece, using
 * the row values it read at the start.
 */
#include "writes/piece_numbering.hpp"

#include "runtime/core/log.hpp"
#include "runtime/core/values.hpp"
#include "runtime/sage/codes.hpp"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <ctime>

namespace bridge::writes {

namespace {

namespace dom = sage::domaine;
namespace type = sage::type_doc;

struct DefaultPrefix {
  int domaine;
  int doc_type;
  std::string_view prefix;
};

// Stock document types are numbered 20 (entry), 21 (exit) and 22 (transfer).
constexpr std::array<DefaultPrefix, 16> kDefaultPrefixes = {{
    {dom::kVente, type::kDevis, "DEV"},
    {dom::kVente, type::kBonCommande, "BCV"},
    {dom::kVente, type::kBonLivraison, "BLV"},
    {dom::kVente, type::kBonRetour, "BRV"},
    {dom::kVente, type::kBonAvoir, "AVV"},
    {dom::kVente, type::kFacture, "FAV"},
    {dom::kVente, type::kFactureComptabilisee, "FAC"},
    {dom::kAchat, type::kDemandeAchat, "DA"},
    {dom::kAchat, type::kCommandeAchat, "BCA"},
    {dom::kAchat, type::kBonReception, "BRA"},
    {dom::kAchat, type::kRetourAchat, "BRTA"},
    {dom::kAchat, type::kAvoirAchat, "AVA"},
    {dom::kAchat, type::kFactureAchat, "FAA"},
    {dom::kStock, 20, "ENT"},
    {dom::kStock, 21, "SOR"},
    {dom::kStock, 22, "TRF"},
}};

// Bounds the search, since each candidate that fits costs one existence query.
constexpr int kCandidates = 250;
// Several recent pieces are read because the first ones may not have the exact shape, such as
// numbers typed by hand.
constexpr int kDocumentsScanned = 25;

// Lengths count characters (code points), as the column does.
int char_count(std::string_view text) {
  // UTF-8 continuation bytes have the form 10xxxxxx and are not counted, so "é", two bytes long,
  // counts as one character.
  return static_cast<int>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0U) != 0x80U;
  }));
}

// The cut falls on the first byte of the character after the last one kept. With a maximum of 2,
// "aéb" is cut at byte 3 and gives "aé".
std::string cut_chars(std::string_view text, int max_chars) {
  int seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0U) != 0x80U && seen++ == max_chars) {
      return std::string(text.substr(0, i));
    }
  }
  return std::string(text);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The whole text must be consumed. Empty text and a value too large for 64 bits both give nullopt
// instead of a partial number.
std::optional<std::int64_t> parse_digits(std::string_view digits) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

// The digits of `text` when it is exactly prefix, digits, suffix (letters without case).
std::optional<std::int64_t> shaped_counter(std::string_view text, std::string_view prefix,
                                           std::string_view suffix) {
  const std::string lowered = to_lower(text);
  const std::string low_prefix = to_lower(prefix);
  const std::string low_suffix = to_lower(suffix);
  // The strict length test demands at least one character between prefix and suffix, and keeps the
  // two from overlapping in a short piece.
  if (lowered.size() <= low_prefix.size() + low_suffix.size() || !lowered.starts_with(low_prefix) ||
      !lowered.ends_with(low_suffix)) {
    return std::nullopt;
  }
  const std::string_view digits = std::string_view(lowered).substr(
      low_prefix.size(), lowered.size() - low_prefix.size() - low_suffix.size());
  // Needed before parsing because `from_chars` accepts a minus sign: with prefix "FAV", the piece
  // "FAV-12" would otherwise count as -12.
  if (!std::all_of(digits.begin(), digits.end(), is_digit)) return std::nullopt;
  return parse_digits(digits);
}

std::tm local_time(Clock::time_point when) {
  const std::time_t seconds = Clock::to_time_t(when);
  std::tm local{};
  // The reentrant form fills the caller's own `tm`, so concurrent requests share no buffer.
  localtime_r(&seconds, &local);
  return local;
}

// The numbering row's values; each keeps its default when the row is missing
// or a value cannot be read.
struct Numbering {
  bool has_row = false;  // the type has an F_ENUMDOC row to advance
  std::string prefix;
  std::string suffix;
  std::int64_t stored = 0;
  int width = kDefaultCounterWidth;
};

// An absent row gives nullopt, which differs from a row full of nulls: only a row that exists is
// updated later.
std::optional<Json> numbering_row(const sql::SqlAccess& db, int domaine, int doc_type) {
  static constexpr std::string_view kSql = R"(
    SELECT EN_Prefixe, EN_Suffixe, EN_Numero, EN_NbChar
    FROM F_ENUMDOC WITH (NOLOCK)
    WHERE DO_Domaine = ? AND DO_Type = ?)";
  Json rows = db._exec(kSql, {domaine, doc_type});
  if (rows.empty()) return std::nullopt;
  return std::move(rows.front());
}

std::string row_prefix(const Json& row, int domaine, int doc_type) {
  const std::string stored = to_text(row["EN_Prefixe"]);
  return stored.empty() ? _piece_prefix(domaine, doc_type) : stored;
}

// A stored integer where null and 0 mean `fallback`.
std::int64_t stored_int(const Json& value, std::int64_t fallback) {
  if (value.is_null()) return fallback;
  const std::int64_t number = read_int(value);
  return number == 0 ? fallback : number;
}

// The defaults are set first and the row replaces them one at a time, so an error midway keeps the
// values already read.
Numbering read_numbering(const sql::SqlAccess& db, int domaine, int doc_type) {
  Numbering numbering;
  numbering.prefix = _piece_prefix(domaine, doc_type);
  try {
    const auto row = numbering_row(db, domaine, doc_type);
    if (!row) return numbering;
    // Set before the conversions, so a row with an unreadable value is still advanced after a
    // piece is generated.
    numbering.has_row = true;
    numbering.prefix = row_prefix(*row, domaine, doc_type);
    numbering.suffix = to_text((*row)["EN_Suffixe"]);
    // A null or 0 counter becomes 1, so a type with a readable row starts at 1 and not at the
    // year-based number.
    numbering.stored = stored_int((*row)["EN_Numero"], 1);
    numbering.width = static_cast<int>(stored_int((*row)["EN_NbChar"], kDefaultCounterWidth));
  } catch (const std::exception& error) {
    // F_ENUMDOC is optional: numbering then goes by the documents alone.
    log::debug("Numérotation F_ENUMDOC indisponible ({}/{}): {}", domaine, doc_type, error.what());
  }
  return numbering;
}

std::string preview_with(const sql::SqlAccess& db, const Numbering& numbering, int domaine,
                         int doc_type, Clock::time_point now) {
  const std::int64_t from_docs =
      _next_piece_number_from_docs(db, domaine, doc_type, numbering.prefix, numbering.suffix);
  // The higher source wins. With 12 stored and FAV0000015 as the latest document, the documents
  // give 16 and the search starts there.
  std::int64_t base = std::max(numbering.stored, from_docs);
  const std::tm local = local_time(now);
  // Reached only when neither source gave a counter. In 2025 the first number is 20250001, which
  // the default width of 7 does not shorten, giving FAV20250001.
  if (base == 0) base = (local.tm_year + 1900) * 10000LL + 1;

  for (int step = 0; step < kCandidates; ++step) {
    const std::string candidate =
        _build_piece_candidate(numbering.prefix, numbering.suffix, base + step, numbering.width);
    // The digits are already fitted to the room, so this happens when prefix and suffix alone fill
    // the piece. Every candidate is then skipped without a query and the time stamp is used.
    if (char_count(candidate) > kMaxPieceLength) continue;
    if (!_piece_exists(db, candidate, domaine, doc_type)) return candidate;
  }
  // Every candidate taken: a time stamp, not checked; the unique index has the last word.
  return cut_chars(fmt::format("{}{:%y%m%d%H%M%S}", numbering.prefix, local), kMaxPieceLength);
}

}  // namespace

std::string _piece_prefix(int domaine, int doc_type) {
  for (const DefaultPrefix& entry : kDefaultPrefixes) {
    if (entry.domaine == domaine && entry.doc_type == doc_type) return std::string(entry.prefix);
  }
  return "DOC";
}

std::string _build_piece_candidate(std::string_view prefix, std::string_view suffix,
                                   std::int64_t number, int width, int max_piece_len) {
  // At least one digit is kept even when prefix and suffix leave no room, so the result can exceed
  // `max_piece_len`; `preview_with` rejects such a candidate.
  const int room = std::max(1, max_piece_len - char_count(prefix) - char_count(suffix));
  const int effective = std::clamp(width, 1, room);
  // A negative number counts as 0, and the width is only a minimum. FAV, 42 and width 7 give
  // FAV0000042. With room for 4 digits, 12345 is still five digits here and ends as 2345.
  std::string digits = fmt::format("{:0>{}}", std::max<std::int64_t>(number, 0), effective);
  // The counter wraps: only the last digits that fit are kept.
  if (static_cast<int>(digits.size()) > room) digits.erase(0, digits.size() - room);
  return fmt::format("{}{}{}", prefix, digits, suffix);
}

std::optional<std::int64_t> _extract_piece_number(std::string_view piece, std::string_view prefix,
                                                  std::string_view suffix) {
  const std::string text = trim(piece);
  if (text.empty()) return std::nullopt;
  if (!prefix.empty() || !suffix.empty()) {
    // The exact shape is tried first so that digits inside the prefix are not taken for the
    // counter. "F2-0007" gives 7 with prefix "F2-", but 2 by the first run of digits.
    if (auto counter = shaped_counter(text, prefix, suffix)) return counter;
  }
  const auto first = std::find_if(text.begin(), text.end(), is_digit);
  if (first == text.end()) return std::nullopt;
  const auto last = std::find_if_not(first, text.end(), is_digit);
  return parse_digits(std::string_view(&*first, static_cast<std::size_t>(last - first)));
}

bool _piece_exists(const sql::SqlAccess& db, std::string_view piece, std::optional<int> domaine,
                   std::optional<int> doc_type) {
  const std::string candidate = trim(piece);
  // A blank number is reported as not existing, without a query.
  if (candidate.empty()) return false;
  std::string sql =
      "SELECT COUNT_BIG(*) AS n FROM F_DOCENTETE WITH (NOLOCK) WHERE LTRIM(RTRIM(DO_Piece)) = ?";
  std::vector<sql::SqlParam> params{candidate};
  // Each condition and its parameter are added together, because the placeholders are matched by
  // position.
  if (domaine) {
    sql += " AND DO_Domaine = ?";
    params.emplace_back(*domaine);
  }
  if (doc_type) {
    sql += " AND DO_Type = ?";
    params.emplace_back(*doc_type);
  }
  const Json rows = db._exec(sql, params);
  return !rows.empty() && rows.front()["n"].get<std::int64_t>() > 0;
}

std::int64_t _next_piece_number_from_docs(const sql::SqlAccess& db, int domaine, int doc_type,
                                          std::string_view prefix, std::string_view suffix) {
  // The (domain, type, piece) index gives the pieces in descending order.
  // clang-format off
  static const std::string kSql = fmt::format(R"(
    SELECT TOP ({count}) LTRIM(RTRIM(DO_Piece)) AS piece
    FROM F_DOCENTETE WITH (NOLOCK)
    WHERE DO_Domaine = ? AND DO_Type = ? AND LTRIM(RTRIM(DO_Piece)) LIKE ?
    ORDER BY DO_Piece DESC)", fmt::arg("count", kDocumentsScanned));
  // clang-format on
  const std::string pattern = fmt::format("{}%{}", prefix, suffix);
  // LIKE only narrows the rows, as % also lets letters through; `shaped_counter` makes the real
  // decision below.
  const Json rows = db._exec(kSql, {domaine, doc_type, pattern});
  // The first piece of the exact shape counts; with equal widths text order is number order.
  for (const Json& row : rows) {
    if (auto counter = shaped_counter(to_text(row["piece"]), prefix, suffix)) return *counter + 1;
  }
  // Zero lies below any counter found, so the stored number wins in the caller, or the year-based
  // start when there is none.
  return 0;
}

std::string _preview_piece(const sql::SqlAccess& db, int domaine, int doc_type,
                           Clock::time_point now) {
  return preview_with(db, read_numbering(db, domaine, doc_type), domaine, doc_type, now);
}

// The numbering row is read once, for the preview and for its update.
std::string _generate_piece(const sql::SqlAccess& db, int domaine, int doc_type,
                            Clock::time_point now) {
  // The update must use the same prefix and suffix as the preview, or the counter could be
  // extracted differently from the piece.
  const Numbering numbering = read_numbering(db, domaine, doc_type);
  std::string piece = preview_with(db, numbering, domaine, doc_type, now);
  if (!numbering.has_row) return piece;
  try {
    // The counter comes from the piece itself, since the search may have moved past its starting
    // number. FAV0000016 stores 17, the next number to try.
    const std::int64_t counter =
        _extract_piece_number(piece, numbering.prefix, numbering.suffix).value_or(0);
    db._exec_write("UPDATE F_ENUMDOC SET EN_Numero = ? WHERE DO_Domaine = ? AND DO_Type = ?",
                   {counter + 1, domaine, doc_type});
  } catch (const std::exception& error) {
    // The number stays usable: the duplicate-key retry of the insert covers a stale row.
    log::warning("⚠️ Mise à jour F_ENUMDOC ignorée ({}/{}): {}", domaine, doc_type,
                 error.what());
  }
  return piece;
}

}  // namespace bridge::writes
