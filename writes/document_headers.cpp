#include "writes/document_headers.hpp"

#include "runtime/core/assignments.hpp"
#include "runtime/core/log.hpp"
#include "runtime/core/request_values.hpp"
#include "runtime/core/values.hpp"
#include "runtime/sage/codes.hpp"
#include "runtime/sql/sql_errors.hpp"
#include "runtime/sql/table_columns.hpp"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <ctime>

namespace bridge::writes {

namespace {

using sql::SqlParam;
using Assignments = bridge::Assignments<SqlParam>;

// A generated number can be taken by another writer before the insert: the
// unique piece index refuses it and a fresh number is tried, this many times in all.
constexpr int kMaxInsertAttempts = 5;

bool all_digits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

std::string describe(const SqlParam& param) {
  return std::visit(
      [](const auto& value) -> std::string {
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<T, sql::SqlNull>) {
          return "NULL";
        } else if constexpr (std::is_same_v<T, std::string>) {
          return fmt::format("'{}'", value);
        } else if constexpr (std::is_same_v<T, double>) {
          return format_double(value);
        } else if constexpr (std::is_same_v<T, sql::SqlDate>) {
          return datetime_text(value);
        } else if constexpr (std::is_same_v<T, sql::SqlTimestamp>) {
          return fmt::format("{} {:02}:{:02}:{:02}.{:06}",
                             datetime_text(value.date()).substr(0, 10), value.hour(),
                             value.minute(), value.second(), value.microsecond());
        } else {
          return fmt::format("{}", value);
        }
      },
      param.value());
}

// The document date: the payload's date text at midnight, else now.
std::string document_date(const Json& value, Clock::time_point now) {
  if (given(value)) {
    if (const auto date = parse_date_text(to_text(value))) return datetime_text(*date);
  }
  return datetime_text(now);
}

// DE_No as an integer when given; a value that is no whole number is refused.
std::optional<std::int64_t> depot_number(const Json& value) {
  if (!given(value)) return std::nullopt;
  try {
    return read_int(value);
  } catch (const BridgeError&) {
    throw BridgeError(fmt::format("DE_No invalide: {}", to_text(value)));
  }
}

Json create_header(const sql::SqlAccess& db, const Json& payload, Clock::time_point now) {
  HeaderInsert header(db, payload, now);
  for (int attempt = 1;; ++attempt) {
    try {
      db._exec_write(header.sql(), header.values());
      return Json{{"created", header.piece()}};
    } catch (const std::exception& error) {
      if (!header.renumber_after(error, attempt)) throw;
    }
  }
}

constexpr std::array<std::string_view, 7> kUpdatable = {
    "DO_Ref", "DO_Date", "DO_Tiers", "DO_Commentaire", "DO_DateLivr", "DO_NbJour", "DE_No"};

bool is_date_column(std::string_view column) {
  return column == "DO_Date" || column == "DO_DateLivr";
}

// Sage's empty dates are not written back.
bool is_empty_sage_date(std::string_view text) {
  return text.starts_with("1753") || text.starts_with("1900");
}

Json update_header(const sql::SqlAccess& db, const std::string& piece, const Json& payload) {
  const auto cols = sql::_get_docentete_cols(db);
  Assignments set;
  for (const std::string_view column : kUpdatable) {
    const bool always = column == "DO_Ref" || column == "DO_Date";
    const Json& value = member(payload, column);
    if (!(always || cols->contains(std::string(column))) || !given(value)) continue;
    if (is_date_column(column)) {
      const std::string text = trim(to_text(value));
      if (is_empty_sage_date(text)) continue;
      const auto date = parse_date_text(text);
      if (date) set.add(column, datetime_text(*date), kDateTimeMarker);
    } else {
      set.add(column, sql::param_as_given(column, value));
    }
  }
  if (set.values().empty()) {
    throw BridgeError("Aucun champ à mettre à jour (payload vide ou colonnes absentes)");
  }

  const DocumentKey key = resolve_document(db, piece, named_document(payload));
  const std::string sql = fmt::format("UPDATE {} SET {} WHERE {}", sage::table::kDocEntete,
                                      set.set_clause(), key.where());
  std::vector<std::string> shown;
  for (const SqlParam& value : set.values()) shown.push_back(describe(value));
  log::info("📝 SQL UPDATE: {} | vals=[{}]", sql, fmt::join(shown, ", "));
  std::vector<SqlParam> values = set.values();
  const std::vector<SqlParam> where = key.params();
  values.insert(values.end(), where.begin(), where.end());
  db._exec_write(sql, values);
  return Json{{"updated", piece}};
}

Json delete_document(const sql::SqlAccess& db, const std::string& piece, const Json& payload) {
  const DocumentKey key = resolve_document(db, piece, named_document(payload));
  const std::vector<SqlParam> values = key.params();
  const Json counted = db._exec(
      fmt::format("SELECT COUNT_BIG(*) AS n FROM F_DOCLIGNE WITH (NOLOCK) WHERE {}", key.where()),
      values);
  const std::int64_t lines = counted.empty() ? 0 : counted.front()["n"].get<std::int64_t>();

  // Lines and header go together or not at all.
  db._ensure_source_write_allowed();
  sql::Connection connection = db.get_sql_connection();
  connection.execute(fmt::format("DELETE FROM F_DOCLIGNE WHERE {}", key.where()), values);
  connection.execute(fmt::format("DELETE FROM F_DOCENTETE WHERE {}", key.where()), values);
  connection.commit();
  return Json{{"deleted", piece}, {"lignes_supprimees", lines}};
}

// The statement listing the headers that carry a piece number.
// The stored number comes framed in brackets: text values arrive trimmed,
// and a leading blank is part of the stored value.
constexpr std::string_view kHeadersOfPiece = R"(
    SELECT DO_Domaine, DO_Type, CONCAT('[', DO_Piece, ']') AS stored
    FROM F_DOCENTETE WITH (NOLOCK)
    WHERE LTRIM(RTRIM(DO_Piece)) = ?)";

DocumentKey known_document(std::string_view piece, const Json& header) {
  const std::string framed = to_text(header["stored"]);
  return DocumentKey{std::string(piece), static_cast<int>(read_int(header["DO_Domaine"])),
                     static_cast<int>(read_int(header["DO_Type"])),
                     framed.size() >= 2 ? framed.substr(1, framed.size() - 2) : std::string()};
}

// `exact`: the key names the document by its stored number once it is known.
DocumentKey choose_document(std::string_view piece, const Json& headers,
                            std::optional<std::pair<int, int>> named, bool exact) {
  if (exact && headers.size() == 1) return known_document(piece, headers.front());
  DocumentKey key{std::string(piece), std::nullopt, std::nullopt, std::nullopt};
  if (headers.size() <= 1) return key;
  if (!named) {
    throw BridgeError(fmt::format(
        "Pièce {} ambiguë: {} documents portent ce numéro; préciser DO_Domaine et DO_Type", piece,
        headers.size()));
  }
  for (const Json& header : exact ? headers : Json::array()) {
    if (read_int(header["DO_Domaine"]) == named->first &&
        read_int(header["DO_Type"]) == named->second) {
      return known_document(piece, header);
    }
  }
  key.domaine = named->first;
  key.doc_type = named->second;
  return key;
}

}  // namespace

HeaderInsert::HeaderInsert(const sql::SqlAccess& db, const Json& payload, Clock::time_point now)
    : db_(db), now_(now) {
  domaine_ =
      smallint_code(_safe_int(member(payload, "DO_Domaine"), sage::domaine::kVente), "DO_Domaine");
  doc_type_ =
      smallint_code(_safe_int(member(payload, "DO_Type"), sage::type_doc::kFacture), "DO_Type");
  const std::string tiers = trim(to_text(member(payload, "DO_Tiers")));
  if (tiers.empty()) throw BridgeError("DO_Tiers (code client/fournisseur) est requis");
  const std::string date = document_date(member(payload, "DO_Date"), now);

  piece_ = trim(to_text(member(payload, "DO_Piece")));
  generated_ = piece_.empty();
  // Any domain and type: the platform matches documents by number alone.
  if (!generated_ && _piece_exists(db, piece_)) {
    throw BridgeError(fmt::format("Pièce {} existe déjà", piece_));
  }
  // Checked before numbering, so a refused request does not use up a number.
  const std::optional<std::int64_t> depot = depot_number(member(payload, "DE_No"));
  if (generated_) piece_ = _generate_piece(db, domaine_, doc_type_, now);

  const auto cols = sql::_get_docentete_cols(db);
  const auto has = [&](std::string_view column) { return cols->contains(std::string(column)); };
  Assignments row;
  row.add("DO_Domaine", domaine_);
  row.add("DO_Type", doc_type_);
  piece_slot_ = row.add("DO_Piece", piece_);
  row.add("DO_Tiers", tiers);
  row.add("DO_Date", date, kDateTimeMarker);
  row.add("DO_Ref", to_text(member(payload, "DO_Ref")));
  if (has("DO_Commentaire")) row.add("DO_Commentaire", to_text(member(payload, "DO_Commentaire")));
  if (depot && has("DE_No")) row.add("DE_No", *depot);
  for (const std::string_view column : {"DO_Motif", "CO_No", "CO_NoCaissier", "DO_PieceOrig"}) {
    const Json& value = member(payload, column);
    if (has(column) && given(value)) row.add(column, sql::param_as_given(column, value));
  }
  const std::string payeur = trim(to_text(member(payload, "CT_NumPayeur")));
  row.add("CT_NumPayeur", payeur.empty() ? tiers : payeur);
  for (const std::string_view column : {"DO_TotalHT", "DO_TotalTTC", "DO_TotalHTNet",
                                        "DO_NetAPayer", "DO_Cloture", "DO_NbFacture"}) {
    if (has(column)) row.add(column, 0);
  }
  sql_ = row.insert_into(sage::table::kDocEntete);
  values_ = row.values();
}

DocumentKey HeaderInsert::key() const { return DocumentKey{piece_, domaine_, doc_type_, piece_}; }

bool HeaderInsert::renumber_after(const std::exception& error, int attempt) {
  if (!generated_ || attempt >= kMaxInsertAttempts || !sql::is_duplicate_key(error)) return false;
  log::warning("⚠️ Pièce {} prise par un autre utilisateur (essai {}/{}), nouveau numéro",
               piece_, attempt, kMaxInsertAttempts);
  piece_ = _generate_piece(db_, domaine_, doc_type_, now_);
  values_[piece_slot_] = piece_;
  return true;
}

std::optional<sql::SqlDate> parse_date_text(std::string_view raw) {
  std::string text = trim(raw);
  if (text.find('/') != std::string::npos) {
    const auto parts = split(text, '/');
    if (parts.size() == 3) text = fmt::format("{}-{}-{}", parts[2], parts[1], parts[0]);
  }
  // Year of four digits; month and day of one or two.
  const auto parts = split(std::string_view(text).substr(0, 10), '-');
  if (parts.size() != 3 || parts[0].size() != 4 || parts[1].size() > 2 || parts[2].size() > 2 ||
      !all_digits(parts[0]) || !all_digits(parts[1]) || !all_digits(parts[2])) {
    return std::nullopt;
  }
  const auto number = [](std::string_view digits) { return std::stoi(std::string(digits)); };
  try {
    return sql::SqlDate(number(parts[0]), number(parts[1]), number(parts[2]));
  } catch (const BridgeError&) {
    return std::nullopt;  // 31/02: no such day
  }
}

std::string datetime_text(const sql::SqlDate& date) {
  return fmt::format("{:04}-{:02}-{:02} 00:00:00", date.year(), date.month(), date.day());
}

std::string datetime_text(Clock::time_point when) {
  const std::time_t seconds = Clock::to_time_t(when);
  std::tm local{};
  localtime_r(&seconds, &local);
  return fmt::format("{:%Y-%m-%d %H:%M:%S}", local);
}

std::string DocumentKey::where() const {
  if (stored_piece) return "DO_Domaine = ? AND DO_Type = ? AND DO_Piece = ?";
  std::string sql = "LTRIM(RTRIM(DO_Piece)) = ?";
  if (domaine && doc_type) sql += " AND DO_Domaine = ? AND DO_Type = ?";
  return sql;
}

std::vector<SqlParam> DocumentKey::params() const {
  if (stored_piece) return {*domaine, *doc_type, *stored_piece};
  std::vector<SqlParam> values{piece};
  if (domaine && doc_type) {
    values.emplace_back(*domaine);
    values.emplace_back(*doc_type);
  }
  return values;
}

std::optional<std::pair<int, int>> named_document(const Json& payload) {
  const Json& domaine = member(payload, "DO_Domaine");
  const Json& doc_type = member(payload, "DO_Type");
  if (domaine.is_null() || doc_type.is_null()) return std::nullopt;
  return std::pair{smallint_code(read_int(domaine), "DO_Domaine"),
                   smallint_code(read_int(doc_type), "DO_Type")};
}

DocumentKey resolve_document(const sql::SqlAccess& db, std::string_view piece,
                             std::optional<std::pair<int, int>> named) {
  return choose_document(piece, db._exec(kHeadersOfPiece, {std::string(piece)}), named,
                         /*exact=*/false);
}

DocumentKey resolve_document(sql::Connection& connection, std::string_view piece,
                             std::optional<std::pair<int, int>> named) {
  return choose_document(piece, connection.query(kHeadersOfPiece, {std::string(piece)}), named,
                         /*exact=*/true);
}

Json _w_documents(const sql::SqlAccess& db, const std::string& method, const Json& params,
                  Clock::time_point now) {
  const std::string verb = to_upper(method);
  const Json& payload = member(params, "payload");
  std::string piece = trim(to_text(member(params, "_record_id")));
  if (piece.empty()) piece = trim(to_text(member(payload, "DO_Piece")));

  const bool write = verb == "POST" || verb == "PUT" || verb == "DELETE";
  if (write) db._ensure_source_write_allowed();
  if (verb == "POST") return create_header(db, payload, now);
  if (verb == "PUT" && !piece.empty()) return update_header(db, piece, payload);
  if (verb == "DELETE" && !piece.empty()) return delete_document(db, piece, payload);
  throw BridgeError(
      fmt::format("Opération non supportée pour documents (méthode={}, piece={})", method, piece));
}

void register_document_header_writes(RouteTables& tables) {
  tables.add_writes({
      {"sage/documents",
       [](const BridgeContext& context, const std::string& method, const Json& params) {
         return _w_documents(context.sql, method, params);
       }},
  });
}

}  // namespace bridge::writes
