#include "testing/sage_db/sql_script.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace standin {
namespace {

using ::testing::ElementsAre;

TEST(SqlScript, SplitsOnGoLinesOnly) {
  auto batches = split_batches(
      "-- header comment\n"
      "\n"
      "CREATE TABLE T (GOAL INT)\r\n"
      "GO\r\n"
      "-- a comment alone in its batch\n"
      "go\n"
      "  GO  \n"
      "INSERT INTO T VALUES ('x\n"
      "-- inside the literal\n"
      "GO ON')\n"
      "GO\n"
      "SELECT 1");
  EXPECT_THAT(batches,
              ElementsAre("CREATE TABLE T (GOAL INT)",
                          "INSERT INTO T VALUES ('x\n-- inside the literal\nGO ON')", "SELECT 1"));
}

TEST(SqlScript, ScriptsOfTheRepositorySplitIntoStatements) {
  auto schema = read_script(SAGE_SCHEMA_SQL);
  auto demo = read_script(SAGE_DEMO_DATA_SQL);
  ASSERT_FALSE(schema.empty());
  ASSERT_FALSE(demo.empty());
  for (const auto& s : schema) {
    EXPECT_TRUE(s.rfind("CREATE TABLE ", 0) == 0 || s.rfind("CREATE INDEX ", 0) == 0 ||
                s.rfind("CREATE UNIQUE INDEX ", 0) == 0)
        << s.substr(0, 80);
  }
  for (const auto& s : demo) EXPECT_EQ(s.rfind("INSERT INTO ", 0), 0u) << s.substr(0, 80);
  EXPECT_THROW(read_script("/nonexistent/script.sql"), std::runtime_error);
}

}  // namespace
}  // namespace standin
