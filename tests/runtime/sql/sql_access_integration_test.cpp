#include "runtime/config/client_settings.hpp"
#include "runtime/core/log.hpp"
#include "runtime/sage/codes.hpp"
#include "runtime/sql/odbc.hpp"
#include "runtime/sql/sql_access.hpp"
#include "testing/sage_db/sql_script.hpp"
#include "tests/runtime/sql/test_server.hpp"
#include "tests/support/temp_dir.hpp"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/regex.hpp>

#include <memory>
#include <string>
#include <vector>

namespace bridge::sql {
namespace {

using ::testing::HasSubstr;

// The real-server program names its suite differently so CTest keeps both.
#ifndef BRIDGE_SQL_SUITE
#define BRIDGE_SQL_SUITE SqlAccessTest
#endif

// A new fixture is built for each test, with its own TestServer handle and an empty T_PIECE.
class BRIDGE_SQL_SUITE : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string reason;
    server_ = test::TestServer::create(reason);
    // GTEST_SKIP returns from SetUp and the test body is not run, so no test meets a null access_.
    if (!server_) GTEST_SKIP() << reason;
    settings_.sql_settings = server_->sql_settings();
    access_ = std::make_unique<SqlAccess>(settings_);
    run_autocommit(R"(CREATE TABLE dbo.T_PIECE (
        cbMarq INT IDENTITY(1,1) NOT NULL,
        DO_Piece VARCHAR(13) NOT NULL,
        DO_Montant DECIMAL(24,6) NULL,
        CONSTRAINT PK_T_PIECE PRIMARY KEY (cbMarq)))");
    // The primary key is cbMarq, so this index is what refuses a repeated DO_Piece; the
    // duplicate-key test expects its name in the error.
    run_autocommit("CREATE UNIQUE INDEX UKA_T_PIECE ON dbo.T_PIECE (DO_Piece)");
  }

  // Runs setup statements. No commit follows, so the connection has to be opened in autocommit
  // mode, which the last argument asks for.
  void run_autocommit(const std::string& sql) {
    Connection connection =
        access_->_get_sql_connection_for_cfg(access_->_get_primary_sql_config(), "sql", true);
    connection.execute(sql);
  }

  // Reads through _exec, on another connection than the one that wrote, so uncommitted changes do
  // not pass for saved ones. The sort makes the result comparable as a whole.
  Json pieces() const {
    return access_->_exec("SELECT DO_Piece, DO_Montant FROM dbo.T_PIECE ORDER BY DO_Piece");
  }

  // Members are destroyed in reverse order: access_ goes first, then the server it talks to, then
  // the settings.
  ClientSettings settings_;
  std::unique_ptr<test::TestServer> server_;
  std::unique_ptr<SqlAccess> access_;
};

TEST_F(BRIDGE_SQL_SUITE, RowsKeepTheirShapes) {
  run_autocommit(R"(CREATE TABLE dbo.T_SHAPE (
      id INT NOT NULL, flag BIT NULL, qty INT NULL, amount DECIMAL(24,6) NULL,
      price FLOAT NULL, stamp DATETIME NULL, day DATE NULL, label NVARCHAR(60) NULL))");
  // Placeholders are filled from left to right between the literals: 1 is the id, 42 the quantity,
  // 2.25 the price, then the day and the label.
  const std::int64_t inserted = access_->_exec_write(
      "INSERT INTO dbo.T_SHAPE (id, flag, qty, amount, price, stamp, day, label) VALUES "
      "(?, 1, ?, 0.5, ?, '2024-03-05 10:20:30.123', ?, ?)",
      {1, 42, 2.25, *SqlDate::parse("2024-03-05"), "  Dépôt “Sud” — 10 % "});
  EXPECT_EQ(inserted, 1);
  access_->_exec_write(
      "INSERT INTO dbo.T_SHAPE (id, flag, qty, amount, price, stamp, day, label) VALUES "
      "(2, 0, ?, -1234567890123.5, NULL, '2024-12-31 23:59:59', NULL, ?)",
      {SqlNull{}, SqlNull{}});

  const Json rows = access_->_exec(
      "SELECT id, flag, qty, amount, price, stamp, day, label FROM dbo.T_SHAPE WITH (NOLOCK) "
      "WHERE id >= ? ORDER BY id",
      {1});
  ASSERT_EQ(rows.size(), 2U);
  // The types decide the shape: BIT gives a boolean, FLOAT a number, and DECIMAL(24,6) a string
  // with six decimals, so 0.5 reads "0.500000". The .123 of the timestamp is widened to six digits
  // and the label is trimmed.
  EXPECT_EQ(
      rows[0].dump(),
      R"({"id":1,"flag":true,"qty":42,"amount":"0.500000","price":2.25,)"
      R"("stamp":"2024-03-05 10:20:30.123000","day":"2024-03-05","label":"Dépôt “Sud” — 10 %"})");
  // A timestamp on a whole second is written without a fraction.
  EXPECT_EQ(rows[1].dump(),
            R"({"id":2,"flag":false,"qty":null,"amount":"-1234567890123.500000","price":null,)"
            R"("stamp":"2024-12-31 23:59:59","day":null,"label":null})");

  // A repeated column name keeps its first place and the later value.
  const Json duplicate = access_->_exec(
      "SELECT id AS a, qty AS b, label AS a FROM dbo.T_SHAPE "
      "WHERE id = 1");
  EXPECT_EQ(duplicate.dump(), R"([{"a":"Dépôt “Sud” — 10 %","b":42}])");
}

TEST_F(BRIDGE_SQL_SUITE, StatementTextCarriesUnicode) {
  // Literals in the statement itself, not only bound text, keep every character.
  EXPECT_EQ(access_->_exec("SELECT N'Dépôt “Sud” ★' AS t, ? AS p", {"Règlement ★"}).dump(),
            R"([{"t":"Dépôt “Sud” ★","p":"Règlement ★"}])");
}

TEST_F(BRIDGE_SQL_SUITE, AStatementWithoutRowsIsNotARead) {
  // An UPDATE returns no result set, so _exec refuses it. The condition 1 = 0 matches nothing, so
  // the data stays the same even if the server runs the statement.
  EXPECT_THROW(access_->_exec("UPDATE dbo.T_PIECE SET DO_Montant = 0 WHERE 1 = 0"), BridgeError);
}

TEST_F(BRIDGE_SQL_SUITE, ExecWriteCommitsOnSuccess) {
  // The return value is the number of rows affected.
  EXPECT_EQ(access_->_exec_write("INSERT INTO dbo.T_PIECE (DO_Piece, DO_Montant) VALUES (?, ?)",
                                 {"FA0001", 10.5}),
            1);
  EXPECT_EQ(access_->_exec_write("UPDATE dbo.T_PIECE SET DO_Montant = DO_Montant * 2"), 1);
  // Read on another connection: the write was committed.
  EXPECT_EQ(pieces().dump(), R"([{"DO_Piece":"FA0001","DO_Montant":"21.000000"}])");
}

TEST_F(BRIDGE_SQL_SUITE, ExecWriteReportsTheDriverErrorAndKeepsTheData) {
  access_->_exec_write("INSERT INTO dbo.T_PIECE (DO_Piece) VALUES (?)", {"FA0001"});
  try {
    // Lower case and a trailing space still make the same key: the server's comparison ignores
    // both here, so "fa0001 " collides with "FA0001".
    access_->_exec_write("INSERT INTO dbo.T_PIECE (DO_Piece) VALUES (?)", {"fa0001 "});
    FAIL() << "duplicate piece accepted";
  } catch (const OdbcError& error) {
    EXPECT_TRUE(error.is_duplicate_key()) << error.what();
    // SQLSTATE 23000 stands for integrity violations in general, foreign keys included, so the
    // state alone does not prove a duplicate.
    EXPECT_EQ(error.sqlstate(), "23000");
    EXPECT_THAT(error.what(), HasSubstr("Cannot insert duplicate key row in object 'dbo.T_PIECE' "
                                        "with unique index 'UKA_T_PIECE'"));
  }
  // The refused insert leaves just the first row.
  EXPECT_EQ(pieces().size(), 1U);
}

TEST_F(BRIDGE_SQL_SUITE, ExecWriteRollsBackWhenTheCommitFails) {
  if (!server_->is_standin()) GTEST_SKIP() << "injection de pannes: stand-in seulement";
  // The variable stays set until the test ends, so it also covers the read below, which still has
  // to work.
  const bridge::test::ScopedEnv fail_commit("SQLSERVER_STANDIN_FAIL_COMMIT", "1");
  EXPECT_THROW(access_->_exec_write("INSERT INTO dbo.T_PIECE (DO_Piece) VALUES ('FA0002')"),
               OdbcError);
  // The INSERT itself ran and only the commit failed, so an empty table shows that the work was
  // undone.
  EXPECT_EQ(pieces().size(), 0U);
}

TEST_F(BRIDGE_SQL_SUITE, ReadOnlySourceRefusesWritesBeforeConnecting) {
  // A copy is changed, which leaves the fixture's own access in primary mode.
  ClientSettings replica = settings_;
  replica.bridge_source_mode = "replica";
  SqlAccess access(replica);
  std::vector<std::string> progress;
  access.set_progress_callback(
      [&](const std::string&, const std::string& text) { progress.push_back(text); });
  log::Capture capture;
  try {
    access._exec_write("INSERT INTO dbo.T_PIECE (DO_Piece) VALUES ('X')");
    FAIL() << "write accepted on a read-only source";
  } catch (const BridgeError& error) {
    // The message is compared in full, which also tells this refusal from an error raised by the
    // driver.
    EXPECT_STREQ(error.what(),
                 "Cette installation bridge est en mode replica_source lecture seule. Les "
                 "écritures SQL Sage sont bloquées par sécurité.");
  }
  // Neither the driver lookup nor the connection's first message happened.
  EXPECT_TRUE(progress.empty());
  EXPECT_FALSE(capture.contains("Pilotes SQL Server"));
  EXPECT_FALSE(capture.contains("[SQL] Connexion"));
  // Reads still work: they fall back on the primary.
  EXPECT_EQ(access._exec("SELECT COUNT(*) AS n FROM dbo.T_PIECE").dump(), R"([{"n":0}])");
  // The label keeps the requested role, replica, although the primary answers. As progress was
  // empty until now, the first entry belongs to this read.
  EXPECT_THAT(progress.front(), HasSubstr("[SQL] Connexion (bridge-source:replica) -> "));
}

TEST_F(BRIDGE_SQL_SUITE, OpeningReportsProgressAndFailures) {
  std::vector<std::string> progress;
  access_->set_progress_callback([&](const std::string& level, const std::string& text) {
    progress.push_back(level + " " + text);
  });
  const std::string server = settings_.sql_settings["server"];
  const std::string database = settings_.sql_settings["database"];
  access_->_exec("SELECT 1 AS one");
  // One message comes before the attempt and one after it, so a slow login is announced while it
  // is still pending.
  ASSERT_EQ(progress.size(), 2U);
  EXPECT_EQ(progress[0],
            "INFO [SQL] Connexion (bridge-source:primary) -> " + server + " / " + database);
  EXPECT_EQ(progress[1],
            "SUCCESS [SQL] Connexion OK (bridge-source:primary) -> " + database + "@" + server);

  // Emptied so that the indexes below refer to the failed attempt alone.
  progress.clear();
  // This is a config of its own, so the wrong database name does not reach the fixture's settings.
  Json missing = access_->_get_primary_sql_config();
  missing["database"] = "NoSuchDatabase";
  try {
    access_->_get_sql_connection_for_cfg(missing, "replication-target");
    FAIL() << "connected to a missing database";
  } catch (const OdbcError& error) {
    // The server's own error number must survive in the exception; this is the one SQL Server
    // gives when it cannot open the requested database.
    EXPECT_EQ(error.native_error(), 4060) << error.what();
    ASSERT_EQ(progress.size(), 2U);
    // A failure replaces the success message, so there are still two entries, and the text of the
    // exception is repeated in the second.
    EXPECT_EQ(progress[1], "ERROR [SQL] Echec connexion (replication-target) " + server +
                               "/NoSuchDatabase: " + error.what());
  }
}

TEST_F(BRIDGE_SQL_SUITE, BracedValuesReachTheDriverWhole) {
  // A password holding ";DATABASE=master" stays a password: the connection
  // still reaches the test database.
  settings_.sql_settings["username"] = "bridge";
  // The closing brace is doubled and the whole value wrapped, so this password is written
  // PWD={p;DATABASE=master;{x}}}. Without the wrapping, the first semicolon would end it.
  settings_.sql_settings["password"] = "p;DATABASE=master;{x}";
  if (!server_->is_standin()) GTEST_SKIP() << "le serveur réel refuserait cet identifiant";
  // T_PIECE exists in the test database, so finding it shows which database was reached.
  EXPECT_EQ(access_->_exec("SELECT COUNT(*) AS n FROM dbo.T_PIECE").dump(), R"([{"n":0}])");
}

TEST_F(BRIDGE_SQL_SUITE, ArrayBindingAndBatchedFetch) {
  Connection connection = access_->get_sql_connection();
  Statement insert = connection.statement();
  const std::vector<std::vector<SqlParam>> rows = {
      {"B1", 1.5}, {"B2", SqlNull{}}, {"B3", 3.0}, {"B4", 4.0}, {"B5", SqlNull{}}};
  // The result is the total for the batch, nulls included, and not a count per row.
  EXPECT_EQ(
      insert.execute_batch("INSERT INTO dbo.T_PIECE (DO_Piece, DO_Montant) VALUES (?, ?)", rows),
      5);
  connection.commit();

  Statement select = connection.statement();
  select.execute("SELECT DO_Piece, DO_Montant FROM dbo.T_PIECE ORDER BY DO_Piece");
  std::vector<std::size_t> sizes;
  std::vector<SqlCell> amounts;
  for (;;) {
    // Five rows in batches of at most two give sizes 2, 2 and 1, then an empty batch that marks
    // the end. The size is recorded before the test for the end, which is why the expected list
    // finishes with 0.
    const auto batch = select.fetch_batch(2);
    sizes.push_back(batch.size());
    if (batch.empty()) break;
    for (const auto& row : batch) amounts.push_back(row[1]);
  }
  EXPECT_EQ(sizes, (std::vector<std::size_t>{2, 2, 1, 0}));

  // Integer, date, timestamp and all-null columns; a column of mixed kinds is refused.
  connection.execute(
      "CREATE TABLE dbo.T_BATCH (n INT NULL, d DATE NULL, t DATETIME NULL, s NVARCHAR(10) NULL)");
  Statement batch = connection.statement();
  const SqlDate leap = *SqlDate::parse("2024-02-29");
  // The second row is null throughout, and s is null in both rows, so no value in that column
  // tells the driver its type.
  const std::vector<std::vector<SqlParam>> typed = {
      {7, leap, SqlTimestamp(leap, 23, 59, 58, 123456), SqlNull{}},
      {SqlNull{}, SqlNull{}, SqlNull{}, SqlNull{}}};
  const char* kInsert = "INSERT INTO dbo.T_BATCH (n, d, t, s) VALUES (?, ?, ?, ?)";
  EXPECT_EQ(batch.execute_batch(kInsert, typed), 2);
  // SQL Server sorts nulls lowest, so descending order puts 7 first. DATETIME is coarser than a
  // microsecond, which is why .123456 comes back as .123000.
  EXPECT_EQ(connection.query("SELECT n, d, t, s FROM dbo.T_BATCH ORDER BY n DESC").dump(),
            R"([{"n":7,"d":"2024-02-29","t":"2024-02-29 23:59:58.123000","s":null},)"
            R"({"n":null,"d":null,"t":null,"s":null}])");
  // Column n holds an integer in one row and text in the other, which a single array binding
  // cannot carry.
  const std::vector<std::vector<SqlParam>> mixed = {{1, SqlNull{}, SqlNull{}, SqlNull{}},
                                                    {"x", SqlNull{}, SqlNull{}, SqlNull{}}};
  EXPECT_THROW(batch.execute_batch(kInsert, mixed), BridgeError);
  // The amounts come from the batched fetch above: decimals as text with six digits, and nulls as
  // monostate rather than as empty text.
  EXPECT_EQ(amounts, (std::vector<SqlCell>{std::string("1.500000"), std::monostate{},
                                           std::string("3.000000"), std::string("4.000000"),
                                           std::monostate{}}));
}

// The rows of `sql` read one SQLGetData at a time, as the row path reads
// them: the reference for the block reads.
Rows rows_one_by_one(Connection& connection, const std::string& sql) {
  Statement statement = connection.statement();
  statement.execute(sql);
  // The column names belong to the result, so they are read after execute.
  Rows rows(statement.column_names());
  // The same cells are refilled by each fetch, so add has to take what it needs before the next
  // one.
  SqlRow cells;
  while (statement.fetch(cells)) rows.add(cells);
  return rows;
}

// Reads the query both ways and compares the results. It runs twice, so it has to give the same
// rows in the same order each time. The frame text and the JSON form are checked separately, as
// each is produced by its own method.
void expect_same_rows(Connection& connection, const std::string& sql) {
  const Rows expected = rows_one_by_one(connection, sql);
  const Rows got = connection.query_rows(sql);
  std::string expected_frame;
  std::string got_frame;
  expected.write(expected_frame);
  got.write(got_frame);
  EXPECT_EQ(got.size(), expected.size()) << sql;
  EXPECT_EQ(got_frame, expected_frame) << sql;
  EXPECT_EQ(got.to_json(), expected.to_json()) << sql;
}

// Reads go through the driver's row arrays where every column has a bounded
// binding, and give exactly the rows of the row-by-row read: over several
// blocks, with every kind of value, nulls and text to repair.
TEST_F(BRIDGE_SQL_SUITE, BlockReadsGiveTheRowsOfTheRowByRowRead) {
  Connection connection = access_->get_sql_connection();
  connection.execute(R"(CREATE TABLE dbo.T_BLOCK (
      id INT NOT NULL, flag BIT NULL, big BIGINT NULL, amount DECIMAL(24,6) NULL,
      price FLOAT NULL, stamp DATETIME NULL, day DATE NULL, code VARCHAR(12) NULL,
      label NVARCHAR(60) NULL))");
  const std::vector<std::string> labels = {
      "Dépôt “Sud” — 10 %",        "  marges  ", "CafÃ© crÃ¨me", "C?te d'Ivoire", "",
      "\xC2\xA0insécable\xC2\xA0", "★ 𝄞"};
  std::vector<std::vector<SqlParam>> batch;
  const SqlDate day = *SqlDate::parse("2024-02-29");
  for (int i = 0; i < 2345; ++i) {
    // One row in eleven, starting with row 0, is null in all columns except id, so nulls fall at
    // varying places within the blocks.
    const bool blank = i % 11 == 0;
    // Both sides of each choice are wrapped so that they share one type, and the flag is passed as
    // an integer because a boolean does not convert to SqlParam. The product needs 64 bits from i
    // = 3 on. Amounts are sent as text, so i = 5 gives "-995.000005". Timestamps alternate between
    // whole seconds and fractions.
    batch.push_back({i, blank ? SqlParam(SqlNull{}) : SqlParam(i % 2),
                     blank ? SqlParam(SqlNull{}) : SqlParam(std::int64_t{i} * 1000000007),
                     blank ? SqlParam(SqlNull{}) : SqlParam(fmt::format("{}.{:06}", i - 1000, i)),
                     blank ? SqlParam(SqlNull{}) : SqlParam(i / 8.0),
                     blank ? SqlParam(SqlNull{})
                           : SqlParam(SqlTimestamp(day, i % 24, i % 60, 7, (i % 3) * 250000)),
                     blank ? SqlParam(SqlNull{}) : SqlParam(day),
                     blank ? SqlParam(SqlNull{}) : SqlParam(fmt::format("C{:06}", i)),
                     blank ? SqlParam(SqlNull{}) : SqlParam(labels[i % labels.size()])});
  }
  // Nothing is committed here; the comparisons read on the same connection, which sees its own
  // work.
  connection.statement().execute_batch(
      "INSERT INTO dbo.T_BLOCK (id, flag, big, amount, price, stamp, day, code, label) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
      batch);
  // The cast adds a wider decimal with another scale, so two decimal columns of different shape
  // sit in the same block.
  expect_same_rows(connection,
                   "SELECT id, flag, big, amount, price, stamp, day, code, label, "
                   "CAST(amount AS DECIMAL(38,2)) AS rounded FROM dbo.T_BLOCK ORDER BY id");
  // A repeated name: the later column's value at the first one's place.
  expect_same_rows(connection, "SELECT id AS a, label AS b, code AS a FROM dbo.T_BLOCK");
  // No row matches, so both reads must agree on an empty set.
  expect_same_rows(connection, "SELECT id FROM dbo.T_BLOCK WHERE id < 0");
}

// Where block reads cannot apply, the row-by-row read serves: text without a
// bounded size, and a value longer than its column's declared size (which
// only the stand-in lets in).
TEST_F(BRIDGE_SQL_SUITE, ReadsOutsideBlockBindingsKeepEveryCharacter) {
  Connection connection = access_->get_sql_connection();
  connection.execute("CREATE TABLE dbo.T_LONG (id INT NOT NULL, note NVARCHAR(MAX) NULL)");
  // Fills with "é" on the left up to 5000 characters, so "fin" comes last: 4997 letters of two
  // bytes each plus 3 make 9997 bytes. A read that stops early loses the ending.
  const std::string note = fmt::format("{:é>5000}", "fin");
  connection.execute("INSERT INTO dbo.T_LONG (id, note) VALUES (?, ?)", {1, note});
  const Rows rows = connection.query_rows("SELECT id, note FROM dbo.T_LONG");
  ASSERT_EQ(rows.size(), 1U);
  EXPECT_EQ(rows.get(0, "note").text(), note);
  expect_same_rows(connection, "SELECT id, note FROM dbo.T_LONG");

  // Returns instead of skipping, so the checks above still count as a pass on a real server.
  if (!server_->is_standin()) return;
  connection.execute("CREATE TABLE dbo.T_SHORT (id INT NOT NULL, code VARCHAR(4) NULL)");
  std::vector<std::vector<SqlParam>> batch;
  // The other codes run from "c0" to "c99" and fit in four characters; only row 1200 is too long.
  // Being deep in the result, it also shows whether a change of reading method part-way loses or
  // repeats rows.
  for (int i = 0; i < 1500; ++i) {
    batch.push_back({i, i == 1200 ? fmt::format("trop long {}", i) : fmt::format("c{}", i % 100)});
  }
  connection.statement().execute_batch("INSERT INTO dbo.T_SHORT (id, code) VALUES (?, ?)", batch);
  const Rows whole = connection.query_rows("SELECT id, code FROM dbo.T_SHORT ORDER BY id");
  ASSERT_EQ(whole.size(), 1500U);
  EXPECT_EQ(whole.get(1200, "code").text(), "trop long 1200");
  expect_same_rows(connection, "SELECT id, code FROM dbo.T_SHORT ORDER BY id");
}

// The Sage schema and demo data, loaded the way the other integration tests
// load them, read back with the shapes handlers rely on.
TEST_F(BRIDGE_SQL_SUITE, SageDocumentsComeBackShaped) {
  {
    Connection connection = access_->get_sql_connection();
    // The schema has to run before the data that fills its tables.
    for (const char* script : {SAGE_SCHEMA_SQL, SAGE_DEMO_DATA_SQL}) {
      for (const auto& statement : standin::read_script(script)) connection.execute(statement);
    }
    // The reads below use another connection, so without this commit they would not find the
    // tables. The block also closes this connection first.
    connection.commit();
  }
  const Json invoices = access_->_exec(
      R"(SELECT DO_Domaine, DO_Type, DO_Piece, DO_Date, DO_TotalHT
         FROM F_DOCENTETE WITH (NOLOCK)
         WHERE DO_Domaine = ? AND DO_Type IN (?, ?)
         ORDER BY DO_Piece)",
      {sage::domaine::kVente, sage::type_doc::kFacturesVente[0],
       sage::type_doc::kFacturesVente[1]});
  // An empty result would make the loop below pass without checking anything, so it stops the test
  // here.
  ASSERT_FALSE(invoices.empty());
  // The fraction is optional because whole seconds are written without one. regex_match has to
  // cover the entire text, so no anchors are needed.
  const boost::regex date(R"([0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}(\.[0-9]{6})?)");
  const boost::regex amount(R"(-?[0-9]+\.[0-9]{6})");
  for (const Json& row : invoices) {
    EXPECT_EQ(row["DO_Domaine"], sage::domaine::kVente);
    EXPECT_TRUE(row["DO_Type"] == sage::type_doc::kFacture ||
                row["DO_Type"] == sage::type_doc::kFactureComptabilisee);
    const std::string piece = row["DO_Piece"];
    // A trailing space would mean that the padding of a stored code had reached the caller.
    EXPECT_TRUE(!piece.empty() && piece.size() <= 13 && piece.back() != ' ') << piece;
    EXPECT_TRUE(boost::regex_match(row["DO_Date"].get<std::string>(), date)) << row.dump();
    EXPECT_TRUE(boost::regex_match(row["DO_TotalHT"].get<std::string>(), amount)) << row.dump();
  }
}

// A multi-statement write opened with get_sql_connection, failed at each of
// its statements and at its commit in turn: every failure leaves the data as
// it was, and the run without failure leaves all its changes.
TEST_F(BRIDGE_SQL_SUITE, TransactionFailingAtAnyStepLeavesTheDataAsItWas) {
  if (!server_->is_standin()) GTEST_SKIP() << "injection de pannes: stand-in seulement";
  access_->_exec_write(
      "INSERT INTO dbo.T_PIECE (DO_Piece, DO_Montant) VALUES ('A', 1), ('B', 2), ('C', 3)");
  const Json before = pieces();
  // Each call opens a new connection. When a statement or the commit throws, that connection is
  // destroyed uncommitted, and this is what has to undo the earlier statements.
  const auto transaction = [&] {
    Connection connection = access_->get_sql_connection();
    connection.execute("UPDATE dbo.T_PIECE SET DO_Montant = DO_Montant + 10 WHERE DO_Piece = ?",
                       {"A"});
    connection.execute("DELETE FROM dbo.T_PIECE WHERE DO_Piece = ?", {"B"});
    connection.execute("INSERT INTO dbo.T_PIECE (DO_Piece, DO_Montant) VALUES (?, ?)", {"D", 4.0});
    const Json check = connection.query("SELECT COUNT(*) AS n FROM dbo.T_PIECE");
    // Three pieces, less B, plus D, make three again. The open transaction sees its own changes.
    EXPECT_EQ(check[0]["n"], 3);
    connection.commit();
  };

  {
    // The block ends the commit failure before the loop, which injects failures of another kind.
    const bridge::test::ScopedEnv fail_commit("SQLSERVER_STANDIN_FAIL_COMMIT", "1");
    EXPECT_THROW(transaction(), OdbcError);
  }
  EXPECT_EQ(pieces(), before) << "after a failed commit";

  // The last round runs past the last statement, so nothing fails and it commits.
  int failures = 0;
  // Steps 1 to 4 fail the update, the delete, the insert and the count in turn. Step 5 finds no
  // fifth statement to fail, so the transaction commits and the loop ends.
  for (int step = 1;; ++step) {
    bool failed = false;
    {
      // Set in a block of its own, so that the injection is over before pieces() runs a statement
      // below.
      const bridge::test::ScopedEnv fail_at("SQLSERVER_STANDIN_FAIL_AT", std::to_string(step));
      try {
        transaction();
      } catch (const OdbcError& error) {
        // The number identifies the injected error, so a genuine failure of a statement cannot
        // pass for it.
        EXPECT_EQ(error.native_error(), 50001) << error.what();
        failed = true;
      }
    }
    // Leaves before the comparison, because a successful round has rightly changed the data.
    if (!failed) break;
    ++failures;
    EXPECT_EQ(pieces(), before) << "after a failure at statement " << step;
    // Stops a loop that has no end condition of its own, should every round keep failing.
    ASSERT_LT(step, 20) << "the injected failure never stopped";
  }
  // Guards against a loop that passes because nothing was injected: all four statements must have
  // failed once.
  EXPECT_EQ(failures, 4);
  // A holds 1 + 10 = 11, so only the last round's update counts; one surviving failed round would
  // have made it 21.
  EXPECT_EQ(
      pieces().dump(),
      R"([{"DO_Piece":"A","DO_Montant":"11.000000"},{"DO_Piece":"C","DO_Montant":"3.000000"},)"
      R"({"DO_Piece":"D","DO_Montant":"4.000000"}])");
}

}  // namespace
}  // namespace bridge::sql
