#include "fne/line_filter.hpp"

#include "fne/text_utils.hpp"
#include "runtime/core/log.hpp"
#include "runtime/core/values.hpp"

#include <fmt/format.h>

#include <vector>

namespace bridge::fne {

std::optional<std::string> _get_line_exclusion_reason(const Json& line) {
  const bool has_article = !trimmed_text(member(line, "AR_Ref")).empty();
  const bool has_design = !trimmed_text(member(line, "DL_Design")).empty();
  const double quantity = number_or_zero(member(line, "DL_Qte"));
  const double price = number_or_zero(member(line, "DL_PUHT"));
  const double amount = number_or_zero(member(line, "DL_MontantHT"));
  if (int_or_zero(member(line, "DL_TNomencl")) != 0) return "ligne_nomenclature";
  if (int_or_zero(member(line, "DL_NoSousTotal")) != 0) return "ligne_sous_total";
  if (!has_article && has_design && quantity == 0 && price == 0 && amount == 0) {
    return "ligne_texte";
  }
  if (!has_article && quantity == 0) return "ligne_sans_article_qte_nulle";
  if (has_article && quantity == 0) return "ligne_article_qte_nulle";
  if (has_article && price == 0 && amount == 0) return "ligne_article_montants_nuls";
  return std::nullopt;
}

Json filter_document_lines(std::string_view do_piece, const Json& rows) {
  Json kept = Json::array();
  std::vector<std::string> dropped;
  for (const Json& row : rows) {
    const auto reason = _get_line_exclusion_reason(row);
    if (!reason) {
      kept.push_back(row);
      continue;
    }
    dropped.push_back(fmt::format("DL_Ligne={} AR_Ref={} raison={}",
                                  to_text(member(row, "DL_Ligne")), to_text(member(row, "AR_Ref")),
                                  *reason));
  }
  if (!dropped.empty()) {
    const auto shown = std::min<std::size_t>(dropped.size(), 10);
    log::warning(
        "[FNE FILTER] {}: {} ligne(s) Sage exclue(s) avant conversion | {}", do_piece,
        dropped.size(),
        fmt::join(dropped.begin(), dropped.begin() + static_cast<std::ptrdiff_t>(shown), " ; "));
  }
  return kept;
}

}  // namespace bridge::fne
