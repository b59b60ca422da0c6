/*
 * Writes single document lines and keeps the header totals equal to the line sums. A request
 * enters through `_w_document_lignes`, which checks that writing is allowed, parses the record id
 * for PUT and DELETE, and hands over to one function per verb. POST and PUT compute their amounts
 * with `_calc` before a connection is opened, so bad figures fail without touching the database.
 * The three verbs then share `write_with_totals`, which finds the document, runs the line
 * statement, recomputes the totals and commits, in that order. The connection overloads of
 * `insert_line` and `recalc_doc_totals` leave the commit to their caller, so a larger transaction
 * can use them.
 */
#include "writes/document_lines.hpp"

#include "runtime/core/assignments.hpp"
#include "runtime/core/log.hpp"
#include "runtime/core/request_values.hpp"
#include "runtime/core/values.hpp"
#include "runtime/sage/codes.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <vector>

namespace bridge::writes {

namespace {

using sql::SqlParam;

// Amounts and unit prices are rounded to this many decimals before they are bound.
constexpr int kAmountDecimals = 6;
// VAT rate of a new line that names none.
constexpr double kDefaultPostRate = 18.0;
// A PUT without DL_Taxe1 writes a rate of 0 instead of keeping the stored one: quantity 2 at 100
// gives a TTC of 200, where the same payload sent by POST gives 236.
constexpr double kDefaultPutRate = 0.0;
// Line numbers leave room for Sage users to insert lines in between.
constexpr std::int64_t kLineStep = 1000;

// A figure of the payload: unset values (absent, null, "", 0) give 0.
double figure(const Json& value) {
  // The test comes first because an empty text is no number and would make `read_number` fail
  // instead of giving 0.
  return is_set(value) ? round_to(read_number(value), kAmountDecimals) : 0.0;
}

// The choice rests on the key being there, not on its value: a payload with DL_Remise01REM_Valeur
// null and DL_Remise 5 gets no discount. The result is a reference, so the payload must outlive
// it.
const Json& discount_value(const Json& payload) {
  const bool has_main = payload.is_object() && payload.contains("DL_Remise01REM_Valeur");
  return member(payload, has_main ? "DL_Remise01REM_Valeur" : "DL_Remise");
}

// Built by `parse_line_id` only, so `piece` is trimmed and not empty and `ligne` is above 0.
struct LineId {
  std::string piece;
  std::int64_t ligne = 0;
};

// "PIECE/DL_Ligne" with a non-empty piece and a line number of digits, not 0.
std::optional<LineId> parse_line_id(std::string_view id) {
  const std::size_t slash = id.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  LineId line{trim(id.substr(0, slash))};
  const std::string_view digits = id.substr(slash + 1);
  if (line.piece.empty() || digits.empty() ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  // `from_chars` alone would accept a minus sign and would read "12ab" as 12, which is why the
  // digits are tested beforehand. What remains to catch is a number too large for 64 bits,
  // reported through `error`, and zero in forms such as "000".
  const auto [end, error] =
      std::from_chars(digits.data(), digits.data() + digits.size(), line.ligne);
  if (error != std::errc() || line.ligne == 0) return std::nullopt;
  return line;
}

// A sum that arrives as text is bound as that text, so large totals keep their exact decimals
// instead of passing through a double.
SqlParam decimal_param(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  return read_number(value);
}

void log_totals(std::string_view piece, const DocTotals& totals) {
  log::info("✅ Totaux recalculés pour {}: HT={} TTC={}", piece, totals.ht, totals.ttc);
}

// Runs `write` and the totals of its document in one transaction on one
// connection: a failure of either leaves neither.
template <typename Write>
void write_with_totals(const sql::SqlAccess& db, std::string_view piece, const Json& payload,
                       Write write) {
  // The document is resolved on the connection that writes, so its lookup belongs to the same
  // transaction. The totals must come after `write`, since they are summed from the lines as it
  // leaves them. An exception at any step skips the commit, and the log line appears only once the
  // totals are committed.
  sql::Connection connection = db.get_sql_connection();
  const DocumentKey key = resolve_document(connection, piece, named_document(payload));
  write(connection, key);
  const DocTotals totals = recalc_doc_totals(connection, key);
  connection.commit();
  log_totals(key.piece, totals);
}

// Markers are positional, so the order of joining must follow the statement text: SET values
// first, then those of the document's condition, then the line number.
std::vector<SqlParam> joined(std::vector<SqlParam> first, const std::vector<SqlParam>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// The maxima are read under update locks held to the commit, so a second
// writer waits instead of taking the same numbers.
// clang-format off
constexpr std::string_view kHeaderOfLine = R"(
    SELECT TOP (1) DO_Type, DO_Domaine, DO_Tiers, DO_Date, DO_Ref
    FROM F_DOCENTETE
    WHERE {where})";

// A document without lines gives 0 rather than NULL. HOLDLOCK also covers the range where no row
// exists yet, so two writers cannot both number the first line of an empty document.
constexpr std::string_view kMaxLigne = R"(
    SELECT ISNULL(MAX(DL_Ligne), 0) AS ligne
    FROM F_DOCLIGNE WITH (UPDLOCK, HOLDLOCK)
    WHERE {where})";

// There is no WHERE because DL_No is counted over the whole table: inserts into different
// documents also wait for each other here until the first one commits, which is a reason to keep
// these transactions short.
constexpr std::string_view kMaxNo = R"(
    SELECT ISNULL(MAX(DL_No), 0) AS dl_no
    FROM F_DOCLIGNE WITH (UPDLOCK, HOLDLOCK))";

// `insert_line` appends these after its own columns. A name must not appear in both places,
// because SQL Server refuses an INSERT that lists a column twice.
constexpr std::string_view kZeroColumns[] = {
    "DL_TNomencl",     "DL_TRemPied",           "DL_TRemExep",          "DL_QteBL",
    "DL_PoidsNet",     "DL_PoidsBrut",          "DL_Remise02REM_Valeur", "DL_Remise02REM_Type",
    "DL_Remise03REM_Valeur", "DL_Remise03REM_Type", "DL_TypeTaux1",     "DL_TypeTaxe1",
    "DL_Taxe2",        "DL_TypeTaux2",          "DL_TypeTaxe2",         "DL_PrixRU",
    "DL_CMUP",         "DL_MvtStock",           "DL_TTC",               "DL_NoRef",
    "DL_TypePL",       "DL_PUDevise",           "DL_NonLivre",          "DL_Escompte",
    "DL_Frais",        "DL_FactPoids",          "DL_QteRessource"};

// DL_QteBC follows DL_Qte and DL_PUBC follows DL_PrixUnitaire, so both values are bound twice. The
// discount type is fixed to percent because `_calc` reads the discount that way; a line that held
// an amount becomes a percent line when it is changed.
constexpr std::string_view kUpdateLine = R"(
    UPDATE F_DOCLIGNE SET
      DL_Design = ?, DL_Qte = ?, DL_QteBC = ?, DL_PrixUnitaire = ?, DL_PUBC = ?,
      DL_Remise01REM_Valeur = ?, DL_Remise01REM_Type = {remise_type},
      DL_MontantHT = ?, DL_MontantTTC = ?, DL_PUTTC = ?, DL_Taxe1 = ?
    WHERE {where} AND DL_Ligne = ?)";

constexpr std::string_view kDeleteLine = R"(
    DELETE FROM F_DOCLIGNE
    WHERE {where} AND DL_Ligne = ?)";

// The locks keep the lines as summed until the totals are committed. ISNULL gives 0 when the last
// line has just been deleted.
constexpr std::string_view kLineSums = R"(
    SELECT ISNULL(SUM(DL_MontantHT), 0) AS ht, ISNULL(SUM(DL_MontantTTC), 0) AS ttc
    FROM F_DOCLIGNE WITH (UPDLOCK, HOLDLOCK)
    WHERE {where})";

// Four markers for two figures: the HT sum fills the first two columns and the TTC sum the last
// two.
constexpr std::string_view kUpdateTotals = R"(
    UPDATE F_DOCENTETE SET
      DO_TotalHT = ?, DO_TotalHTNet = ?, DO_TotalTTC = ?, DO_NetAPayer = ?,
      cbModification = GETDATE()
    WHERE {where})";
// clang-format on

// A statement above with the document's condition and the fixed fragments in place.
std::string statement_for(std::string_view sql, const DocumentKey& key) {
  // `fmt` ignores named arguments a statement does not use, so one call serves them all. Only
  // condition text and constants are formatted in; the values stay as markers and are bound.
  return fmt::format(fmt::runtime(sql), fmt::arg("where", key.where()),
                     fmt::arg("remise_type", sage::type_remise::kPourcentage),
                     fmt::arg("date", kDateTimeMarker));
}

// The designation falls back to "Nouvelle ligne" only when it is absent or null; an empty text is
// kept as sent. A depot that is not given becomes 0.
Json insert_line(const sql::SqlAccess& db, const Json& payload) {
  const std::string piece = trim(to_text(member(payload, "DO_Piece")));
  if (piece.empty()) throw BridgeError("DO_Piece requis");
  NewLine line;
  line.amounts = _calc(payload, kDefaultPostRate);
  line.ar_ref = trim(to_text(member(payload, "AR_Ref")));
  const Json& design = member(payload, "DL_Design");
  line.designation = design.is_null() ? "Nouvelle ligne" : to_text(design);
  const Json& depot = member(payload, "DE_No");
  line.depot_no = given(depot) ? read_int(depot) : 0;

  std::int64_t ligne = 0;
  write_with_totals(db, piece, payload, [&](sql::Connection& connection, const DocumentKey& key) {
    ligne = insert_line(connection, key, line);
  });
  return Json{{"created_ligne", ligne}};
}

// A PUT replaces the figures as a whole: quantity, price or discount missing from the payload are
// written as 0, not left as they were.
Json update_line(const sql::SqlAccess& db, const LineId& id, const Json& payload) {
  const LineAmounts amounts = _calc(payload, kDefaultPutRate);
  const std::string ar_ref = trim(to_text(member(payload, "AR_Ref")));
  const std::string designation = to_text(member(payload, "DL_Design"));
  log::info("[UPDATE] ligne {} de {}: ar={} ht={} ttc={}", id.ligne, id.piece, ar_ref,
            format_double(amounts.montant_ht), format_double(amounts.montant_ttc));
  write_with_totals(
      db, id.piece, payload, [&](sql::Connection& connection, const DocumentKey& key) {
        connection.execute(
            statement_for(kUpdateLine, key),
            joined({designation, amounts.quantite, amounts.quantite, amounts.prix_unitaire,
                    amounts.prix_unitaire, amounts.remise, amounts.montant_ht, amounts.montant_ttc,
                    amounts.prix_ttc, amounts.taux_tva},
                   joined(key.params(), {id.ligne})));
      });
  return Json{{"updated_ligne", id.ligne}};
}

// The payload matters here too: its domain and type pick the document when several headers share
// the number. The other lines keep their numbers.
Json delete_line(const sql::SqlAccess& db, const LineId& id, const Json& payload) {
  write_with_totals(
      db, id.piece, payload, [&](sql::Connection& connection, const DocumentKey& key) {
        connection.execute(statement_for(kDeleteLine, key), joined(key.params(), {id.ligne}));
      });
  return Json{{"deleted_ligne", id.ligne}};
}

}  // namespace

LineAmounts _calc(const Json& payload, double default_rate) {
  LineAmounts amounts;
  amounts.quantite = figure(member(payload, "DL_Qte"));
  amounts.prix_unitaire = figure(member(payload, "DL_PrixUnitaire"));
  amounts.remise = figure(discount_value(payload));
  const Json& rate = member(payload, "DL_Taxe1");
  // Only an absent or null rate takes the default. An explicit 0 stays 0, which is how a new line
  // is entered without VAT.
  amounts.taux_tva = rate.is_null() ? default_rate : figure(rate);
  amounts.montant_ht = round_to(
      amounts.quantite * amounts.prix_unitaire * (1 - amounts.remise / 100), kAmountDecimals);
  // Computed from the rounded HT, so the stored TTC follows from the stored HT.
  amounts.montant_ttc =
      round_to(amounts.montant_ht * (1 + amounts.taux_tva / 100), kAmountDecimals);
  // The discount is not part of this price.
  amounts.prix_ttc =
      round_to(amounts.prix_unitaire * (1 + amounts.taux_tva / 100), kAmountDecimals);
  return amounts;
}

// The next numbers are read under locks and used in the same transaction, so the caller must not
// commit between this call and its own work on the document.
std::int64_t insert_line(sql::Connection& connection, const DocumentKey& key, const NewLine& line) {
  const Json headers = connection.query(statement_for(kHeaderOfLine, key), key.params());
  // `resolve_document` also returns a key when no header has the number, so a missing document is
  // first noticed here.
  if (headers.empty()) throw BridgeError(fmt::format("Document {} introuvable", key.piece));
  const Json& header = headers.front();
  const auto date = parse_date_text(to_text(header["DO_Date"]));
  const Json lignes = connection.query(statement_for(kMaxLigne, key), key.params());
  // A highest line of 3000 gives 4000, an empty document gives 1000, and a line inserted by hand
  // at 3500 gives 4500.
  const std::int64_t ligne = read_int(lignes.front()["ligne"]) + kLineStep;
  const Json numbers = connection.query(kMaxNo);
  const std::int64_t dl_no = read_int(numbers.front()["dl_no"]) + 1;

  const LineAmounts& amounts = line.amounts;
  log::info("📝 INSERT ligne {} (DL_No={}) de {}: ar={} ht={}", ligne, dl_no, key.piece, line.ar_ref,
            format_double(amounts.montant_ht));
  const std::int64_t doc_type = read_int(header["DO_Type"]);
  Assignments<SqlParam> row;
  row.add("DO_Domaine", read_int(header["DO_Domaine"]));
  row.add("DO_Type", doc_type);
  row.add("CT_Num", trim(to_text(header["DO_Tiers"])));
  row.add("DO_Piece", key.piece);
  // The line carries its header's date; when that cannot be read as a date, the current time
  // stands in.
  row.add("DO_Date", date ? datetime_text(*date) : datetime_text(Clock::now()), kDateTimeMarker);
  row.add("DO_Ref", trim(to_text(header["DO_Ref"])));
  row.add("DL_Ligne", ligne);
  row.add("DL_No", dl_no);
  row.add("AR_Ref", line.ar_ref);
  row.add("DL_Design", line.designation);
  row.add("DL_Qte", amounts.quantite);
  row.add("DL_QteBC", amounts.quantite);
  row.add("DL_Remise01REM_Valeur", amounts.remise);
  // Percent unless the caller set another kind, as copied lines may. The amounts must already have
  // been computed for that kind, as nothing is recalculated here.
  row.add("DL_Remise01REM_Type", line.discount_kind);
  row.add("DL_PrixUnitaire", amounts.prix_unitaire);
  row.add("DL_PUBC", amounts.prix_unitaire);
  row.add("DL_Taxe1", amounts.taux_tva);
  row.add("DE_No", line.depot_no);
  row.add("DL_PUTTC", amounts.prix_ttc);
  row.add("DL_MontantHT", amounts.montant_ht);
  row.add("DL_MontantTTC", amounts.montant_ttc);
  row.add_literal("DL_Valorise", "1");
  row.add("DO_DocType", doc_type);
  row.add_literal("PF_Num", "''");
  // Every other flag, quantity and rate of a new line is 0.
  for (std::string_view column : kZeroColumns) row.add_literal(column, "0");
  connection.execute(row.insert_into(sage::table::kDocLigne), row.values());
  return ligne;
}

// An aggregate without GROUP BY returns exactly one row, even for a document with no lines, so
// `front()` is valid.
DocTotals recalc_doc_totals(sql::Connection& connection, const DocumentKey& key) {
  const Json sums = connection.query(statement_for(kLineSums, key), key.params());
  const Json& ht = sums.front()["ht"];
  const Json& ttc = sums.front()["ttc"];
  connection.execute(
      statement_for(kUpdateTotals, key),
      joined({decimal_param(ht), decimal_param(ht), decimal_param(ttc), decimal_param(ttc)},
             key.params()));
  return DocTotals{to_text(ht), to_text(ttc)};
}

DocTotals _recalc_doc_totals(const sql::SqlAccess& db, std::string_view piece,
                             std::optional<std::pair<int, int>> named) {
  db._ensure_source_write_allowed();
  sql::Connection connection = db.get_sql_connection();
  const DocumentKey key = resolve_document(connection, trim(piece), named);
  DocTotals totals = recalc_doc_totals(connection, key);
  connection.commit();
  log_totals(key.piece, totals);
  return totals;
}

// The verb is compared in upper case, so "put" works as well. A refused write is reported before a
// malformed id.
Json _w_document_lignes(const sql::SqlAccess& db, const std::string& method, const Json& params) {
  const std::string verb = to_upper(method);
  const Json& payload = member(params, "payload");
  if (verb == "POST") {
    db._ensure_source_write_allowed();
    return insert_line(db, payload);
  }
  if (verb == "PUT" || verb == "DELETE") {
    db._ensure_source_write_allowed();
    const auto id = parse_line_id(to_text(member(params, "_record_id")));
    if (!id) {
      throw BridgeError(verb == "PUT" ? "Identifiant invalide, format: PIECE/LIGNE_NO"
                                      : "Identifiant invalide");
    }
    return verb == "PUT" ? update_line(db, *id, payload) : delete_line(db, *id, payload);
  }
  throw BridgeError(fmt::format("Méthode {} non supportée pour document_lignes", method));
}

void register_document_line_writes(RouteTables& tables) {
  tables.add_writes({
      {"sage/document_lignes",
       [](const BridgeContext& context, const std::string& method, const Json& params) {
         return _w_document_lignes(context.sql, method, params);
       }},
  });
}

}  // namespace bridge::writes
