// Expenses booked in the general ledger, against the stand-in: the rows of a
// piece, its balance, its number, its replacement and deletion, failures at
// every statement, two creations at once, the listing and the read-only
// refusal.
#include "writes/expenses.hpp"

#include "tests/reads/dispatch_request.hpp"
#include "tests/writes/document_writes_fixture.hpp"

#include <gtest/gtest.h>
#include <boost/asio/thread_pool.hpp>

#include <algorithm>
#include <future>

namespace bridge::test {
namespace {

// Checks how an expense becomes entries in the general ledger: a debit of the charge, a debit of
// the VAT if there is any, one credit of their sum, and an analytic row when one is asked for. The
// fixture seeds accounts in an otherwise empty database, calls the write handler with a pinned
// clock and reads the ledger tables back with plain SQL. Rows inserted directly stand for entries
// made in Sage itself, which the handler must neither number after nor touch. Tests of failures
// compare snapshot() before and after, and the last ones go through the dispatcher.
class Expenses : public ::testing::Test {
 protected:
  Expenses() {
    // The accounts are chosen to tell the rules apart: 601 and 601001 show which charge account is
    // the default, and 521001 and 571000 which treasury account goes with a journal. The two
    // analytic accounts lie on different axes, so a wrong axis shows.
    sage_.exec(
        {"INSERT INTO F_COMPTEG (CG_Num, CG_Intitule) VALUES ('601', 'Achats'), "
         "('601001', 'Achats de marchandises'), ('605200', 'Electricite'), "
         "('44566', 'TVA deductible'), ('521001', 'Banque'), ('571000', 'Caisse')",
         "INSERT INTO F_COMPTEA (N_Analytique, CA_Num, CA_Intitule) VALUES "
         "(1, 'ADMIN', 'Administration'), (2, 'ABIDJAN', 'Site Abidjan')"});
  }

  Json depenses(const std::string& method, Json payload, std::string record_id = {}) const {
    return depenses_on(sage_.sql, method, std::move(payload), std::move(record_id));
  }
  // Static and given its connection, so that the read-only test can send the same requests through
  // another one. An empty record_id leaves the key out, as for a request whose path names no
  // record.
  static Json depenses_on(const sql::SqlAccess& db, const std::string& method, Json payload,
                          std::string record_id = {}) {
    Json params{{"payload", std::move(payload)}};
    if (!record_id.empty()) params["_record_id"] = record_id;
    return writes::_w_depenses(db, method, params, pinned_now());
  }
  Json rows(std::string_view sql) const { return sage_.sql._exec(sql); }
  // The entries of a piece as (account, side, amount), in entry order.
  Json entries(std::string_view piece) const {
    // Reads by piece number alone, so entries of Sage's own under the same number are included;
    // the replacement test relies on that.
    Json out = Json::array();
    for (const Json& row : sage_.sql._exec("SELECT CG_Num, EC_Sens, EC_Montant FROM F_ECRITUREC "
                                           "WHERE EC_Piece = ? ORDER BY EC_No",
                                           {std::string(piece)})) {
      out.push_back(Json::array({row["CG_Num"], row["EC_Sens"], row["EC_Montant"]}));
    }
    return out;
  }
  // Everything a failed write must leave as it was.
  std::string snapshot() const {
    return rows("SELECT * FROM F_ECRITUREC ORDER BY EC_No").dump() +
           rows(
               "SELECT EC_No, N_Analytique, EA_Ligne, CA_Num, EA_Montant, EA_Quantite "
               "FROM F_ECRITUREA ORDER BY cbMarq")
               .dump();
  }
  // The query must name its result n.
  std::int64_t count(std::string_view sql) const {
    return rows(sql).at(0)["n"].get<std::int64_t>();
  }

  SageFixture sage_{empty_sage()};
};

// A payload with a label and the given keys.
Json expense(Json keys = Json::object()) {
  // The label is there because the handler refuses an expense without one. Keys given by the
  // caller win, so a test can replace the label too.
  Json payload{{"dep_libelle", "Facture électricité"}};
  payload.update(keys);
  return payload;
}

TEST_F(Expenses, APieceDebitsTheChargeAndTheVatAndCreditsTheirSum) {
  // Entries are listed as account, side and amount, with 0 for a debit and 1 for a credit. In the
  // last case the rate 18.004 counts as 18.00: 0.123457 at 18 % gives 0.022222, where the
  // unrounded rate would give 0.022227. The credit adds the two rounded debits, 0.145679, so the
  // piece balances to the last decimal.
  const struct {
    const char* title;
    Json payload;
    Json entries;
    int reglement;
  } cases[] = {
      {"cash journal, 18 %",
       {{"dep_montant", 100000}, {"dep_tva", 18}, {"jo_num", "CA01"}},
       {{"601001", 0, "100000.000000"},
        {"44566", 0, "18000.000000"},
        {"571000", 1, "118000.000000"}},
       0},
      {"no VAT: two rows, the credit is the amount",
       {{"dep_montant", "2500.5"}, {"dep_tva", 0}, {"dep_mode", 4}},
       {{"601001", 0, "2500.500000"}, {"521001", 1, "2500.500000"}},
       6},
      {"an amount incl. VAT that disagrees: the credit still balances",
       {{"dep_montant", 100000}, {"dep_tva", 18}, {"dep_montant_ttc", 120000}, {"dep_mode", 0}},
       {{"601001", 0, "100000.000000"},
        {"44566", 0, "18000.000000"},
        {"521001", 1, "118000.000000"}},
       2},
      {"a rate below zero writes no VAT row",
       {{"dep_montant", 100}, {"dep_tva", -5}, {"dep_mode", 9}},
       {{"601001", 0, "100.000000"}, {"521001", 1, "100.000000"}},
       0},
      {"exact accounts before prefixes: 6012 is no account, 601001 is",
       {{"dep_montant", 10}, {"dep_compte", "6012"}, {"dep_mode", 1}},
       {{"601001", 0, "10.000000"}, {"521001", 1, "10.000000"}},
       1},
      {"a requested account that exists; amounts rounded to 6 decimals",
       {{"dep_montant", 0.1234567}, {"dep_tva", 18.004}, {"dep_compte", " 605200 "}},
       {{"605200", 0, "0.123457"}, {"44566", 0, "0.022222"}, {"521001", 1, "0.145679"}},
       0},
  };
  for (const auto& c : cases) {
    // With the ledger empty, each case gets DEP0000001 again, and the sums and counts below
    // concern this piece alone.
    sage_.exec({"DELETE FROM F_ECRITUREC"});
    const log::Capture capture;
    EXPECT_EQ(depenses("POST", expense(c.payload)),
              (Json{{"created", "DEP0000001"}, {"bridge_piece", "DEP0000001"}}))
        << c.title;
    EXPECT_EQ(entries("DEP0000001"), c.entries) << c.title;
    // Counts over the whole table, so a match means that every entry of the piece carries the
    // settlement code, and not the charge row only. The code differs from the dep_mode sent: 4 is
    // stored as 6, 0 as 2, and the unknown 9 as 0.
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM F_ECRITUREC WHERE N_Reglement = " +
                    std::to_string(c.reglement)),
              static_cast<std::int64_t>(c.entries.size()))
        << c.title;
    // The ledger balances: the debits and the credit of the piece agree.
    EXPECT_EQ(rows("SELECT SUM(CASE WHEN EC_Sens = 0 THEN EC_Montant ELSE -EC_Montant END) AS s "
                   "FROM F_ECRITUREC")[0]["s"],
              "0.000000")
        << c.title;
    // Works in both directions: the warning must appear in the case that gives an amount with tax,
    // and must be absent from the others.
    EXPECT_EQ(capture.contains("⚠️ Montant TTC 120000.0 différent de HT + TVA (118000.0)"),
              c.payload.contains("dep_montant_ttc"))
        << c.title;
  }

  // Looks at the entries of the last case, which the loop leaves in place. That payload gave no
  // journal and no date, so OD and the pinned time are the defaults.
  const Json row = rows("SELECT * FROM F_ECRITUREC ORDER BY EC_No")[0];
  EXPECT_EQ(row["EC_No"], 1);
  EXPECT_EQ(row["JO_Num"], "OD");
  EXPECT_EQ(row["JM_Date"], "2026-06-15 14:30:00");
  EXPECT_EQ(row["EC_Date"], "2026-06-15 14:30:00");
  EXPECT_EQ(row["EC_Intitule"], "Facture électricité");
  EXPECT_EQ(row["EC_Reference"], "NUVDEP");
  EXPECT_TRUE(row["CT_Num"].is_null());
}

TEST_F(Expenses, LabelsCodesDatesAndTheAnalyticRow) {
  // Longer than the column allows, and sent with spaces around it: they must be trimmed before the
  // cut, otherwise two of the 69 places would go to blanks.
  const std::string long_label(80, 'e');
  depenses("POST", {{"dep_libelle", "  " + long_label + "  "},
                    {"dep_date", "02/06/2026"},
                    {"dep_montant", 85000},
                    {"dep_reference", "RÉFÉRENCE-TROP-LONGUE-POUR-SAGE"},
                    {"dep_categorie", " ENERGIE "},
                    {"jo_num", " CA01 "},
                    {"dep_compte_analytique", "ADM"},
                    {"dep_quantite_analytique", 2.5}});
  const Json row = rows("SELECT * FROM F_ECRITUREC ORDER BY EC_No")[0];
  EXPECT_EQ(row["EC_Intitule"], std::string(69, 'e'));
  // Read day first: 02/06/2026 is the second of June, not the sixth of February.
  EXPECT_EQ(row["EC_Date"], "2026-06-02 00:00:00");
  // Cut to 17 characters, not bytes. The two accented letters take two bytes each in UTF-8, so a
  // cut at 17 bytes would give a shorter text.
  EXPECT_EQ(row["EC_RefPiece"], "RÉFÉRENCE-TROP-LO");
  EXPECT_EQ(row["EC_TresoPiece"], "ENERGIE");
  EXPECT_EQ(row["JO_Num"], "CA01");
  const char* kAnalytic =
      "SELECT EC_No, N_Analytique, EA_Ligne, CA_Num, EA_Montant, EA_Quantite FROM F_ECRITUREA "
      "ORDER BY cbMarq";
  // Found by prefix, on its own axis, attached to the charge row.
  EXPECT_EQ(rows(kAnalytic), (Json{{{"EC_No", 1},
                                    {"N_Analytique", 1},
                                    {"EA_Ligne", 1},
                                    {"CA_Num", "ADMIN"},
                                    {"EA_Montant", "85000.000000"},
                                    {"EA_Quantite", "2.500000"}}}));

  // Unknown to Sage: written as requested, on the given axis or on none.
  depenses("POST", expense({{"dep_montant", 10},
                            {"dep_compte_analytique", "PROJET-X"},
                            {"dep_axe_analytique", "3"}}));
  // An axis that is not a number falls back to 0 and the expense is still written. A number out of
  // range is an error instead, as the validation test shows.
  depenses("POST", expense({{"dep_montant", 10},
                            {"dep_compte_analytique", "PROJET-Y"},
                            {"dep_axe_analytique", "trois"}}));
  // No amount: no analytic row.
  depenses("POST", expense({{"dep_compte_analytique", "ADMIN"}}));
  const Json analytic = rows(kAnalytic);
  // Four expenses were written, three of them with an amount, and only these have an analytic row.
  ASSERT_EQ(analytic.size(), 3U);
  EXPECT_EQ(analytic[1]["CA_Num"], "PROJET-X");
  EXPECT_EQ(analytic[1]["N_Analytique"], 3);
  // The quantity is 1 when none is given.
  EXPECT_EQ(analytic[1]["EA_Quantite"], "1.000000");
  EXPECT_EQ(analytic[2]["CA_Num"], "PROJET-Y");
  EXPECT_EQ(analytic[2]["N_Analytique"], 0);
}

TEST(ExpensePieces, TheNextNumberFollowsTheGreatestNumberOfAnyPiece) {
  // The digits of a piece are joined whatever stands between them: 2024-EXP-7 counts as 20247, so
  // the next is 20248, padded to seven digits. Seven is a minimum and not a limit: after
  // DEP10000000 comes DEP10000001. Pieces without digits count as nothing, and an empty list
  // starts at 1.
  const struct {
    std::vector<std::string> pieces;
    const char* next;
  } cases[] = {
      {{}, "DEP0000001"},
      {{"SANS-CHIFFRE", ""}, "DEP0000001"},
      {{"DEP0000041", "DEP0000007"}, "DEP0000042"},
      {{"2024-EXP-7"}, "DEP0020248"},
      // Text order would pick DEP9999999 again and again.
      {{"DEP9999999", "DEP10000000"}, "DEP10000001"},
      // A piece without digits that sorts last does not restart the count.
      {{"DEP0000005", "ZZZ"}, "DEP0000006"},
      {{"DEP041", "DEP0000041"}, "DEP0000042"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(writes::next_depense_piece(c.pieces), c.next) << fmt::format("{}", c.pieces.size());
  }
}

TEST_F(Expenses, NumbersFollowTheBridgesOwnPiecesAndAGivenPieceIsNeverShared) {
  // Sage's own entry with a greater number is not an expense.
  sage_.exec(
      {"INSERT INTO F_ECRITUREC (JO_Num, EC_No, EC_Piece, CG_Num, EC_Sens, EC_Montant) "
       "VALUES ('OD', 50, 'DEP0000900', '601', 0, 5)"});
  EXPECT_EQ(depenses("POST", expense({{"dep_piece", "2024-EXP-7"}}))["created"], "2024-EXP-7");
  // Follows 2024-EXP-7, read as 20247. Had Sage's DEP0000900 been the only piece counted, the
  // number would have been DEP0000901.
  EXPECT_EQ(depenses("POST", expense())["created"], "DEP0020248");
  // Entry numbers, unlike piece numbers, are shared with Sage and continue after its 50. The two
  // expenses have no amount and no VAT, and each still writes its two entries.
  EXPECT_EQ(count("SELECT COUNT(*) AS n FROM F_ECRITUREC WHERE EC_No > 50"), 4)
      << "entry numbers continue after the greatest one";

  const std::string before = snapshot();
  // Case and surrounding spaces do not make a number new. The message repeats the number as typed,
  // only trimmed.
  for (const char* piece : {"DEP0020248", " dep0020248 ", "2024-exp-7"}) {
    EXPECT_EQ(error_of([&] {
                depenses("POST", expense({{"bridge_piece", piece}}));
              }),
              fmt::format("La dépense {} existe déjà", trim(piece)));
    // The number may also come from the path, and must be refused in the same way there.
    EXPECT_EQ(error_of([&] { depenses("POST", expense(), piece); }),
              fmt::format("La dépense {} existe déjà", trim(piece)));
  }
  EXPECT_EQ(snapshot(), before);
  // A number that only Sage's own entries use is free for an expense.
  EXPECT_EQ(depenses("POST", expense({{"EC_Piece", "DEP0000900"}}))["created"], "DEP0000900");
}

TEST_F(Expenses, ValidationFailsBeforeAnythingIsWritten) {
  // Gives the updates below an expense that exists, so their errors concern the values sent and
  // not a missing record. It also gives the snapshot rows that a half-done update would damage.
  depenses("POST", expense({{"dep_montant", 10}}));
  const std::string before = snapshot();
  // The wrong method and the missing identifiers are tried with otherwise usable payloads, so each
  // case has one thing wrong. The axis of 70000 is refused by range, before it can reach the
  // database.
  const struct {
    const char* method;
    Json payload;
    const char* record_id;
    const char* error;  // nullptr: the reading error naming the value
  } cases[] = {
      {"POST", {{"dep_montant", 10}}, "", "dep_libelle est requis"},
      {"POST", {{"dep_libelle", "  "}}, "", "dep_libelle est requis"},
      {"PUT", expense(), "", "bridge_piece requis pour la mise à jour"},
      {"DELETE", Json::object(), "", "bridge_piece requis pour la suppression"},
      {"PATCH", expense(), "DEP0000001", "Méthode PATCH non supportée pour dépenses"},
      {"POST", expense({{"dep_montant", "dix"}}), "", nullptr},
      {"POST", expense({{"dep_montant_ttc", "beaucoup"}}), "", nullptr},
      {"PUT", expense({{"dep_mode", "espèces"}}), "DEP0000001", nullptr},
      {"PUT", expense({{"dep_mode", "1.5"}}), "DEP0000001", nullptr},
      {"POST", expense({{"dep_compte_analytique", "X"}, {"dep_axe_analytique", 70000}}), "",
       "dep_axe_analytique hors limites: 70000 (attendu entre -32768 et 32767)"},
  };
  for (const auto& c : cases) {
    const std::string error = error_of([&] { depenses(c.method, c.payload, c.record_id); });
    if (c.error) {
      EXPECT_EQ(error, c.error) << c.payload;
    } else {
      // Only the presence of an error is checked here, because its wording comes from reading the
      // number.
      EXPECT_FALSE(error.empty()) << c.payload;
    }
    EXPECT_EQ(snapshot(), before) << c.payload;
  }

  // Without charge or treasury accounts nothing can be booked.
  sage_.exec({"DELETE FROM F_COMPTEG WHERE CG_Num LIKE '5%'"});
  EXPECT_EQ(error_of([&] { depenses("PUT", expense(), "DEP0000001"); }),
            "Aucun compte de tresorerie Sage disponible pour le journal OD");
  sage_.exec({"DELETE FROM F_COMPTEG WHERE CG_Num LIKE '6%'"});
  EXPECT_EQ(error_of([&] { depenses("PUT", expense(), "DEP0000001"); }),
            "Aucun compte de charge Sage disponible pour la depense");
  // Both updates failed before the old entries were removed for good: the expense booked at the
  // start is still complete. The snapshot covers the two entry tables and not the accounts, so the
  // deletions above do not disturb it.
  EXPECT_EQ(snapshot(), before);
}

TEST_F(Expenses, ReplaceAndDeleteTouchOnlyTheBridgesEntries) {
  // Books entries 1 to 3, with an analytic row on entry 1; the next expense takes entries 4 and 5.
  depenses("POST",
           expense({{"dep_montant", 100}, {"dep_tva", 18}, {"dep_compte_analytique", "ADMIN"}}));
  depenses("POST", expense({{"dep_montant", 7}}));
  // A Sage user's entry under the same number, with its analytic row.
  sage_.exec(
      {"INSERT INTO F_ECRITUREC (JO_Num, EC_No, EC_Piece, CG_Num, EC_Sens, EC_Montant) "
       "VALUES ('OD', 100, 'DEP0000001', '601', 0, 5)",
       "INSERT INTO F_ECRITUREA (EC_No, N_Analytique, CA_Num, EA_Montant) "
       "VALUES (100, 2, 'ABIDJAN', 5)"});

  // An update deletes the old entries and books the expense anew. The new payload has no VAT rate,
  // and the 18 % of the first version must not survive: two entries remain where there were three.
  EXPECT_EQ(depenses("PUT", expense({{"dep_montant", 200}, {"dep_compte_analytique", "ABIDJAN"}}),
                     "DEP0000001"),
            (Json{{"updated", "DEP0000001"}, {"bridge_piece", "DEP0000001"}}));
  EXPECT_EQ(
      entries("DEP0000001"),
      (Json{{"601", 0, "5.000000"}, {"601001", 0, "200.000000"}, {"521001", 1, "200.000000"}}));
  // The new charge entry is 101, numbered after the Sage user's 100. The analytic row of the old
  // entry 1 is gone, and the one on entry 100 is untouched although it belongs to the same piece
  // number.
  EXPECT_EQ(rows("SELECT EC_No, CA_Num, EA_Montant FROM F_ECRITUREA ORDER BY EC_No"),
            (Json{{{"EC_No", 100}, {"CA_Num", "ABIDJAN"}, {"EA_Montant", "5.000000"}},
                  {{"EC_No", 101}, {"CA_Num", "ABIDJAN"}, {"EA_Montant", "200.000000"}}}));
  // The neighbouring expense shows that the deletion goes by piece and does not sweep up all of
  // the bridge's entries.
  EXPECT_EQ(entries("DEP0000002").size(), 2U);

  // The number comes from the payload this time, with spaces around it, and not from the path.
  EXPECT_EQ(depenses("DELETE", {{"bridge_piece", " DEP0000001 "}}),
            (Json{{"deleted", "DEP0000001"}, {"bridge_piece", "DEP0000001"}}));
  EXPECT_EQ(entries("DEP0000001"), (Json{{"601", 0, "5.000000"}}));
  // What is left is the analytic row of the Sage user's entry 100.
  EXPECT_EQ(count("SELECT COUNT(*) AS n FROM F_ECRITUREA"), 1);
  EXPECT_EQ(entries("DEP0000002").size(), 2U);
  // Nothing left to delete is still a deletion.
  EXPECT_EQ(depenses("DELETE", Json(), "DEP0000001")["deleted"], "DEP0000001");
}

// Every statement of a creation, a replacement and a deletion fails in turn,
// then the commit: the expense is written whole or not at all, and the first
// attempt that gets through writes it once.
TEST_F(Expenses, AFailureAtAnyStatementLeavesNothingBehind) {
  // Three entries and one analytic row under DEP0000001, the starting point for the totals in the
  // table below.
  depenses("POST",
           expense({{"dep_montant", 50}, {"dep_tva", 18}, {"dep_compte_analytique", "ADMIN"}}));
  const Json analytic = {{"dep_montant", 100}, {"dep_tva", 18}, {"dep_compte_analytique", "ADMIN"}};
  // The rows depend on their order. The creation brings 3 entries to 6 and makes DEP0000002; the
  // replacement turns the 3 entries of DEP0000001 into 2, which leaves 5; the deletion takes the 3
  // of DEP0000002, which leaves 2. A handler that runs one more or one fewer statement needs a new
  // count here.
  const struct {
    const char* method;
    Json payload;
    const char* record_id;
    int statements;
    std::int64_t entries_after;
    std::int64_t analytic_after;
  } writes[] = {
      // Three lookups, the locked reads of the pieces and of the entry number,
      // three entries and the analytic row.
      {"POST", expense(analytic), "", 9, 6, 2},
      // Three lookups, two deletions, the entry number, two entries, the analytic row.
      {"PUT", expense({{"dep_montant", 300}, {"dep_compte_analytique", "ABIDJAN"}}), "DEP0000001",
       9, 5, 2},
      {"DELETE", Json::object(), "DEP0000002", 2, 2, 1},
  };
  for (const auto& write : writes) {
    const std::string before = snapshot();
    int failures = 0;
    // Ends at the first attempt that succeeds, which happens when n is one past the last
    // statement. Unlike document copies, no failure may be swallowed on the way: that would end
    // the loop early and make the count wrong.
    for (int n = 1;; ++n) {
      ASSERT_LT(n, 25) << write.method << " never succeeded";
      const ScopedEnv fail("SQLSERVER_STANDIN_FAIL_AT", std::to_string(n));
      const std::string error =
          error_of([&] { depenses(write.method, write.payload, write.record_id); });
      if (error.empty()) break;
      ++failures;
      EXPECT_NE(error.find("Stand-in: échec injecté"), std::string::npos) << error;
      EXPECT_EQ(snapshot(), before) << write.method << ", failure at statement " << n;
    }
    // An exact count and not a minimum, so a statement that ran outside the fault's reach or
    // ignored its failure would be noticed.
    EXPECT_EQ(failures, write.statements) << write.method;
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM F_ECRITUREC"), write.entries_after) << write.method;
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM F_ECRITUREA"), write.analytic_after) << write.method;

    // Taken anew because the last attempt of the loop succeeded: the failed commit below must
    // leave that result as it is, not the state before it.
    const std::string after = snapshot();
    const ScopedEnv fail_commit("SQLSERVER_STANDIN_FAIL_COMMIT", "1");
    // The same request is sent again, so the statements do run: the creation would take a further
    // number and the replacement would book new entries. Only the commit stands in the way.
    EXPECT_NE(error_of([&] { depenses(write.method, write.payload, write.record_id); }), "")
        << write.method;
    EXPECT_EQ(snapshot(), after) << write.method;
  }
}

// Two creations at once on two connections: the second waits for the first
// one's commit at its locked read of the pieces, so each gets its own number
// and its own entry numbers.
TEST_F(Expenses, TwoExpensesCreatedAtOnceGetTwoNumbers) {
  // Another writer holds the ledger while both requests start: each does its
  // lookups, then both wait for the lock.
  sql::Connection holder = sage_.sql.get_sql_connection();
  // The lock hints make this read keep its lock until the transaction ends, so it blocks the
  // creations' own locked reads even though it writes nothing.
  holder.query("SELECT ISNULL(MAX(EC_No), 0) AS n FROM F_ECRITUREC WITH (UPDLOCK, HOLDLOCK)");
  const auto create = [&] {
    return depenses("POST", expense({{"dep_montant", 100}, {"dep_tva", 18}}))["created"]
        .get<std::string>();
  };
  // The async policy puts each creation on a thread of its own. With a deferred one nothing would
  // start before get(), and the wait below would not report a timeout.
  auto first = std::async(std::launch::async, create);
  auto second = std::async(std::launch::async, create);
  // The timeout is the expected result: the first request must still be waiting for the lock after
  // 200 ms. Finishing earlier would mean that it read the pieces without locking.
  EXPECT_EQ(first.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
  // Ends the transaction and with it the lock, so the two requests can go on, one after the other.
  holder.rollback();

  std::vector<std::string> pieces{first.get(), second.get()};
  // Either request may get the lock first, so the numbers are compared without regard to which one
  // came first.
  std::sort(pieces.begin(), pieces.end());
  EXPECT_EQ(pieces, (std::vector<std::string>{"DEP0000001", "DEP0000002"}));
  // Two expenses of three entries each: fewer than 6 distinct numbers would mean that both had
  // read the same maximum.
  EXPECT_EQ(count("SELECT COUNT(DISTINCT EC_No) AS n FROM F_ECRITUREC"), 6);
  for (const std::string& piece : pieces) EXPECT_EQ(entries(piece).size(), 3U) << piece;
}

TEST_F(Expenses, TheListingHasOneRowPerPiece) {
  depenses("POST", expense({{"dep_date", "2026-06-02"},
                            {"dep_montant", 100000},
                            {"dep_tva", 18},
                            {"jo_num", "CA01"},
                            {"dep_reference", "CIE-0526"},
                            {"dep_categorie", "ENERGIE"},
                            {"dep_compte_analytique", "ADMIN"}}));
  // Has no category, reference, VAT or analytic account, to show how the listing fills missing
  // values. Its earlier date puts it second.
  depenses("POST", {{"dep_libelle", "Taxi"}, {"dep_date", "2026-05-20"}, {"dep_montant", 3000}});
  // Sage's own entries are no expenses; an entry imputed on two axes counts once.
  sage_.exec(
      {"INSERT INTO F_ECRITUREC (JO_Num, EC_No, EC_Piece, CG_Num, EC_Sens, EC_Montant, "
       "EC_Date) VALUES ('OD', 100, 'OD0001', '601', 0, 5, '2026-06-30T00:00:00')",
       "INSERT INTO F_ECRITUREA (EC_No, N_Analytique, EA_Ligne, CA_Num, EA_Montant) "
       "VALUES (1, 2, 1, 'ABIDJAN', 100000)"});

  const Json listed = writes::_q_depenses(sage_.sql, Json::object());
  // The entry OD0001 carries the latest date and would come first if it counted as an expense. The
  // second analytic row on entry 1 would double that piece if the join were not reduced to one
  // row.
  ASSERT_EQ(listed.size(), 2U);
  // In the listing dep_tva is the VAT amount, 18000, whereas the request gave the rate, 18.
  EXPECT_EQ(listed[0], (Json{{"dep_no", 1},
                             {"dep_date", "2026-06-02"},
                             {"bridge_piece", "DEP0000001"},
                             {"dep_libelle", "Facture électricité"},
                             {"dep_categorie", "ENERGIE"},
                             {"dep_compte", "601001"},
                             {"dep_reference", "CIE-0526"},
                             {"dep_compte_analytique", "ADMIN"},
                             {"dep_axe_analytique", 2},
                             {"dep_quantite_analytique", "1.000000"},
                             {"dep_montant", "100000.000000"},
                             {"dep_tva", "18000.000000"},
                             {"dep_montant_ttc", "118000.000000"},
                             {"jo_num", "CA01"},
                             {"dep_valide", true}}));
  // This expense's entries are numbers 4 and 5, so dep_no is not an entry number.
  EXPECT_EQ(listed[1]["dep_no"], 2);
  EXPECT_EQ(listed[1]["bridge_piece"], "DEP0000002");
  // Texts that were not given come back as null, while the missing VAT is an amount of zero.
  EXPECT_TRUE(listed[1]["dep_categorie"].is_null());
  EXPECT_TRUE(listed[1]["dep_reference"].is_null());
  EXPECT_TRUE(listed[1]["dep_compte_analytique"].is_null());
  EXPECT_EQ(listed[1]["dep_tva"], "0.000000");

  // Reduces a filtered listing to its piece numbers and keeps their order, so the comparisons
  // below check the sorting as well.
  const auto pieces = [&](Json params) {
    std::vector<std::string> out;
    for (const Json& row : writes::_q_depenses(sage_.sql, params))
      out.push_back(row["bridge_piece"]);
    return out;
  };
  using Pieces = std::vector<std::string>;
  // The search ignores case and looks in the label; the next one matches the beginning of a
  // reference, and the category filter a piece from the middle of the text.
  EXPECT_EQ(pieces({{"search", "taxi"}}), Pieces{"DEP0000002"});
  EXPECT_EQ(pieces({{"search", "CIE-05"}}), Pieces{"DEP0000001"});
  EXPECT_EQ(pieces({{"categorie", "nergi"}}), Pieces{"DEP0000001"});
  // A time part and spaces around the date are tolerated.
  EXPECT_EQ(pieces({{"date_debut", " 2026-06-01T00:00:00 "}}), Pieces{"DEP0000001"});
  EXPECT_EQ(pieces({{"date_fin", "2026-06-01"}}), Pieces{"DEP0000002"});
  // The bounds are the exact dates of the two expenses, so this checks that both ends are
  // included.
  EXPECT_EQ(pieces({{"date_debut", "2026-05-20"}, {"date_fin", "2026-06-02"}}),
            (Pieces{"DEP0000001", "DEP0000002"}));
  // The limit applies after sorting: it keeps the latest expense.
  EXPECT_EQ(pieces({{"limit", 1}}), Pieces{"DEP0000001"});
  EXPECT_EQ(pieces({{"search", "introuvable"}}), Pieces{});
}

TEST_F(Expenses, WritesAreRefusedOnAReadOnlySourceAndRoutedByPath) {
  depenses("POST", expense({{"dep_montant", 10}}));
  const std::string before = snapshot();
  ClientSettings replica = sage_.settings;
  replica.bridge_source_mode = "replica";
  const sql::SqlAccess readonly(replica);
  const char* kRefused =
      "Cette installation bridge est en mode replica_source lecture seule. Les écritures SQL "
      "Sage sont bloquées par sécurité.";
  // The pinned helper is given the read-only connection here, so the refusal comes from the
  // handler itself and not from the dispatcher.
  EXPECT_EQ(error_of([&] { depenses_on(readonly, "POST", expense()); }), kRefused);
  EXPECT_EQ(error_of([&] { depenses_on(readonly, "PUT", expense(), "DEP0000001"); }), kRefused);
  EXPECT_EQ(error_of([&] { depenses_on(readonly, "DELETE", Json(), "DEP0000001"); }), kRefused);

  boost::asio::thread_pool workers{1};
  const auto request = [&](const ClientSettings& settings, const std::string& endpoint,
                           Json params) {
    // Rebuilt for every request because the tables are moved into the dispatch helper. Writes and
    // reads are both needed: the same path prefix serves the creation and the listing.
    RouteTables tables;
    writes::register_expense_writes(tables);
    writes::register_expense_reads(tables);
    return dispatch(std::move(tables), settings, endpoint, std::move(params), workers);
  };
  EXPECT_EQ(request(replica, "sage/depenses/DEP0000001", {{"_method", "DELETE"}}),
            (Json{{"success", false},
                  {"error",
                   "Bridge en mode replica_source lecture seule: écriture refusée pour "
                   "sage/depenses/DEP0000001."}}));
  EXPECT_EQ(snapshot(), before);

  // For a creation the path gives the new number, which is used as it is: DEP0000009 follows
  // DEP0000001 without filling the gap.
  EXPECT_EQ(request(sage_.settings, "sage/depenses/DEP0000009",
                    {{"_method", "post"}, {"payload", expense({{"dep_montant", 1}})}}),
            (Json{{"success", true},
                  {"data", {{"created", "DEP0000009"}, {"bridge_piece", "DEP0000009"}}}}));
  const Json listed = request(sage_.settings, "sage/depenses", Json::object());
  EXPECT_EQ(listed["total"], 2);
  EXPECT_EQ(listed["items"][0]["bridge_piece"], "DEP0000009");
  workers.join();
}

// The demo's expense script on the demo data, which already holds DEP0000001:
// every step succeeds and the listing shows the balanced piece.
TEST(ExpensesDemo, TheScriptRunsOnTheDemoData) {
  // Starts from the demo data and not from empty_sage(), so the demo's own accounts and its
  // existing expense are in place.
  const SageFixture sage;
  boost::asio::thread_pool workers{1};
  const Json script = Json::parse(read_file(BRIDGE_DEMO_EXPENSES));
  std::vector<Json> answers;
  // Each step works on what the previous ones left: the expense is created, listed, replaced and
  // listed again.
  for (const Json& step : script) {
    RouteTables tables;
    writes::register_expense_writes(tables);
    writes::register_expense_reads(tables);
    answers.push_back(
        dispatch(std::move(tables), sage.settings, step["endpoint"], step["params"], workers));
    EXPECT_EQ(answers.back()["success"], true) << step["title"] << ": " << answers.back();
  }
  workers.join();
  ASSERT_EQ(answers.size(), 4U);
  EXPECT_EQ(answers[0]["data"], (Json{{"created", "DEP0000002"}, {"bridge_piece", "DEP0000002"}}));
  const Json& created = answers[1]["items"].at(0);
  EXPECT_EQ(answers[1]["total"], 2);
  EXPECT_EQ(created["bridge_piece"], "DEP0000002");
  EXPECT_EQ(created["dep_compte"], "605100");
  // 42000 at 18 % gives 7560 of VAT, and together they make 49560.
  EXPECT_EQ(created["dep_montant"], "42000.000000");
  EXPECT_EQ(created["dep_tva"], "7560.000000");
  EXPECT_EQ(created["dep_montant_ttc"], "49560.000000");
  EXPECT_EQ(answers[2]["data"], (Json{{"updated", "DEP0000002"}, {"bridge_piece", "DEP0000002"}}));
  EXPECT_EQ(answers[3]["total"], 1);
  // Differs from the 49560 of the first listing, which shows that the update replaced the amounts.
  EXPECT_EQ(answers[3]["items"].at(0)["dep_montant_ttc"], "53100.000000");
  EXPECT_EQ(answers[3]["items"].at(0)["dep_compte_analytique"], "ADMIN");
}

}  // namespace
}  // namespace bridge::test
