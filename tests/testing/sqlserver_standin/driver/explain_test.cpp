#include <gmock/gmock.h>

#include <filesystem>

#include "tests/support/temp_dir.hpp"
#include "tests/testing/sqlserver_standin/driver/driver_fixture.hpp"

namespace standin::test {
namespace {

using bridge::test::ScopedEnv;
using bridge::test::TempDir;
using ::testing::HasSubstr;
using ::testing::Not;

class ExplainTest : public DriverTest {};

TEST_F(ExplainTest, LogsTheStatementItsTranslationAndTheIndexItsPlanUses) {
  Connection c;
  ASSERT_TRUE(SQL_SUCCEEDED(c.connect(make_database("Sage"))));
  run(c,
      "CREATE TABLE F_DOC (cbMarq INT IDENTITY NOT NULL, DO_Piece VARCHAR(13), DO_Ref "
      "VARCHAR(17))");
  run(c, "CREATE INDEX IDO_PIECE ON F_DOC (DO_Piece)");
  run(c, "INSERT INTO F_DOC (DO_Piece, DO_Ref) VALUES ('FA001', 'R1')");

  TempDir dir;
  const auto log = dir / "plans.txt";
  {
    ScopedEnv on("SQLSERVER_STANDIN_EXPLAIN", log.string());
    EXPECT_EQ(
        query(c, "SELECT DO_Ref FROM F_DOC WITH (NOLOCK) WHERE DO_Piece = ?", {"fa001"})[0][0],
        "R1");
  }
  query(c, "SELECT DO_Ref FROM F_DOC WHERE DO_Ref = 'R1'");  // off again: not logged

  ASSERT_TRUE(std::filesystem::exists(log));
  const std::string text = bridge::test::read_file(log);
  EXPECT_THAT(text,
              HasSubstr("-- T-SQL\nSELECT DO_Ref FROM F_DOC WITH (NOLOCK) WHERE DO_Piece = ?\n"
                        "-- SQLite\n"));
  const auto from = text.find("-- SQLite\n");
  const auto to = text.find("-- Plan\n");
  ASSERT_LT(from, to);
  const std::string translated = text.substr(from, to - from);
  EXPECT_THAT(translated, HasSubstr(R"("F_DOC"."DO_Piece" = (?1))"));
  EXPECT_THAT(translated, Not(HasSubstr("NOLOCK")));
  EXPECT_THAT(text, HasSubstr("SEARCH F_DOC USING INDEX IDO_PIECE (DO_Piece=?)"));
  EXPECT_THAT(text, Not(HasSubstr("DO_Ref = 'R1'")));
}

}  // namespace
}  // namespace standin::test
