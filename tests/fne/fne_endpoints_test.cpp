// The FNE read endpoints through the dispatcher, on the stand-in.
#include "fne/fne_endpoints.hpp"
#include "fne/sage_to_fne_converter.hpp"
#include "runtime/config/client_settings.hpp"
#include "runtime/core/log.hpp"
#include "runtime/dispatch/dispatcher.hpp"
#include "tests/fne/sage_rows.hpp"

#include <gtest/gtest.h>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_future.hpp>

namespace bridge::fne {
namespace {

namespace asio = boost::asio;

class FneEndpointsTest : public ::testing::Test {
 protected:
  FneEndpointsTest() {
    log::set_stderr_enabled(false);
    const std::filesystem::path root = FNE_GOLDEN_DIR;
    test::insert_rows(db_, test::read_json(root / "common.json")["tables"]);
    for (const char* name : {"b2c_cash", "credit_note", "b2b_discounts"}) {
      test::insert_rows(db_, test::read_json(root / name / "input.json")["tables"]);
    }
    test::insert_rows(db_, Json::parse(R"({
      "P_DOSSIER": [{"D_RaisonSoc": "Velquor SA", "D_Identifiant": "CI-EMET-1"}],
      "F_DOCENTETE": [{"DO_Domaine": 0, "DO_Type": 3, "DO_Piece": "GB2C001"},
                      {"DO_Domaine": 1, "DO_Type": 16, "DO_Piece": "GACH001"}],
      "F_DOCLIGNE": [{"DO_Domaine": 0, "DO_Type": 3, "DO_Piece": "GB2C001", "DL_Ligne": 1,
                      "DL_No": 901, "AR_Ref": "RIZ25", "DL_Qte": 9}]})"));
    settings_.sql_settings = db_.config();
    register_fne_reads(tables_);
  }
  ~FneEndpointsTest() override {
    workers_.join();
    log::set_stderr_enabled(true);
  }

  Json request(const std::string& endpoint, Json params) {
    Dispatcher dispatcher(tables_, settings_, workers_);
    asio::io_context io;
    auto result = asio::co_spawn(
        io,
        dispatcher.handle_request(Json{
            {"type", "request"}, {"request_id", 1}, {"endpoint", endpoint}, {"params", params}}),
        asio::use_future);
    io.run();
    return result.get();
  }
  std::string payload_error(Json params) {
    const Json envelope = request("sage/fne_payload", std::move(params));
    return envelope.value("error", std::string("succès"));
  }

  standin::SageTestDatabase db_{{.demo_data = false}};
  ClientSettings settings_;
  RouteTables tables_;
  asio::thread_pool workers_{1};
};

TEST_F(FneEndpointsTest, PayloadTypeChecks) {
  const Json sale = {{"piece", " GB2C001 "},
                     {"invoice_type", "Sale "},
                     {"establishment", "Siège"},
                     {"point_of_sale", "Caisse"}};
  const Json ok = request("sage/fne_payload", sale);
  ASSERT_TRUE(ok["success"]) << ok.dump();
  EXPECT_EQ(ok["total"], 1);
  const Json& row = ok["items"][0];
  EXPECT_EQ(row["issuer"], Json::parse(R"({"name": "Velquor SA", "ncc": "CI-EMET-1"})"));
  EXPECT_EQ(row["meta"]["do_type"], 6);
  EXPECT_FALSE(row["payload"].contains("payment_mode_label"));

  const std::string prefix = "[sage/fne_payload] ";
  Json p = sale;
  p["invoice_type"] = "purchase";
  EXPECT_EQ(payload_error(p), prefix + "piece et invoice_type sale/refund requis");
  p = sale;
  p["piece"] = " ";
  EXPECT_EQ(payload_error(p), prefix + "piece et invoice_type sale/refund requis");
  p = sale;
  p["invoice_type"] = "refund";
  EXPECT_EQ(payload_error(p), prefix + "GB2C001: type Sage incompatible avec refund");
  p = sale;
  p["piece"] = "GACH001";  // a purchase document
  EXPECT_EQ(payload_error(p), prefix + "GACH001: type Sage incompatible avec sale");
  p = sale;
  p["do_type"] = 5;
  EXPECT_EQ(payload_error(p), prefix + "GB2C001: type Sage demandé incohérent");
  p["do_type"] = "6";
  EXPECT_EQ(payload_error(p), "succès");
  p["do_type"] = "six";
  EXPECT_NE(payload_error(p).find("six"), std::string::npos);
  p = sale;
  p["options"] = "B2B";
  EXPECT_EQ(payload_error(p), prefix + "options FNE invalides");
  p["options"] = Json{{"force_template", "b2b"}};  // customer without tax number: B2C
  EXPECT_EQ(payload_error(p), "succès");
}

TEST_F(FneEndpointsTest, EstablishmentRequiredForSalesOnly) {
  EXPECT_EQ(payload_error({{"piece", "GB2C001"}, {"invoice_type", "sale"}, {"point_of_sale", "C"}}),
            "[sage/fne_payload] Champ obligatoire manquant: establishment");
  EXPECT_EQ(payload_error({{"piece", "GB2C001"}, {"invoice_type", "sale"}}),
            "[sage/fne_payload] Champ obligatoire manquant: pointOfSale");
  EXPECT_EQ(payload_error({{"piece", "GAV001"}, {"invoice_type", "refund"}}), "succès");
  // Validation normalises the returned sale payload.
  const Json ok = request("sage/fne_payload", {{"piece", "GB2B001"},
                                               {"invoice_type", "sale"},
                                               {"establishment", "E"},
                                               {"point_of_sale", "P"},
                                               {"template", "b2b"},
                                               {"payment_method", "WAVE"}});
  ASSERT_TRUE(ok["success"]) << ok.dump();
  EXPECT_EQ(ok["items"][0]["payload"]["template"], "B2B");
  EXPECT_EQ(ok["items"][0]["payload"]["paymentMethod"], "mobile-money");
}

TEST_F(FneEndpointsTest, BlankIssuerNccFails) {
  db_.execute("UPDATE P_DOSSIER SET D_Identifiant = '  '");
  EXPECT_EQ(payload_error({{"piece", "GAV001"}, {"invoice_type", "refund"}}),
            "[sage/fne_payload] NCC émetteur Sage manquant dans P_DOSSIER");
}

TEST_F(FneEndpointsTest, DocReadsOneDocumentChosenDeterministically) {
  const Json ok = request("sage/fne_doc", {{"piece", "GB2C001"}});
  ASSERT_TRUE(ok["success"]) << ok.dump();
  const Json& doc = ok["items"][0];
  EXPECT_EQ(doc["type_doc"], 6);  // the invoice, not the delivery note of the same number
  EXPECT_EQ(doc["nom_tiers"], "Boutique Awa");
  EXPECT_EQ(doc["ncc_tiers"], "");
  EXPECT_EQ(doc["total_ht"], "30000.000000");
  ASSERT_EQ(doc["lines"].size(), 1U);  // not the delivery note's line
  EXPECT_EQ(doc["lines"][0]["reference"], "RIZ25");
  EXPECT_EQ(doc["lines"][0]["tva_taux"], "18.000000");
  EXPECT_EQ(request("sage/fne_doc", {{"piece", " GB2C001"}})["total"], 0);
  EXPECT_EQ(request("sage/fne_doc", Json::object())["total"], 0);
}

TEST_F(FneEndpointsTest, RefundAllocation) {
  const Json ok = request("sage/fne_refund_allocation",
                          Json::parse(R"({"sage_items": [{"reference": "art01", "quantity": -3}],
                                          "original_items": [{"id": "A1", "reference": "ART-01", "quantity": 10}],
                                          "already_refunded": null})"));
  EXPECT_EQ(ok["items"],
            Json::parse(R"([{"items": [{"id": "A1", "quantity": 3.0}], "errors": []}])"));
  EXPECT_EQ(request("sage/fne_refund_allocation", {{"sage_items", "x"}})["error"],
            "[sage/fne_refund_allocation] Données de rattachement avoir invalides");
}

TEST(FneConnectionString, ValuesCannotAddKeywords) {
  EXPECT_EQ(fne_connection_string(Json{{"server", "S"},
                                       {"database", "D"},
                                       {"user", "u"},
                                       {"password", "p;Database=master"},
                                       {"driver", "ODBC Driver 17 for SQL Server"}}),
            "DRIVER={ODBC Driver 17 for SQL Server};SERVER=S;DATABASE=D;UID=u;"
            "PWD={p;Database=master};Encrypt=no;TrustServerCertificate=yes;"
            "MultipleActiveResultSets=True;");
}

}  // namespace
}  // namespace bridge::fne
