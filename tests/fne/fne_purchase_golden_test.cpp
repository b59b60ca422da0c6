// Purchase-slip golden documents: each Sage purchase document of
// testing/fne_purchase_golden, loaded into the stand-in and converted by the
// converter over ODBC, must give its expected payload exactly (types and
// order). Credit-note items are read the same way.
#include "fne/fne_endpoints.hpp"
#include "fne/sage_to_fne_converter.hpp"
#include "runtime/core/log.hpp"
#include "tests/fne/sage_rows.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace bridge::fne {
namespace {

namespace fs = std::filesystem;

PurchaseRequest request_from(const Json& r) {
  PurchaseRequest request;
  for (auto [key, field] : {std::pair{"payment_method", &request.payment_method},
                            std::pair{"establishment", &request.establishment},
                            std::pair{"point_of_sale", &request.point_of_sale},
                            std::pair{"commercial_message", &request.commercial_message},
                            std::pair{"footer", &request.footer}}) {
    if (r.contains(key)) *field = r[key];
  }
  return request;
}

class FnePurchaseGolden : public ::testing::Test {
 protected:
  void SetUp() override {
    log::set_stderr_enabled(false);
    test::insert_rows(db, test::read_json(fs::path(FNE_GOLDEN_DIR) / "common.json")["tables"]);
  }
  void TearDown() override { log::set_stderr_enabled(true); }

  standin::SageTestDatabase db{{.demo_data = false}};
};

TEST_F(FnePurchaseGolden, EveryPurchaseDocumentGivesItsExpectedSlip) {
  const fs::path root = FNE_PURCHASE_GOLDEN_DIR;
  std::vector<fs::path> cases;
  for (const auto& entry : fs::directory_iterator(root)) {
    if (entry.is_directory()) cases.push_back(entry.path());
  }
  std::sort(cases.begin(), cases.end());
  ASSERT_GE(cases.size(), 3U);
  for (const fs::path& dir : cases)
    test::insert_rows(db, test::read_json(dir / "input.json")["tables"]);

  for (const fs::path& dir : cases) {
    SCOPED_TRACE(dir.filename().string());
    const Json input = test::read_json(dir / "input.json");
    SageToFneConverter converter(converter_settings(db.config()));
    const ConverterDisconnect disconnect(converter);
    converter.set_options(input["options"]);
    const std::string piece = input["tables"]["F_DOCENTETE"][0]["DO_Piece"];
    log::Capture capture;
    const std::optional<Json> payload =
        converter.convert_purchase_to_fne(piece, request_from(input["request"]));
    const Json actual = {{"payload", payload ? *payload : Json(nullptr)}};
    EXPECT_EQ(actual.dump(2), test::read_json(dir / "expected.json").dump(2));
    if (!payload) {
      EXPECT_TRUE(
          capture.contains(fmt::format("Erreur conversion bordereau {}: Document {} "
                                       "introuvable",
                                       piece, piece)));
    }
  }
}

TEST_F(FnePurchaseGolden, CreditNoteItemsComeFromTheCreditNoteOnly) {
  test::insert_rows(db, Json::parse(R"({
    "F_DOCENTETE": [{"DO_Domaine": 0, "DO_Type": 5, "DO_Piece": "GAV900", "DO_Tiers": ""},
                    {"DO_Domaine": 0, "DO_Type": 6, "DO_Piece": "GAV900", "DO_Tiers": ""}],
    "F_DOCLIGNE": [
      {"DO_Type": 5, "DL_Ligne": 1000, "DL_No": 931, "AR_Ref": " RIZ25 ", "DL_Design": "Riz retour",
       "DL_Qte": -2, "DL_PrixUnitaire": 15000, "DL_MontantHT": -30000},
      {"DO_Type": 5, "DL_Ligne": 2000, "DL_No": 932, "AR_Ref": "", "DL_Design": "Frais",
       "DL_Qte": 1, "DL_PrixUnitaire": 500, "DL_MontantHT": 500},
      {"DO_Type": 5, "DL_Ligne": 3000, "DL_No": 933, "AR_Ref": "", "DL_Design": "Note",
       "DL_Qte": 0, "DL_PrixUnitaire": 0, "DL_MontantHT": 0},
      {"DO_Type": 6, "DL_Ligne": 1000, "DL_No": 934, "AR_Ref": "HUILE", "DL_Design": "Huile",
       "DL_Qte": 3, "DL_PrixUnitaire": 4500, "DL_MontantHT": 13500}
    ]})"));
  SageToFneConverter converter(converter_settings(db.config()));
  const ConverterDisconnect disconnect(converter);
  EXPECT_EQ(converter.get_avoir_items_from_sage("GAV900").dump(),
            R"([{"reference":"RIZ25","description":"Riz retour","quantity":2.0},)"
            R"({"reference":"","description":"Frais","quantity":1.0}])");
  EXPECT_EQ(converter.get_avoir_items_from_sage("INCONNU"), Json::array());

  // A read failure reaches the caller.
  Json settings = converter_settings(db.config());
  settings["database"] = "base_absente";
  settings["server"] = "serveur_absent";
  SageToFneConverter broken(settings);
  EXPECT_THROW(broken.get_avoir_items_from_sage("GAV900"), std::exception);
}

}  // namespace
}  // namespace bridge::fne
