// Golden documents: each Sage document of testing/fne_golden, loaded into the
// stand-in, read by the converter over ODBC and converted; the cleaned payload
// and the meta record must match the expected file exactly (types and order).
#include "fne/fne_endpoints.hpp"
#include "fne/payload_checks.hpp"
#include "fne/sage_to_fne_converter.hpp"
#include "runtime/core/log.hpp"
#include "tests/fne/sage_rows.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace bridge::fne {
namespace {

namespace fs = std::filesystem;

ConversionRequest request_from(const Json& r, std::int64_t do_type) {
  ConversionRequest request;
  if (r.contains("template")) request.template_code = r["template"].get<std::string>();
  request.payment_method = member(r, "payment_method");
  for (auto [key, field] : {std::pair{"establishment", &request.establishment},
                            std::pair{"point_of_sale", &request.point_of_sale},
                            std::pair{"commercial_message", &request.commercial_message},
                            std::pair{"footer", &request.footer}}) {
    if (r.contains(key)) *field = r[key];
  }
  request.is_rne = r.value("is_rne", false);
  request.rne_number = member(r, "rne_number");
  if (r.contains("foreign_currency"))
    request.foreign_currency = r["foreign_currency"].get<std::string>();
  request.invoice_type = r["invoice_type"].get<std::string>();
  request.do_type = do_type;
  return request;
}

TEST(FneGolden, EveryDocumentGivesItsExpectedPayload) {
  log::set_stderr_enabled(false);
  const fs::path root = FNE_GOLDEN_DIR;
  standin::SageTestDatabase db({.demo_data = false});
  test::insert_rows(db, test::read_json(root / "common.json")["tables"]);
  std::vector<fs::path> cases;
  for (const auto& entry : fs::directory_iterator(root)) {
    if (entry.is_directory()) cases.push_back(entry.path());
  }
  std::sort(cases.begin(), cases.end());
  ASSERT_GE(cases.size(), 5U);
  for (const fs::path& dir : cases)
    test::insert_rows(db, test::read_json(dir / "input.json")["tables"]);

  for (const fs::path& dir : cases) {
    SCOPED_TRACE(dir.filename().string());
    const Json input = test::read_json(dir / "input.json");
    const Json expected = test::read_json(dir / "expected.json");
    SageToFneConverter converter(converter_settings(db.config()));
    const ConverterDisconnect disconnect(converter);
    converter.set_options(input["options"]);
    const Json& header = input["tables"]["F_DOCENTETE"][0];
    log::Capture capture;
    auto [payload, meta] = converter.convert_invoice_to_fne(
        header["DO_Piece"], request_from(input["request"], input["request"]["do_type"]));
    const Json actual = {{"payload", _clean_payload(payload)}, {"meta", meta}};
    EXPECT_EQ(actual.dump(2), expected.dump(2));
    if (payload["invoiceType"] == "sale") {
      Json checked = actual["payload"];
      EXPECT_NO_THROW(_validate_invoice_data(checked));
    }
    // The catalogue name that is not an identifier never reaches a statement.
    EXPECT_TRUE(capture.contains(
        "Erreur lors de la lecture des colonnes dynamiques F_DOCENTETE: nom de colonne non "
        "valide ignoré: 'Date livraison'"));
  }
  log::set_stderr_enabled(true);
}

TEST(FneGolden, ExcludedLinesAreCountedInOneWarning) {
  log::set_stderr_enabled(false);
  const fs::path root = FNE_GOLDEN_DIR;
  standin::SageTestDatabase db({.demo_data = false});
  test::insert_rows(db, test::read_json(root / "common.json")["tables"]);
  test::insert_rows(db, test::read_json(root / "b2g_merge_excluded" / "input.json")["tables"]);
  SageToFneConverter converter(converter_settings(db.config()));
  log::Capture capture;
  const Json lines = converter.get_document_lines("GB2G001", 6);
  converter.disconnect();
  ASSERT_EQ(lines.size(), 3U);
  EXPECT_EQ(lines[2]["DL_Ligne"], 6000);
  EXPECT_EQ(lines[0]["DL_Qte"], "2.000000");  // the driver's exact decimal text
  EXPECT_TRUE(capture.contains(
      "[FNE FILTER] GB2G001: 3 ligne(s) Sage exclue(s) avant conversion | DL_Ligne=3000 "
      "AR_Ref=KIT raison=ligne_nomenclature ; DL_Ligne=4000 AR_Ref= raison=ligne_texte ; "
      "DL_Ligne=5000 AR_Ref= raison=ligne_sous_total"));
  log::set_stderr_enabled(true);
}

}  // namespace
}  // namespace bridge::fne
