#include "reads/sql_guard.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace bridge::reads {
namespace {

constexpr std::optional<std::size_t> kCapped = kAdhocRowCap;
constexpr std::optional<std::size_t> kUncapped = std::nullopt;
constexpr const char* kSeveral = "Une seule instruction SQL est autorisée";
constexpr const char* kUnterminated =
    "Texte SQL incomplet: chaîne, nom entre guillemets ou commentaire non fermé";

TEST(SqlGuard, AcceptsOneReadStatementAndDecidesItsCap) {
  const struct {
    std::string text;
    std::optional<std::size_t> cap;
  } cases[] = {
      {"select * from F_ARTICLE", kCapped},
      {"SELECT DISTINCT FA_CodeFamille FROM F_ARTICLE", kCapped},
      {"SELECT*FROM F_ARTICLE", kCapped},
      {"SELECT TOP 10 AR_Ref FROM F_ARTICLE", kUncapped},
      {"SELECT TOP(3) AR_Ref FROM F_ARTICLE", kUncapped},
      {"WITH x AS (SELECT 1 AS n) SELECT n FROM x", kUncapped},
      // Names that hold a forbidden word inside them are names.
      {"SELECT cbCreateur, DO_Ref, AR_Design AS designation_updated FROM F_DOCENTETE", kCapped},
      {"SELECT @@ROWCOUNT AS n, 1 AS intox", kCapped},
      // Separators inside literals, quoted names and comments separate nothing.
      {"SELECT 'a;b' AS t, [x;y] = 1, \"p;q\" = 2 -- ; fin\n", kCapped},
      {"SELECT 1 /* ; nested /* ; */ ; */ AS n", kCapped},
      {"SELECT 'it''s; fine' AS t", kCapped},
      {"SELECT 1 AS n;", kCapped},
      {"SELECT 1 AS n; -- fin\n /* rien */ ", kCapped},
  };
  for (const auto& c : cases) {
    const SqlVerdict verdict = check_adhoc_sql(c.text);
    EXPECT_TRUE(verdict.allowed) << c.text << " -> " << verdict.message;
    EXPECT_EQ(verdict.row_cap, c.cap) << c.text;
  }
}

TEST(SqlGuard, KeepsTheStatementWithoutSurroundingWhiteSpace) {
  const SqlVerdict verdict = check_adhoc_sql(" \t\n SELECT 1 AS n \u00a0\n");
  ASSERT_TRUE(verdict.allowed);
  EXPECT_EQ(verdict.statement, "SELECT 1 AS n");
}

TEST(SqlGuard, RefusesWithItsMessage) {
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {"", "No SQL provided"},
      {" \t\n ", "No SQL provided"},
      {"EXEC sp_who", "Only SELECT/WITH queries allowed"},
      {"/* x */ SELECT 1", "Only SELECT/WITH queries allowed"},
      {"(SELECT 1)", "Only SELECT/WITH queries allowed"},
      {"SELECTX 1", "Only SELECT/WITH queries allowed"},
      {"DELETE FROM F_ARTICLE", "Only SELECT/WITH queries allowed"},
      // A forbidden word counts wherever it stands: literals, comments, names.
      {"SELECT * FROM F_ARTICLE WHERE AR_Design = 'DELETE me'", "Forbidden keyword: DELETE"},
      {"SELECT 1 /* delete */", "Forbidden keyword: DELETE"},
      {"SELECT [Delete] FROM t", "Forbidden keyword: DELETE"},
      {"select name from sys.objects where 1 = 0 or sp_helptext('x') = 1",
       "Forbidden keyword: SP_"},
      // Whatever white space or punctuation follows it.
      {"SELECT 1\tDELETE FROM F_ARTICLE", "Forbidden keyword: DELETE"},
      {"SELECT 1\nDELETE FROM F_ARTICLE", "Forbidden keyword: DELETE"},
      {"SELECT 1\r\nUPDATE F_ARTICLE SET AR_Design = ''", "Forbidden keyword: UPDATE"},
      {"SELECT 1DELETE FROM F_ARTICLE", "Forbidden keyword: DELETE"},
      {"SELECT 1 EXEC('SELECT 2')", "Forbidden keyword: EXEC"},
      {"SELECT 1 insert(", "Forbidden keyword: INSERT"},
      {"WITH x AS (SELECT 1 AS n) DELETE FROM x", "Forbidden keyword: DELETE"},
      // The words added to the list, and the order of the list.
      {"SELECT 1 MERGE F_ARTICLE USING t ON 1 = 1", "Forbidden keyword: MERGE"},
      {"SELECT * INTO copie FROM F_ARTICLE", "Forbidden keyword: INTO"},
      {"SELECT 1 COMMIT", "Forbidden keyword: COMMIT"},
      {"SELECT 1 ROLLBACK", "Forbidden keyword: ROLLBACK"},
      {"SELECT 1 WAITFOR DELAY '00:10'", "Forbidden keyword: WAITFOR"},
      {"SELECT * FROM OPENROWSET(BULK 'c:\\x', SINGLE_CLOB) AS t", "Forbidden keyword: OPENROWSET"},
      {"SELECT * FROM OPENQUERY(srv, 'SELECT 1')", "Forbidden keyword: OPENQUERY"},
      {"SELECT * FROM OPENDATASOURCE('x', 'y').db.dbo.t", "Forbidden keyword: OPENDATASOURCE"},
      {"SELECT 1 DBCC CHECKDB", "Forbidden keyword: DBCC"},
      {"SELECT 1 BACKUP DATABASE x TO DISK = 'y'", "Forbidden keyword: BACKUP"},
      {"SELECT 1 RESTORE DATABASE x", "Forbidden keyword: RESTORE"},
      {"SELECT 1 SHUTDOWN", "Forbidden keyword: SHUTDOWN"},
      {"SELECT 1 KILL 52", "Forbidden keyword: KILL"},
      {"SELECT 1 DENY SELECT ON t TO u", "Forbidden keyword: DENY"},
      {"SELECT 1 REVOKE SELECT ON t FROM u", "Forbidden keyword: REVOKE"},
      {"SELECT * FROM master.dbo.xp_dirtree", "Forbidden keyword: XP_"},
      {"SELECT 1 EXECUTE x", "Forbidden keyword: EXECUTE"},
      {"SELECT 1 DROP TABLE t EXEC x", "Forbidden keyword: DROP"},
      // One statement only.
      {"SELECT 1; SELECT 2", kSeveral},
      {"SELECT 1;;", kSeveral},
      {"SELECT 1; DECLARE @x INT", kSeveral},
      {"SELECT 1 /* ; */ ; 'x'", kSeveral},
      // What never closes would hide the rest of the text.
      {"SELECT 'abc", kUnterminated},
      {"SELECT 1 /* /* */", kUnterminated},
      {"SELECT [x FROM t", kUnterminated},
  };
  for (const auto& c : cases) {
    const SqlVerdict verdict = check_adhoc_sql(c.text);
    EXPECT_FALSE(verdict.allowed) << c.text;
    EXPECT_EQ(verdict.message, c.message) << c.text;
  }
}

TEST(SqlGuard, LeadingCharsCountsCodePoints) {
  EXPECT_EQ(leading_chars("éàü", 2), "éà");
  EXPECT_EQ(leading_chars("abc", 5), "abc");
}

}  // namespace
}  // namespace bridge::reads
