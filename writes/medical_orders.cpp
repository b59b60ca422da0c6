/*
 * Turns one medical order into a Sage document by reading the payload into an `Order`, looking for
 * a document already made for it, and creating one when none is found. `Order` carries everything
 * between these steps, so payload conversion ends before the order's own queries begin. The
 * comment text built from the order number is written into the new header and is also the search
 * key of later calls, which is how a repeated order gets its first document back. Creation inserts
 * the header first, then the lines under the header's final key, then the totals, and commits
 * last.
 */
#include "writes/medical_orders.hpp"

#include "runtime/core/log.hpp"
#include "runtime/core/request_values.hpp"
#include "runtime/core/utf8.hpp"
#include "runtime/core/values.hpp"
#include "runtime/sage/codes.hpp"
#include "runtime/sql/query.hpp"
#include "runtime/sql/table_columns.hpp"
#include "writes/document_headers.hpp"
#include "writes/document_lines.hpp"

#include <fmt/format.h>

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace bridge::writes {

namespace {

// These limits count code points, not bytes, and longer text is cut silently instead of being
// refused.
constexpr std::size_t kRefLength = 17;
constexpr std::size_t kMotifLength = 69;
constexpr std::size_t kDesignLength = 69;
// VAT rate of every line: orders name none.
constexpr double kLineRate = 18.0;

// clang-format off
// The document an order made: its comment names the order.
constexpr std::string_view kOrderDocument = R"(
    SELECT TOP (1) e.DO_Piece,
      (SELECT COUNT_BIG(*) FROM F_DOCLIGNE l
       WHERE l.DO_Domaine = e.DO_Domaine AND l.DO_Type = e.DO_Type
         AND l.DO_Piece = e.DO_Piece) AS lignes
    FROM F_DOCENTETE e
    WHERE e.DO_Domaine = {domaine} AND e.DO_Type = {type}
      AND e.DO_Tiers = {tiers} AND e.DO_Commentaire = {commentaire}
    ORDER BY e.cbMarq DESC)";
// clang-format on

// The first `count` code points of `text`.
std::string first_code_points(std::string_view text, std::size_t count) {
  // `end` moves by whole code points, so the cut cannot split an accented letter: one code point
  // of "éa" keeps the two bytes of "é". Text shorter than `count` comes back whole.
  std::size_t end = 0;
  for (std::size_t n = 0; n < count && end < text.size(); ++n) utf8::next(text, end);
  return std::string(text.substr(0, end));
}

// The fallback covers an unset value only. One that is set but does not convert throws, and
// `read_order` then drops the line it came from.
double number_or(const Json& value, double fallback) {
  return is_set(value) ? read_number(value) : fallback;
}

// A line of the order as Sage gets it; throws when a value does not convert.
NewLine order_line(const Json& line) {
  if (!line.is_object()) throw BridgeError("ligne invalide: objet attendu");
  // Both a missing quantity and an explicit 0 become 1, while a negative quantity passes through
  // unchanged.
  double quantite = number_or(member(line, "qte"), 1);
  if (quantite == 0) quantite = 1;
  const Json figures = {{"DL_Qte", quantite},
                        {"DL_PrixUnitaire", number_or(member(line, "prix_ht"), 0)},
                        {"DL_Remise01REM_Valeur", number_or(member(line, "remise_pct"), 0)}};
  // Checked like the other figures, though Sage gets no weight from an order.
  number_or(member(line, "poids"), 0);
  NewLine out;
  out.ar_ref = trim(to_text(member(line, "ar_ref")));
  out.designation = first_code_points(to_text(member(line, "ar_design")), kDesignLength);
  out.amounts = _calc(figures, kLineRate);
  return out;
}

// `sent_lines` counts what the payload held and `lines` what converted, so the two differ when
// lines were skipped.
struct Order {
  std::string tiers;
  int doc_type = sage::type_doc::kFacture;
  std::string commentaire;  // names the order
  Json header;              // the header creation's payload
  std::vector<NewLine> lines;
  std::size_t sent_lines = 0;
};

// Errors in the order's own fields leave this function and fail the whole order; errors in a
// single line stay inside the loop.
Order read_order(const Json& payload, std::string tiers) {
  Order order;
  order.tiers = std::move(tiers);
  order.doc_type =
      smallint_code(_safe_int(member(payload, "do_type"), sage::type_doc::kFacture), "do_type");
  const Json& commande_id = member(payload, "commande_id");
  // This exact text is compared with the stored comment to find an earlier document. Changing its
  // wording would hide the documents already made, and their orders would be created again.
  if (given(commande_id)) order.commentaire = "Cmd médicale #" + to_text(commande_id);
  order.header = {{"DO_Domaine", sage::domaine::kVente},
                  {"DO_Type", order.doc_type},
                  {"DO_Tiers", order.tiers},
                  {"DO_Ref", first_code_points(to_text(member(payload, "do_ref")), kRefLength)},
                  {"DO_Commentaire", order.commentaire}};
  const std::string motif = first_code_points(to_text(member(payload, "do_motif")), kMotifLength);
  // The field is added only when there is text, so the header payload has no empty `DO_Motif`.
  if (!motif.empty()) order.header["DO_Motif"] = motif;

  const Json& lignes = member(payload, "lignes");
  // A missing list is accepted and gives a document without lines; any other value that is not a
  // list fails the order.
  if (!lignes.is_null() && !lignes.is_array()) throw BridgeError("lignes: liste attendue");
  order.sent_lines = lignes.size();
  for (const Json& line : lignes.is_array() ? lignes : Json::array()) {
    // The conversion is guarded line by line. Of three lines with one unreadable price, two are
    // kept and `sent_lines` stays 3.
    try {
      order.lines.push_back(order_line(line));
    } catch (const std::exception& error) {
      log::warning("[MEDICAL SYNC] Ligne ignorée ({}): {}", error.what(), dump_log(line));
    }
  }
  return order;
}

struct Created {
  std::string piece;
  std::int64_t lignes = 0;
};

// The document made for this order earlier. Without an order number, or
// without the comment column, an order cannot be recognised.
std::optional<Created> earlier_document(const sql::SqlAccess& db, const Order& order) {
  // The column check comes before the query, which names that column and would fail on a table
  // without it.
  if (order.commentaire.empty() || !sql::_get_docentete_cols(db)->contains("DO_Commentaire")) {
    return std::nullopt;
  }
  const Json found =
      sql::run(db, kOrderDocument,
               {sql::value("domaine", sage::domaine::kVente), sql::value("type", order.doc_type),
                sql::value("tiers", order.tiers), sql::value("commentaire", order.commentaire)});
  if (found.empty()) return std::nullopt;
  // The count comes from the lines the document has now, which can differ from the number first
  // created.
  return Created{to_text(found.front()["DO_Piece"]), read_int(found.front()["lignes"])};
}

// Header, lines and totals in one transaction: a failure leaves nothing.
Created create_document(const sql::SqlAccess& db, const Order& order, Clock::time_point now) {
  // Built outside the loop so that a new number chosen after a failed attempt is the one the next
  // attempt inserts.
  HeaderInsert header(db, order.header, now);
  for (int attempt = 1;; ++attempt) {
    // Every attempt takes its own connection, so a retry does not continue on the one whose insert
    // failed.
    sql::Connection connection = db.get_sql_connection();
    try {
      connection.execute(header.sql(), header.values());
    } catch (const std::exception& error) {
      // Only the header insert is retried. An error in a line or in the totals leaves the function
      // before the commit.
      if (header.renumber_after(error, attempt)) continue;
      throw;
    }
    // The key is read after the insert has succeeded, because a retry may have changed the piece
    // number.
    const DocumentKey key = header.key();
    for (const NewLine& line : order.lines) insert_line(connection, key, line);
    // The totals need the inserted lines, and they use the same connection because nothing is
    // committed yet.
    const DocTotals totals = recalc_doc_totals(connection, key);
    connection.commit();
    log::info("✅ Totaux recalculés pour {}: HT={} TTC={}", key.piece, totals.ht, totals.ttc);
    return Created{header.piece(), static_cast<std::int64_t>(order.lines.size())};
  }
}

Json failure(std::string_view error) { return Json{{"success", false}, {"error", error}}; }

}  // namespace

Json _w_medical_commande_sage_sync(const sql::SqlAccess& db, const std::string& /*method*/,
                                   const Json& params, Clock::time_point now) {
  const Json& payload = member(params, "payload");
  std::string tiers = trim(to_text(member(payload, "do_tiers")));
  if (tiers.empty()) return failure("do_tiers (code client Sage) requis");
  const Json& commande_id = member(payload, "commande_id");
  try {
    // The write check stands inside the `try`, so a refusal by exception becomes an ordinary
    // failure result.
    db._ensure_source_write_allowed();
    const Order order = read_order(payload, std::move(tiers));
    Json result = {{"success", true}};
    // This lookup must precede the creation. A repeated order then gets the earlier piece with
    // `existing` set to true, a key that a new document's result lacks.
    if (const auto earlier = earlier_document(db, order)) {
      log::info("[MEDICAL SYNC] Cmd #{} déjà synchronisée → Sage {}", to_text(commande_id),
                earlier->piece);
      result.update({{"sage_piece", earlier->piece},
                     {"do_type", order.doc_type},
                     {"lignes_created", earlier->lignes},
                     {"commande_id", commande_id},
                     {"existing", true}});
      return result;
    }
    const Created created = create_document(db, order, now);
    log::info("[MEDICAL SYNC] Cmd #{} → Sage {} ({}/{} lignes)", to_text(commande_id),
              created.piece, created.lignes, order.sent_lines);
    result.update({{"sage_piece", created.piece},
                   {"do_type", order.doc_type},
                   {"lignes_created", created.lignes},
                   {"commande_id", commande_id}});
    return result;
  } catch (const std::exception& error) {
    log::error("[MEDICAL SYNC] Erreur: {}", error.what());
    return failure(error.what());
  }
}

void register_medical_order_writes(RouteTables& tables) {
  tables.add_writes({
      {"medical/commandes/sage-sync",
       [](const BridgeContext& context, const std::string& method, const Json& params) {
         return _w_medical_commande_sage_sync(context.sql, method, params);
       }},
  });
}

}  // namespace bridge::writes
