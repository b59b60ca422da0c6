// Transformation and duplication of documents against the stand-in: the copy
// of header, lines and totals, its idempotence, its all-or-nothing write, the
// choice of the source among documents sharing a number, the refusals.
#include "writes/document_transform.hpp"

#include "reads/document_reads.hpp"
#include "runtime/sql/table_columns.hpp"
#include "tests/reads/dispatch_request.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/writes/document_writes_fixture.hpp"

#include <gtest/gtest.h>
#include <boost/asio/thread_pool.hpp>

namespace bridge::test {
namespace {

namespace asio = boost::asio;

// Checks the transform and duplicate write handlers by what they answer and by the rows they leave
// in the database. Most tests seed the quote DE1 through the ordinary document handlers, run the
// copy, then read headers, lines and counts back. Handlers are called directly with a pinned
// clock, or through the dispatcher over this route table, which also holds the reads. Statement
// failures, a failed commit and a competing writer are switched on by environment variables that
// last as long as their ScopedEnv object. Tests of refusals and rollbacks compare a snapshot()
// taken beforehand with one taken afterwards.
RouteTables transform_routes() {
  RouteTables tables;
  writes::register_document_header_writes(tables);
  writes::register_document_line_writes(tables);
  writes::register_document_transform_writes(tables);
  reads::register_document_reads(tables);
  return tables;
}

class Transform : public DocumentWrites {
 protected:
  // Lets queued work finish while sage_, a member of the base class, still exists. The pool's own
  // destructor would stop the pool first and could abandon what is still queued.
  ~Transform() override { workers_.join(); }

  // The payload goes under its own key and the other params stay beside it, so a test can put a
  // key at either level. A "payload" already present in params is overwritten.
  Json transform(Json payload, Json params = Json::object()) const {
    params["payload"] = std::move(payload);
    return writes::_w_document_transform(sage_.sql, "POST", params, pinned_now());
  }
  Json duplicate(Json payload) const {
    return writes::_w_document_duplicate(sage_.sql, "POST", {{"payload", std::move(payload)}},
                                         pinned_now());
  }
  Json request(const ClientSettings& settings, const std::string& endpoint, Json params) {
    return dispatch(transform_routes(), settings, endpoint, std::move(params), workers_);
  }

  // Quote DE1 with two lines: 3 x 1000 less 10 % at 18 %, 2 x 600 at 0 %.
  void quote() const {
    documents("POST", {{"DO_Piece", "DE1"},
                       {"DO_Type", 0},
                       {"DO_Tiers", "CLI001"},
                       {"DO_Date", "15/01/2024"},
                       {"DO_Ref", " AO-1 "},
                       {"DO_Commentaire", "Urgent"},
                       {"DE_No", 2},
                       {"DO_Motif", "Appel d'offres"},
                       {"CO_No", 3},
                       {"CT_NumPayeur", "CLI009"}});
    // No tax rate is given here, and the handler applies 18 %: 3 x 1000 less 10 % is 2700 before
    // tax and 3186 with it. DL_Design carries spaces so that the tests can see them trimmed.
    lignes("POST", {{"DO_Piece", "DE1"},
                    {"AR_Ref", "BOI001"},
                    {"DL_Design", " Eau "},
                    {"DL_Qte", 3},
                    {"DL_PrixUnitaire", 1000},
                    {"DL_Remise01REM_Valeur", 10}});
    // An explicit rate of 0 must not be taken for a missing one, so this line stays at 1200 with
    // and without tax. The quote then totals 3900 before tax and 4386 with it, the figure the
    // failure test looks for.
    lignes("POST", {{"DO_Piece", "DE1"},
                    {"AR_Ref", "BOI002"},
                    {"DL_Qte", 2},
                    {"DL_PrixUnitaire", 600},
                    {"DL_Taxe1", 0},
                    {"DE_No", 1}});
  }
  // The condition is pasted into the SQL as it is, so pass only literals written in the tests.
  std::int64_t count(std::string_view where) const {
    return rows(fmt::format("SELECT COUNT(*) AS n FROM F_DOCENTETE WHERE {}", where))[0]["n"]
        .get<std::int64_t>();
  }

  // What a repeated request answers: the same copy, found, nothing copied.
  static Json found_again(const Json& made, const char* flag) {
    // Derived from the first answer, so the number, the source and both types must come back
    // unchanged; only the line count drops to 0 and "existing" is added.
    Json again = made;
    again.erase(flag);
    again["copied_lines"] = 0;
    again["existing"] = true;
    again[flag] = true;
    return again;
  }

  asio::thread_pool workers_{1};
};

TEST_F(Transform, CopiesTheHeaderAndTheLinesOnceAndThenReturnsTheCopy) {
  quote();
  // Sage users also give lines discounts in amounts: one off the whole line,
  // one off each unit. The copy keeps the kind and computes with it.
  lignes("POST", {{"DO_Piece", "DE1"},
                  {"AR_Ref", "BOI003"},
                  {"DL_Qte", 4},
                  {"DL_PrixUnitaire", 500},
                  {"DL_Remise01REM_Valeur", 300}});
  lignes("POST", {{"DO_Piece", "DE1"},
                  {"AR_Ref", "BOI004"},
                  {"DL_Qte", 5},
                  {"DL_PrixUnitaire", 100},
                  {"DL_Remise01REM_Valeur", 20}});
  sage_.exec({"UPDATE F_DOCLIGNE SET DL_Remise01REM_Type = 0 WHERE DL_Ligne = 3000",
              "UPDATE F_DOCLIGNE SET DL_Remise01REM_Type = 2 WHERE DL_Ligne = 4000"});

  // The spaces around the number and the type sent as text are deliberate: the answer must hold
  // the trimmed DE1 and the integer 1.
  const Json made = transform({{"piece_source", " DE1 "}, {"type_cible", "1"}});
  EXPECT_EQ(made, (Json{{"new_piece", "BCV20260001"},
                        {"source_piece", "DE1"},
                        {"source_type", 0},
                        {"target_type", 1},
                        {"copied_lines", 4},
                        {"transformed", true}}));
  const Json order = header_row("BCV20260001");
  // DO_PieceOrig is the link from the copy to its source. The total with tax is the sum of the
  // line amounts with tax: 3186 + 1200 + 2006 + 472 = 6864. DO_Date stays the quote's day in 2024
  // although the new number carries 2026.
  const struct {
    const char* column;
    Json value;
  } header_cases[] = {
      {"DO_Domaine", 0},
      {"DO_Type", 1},
      {"DO_Tiers", "CLI001"},
      {"DO_Date", "2024-01-15 00:00:00"},
      {"DO_Ref", "AO-1"},
      {"DO_Commentaire", "Urgent"},
      {"DE_No", 2},
      {"DO_Motif", "Appel d'offres"},
      {"CO_No", 3},
      {"CT_NumPayeur", "CLI009"},
      {"DO_PieceOrig", "DE1"},
      // 2700 + 1200 + (2000 - 300) + (500 - 5 x 20)
      {"DO_TotalHT", "6000.000000"},
      {"DO_TotalTTC", "6864.000000"},
  };
  for (const auto& c : header_cases) EXPECT_EQ(order[c.column], c.value) << c.column;

  const Json lines = line_rows("BCV20260001");
  using F = SageFixture;
  // Line numbers are carried over, so a line can be matched between source and copy by DL_Ligne.
  EXPECT_EQ(F::column(lines, "DL_Ligne"), (std::vector<Json>{1000, 2000, 3000, 4000}));
  EXPECT_EQ(F::column(lines, "AR_Ref"),
            (std::vector<Json>{"BOI001", "BOI002", "BOI003", "BOI004"}));
  EXPECT_EQ(F::column(lines, "DL_Design"),
            (std::vector<Json>{"Eau", "Nouvelle ligne", "Nouvelle ligne", "Nouvelle ligne"}));
  EXPECT_EQ(F::column(lines, "DL_Remise01REM_Type"), (std::vector<Json>{1, 1, 0, 2}));
  // The 0 of the second line survives the copy; falling back to the default rate would turn its
  // 1200 into 1416.
  EXPECT_EQ(F::column(lines, "DL_Taxe1"),
            (std::vector<Json>{"18.000000", "0.000000", "18.000000", "18.000000"}));
  EXPECT_EQ(F::column(lines, "DL_MontantHT"),
            (std::vector<Json>{"2700.000000", "1200.000000", "1700.000000", "400.000000"}));
  EXPECT_EQ(F::column(lines, "DL_MontantTTC"),
            (std::vector<Json>{"3186.000000", "1200.000000", "2006.000000", "472.000000"}));
  // Lines keep their own DE_No: the header's 2 does not spread to the lines that have 0.
  EXPECT_EQ(F::column(lines, "DE_No"), (std::vector<Json>{0, 1, 0, 0}));
  // Unlike the other line columns checked here, DO_Type must change, because the lines have to
  // carry the type of their new header.
  EXPECT_EQ(F::column(lines, "DO_Type"), (std::vector<Json>{1, 1, 1, 1}));

  // Again, by the other key names: the same order, nothing copied twice.
  EXPECT_EQ(transform({{"pieceSource", "DE1"}, {"typeCible", 1}}),
            found_again(made, "transformed"));
  // The count guards against a second order under another number, and the line count below against
  // lines added twice to the first one.
  EXPECT_EQ(count("DO_Type = 1"), 1);
  EXPECT_EQ(line_rows("BCV20260001").size(), 4U);

  // Another type is another copy; a number given for it is used.
  EXPECT_EQ(transform({{"new_piece", " FA-DE1 "}}, {{"piece_source", "DE1"}, {"type_cible", 6}})
                .value("new_piece", ""),
            "FA-DE1");
  // The invoice is copied from DE1 as the order was, so both have the same total.
  EXPECT_EQ(header_row("FA-DE1")["DO_TotalTTC"], "6864.000000");
}

// Makes statement 1 fail, then statement 2, and so on, each time on a database without any copy.
// After each reported failure nothing may have changed, and the same request without the fault
// must succeed.
TEST_F(Transform, AFailureAtAnyStatementLeavesNoPartialCopy) {
  quote();
  sql::_get_docentete_cols(sage_.sql);  // discovered before the statements are counted
  const std::string before = snapshot();
  const Json request = {{"piece_source", "DE1"}, {"type_cible", 6}};
  // Either the whole invoice or nothing: header, both lines, totals.
  const auto expect_one_whole_copy = [&](const Json& made, int n) {
    // The number n only labels the messages. An answer marked "existing" would mean that something
    // of an earlier attempt had survived.
    EXPECT_EQ(made["copied_lines"], 2) << n;
    EXPECT_FALSE(made.contains("existing")) << n;
    EXPECT_EQ(count("DO_Type = 6"), 1) << n;
    EXPECT_EQ(line_rows("FAV20260001").size(), 2U) << n;
    EXPECT_EQ(header_row("FAV20260001")["DO_TotalTTC"], "4386.000000") << n;
  };
  int failures = 0;
  int last_failure = 0;
  // The limit moves with the last failure: a failure at statement 17 lets the loop run up to 20.
  // It therefore ends after three successes in a row, and one swallowed failure in the middle does
  // not end it early.
  for (int n = 1; n <= last_failure + 3; ++n) {
    // Stops the test if requests keep failing however far the fault is moved, since the loop limit
    // would then grow for ever.
    ASSERT_LT(n, 40);
    // Removes the copy of the previous round. Otherwise the request would find it and answer at
    // once, without reaching the statements under test.
    sage_.exec(
        {"DELETE FROM F_DOCLIGNE WHERE DO_Type = 6", "DELETE FROM F_DOCENTETE WHERE DO_Type = 6"});
    Json made;
    std::string error;
    {
      // The inner block ends the fault with the request, so the reads and the retry below run
      // undisturbed.
      const ScopedEnv fail("SQLSERVER_STANDIN_FAIL_AT", std::to_string(n));
      error = error_of([&] { made = transform(request); });
    }
    if (error.empty()) {
      // A failed read of the numbering row is no failure of the request.
      expect_one_whole_copy(made, n);
      continue;
    }
    ++failures;
    last_failure = n;
    // A different message would mean that the request was refused for some reason of its own and
    // that the fault was never reached.
    EXPECT_NE(error.find("Stand-in: échec injecté"), std::string::npos) << error;
    EXPECT_EQ(snapshot(), before) << "failure at statement " << n;
    // The retry makes the whole copy, once.
    expect_one_whole_copy(transform(request), n);
  }
  // The last failures hit the line copy and the totals, after the header insert.
  EXPECT_GE(failures, 15);

  sage_.exec(
      {"DELETE FROM F_DOCLIGNE WHERE DO_Type = 6", "DELETE FROM F_DOCENTETE WHERE DO_Type = 6"});
  {
    // Here the statements get through and only the commit fails, so an answer given before the
    // commit would show up as a missing error.
    const ScopedEnv fail_commit("SQLSERVER_STANDIN_FAIL_COMMIT", "1");
    EXPECT_NE(error_of([&] { transform(request); }), "");
  }
  EXPECT_EQ(snapshot(), before);
  expect_one_whole_copy(transform(request), 0);
  EXPECT_EQ(transform(request)["existing"], true);
}

// Another writer inserts an invoice linked to DE1 just before statement n of the request, for n =
// 1, 2, 3 and so on. Wherever that insert gets through, the request must adopt this invoice and
// not create a second one.
TEST_F(Transform, ATargetLinkedByAnotherWriterMeanwhileIsTheAnswer) {
  quote();
  sql::_get_docentete_cols(sage_.sql);
  // The row is linked by DO_PieceOrig = 'DE1' with domain 0 and type 6, the target the request
  // asks for. It comes without lines, which matters for the line count below.
  const ScopedEnv hook_sql("SQLSERVER_STANDIN_HOOK_SQL",
                           "INSERT INTO F_DOCENTETE (DO_Domaine, DO_Type, DO_Piece, DO_Tiers, "
                           "DO_PieceOrig) VALUES (0, 6, 'FA-AUTRE', 'CLI001', 'DE1')");
  // Inside the copy's transaction the other writer would wait for its commit;
  // the stand-in makes it give up at once instead.
  const ScopedEnv lock_timeout("SQLSERVER_STANDIN_LOCK_TIMEOUT_MS", "0");
  // The other writer links its invoice before each statement of the request
  // in turn, until it meets the copy's locks.
  int landed = 0;
  // The loop has no condition of its own: it ends when the hook's insert fails on the locks, and
  // the cap of 20 ends it if that never happens.
  for (int n = 1;; ++n) {
    ASSERT_LT(n, 20);
    sage_.exec(
        {"DELETE FROM F_DOCLIGNE WHERE DO_Type = 6", "DELETE FROM F_DOCENTETE WHERE DO_Type = 6"});
    const ScopedEnv hook_at("SQLSERVER_STANDIN_HOOK_AT", std::to_string(n));
    Json made;
    const std::string error = error_of([&] {
      made = transform({{"piece_source", "DE1"}, {"type_cible", 6}});
    });
    // This is the error of the other writer's insert, not of the copy. From this statement on the
    // copy holds its locks and no competing invoice can get in.
    if (error.find("échec du crochet") != std::string::npos) break;
    ASSERT_EQ(error, "") << n;
    EXPECT_EQ(made["new_piece"], "FA-AUTRE") << n;
    EXPECT_EQ(made["existing"], true) << n;
    // FA-AUTRE has no lines when it is found, so the request fills it with the two lines of DE1.
    // The answer thus joins "existing" with 2 copied lines, where repeating a finished copy gives
    // 0.
    EXPECT_EQ(made["copied_lines"], 2) << "its lines are the source's: " << n;
    EXPECT_EQ(count("DO_Type = 6"), 1) << n;
    landed = n;
  }
  // Past the lookups before numbering, up to the one under lock.
  EXPECT_GE(landed, 5);
}

TEST_F(Transform, DuplicationKeepsTheTypeAndIsIdempotentToo) {
  quote();
  // No target type is given: the copy takes the source's type, 0, which the answer repeats as
  // target_type.
  const Json copy = duplicate({{"piece_source", "DE1"}});
  EXPECT_EQ(copy, (Json{{"new_piece", "DEV20260001"},
                        {"source_piece", "DE1"},
                        {"source_type", 0},
                        {"target_type", 0},
                        {"copied_lines", 2},
                        {"duplicated", true}}));
  // The same link as for a transformation, which lets the repeated request below find this copy.
  EXPECT_EQ(header_row("DEV20260001")["DO_PieceOrig"], "DE1");
  EXPECT_EQ(header_row("DEV20260001")["DO_Date"], "2024-01-15 00:00:00");
  EXPECT_EQ(line_rows("DEV20260001").size(), 2U);

  // The path forms, through the dispatcher.
  EXPECT_EQ(request(sage_.settings, "sage/documents/DE1/duplicate", {{"_method", "POST"}}),
            (Json{{"success", true}, {"data", found_again(copy, "duplicated")}}));
  const Json invoice = request(sage_.settings, "sage/documents/DE1/transform",
                               {{"_method", "POST"}, {"payload", {{"type_cible", 6}}}});
  EXPECT_EQ(invoice["data"]["new_piece"], "FAV20260001") << invoice;
  EXPECT_EQ(invoice["data"]["transformed"], true);
}

TEST_F(Transform, TheSourceIsTheDocumentItsDomainAndTypeName) {
  quote();
  // Now two documents are numbered DE1: the quote with domain 0 and type 0, and this one with
  // domain 1 and type 16.
  purchase_header("DE1");
  // Domain and type attach the line to the purchase document. Its quantity of 7 tells it from the
  // quote's lines, which have 3 and 2.
  lignes("POST", {{"DO_Piece", "DE1"}, {"DO_Domaine", 1}, {"DO_Type", 16}, {"DL_Qte", 7}});

  const std::string before = snapshot();
  EXPECT_EQ(error_of([&] {
              transform({{"piece_source", "DE1"}, {"type_cible", 15}});
            }),
            "Pièce DE1 ambiguë: 2 documents portent ce numéro; préciser DO_Domaine et DO_Type");
  EXPECT_EQ(snapshot(), before);

  // DO_Domaine and DO_Type select the source, while type_cible names the type of the result.
  const Json credit =
      transform({{"piece_source", "DE1"}, {"type_cible", 15}, {"DO_Domaine", 1}, {"DO_Type", 16}});
  EXPECT_EQ(credit["source_type"], 16);
  // Taking the quote by mistake would give 2 lines here, and CLI001 in place of FOU001 in the
  // header.
  EXPECT_EQ(credit["copied_lines"], 1);
  const Json lines = line_rows(credit["new_piece"].get<std::string>());
  ASSERT_EQ(lines.size(), 1U);
  EXPECT_EQ(lines[0]["DL_Qte"], "7.000000");
  EXPECT_EQ(lines[0]["DO_Domaine"], 1);
  EXPECT_EQ(header_row(credit["new_piece"].get<std::string>())["DO_Tiers"], "FOU001");
}

TEST_F(Transform, Refusals) {
  quote();
  const std::string before = snapshot();
  // Calls the handlers without the fixture's helpers, so that a case can choose the method and
  // place keys inside or beside the payload. Any name other than "transform" means duplicate.
  const auto call = [&](const char* handler, const char* method, Json params) {
    return error_of([&] {
      if (std::string_view(handler) == "transform") {
        writes::_w_document_transform(sage_.sql, method, params, pinned_now());
      } else {
        writes::_w_document_duplicate(sage_.sql, method, params, pinned_now());
      }
    });
  };
  const Json source = {{"piece_source", "DE1"}};
  // Among the cases, new_piece DE1 is refused even though the target type 3 differs from the
  // quote's 0, and 99999 is refused by range before it can reach the database.
  const struct {
    const char* handler;
    const char* method;
    Json params;
    const char* error;
  } cases[] = {
      {"transform",
       "GET",
       {{"payload", {{"type_cible", 1}}}},
       "Methode non supportee pour document_transform"},
      {"duplicate", "PUT", {{"payload", source}}, "Methode non supportee pour document_duplicate"},
      {"transform",
       "POST",
       {{"payload", source}},
       "type_cible requis pour transformer un document"},
      // The first key present decides, even when null.
      {"transform",
       "POST",
       {{"payload", {{"piece_source", "DE1"}, {"type_cible", nullptr}}}, {"type_cible", 1}},
       "type_cible requis pour transformer un document"},
      {"transform",
       "POST",
       {{"payload", {{"piece_source", "DE1"}, {"typeCible", ""}}}},
       "type_cible requis pour transformer un document"},
      {"transform", "POST", {{"payload", {{"type_cible", 1}}}}, "piece_source requis"},
      {"duplicate", "POST", {{"payload", {{"piece_source", "  "}}}}, "piece_source requis"},
      {"transform",
       "POST",
       {{"payload", {{"type_cible", 1}}}, {"piece_source", "NOPE"}},
       "Document source introuvable: NOPE"},
      {"transform",
       "POST",
       {{"payload", {{"piece_source", "DE1"}, {"type_cible", 3}, {"new_piece", "DE1"}}}},
       "Pièce DE1 existe déjà"},
      {"transform",
       "POST",
       {{"payload", {{"piece_source", "DE1"}, {"type_cible", 99999}}}},
       "type_cible hors limites: 99999 (attendu entre -32768 et 32767)"},
  };
  for (const auto& c : cases) EXPECT_EQ(call(c.handler, c.method, c.params), c.error) << c.params;
  // One comparison after the whole table is enough: a write by any of the cases would still show.
  EXPECT_EQ(snapshot(), before);
}

TEST_F(Transform, RefusedOnAReadOnlySource) {
  quote();
  const std::string before = snapshot();
  ClientSettings replica = sage_.settings;
  // Only the mode differs from the writable settings, so both connections see the same database
  // and the final snapshot can be read through sage_.
  replica.bridge_source_mode = "replica";
  const sql::SqlAccess readonly(replica);
  const Json params = {{"payload", {{"piece_source", "DE1"}, {"type_cible", 6}}}};
  const char* kRefused =
      "Cette installation bridge est en mode replica_source lecture seule. Les écritures SQL "
      "Sage sont bloquées par sécurité.";
  // Called directly, the handlers refuse by themselves. The requests below get another text, which
  // names the endpoint, because the dispatcher refuses them on its own.
  EXPECT_EQ(error_of([&] { writes::_w_document_transform(readonly, "POST", params); }), kRefused);
  EXPECT_EQ(error_of([&] { writes::_w_document_duplicate(readonly, "POST", params); }), kRefused);
  for (const char* endpoint : {"sage/document_transform", "sage/document_duplicate"}) {
    Json envelope =
        request(replica, endpoint, Json{{"_method", "POST"}, {"payload", params["payload"]}});
    EXPECT_EQ(envelope, (Json{{"success", false},
                              {"error", fmt::format("Bridge en mode replica_source lecture seule: "
                                                    "écriture refusée pour {}.",
                                                    endpoint)}}));
  }
  EXPECT_EQ(request(replica, "sage/documents/DE1/transform",
                    {{"_method", "POST"}, {"payload", {{"type_cible", 6}}}})["success"],
            false);
  EXPECT_EQ(snapshot(), before);
}

// The demo's transformation script on the demo data.
TEST(TransformDemo, TheScriptRunsOnTheDemoData) {
  // Built without empty_sage(), unlike the fixture above, so the demo rows are there for the
  // script to work on.
  const SageFixture sage;
  asio::thread_pool workers{1};
  const Json script = Json::parse(read_file(BRIDGE_DEMO_TRANSFORM));
  std::vector<Json> answers;
  // The steps share one database and their order counts: the second step finds the copy made by
  // the first and so reports 0 copied lines.
  for (const Json& step : script) {
    answers.push_back(
        dispatch(transform_routes(), sage.settings, step["endpoint"], step["params"], workers));
    EXPECT_EQ(answers.back()["success"], true) << step["title"] << ": " << answers.back();
  }
  workers.join();
  ASSERT_EQ(answers.size(), 3U);
  EXPECT_EQ(answers[0]["data"]["new_piece"], "FAV00052");
  EXPECT_EQ(answers[0]["data"]["copied_lines"], 2);
  EXPECT_EQ(answers[1]["data"]["existing"], true);
  EXPECT_EQ(answers[1]["data"]["copied_lines"], 0);
  // The last step is a listing, whose rows come under "items" and not under "data".
  EXPECT_EQ(answers[2]["items"].size(), 2U);
}

}  // namespace
}  // namespace bridge::test
