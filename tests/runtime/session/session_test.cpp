// The session against the platform simulator on loopback.

#include "runtime/net/http_client.hpp"
#include "tests/runtime/session/session_fixture.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <boost/asio/post.hpp>

#include <atomic>
#include <future>
#include <memory>
#include <regex>
#include <sstream>

namespace bridge::test {
namespace {

using sim::PlatformSim;
using sim::SimOptions;

// Simulator options that accept the company and key the tests give the client. Tests for refusals
// copy this and change fields before building the simulator from it.
SimOptions known_key() {
  SimOptions o;
  o.company_id = kCompany;
  o.api_key = kKey;
  return o;
}

// Handlers the tests drive; each takes what it needs from the parameters.
RouteTables test_routes(PlatformSim* sim = nullptr) {
  // The simulator pointer is used by test/wait_heartbeats alone. A test that leaves it null must
  // not request that endpoint, as the handler dereferences it without a check.
  RouteTables routes;
  routes.add_read({"test/echo",
                   [](const BridgeContext&, const Json& params) { return Json::array({params}); }});
  routes.add_read({"test/accents", [](const BridgeContext&, const Json&) {
                     return Json::array({Json{{"nom", "Société Générale"}}});
                   }});
  routes.add_read(
      {"test/rows", [](const BridgeContext&, const Json&) {
         // The cells are chosen for what happens to them on the way out: outer spaces are trimmed,
         // "CafÃ©" is repaired to "Café", and the monostate becomes null. Values follow the order
         // of the column names.
         sql::Rows rows({"nom", "prix", "qte", "vide"});
         rows.add({std::string("  Dépôt \"central\" 😀 "), 0.1, std::int64_t{-7}, std::monostate{}});
         rows.add({std::string("CafÃ©"), 42.0, std::int64_t{1}, true});
         return ReadResult(std::move(rows));
       }});
  routes.add_read({"test/slow", [](const BridgeContext&, const Json&) {
                     // The pause gives a second request time to start early if requests ever
                     // overlapped, which would put its log line ahead of this one's response.
                     std::this_thread::sleep_for(50ms);
                     return Json::array();
                   }});
  routes.add_read({"test/mark", [](const BridgeContext&, const Json&) {
                     log::info("marque: second handler commencé");
                     return Json::array();
                   }});
  // Blocks until the platform has seen `more` heartbeats beyond those present
  // when it started: it only returns true if heartbeats leave meanwhile.
  routes.add_read({"test/wait_heartbeats", [sim](const BridgeContext&, const Json& params) {
                     // The baseline is read when the handler starts, so earlier heartbeats don't
                     // count: with 5 present and "more" at 3, it waits for 8. On a timeout it
                     // still answers, with "seen" false.
                     const auto start = sim->received_of_type("heartbeat").size();
                     const auto more = params.value("more", 2);
                     const bool seen = PlatformSim::wait_until(
                         [&] { return sim->received_of_type("heartbeat").size() >= start + more; });
                     return Json::array({Json{{"seen", seen}}});
                   }});
  return routes;
}

class SessionTest : public ::testing::Test {
 protected:
  // Runs after the test body, whose local bridge and simulator are destroyed by then, so lines
  // logged during shutdown are checked too.
  void TearDown() override {
    // Whatever a test did, the key never reached a log line.
    EXPECT_FALSE(capture_.contains(kKey)) << capture_.text();
  }
  log::Capture capture_;
};

TEST_F(SessionTest, AnswersRequestsEchoingTheIdAndEscapingNonAscii) {
  // The simulator is declared before the bridge, here and in the tests below, so that it is
  // destroyed after it and the client stops while its platform still exists.
  PlatformSim sim(known_key());
  RunningBridge bridge(sim.url(), kCompany, test_routes(), fast_timing());
  ASSERT_TRUE(PlatformSim::wait_until([&] { return sim.open_connections() == 1; }));
  // The platform can count the connection before the client marks itself connected, so the two
  // sides are awaited separately.
  EXPECT_TRUE(PlatformSim::wait_until([&] { return bridge.client().is_connected(); }));

  sim.send_request(7, "test/echo", Json{{"a", 1}});
  const auto numeric = sim.wait_response(7);
  ASSERT_TRUE(numeric);
  EXPECT_TRUE((*numeric)["request_id"].is_number_integer());
  // The echo handler wraps the params in a one-element array, hence one item and a total of 1.
  EXPECT_EQ((*numeric)["data"], (Json{{"success", true}, {"items", {{{"a", 1}}}}, {"total", 1}}));
  // The fraction is optional but has six digits when present. The whole string must match, so a
  // zone suffix such as "Z" would fail.
  static const std::regex iso(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d{6})?)");
  EXPECT_TRUE(std::regex_match((*numeric)["timestamp"].get<std::string>(), iso));

  sim.send_request("sans-params", "test/echo", Json());  // no "params" key
  const auto without = sim.wait_response("sans-params");
  ASSERT_TRUE(without);
  // Missing params reach the handler as an empty object, not as null; the echo shows which.
  EXPECT_EQ((*without)["data"]["items"], Json::array({Json::object()}));

  // With no id to wait for, the test counts responses instead: two have already arrived, so this
  // one is the third, at index 2.
  sim.send_text(R"({"type":"request","endpoint":"test/echo"})");  // no request_id
  ASSERT_TRUE(
      PlatformSim::wait_until([&] { return sim.received_of_type("response").size() == 3; }));
  EXPECT_TRUE(sim.received_of_type("response")[2].message["request_id"].is_null());

  sim.send_binary(R"({"type":"request","request_id":"bin","endpoint":"test/accents"})");
  ASSERT_TRUE(sim.wait_response("bin"));
  // The raw text is needed because parsing turns an escaped and a literal "é" into the same
  // string. This also shows that a request in a binary frame is served like a text one.
  const std::string raw = sim.received_of_type("response").back().raw;
  EXPECT_NE(raw.find(R"(Soci\u00e9t\u00e9)"), std::string::npos) << raw;
  EXPECT_TRUE(capture_.contains("📤 Réponse envoyée: 7"));
}

TEST_F(SessionTest, RowSetsLeaveInTheFrameFormOfTheirRowMaps) {
  PlatformSim sim(known_key());
  RunningBridge bridge(sim.url(), kCompany, test_routes(), fast_timing());
  ASSERT_TRUE(PlatformSim::wait_until([&] { return bridge.client().is_connected(); }));

  sim.send_request("lignes", "test/rows");
  const auto answer = sim.wait_response("lignes");
  ASSERT_TRUE(answer);
  // This comparison works on parsed values, so it proves the trimming, the repair and the null,
  // but not how the frame was written.
  EXPECT_EQ((*answer)["data"],
            (Json{{"success", true},
                  {"items",
                   {{{"nom", "Dépôt \"central\" 😀"}, {"prix", 0.1}, {"qte", -7}, {"vide", nullptr}},
                    {{"nom", "Café"}, {"prix", 42.0}, {"qte", 1}, {"vide", true}}}},
                  {"total", 2}}));
  // Byte for byte what dump_frame writes for the same message.
  const std::string raw = sim.received_of_type("response").back().raw;
  // Parsing the frame and dumping it again must give the same bytes, so any difference in spacing,
  // number format or escaping between the two writers shows up here.
  EXPECT_EQ(raw, dump_frame(parse_bounded(raw)));
  EXPECT_NE(raw.find(R"("nom":"D\u00e9p\u00f4t \"central\" \ud83d\ude00")"), std::string::npos)
      << raw;
}

TEST_F(SessionTest, RequestIdIsRepeatedExactlyAsWritten) {
  PlatformSim sim(known_key());
  RunningBridge bridge(sim.url(), kCompany, test_routes(), fast_timing());
  ASSERT_TRUE(PlatformSim::wait_until([&] { return sim.open_connections() == 1; }));
  // Beyond 64 bits the parsed value is a rounded float (1.2345678901234568e+29).
  const std::string ids[] = {"123456789012345678901234567890", "18446744073709551615", "1.50",
                             "-7"};
  // The ids go in unquoted, as JSON numbers. A parse and rewrite could round the first or turn
  // 1.50 into 1.5; 18446744073709551615 is the largest unsigned 64-bit value.
  for (const std::string& id : ids) {
    // Responses are counted rather than looked up by id, since a parsed id may no longer equal the
    // text that was sent.
    const auto before = sim.received_of_type("response").size();
    sim.send_text(R"({"type":"request","request_id":)" + id + R"(,"endpoint":"test/echo"})");
    ASSERT_TRUE(PlatformSim::wait_until(
        [&] { return sim.received_of_type("response").size() == before + 1; }));
    const std::string raw = sim.received_of_type("response").back().raw;
    // Searching backwards from position 0 can match only at the start, so a result of 0 means the
    // frame begins with this exact text, id included.
    EXPECT_EQ(
        raw.rfind(R"({"type":"response","request_id":)" + id + R"(,"data":{"success":true,)", 0),
        0U)
        << raw;
    // Logged once the frame has left, so possibly after the platform read it.
    EXPECT_TRUE(PlatformSim::wait_until([&] {
      return capture_.contains("📤 Réponse envoyée: " + id);
    })) << id;
  }
}

// Every line of bridge.log is one line of the log: a line break in a value
// from the platform is escaped, a byte that is not UTF-8 replaced.
TEST_F(SessionTest, ValuesFromThePlatformCannotForgeLogLines) {
  const TempDir dir;
  ASSERT_TRUE(log::open_file(dir.path() / "logs"));
  // The text after the line break has the shape of a genuine log line. Written unescaped, it would
  // pass the line pattern below, which is why its timestamp is also checked.
  const std::string forged = "\n2026-01-01 00:00:00,000 | SUCCESS | faux";
  {
    // The inner block destroys the bridge before the log file is closed and read, so the client
    // can't still be writing to it.
    PlatformSim sim(known_key());
    RunningBridge bridge(sim.url(), kCompany, test_routes(), fast_timing());
    ASSERT_TRUE(PlatformSim::wait_until([&] { return sim.open_connections() == 1; }));
    sim.send_request("r" + forged, "test/echo" + forged + "\r\x1b[2J");
    // Escaping applies to the log alone: the response must carry the id with its real line break.
    ASSERT_TRUE(sim.wait_response("r" + forged));
    // The parser's error text quotes the bad byte of a binary frame.
    sim.send_binary("{\"type\":\"request\",\"request_id\":\"\xFF\"}");
    // A second connection shows that the bad frame ended the first one and that the client has
    // moved past the failure.
    ASSERT_TRUE(PlatformSim::wait_until([&] { return sim.connections() == 2; }));
  }
  log::close_file();
  const std::string text = read_file(dir / "logs/bridge.log");
  // Control characters appear as visible text: the line break as a backslash and "n", the escape
  // byte as \x1b.
  EXPECT_NE(text.find("📥 Requête reçue: r\\n2026-01-01 00:00:00,000 | SUCCESS | faux → GET "
                      "test/echo\\n2026-01-01 00:00:00,000 | SUCCESS | faux\\r\\x1b[2J"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find('\xFF'), std::string::npos);
  EXPECT_NE(text.find("❌ Erreur connexion WebSocket: "), std::string::npos) << text;
  EXPECT_NE(text.find("\xEF\xBF\xBD"), std::string::npos) << text;  // U+FFFD in its place
  static const std::regex line_start(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d,\d{3} \| [A-Z]+ +\| .*)");
  std::istringstream lines(text);
  int count = 0;
  for (std::string line; std::getline(lines, line); ++count) {
    EXPECT_TRUE(std::regex_match(line, line_start)) << line;
    EXPECT_NE(line.rfind("2026-01-01 00:00:00,000", 0), 0U) << line;  // no forged line
  }
  // Without a minimum count, an empty log would pass the loop above without checking anything.
  EXPECT_GT(count, 3);
}

TEST_F(SessionTest, IgnoresAcknowledgementsAndUnknownTypes) {
  PlatformSim sim(known_key());
  RunningBridge bridge(sim.url(), kCompany, test_routes(), fast_timing());
  ASSERT_TRUE(PlatformSim::wait_until([&] { return sim.open_connections() == 1; }));
  sim.send_text(R"({"type":"heartbeat_ack"})");
  sim.send_text(R"({"type":"inconnu","request_id":"x"})");
  // Frames are read in order, so the answer to this last one proves the two before it were
  // consumed. A single response and a single connection then show that they were neither answered
  // nor treated as errors.
  sim.send_request("apres", "test/echo");
  ASSERT_TRUE(sim.wait_response("apres"));
  EXPECT_EQ(sim.received_of_type("response").size(), 1U);
  EXPECT_EQ(sim.connections(), 1);
}

TEST_F(SessionTest, ServesBackToBackRequestsOneAfterTheOther) {
  PlatformSim sim(known_key());
  RunningBridge bridge(sim.url(), kCompany, test_routes(), fast_timing());
  ASSERT_TRUE(PlatformSim::wait_until([&] { return sim.open_connections() == 1; }));
  // Both requests are sent without waiting, so the second is on its way while the first handler
  // sleeps.
  sim.send_request("r1", "test/slow");
  sim.send_request("r2", "test/mark");
  ASSERT_TRUE(sim.wait_response("r2"));
  const auto responses = sim.received_of_type("response");
  ASSERT_EQ(responses.size(), 2U);
  EXPECT_EQ(responses[0].message["request_id"], "r1");
  EXPECT_EQ(responses[1].message["request_id"], "r2");
  // The second request was read only after the first response had left.
  const std::string log = capture_.text();
  const auto sent = log.find("📤 Réponse envoyée: r1");
  const auto second = log.find("marque: second handler commencé");
  ASSERT_NE(sent, std::string::npos);
  ASSERT_NE(second, std::string::npos);
  EXPECT_LT(sent, second);
}

TEST_F(SessionTest, FirstHeartbeatAtOnceThenPeriodicAlsoDuringASlowHandler) {
  PlatformSim sim(known_key());
  {
    // With an interval of one hour, a heartbeat seen this soon must be the one sent on connecting.
    RunningBridge quiet(sim.url(), kCompany, test_routes(&sim), fast_timing());
    ASSERT_TRUE(
        PlatformSim::wait_until([&] { return !sim.received_of_type("heartbeat").empty(); }));
    const auto first = sim.received().front();
    EXPECT_EQ(first.message["type"], "heartbeat");
    EXPECT_EQ(first.message.size(), 2U);  // type and timestamp
    EXPECT_TRUE(first.message["timestamp"].is_string());
  }
  auto timing = fast_timing();
  timing.heartbeat_interval = 10ms;
  RunningBridge bridge(sim.url(), kCompany, test_routes(&sim), timing);
  // The count includes the closed connection of the first bridge, so 2 means the second bridge has
  // connected.
  ASSERT_TRUE(PlatformSim::wait_until([&] { return sim.connections() == 2; }));
  sim.send_request("lent", "test/wait_heartbeats", Json{{"more", 3}});
  const auto response = sim.wait_response("lent", 15s);
  ASSERT_TRUE(response);
  EXPECT_EQ((*response)["data"]["items"][0]["seen"], true);
}

// The loop shares its pool with the handlers: a request and a replication
// cycle both holding a thread still leave it one, even with one worker asked.
TEST_F(SessionTest, HeartbeatsLeaveWhileARequestAndAReplicationCycleHoldWorkers) {
  // Stopping does nothing here because the posted job is released through the promise below, not
  // through the task.
  struct HeldCycle : SessionTask {
    void stop() override {}
  };
  PlatformSim sim(known_key());
  // The promise, its future and the flag are declared before the bridge, so they outlive the pool
  // thread that uses them. The flag is atomic because that thread sets it while the test thread
  // polls it.
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> cycle_running{false};
  BridgeWebSocketClient::Options options;
  options.timing = fast_timing();
  options.timing.heartbeat_interval = 10ms;
  options.worker_threads = 1;
  options.replication = [&](const SessionTaskContext& context) {
    // This job occupies a pool thread until the promise is fulfilled. It holds its own copy of the
    // shared future, so the factory may return at once.
    boost::asio::post(context.workers, [released, &cycle_running] {
      cycle_running = true;
      released.wait();
    });
    return std::make_unique<HeldCycle>();
  };
  RunningBridge bridge(sim.url(), kCompany, test_routes(&sim), std::move(options));
  // Destroyed first: the client's pool is joined only once the cycle may end.
  const auto end_cycle = std::shared_ptr<void>(nullptr, [&](void*) { release.set_value(); });
  // Waiting for the flag makes sure the cycle already holds its thread before the request takes
  // another.
  ASSERT_TRUE(
      PlatformSim::wait_until([&] { return cycle_running && sim.open_connections() == 1; }));
  sim.send_request("lent", "test/wait_heartbeats", Json{{"more", 3}});
  const auto response = sim.wait_response("lent", 15s);
  ASSERT_TRUE(response);
  EXPECT_EQ((*response)["data"]["items"][0]["seen"], true);
}

TEST_F(SessionTest, FrameThatIsNotAJsonObjectEndsTheConnectionAndReconnectsAfterThePause) {
  PlatformSim sim(known_key());
  RunningBridge bridge(sim.url(), kCompany, test_routes(), fast_timing());
  // The first frame is not JSON at all; the second is valid JSON but an array. Both must end the
  // connection.
  for (const std::string frame : {"pas du json", "[1,2]"}) {
    const int before = sim.connections();
    ASSERT_TRUE(PlatformSim::wait_until([&] { return sim.open_connections() == 1; }));
    sim.send_text(frame);
    ASSERT_TRUE(PlatformSim::wait_until([&] { return sim.connections() == before + 1; })) << frame;
  }
  const std::string log = capture_.text();
  const auto failed = log.find("❌ Erreur connexion WebSocket: ");
  // Each search starts from the previous match, which checks the order: failure, then pause, then
  // a new attempt. The text says 5 seconds whatever the configured delay, here 20 ms.
  const auto pause = log.find("Reconnexion dans 5 secondes...", failed);
  ASSERT_NE(failed, std::string::npos);
  ASSERT_NE(pause, std::string::npos);
  EXPECT_NE(log.find("🔄 Connexion au VPS: ", pause), std::string::npos);
  EXPECT_NE(log.find("Connexion perdue: "), std::string::npos);
}

TEST_F(SessionTest, MalformedRequestEndsTheConnection) {
  PlatformSim sim(known_key());
  RunningBridge bridge(sim.url(), kCompany, test_routes(), fast_timing());
  ASSERT_TRUE(PlatformSim::wait_until([&] { return sim.open_connections() == 1; }));
  sim.send_text(R"({"type":"request","request_id":"x"})");  // no endpoint
  // A request without an endpoint gets no error response: the connection is dropped and opened
  // again.
  ASSERT_TRUE(PlatformSim::wait_until([&] { return sim.connections() == 2; }));
  EXPECT_TRUE(sim.received_of_type("response").empty());
}

TEST_F(SessionTest, NormalCloseReconnectsWithoutThePause) {
  PlatformSim sim(known_key());
  auto timing = fast_timing();
  timing.reconnect_delay = 1h;  // a pause would stall the test
  RunningBridge bridge(sim.url(), kCompany, test_routes(), timing);
  // Close code 1000 is a normal closure and 1001 means the peer is going away; both count as a
  // normal end.
  for (const int code : {1000, 1001}) {
    const int before = sim.connections();
    ASSERT_TRUE(PlatformSim::wait_until([&] { return sim.open_connections() == 1; }));
    sim.close_connection(code);
    ASSERT_TRUE(PlatformSim::wait_until([&] { return sim.connections() == before + 1; })) << code;
  }
  EXPECT_FALSE(capture_.contains("Reconnexion dans 5 secondes..."));
  EXPECT_FALSE(capture_.contains("❌"));
}

TEST_F(SessionTest, AbnormalCloseCodeIsAFailure) {
  PlatformSim sim(known_key());
  RunningBridge bridge(sim.url(), kCompany, test_routes(), fast_timing());
  ASSERT_TRUE(PlatformSim::wait_until([&] { return sim.open_connections() == 1; }));
  // 4000 lies in the range WebSocket leaves to applications. It is not treated as a normal end, so
  // the pause applies.
  sim.close_connection(4000);
  ASSERT_TRUE(PlatformSim::wait_until([&] { return sim.connections() == 2; }));
  EXPECT_TRUE(capture_.contains("Reconnexion dans 5 secondes..."));
}

TEST_F(SessionTest, StopEndsTheLoopDuringThePauseAndWhileConnected) {
  {
    auto timing = fast_timing();
    timing.reconnect_delay = 1h;
    // Nothing listens on port 1: every attempt fails and the loop pauses.
    RunningBridge bridge("ws://127.0.0.1:1", kCompany, test_routes(), timing);
    ASSERT_TRUE(PlatformSim::wait_until(
        [&] { return capture_.contains("Reconnexion dans 5 secondes..."); }));
    // stop() gives up after 5 seconds by default, so true here means the one-hour pause was cut
    // short.
    EXPECT_TRUE(bridge.stop());
  }
  PlatformSim sim(known_key());
  RunningBridge bridge(sim.url(), kCompany, test_routes(), fast_timing());
  ASSERT_TRUE(PlatformSim::wait_until([&] { return sim.open_connections() == 1; }));
  EXPECT_TRUE(bridge.stop());
  EXPECT_FALSE(bridge.client().is_connected());
  EXPECT_TRUE(PlatformSim::wait_until([&] { return sim.open_connections() == 0; }));
  // Still one connection in total: the loop did not reconnect after the stop.
  EXPECT_EQ(sim.connections(), 1);
}

TEST_F(SessionTest, RejectedKeyIsRegisteredOnceThenReconnectsAfterTheShortWait) {
  SimOptions options = known_key();
  options.key_accepted = false;  // accepted once registered
  PlatformSim sim(options);
  auto timing = fast_timing();
  timing.reconnect_delay = 1h;  // only the short wait lets the test go on
  RunningBridge bridge(sim.url(), kCompany, test_routes(), timing);
  ASSERT_TRUE(PlatformSim::wait_until([&] { return sim.open_connections() == 1; }));
  const auto registrations = sim.registrations();
  ASSERT_EQ(registrations.size(), 1U);
  // ws:// became http:// (the simulator answered), the company as an integer.
  EXPECT_EQ(registrations[0], (Json{{"company_id", 42}, {"api_key", kKey}}));
  EXPECT_TRUE(
      capture_.contains("⚠️ Clé API rejetée (403) — tentative d'auto-enregistrement..."));
  EXPECT_TRUE(capture_.contains("✅ Clé bridge auto-enregistrée sur le VPS"));
  EXPECT_TRUE(capture_.contains("🔄 Clé enregistrée, reconnexion immédiate..."));
}

TEST_F(SessionTest, OneRegistrationPerRunOfRejections) {
  // Both statuses count as a rejection that triggers registration. The answer with success false
  // leaves the key refused, so the client keeps being turned away.
  for (const int status : {403, 500}) {
    SimOptions options = known_key();
    options.key_accepted = false;
    options.reject_status = status;
    options.register_answer = Json{{"success", false}};
    PlatformSim sim(options);
    RunningBridge bridge(sim.url(), kCompany, test_routes(), fast_timing());
    // The first refusal triggers the registration. Waiting for four shows that the later ones did
    // not trigger another.
    ASSERT_TRUE(PlatformSim::wait_until([&] { return sim.refusals() >= 4; })) << status;
    EXPECT_EQ(sim.registrations().size(), 1U) << status;

    // A normal end of a connection re-arms the registration.
    sim.set_key_accepted(true);
    ASSERT_TRUE(PlatformSim::wait_until([&] { return sim.open_connections() == 1; }));
    const int refused = sim.refusals();
    // The key is refused again before the close, so the very next attempt is rejected. Swapping
    // the two calls could let the client reconnect first.
    sim.set_key_accepted(false);
    sim.close_connection(1000);
    // Two further refusals are awaited because the registration comes between them; after just
    // one, it might not have arrived yet.
    ASSERT_TRUE(PlatformSim::wait_until([&] { return sim.refusals() >= refused + 2; }));
    EXPECT_EQ(sim.registrations().size(), 2U) << status;
  }
}

TEST_F(SessionTest, NonNumericCompanySendsNoRegistration) {
  SimOptions options = known_key();
  options.company_id = "societe-a";
  options.key_accepted = false;
  PlatformSim sim(options);
  RunningBridge bridge(sim.url(), "societe-a", test_routes(), fast_timing());
  // The registration sends the company as an integer, which "societe-a" can't become. The client
  // warns and goes on trying to connect, hence several refusals.
  ASSERT_TRUE(PlatformSim::wait_until([&] { return sim.refusals() >= 3; }));
  EXPECT_TRUE(sim.registrations().empty());
  EXPECT_TRUE(capture_.contains("⚠️ Auto-enregistrement clé échoué: "));
}

TEST_F(SessionTest, RegistrationErrorStatusIsAWarningWithoutTheKey) {
  SimOptions options = known_key();
  options.key_accepted = false;
  options.register_status = 401;
  options.register_answer = Json{{"detail", "clé " + kKey + " inconnue"}};  // echoes the key
  PlatformSim sim(options);
  RunningBridge bridge(sim.url(), kCompany, test_routes(), fast_timing());
  // The second refusal shows that the loop survived the failed registration. The check in TearDown
  // then proves that the key echoed in the answer stayed out of the log.
  ASSERT_TRUE(PlatformSim::wait_until([&] { return sim.refusals() >= 2; }));
  ASSERT_TRUE(PlatformSim::wait_until(
      [&] { return capture_.contains("⚠️ Auto-enregistrement clé échoué: HTTP 401"); }));
  EXPECT_EQ(sim.registrations().size(), 1U);
}

TEST(RegistrationAnswer, SuccessOnlyFromAJsonObjectWithSuccessSet) {
  const auto answer = [](int status, std::string body) {
    return net::HttpResponse{status, std::move(body), "application/json"};
  };
  EXPECT_TRUE(registration_accepted(answer(200, R"({"success": true})")));
  // A success value of 0 is a plain refusal and returns false, while a body that is not a JSON
  // object throws. Status 201 is accepted like 200.
  EXPECT_FALSE(registration_accepted(answer(201, R"({"success": 0, "error": "x"})")));
  for (const char* body : {"[true]", "pas du json", ""}) {
    try {
      registration_accepted(answer(200, body));
      // Reached only when no exception was thrown, which would mean the body was wrongly accepted
      // as an answer.
      ADD_FAILURE() << body;
    } catch (const BridgeError& e) {
      EXPECT_STREQ(e.what(), "réponse d'enregistrement qui n'est pas un objet JSON") << body;
    }
  }
  try {
    // The error quotes at most 300 characters of the body, so 400 are cut to 300 after the status.
    registration_accepted(answer(403, std::string(400, 'x')));
    ADD_FAILURE();
  } catch (const BridgeError& e) {
    EXPECT_EQ(std::string(e.what()), "HTTP 403: " + std::string(300, 'x'));
  }
}

}  // namespace
}  // namespace bridge::test
