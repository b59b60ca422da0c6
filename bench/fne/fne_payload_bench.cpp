// Time to build, clean and validate the payload of a 500-line invoice
// through sage/fne_payload on the stand-in, split between the reads and the
// conversion. A measurement, not a test: it prints its figures.
#include "fne/fne_endpoints.hpp"
#include "fne/sage_to_fne_converter.hpp"
#include "runtime/config/client_settings.hpp"
#include "runtime/core/log.hpp"
#include "runtime/sql/sql_access.hpp"
#include "tests/fne/memory_source.hpp"
#include "tests/fne/sage_rows.hpp"

#include <chrono>
#include <cstdio>

namespace {

using namespace bridge;
using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main() {
  log::set_stderr_enabled(false);
  constexpr int kLines = 500;
  constexpr int kRuns = 5;
  standin::SageTestDatabase db({.demo_data = false});
  Json lines = Json::array();
  Json articles = Json::array();
  for (int i = 1; i <= kLines; ++i) {
    const std::string ref = "ART" + std::to_string(i % 250);  // every article twice: merges
    if (i <= 250) articles.push_back({{"AR_Ref", ref}, {"AR_Design", "Article " + ref}});
    lines.push_back({{"DL_Ligne", i * 1000},
                     {"DL_No", i},
                     {"AR_Ref", ref},
                     {"DL_Design", "Article " + ref},
                     {"DL_Qte", 2},
                     {"DL_PrixUnitaire", 1500.5},
                     {"DL_MontantHT", 3001},
                     {"DL_CodeTaxe1", "C18"},
                     {"DL_Taxe1", 18},
                     {"DL_Remise01REM_Valeur", 5},
                     {"DL_Remise01REM_Type", 1}});
  }
  fne::test::insert_rows(
      db, Json{{"P_DOSSIER", Json::array({{{"D_RaisonSoc", "X"}, {"D_Identifiant", "CI1"}}})},
               {"F_COMPTET", Json::array({{{"CT_Num", "C1"}, {"CT_Intitule", "Client"}}})},
               {"F_ARTICLE", articles},
               {"F_DOCENTETE", Json::array({{{"DO_Domaine", 0},
                                             {"DO_Type", 6},
                                             {"DO_Piece", "BENCH1"},
                                             {"DO_Tiers", "C1"},
                                             {"DO_TotalHT", 1500500}}})},
               {"F_DOCLIGNE", lines}});

  ClientSettings settings;
  settings.sql_settings = db.config();
  RouteTables tables;
  fne::register_fne_reads(tables);
  const ReadHandler* payload = nullptr;
  for (const ReadRoute& route : tables.reads()) {
    if (route.endpoint == "sage/fne_payload") payload = &route.handler;
  }
  const sql::SqlAccess access(settings);
  const BridgeContext ctx{settings, access};
  const Json params = {{"piece", "BENCH1"},
                       {"invoice_type", "sale"},
                       {"establishment", "E"},
                       {"point_of_sale", "P"}};

  double endpoint_ms = 0;
  for (int run = 0; run < kRuns; ++run) {
    const auto start = Clock::now();
    const Json rows = (*payload)(ctx, params);
    endpoint_ms += ms_since(start);
    if (run == 0) std::printf("items after merge: %zu\n", rows[0]["payload"]["items"].size());
  }

  // The same reads, alone, then the pure conversion over their results.
  fne::SageToFneConverter converter(fne::converter_settings(settings.sql_settings));
  fne::test::MemorySource memory;
  double reads_ms = 0;
  for (int run = 0; run < kRuns; ++run) {
    const auto start = Clock::now();
    memory.header = converter.get_document_header("BENCH1", 6);
    memory.client = converter.get_client_info("C1");
    memory.lines = converter.get_document_lines("BENCH1", 6);
    memory.payment = converter.get_payment_info("BENCH1");
    memory.header_infos = converter.get_document_infos_libres("BENCH1", 6);
    memory.header_text = converter.get_document_text_header("BENCH1", 6);
    memory.line_infos = converter.get_document_lines_infos_libres("BENCH1", 6);
    memory.text_lines = converter.get_text_lines_without_article("BENCH1", 6);
    converter.disconnect();
    reads_ms += ms_since(start);
  }
  fne::ConversionRequest request;
  request.invoice_type = "sale";
  request.establishment = "E";
  request.point_of_sale = "P";
  double convert_ms = 0;
  for (int run = 0; run < kRuns; ++run) {
    const auto start = Clock::now();
    (void)fne::convert_invoice_to_fne(memory, converter.options(), "BENCH1", request);
    convert_ms += ms_since(start);
  }
  std::printf("sage/fne_payload, %d lines: %.1f ms per request\n", kLines, endpoint_ms / kRuns);
  std::printf("  reads alone (own connection, 8 reads + catalogue): %.1f ms\n", reads_ms / kRuns);
  std::printf("  conversion alone (in memory): %.1f ms\n", convert_ms / kRuns);
  return 0;
}
