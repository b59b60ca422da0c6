// The document write routes through the dispatcher, and the read-only
// refusal of every write, through the dispatcher and called directly.
#include "reads/document_reads.hpp"
#include "tests/reads/dispatch_request.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/writes/document_writes_fixture.hpp"

#include <gtest/gtest.h>
#include <boost/asio/thread_pool.hpp>

namespace bridge::test {
namespace {

namespace asio = boost::asio;

// Runs one request through a dispatcher holding the document routes.
Json dispatch(const ClientSettings& settings, const std::string& endpoint, Json params,
              asio::thread_pool& workers) {
  // The tables are built anew for each request because they are moved into the shared dispatch
  // helper. The reads are registered too, since the demo script mixes listings with its writes.
  RouteTables tables;
  writes::register_document_header_writes(tables);
  writes::register_document_line_writes(tables);
  reads::register_document_reads(tables);
  return test::dispatch(std::move(tables), settings, endpoint, std::move(params), workers);
}

class DocumentRoutes : public DocumentWrites {
 protected:
  ~DocumentRoutes() override { workers_.join(); }

  Json request(const ClientSettings& settings, const std::string& endpoint, Json params) {
    return dispatch(settings, endpoint, std::move(params), workers_);
  }
  // Shorthand for the writable source; the read-only test passes its own settings to the other
  // overload.
  Json request(const std::string& endpoint, Json params) {
    return request(sage_.settings, endpoint, std::move(params));
  }

  asio::thread_pool workers_{1};
};

// The steps build on each other: the document, then its line, then a change to that line, then the
// deletion of both. The first method is sent in lower case on purpose and must be accepted.
TEST_F(DocumentRoutes, PathsCarryThePieceAndTheLine) {
  EXPECT_EQ(request("sage/documents",
                    {{"_method", "post"}, {"payload", {{"DO_Piece", "FA1"}, {"DO_Tiers", "C1"}}}}),
            (Json{{"success", true}, {"data", {{"created", "FA1"}}}}));
  // The first line of a document gets number 1000, which the next path uses to address it.
  EXPECT_EQ(request("sage/document_lignes",
                    {{"_method", "POST"}, {"payload", {{"DO_Piece", "FA1"}, {"DL_Qte", 1}}}}),
            (Json{{"success", true}, {"data", {{"created_ligne", 1000}}}}));
  EXPECT_EQ(request("sage/document_lignes/FA1/1000",
                    {{"_method", "PUT"}, {"payload", {{"DL_Qte", 2}, {"DL_PrixUnitaire", 5}}}}),
            (Json{{"success", true}, {"data", {{"updated_ligne", 1000}}}}));
  // Changing the line must also refresh the header: 2 x 5 gives 10 without a separate request.
  EXPECT_EQ(header_row("FA1")["DO_TotalHT"], "10.000000");
  // Deleting the document takes its line along, and the answer counts it.
  EXPECT_EQ(request("sage/documents/FA1", {{"_method", "DELETE"}}),
            (Json{{"success", true}, {"data", {{"deleted", "FA1"}, {"lignes_supprimees", 1}}}}));
  // A line path needs both the piece and the line number. With the piece alone it is refused as a
  // bad identifier and never read as "all lines of FA1".
  EXPECT_EQ(request("sage/document_lignes/FA1", {{"_method", "DELETE"}}),
            (Json{{"success", false}, {"error", "Identifiant invalide"}}));
}

TEST_F(DocumentRoutes, EveryWriteIsRefusedOnAReadOnlySource) {
  header("FA1");
  // Written through the writable source, so the updates and deletions below aim at rows that exist
  // and the snapshot has something to lose.
  lignes("POST", {{"DO_Piece", "FA1"}, {"DL_Qte", 1}, {"DL_PrixUnitaire", 10}});
  const std::string before = snapshot();

  ClientSettings replica = sage_.settings;
  replica.bridge_source_mode = "replica";
  const sql::SqlAccess readonly(replica);
  const char* kRefused =
      "Cette installation bridge est en mode replica_source lecture seule. Les écritures SQL "
      "Sage sont bloquées par sécurité.";
  const Json line = {{"DO_Piece", "FA1"}, {"DL_Qte", 1}};
  // Creation appears both without and with a number, so that numbering a new document is covered
  // by the refusal as well.
  const struct {
    const char* method;
    Json params;
  } calls[] = {
      {"POST", {{"payload", {{"DO_Tiers", "CLI001"}}}}},
      {"POST", {{"payload", {{"DO_Tiers", "CLI001"}, {"DO_Piece", "FA2"}}}}},
      {"PUT", {{"payload", {{"DO_Ref", "X"}}}, {"_record_id", "FA1"}}},
      {"DELETE", {{"_record_id", "FA1"}}},
  };
  for (const auto& call : calls) {
    EXPECT_EQ(error_of([&] { writes::_w_documents(readonly, call.method, call.params); }), kRefused)
        << call.method;
  }
  const struct {
    const char* method;
    Json params;
  } line_calls[] = {
      {"POST", {{"payload", line}}},
      {"PUT", {{"payload", line}, {"_record_id", "FA1/1000"}}},
      {"DELETE", {{"_record_id", "FA1/1000"}}},
  };
  for (const auto& call : line_calls) {
    EXPECT_EQ(error_of([&] { writes::_w_document_lignes(readonly, call.method, call.params); }),
              kRefused)
        << call.method;
  }
  // Recomputing the totals also writes to the header, so it must refuse when called by itself and
  // not rely on its callers.
  EXPECT_EQ(error_of([&] { writes::_recalc_doc_totals(readonly, "FA1"); }), kRefused);

  // Two of these paths name no record, yet they get the same refusal: the mode is checked before
  // the identifier.
  for (const char* endpoint : {"sage/documents", "sage/documents/FA1", "sage/document_lignes",
                               "sage/document_lignes/FA1/1000"}) {
    EXPECT_EQ(request(replica, endpoint, {{"_method", "DELETE"}}),
              (Json{{"success", false},
                    {"error", fmt::format("Bridge en mode replica_source lecture seule: écriture "
                                          "refusée pour {}.",
                                          endpoint)}}));
  }
  EXPECT_EQ(snapshot(), before);
}

// The demo's write script on the demo data: every step succeeds and the
// totals are the ones its titles announce.
TEST(DocumentWritesDemo, TheScriptRunsOnTheDemoData) {
  // The fixture's default content is the demo data, which the script expects.
  const SageFixture sage;
  asio::thread_pool workers{1};
  const Json script = Json::parse(read_file(BRIDGE_DEMO_WRITES));
  std::vector<Json> answers;
  // Later steps use what earlier ones wrote: DEMOW0001 is created, changed, listed and finally
  // deleted, so they cannot be reordered.
  for (const Json& step : script) {
    answers.push_back(dispatch(sage.settings, step["endpoint"], step["params"], workers));
    EXPECT_EQ(answers.back()["success"], true) << step["title"] << ": " << answers.back();
  }
  workers.join();
  ASSERT_EQ(answers.size(), 8U);
  EXPECT_EQ(answers[0]["data"], (Json{{"created", "DEMOW0001"}}));
  EXPECT_EQ(answers[3]["data"], (Json{{"updated_ligne", 2000}}));
  const Json& document = answers[4]["items"].at(0);
  // 5700 before tax and 6726 with it differ by 1026, which is 18 % of 5700.
  EXPECT_EQ(document["total_ht"], "5700.000000");
  EXPECT_EQ(document["total_ttc"], "6726.000000");
  EXPECT_EQ(answers[5]["total"], 2);
  EXPECT_EQ(answers[6]["data"], (Json{{"deleted", "DEMOW0001"}, {"lignes_supprimees", 2}}));
  // A listing after the deletion must find nothing, which shows that the rows are really gone and
  // not just reported as deleted.
  EXPECT_EQ(answers[7]["total"], 0);
}

}  // namespace
}  // namespace bridge::test
