#pragma once

// What the sales and margin reports share: the codes of the documents they
// count and the two unit-cost rules of a sales line, as fixed fragments.
// Statements name their tables e (F_DOCENTETE), l (F_DOCLIGNE) and
// a (F_ARTICLE, outer-joined) wherever they use a cost slot.

#include "reads/report.hpp"

#include <fmt/format.h>

#include <vector>

namespace bridge::reads {

// Unit cost, short rule: the line's weighted average cost, else the
// article's purchase price, else 0.
inline constexpr std::string_view kCoutCourt =
    "CASE WHEN ISNULL(l.DL_CMUP, 0) <> 0 THEN l.DL_CMUP ELSE ISNULL(a.AR_PrixAch, 0) END";

// Unit cost, long rule: the weighted average cost, else the cost price kept
// on the line, else the article's purchase price, else 0.
inline constexpr std::string_view kCoutLong =
    "CASE WHEN ISNULL(l.DL_CMUP, 0) <> 0 THEN l.DL_CMUP"
    " WHEN ISNULL(l.DL_PrixRU, 0) <> 0 THEN l.DL_PrixRU"
    " ELSE ISNULL(a.AR_PrixAch, 0) END";

// Slots of the sales reports, then `extra`:
//   {vente}        the sales domain            {achat}          the purchase domain
//   {factures}     sales invoice types         {factures_achat} purchase invoice types
//   {devis} {commande} {facture} {avoir}       single sales types
//   {client}       CT_Type of a customer
//   {cout_court}   line cost, short rule: DL_Qte x unit cost
//   {cout_long}    line cost, long rule
//   {cout_long_ttc} the long-rule line cost including tax, in the ratio of
//                  the line's amounts (x 1 when its amount excluding tax is 0)
inline std::vector<Slot> sales_slots(std::vector<Slot> extra = {}) {
  using namespace sage;
  std::vector<Slot> slots = {
      fragment("vente", fmt::format("{}", domaine::kVente)),
      fragment("achat", fmt::format("{}", domaine::kAchat)),
      fragment("factures",
               fmt::format("{}, {}", type_doc::kFacturesVente[0], type_doc::kFacturesVente[1])),
      fragment("factures_achat",
               fmt::format("{}, {}", type_doc::kFacturesAchat[0], type_doc::kFacturesAchat[1])),
      fragment("devis", fmt::format("{}", type_doc::kDevis)),
      fragment("commande", fmt::format("{}", type_doc::kBonCommande)),
      fragment("facture", fmt::format("{}", type_doc::kFacture)),
      fragment("avoir", fmt::format("{}", type_doc::kBonAvoir)),
      fragment("client", fmt::format("{}", type_tiers::kClient)),
      fragment("cout_court", fmt::format("(l.DL_Qte * {})", kCoutCourt)),
      fragment("cout_long", fmt::format("(l.DL_Qte * {})", kCoutLong)),
      fragment("cout_long_ttc",
               fmt::format("(l.DL_Qte * {} * CASE WHEN ISNULL(l.DL_MontantHT, 0) <> 0"
                           " THEN l.DL_MontantTTC / l.DL_MontantHT ELSE 1 END)",
                           kCoutLong)),
  };
  for (Slot& slot : extra) slots.push_back(std::move(slot));
  return slots;
}

// The same with the period's {debut}, {fin} and {reference} first.
inline std::vector<Slot> sales_slots(const Period& period, std::vector<Slot> extra = {}) {
  std::vector<Slot> slots = period.slots();
  for (Slot& slot : sales_slots(std::move(extra))) slots.push_back(std::move(slot));
  return slots;
}

}  // namespace bridge::reads
