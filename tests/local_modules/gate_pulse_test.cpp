/*
 * Tests the gate pulse endpoint against a small HTTP server that runs on its own thread inside the
 * test process. Each test sets the server's next reply, sends a request through the dispatcher or
 * calls the handler directly, then checks both the returned envelope and the request lines the
 * server recorded. The fixture writes a configuration that names the server's address and port,
 * because the endpoint refuses a controller that is not configured. The reply and the recorded
 * requests are shared between the two threads under one mutex.
 */
#include "local_modules/gate_pulse.hpp"
#include "runtime/core/log.hpp"
#include "runtime/core/values.hpp"
#include "tests/local_modules/local_fixture.hpp"

#include <gtest/gtest.h>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace bridge::local {
namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using test::LocalModulesTest;

// A relay controller on loopback: records each request line and answers with
// the reply set by the test, or never answers when `hang` is set.
class FakeController {
 public:
  struct Reply {
    int status = 200;
    std::string content_type = "text/plain";
    std::string body = "OK";
    bool hang = false;
  };

  // Port 0 lets the system pick a free port, which port() reads back. The first accept is queued
  // before the thread starts, since run() returns at once when it has no work.
  FakeController() : acceptor_(io_, {asio::ip::make_address("127.0.0.1"), 0}) {
    accept();
    thread_ = std::thread([this] { io_.run(); });
  }
  // The thread must be joined before the members are destroyed, because its handlers use them.
  // stop() is needed first: the pending accept would keep run() going for ever.
  ~FakeController() {
    io_.stop();
    thread_.join();
  }

  std::uint16_t port() const { return acceptor_.local_endpoint().port(); }
  void reply(Reply reply) {
    const std::lock_guard lock(mutex_);
    reply_ = std::move(reply);
  }
  std::vector<std::string> requests() const {
    const std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  // State of one exchange. Each pending handler holds a shared_ptr to it, so the socket and
  // buffers live as long as an operation uses them.
  struct Connection {
    explicit Connection(asio::io_context& io) : socket(io) {}
    tcp::socket socket;
    asio::streambuf buffer;
    std::string response;
  };

  void accept() {
    auto connection = std::make_shared<Connection>(io_);
    // Accepting is queued again after each connection, so one controller serves the several
    // requests of a test. An accept error ends the loop.
    acceptor_.async_accept(connection->socket, [this, connection](boost::system::error_code ec) {
      if (ec) return;
      // Reading stops at the blank line that ends the headers, and a request body is not waited
      // for.
      asio::async_read_until(connection->socket, connection->buffer, "\r\n\r\n",
                             [this, connection](boost::system::error_code read_ec, std::size_t) {
                               if (!read_ec) answer(connection);
                             });
      accept();
    });
  }

  void answer(const std::shared_ptr<Connection>& connection) {
    std::istream in(&connection->buffer);
    std::string request_line;
    std::getline(in, request_line);
    // getline removes the line feed but leaves the carriage return before it, which would spoil
    // the comparison with the expected request line.
    if (!request_line.empty() && request_line.back() == '\r') request_line.pop_back();
    Reply reply;
    {
      // The request is recorded before the answer goes out, so a test that has its answer can
      // already read the request. The reply is copied, which frees the lock before any writing.
      const std::lock_guard lock(mutex_);
      requests_.push_back(request_line);
      reply = reply_;
    }
    if (reply.hang) {
      held_.push_back(connection);  // keeps the socket open until the end
      return;
    }
    // The text is stored in the connection because asio::buffer only refers to it, and the write
    // finishes after this function has returned.
    connection->response = "HTTP/1.1 " + std::to_string(reply.status) + " X\r\n" +
                           "Content-Type: " + reply.content_type + "\r\n" +
                           "Content-Length: " + std::to_string(reply.body.size()) + "\r\n" +
                           "Connection: close\r\n\r\n" + reply.body;
    asio::async_write(connection->socket, asio::buffer(connection->response),
                      [connection](boost::system::error_code, std::size_t) {
                        boost::system::error_code ignored;
                        connection->socket.shutdown(tcp::socket::shutdown_both, ignored);
                      });
  }

  asio::io_context io_;
  tcp::acceptor acceptor_;
  std::thread thread_;
  mutable std::mutex mutex_;
  Reply reply_;
  std::vector<std::string> requests_;
  std::vector<std::shared_ptr<Connection>> held_;
};

class GatePulse : public LocalModulesTest {
 protected:
  FakeController controller_;

  // The base SetUp comes first, as it creates the folder the configuration is written to. The
  // controller already listens by then, since it is a member built with the fixture, so its port
  // is known.
  void SetUp() override {
    LocalModulesTest::SetUp();
    write_bridge_config(
        {{"gates",
          {{{"nom", "Entrée"}, {"ip", "127.0.0.1"}, {"device_port", controller_.port()}}}}});
  }

  // Sends a POST through the dispatcher, with the fake controller as target unless the test names
  // another. The default ip has spaces around it on purpose: it must still match the configured
  // 127.0.0.1.
  Json pulse(Json params) {
    params["_method"] = "POST";
    if (!params.contains("ip")) params["ip"] = " 127.0.0.1 ";
    if (!params.contains("port")) params["port"] = controller_.port();
    return dispatch("local/fitness/gate_pulse", std::move(params));
  }
};

TEST_F(GatePulse, PlainTextAnswerAndTheRequestSent) {
  log::Capture capture;
  const Json envelope = pulse({{"gate_name", "Entrée"}, {"relay_pin", 2}});
  EXPECT_EQ(envelope, (Json{{"success", true},
                            {"data",
                             {{"ok", true},
                              {"gate_name", "Entrée"},
                              {"controller_ip", "127.0.0.1"},
                              {"controller_port", controller_.port()},
                              {"relay_pin", 2},
                              {"duration_ms", 3000},
                              {"protocol", "http"},
                              {"device_response", {{"raw", "OK"}}}}}}));
  // The relay number is echoed and logged, never sent.
  EXPECT_EQ(controller_.requests(),
            (std::vector<std::string>{"GET /pulse?duration=3000 HTTP/1.1"}));
  EXPECT_TRUE(capture.contains(
      "[FITNESS] Pulse gate via Wemos D1 mini (ESP8266EX): gate=Entrée ip=127.0.0.1 port=" +
      std::to_string(controller_.port()) + " relay_pin=2 duration_ms=3000"));
}

TEST_F(GatePulse, DurationIsClamped) {
  // The accepted range is 100 to 30000 ms with both ends included: 50 and -5 become 100, 30001
  // becomes 30000, and the text "1500" counts as a number. Envelope and request line must show the
  // same clamped value.
  const std::pair<Json, int> cases[] = {{50, 100},      {100, 100}, {"1500", 1500}, {30000, 30000},
                                        {30001, 30000}, {-5, 100},  {999999, 30000}};
  for (const auto& [asked, sent] : cases) {
    const Json envelope = pulse({{"duration_ms", asked}});
    EXPECT_EQ(envelope["data"]["duration_ms"], sent) << asked;
    EXPECT_EQ(controller_.requests().back(),
              "GET /pulse?duration=" + std::to_string(sent) + " HTTP/1.1");
  }
}

TEST_F(GatePulse, DeviceAnswers) {
  struct Case {
    FakeController::Reply reply;
    bool ok;
    Json device_response;
  };
  // An "ok" of false in the device's JSON lowers the result even though the HTTP status is 200; an
  // answer without "ok" counts as a success. Braces around text that does not parse fall back to
  // "raw", and an empty body gives an empty object.
  const Case cases[] = {
      {{200, "application/json", R"({"ok": false, "relay": "busy"})"},
       false,
       {{"ok", false}, {"relay", "busy"}}},
      {{200, "text/plain", R"({"ok": 1})"}, true, {{"ok", 1}}},  // braces make it JSON
      {{200, "text/plain", R"({"etat": "ouvert"})"}, true, {{"etat", "ouvert"}}},
      {{200, "text/html", "{pas du json}"}, true, {{"raw", "{pas du json}"}}},
      {{200, "text/plain", ""}, true, Json::object()},
      {{204, "text/plain", ""}, true, Json::object()},
  };
  for (const Case& c : cases) {
    controller_.reply(c.reply);
    const Json envelope = pulse(Json::object());
    EXPECT_EQ(envelope["data"]["ok"], c.ok) << c.reply.body;
    EXPECT_EQ(envelope["data"]["device_response"], c.device_response) << c.reply.body;
  }
}

TEST_F(GatePulse, RequestErrorsReachNoController) {
  struct Case {
    Json params;
    std::string error;
  };
  const std::string port = std::to_string(controller_.port());
  // Each case breaks one parameter and pulse() fills in the others. The last two are well formed
  // but name an address or a port that differs from the configured gate.
  const Case cases[] = {
      {{{"protocol", "ftp"}}, "Protocol invalide: utiliser http ou https"},
      {{{"ip", "  "}}, "Paramètre ip requis"},
      {{{"port", "quatre-vingts"}}, "quatre-vingts"},
      {{{"ip", "127.0.0.2"}}, "Contrôleur 127.0.0.2:" + port + " non configuré"},
      {{{"port", 1}}, "Contrôleur 127.0.0.1:1 non configuré"},
  };
  for (const Case& c : cases) {
    const Json envelope = pulse(c.params);
    EXPECT_EQ(envelope["success"], false) << c.params;
    EXPECT_NE(envelope["error"].get<std::string>().find(c.error), std::string::npos) << envelope;
  }
  // Without "_method" the dispatcher does not find the route at all, while the handler itself
  // throws for a method such as PUT.
  const Json get = dispatch("local/fitness/gate_pulse", {{"ip", "127.0.0.1"}});
  EXPECT_EQ(get["error"], "Endpoint inconnu: local/fitness/gate_pulse");
  EXPECT_THROW(_w_fitness_gate_pulse("PUT", {{"ip", "127.0.0.1"}}), BridgeError);
  // Checked last so that it covers all the requests above: each was refused before a connection
  // was made.
  EXPECT_TRUE(controller_.requests().empty());
}

TEST_F(GatePulse, ErrorStatusFailsTheRequest) {
  controller_.reply({500, "text/plain", "relais en défaut"});
  const Json envelope = pulse(Json::object());
  EXPECT_EQ(envelope, (Json{{"success", false}, {"error", "HTTP 500: relais en défaut"}}));
}

TEST_F(GatePulse, TimeoutAndRefusedConnectionFail) {
  controller_.reply({.hang = true});
  // The handler is called directly because the short timeout goes in through its options argument,
  // which dispatch() does not offer. The controller reads the request and then stays silent.
  PulseOptions quick;
  quick.timeout = std::chrono::milliseconds(50);
  const Json params = {{"ip", "127.0.0.1"}, {"port", controller_.port()}};
  try {
    _w_fitness_gate_pulse("POST", params, quick);
    ADD_FAILURE() << "pas d'erreur";
  } catch (const BridgeError& e) {
    EXPECT_NE(std::string(e.what()).find("délai dépassé"), std::string::npos) << e.what();
  }

  // A configured controller that is switched off.
  std::uint16_t closed_port = 0;
  {
    // Binding a probe yields a free port number, and leaving the block closes it, so a connection
    // there finds no listener.
    asio::io_context io;
    tcp::acceptor probe(io, {asio::ip::make_address("127.0.0.1"), 0});
    closed_port = probe.local_endpoint().port();
  }
  // The closed port has to be configured, otherwise the request would fail earlier with "non
  // configuré". This entry says device_ip where SetUp says ip; both are accepted.
  write_bridge_config({{"gates", {{{"device_ip", "127.0.0.1"}, {"device_port", closed_port}}}}});
  const Json refused = pulse({{"port", closed_port}});
  EXPECT_EQ(refused["success"], false);
  EXPECT_NE(refused["error"].get<std::string>().find("échouée"), std::string::npos) << refused;
}

// Brackets in a text/plain answer stay raw, as only braces make such a body JSON. The byte 0xFF is
// not valid UTF-8 and comes back as U+FFFD, the three bytes EF BF BD.
TEST(GateDeviceResponse, ContentTypeAndBytes) {
  EXPECT_EQ(device_response("application/json; charset=utf-8", "[1, 2]"), Json::array({1, 2}));
  EXPECT_EQ(device_response("text/plain", "[1, 2]"), (Json{{"raw", "[1, 2]"}}));
  EXPECT_EQ(device_response("APPLICATION/JSON", "pas du json"), (Json{{"raw", "pas du json"}}));
  EXPECT_EQ(device_response("text/plain", "ouvert \xff"), (Json{{"raw", "ouvert \xEF\xBF\xBD"}}));
}

}  // namespace
}  // namespace bridge::local
