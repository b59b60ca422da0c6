/*
 * Sends whole requests through the dispatcher and checks both the envelope that comes back and
 * what the handler was given. The fixture owns the route tables, the settings and a worker pool; a
 * test registers fake handlers, runs a request on its own io_context, then looks at the recorded
 * calls. Handlers run on pool threads, so what they record is read once the loop has ended.
 * Ordinary failures are expected as error envelopes, whereas malformed messages are expected to
 * escape as exceptions.
 */
#include "runtime/dispatch/dispatcher.hpp"

#include "runtime/core/log.hpp"

#include <gtest/gtest.h>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_future.hpp>

#include <atomic>
#include <chrono>
#include <cmath>
#include <future>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace bridge {
namespace {

namespace asio = boost::asio;

// What a fake handler saw.
struct Call {
  // The path the handler was registered under, not the endpoint asked for, so prefix matches and
  // rewritten paths can be told apart.
  std::string route;
  std::string method;  // empty for reads
  Json params;
};

class DispatcherTest : public ::testing::Test {
 protected:
  // The stderr switch outlives the fixture, which is why the destructor turns it back on for
  // whatever runs next.
  DispatcherTest() { log::set_stderr_enabled(false); }
  ~DispatcherTest() override {
    // Members are destroyed in reverse order, so calls_ goes before workers_. Joining here makes
    // sure no handler is still writing to calls_ when that happens.
    workers_.join();
    log::set_stderr_enabled(true);
  }

  // A read route answering `rows` and recording its call.
  void read(const std::string& route, Json rows = Json::array({Json{{"a", 1}}})) {
    // The route and rows are captured by value because the handler outlives this call; `this` is
    // needed to reach calls_.
    tables_.add_read({route, [this, route, rows](const BridgeContext&, const Json& params) {
                        calls_.push_back({route, "", params});
                        return rows;
                      }});
  }
  // A write route answering {"route": route} and recording its call.
  void write(const std::string& route) {
    tables_.add_write(
        {route, [this, route](const BridgeContext&, const std::string& method, const Json& params) {
           calls_.push_back({route, method, params});
           return Json{{"route", route}};
         }});
  }

  // Runs one request to completion on a fresh loop; rethrows what escapes.
  Json run(Json message) {
    // A new dispatcher for each request, so changes a test makes to tables_ or settings_ between
    // two requests take effect.
    Dispatcher dispatcher(tables_, settings_, workers_);
    asio::io_context io;
    // Nothing runs yet: the coroutine starts inside io.run(). With use_future, an exception that
    // leaves it is stored in the future instead of being thrown out of run().
    auto result =
        asio::co_spawn(io, dispatcher.handle_request(std::move(message)), asio::use_future);
    // Returns once the loop has no work left, which includes the wait for the pool. The get()
    // below therefore does not block; it yields the envelope or rethrows.
    io.run();
    return result.get();
  }

  Json request(const std::string& endpoint, Json params = Json::object()) {
    // The fixed id 7 shows up in the log line that the path rewriting test looks for.
    return run(
        Json{{"type", "request"}, {"request_id", 7}, {"endpoint", endpoint}, {"params", params}});
  }
  Json request(const std::string& endpoint, const char* method, Json params = Json::object()) {
    // The method travels inside params rather than beside the endpoint, and replaces a "_method"
    // the caller may already have put there.
    params["_method"] = method;
    return request(endpoint, std::move(params));
  }

  // Tests compare this with the whole envelope, so an extra key in an error answer fails them too.
  static Json failure(const std::string& text) { return Json{{"success", false}, {"error", text}}; }

  RouteTables tables_;
  ClientSettings settings_;
  asio::thread_pool workers_{2};
  std::vector<Call> calls_;  // written on a pool thread, read after the loop ends
};

// The same path is registered as a read and as a write, so the method alone decides which handler
// runs. A missing method, "get" and "PATCH" all end up at the read, while "Put" reaches the write
// as "PUT".
TEST_F(DispatcherTest, MethodIsUpperCasedAndOnlyPostPutDeleteWrite) {
  read("x/ep");
  write("x/ep");
  const struct {
    Json params;
    std::string method;  // what the write handler sees; empty for a read
  } cases[] = {
      {Json::object(), ""},          {{{"_method", "get"}}, ""},
      {{{"_method", "PATCH"}}, ""},  {{{"_method", "post"}}, "POST"},
      {{{"_method", "Put"}}, "PUT"}, {{{"_method", "delete"}}, "DELETE"},
  };
  for (const auto& c : cases) {
    // The fixture collects calls across requests; without clearing, the size check below would
    // fail from the second case on.
    calls_.clear();
    const Json envelope = request("x/ep", c.params);
    ASSERT_EQ(calls_.size(), 1U) << c.params;
    EXPECT_EQ(calls_[0].method, c.method) << c.params;
    // Writes answer under "data" and reads do not, so the envelope confirms the choice
    // independently of the recorded call.
    EXPECT_EQ(envelope.contains("data"), !c.method.empty()) << envelope;
  }
}

// The text between "sage/documents/" and the final verb moves into piece_source, and the endpoint
// becomes a fixed route. The plain document write is registered as well: if the rewriting were
// skipped, its prefix would match and the wrong route would be recorded.
TEST_F(DispatcherTest, TransformAndDuplicatePathsAreRewritten) {
  write("sage/documents");
  write("sage/document_transform");
  write("sage/document_duplicate");
  const struct {
    std::string endpoint;
    std::string route;
    // Inner slashes are kept, so "A/B" stays one piece; with nothing between prefix and suffix the
    // piece is an empty string, not an absent key.
    std::string piece;
  } cases[] = {
      {"sage/documents/FA00012/transform", "sage/document_transform", "FA00012"},
      {"sage/documents/BL 7/duplicate", "sage/document_duplicate", "BL 7"},
      {"sage/documents/A/B/transform", "sage/document_transform", "A/B"},
      // Prefix and suffix share the slash, or meet with nothing between.
      {"sage/documents/transform", "sage/document_transform", ""},
      {"sage/documents//transform", "sage/document_transform", ""},
      {"sage/documents/duplicate", "sage/document_duplicate", ""},
  };
  for (const auto& c : cases) {
    calls_.clear();
    // A new capture for each case, so a line logged for an earlier case with the same route cannot
    // satisfy this one.
    log::Capture log;
    EXPECT_EQ(request(c.endpoint, "post"),
              (Json{{"success", true}, {"data", {{"route", c.route}}}}))
        << c.endpoint;
    ASSERT_EQ(calls_.size(), 1U) << c.endpoint;
    EXPECT_EQ(calls_[0].route, c.route);
    EXPECT_EQ(calls_[0].params["piece_source"], c.piece) << c.endpoint;
    // The rewritten path is matched exactly, so no remainder is left over to become a record id.
    EXPECT_FALSE(calls_[0].params.contains("_record_id")) << c.endpoint;
    // The request is logged after rewriting: the line carries the new route and the upper-cased
    // method, not the endpoint as received.
    EXPECT_TRUE(log.contains("INFO: 📥 Requête reçue: 7 → POST " + c.route)) << log.text();
  }

  // Not a transformation path: the document write with its record id.
  calls_.clear();
  // The prefix fits but the path ends in "/x", so it goes through the ordinary prefix lookup and
  // everything after "sage/documents/" becomes the record id.
  request("sage/documents/transform/x", "POST");
  ASSERT_EQ(calls_.size(), 1U);
  EXPECT_EQ(calls_[0].route, "sage/documents");
  EXPECT_EQ(calls_[0].params["_record_id"], "transform/x");
  EXPECT_FALSE(calls_[0].params.contains("piece_source"));

  // The rewriting applies to reads too, which have no such route.
  EXPECT_EQ(request("sage/documents/FA1/transform"),
            failure("Endpoint inconnu: sage/document_transform"));
}

// An endpoint without a handler reveals the order of the two checks: it gets the "unsupported"
// error in the default mode, but the read-only refusal once the mode is "replica".
TEST_F(DispatcherTest, ReadOnlyGateComesBeforeTheLookup) {
  write("sage/clients");
  write("local/sync/transit/dossiers");
  write("medical/vitaux/push");
  const std::string unsupported =
      "Écriture non supportée pour sage/nulle_part (méthode DELETE). Ajouter un write_handler "
      "dans bridge_websocket_client._get_write_handler.";
  EXPECT_EQ(request("sage/nulle_part", "delete"), failure(unsupported));

  settings_.bridge_source_mode = "replica";
  EXPECT_EQ(request("sage/nulle_part", "delete"),
            failure("Bridge en mode replica_source lecture seule: écriture refusée pour "
                    "sage/nulle_part."));
  // This route does have a handler, yet the write is refused, and the message names the full
  // endpoint including the record id.
  EXPECT_EQ(request("sage/clients/C1", "PUT"),
            failure("Bridge en mode replica_source lecture seule: écriture refusée pour "
                    "sage/clients/C1."));
  // A refusal must happen before the handler is called, not merely replace its answer.
  EXPECT_TRUE(calls_.empty());

  // The local/ and medical/ writes used here pass the gate even in replica mode, unlike the sage/
  // ones above.
  EXPECT_EQ(request("local/sync/transit/dossiers", "POST")["success"], true);
  EXPECT_EQ(request("medical/vitaux/push", "POST")["success"], true);
  ASSERT_EQ(calls_.size(), 2U);

  // Reads are not gated.
  read("sage/clients");
  EXPECT_EQ(request("sage/clients")["success"], true);

  // The mode is still "replica"; this flag alone lifts the refusal for the same request that
  // failed earlier.
  settings_.allow_source_writes_on_replica = true;
  EXPECT_EQ(request("sage/clients/C1", "PUT")["success"], true);
}

// An exact match wins; otherwise a route matches when the endpoint continues with a slash, as
// "sage/clients/C001" does for "sage/clients". "sage/clientsX" has no slash at that point and
// finds nothing, and neither does "medical/vitaux", which is shorter than its routes.
TEST_F(DispatcherTest, WriteLookupIsExactThenPrefixWithRecordId) {
  write("medical/vitaux/push");
  // Registered after "medical/vitaux/push", which is also the start of this path, so the case for
  // it would catch a lookup that compared bare prefixes.
  write("medical/vitaux/push-batch");
  write("sage/clients");
  write("sage/fournisseurs");
  const struct {
    std::string endpoint;
    std::string route;  // empty: no handler
    // Null and "" differ: "sage/clients/" sets an empty record id, while "sage/clients" sets none
    // at all.
    Json record_id;     // null: not set
  } cases[] = {
      {"sage/clients", "sage/clients", nullptr},
      {"sage/clients/C001", "sage/clients", "C001"},
      {"sage/clients/C001/contacts/2", "sage/clients", "C001/contacts/2"},
      {"sage/clients/", "sage/clients", ""},
      {"sage/fournisseurs/F 9", "sage/fournisseurs", "F 9"},
      {"medical/vitaux/push-batch", "medical/vitaux/push-batch", nullptr},
      {"medical/vitaux/push", "medical/vitaux/push", nullptr},
      // A prefix route outside the record bases takes no record id.
      {"medical/vitaux/push/3", "medical/vitaux/push", nullptr},
      {"sage/clientsX", "", nullptr},
      {"medical/vitaux", "", nullptr},
  };
  for (const auto& c : cases) {
    calls_.clear();
    const Json envelope = request(c.endpoint, "PUT");
    if (c.route.empty()) {
      EXPECT_TRUE(calls_.empty()) << c.endpoint;
      EXPECT_EQ(envelope["success"], false);
      continue;
    }
    ASSERT_EQ(calls_.size(), 1U) << c.endpoint;
    EXPECT_EQ(calls_[0].route, c.route) << c.endpoint;
    EXPECT_EQ(calls_[0].params.contains("_record_id"), !c.record_id.is_null()) << c.endpoint;
    if (!c.record_id.is_null()) {
      EXPECT_EQ(calls_[0].params["_record_id"], c.record_id);
    }
  }
  Dispatcher dispatcher(tables_, settings_, workers_);
  // Reads and writes are looked up separately: the write registered under this path does not make
  // the read lookup succeed.
  EXPECT_EQ(dispatcher._get_handler("sage/clients"), nullptr);
  EXPECT_NE(dispatcher._get_write_handler("sage/clients/x"), nullptr);
}

// Both routes are prefixes of "sage/a/b/c", and the one registered first wins, not the longest. A
// more specific route therefore has to be registered ahead of the general one to be reached this
// way.
TEST_F(DispatcherTest, PrefixLookupTakesTheFirstRouteInTableOrder) {
  write("sage/a");
  write("sage/a/b");
  request("sage/a/b/c", "POST");
  ASSERT_EQ(calls_.size(), 1U);
  EXPECT_EQ(calls_[0].route, "sage/a");
}

TEST_F(DispatcherTest, EnvelopesKeepTheirKeyOrderAndHandlerResults) {
  read("x/rows", Json::array({Json{{"b", 1}, {"a", "é"}}, Json{{"b", 2}, {"a", nullptr}}}));
  read("x/none", Json::array());
  // A read may return an object instead of rows. It is passed on whole under "items", and the
  // total is its number of keys: one here, three for x/map3. An "error" key inside it does not
  // turn the envelope into a failure.
  read("x/map", Json{{"error", "File not found: /x"}});
  read("x/map3", Json{{"content_b64", "QQ=="}, {"ext", "png"}, {"path", "/a"}});
  // The outer "success" says that the handler returned, not what it returned: a result that
  // reports its own failure is still wrapped in "data" under success true.
  tables_.add_write({"local/sync/x", [](const BridgeContext&, const std::string&, const Json&) {
                       return Json{{"success", false}, {"error", "DB absente: /d"}, {"synced", 0}};
                     }});

  EXPECT_EQ(dump_frame(request("x/rows")),
            R"({"success":true,"items":[{"b":1,"a":"\u00e9"},{"b":2,"a":null}],"total":2})");
  EXPECT_EQ(dump_frame(request("x/none")), R"({"success":true,"items":[],"total":0})");
  EXPECT_EQ(dump_frame(request("x/map")),
            R"({"success":true,"items":{"error":"File not found: /x"},"total":1})");
  EXPECT_EQ(request("x/map3")["total"], 3);

  log::Capture log;
  EXPECT_EQ(dump_frame(request("local/sync/x", "POST")),
            R"({"success":true,"data":{"success":false,"error":"DB absente: /d","synced":0}})");
  EXPECT_TRUE(log.contains(
      R"(SUCCESS: ✅ Write OK: POST local/sync/x → {"success":false,"error":"DB absente: /d","synced":0})"))
      << log.text();
  request("x/rows");
  EXPECT_TRUE(log.contains("SUCCESS: ✅ x/rows → 2 lignes")) << log.text();
}

// A handler can return a row set instead of Json. handle_request turns it into a Json envelope and
// respond gives a reply that writes its own text; both must produce the same frame.
TEST_F(DispatcherTest, RowSetsGiveTheSameEnvelopeAndItsFrameText) {
  tables_.add_read({"x/set", [](const BridgeContext&, const Json&) {
                      sql::Rows rows({"b", "a"});
                      // The spaces around "é" are expected to be gone from the output, and the
                      // monostate cell in the next row to become null.
                      rows.add({std::int64_t{1}, std::string(" é ")});
                      rows.add({2.5, std::monostate{}});
                      return ReadResult(std::move(rows));
                    }});
  const std::string expected =
      R"({"success":true,"items":[{"b":1,"a":"\u00e9"},{"b":2.5,"a":null}],"total":2})";
  EXPECT_EQ(dump_frame(request("x/set")), expected);

  Dispatcher dispatcher(tables_, settings_, workers_);
  asio::io_context io;
  auto reply = asio::co_spawn(
      io, dispatcher.respond(Json{{"type", "request"}, {"endpoint", "x/set"}}), asio::use_future);
  io.run();
  // Starting with a bracket proves that write appends to the string and keeps what is already
  // there.
  std::string frame = "[";
  reply.get().write(frame);
  EXPECT_EQ(frame, "[" + expected);
}

// Read failures are prefixed with the endpoint in brackets, whereas write failures carry the bare
// message. Both come back as envelopes, so nothing escapes from the request.
TEST_F(DispatcherTest, HandlerFailuresBecomeErrorEnvelopes) {
  tables_.add_read({"x/fail", [](const BridgeContext&, const Json&) -> Json {
                      throw BridgeError("Table introuvable: F_ARTICLE");
                    }});
  // An int is not a std::exception and has no message, so the envelope falls back to a fixed text.
  tables_.add_read({"x/odd", [](const BridgeContext&, const Json&) -> Json { throw 42; }});
  tables_.add_write({"x/fail", [](const BridgeContext&, const std::string&, const Json&) -> Json {
                       throw std::runtime_error("Article introuvable");
                     }});
  read("x/ok");

  log::Capture log;
  EXPECT_EQ(request("x/fail"), failure("[x/fail] Table introuvable: F_ARTICLE"));
  EXPECT_TRUE(log.contains("ERROR: ❌ SQL ERROR [x/fail]: Table introuvable: F_ARTICLE"));
  // The log also names the exception's type, which the client's envelope leaves out.
  EXPECT_TRUE(log.contains("bridge::BridgeError")) << log.text();

  EXPECT_EQ(request("x/fail", "POST"), failure("Article introuvable"));
  EXPECT_TRUE(log.contains("INFO: [WRITE ERROR] POST x/fail → Article introuvable"));

  EXPECT_EQ(request("x/odd"), failure("[x/odd] erreur inconnue"));

  // Nothing of a failure lingers into the next request.
  EXPECT_EQ(request("x/ok")["success"], true);
}

// JSON has no notation for NaN or infinity, so such a result is turned into a handler failure. The
// values sit in a nested array, directly in a row and in a nested object, so a check of the top
// level alone would not pass.
TEST_F(DispatcherTest, NonFiniteNumbersInAResultFailTheHandler) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  read("x/nan", Json::array({Json{{"v", Json::array({1.5, nan})}}}));
  read("x/inf", Json::array({Json{{"v", -inf}}}));
  tables_.add_write({"x/w", [inf](const BridgeContext&, const std::string&, const Json&) {
                       return Json{{"deep", {{"v", inf}}}};
                     }});
  const std::string text = "résultat invalide: valeur numérique non finie (NaN ou infini)";
  EXPECT_EQ(request("x/nan"), failure("[x/nan] " + text));
  EXPECT_EQ(request("x/inf"), failure("[x/inf] " + text));
  EXPECT_EQ(request("x/w", "POST"), failure(text));
}

// The total of a document list comes from the count handler, here 1250 against two returned rows,
// so that a limited page can still report the full number.
TEST_F(DispatcherTest, DocumentListTotalComesFromTheCount) {
  const Json rows = Json::array({Json{{"DO_Piece", "FA1"}}, Json{{"DO_Piece", "FA2"}}});
  std::vector<Json> counted;
  CountHandler count = [&counted](const BridgeContext&, const Json& params) -> std::int64_t {
    counted.push_back(params);
    return 1250;
  };
  // Starts from empty tables each time, because registering the same endpoint again would throw.
  const auto documents = [&](const CountHandler& current) {
    tables_ = RouteTables();
    tables_.add_read(
        {"sage/documents", [rows](const BridgeContext&, const Json&) { return rows; }, current});
    read("sage/documents_bis", Json::array({Json{{"DO_Piece", "FA1"}}}));
    write("sage/documents");
  };
  documents(count);

  const Json envelope = request("sage/documents", Json{{"limit", 2}});
  EXPECT_EQ(envelope["total"], 1250);
  EXPECT_EQ(envelope["items"].size(), 2U);
  ASSERT_EQ(counted.size(), 1U);
  // The count receives the request's own params, including the limit.
  EXPECT_EQ(counted[0]["limit"], 2);

  EXPECT_EQ(request("sage/documents_bis")["total"], 1);
  request("sage/documents", "POST");
  // Still one: neither the similarly named read nor the write to the same path triggered the
  // count.
  EXPECT_EQ(counted.size(), 1U);

  // A failing count does not fail the read: the total falls back to the two rows returned, and a
  // warning is logged.
  documents([](const BridgeContext&, const Json&) -> std::int64_t {
    throw BridgeError("Timeout expiré");
  });
  log::Capture log;
  EXPECT_EQ(request("sage/documents")["total"], 2);
  EXPECT_TRUE(log.contains("WARNING: Comptage des documents indisponible: Timeout expiré"));

  // Without a count the row count stands.
  documents(CountHandler());
  EXPECT_EQ(request("sage/documents")["total"], 2);
}

TEST(RouteTables, AnEndpointRegisteredTwiceIsRefused) {
  RouteTables tables;
  const auto rows = [](const BridgeContext&, const Json&) { return Json::array(); };
  const auto result = [](const BridgeContext&, const std::string&, const Json&) {
    return Json::object();
  };
  tables.add_reads({{"x/a", rows}, {"x/b", rows}});
  tables.add_writes({{"x/a", result}});  // a read and a write may share a path
  // Caught by hand because the message matters as well as the type: it has to name both the table
  // and the path.
  try {
    tables.add_reads({{"x/c", rows}, {"x/a", rows}});
    ADD_FAILURE() << "doublon accepté";
  } catch (const BridgeError& error) {
    EXPECT_STREQ(error.what(), "Route enregistrée deux fois dans la table des lectures: x/a");
  }
  EXPECT_THROW(tables.add_write({"x/a", result}), BridgeError);
  ASSERT_EQ(tables.reads().size(), 3U);  // x/c went in before the duplicate
  EXPECT_EQ(tables.writes().size(), 1U);
}

// Each message has one defect: endpoint missing or not a string, params neither an object nor
// null, "_method" not a string, or no object at the top. These throw out of handle_request instead
// of giving an error envelope.
TEST_F(DispatcherTest, MalformedMessagesEndTheConnection) {
  read("x/ep");
  const Json malformed[] = {
      Json{{"type", "request"}, {"request_id", 1}},
      Json{{"type", "request"}, {"endpoint", 12}},
      Json{{"type", "request"}, {"endpoint", nullptr}},
      Json{{"type", "request"}, {"endpoint", "x/ep"}, {"params", Json::array()}},
      Json{{"type", "request"}, {"endpoint", "x/ep"}, {"params", "a=1"}},
      Json{{"type", "request"}, {"endpoint", "x/ep"}, {"params", {{"_method", 1}}}},
      Json{{"type", "request"}, {"endpoint", "x/ep"}, {"params", {{"_method", nullptr}}}},
      Json::array({"x/ep"}),
  };
  for (const Json& message : malformed) {
    EXPECT_THROW(run(message), MalformedRequest) << message;
  }
  EXPECT_TRUE(calls_.empty());

  // Absent and null params are an empty map.
  EXPECT_EQ(run(Json{{"type", "request"}, {"endpoint", "x/ep"}})["success"], true);
  EXPECT_EQ(run(Json{{"type", "request"}, {"endpoint", "x/ep"}, {"params", nullptr}})["success"],
            true);
  ASSERT_EQ(calls_.size(), 2U);
  // The second call is the one sent with null params; the handler still receives an object.
  EXPECT_EQ(calls_[1].params, Json::object());
}

// Notes the thread the request resumes on once its handler is done.
asio::awaitable<Json> request_noting_thread(Dispatcher& dispatcher, Json message,
                                            std::thread::id& resumed_on) {
  // The dispatcher and resumed_on are references held across the suspension, so the caller must
  // keep both alive until the loop has ended.
  Json envelope = co_await dispatcher.handle_request(std::move(message));
  resumed_on = std::this_thread::get_id();
  co_return envelope;
}

// The handler blocks until a job posted to the loop has run. If it ran on the loop's own thread,
// that job could not start, the wait would time out and loop_free would be false.
TEST_F(DispatcherTest, HandlersRunOnThePoolWhileTheLoopStaysFree) {
  std::promise<void> loop_turned;
  // Atomic because it is written on a pool thread and read on the test thread.
  std::atomic<std::thread::id> handler_thread;
  tables_.add_read({"x/slow", [&](const BridgeContext&, const Json&) {
                      handler_thread = std::this_thread::get_id();
                      // The loop must serve other work while this handler blocks.
                      const bool freed = loop_turned.get_future().wait_for(
                                             std::chrono::seconds(30)) == std::future_status::ready;
                      return Json::array({Json{{"loop_free", freed}}});
                    }});

  Dispatcher dispatcher(tables_, settings_, workers_);
  asio::io_context io;
  std::thread::id resumed_on;
  auto result =
      asio::co_spawn(io,
                     request_noting_thread(
                         dispatcher, Json{{"type", "request"}, {"endpoint", "x/slow"}}, resumed_on),
                     asio::use_future);
  // Queued behind the start of the request, so it runs once the coroutine has given the loop back.
  asio::post(io, [&] { loop_turned.set_value(); });
  io.run();

  const Json envelope = result.get();
  EXPECT_EQ(envelope["items"][0]["loop_free"], true);
  EXPECT_NE(handler_thread.load(), std::this_thread::get_id());
  // io.run() was called on this thread, so the coroutine must have come back from the pool to the
  // loop before continuing.
  EXPECT_EQ(resumed_on, std::this_thread::get_id());
}

}  // namespace
}  // namespace bridge
