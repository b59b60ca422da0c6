/*
 * Copies a document, header and lines, into a new one of a requested type or of its own type, and
 * links the copy to its source through DO_PieceOrig where the table has that column. Both entry
 * points build a `CloneRequest` and run a `Cloner`, which finds the source, returns an already
 * linked copy if there is one, and otherwise inserts header, lines and totals in one transaction.
 * The link makes a repeated request return the earlier copy. The lookup is done first without
 * locks and again under locks inside the transaction, because another writer may create the same
 * copy in between.
 */
#include "writes/document_transform.hpp"

#include "runtime/core/log.hpp"
#include "runtime/core/request_values.hpp"
#include "runtime/core/values.hpp"
#include "runtime/sage/codes.hpp"
#include "runtime/sql/query.hpp"
#include "runtime/sql/table_columns.hpp"
#include "writes/document_lines.hpp"

#include <fmt/format.h>

#include <array>
#include <exception>
#include <memory>
#include <vector>

namespace bridge::writes {

namespace {

using sql::Slot;

// Used for the discounts `_calc` cannot compute; the same precision as its amounts.
constexpr int kAmountDecimals = 6;

// clang-format off
constexpr std::string_view kSourceHeader = R"(
    SELECT TOP (1) {columns}
    FROM F_DOCENTETE WITH (NOLOCK)
    WHERE {where})";

// Inside the copy's transaction the lookup takes update locks held to the
// commit, so a second copy of the same source waits and then finds this one.
constexpr std::string_view kLinkedTarget = R"(
    SELECT TOP (1) DO_Piece AS piece
    FROM F_DOCENTETE {hint}
    WHERE LTRIM(RTRIM(DO_PieceOrig)) = {source} AND DO_Domaine = {domaine} AND DO_Type = {type}
    ORDER BY DO_Date DESC, DO_Piece DESC)";

// The lock is held even when the count is 0, so two requests filling the same empty target cannot
// both copy: the second waits, then counts the first one's lines.
constexpr std::string_view kTargetLineCount = R"(
    SELECT COUNT_BIG(*) AS n
    FROM F_DOCLIGNE WITH (UPDLOCK, HOLDLOCK)
    WHERE {where})";

// Committed lines only: a line a Sage user is still writing is not copied.
constexpr std::string_view kSourceLines = R"(
    SELECT AR_Ref, DL_Design, DL_Qte, DL_PrixUnitaire, DL_Remise01REM_Valeur,
           DL_Remise01REM_Type, DL_Taxe1, DE_No
    FROM F_DOCLIGNE
    WHERE {where}
    ORDER BY DL_Ligne)";
// clang-format on

// Header columns every database has, then those copied when the table has them.
constexpr std::array<std::string_view, 5> kBaseColumns = {"DO_Domaine", "DO_Type", "DO_Tiers",
                                                          "DO_Date", "DO_Ref"};
// Each is checked against the table's columns before it is selected, since naming a column the
// table lacks would fail the whole SELECT.
constexpr std::array<std::string_view, 6> kOptionalColumns = {
    "DO_Commentaire", "DE_No", "DO_Motif", "CO_No", "CO_NoCaissier", "CT_NumPayeur"};

// Carries the condition and its values together, so the markers in the text and the bound values
// stay in step whichever form the key takes.
Slot key_slot(std::string_view name, const DocumentKey& key) {
  return Slot{name, key.where(), key.params()};
}

// Runs on the caller's connection, so the locks a statement takes belong to that transaction;
// `sql::run` is given only the access object.
Json query(sql::Connection& connection, std::string_view text, std::initializer_list<Slot> slots) {
  const sql::BoundSql statement = sql::expand(text, slots);
  return connection.query(statement.sql, statement.params);
}

// A blank piece counts as no target, the same as no row.
std::optional<std::string> first_piece(const Json& rows) {
  if (rows.empty()) return std::nullopt;
  std::string piece = trim(to_text(rows.front()["piece"]));
  if (piece.empty()) return std::nullopt;
  return piece;
}

// The linked target inside a transaction, under update locks.
std::optional<std::string> locked_linked_target(const sql::SqlAccess& db,
                                                sql::Connection& connection,
                                                const std::string& source, int domaine,
                                                int target_type) {
  // Without this column no link can be stored or searched, so each request makes a new copy.
  if (!sql::_get_docentete_cols(db)->contains("DO_PieceOrig")) return std::nullopt;
  return first_piece(
      query(connection, kLinkedTarget,
            {sql::fragment("hint", "WITH (UPDLOCK, HOLDLOCK)"), sql::value("source", source),
             sql::value("domaine", domaine), sql::value("type", target_type)}));
}

// The source header, with the columns its copy takes.
Json read_source(const sql::SqlAccess& db, const DocumentKey& key, const sql::ColumnSet& cols) {
  // Column names cannot be bound as values, so they enter the statement as text; they come from
  // the two constant lists above.
  std::vector<std::string_view> columns(kBaseColumns.begin(), kBaseColumns.end());
  for (const std::string_view column : kOptionalColumns) {
    if (cols.contains(std::string(column))) columns.push_back(column);
  }
  const Json rows = sql::run(db, kSourceHeader,
                             {sql::fragment("columns", fmt::format("{}", fmt::join(columns, ", "))),
                              key_slot("where", key)});
  return rows.empty() ? Json() : rows.front();
}

// The creation payload of the copy: the source's header, dated like it.
Json creation_payload(const Json& source, const sql::ColumnSet& cols, int target_type,
                      const std::string& source_piece, const std::string& forced_piece) {
  const auto has = [&](std::string_view column) { return cols.contains(std::string(column)); };
  // The date text is cut to its first ten characters, so "2024-03-15 00:00:00" becomes
  // "2024-03-15". An empty `forced_piece` leaves the numbering to `HeaderInsert`.
  Json payload{{"DO_Domaine", source["DO_Domaine"]},
               {"DO_Type", target_type},
               {"DO_Tiers", trim(to_text(source["DO_Tiers"]))},
               {"DO_Date", to_text(source["DO_Date"]).substr(0, 10)},
               {"DO_Ref", trim(to_text(source["DO_Ref"]))},
               {"DO_Piece", forced_piece}};
  if (has("DO_Commentaire")) payload["DO_Commentaire"] = to_text(source["DO_Commentaire"]);
  // A code of 0 or less means none is set on the source, so the key is left out of the payload
  // rather than copied.
  for (const std::string_view column : {"DE_No", "CO_No", "CO_NoCaissier"}) {
    if (has(column) && _safe_int(source[std::string(column)]) > 0) {
      payload[std::string(column)] = source[std::string(column)];
    }
  }
  // Blank texts are left out in the same way.
  for (const std::string_view column : {"DO_Motif", "CT_NumPayeur"}) {
    const std::string text = has(column) ? trim(to_text(source[std::string(column)])) : "";
    if (!text.empty()) payload[std::string(column)] = text;
  }
  // This is the value the linked-target lookups search for; without it a repeated request would
  // not find the copy.
  if (has("DO_PieceOrig")) payload["DO_PieceOrig"] = source_piece;
  return payload;
}

double figure(const Json& value) {
  return is_set(value) ? round_to(read_number(value), kAmountDecimals) : 0.0;
}

// A source line as a new line of the copy: same article, quantity, price,
// discount (of the same kind) and VAT rate; the amounts computed anew.
NewLine copied_line(const Json& line) {
  // The discount kind decides the amounts. With quantity 4, price 50, discount 10 and 18 % VAT, a
  // percent gives HT 200 × 0.9 = 180, an amount off the line gives 200 − 10 = 190, and an amount
  // off each unit gives 200 − 4 × 10 = 160; the TTC is then 212.4, 224.2 and 188.8.
  NewLine copy;
  copy.ar_ref = trim(to_text(line["AR_Ref"]));
  copy.designation = trim(to_text(line["DL_Design"]));
  copy.discount_kind =
      static_cast<int>(_safe_int(line["DL_Remise01REM_Type"], sage::type_remise::kMontant));
  const bool percent = copy.discount_kind == sage::type_remise::kPourcentage;
  const Json& discount = line["DL_Remise01REM_Valeur"];
  // The source's rate as it stands: a line without one is copied at 0.
  const Json& rate = line["DL_Taxe1"];
  // `_calc` reads a discount as a percent, so any other kind is passed as 0 and applied
  // afterwards. Its unit price including VAT needs no correction, as it does not depend on the
  // discount.
  copy.amounts = _calc(Json{{"DL_Qte", line["DL_Qte"]},
                            {"DL_PrixUnitaire", line["DL_PrixUnitaire"]},
                            {"DL_Remise01REM_Valeur", percent ? discount : Json(0)},
                            {"DL_Taxe1", rate.is_null() ? Json(0) : rate}},
                       0.0);
  if (!percent) {
    // An amount off the line, or off each unit.
    LineAmounts& amounts = copy.amounts;
    // The stored figure is put back as it was on the source; `discount_kind` tells how it reads.
    amounts.remise = figure(discount);
    const double off = copy.discount_kind == sage::type_remise::kMontantUnitaire
                           ? amounts.remise * amounts.quantite
                           : amounts.remise;
    amounts.montant_ht = round_to(amounts.quantite * amounts.prix_unitaire - off, kAmountDecimals);
    amounts.montant_ttc =
        round_to(amounts.montant_ht * (1 + amounts.taux_tva / 100), kAmountDecimals);
  }
  // A missing or negative depot becomes 0, the value a new line has when none is given.
  const std::int64_t depot = _safe_int(line["DE_No"]);
  copy.depot_no = depot > 0 ? depot : 0;
  return copy;
}

// Serves one copy: `run` fills the fields step by step and the helpers read them, so they may be
// called only after the source is known. It keeps references to the access object and the request,
// which must both outlive it.
class Cloner {
 public:
  Cloner(const sql::SqlAccess& db, const CloneRequest& request, Clock::time_point now)
      : db_(db), request_(request), now_(now), cols_(sql::_get_docentete_cols(db)) {}

  Json run() {
    source_piece_ = trim(request_.piece_source);
    if (source_piece_.empty()) throw BridgeError("piece_source requis");
    // Fails when several headers share the number and the request names no domain and type.
    const DocumentKey named = resolve_document(db_, source_piece_, request_.named);
    // A key can come back for a number that no header has, so the source's existence is settled by
    // this read.
    const Json source = read_source(db_, named, *cols_);
    if (source.is_null()) {
      throw BridgeError(fmt::format("Document source introuvable: {}", source_piece_));
    }
    domaine_ = static_cast<int>(read_int(source["DO_Domaine"]));
    source_type_ = static_cast<int>(read_int(source["DO_Type"]));
    // Without a requested type the copy keeps the source's own.
    target_type_ = request_.target_type.value_or(source_type_);
    // The lines of that one document, whatever shares its number.
    source_ = DocumentKey{source_piece_, domaine_, source_type_, std::nullopt};

    // Done before any numbering, so a repeated request takes no new number. A copy of the source's
    // own type goes through the same lookup.
    if (auto existing = attach_to_existing()) return *existing;
    const Json payload =
        creation_payload(source, *cols_, target_type_, source_piece_, trim(request_.forced_piece));
    // Lives outside the loop so that a number changed by `renumber_after` is the one the next
    // attempt inserts.
    std::optional<HeaderInsert> header;
    // One pass is the normal case. When the generated number turns out to be taken, the next pass
    // opens a new connection and inserts under the new number; every other way out returns or
    // throws.
    for (int attempt = 1;; ++attempt) {
      bool header_refused = false;
      try {
        // Numbered before the transaction opens: the numbering row is
        // written on a connection of its own.
        if (!header) header.emplace(db_, payload, now_);
        sql::Connection connection = db_.get_sql_connection();
        // The target may have appeared since the first lookup. The locks stay until the commit, so
        // from here on no second copy can slip in; if one is found, the prepared header is not
        // inserted.
        if (const auto linked =
                locked_linked_target(db_, connection, source_piece_, domaine_, target_type_)) {
          return existing_result(connection, *linked);
        }
        // Marks whether the header insert itself failed. A failure while copying lines says
        // nothing about the piece number and must not lead to a new one.
        try {
          connection.execute(header->sql(), header->values());
        } catch (const std::exception&) {
          header_refused = true;
          throw;
        }
        // The key is asked for after the insert, so it names the number finally used. Header,
        // lines and totals are committed together or not at all.
        const std::int64_t copied = _copy_document_lines(connection, source_, header->key());
        connection.commit();
        log_copy(header->piece(), copied);
        return result(header->piece(), copied, false);
      } catch (const std::exception& error) {
        // The flag is tested first, so `renumber_after` is asked only about a failed header
        // insert; it also limits the number of attempts.
        if (header_refused && header->renumber_after(error, attempt)) continue;
        // Another writer may have made the target meanwhile; when that lookup
        // fails too, the first failure is the answer.
        std::optional<Json> existing;
        try {
          existing = attach_to_existing();
        } catch (const std::exception&) {
        }
        if (existing) return *existing;
        // The inner handler has ended by now, so this rethrows the failure of the copy, not that
        // of the lookup.
        throw;
      }
    }
  }

 private:
  // A target made earlier, with the lines copied when it has none.
  std::optional<Json> attach_to_existing() {
    // A target left without lines is completed here, while one that has lines is returned
    // unchanged with `copied_lines` at 0.
    const auto linked =
        _find_existing_transformed_piece(db_, source_piece_, domaine_, target_type_);
    if (!linked) return std::nullopt;
    sql::Connection connection = db_.get_sql_connection();
    return existing_result(connection, *linked);
  }

  Json existing_result(sql::Connection& connection, const std::string& piece) {
    // Domain and type are given because the number alone may also belong to a document of another
    // type.
    const DocumentKey target =
        resolve_document(connection, piece, std::pair{domaine_, target_type_});
    const std::int64_t copied = _copy_document_lines(connection, source_, target);
    connection.commit();
    log_copy(piece, copied);
    return result(piece, copied, true);
  }

  void log_copy(const std::string& target, std::int64_t copied) const {
    log::info("🔄 Document {} → {} (type {}): {} ligne(s) copiée(s)", source_piece_, target,
              target_type_, copied);
  }

  // The `existing` key is present only when the target was made earlier; it is never sent as
  // false.
  Json result(const std::string& target, std::int64_t copied, bool existing) const {
    Json out{{"new_piece", target},
             {"source_piece", source_piece_},
             {"source_type", source_type_},
             {"target_type", target_type_},
             {"copied_lines", copied}};
    if (existing) out["existing"] = true;
    return out;
  }

  const sql::SqlAccess& db_;
  const CloneRequest& request_;
  Clock::time_point now_;
  std::shared_ptr<const sql::ColumnSet> cols_;
  std::string source_piece_;
  int domaine_ = 0;
  int source_type_ = 0;
  int target_type_ = 0;
  DocumentKey source_;
};

// The first non-empty text among `keys` of `object`.
std::string first_text(const Json& object, std::initializer_list<std::string_view> keys) {
  for (const std::string_view key : keys) {
    std::string text = trim(to_text(member(object, key)));
    if (!text.empty()) return text;
  }
  return "";
}

// The target type's value: the first of its keys present, even when null.
const Json& target_type_value(const Json& params, const Json& payload) {
  // The payload is searched before the outer parameters, and presence alone decides: a null
  // `type_cible` in the payload hides a `typeCible` set outside it.
  for (const Json* object : {&payload, &params}) {
    for (const char* key : {"type_cible", "typeCible"}) {
      if (object->is_object() && object->contains(key)) return (*object)[key];
    }
  }
  return member(payload, "type_cible");  // null
}

// For the source piece the outer parameters come first and the payload is the fallback, the
// reverse of the order used for the target type.
CloneRequest clone_request(const Json& params, std::optional<int> target_type) {
  const Json& payload = member(params, "payload");
  std::string source = trim(to_text(member(params, "piece_source")));
  if (source.empty()) source = first_text(payload, {"piece_source", "pieceSource"});
  return CloneRequest{source, target_type,
                      first_text(payload, {"new_piece", "nouveauPiece", "DO_Piece"}),
                      named_document(payload)};
}

int type_code(const Json& value) { return smallint_code(_safe_int(value, 0), "type_cible"); }

}  // namespace

// NOLOCK does not wait for other writers and may see rows not yet committed, so a miss here is not
// final: `Cloner` asks again under locks before inserting. If several copies are linked, the
// latest date wins, then the highest piece.
std::optional<std::string> _find_existing_transformed_piece(const sql::SqlAccess& db,
                                                            std::string_view piece_source,
                                                            int domaine, int target_type) {
  if (!sql::_get_docentete_cols(db)->contains("DO_PieceOrig")) return std::nullopt;
  return first_piece(
      sql::run(db, kLinkedTarget,
               {sql::fragment("hint", "WITH (NOLOCK)"), sql::value("source", trim(piece_source)),
                sql::value("domaine", domaine), sql::value("type", target_type)}));
}

std::int64_t _copy_document_lines(sql::Connection& connection, const DocumentKey& source,
                                  const DocumentKey& target) {
  // Only an empty target is filled. If it has any line the function returns 0 and leaves its lines
  // and totals alone, so a repeated call does not double them.
  const Json counted = query(connection, kTargetLineCount, {key_slot("where", target)});
  if (read_int(counted.front()["n"]) > 0) return 0;
  const Json lines = query(connection, kSourceLines, {key_slot("where", source)});
  // Lines are numbered anew in source order: 1000, 1500 and 3000 become 1000, 2000 and 3000 in the
  // copy.
  for (const Json& line : lines) insert_line(connection, target, copied_line(line));
  // `insert_line` leaves the header totals untouched, so they are computed once after the last
  // line, and also when the source had none.
  recalc_doc_totals(connection, target);
  return static_cast<std::int64_t>(lines.size());
}

Json _clone_document(const sql::SqlAccess& db, const CloneRequest& request, Clock::time_point now) {
  return Cloner(db, request, now).run();
}

// The target type is mandatory here: absent or null, it fails before the source is looked up.
Json _w_document_transform(const sql::SqlAccess& db, const std::string& method, const Json& params,
                           Clock::time_point now) {
  if (to_upper(method) != "POST") {
    throw BridgeError("Methode non supportee pour document_transform");
  }
  db._ensure_source_write_allowed();
  const Json& type = target_type_value(params, member(params, "payload"));
  if (!given(type)) throw BridgeError("type_cible requis pour transformer un document");
  Json result = _clone_document(db, clone_request(params, type_code(type)), now);
  result["transformed"] = true;
  return result;
}

// Differs from the transform in that the type is optional; without one, `run` falls back to the
// source's type.
Json _w_document_duplicate(const sql::SqlAccess& db, const std::string& method, const Json& params,
                           Clock::time_point now) {
  if (to_upper(method) != "POST") {
    throw BridgeError("Methode non supportee pour document_duplicate");
  }
  db._ensure_source_write_allowed();
  const Json& type = target_type_value(params, member(params, "payload"));
  const std::optional<int> target_type =
      given(type) ? std::optional<int>(type_code(type)) : std::nullopt;
  Json result = _clone_document(db, clone_request(params, target_type), now);
  result["duplicated"] = true;
  return result;
}

// Neither route passes `now`, so the default of the called function applies.
void register_document_transform_writes(RouteTables& tables) {
  tables.add_writes({
      {"sage/document_transform",
       [](const BridgeContext& context, const std::string& method, const Json& params) {
         return _w_document_transform(context.sql, method, params);
       }},
      {"sage/document_duplicate",
       [](const BridgeContext& context, const std::string& method, const Json& params) {
         return _w_document_duplicate(context.sql, method, params);
       }},
  });
}

}  // namespace bridge::writes
