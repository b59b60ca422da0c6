#pragma once

// What the receivables, treasury and till reports share: Sage codes as fixed
// statement fragments, the invoices with their settled and open amounts, ages
// and days late, and the payment mode labels.

#include "reads/report.hpp"

#include <initializer_list>
#include <string_view>
#include <vector>

namespace bridge::reads {

// A Sage code written into the statement as a fixed number.
Slot code(std::string_view name, int value);

// The code slots every report of these groups may use, then `extra`:
// {client}, {fournisseur} (CT_Type); {vente}, {achat} (DO_Domaine);
// {factures_vente}, {factures_achat} (DO_Type lists for IN); {debit},
// {credit} (EC_Sens); {factures}, the derived table of invoices below.
std::vector<Slot> report_slots(std::initializer_list<Slot> extra = {});

// "{factures}" is a derived table of the sales and purchase invoices (DO_Type
// 6, 7, 16, 17, any domain), one row per header, counted to the server's now:
//   DO_Domaine, DO_Type, DO_Piece, DO_Tiers, DO_Date, DO_Statut, DO_TotalTTC;
//   echeance  DO_DateLivr, null when Sage's empty date (1900-01-01) is stored;
//   regle     the settled amount: RC_Montant of every allocation carrying the
//             piece number, whatever document type it names; 0 when none;
//   ouvert    DO_TotalTTC - regle;
//   age       day boundaries from DO_Date to now;
//   retard    day boundaries from the due date to now, null without one;
//   tranche   the ageing bucket of age: 1 up to 30 days (a future date
//             included), 2 for 31 to 60, 3 for 61 to 90, 4 beyond.
// An invoice is open when ouvert > 0.01.

// The short payment mode labels (1 "Virement", 2 "Chèque", 3 "Traite",
// 4 "CB", else "Espèces") of `column`, as a CASE expression.
Slot mode_label(std::string_view name, std::string_view column);

}  // namespace bridge::reads
