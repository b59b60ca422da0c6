// Vital signs and medical orders against the stand-in, called directly and
// through the dispatcher.
#include "tests/reads/dispatch_request.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/writes/document_writes_fixture.hpp"
#include "writes/medical_orders.hpp"
#include "writes/vital_signs.hpp"

#include "runtime/sql/table_columns.hpp"

#include <gtest/gtest.h>
#include <boost/asio/thread_pool.hpp>

#include <chrono>
#include <string>

namespace bridge::test {
namespace {

using std::chrono::microseconds;

// Compared by equality, both for a direct order and for one sent through the dispatcher, so any
// change to the refusal text breaks those checks.
const char* kReadOnly =
    "Cette installation bridge est en mode replica_source lecture seule. Les écritures SQL "
    "Sage sont bloquées par sécurité.";
// Matched as a prefix: the cause follows the parenthesis, so the same constant serves a bad date,
// a failed statement and a read-only source.
const char* kSkipped = "[MEDICAL] nuvaro_vitaux_iot SQL skip (";

// The helpers call the write handlers directly with a pinned clock, so timestamps and document
// numbers can be compared exactly. Results are checked twice: the returned map, then the rows read
// back by SQL.
class MedicalWrites : public DocumentWrites {
 protected:
  // Without this, the clean run of an order could include a discovery statement that later runs
  // lack, and the failure positions taken from its count would no longer match.
  MedicalWrites() {
    // Discovered once per process, before any test counts statements.
    sql::_get_docentete_cols(sage_.sql);
  }

  // The clock can be overridden for the test that needs a time with microseconds.
  Json push(Json payload, writes::Clock::time_point now = pinned_now()) const {
    return writes::_w_medical_vitaux_push(sage_.sql, "POST", {{"payload", std::move(payload)}},
                                          now);
  }
  Json batch(Json payload) const {
    return writes::_w_medical_vitaux_push_batch(sage_.sql, "POST",
                                                {{"payload", std::move(payload)}}, pinned_now());
  }
  // A null db means the fixture's writable connection. Passing another one lets a test send the
  // same order through a read-only source.
  Json order(Json payload, const sql::SqlAccess* db = nullptr) const {
    return writes::_w_medical_commande_sage_sync(db ? *db : sage_.sql, "POST",
                                                 {{"payload", std::move(payload)}}, pinned_now());
  }
  // The identity column gives insertion order, so tests can compare rows by index.
  Json vitals() const {
    return rows(
        "SELECT device_id, type_vital, valeur, unite, alerte, [timestamp], synced_vps "
        "FROM nuvaro_vitaux_iot ORDER BY id");
  }
  // Zero means that no push got as far as creating the table, which is how tests tell a payload
  // refused early from one that reached the database.
  std::int64_t vital_tables() const {
    return rows("SELECT COUNT(*) AS n FROM sys.tables WHERE name = 'nuvaro_vitaux_iot'")[0]["n"];
  }
  // The seeded row has synced_vps at 0, as does the column default, so a pushed row that reads
  // true must have had it set by the insert.
  void create_vital_table() const {
    sage_.exec(
        {"CREATE TABLE nuvaro_vitaux_iot (id INT IDENTITY(1, 1) PRIMARY KEY, device_id INT NOT "
         "NULL, type_vital VARCHAR(50), valeur FLOAT, unite VARCHAR(20), alerte BIT DEFAULT 0, "
         "[timestamp] DATETIME DEFAULT GETDATE(), synced_vps BIT DEFAULT 0)",
         "INSERT INTO nuvaro_vitaux_iot (device_id, type_vital, valeur, synced_vps) "
         "VALUES (1, 'temp', 37.2, 0)"});
  }
  // A replica source: every Sage write is refused.
  ClientSettings replica() const {
    // A copy, so the fixture's own connection stays writable and can still be used to check what
    // was stored. Callers keep the copy in a local declared before the SqlAccess built from it.
    ClientSettings settings = sage_.settings;
    settings.bridge_source_mode = "replica";
    return settings;
  }
};

// The first push finds no table and the second finds the one just made, so both paths run in one
// test.
TEST_F(MedicalWrites, APushStoresTheMeasureWithTheTableCreatedOnce) {
  const Json spo2 = {{"device_id", 3}, {"type_vital", " spo2 "}, {"valeur", 97}, {"unite", "%"}};
  EXPECT_EQ(push(spo2), (Json{{"success", true},
                              {"device_id", 3},
                              {"type_vital", "spo2"},
                              {"valeur", 97},
                              {"unite", "%"},
                              {"timestamp", "2026-06-15T14:30:00"}}));
  // The lenient inputs: a device number sent as text, a null unit and an empty timestamp, which
  // falls back to the clock. A value of 0 is a real measure and must not be taken for a missing
  // one.
  EXPECT_EQ(push({{"device_id", "4"},
                  {"type_vital", "pouls"},
                  {"valeur", 0},
                  {"unite", nullptr},
                  {"alerte", true},
                  {"timestamp", ""}})["timestamp"],
            "2026-06-15T14:30:00");
  EXPECT_EQ(vital_tables(), 1);
  // The trimmed type, the device as a number and the null unit as an empty string show that
  // cleaned values are stored. A missing alerte is stored as false.
  EXPECT_EQ(vitals(), (Json{{{"device_id", 3},
                             {"type_vital", "spo2"},
                             {"valeur", 97.0},
                             {"unite", "%"},
                             {"alerte", false},
                             {"timestamp", "2026-06-15 14:30:00"},
                             {"synced_vps", true}},
                            {{"device_id", 4},
                             {"type_vital", "pouls"},
                             {"valeur", 0.0},
                             {"unite", ""},
                             {"alerte", true},
                             {"timestamp", "2026-06-15 14:30:00"},
                             {"synced_vps", true}}}));
}

TEST_F(MedicalWrites, APushIntoTheExistingTableKeepsItsRows) {
  create_vital_table();
  push({{"device_id", 3}, {"type_vital", "spo2"}, {"valeur", 97}});
  EXPECT_EQ(vital_tables(), 1);
  const Json stored = vitals();
  ASSERT_EQ(stored.size(), 2U);
  EXPECT_EQ(stored[0]["type_vital"], "temp");
  EXPECT_EQ(stored[1]["type_vital"], "spo2");
  EXPECT_EQ(stored[1]["synced_vps"], true);
}

// The reply and the row differ on purpose here: the reply echoes the time as sent, while the row
// holds the parsed time or does not exist.
TEST_F(MedicalWrites, TimesAreBoundAsTimestampsWhateverTheirFractionalDigits) {
  create_vital_table();
  // The seeded row is removed so that each case can expect exactly one row or none. Creating the
  // table beforehand also lets vitals() be queried whatever the case.
  sage_.exec({"DELETE FROM nuvaro_vitaux_iot"});
  // Accepted forms have a T or a space, optional seconds and fraction, a final Z, or a date alone.
  // Refused ones are hour 25, 30 February, a +01:00 offset, a dot without digits, a day-first date
  // and a bare number.
  const struct {
    Json sent;
    const char* stored;  // nullptr: acknowledged, not stored
  } cases[] = {
      // SQL Server's text conversion to DATETIME refuses these six digits.
      {"2026-06-15T08:05:01.123456", "2026-06-15 08:05:01.123000"},
      {"2026-06-15 08:05:01.5", "2026-06-15 08:05:01.500000"},
      {"2026-06-15T08:05", "2026-06-15 08:05:00"},
      {"2026-06-15T08:05:01Z", "2026-06-15 08:05:01"},
      {"2026-06-15", "2026-06-15 00:00:00"},
      {"2026-06-15T25:00:00", nullptr},
      {"2026-02-30T08:00:00", nullptr},
      {"2026-06-15T08:05:01+01:00", nullptr},
      {"2026-06-15T08:05:01.", nullptr},
      {"15/06/2026 08:05", nullptr},
      {1718438400, nullptr},
  };
  for (const auto& c : cases) {
    // A new capture for each case, so a skip message from an earlier one cannot satisfy the check.
    const log::Capture capture;
    const Json result =
        push({{"device_id", 3}, {"type_vital", "spo2"}, {"valeur", 97}, {"timestamp", c.sent}});
    EXPECT_EQ(result["success"], true) << c.sent;
    // Even a time that cannot be stored comes back unchanged, and a number comes back as its text.
    EXPECT_EQ(result["timestamp"], to_text(c.sent));
    const Json stored = vitals();
    if (c.stored) {
      ASSERT_EQ(stored.size(), 1U) << c.sent;
      EXPECT_EQ(stored[0]["timestamp"], c.stored) << c.sent;
    } else {
      EXPECT_TRUE(stored.empty()) << c.sent;
      EXPECT_TRUE(capture.contains(kSkipped)) << c.sent;
    }
    // Leaves the table empty for the next case and for the push after the loop.
    sage_.exec({"DELETE FROM nuvaro_vitaux_iot"});
  }

  // A time generated now carries microseconds too.
  const Json result = push({{"device_id", 3}, {"type_vital", "spo2"}, {"valeur", 97}},
                           pinned_now() + microseconds(250001));
  // The reply keeps all six digits, but DATETIME counts in steps of 1/300 second, so .250001 is
  // stored as .250.
  EXPECT_EQ(result["timestamp"], "2026-06-15T14:30:00.250001");
  EXPECT_EQ(vitals().at(0)["timestamp"], "2026-06-15 14:30:00.250000");
}

// A device of 0 or an empty string counts as missing, and so does a type made of spaces. For
// valeur, the cases are an absent key and a null. A null payload gets the same answer as an
// incomplete one.
TEST_F(MedicalWrites, AnIncompletePushWritesNothing) {
  const Json incomplete[] = {
      {{"type_vital", "spo2"}, {"valeur", 97}},
      {{"device_id", 0}, {"type_vital", "spo2"}, {"valeur", 97}},
      {{"device_id", ""}, {"type_vital", "spo2"}, {"valeur", 97}},
      {{"device_id", 3}, {"type_vital", "  "}, {"valeur", 97}},
      {{"device_id", 3}, {"type_vital", nullptr}, {"valeur", 97}},
      {{"device_id", 3}, {"type_vital", "spo2"}},
      {{"device_id", 3}, {"type_vital", "spo2"}, {"valeur", nullptr}},
      nullptr,
  };
  for (const Json& payload : incomplete) {
    EXPECT_EQ(push(payload),
              (Json{{"success", false}, {"error", "device_id, type_vital, valeur requis"}}))
        << payload;
  }
  // The check on required fields comes before any table creation, so even the table must be
  // absent.
  EXPECT_EQ(vital_tables(), 0);
}

// A measure that is complete but cannot be stored still gets success true. The loss shows in the
// log and in the missing row, not in the reply.
TEST_F(MedicalWrites, APushTheDatabaseCannotTakeIsAcknowledged) {
  const Json spo2 = {{"device_id", 3}, {"type_vital", "spo2"}, {"valeur", 97}};
  const ClientSettings replica_settings = replica();
  const sql::SqlAccess readonly(replica_settings);
  const struct {
    const char* label;
    // Positions are counted within one push that starts without the table: creating it is
    // statement 2 and the insert is statement 3. The second case therefore relies on the first
    // having left no table behind.
    const char* fail_at;  // statement of the push that fails
    Json payload;
    bool read_only = false;
  } cases[] = {
      {"table refused", "2", spo2},
      {"insert refused", "3", spo2},
      {"read-only source", "", spo2, true},
      {"device not a number", "", {{"device_id", "abc"}, {"type_vital", "spo2"}, {"valeur", 97}}},
      {"value not a number", "", {{"device_id", 3}, {"type_vital", "spo2"}, {"valeur", "x"}}},
  };
  for (const auto& c : cases) {
    const ScopedEnv fail("SQLSERVER_STANDIN_FAIL_AT", c.fail_at);
    const log::Capture capture;
    const Json result = writes::_w_medical_vitaux_push(c.read_only ? readonly : sage_.sql, "POST",
                                                       {{"payload", c.payload}}, pinned_now());
    EXPECT_EQ(result["success"], true) << c.label;
    // The reply carries the value as sent, so the text "x" comes back as "x" although it cannot be
    // stored as a number.
    EXPECT_EQ(result["valeur"], c.payload["valeur"]) << c.label;
    EXPECT_TRUE(capture.contains(kSkipped)) << c.label;
    // The table count is tested first because some cases leave no table, and selecting from it
    // would then fail.
    EXPECT_TRUE(vital_tables() == 0 || vitals().empty()) << c.label;
  }
  // An empty error text means that the push threw nothing once the injected failures were over.
  EXPECT_TRUE(error_of([&] {
                ScopedEnv none("SQLSERVER_STANDIN_FAIL_AT", "");
                push(spo2);
              }).empty());
  EXPECT_EQ(vitals().size(), 1U) << "the next push is stored";
}

// The device of the batch wins over one inside an element: the first measure names device 9 and is
// stored under 3.
TEST_F(MedicalWrites, ABatchPushesEachElementForTheBatchDevice) {
  // Two good elements, one without a type and one that is not an object, which gives 2 pushed out
  // of 4 and two errors.
  Json vitaux = {{{"type_vital", "spo2"}, {"valeur", 97}, {"device_id", 9}},
                 {{"valeur", 80}},
                 "pas une mesure",
                 {{"type_vital", "pouls"}, {"valeur", 72}, {"unite", "bpm"}}};
  const log::Capture capture;
  // A batch with failed elements still reports success; pushed, total and errors tell the
  // difference. The index in vitaux[2] counts from zero.
  EXPECT_EQ(batch({{"device_id", 3}, {"vitaux", vitaux}}),
            (Json{{"success", true},
                  {"pushed", 2},
                  {"total", 4},
                  {"device_id", 3},
                  {"errors",
                   {"device_id, type_vital, valeur requis",
                    "vitaux[2] n'est pas un objet: \"pas une mesure\""}}}));
  EXPECT_TRUE(capture.contains("[MEDICAL] Batch push: 2/4 vitaux OK device=3"));
  EXPECT_EQ(rows("SELECT device_id, type_vital FROM nuvaro_vitaux_iot ORDER BY id"),
            (Json{{{"device_id", 3}, {"type_vital", "spo2"}},
                  {{"device_id", 3}, {"type_vital", "pouls"}}}));

  // Only the first five errors are quoted.
  EXPECT_EQ(
      batch({{"device_id", 3}, {"vitaux", Json::array({1, 2, 3, 4, 5, 6, 7})}})["errors"].size(),
      5U);
  // In turn: no device, no list, an empty list, and a single measure object where a list is
  // required. These fail the batch as a whole.
  for (const Json& payload : {Json{{"vitaux", vitaux}}, Json{{"device_id", 3}},
                              Json{{"device_id", 3}, {"vitaux", Json::array()}},
                              Json{{"device_id", 3}, {"vitaux", vitaux[0]}}}) {
    EXPECT_EQ(batch(payload), (Json{{"success", false}, {"error", "device_id et vitaux[] requis"}}))
        << payload;
  }
}

// An order with two lines the database takes and one it cannot read.
Json medical_order() {
  // The first line has a quantity of 0 and an overlong description, the second an unreadable
  // quantity, and the third has numbers sent as text and no description. The reference is also
  // longer than its column takes.
  return {{"commande_id", 42},
          {"do_tiers", " CLI001 "},
          {"do_ref", "ORDONNANCE-2026-000123"},
          {"do_motif", "Consultation"},
          {"lignes",
           {{{"ar_ref", " ART1 "},
             {"ar_design", std::string(80, 'x')},
             {"qte", 0},
             {"prix_ht", 1000},
             {"remise_pct", 10}},
            {{"ar_ref", "ART2"}, {"qte", "abc"}, {"prix_ht", 50}},
            {{"ar_ref", "ART3"}, {"qte", "2"}, {"prix_ht", "25.5"}, {"poids", 1.2}}}}};
}

// A line that cannot be converted is logged and left out without failing the order, so the reply
// counts 2 lines of the 3 sent. With no do_type in the payload, the document is of type 6.
TEST_F(MedicalWrites, AnOrderBecomesAnInvoiceWithTheLinesThatConvert) {
  const log::Capture capture;
  EXPECT_EQ(order(medical_order()), (Json{{"success", true},
                                          {"sage_piece", "FAV20260001"},
                                          {"do_type", 6},
                                          {"lignes_created", 2},
                                          {"commande_id", 42}}));
  EXPECT_TRUE(capture.contains("[MEDICAL SYNC] Ligne ignorée ("));
  EXPECT_TRUE(capture.contains("[MEDICAL SYNC] Cmd #42 → Sage FAV20260001 (2/3 lignes)"));
  const Json header = header_row("FAV20260001");
  EXPECT_EQ(header["DO_Domaine"], 0);
  EXPECT_EQ(header["DO_Type"], 6);
  EXPECT_EQ(header["DO_Tiers"], "CLI001");
  // The 22 characters sent are cut to 17 instead of making the insert fail.
  EXPECT_EQ(header["DO_Ref"], "ORDONNANCE-2026-0");
  EXPECT_EQ(header["DO_Motif"], "Consultation");
  EXPECT_EQ(header["DO_Commentaire"], "Cmd médicale #42");
  EXPECT_EQ(header["DO_Date"], "2026-06-15 14:30:00");
  // 1 × 1000 less 10 %, and 2 × 25.5, at 18 %.
  EXPECT_EQ(header["DO_TotalHT"], "951.000000");
  EXPECT_EQ(header["DO_TotalTTC"], "1122.180000");
  const Json lines = line_rows("FAV20260001");
  ASSERT_EQ(lines.size(), 2U);
  EXPECT_EQ(lines[0]["AR_Ref"], "ART1");
  // The description is cut from 80 characters to 69.
  EXPECT_EQ(lines[0]["DL_Design"], std::string(69, 'x'));
  // A quantity of 0 is stored as 1, which is why this line adds 900 to the total and not nothing.
  EXPECT_EQ(lines[0]["DL_Qte"], "1.000000");
  EXPECT_EQ(lines[0]["DL_Taxe1"], "18.000000");
  EXPECT_EQ(lines[1]["AR_Ref"], "ART3");
  EXPECT_EQ(lines[1]["DL_Design"], "");
  EXPECT_EQ(lines[1]["DL_MontantHT"], "51.000000");

  // The smallest accepted order: a customer and a type sent as text. It makes a header without
  // lines, and the type selects the BCV numbering in place of FAV. Without a commande_id the
  // comment stays empty.
  EXPECT_EQ(order({{"do_tiers", "CLI002"}, {"do_type", "1"}}), (Json{{"success", true},
                                                                     {"sage_piece", "BCV20260001"},
                                                                     {"do_type", 1},
                                                                     {"lignes_created", 0},
                                                                     {"commande_id", nullptr}}));
  EXPECT_EQ(header_row("BCV20260001")["DO_Commentaire"], "");
  EXPECT_TRUE(header_row("BCV20260001")["DO_Motif"].is_null());
}

TEST_F(MedicalWrites, ARepeatedOrderGivesTheSameDocument) {
  const Json first = order(medical_order());
  Json again = first;
  again["existing"] = true;
  // The repeat answers with the whole first result, lignes_created included, plus the existing
  // flag. A caller that lost the first reply can therefore send the order again.
  EXPECT_EQ(order(medical_order()), again);
  EXPECT_EQ(rows("SELECT COUNT(*) AS n FROM F_DOCENTETE")[0]["n"], 1);
  EXPECT_EQ(line_rows("FAV20260001").size(), 2U);

  // Another order, or the same number for another customer, is another document.
  Json other = medical_order();
  // The customer and the commande_id together identify an order, so changing either one takes the
  // next number.
  other["commande_id"] = 43;
  EXPECT_EQ(order(other)["sage_piece"], "FAV20260002");
  other["commande_id"] = 42;
  other["do_tiers"] = "CLI002";
  EXPECT_EQ(order(other)["sage_piece"], "FAV20260003");
}

// Counts the statements of one good run, then repeats the order once for each position with that
// statement failing. Each run must end in a complete document or in an unchanged database.
TEST_F(MedicalWrites, AFailureAtAnyStatementOfAnOrderLeavesNothingAndARetrySucceedsOnce) {
  const std::string before = snapshot();
  // The statements of a clean run, counted in the stand-in's statement log.
  std::size_t statements = 0;
  {
    const TempDir dir;
    // The variable is limited to this block, so the log holds the statements of the one clean
    // order and nothing after it.
    const ScopedEnv log_to("SQLSERVER_STANDIN_EXPLAIN", (dir / "statements.log").string());
    ASSERT_EQ(order(medical_order())["success"], true);
    const std::string logged = read_file(dir / "statements.log");
    // Each statement in the log begins with this marker. Moving one character past a match keeps
    // find from returning the same one for ever.
    for (std::size_t at = 0; (at = logged.find("-- T-SQL\n", at)) != std::string::npos; ++at) {
      ++statements;
    }
  }
  // Lines go before headers. With both tables empty the numbering starts again at FAV20260001,
  // which the checks in the loop rely on.
  sage_.exec({"DELETE FROM F_DOCLIGNE", "DELETE FROM F_DOCENTETE"});
  // Header, two lines of four statements each, totals: the numbering reads come first.
  ASSERT_GT(statements, 11U);

  int failed = 0;
  for (std::size_t n = 1; n <= statements; ++n) {
    const log::Capture capture;
    Json result;
    {
      // The injection ends with this inner block, so the reads and the retry below run without it.
      const ScopedEnv fail("SQLSERVER_STANDIN_FAIL_AT", std::to_string(n));
      result = order(medical_order());
    }
    // Success is accepted only with a whole document: both lines and the full total.
    if (result["success"] == true) {
      // A failing read of the numbering row is tolerated: the document is whole.
      EXPECT_EQ(line_rows("FAV20260001").size(), 2U) << n;
      EXPECT_EQ(header_row("FAV20260001")["DO_TotalHT"], "951.000000") << n;
      sage_.exec({"DELETE FROM F_DOCLIGNE", "DELETE FROM F_DOCENTETE"});
      continue;
    }
    ++failed;
    EXPECT_NE(to_text(result["error"]).find("Stand-in: échec injecté"), std::string::npos) << n;
    EXPECT_TRUE(capture.contains("[MEDICAL SYNC] Erreur: ")) << n;
    // The header and lines written before the failing statement must be gone too, so the whole
    // order has to run in one transaction.
    EXPECT_EQ(snapshot(), before) << "failure at statement " << n;
    // The retry makes the document, and the one after finds it.
    ASSERT_EQ(order(medical_order())["sage_piece"], "FAV20260001") << n;
    EXPECT_EQ(order(medical_order())["existing"], true) << n;
    EXPECT_EQ(rows("SELECT COUNT(*) AS n FROM F_DOCENTETE")[0]["n"], 1) << n;
    EXPECT_EQ(line_rows("FAV20260001").size(), 2U) << n;
    sage_.exec({"DELETE FROM F_DOCLIGNE", "DELETE FROM F_DOCENTETE"});
  }
  // Keeps the tolerated branch from hiding a regression: at least eleven positions must really
  // fail the order.
  EXPECT_GT(failed, 10);

  // Here the statements themselves go through and the commit fails, a case the loop cannot reach.
  // The order must report failure and leave no rows.
  const ScopedEnv fail("SQLSERVER_STANDIN_FAIL_COMMIT", "1");
  EXPECT_EQ(order(medical_order())["success"], false);
  EXPECT_EQ(snapshot(), before);
}

// Refusals come back as a map with success false and an error text, not as exceptions. A null
// payload is reported as a missing customer.
TEST_F(MedicalWrites, AnOrderFailsAsAResultMap) {
  const ClientSettings replica_settings = replica();
  const sql::SqlAccess readonly(replica_settings);
  EXPECT_EQ(order(medical_order(), &readonly), (Json{{"success", false}, {"error", kReadOnly}}));
  EXPECT_EQ(order({{"do_tiers", "  "}, {"lignes", medical_order()["lignes"]}}),
            (Json{{"success", false}, {"error", "do_tiers (code client Sage) requis"}}));
  // A lignes value that is not a list is refused outright, unlike a missing one, which gives a
  // document without lines.
  EXPECT_EQ(order({{"do_tiers", "CLI001"}, {"lignes", "ART1"}}),
            (Json{{"success", false}, {"error", "lignes: liste attendue"}}));
  EXPECT_EQ(order(nullptr)["error"], "do_tiers (code client Sage) requis");
  EXPECT_EQ(rows("SELECT COUNT(*) AS n FROM F_DOCENTETE")[0]["n"], 0);
}

// The medical routes pass the dispatcher's read-only gate, which is for Sage
// endpoints; their database writes meet the statement guard.
TEST_F(MedicalWrites, OnAReadOnlySourceMeasuresAreAcknowledgedAndOrdersRefused) {
  // Holds just the two medical registrations, so the requests below depend on no other route.
  RouteTables tables;
  writes::register_vital_sign_writes(tables);
  writes::register_medical_order_writes(tables);
  boost::asio::thread_pool workers(1);
  const ClientSettings settings = replica();
  // The method travels inside the request body as _method, next to the payload.
  const auto request = [&](const char* endpoint, Json payload) {
    return dispatch(tables, settings, endpoint, {{"_method", "POST"}, {"payload", payload}},
                    workers);
  };
  // A fixed timestamp, because this path does not take the pinned clock and the reply could not be
  // compared exactly without one.
  const Json measure = {{"type_vital", "spo2"}, {"valeur", 97}, {"timestamp", "2026-06-15"}};
  Json single = measure;
  single["device_id"] = 3;
  EXPECT_EQ(request("medical/vitaux/push", single), (Json{{"success", true},
                                                          {"data",
                                                           {{"success", true},
                                                            {"device_id", 3},
                                                            {"type_vital", "spo2"},
                                                            {"valeur", 97},
                                                            {"unite", ""},
                                                            {"timestamp", "2026-06-15"}}}}));
  // The measure counts as pushed although nothing is stored: pushed counts acknowledgements, not
  // rows.
  EXPECT_EQ(request("medical/vitaux/push-batch", {{"device_id", 3}, {"vitaux", {measure}}}),
            (Json{{"success", true},
                  {"data",
                   {{"success", true},
                    {"pushed", 1},
                    {"total", 1},
                    {"device_id", 3},
                    {"errors", Json::array()}}}}));
  // The outer success says that the handler ran and returned; the refusal is inside data. A client
  // has to read both levels.
  EXPECT_EQ(request("medical/commandes/sage-sync", medical_order()),
            (Json{{"success", true}, {"data", {{"success", false}, {"error", kReadOnly}}}}));
  // Waits for the worker to finish before the database is inspected.
  workers.join();
  // Read through the fixture's writable connection. The acknowledged measures did not even create
  // their table.
  EXPECT_EQ(vital_tables(), 0);
  EXPECT_EQ(rows("SELECT COUNT(*) AS n FROM F_DOCENTETE")[0]["n"], 0);
}

}  // namespace
}  // namespace bridge::test
