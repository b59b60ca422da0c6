#include <fmt/format.h>

#include <algorithm>
#include <cstring>

#include "tests/testing/sqlserver_standin/driver/driver_fixture.hpp"

namespace standin::test {
namespace {

class ValuesTest : public DriverTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SQL_SUCCEEDED(db_.connect(make_database("Sage")))) << db_.diag().message;
  }
  Connection db_;
};

TEST_F(ValuesTest, EveryParameterKindRoundTripsWithItsDeclaredType) {
  run(db_,
      "CREATE TABLE V (i INT, b BIGINT, f FLOAT, t NVARCHAR(40), x BIT, d DATE, ts DATETIME, "
      "m DECIMAL(24,6), s SMALLINT)");
  Statement insert(db_);
  SQLHSTMT h = insert.handle();
  ASSERT_EQ(
      SQLPrepare(
          h,
          (SQLCHAR*)"INSERT INTO V (i, b, f, t, x, d, ts, m, s) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
          SQL_NTS),
      SQL_SUCCESS);
  SQLINTEGER i = -42;
  SQLBIGINT b = 9000000000LL;
  SQLDOUBLE f = 1.25;
  std::u16string t = u"Côte d'Ivoire €";
  SQLLEN t_len = static_cast<SQLLEN>(t.size() * 2);
  SQLCHAR x = 1;
  SQL_DATE_STRUCT d{2024, 3, 5};
  SQL_TIMESTAMP_STRUCT ts{2024, 3, 5, 14, 7, 9, 123000000};
  char m[] = "-0.5";
  SQLLEN nts = SQL_NTS;
  SQLSMALLINT s = 7;
  SQLBindParameter(h, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &i, 0, nullptr);
  SQLBindParameter(h, 2, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &b, 0, nullptr);
  SQLBindParameter(h, 3, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_FLOAT, 0, 0, &f, 0, nullptr);
  SQLBindParameter(h, 4, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, 40, 0, t.data(), 0, &t_len);
  SQLBindParameter(h, 5, SQL_PARAM_INPUT, SQL_C_BIT, SQL_BIT, 0, 0, &x, 0, nullptr);
  SQLBindParameter(h, 6, SQL_PARAM_INPUT, SQL_C_TYPE_DATE, SQL_TYPE_DATE, 10, 0, &d, 0, nullptr);
  SQLBindParameter(h, 7, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 23, 3, &ts, 0,
                   nullptr);
  SQLBindParameter(h, 8, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_DECIMAL, 24, 6, m, 0, &nts);
  SQLBindParameter(h, 9, SQL_PARAM_INPUT, SQL_C_SSHORT, SQL_SMALLINT, 0, 0, &s, 0, nullptr);
  ASSERT_TRUE(SQL_SUCCEEDED(SQLExecute(h))) << insert.diag().message;
  SQLLEN count = 0;
  SQLRowCount(h, &count);
  EXPECT_EQ(count, 1);
  // The same statement again with every parameter NULL.
  SQLLEN null_data = SQL_NULL_DATA;
  for (SQLUSMALLINT p = 1; p <= 9; ++p)
    SQLBindParameter(h, p, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 1, 0, m, 0, &null_data);
  ASSERT_TRUE(SQL_SUCCEEDED(SQLExecute(h))) << insert.diag().message;

  Statement select(db_);
  ASSERT_TRUE(SQL_SUCCEEDED(select.execute("SELECT i, b, f, t, x, d, ts, m, s FROM V")))
      << select.diag().message;
  struct Expected {
    SQLSMALLINT type;
    SQLULEN size;
    SQLSMALLINT digits;
  };
  const Expected described[] = {
      {SQL_INTEGER, 10, 0},        {SQL_BIGINT, 19, 0},  {SQL_FLOAT, 53, 0},
      {SQL_WVARCHAR, 40, 0},       {SQL_BIT, 1, 0},      {SQL_TYPE_DATE, 10, 0},
      {SQL_TYPE_TIMESTAMP, 23, 3}, {SQL_DECIMAL, 24, 6}, {SQL_SMALLINT, 5, 0}};
  for (SQLUSMALLINT c = 1; c <= 9; ++c) {
    SQLCHAR name[64];
    SQLSMALLINT name_len = 0, type = 0, digits = 0, nullable = 0;
    SQLULEN size = 0;
    ASSERT_EQ(SQLDescribeCol(select.handle(), c, name, sizeof name, &name_len, &type, &size,
                             &digits, &nullable),
              SQL_SUCCESS);
    EXPECT_EQ(type, described[c - 1].type) << c;
    EXPECT_EQ(size, described[c - 1].size) << c;
    EXPECT_EQ(digits, described[c - 1].digits) << c;
  }
  ASSERT_EQ(SQLFetch(select.handle()), SQL_SUCCESS);
  SQLINTEGER gi = 0;
  SQLBIGINT gb = 0;
  SQLDOUBLE gf = 0, gm = 0;
  SQLCHAR gx = 0;
  SQL_DATE_STRUCT gd{};
  SQL_TIMESTAMP_STRUCT gts{};
  SQLLEN ind = 0;
  SQLGetData(select.handle(), 1, SQL_C_SLONG, &gi, 0, &ind);
  SQLGetData(select.handle(), 2, SQL_C_SBIGINT, &gb, 0, &ind);
  SQLGetData(select.handle(), 3, SQL_C_DOUBLE, &gf, 0, &ind);
  SQLGetData(select.handle(), 5, SQL_C_BIT, &gx, 0, &ind);
  SQLGetData(select.handle(), 6, SQL_C_TYPE_DATE, &gd, 0, &ind);
  SQLGetData(select.handle(), 7, SQL_C_TYPE_TIMESTAMP, &gts, 0, &ind);
  SQLGetData(select.handle(), 8, SQL_C_DOUBLE, &gm, 0, &ind);
  EXPECT_EQ(gi, -42);
  EXPECT_EQ(gb, 9000000000LL);
  EXPECT_EQ(gf, 1.25);
  EXPECT_EQ(gx, 1);
  EXPECT_EQ(gd.year * 10000 + gd.month * 100 + gd.day, 20240305);
  EXPECT_EQ(gts.hour * 10000 + gts.minute * 100 + gts.second, 140709);
  EXPECT_EQ(gts.fraction, 123000000u);
  EXPECT_EQ(gm, -0.5);
  SQLFreeStmt(select.handle(), SQL_CLOSE);

  auto rows = query(db_, "SELECT i, b, f, t, x, d, ts, m, s FROM V");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], (Row{"-42", "9000000000", "1.25", "Côte d'Ivoire €", "1", "2024-03-05",
                          "2024-03-05 14:07:09.123", "-0.500000", "7"}));
  EXPECT_EQ(rows[1], Row(9, std::nullopt));
}

TEST_F(ValuesTest, DecimalsKeepTheirScaleAndALeadingZero) {
  run(db_, "CREATE TABLE M (v DECIMAL(24,6), w NUMERIC(10,2))");
  for (const char* v : {"0.5", "-0.5", "12", "-0.0000001", "1234567.125"})
    run(db_, "INSERT INTO M (v, w) VALUES (?, ?)", {v, v});
  auto rows = query(db_, "SELECT v, w FROM M");
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0], (Row{"0.500000", "0.50"}));
  EXPECT_EQ(rows[1], (Row{"-0.500000", "-0.50"}));
  EXPECT_EQ(rows[2], (Row{"12.000000", "12.00"}));
  EXPECT_EQ(rows[3], (Row{"0.000000", "0.00"}));
  EXPECT_EQ(rows[4], (Row{"1234567.125000", "1234567.13"}));
}

TEST_F(ValuesTest, WideTextAndLongValuesInPieces) {
  run(db_, "CREATE TABLE W (t NVARCHAR(MAX))");
  std::string text = "é€中😀";
  for (int k = 0; k < 800; ++k) text += "Dépôt ";
  run(db_, "INSERT INTO W (t) VALUES (?)", {text});

  for (SQLSMALLINT c_type : {SQL_C_CHAR, SQL_C_WCHAR}) {
    Statement select(db_);
    ASSERT_TRUE(SQL_SUCCEEDED(select.execute("SELECT t FROM W")));
    ASSERT_EQ(SQLFetch(select.handle()), SQL_SUCCESS);
    std::string bytes;
    char buffer[1001];
    SQLLEN length = 0;
    int pieces = 0;
    SQLRETURN rc;
    while ((rc = SQLGetData(select.handle(), 1, c_type, buffer, sizeof buffer, &length)) !=
           SQL_NO_DATA) {
      ASSERT_TRUE(SQL_SUCCEEDED(rc)) << select.diag().message;
      size_t unit = c_type == SQL_C_WCHAR ? 2 : 1;
      size_t got = rc == SQL_SUCCESS_WITH_INFO ? (sizeof buffer - unit) / unit * unit
                                               : static_cast<size_t>(length);
      if (rc == SQL_SUCCESS_WITH_INFO) {
        EXPECT_EQ(select.diag().sqlstate, "01004");
      }
      bytes.append(buffer, got);
      ++pieces;
    }
    EXPECT_GT(pieces, 3);
    if (c_type == SQL_C_CHAR) {
      EXPECT_EQ(bytes, text);
    } else {
      std::u16string wide(bytes.size() / 2, u'\0');
      std::memcpy(wide.data(), bytes.data(), bytes.size());
      EXPECT_EQ(utf8(wide), text);
    }
  }
}

TEST_F(ValuesTest, ArrayInsertAndBatchedFetch) {
  run(db_, "CREATE TABLE A (n INT, label NVARCHAR(20), amount DECIMAL(24,6))");
  constexpr size_t kRows = 1000;
  std::vector<SQLINTEGER> n(kRows);
  std::vector<char16_t> labels(kRows * 21, u'\0');
  std::vector<SQLLEN> label_len(kRows);
  std::vector<SQLDOUBLE> amounts(kRows);
  std::vector<SQLLEN> amount_ind(kRows, 0);
  for (size_t r = 0; r < kRows; ++r) {
    n[r] = static_cast<SQLINTEGER>(r + 1);
    std::u16string l = utf16("ligne é " + std::to_string(r + 1));
    std::copy(l.begin(), l.end(), labels.begin() + r * 21);
    label_len[r] = static_cast<SQLLEN>(l.size() * 2);
    amounts[r] = static_cast<double>(r) / 4;
    if (r % 100 == 0) amount_ind[r] = SQL_NULL_DATA;
  }
  Statement insert(db_);
  SQLHSTMT h = insert.handle();
  SQLULEN processed = 0;
  std::vector<SQLUSMALLINT> status(kRows, 99);
  SQLSetStmtAttr(h, SQL_ATTR_PARAM_BIND_TYPE, SQL_PARAM_BIND_BY_COLUMN, 0);
  SQLSetStmtAttr(h, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(kRows), 0);
  SQLSetStmtAttr(h, SQL_ATTR_PARAMS_PROCESSED_PTR, &processed, 0);
  SQLSetStmtAttr(h, SQL_ATTR_PARAM_STATUS_PTR, status.data(), 0);
  SQLPrepare(h, (SQLCHAR*)"INSERT INTO A (n, label, amount) VALUES (?, ?, ?)", SQL_NTS);
  SQLBindParameter(h, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, n.data(), 0, nullptr);
  SQLBindParameter(h, 2, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, 20, 0, labels.data(),
                   21 * sizeof(char16_t), label_len.data());
  SQLBindParameter(h, 3, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DECIMAL, 24, 6, amounts.data(), 0,
                   amount_ind.data());
  ASSERT_TRUE(SQL_SUCCEEDED(SQLExecute(h))) << insert.diag().message;
  SQLLEN count = 0;
  SQLRowCount(h, &count);
  EXPECT_EQ(count, static_cast<SQLLEN>(kRows));
  EXPECT_EQ(processed, kRows);
  EXPECT_TRUE(std::all_of(status.begin(), status.end(),
                          [](SQLUSMALLINT s) { return s == SQL_PARAM_SUCCESS; }));

  Statement select(db_);
  SQLHSTMT q = select.handle();
  constexpr size_t kBatch = 300;
  std::vector<SQLINTEGER> got_n(kBatch);
  std::vector<char> got_amount(kBatch * 32);
  std::vector<SQLLEN> n_ind(kBatch), amount_len(kBatch);
  SQLULEN fetched = 0;
  SQLSetStmtAttr(q, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(kBatch), 0);
  SQLSetStmtAttr(q, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
  ASSERT_TRUE(
      SQL_SUCCEEDED(SQLExecDirect(q, (SQLCHAR*)"SELECT n, amount FROM A ORDER BY n", SQL_NTS)));
  SQLBindCol(q, 1, SQL_C_SLONG, got_n.data(), 0, n_ind.data());
  SQLBindCol(q, 2, SQL_C_CHAR, got_amount.data(), 32, amount_len.data());
  std::vector<SQLULEN> batches;
  size_t expected_next = 1;
  while (SQL_SUCCEEDED(SQLFetch(q))) {
    batches.push_back(fetched);
    for (size_t r = 0; r < fetched; ++r, ++expected_next) {
      ASSERT_EQ(got_n[r], static_cast<SQLINTEGER>(expected_next));
      size_t source = expected_next - 1;
      if (source % 100 == 0) {
        EXPECT_EQ(amount_len[r], SQL_NULL_DATA);
      } else {
        EXPECT_EQ(std::string(&got_amount[r * 32]),
                  fmt::format("{:.6f}", static_cast<double>(source) / 4));
      }
    }
  }
  EXPECT_EQ(batches, (std::vector<SQLULEN>{300, 300, 300, 100}));
}

// A 64-bit value bound for an INT column (a time-stamp such as 2601151031) is
// refused as SQL Server refuses it, by insert and update alike.
TEST_F(ValuesTest, IntegersOutsideTheColumnTypeAreRefused) {
  run(db_, "CREATE TABLE N (k NVARCHAR(4) NOT NULL, i INT NULL, s SMALLINT NULL)");
  run(db_, "INSERT INTO N (k, i, s) VALUES ('a', 1, 1)");
  struct Case {
    const char* sql;
    SQLBIGINT value;
    const char* type;
  };
  const Case cases[] = {
      {"INSERT INTO N (k, i) VALUES ('b', ?)", 2601151031LL, "int"},
      {"UPDATE N SET i = ? WHERE k = 'a'", -2147483649LL, "int"},
      {"UPDATE N SET s = ? WHERE k = 'a'", 40000, "smallint"},
  };
  for (const auto& c : cases) {
    Statement stmt(db_);
    SQLBIGINT value = c.value;
    SQLBindParameter(stmt.handle(), 1, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &value, 0,
                     nullptr);
    EXPECT_EQ(SQLExecDirect(stmt.handle(), (SQLCHAR*)c.sql, SQL_NTS), SQL_ERROR) << c.sql;
    Diag d = stmt.diag();
    EXPECT_EQ(d.sqlstate, "22003") << c.sql;
    EXPECT_EQ(d.native, 8115) << c.sql;
    EXPECT_EQ(d.message, fmt::format("[Microsoft][ODBC Driver 18 for SQL Server][SQL Server]"
                                     "Arithmetic overflow error converting expression to data "
                                     "type {}.",
                                     c.type))
        << c.sql;
  }
  EXPECT_EQ(query(db_, "SELECT k, i, s FROM N"), (std::vector<Row>{{"a", "1", "1"}}));
}

TEST_F(ValuesTest, DuplicateKeysReportSqlServersErrors) {
  run(db_,
      "CREATE TABLE F_DOCENTETE (cbMarq INT IDENTITY NOT NULL, DO_Domaine SMALLINT, DO_Type "
      "SMALLINT, DO_Piece VARCHAR(13), DO_Ref VARCHAR(17), CONSTRAINT [UQ_F_DOCENTETE_DO_Ref] "
      "UNIQUE (DO_Ref))");
  run(db_,
      "CREATE UNIQUE INDEX [UKA_F_DOCENTETE_DO_Piece] ON F_DOCENTETE (DO_Domaine, DO_Type, "
      "DO_Piece)");
  run(db_,
      "CREATE TABLE P_UNITE (U_Code VARCHAR(10) NOT NULL, CONSTRAINT [PK_P_UNITE] PRIMARY "
      "KEY (U_Code))");
  run(db_,
      "INSERT INTO F_DOCENTETE (DO_Domaine, DO_Type, DO_Piece, DO_Ref) VALUES (0, 6, "
      "'FA00001', 'R1')");
  run(db_, "INSERT INTO P_UNITE (U_Code) VALUES ('KG')");
  struct Case {
    std::string sql;
    int native;
    std::string message;
  };
  const std::string prefix = "[Microsoft][ODBC Driver 18 for SQL Server][SQL Server]";
  const Case cases[] = {
      {"INSERT INTO F_DOCENTETE (DO_Domaine, DO_Type, DO_Piece) VALUES (0, 6, 'fa00001 ')", 2601,
       "Cannot insert duplicate key row in object 'dbo.F_DOCENTETE' with unique index "
       "'UKA_F_DOCENTETE_DO_Piece'. The duplicate key value is (0, 6, fa00001 )."},
      {"UPDATE F_DOCENTETE SET DO_Ref = ? WHERE DO_Piece = 'FA00002'", 2627, ""},
      {"INSERT INTO F_DOCENTETE (DO_Domaine, DO_Type, DO_Piece, DO_Ref) VALUES (1, 6, 'X', 'r1')",
       2627,
       "Violation of UNIQUE KEY constraint 'UQ_F_DOCENTETE_DO_Ref'. Cannot insert duplicate key "
       "in object 'dbo.F_DOCENTETE'. The duplicate key value is (r1)."},
      {"INSERT INTO P_UNITE (U_Code) VALUES (N'kg')", 2627,
       "Violation of PRIMARY KEY constraint 'PK_P_UNITE'. Cannot insert duplicate key in object "
       "'dbo.P_UNITE'. The duplicate key value is (kg)."},
  };
  run(db_,
      "INSERT INTO F_DOCENTETE (DO_Domaine, DO_Type, DO_Piece, DO_Ref) VALUES (0, 6, "
      "'FA00002', 'R2')");
  for (const auto& c : cases) {
    Statement stmt(db_);
    EXPECT_EQ(stmt.execute(c.sql, c.native == 2627 && c.message.empty()
                                      ? std::vector<std::optional<std::string>>{"R1"}
                                      : std::vector<std::optional<std::string>>{}),
              SQL_ERROR)
        << c.sql;
    Diag d = stmt.diag();
    EXPECT_EQ(d.sqlstate, "23000");
    EXPECT_EQ(d.native, c.native);
    if (!c.message.empty()) {
      EXPECT_EQ(d.message, prefix + c.message);
    }
  }
  // The refused statements left nothing behind.
  EXPECT_EQ(query(db_, "SELECT COUNT(*) FROM F_DOCENTETE")[0][0], "2");
  EXPECT_EQ(query(db_, "SELECT DO_Ref FROM F_DOCENTETE WHERE DO_Piece = 'FA00002'")[0][0], "R2");
}

}  // namespace
}  // namespace standin::test
