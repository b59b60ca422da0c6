#include "runtime/sql/period.hpp"

#include "runtime/core/values.hpp"
#include "runtime/sage/codes.hpp"

#include <fmt/format.h>

namespace bridge::sql {

namespace {

constexpr std::string_view kDateTimeMarker = "CONVERT(DATETIME, ?, 120)";

std::optional<std::string> kept_date(const Json& params, std::string_view key) {
  std::string text = trim(to_text(member(params, key)));
  if (!is_iso_date(text)) return std::nullopt;
  return text + " 00:00:00";
}

// The latest sales invoice date, or the server's now when there is none.
std::string latest_invoice_date(const SqlAccess& db) {
  static constexpr std::string_view kSql = R"(
    SELECT CONVERT(VARCHAR(19), ISNULL(MAX(DO_Date), GETDATE()), 120) AS reference
    FROM F_DOCENTETE WITH (NOLOCK)
    WHERE DO_Domaine = ? AND DO_Type IN (?, ?))";
  const Json rows = db._exec(kSql, {sage::domaine::kVente, sage::type_doc::kFacture,
                                    sage::type_doc::kFactureComptabilisee});
  return to_text(rows.at(0).at("reference"));
}

}  // namespace

bool is_iso_date(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i == 4 || i == 7) continue;
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return true;
}

std::vector<Slot> Period::slots() const {
  return {value("debut", debut, kDateTimeMarker), value("fin", fin, kDateTimeMarker),
          value("reference", reference, kDateTimeMarker)};
}

Period _date_params(const SqlAccess& db, const Json& params) {
  const auto debut = kept_date(params, "date_debut");
  const auto fin = kept_date(params, "date_fin");
  Period period;
  period.reference = fin ? *fin : latest_invoice_date(db);
  period.fin = period.reference;
  // The first of the end's month: "YYYY-MM-" is the text's own.
  period.debut = debut ? *debut : period.fin.substr(0, 8) + "01 00:00:00";
  return period;
}

std::vector<Slot> with_period(const Period& period, std::initializer_list<Slot> slots) {
  std::vector<Slot> all = period.slots();
  all.insert(all.end(), slots.begin(), slots.end());
  return all;
}

}  // namespace bridge::sql
