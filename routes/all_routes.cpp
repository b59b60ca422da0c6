#include "routes/all_routes.hpp"

#include "fne/fne_endpoints.hpp"
#include "local_modules/gate_pulse.hpp"
#include "local_modules/local_reads.hpp"
#include "local_modules/local_sync.hpp"
#include "reads/accounting_reports.hpp"
#include "reads/dashboard.hpp"
#include "reads/document_reads.hpp"
#include "reads/margin_reports.hpp"
#include "reads/pos_reports.hpp"
#include "reads/receivables_reports.hpp"
#include "reads/reference_data.hpp"
#include "reads/sales_analytics.hpp"
#include "reads/stock_reports.hpp"
#include "reads/treasury_reports.hpp"
#include "reads/vat_statements.hpp"
#include "writes/catalog_writes.hpp"
#include "writes/document_headers.hpp"
#include "writes/document_lines.hpp"
#include "writes/document_transform.hpp"
#include "writes/expenses.hpp"
#include "writes/medical_orders.hpp"
#include "writes/vital_signs.hpp"

namespace bridge {

RouteTables build_route_tables() {
  RouteTables tables;
  // Writes, in lookup order (a prefix match takes the first route it extends).
  writes::register_document_header_writes(tables);
  writes::register_document_line_writes(tables);
  writes::register_document_transform_writes(tables);
  writes::register_catalog_writes(tables);
  writes::register_expense_writes(tables);
  writes::register_vital_sign_writes(tables);
  writes::register_medical_order_writes(tables);
  local::register_local_sync_writes(tables);
  local::register_gate_pulse(tables);
  // Reads, in the order the platform's route list gives them.
  reads::register_reference_data_reads(tables);
  reads::register_document_reads(tables);
  reads::register_stock_reads(tables);
  reads::register_accounting_reads(tables);
  reads::register_receivables_reads(tables);
  reads::register_treasury_reads(tables);
  reads::register_sales_analytics_reads(tables);
  reads::register_margin_reads(tables);
  reads::register_pos_reads(tables);
  reads::register_vat_statement_reads(tables);
  reads::register_dashboard_reads(tables);
  writes::register_expense_reads(tables);
  fne::register_fne_reads(tables);
  local::register_local_reads(tables);
  return tables;
}

}  // namespace bridge
