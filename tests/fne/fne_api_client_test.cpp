// The FNE client against the fake FNE service over real HTTPS on loopback:
// answers and their error classes, retries, no resend once a request left,
// certificate checks, records with the key masked, and the error-log rows.
#include "fne/fne_api_client.hpp"
#include "fne/fne_answers.hpp"
#include "fne/fne_errors.hpp"
#include "runtime/core/log.hpp"
#include "testing/fne_service/fake_fne_service.hpp"
#include "testing/fne_service/recording_store.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <memory>
#include <thread>

namespace bridge::fne {
namespace {

using namespace std::chrono_literals;
using fnesim::FakeFneService;
using fnesim::ScriptedAnswer;
using fnesim::ServeMode;

constexpr const char* kKey = "cle-secrete-fne-4242";
constexpr const char* kSign = "/external/invoices/sign";

Json invoice() {
  return Json{{"do_piece", "FA00012"},
              {"invoiceType", "sale"},
              {"paymentMethod", "CASH"},
              {"payment_mode_label", "ESPECES"},
              {"template", "b2c"},
              {"clientCompanyName", "Boutique Awa"},
              {"clientPhone", "0708091011"},
              {"clientEmail", "awa@exemple.ci"},
              {"pointOfSale", "Caisse 1"},
              {"establishment", "Siège"},
              {"items", Json::array({Json{{"taxes", {"TVA"}},
                                          {"reference", "RIZ25"},
                                          {"description", "Riz"},
                                          {"quantity", 2},
                                          {"amount", 15000},
                                          {"discount", 0},
                                          {"measurementUnit", "Sac"},
                                          {"all_taxes", Json::array()}}})}};
}

const std::string kSigned =
    R"({"ncc":"CI123","reference":"FNE-2025-1","token":"tok-1","balance_sticker":41,)"
    R"("invoice":{"id":"inv-1"}})";

// A loopback port nobody listens on.
unsigned short closed_port() {
  boost::asio::io_context io;
  boost::asio::ip::tcp::acceptor acceptor(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
  return acceptor.local_endpoint().port();
}

class FneClientTest : public ::testing::Test {
 protected:
  void SetUp() override { log::set_stderr_enabled(false); }
  void TearDown() override { log::set_stderr_enabled(true); }

  void start(ServeMode mode = ServeMode::Https) {
    service = std::make_unique<FakeFneService>(dir.path(), mode);
  }

  FneClientOptions options(std::chrono::milliseconds timeout = 2000ms) {
    FneClientOptions o;
    o.timeout = timeout;
    // Short read timeouts must not turn a slow handshake on a loaded machine into a retry.
    o.connect_timeout = 10000ms;
    o.probe_timeout = timeout;
    if (service) o.tls.extra_ca_file = service->ca_file();
    o.sleeper = [this](std::chrono::milliseconds wait) { waits.push_back(wait); };
    o.error_log = [this] { return &journal; };
    return o;
  }

  std::unique_ptr<FneApiClient> client(FneClientOptions o, std::string base = "") {
    return std::make_unique<FneApiClient>(kKey, base.empty() ? service->base_url() : base, store,
                                          std::move(o));
  }

  test::TempDir dir;
  std::unique_ptr<FakeFneService> service;
  fnesim::RecordingFneStore store;
  FneErrorLog journal{dir / "journal" / "fne_data.db"};
  std::vector<std::chrono::milliseconds> waits;
};

TEST_F(FneClientTest, CertificationSendsTheCleanedPayloadAndReusesOneConnection) {
  start();
  service->script(kSign, {ScriptedAnswer::json(200, kSigned)});
  auto fne = client(options());
  log::Capture capture;
  const Json first = fne->sign_invoice(invoice(), 7);
  const Json second = fne->sign_invoice(invoice(), 8);

  ASSERT_EQ(first["success"], true) << first.dump();
  EXPECT_EQ(first["reference"], "FNE-2025-1");
  EXPECT_EQ(first["token"], "tok-1");
  EXPECT_EQ(first["ncc"], "CI123");
  EXPECT_EQ(first["invoice"], Json({{"id", "inv-1"}}));
  EXPECT_EQ(second["success"], true);
  EXPECT_EQ(store.stickers(), std::vector<Json>({41, 41}));
  EXPECT_EQ(service->connections(), 1);
  EXPECT_EQ(fne->connections_opened(), 1);

  const auto requests = service->requests();
  ASSERT_EQ(requests.size(), 2U);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].target, kSign);
  EXPECT_EQ(requests[0].headers.at("authorization"), std::string("Bearer ") + kKey);
  EXPECT_EQ(requests[0].headers.at("content-type"), "application/json");
  EXPECT_EQ(requests[0].headers.at("accept"), "application/json");
  const Json sent = Json::parse(requests[0].body);
  EXPECT_FALSE(sent.contains("do_piece"));
  EXPECT_FALSE(sent.contains("payment_mode_label"));
  EXPECT_FALSE(sent["items"][0].contains("all_taxes"));
  EXPECT_EQ(sent["template"], "B2C");
  EXPECT_EQ(sent["paymentMethod"], "cash");

  const auto calls = store.api_calls();
  ASSERT_EQ(calls.size(), 2U);
  EXPECT_EQ(calls[0]["action"], "sign");
  EXPECT_EQ(calls[0]["endpoint"], service->base_url() + kSign);
  EXPECT_EQ(calls[0]["http_method"], "POST");
  EXPECT_EQ(calls[0]["request_headers"]["Authorization"], kMaskedAuthorization);
  EXPECT_EQ(calls[0]["response_status"], 200);
  EXPECT_EQ(calls[0]["response_body"]["reference"], "FNE-2025-1");
  EXPECT_TRUE(calls[0]["error"].is_null());
  EXPECT_TRUE(calls[0]["certification_id"].is_null());
  for (const Json& call : calls) EXPECT_EQ(call.dump().find(kKey), std::string::npos);
  EXPECT_TRUE(store.updates().empty());
  EXPECT_FALSE(capture.contains(kKey));
}

TEST_F(FneClientTest, AConnectionTheServiceClosedIsReopenedBeforeSending) {
  start();
  ScriptedAnswer announced = ScriptedAnswer::json(200, kSigned);
  announced.close_after = true;
  ScriptedAnswer silent = ScriptedAnswer::json(200, kSigned);
  silent.close_silently = true;
  service->script(kSign, {announced, silent, ScriptedAnswer::json(200, kSigned)});
  auto fne = client(options());
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(fne->sign_invoice(invoice(), i)["success"], true);
    std::this_thread::sleep_for(100ms);  // lets the closing reach this side
  }
  EXPECT_EQ(service->requests().size(), 3U);
  EXPECT_EQ(service->connections(), 3);
  EXPECT_EQ(fne->connections_opened(), 3);
}

struct Rejection {
  const char* name;
  ScriptedAnswer answer;
  int status;
  std::string error;
  Json details;  // null: the response context
};

TEST_F(FneClientTest, EachRejectionIsClassifiedOnceAndNeverRetried) {
  start();
  const Rejection cases[] = {
      {"400 JSON", ScriptedAnswer::json(400, R"({"message":"NCC inconnu","error":"E12"})"), 400,
       "Validation DGI échouée: NCC inconnu", "E12"},
      {"400 texte", ScriptedAnswer::text(400, "champ manquant"), 400,
       "Validation DGI échouée: champ manquant", nullptr},
      {"401 JSON", ScriptedAnswer::json(401, R"({"message":"Clé refusée"})"), 401,
       "Erreur d'authentification: Clé refusée", ""},
      {"401 vide", ScriptedAnswer::text(401, ""), 401, "Erreur d'authentification: Erreur HTTP 401",
       nullptr},
      {"500 JSON", ScriptedAnswer::json(500, R"({"message":"Erreur inconnue","error":"x"})"), 500,
       "Serveur DGI indisponible (500): x", "x"},
      {"500 texte", ScriptedAnswer::text(500, "panne"), 500,
       R"(Serveur DGI indisponible (500): panne | {"url":)", nullptr},
      {"503 JSON", ScriptedAnswer::json(503, R"({"message":"Maintenance","details":{"r":1}})"), 503,
       "Maintenance", Json{{"r", 1}}},
      {"302", ScriptedAnswer::redirect("https://ailleurs.example/sign"), 302, "Erreur HTTP 302",
       nullptr},
      {"200 HTML", ScriptedAnswer::html_portal(), 200, "Réponse API non JSON", nullptr},
  };
  auto fne = client(options());
  std::size_t sent = 0;
  for (const Rejection& c : cases) {
    SCOPED_TRACE(c.name);
    service->script(kSign, {c.answer});
    const Json result = fne->sign_invoice(invoice());
    EXPECT_EQ(result["success"], false);
    EXPECT_EQ(result["status_code"], c.status);
    EXPECT_EQ(result["error"].get<std::string>().rfind(c.error, 0), 0U) << result["error"];
    if (c.details.is_null()) {
      EXPECT_EQ(result["details"]["url"], service->base_url() + kSign);
      EXPECT_EQ(result["details"]["status_code"], c.status);
    } else {
      EXPECT_EQ(result["details"], c.details);
    }
    EXPECT_EQ(service->requests().size(), ++sent) << "une seule tentative, aucune redirection";
  }
  EXPECT_TRUE(waits.empty());

  // The kind of error raised inside the request machinery.
  const auto kind_of = [&](const ScriptedAnswer& answer) -> std::string {
    service->script(kSign, {answer});
    try {
      fne->_make_request("POST", kSign, Json::object());
    } catch (const FneAuthError&) {
      return "auth";
    } catch (const FneValidationError&) {
      return "validation";
    } catch (const FneServerError&) {
      return "server";
    } catch (const FneApiError&) {
      return "api";
    }
    return "none";
  };
  EXPECT_EQ(kind_of(ScriptedAnswer::json(401, "{}")), "auth");
  EXPECT_EQ(kind_of(ScriptedAnswer::json(400, "{}")), "validation");
  EXPECT_EQ(kind_of(ScriptedAnswer::text(500, "")), "server");
  EXPECT_EQ(kind_of(ScriptedAnswer::json(404, "{}")), "api");
}

TEST_F(FneClientTest, AnAnswerWithoutReferenceOrTokenCertifiesNothing) {
  start();
  service->script(kSign, {ScriptedAnswer::json(200, R"({"reference":"FNE-1","token":""})")});
  const Json result = client(options())->sign_invoice(invoice(), 3);
  EXPECT_EQ(result["success"], false);
  EXPECT_EQ(result["status_code"], 200);
  EXPECT_NE(result["error"].get<std::string>().find("sans jeton"), std::string::npos);
  EXPECT_TRUE(store.stickers().empty());
  ASSERT_EQ(journal.get_errors().size(), 1U);
}

TEST_F(FneClientTest, FailuresBeforeSendingAreRetriedWithGrowingWaits) {
  const std::string base = "https://127.0.0.1:" + std::to_string(closed_port());
  FneClientOptions o = options();
  auto fne = client(o, base);
  const Json status = fne->get_invoice_status("FNE-1");
  EXPECT_EQ(status["success"], false);
  EXPECT_EQ(status["error"], "Erreur de connexion au serveur FNE");
  EXPECT_EQ(waits, (std::vector<std::chrono::milliseconds>{1000ms, 2000ms}));

  waits.clear();
  const Json signed_result = fne->sign_invoice(invoice(), 5);
  EXPECT_EQ(signed_result["status_code"], 0);
  EXPECT_EQ(signed_result["error"], "Erreur de connexion au serveur FNE");
  EXPECT_EQ(waits, (std::vector<std::chrono::milliseconds>{1000ms, 2000ms}));
  const auto calls = store.api_calls();
  ASSERT_EQ(calls.size(), 6U);
  EXPECT_EQ(calls[5]["error"], "Erreur de connexion au serveur FNE");
  EXPECT_FALSE(calls[5].contains("response_status"));
  // Three attempts update the record; the failed operation makes one journal entry.
  EXPECT_EQ(store.updates().size(), 4U);
  EXPECT_EQ(journal.get_errors().size(), 1U);
}

TEST_F(FneClientTest, ASentCertificationIsNeverSentAgain) {
  start();
  struct Case {
    const char* name;
    ScriptedAnswer answer;
    std::string cause;
  };
  const Case cases[] = {
      {"jamais de réponse", ScriptedAnswer::never_answer(), "Timeout après 0.2s"},
      {"coupure en plein corps", ScriptedAnswer::close_mid_body(kSigned),
       "Erreur de connexion au serveur FNE"},
      {"goutte à goutte", ScriptedAnswer::slow_drip(kSigned, 20ms), "Timeout après 0.2s"},
  };
  auto fne = client(options(200ms));
  std::size_t sent = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    service->script(kSign, {c.answer, ScriptedAnswer::json(200, kSigned)});
    const Json result = fne->sign_invoice(invoice(), 9);
    EXPECT_EQ(result["success"], false);
    EXPECT_EQ(result["status_code"], 0);
    EXPECT_EQ(result["error"].get<std::string>().rfind("État inconnu: " + c.cause, 0), 0U)
        << result["error"];
    EXPECT_EQ(result["details"]["error"], "unknown_state");
    EXPECT_EQ(service->requests().size(), ++sent);
  }
  EXPECT_TRUE(waits.empty());
}

TEST_F(FneClientTest, AStatusReadIsRetriedAfterATimeoutAndReadsADripWithinItsTime) {
  start();
  service->script("/external/invoices/FNE-1",
                  {ScriptedAnswer::never_answer(), ScriptedAnswer::never_answer(),
                   ScriptedAnswer::slow_drip(R"({"invoice":{"id":1}})", 5ms)});
  const Json result = client(options(500ms))->get_invoice_status("FNE-1");
  ASSERT_EQ(result["success"], true) << result.dump();
  EXPECT_EQ(result["invoice"], Json({{"id", 1}}));
  EXPECT_EQ(service->requests().size(), 3U);
  EXPECT_EQ(waits, (std::vector<std::chrono::milliseconds>{1000ms, 2000ms}));
}

TEST_F(FneClientTest, TheKeyNeverLeavesOverAnUnverifiedOrPlainConnection) {
  start(ServeMode::HttpsWrongHost);
  const Json probe = client(options())->test_connection();
  EXPECT_EQ(probe["success"], false);
  EXPECT_NE(probe["message"].get<std::string>().find("certificat du serveur refusé"),
            std::string::npos)
      << probe["message"];
  FneClientOptions untrusted = options();
  untrusted.tls.extra_ca_file.reset();
  const Json refused = client(untrusted)->sign_invoice(invoice());
  EXPECT_EQ(refused["success"], false);
  EXPECT_NE(refused["error"].get<std::string>().find("Erreur requête:"), std::string::npos);
  EXPECT_TRUE(service->requests().empty());

  start(ServeMode::Http);
  service->script(kSign, {ScriptedAnswer::json(200, kSigned)});
  const Json plain = client(options())->sign_invoice(invoice());
  EXPECT_EQ(plain["success"], false);
  EXPECT_NE(plain["error"].get<std::string>().find("https"), std::string::npos);
  EXPECT_TRUE(service->requests().empty());
  FneClientOptions gateway = options();
  gateway.allow_http = true;
  EXPECT_EQ(client(gateway)->sign_invoice(invoice())["success"], true);
}

TEST_F(FneClientTest, ARejectionWritesOneJournalEntryAndEndsTheRecordWithItsMessage) {
  start();
  service->script(kSign, {ScriptedAnswer::json(400, R"({"message":"NCC inconnu","error":"E12"})")});
  auto fne = client(options());
  fne->sign_invoice(invoice(), 7);

  const auto updates = store.updates();
  ASSERT_FALSE(updates.empty());
  EXPECT_EQ(updates.back().cert_id, 7);
  EXPECT_EQ(updates.back().fields["status"], "error");
  EXPECT_EQ(updates.back().fields["error_message"], "Validation DGI échouée: NCC inconnu");
  EXPECT_EQ(updates.back().fields["response_json"],
            Json({{"details", "E12"}, {"status_code", 400}}));
  EXPECT_EQ(updates.back().fields["request_json"]["do_piece"], "FA00012");
  // The exchange is recorded once without and once with the certification id.
  const auto calls = store.api_calls();
  ASSERT_EQ(calls.size(), 2U);
  EXPECT_TRUE(calls[0]["certification_id"].is_null());
  EXPECT_EQ(calls[1]["certification_id"], 7);
  EXPECT_EQ(calls[1]["response_body"]["error"], "E12");

  const Json rows = journal.get_errors();
  ASSERT_EQ(rows.size(), 1U);
  EXPECT_EQ(rows[0]["error_type"], "api");
  EXPECT_EQ(rows[0]["error_level"], "error");
  EXPECT_EQ(rows[0]["error_message"], "Validation DGI échouée: NCC inconnu");
  EXPECT_EQ(rows[0]["do_piece"], "FA00012");
  EXPECT_EQ(rows[0]["invoice_type"], "sale");
  EXPECT_EQ(rows[0]["stage"], "api_call");
  EXPECT_EQ(rows[0]["user_action"], "fne_api_client");
  EXPECT_EQ(rows[0]["certification_id"], 7);
  EXPECT_EQ(Json::parse(rows[0]["error_details"].get<std::string>())["details"], "E12");
  EXPECT_EQ(Json::parse(rows[0]["context_data"].get<std::string>())["payload"]["do_piece"],
            "FA00012");
  EXPECT_EQ(rows.dump().find(kKey), std::string::npos);

  // Without a certification id nothing is written to the record or the journal.
  fne->sign_invoice(invoice());
  EXPECT_EQ(store.updates().size(), updates.size());
  EXPECT_EQ(journal.get_errors().size(), 1U);
}

TEST_F(FneClientTest, LocalValidationFailsWithoutSending) {
  start();
  Json bad = invoice();
  bad["items"][0]["discount"] = 100;
  const Json result = client(options())->sign_invoice(bad, 2);
  EXPECT_EQ(result["status_code"], 400);
  EXPECT_EQ(result["error"], "Item 1: remise hors bornes");
  EXPECT_TRUE(service->requests().empty());
  EXPECT_EQ(journal.get_errors().size(), 1U);
}

TEST_F(FneClientTest, RefundSendsItsAllocationUnderAnEncodedIdentifier) {
  start();
  service->script("/external/invoices/inv%201%2Fa/refund",
                  {ScriptedAnswer::json(201, R"({"reference":"AV-1","token":"t","ncc":"N"})")});
  auto fne = client(options());
  const Json items = Json::array({Json{{"id", "it-1"}, {"quantity", 2}}});
  const Json result = fne->refund_invoice("inv 1/a", items, 4, "Retour client");
  ASSERT_EQ(result["success"], true) << result.dump();
  EXPECT_EQ(result["reference"], "AV-1");
  EXPECT_FALSE(result.contains("invoice"));
  const auto requests = service->requests();
  ASSERT_EQ(requests.size(), 1U);
  EXPECT_EQ(Json::parse(requests[0].body),
            Json({{"items", items}, {"commercialMessage", "Retour client"}}));

  for (const std::string& id : std::vector<std::string>{"..", "a/../b", "./x", "a\nb", ""}) {
    SCOPED_TRACE(id);
    const Json refused = fne->refund_invoice(id, items, 4);
    EXPECT_EQ(refused["success"], false);
    EXPECT_EQ(refused["status_code"], 400);
  }
  EXPECT_FALSE(fne->get_invoice_status("../../admin")["success"]);
  EXPECT_EQ(service->requests().size(), 1U);
}

TEST_F(FneClientTest, TheConnectionTestReadsTheProbeAnswer) {
  start();
  auto fne = client(options());
  const std::string probe = service->base_url() + kSign;
  service->script(kSign, {ScriptedAnswer::json(200, "{}")});
  Json result = fne->test_connection();
  EXPECT_EQ(result["success"], true);
  EXPECT_EQ(result["message"], "Connexion HTTP reussie");
  EXPECT_EQ(result["probe_url"], probe);

  service->script(kSign, {ScriptedAnswer::html_portal()});
  result = fne->test_connection();
  EXPECT_EQ(result["success"], false);
  EXPECT_EQ(result["message"], result["diagnostic"]);
  EXPECT_EQ(result["message"].get<std::string>().rfind("L'URL FNE renvoie une page HTML", 0), 0U);

  service->script(kSign, {ScriptedAnswer::json(401, "{}")});
  EXPECT_EQ(fne->test_connection()["message"], "API Key invalide ou non autorisee");

  service->script(kSign, {ScriptedAnswer::json(418, "{}")});
  EXPECT_EQ(fne->test_connection()["message"],
            "Serveur joignable mais endpoint de test invalide ou indisponible (HTTP 418)");

  // A gateway under /ws answers its GET probe with a JSON 404.
  result = client(options(), service->base_url() + "/ws/")->test_connection();
  EXPECT_EQ(result["success"], true) << result.dump();
  EXPECT_EQ(result["probe_url"], service->base_url() + "/ws/external/invoices/sign");
  EXPECT_EQ(result["message"],
            "Base API joignable. L'endpoint de certification semble reserve au POST.");
  EXPECT_TRUE(store.api_calls().empty());
}

TEST_F(FneClientTest, StoreFailuresNeverChangeTheOutcome) {
  start();
  service->script(kSign, {ScriptedAnswer::json(200, kSigned)});
  store.set_failing(true);
  log::Capture capture;
  EXPECT_EQ(client(options())->sign_invoice(invoice(), 1)["success"], true);
  EXPECT_TRUE(capture.contains("Erreur logging API: magasin indisponible"));
  EXPECT_TRUE(capture.contains("Erreur update_balance_sticker: magasin indisponible"));
}

TEST(FneAnswers, AnyBytesGiveAReading) {
  const std::string deep(100000, '[');
  const std::string bad_utf8 = "\xff\xfe r\xc3";
  EXPECT_EQ(read_api_answer(200, "", deep, "u", "e")["message"], "Réponse API non JSON");
  EXPECT_EQ(read_api_answer(200, "", "[1,2]", "u", "e")["result"], Json::array({1, 2}));
  const Json broken = read_api_answer(500, "text/plain", bad_utf8, "u", "e");
  EXPECT_EQ(broken["error_class"], "server");
  EXPECT_NO_THROW(dump_log(broken));
  EXPECT_EQ(read_api_answer(400, "", R"({"message":{"code":7}})", "u", "e")["message"],
            R"(Validation DGI échouée: {"code":7})");
  EXPECT_FALSE(read_probe_answer("https://h", "https://h/p", 200, "", "<HTML>")["success"]);
  EXPECT_THROW(read_certification_result(Json::array(), 200, true), FneApiError);
  EXPECT_EQ(_extract_response_payload(bad_utf8)["text"], bad_utf8);
}

TEST(FneClientUrls, BaseAndProbeUrls) {
  EXPECT_EQ(FneApiClient::normalize_base_url("  https://fne.example/api//  "),
            "https://fne.example/api");
  EXPECT_EQ(FneApiClient::normalize_base_url("   "), "");
  EXPECT_EQ(FneApiClient::_build_endpoint_probe_url("https://h/ws/external/invoices"),
            "https://h/ws/external/invoices/sign");
  EXPECT_EQ(FneApiClient::_build_endpoint_probe_url("https://h/external/invoices/sign/"),
            "https://h/external/invoices/sign");
  EXPECT_EQ(FneApiClient::_build_endpoint_probe_url("https://h/ws"),
            "https://h/ws/external/invoices/sign");
  EXPECT_EQ(path_segment("FNE-2025_1.a~"), "FNE-2025_1.a~");
  EXPECT_EQ(path_segment("é%"), "%C3%A9%25");
}

TEST(FneClientStore, BalanceStickerComesFromTheStoreConfiguration) {
  fnesim::RecordingFneStore store;
  FneClientOptions o;
  o.error_log = nullptr;
  FneApiClient fne(kKey, "https://fne.example", store, o);
  EXPECT_EQ(fne.get_balance_sticker(), 0);
  store.set_config(Json::object());
  EXPECT_EQ(fne.get_balance_sticker(), 0);
  store.set_config(Json{{"balance_sticker", 12}});
  EXPECT_EQ(fne.get_balance_sticker(), 12);
}

}  // namespace
}  // namespace bridge::fne
