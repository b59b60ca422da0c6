#include "writes/expenses.hpp"

#include "runtime/core/assignments.hpp"
#include "runtime/core/log.hpp"
#include "runtime/core/request_values.hpp"
#include "runtime/core/utf8.hpp"
#include "runtime/core/values.hpp"
#include "runtime/sage/codes.hpp"
#include "runtime/sql/query.hpp"
#include "runtime/sql/sql_param.hpp"
#include "writes/document_headers.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace bridge::writes {

namespace {

using sql::SqlParam;
using Assignments = bridge::Assignments<SqlParam>;

constexpr int kAmountDecimals = 6;
constexpr int kRateDecimals = 2;
constexpr std::size_t kLabelLength = 69;
constexpr std::size_t kCodeLength = 17;  // EC_RefPiece, EC_TresoPiece
constexpr int kPieceDigits = 7;
constexpr std::string_view kVatAccount = "44566";

// The payload map; absent, null or not a map counts as empty.
const Json& payload_of(const Json& params) {
  static const Json kEmpty = Json::object();
  const Json& payload = member(params, "payload");
  return payload.is_object() ? payload : kEmpty;
}

std::string text_of(const Json& payload, std::string_view key) {
  return trim(to_text(member(payload, key)));
}

// The first `count` characters (code points) of UTF-8 text.
std::string cut(std::string text, std::size_t count) {
  std::size_t at = 0;
  for (std::size_t n = 0; n < count && at < text.size(); ++n) utf8::next(text, at);
  text.resize(at);
  return text;
}

// A figure of the payload: unset values (absent, null, "", 0) give 0.
double figure(const Json& value, int decimals) {
  return is_set(value) ? round_to(read_number(value), decimals) : 0.0;
}

// The platform's payment modes as Sage's N_Reglement.
int reglement_of(const Json& mode) {
  switch (given(mode) ? read_int(mode) : 2) {
    case 0:
      return 2;
    case 1:
      return 1;
    case 3:
      return 5;
    case 4:
      return 6;
    default:
      return 0;
  }
}

// The piece a change or a deletion names: the path's identifier, else the
// first non-empty of the payload's piece keys; trimmed.
std::string piece_of(const Json& params, const Json& payload) {
  for (const Json* value : {&member(params, "_record_id"), &member(payload, "bridge_piece"),
                            &member(payload, "dep_piece"), &member(payload, "EC_Piece")}) {
    std::string piece = trim(to_text(*value));
    if (!piece.empty()) return piece;
  }
  return {};
}

// --- Account lookups (reads only) --------------------------------------------

// The first candidate that is a general account, else the lowest account that
// begins with a candidate, tried in order; nullopt when none.
std::optional<std::string> find_existing_account(const sql::SqlAccess& db,
                                                 std::vector<std::string> candidates) {
  std::vector<std::string> unique;
  for (std::string& candidate : candidates) {
    candidate = trim(candidate);
    if (!candidate.empty() && std::find(unique.begin(), unique.end(), candidate) == unique.end()) {
      unique.push_back(std::move(candidate));
    }
  }
  // clang-format off
  static constexpr std::string_view kExact = R"(
    SELECT TOP (1) LTRIM(RTRIM(CG_Num)) AS num
    FROM F_COMPTEG WITH (NOLOCK)
    WHERE LTRIM(RTRIM(CG_Num)) = ?)";
  // A prefix compared as text, so "%" or "_" in a requested account is no wildcard.
  static constexpr std::string_view kPrefix = R"(
    SELECT TOP (1) LTRIM(RTRIM(CG_Num)) AS num
    FROM F_COMPTEG WITH (NOLOCK)
    WHERE LEFT(LTRIM(CG_Num), LEN(?)) = ?
    ORDER BY CG_Num)";
  // clang-format on
  for (const std::string& candidate : unique) {
    const Json found = db._exec(kExact, {candidate});
    if (!found.empty()) return to_text(found.front()["num"]);
  }
  for (const std::string& candidate : unique) {
    const Json found = db._exec(kPrefix, {candidate, candidate});
    if (!found.empty()) return to_text(found.front()["num"]);
  }
  return std::nullopt;
}

std::string resolve_charge_account(const sql::SqlAccess& db, const std::string& requested) {
  auto account =
      find_existing_account(db, {requested, "601001", "601011", "605100", "605200", "6"});
  if (!account) throw BridgeError("Aucun compte de charge Sage disponible pour la depense");
  return *account;
}

// Cash journals (codes beginning with CA) pay from the till, the others from the bank.
std::string resolve_treso_account(const sql::SqlAccess& db, const std::string& journal) {
  const bool cash = to_upper(journal).starts_with("CA");
  auto account = cash ? find_existing_account(db, {"571000", "571", "53", "58"})
                      : find_existing_account(db, {"521001", "521", "512", "57"});
  if (!account) {
    throw BridgeError(
        fmt::format("Aucun compte de tresorerie Sage disponible pour le journal {}", journal));
  }
  return *account;
}

struct Analytic {
  std::string account;
  std::int64_t axis = 0;
  double quantity = 1.0;
};

// The analytic account as Sage knows it (exact, then by prefix), else as
// requested without axis; a given integer axis overrides the one found.
std::optional<Analytic> resolve_analytic_account(const sql::SqlAccess& db, const Json& payload) {
  const std::string requested = text_of(payload, "dep_compte_analytique");
  if (requested.empty()) return std::nullopt;
  // clang-format off
  static constexpr std::string_view kExact = R"(
    SELECT TOP (1) LTRIM(RTRIM(CA_Num)) AS num, ISNULL(N_Analytique, 0) AS axe
    FROM F_COMPTEA WITH (NOLOCK)
    WHERE LTRIM(RTRIM(CA_Num)) = ?)";
  static constexpr std::string_view kPrefix = R"(
    SELECT TOP (1) LTRIM(RTRIM(CA_Num)) AS num, ISNULL(N_Analytique, 0) AS axe
    FROM F_COMPTEA WITH (NOLOCK)
    WHERE LEFT(LTRIM(CA_Num), LEN(?)) = ?
    ORDER BY CA_Num)";
  // clang-format on
  Analytic analytic{requested};
  Json found = db._exec(kExact, {requested});
  if (found.empty()) found = db._exec(kPrefix, {requested, requested});
  if (!found.empty()) {
    analytic.account = to_text(found.front()["num"]);
    analytic.axis = read_int(found.front()["axe"]);
  }
  const Json& axis = member(payload, "dep_axe_analytique");
  if (given(axis)) {
    analytic.axis = smallint_code(_safe_int(axis, analytic.axis), "dep_axe_analytique");
  }
  const double quantity = figure(member(payload, "dep_quantite_analytique"), kAmountDecimals);
  analytic.quantity = quantity == 0.0 ? 1.0 : quantity;
  return analytic;
}

// --- Building the rows (reads only) ------------------------------------------

struct Entry {
  std::string account;
  int sens;
  double amount;
};

// Everything an expense writes except its piece and entry numbers.
struct Expense {
  std::string date;  // DATETIME text
  double ht = 0.0;
  std::string journal;
  std::string label;
  std::string reference;
  std::string category;
  int reglement = 0;
  std::vector<Entry> entries;  // charge, VAT when there is any, treasury
  std::optional<Analytic> analytic;
};

// Every lookup and conversion happens here, before anything is written.
Expense build_depense_entries(const sql::SqlAccess& db, const Json& payload,
                              Clock::time_point now) {
  Expense expense;
  const Json& date = member(payload, "dep_date");
  const auto day = given(date) ? parse_date_text(to_text(date)) : std::nullopt;
  expense.date = day ? datetime_text(*day) : datetime_text(now);

  expense.ht = figure(member(payload, "dep_montant"), kAmountDecimals);
  const double rate = figure(member(payload, "dep_tva"), kRateDecimals);
  const double vat = rate > 0 ? round_to(expense.ht * rate / 100, kAmountDecimals) : 0.0;
  // The credit is the sum of the debits written, so the piece always
  // balances; a given amount incl. VAT is still read (and must be a number).
  const double ttc = round_to(expense.ht + (vat > 0 ? vat : 0.0), kAmountDecimals);
  const Json& given_ttc = member(payload, "dep_montant_ttc");
  if (given(given_ttc)) {
    const double asked = round_to(read_number(given_ttc), kAmountDecimals);
    if (asked != ttc) {
      log::warning(
          "⚠️ Montant TTC {} différent de HT + TVA ({}): crédit de {} pour équilibrer",
          format_double(asked), format_double(ttc), format_double(ttc));
    }
  }

  const std::string charge = resolve_charge_account(db, text_of(payload, "dep_compte"));
  expense.journal = text_of(payload, "jo_num");
  if (expense.journal.empty()) expense.journal = "OD";
  expense.label = text_of(payload, "dep_libelle");
  if (expense.label.empty()) expense.label = "Dépense";
  expense.label = cut(expense.label, kLabelLength);
  expense.reference = cut(text_of(payload, "dep_reference"), kCodeLength);
  expense.category = cut(text_of(payload, "dep_categorie"), kCodeLength);
  expense.reglement = reglement_of(member(payload, "dep_mode"));
  const std::string treso = resolve_treso_account(db, expense.journal);

  expense.entries.push_back({charge, sage::sens_ecriture::kDebit, expense.ht});
  if (vat > 0)
    expense.entries.push_back({std::string(kVatAccount), sage::sens_ecriture::kDebit, vat});
  expense.entries.push_back({treso, sage::sens_ecriture::kCredit, ttc});
  expense.analytic = resolve_analytic_account(db, payload);
  return expense;
}

// --- Writing (inside the caller's transaction) -------------------------------

// clang-format off
// Read under update locks held to the commit: a second expense waits here
// for the first one's commit, then sees its piece.
const std::string kExpensePieces = fmt::format(R"(
    SELECT DISTINCT LTRIM(RTRIM(EC_Piece)) AS piece
    FROM F_ECRITUREC WITH (UPDLOCK, HOLDLOCK)
    WHERE EC_Reference = '{}')", kExpenseReference);

// Every writer that numbers entries this way waits for this one's commit.
constexpr std::string_view kNextEntryNo = R"(
    SELECT ISNULL(MAX(EC_No), 0) + 1 AS ec_no
    FROM F_ECRITUREC WITH (UPDLOCK, HOLDLOCK))";

const std::string kDeleteAnalytic = fmt::format(R"(
    DELETE FROM F_ECRITUREA
    WHERE EXISTS (
      SELECT 1 FROM F_ECRITUREC e
      WHERE e.EC_No = F_ECRITUREA.EC_No
        AND e.EC_Reference = '{}' AND LTRIM(RTRIM(e.EC_Piece)) = ?))", kExpenseReference);

const std::string kDeleteEntries = fmt::format(R"(
    DELETE FROM F_ECRITUREC
    WHERE EC_Reference = '{}' AND LTRIM(RTRIM(EC_Piece)) = ?)", kExpenseReference);
// clang-format on

// The piece of a new expense: the given one unless the bridge already has an
// expense under it, else the next free number.
std::string claim_piece(sql::Connection& connection, const std::string& given_piece) {
  std::vector<std::string> pieces;
  for (const Json& row : connection.query(kExpensePieces)) pieces.push_back(to_text(row["piece"]));
  if (given_piece.empty()) return next_depense_piece(pieces);
  // Compared as the server's collation does: blind to case.
  const std::string wanted = to_upper(given_piece);
  for (const std::string& piece : pieces) {
    if (to_upper(piece) == wanted) {
      throw BridgeError(fmt::format("La dépense {} existe déjà", given_piece));
    }
  }
  return given_piece;
}

void insert_depense_entries(sql::Connection& connection, const Expense& expense,
                            const std::string& piece) {
  const std::int64_t first = read_int(connection.query(kNextEntryNo).at(0)["ec_no"]);
  std::int64_t ec_no = first;
  for (const Entry& entry : expense.entries) {
    Assignments row;
    row.add("EC_No", ec_no++);
    row.add("JO_Num", expense.journal);
    row.add("JM_Date", expense.date, kDateTimeMarker);
    row.add("EC_Date", expense.date, kDateTimeMarker);
    row.add("EC_Piece", piece);
    row.add("EC_RefPiece", expense.reference);
    row.add("EC_TresoPiece", expense.category);
    row.add("CG_Num", entry.account);
    row.add("CT_Num", sql::SqlNull{});
    row.add("EC_Intitule", expense.label);
    row.add("N_Reglement", expense.reglement);
    row.add("EC_Sens", entry.sens);
    row.add("EC_Montant", entry.amount);
    row.add("EC_Reference", kExpenseReference);
    connection.execute(row.insert_into(sage::table::kEcritureC), row.values());
  }
  if (expense.analytic && expense.ht > 0) {
    Assignments row;
    row.add("EC_No", first);  // the charge row
    row.add("N_Analytique", expense.analytic->axis);
    row.add("EA_Ligne", 1);
    row.add("CA_Num", expense.analytic->account);
    row.add("EA_Montant", expense.ht);
    row.add("EA_Quantite", expense.analytic->quantity);
    connection.execute(row.insert_into(sage::table::kEcritureA), row.values());
  }
}

// The bridge's entries of the piece and their analytic rows; Sage's own
// entries under the same number stay.
void delete_depense_entries(sql::Connection& connection, const std::string& piece) {
  connection.execute(kDeleteAnalytic, {piece});
  connection.execute(kDeleteEntries, {piece});
}

Json create_expense(const sql::SqlAccess& db, const Json& params, const Json& payload,
                    Clock::time_point now) {
  if (text_of(payload, "dep_libelle").empty()) throw BridgeError("dep_libelle est requis");
  const std::string given_piece = piece_of(params, payload);
  const Expense expense = build_depense_entries(db, payload, now);
  sql::Connection connection = db.get_sql_connection();
  const std::string piece = claim_piece(connection, given_piece);
  insert_depense_entries(connection, expense, piece);
  connection.commit();
  return Json{{"created", piece}, {"bridge_piece", piece}};
}

// Replaced whole: a failure anywhere leaves the previous expense in place.
Json replace_expense(const sql::SqlAccess& db, const Json& params, const Json& payload,
                     Clock::time_point now) {
  const std::string piece = piece_of(params, payload);
  if (piece.empty()) throw BridgeError("bridge_piece requis pour la mise à jour");
  const Expense expense = build_depense_entries(db, payload, now);
  sql::Connection connection = db.get_sql_connection();
  delete_depense_entries(connection, piece);
  insert_depense_entries(connection, expense, piece);
  connection.commit();
  return Json{{"updated", piece}, {"bridge_piece", piece}};
}

Json delete_expense(const sql::SqlAccess& db, const Json& params, const Json& payload) {
  const std::string piece = piece_of(params, payload);
  if (piece.empty()) throw BridgeError("bridge_piece requis pour la suppression");
  sql::Connection connection = db.get_sql_connection();
  delete_depense_entries(connection, piece);
  connection.commit();
  return Json{{"deleted", piece}, {"bridge_piece", piece}};
}

}  // namespace

std::string next_depense_piece(std::span<const std::string> pieces) {
  std::optional<std::int64_t> greatest;
  std::size_t width = kPieceDigits;
  for (const std::string& piece : pieces) {
    std::string digits;
    for (const char c : piece) {
      if (c >= '0' && c <= '9') digits += c;
    }
    // A piece holds at most 13 characters: its digits fit in 64 bits.
    if (digits.empty() || digits.size() > 18) continue;
    const std::int64_t number = std::stoll(digits);
    if (!greatest || number > *greatest || (number == *greatest && digits.size() > width)) {
      width = std::max<std::size_t>(digits.size(), kPieceDigits);
      greatest = number;
    }
  }
  return fmt::format("DEP{:0>{}}", greatest ? *greatest + 1 : 1, width);
}

Json _w_depenses(const sql::SqlAccess& db, const std::string& method, const Json& params,
                 Clock::time_point now) {
  const Json& payload = payload_of(params);
  const bool write = method == "POST" || method == "PUT" || method == "DELETE";
  if (!write) throw BridgeError(fmt::format("Méthode {} non supportée pour dépenses", method));
  db._ensure_source_write_allowed();
  if (method == "POST") return create_expense(db, params, payload, now);
  if (method == "PUT") return replace_expense(db, params, payload, now);
  return delete_expense(db, params, payload);
}

Json _q_depenses(const sql::SqlAccess& db, const Json& params) {
  sql::Filter filter;
  filter.search(params, {"ISNULL(e.EC_Intitule, '')", "ISNULL(e.EC_Piece, '')",
                         "ISNULL(e.EC_RefPiece, '')", "ISNULL(e.EC_TresoPiece, '')"});
  // The database converts the dates: a text it cannot read fails the request.
  if (auto debut = text_param(params, "date_debut")) {
    filter.add("CAST(ISNULL(e.EC_Date, e.JM_Date) AS DATE) >= CAST(? AS DATE)",
               {trim(*debut).substr(0, 10)});
  }
  if (auto fin = text_param(params, "date_fin")) {
    filter.add("CAST(ISNULL(e.EC_Date, e.JM_Date) AS DATE) <= CAST(? AS DATE)",
               {trim(*fin).substr(0, 10)});
  }
  if (auto categorie = text_param(params, "categorie")) {
    filter.add("ISNULL(e.EC_TresoPiece, '') LIKE ?", {"%" + *categorie + "%"});
  }
  // The analytic rows are summed up per entry before the join, so an entry
  // imputed on several axes still counts its amount once.
  // clang-format off
  static const std::string kSql = fmt::format(R"(
    SELECT TOP ({{limit}})
      ROW_NUMBER() OVER (ORDER BY MAX(ISNULL(e.EC_Date, e.JM_Date)) DESC, e.EC_Piece DESC)
                                                            AS dep_no,
      CONVERT(VARCHAR(10), MAX(ISNULL(e.EC_Date, e.JM_Date)), 23) AS dep_date,
      e.EC_Piece                                            AS bridge_piece,
      ISNULL(MAX(e.EC_Intitule), '')                        AS dep_libelle,
      MAX(NULLIF(e.EC_TresoPiece, ''))                      AS dep_categorie,
      MAX(CASE WHEN e.CG_Num LIKE '6%' THEN e.CG_Num END)   AS dep_compte,
      MAX(NULLIF(e.EC_RefPiece, ''))                        AS dep_reference,
      MAX(a.CA_Num)                                         AS dep_compte_analytique,
      MAX(a.N_Analytique)                                   AS dep_axe_analytique,
      MAX(a.EA_Quantite)                                    AS dep_quantite_analytique,
      SUM(CASE WHEN e.EC_Sens = 0 AND e.CG_Num LIKE '6%' THEN e.EC_Montant ELSE 0 END)
                                                            AS dep_montant,
      SUM(CASE WHEN e.EC_Sens = 0 AND e.CG_Num LIKE '445%' THEN e.EC_Montant ELSE 0 END)
                                                            AS dep_tva,
      MAX(CASE WHEN e.EC_Sens = 1 THEN e.EC_Montant END)    AS dep_montant_ttc,
      MAX(e.JO_Num)                                         AS jo_num,
      CAST(1 AS BIT)                                        AS dep_valide
    FROM F_ECRITUREC e WITH (NOLOCK)
    LEFT JOIN (
      SELECT ea.EC_No, MAX(ea.CA_Num) AS CA_Num, MAX(ea.N_Analytique) AS N_Analytique,
             MAX(ea.EA_Quantite) AS EA_Quantite
      FROM F_ECRITUREA ea WITH (NOLOCK)
      INNER JOIN F_ECRITUREC ec WITH (NOLOCK) ON ec.EC_No = ea.EC_No
      WHERE ec.EC_Reference = '{0}'
      GROUP BY ea.EC_No
    ) a ON a.EC_No = e.EC_No
    WHERE e.EC_Reference = '{0}' AND {{conditions}}
    GROUP BY e.EC_Piece
    ORDER BY MAX(ISNULL(e.EC_Date, e.JM_Date)) DESC, e.EC_Piece DESC)", kExpenseReference);
  // clang-format on
  return sql::run(db, kSql,
                  {sql::value("limit", _top(params)), filter.as_conditions("conditions")});
}

void register_expense_writes(RouteTables& tables) {
  tables.add_writes({
      {"sage/depenses",
       [](const BridgeContext& context, const std::string& method, const Json& params) {
         return _w_depenses(context.sql, method, params);
       }},
  });
}

void register_expense_reads(RouteTables& tables) {
  tables.add_reads({{"sage/depenses", _q_depenses}});
}

}  // namespace bridge::writes
