#include "reads/open_documents.hpp"

#include "runtime/sage/codes.hpp"

#include <fmt/format.h>

namespace bridge::reads {

namespace {

std::string invoice_types(const std::array<int, 2>& types) {
  return fmt::format("{}, {}", types[0], types[1]);
}

// Sage's empty date read as no date: otherwise an invoice without due date
// would be some 46,000 days late.
std::string due_date() {
  return fmt::format("NULLIF(d.DO_DateLivr, CONVERT(DATETIME, '{}', 120))", sage::kDateVide);
}

std::string invoices_table() {
  // clang-format off
  return fmt::format(R"((
      SELECT
        d.DO_Domaine, d.DO_Type, d.DO_Piece, d.DO_Tiers, d.DO_Date, d.DO_Statut, d.DO_TotalTTC,
        {due}                                              AS echeance,
        ISNULL(r.regle, 0)                                 AS regle,
        d.DO_TotalTTC - ISNULL(r.regle, 0)                 AS ouvert,
        DATEDIFF(DAY, d.DO_Date, GETDATE())                AS age,
        DATEDIFF(DAY, {due}, GETDATE())                    AS retard,
        CASE WHEN DATEDIFF(DAY, d.DO_Date, GETDATE()) <= 30 THEN 1
             WHEN DATEDIFF(DAY, d.DO_Date, GETDATE()) <= 60 THEN 2
             WHEN DATEDIFF(DAY, d.DO_Date, GETDATE()) <= 90 THEN 3
             ELSE 4 END                                    AS tranche
      FROM F_DOCENTETE d WITH (NOLOCK)
      LEFT JOIN (SELECT rc.DO_Piece, SUM(rc.RC_Montant) AS regle
                 FROM F_REGLECH rc WITH (NOLOCK)
                 GROUP BY rc.DO_Piece) r ON r.DO_Piece = d.DO_Piece
      WHERE d.DO_Type IN ({ventes}, {achats})))",
      fmt::arg("due", due_date()),
      fmt::arg("ventes", invoice_types(sage::type_doc::kFacturesVente)),
      fmt::arg("achats", invoice_types(sage::type_doc::kFacturesAchat)));
  // clang-format on
}

}  // namespace

Slot code(std::string_view name, int value) { return fragment(name, fmt::format("{}", value)); }

std::vector<Slot> report_slots(std::initializer_list<Slot> extra) {
  static const std::string invoices = invoices_table();
  std::vector<Slot> slots = {
      code("client", sage::type_tiers::kClient),
      code("fournisseur", sage::type_tiers::kFournisseur),
      code("vente", sage::domaine::kVente),
      code("achat", sage::domaine::kAchat),
      fragment("factures_vente", invoice_types(sage::type_doc::kFacturesVente)),
      fragment("factures_achat", invoice_types(sage::type_doc::kFacturesAchat)),
      code("debit", sage::sens_ecriture::kDebit),
      code("credit", sage::sens_ecriture::kCredit),
      fragment("factures", invoices),
  };
  slots.insert(slots.end(), extra.begin(), extra.end());
  return slots;
}

Slot mode_label(std::string_view name, std::string_view column) {
  return fragment(name, fmt::format(R"(CASE {} WHEN 1 THEN N'Virement' WHEN 2 THEN N'Chèque'
       WHEN 3 THEN N'Traite' WHEN 4 THEN N'CB' ELSE N'Espèces' END)",
                                    column));
}

}  // namespace bridge::reads
