#include "replication/replica_schema.hpp"
#include "tests/replication/replication_fixture.hpp"

#include <gtest/gtest.h>

namespace bridge::replication::test {
namespace {

ColumnDescription column(std::string name, std::string type, std::optional<std::int64_t> length,
                         std::string nullable = "YES") {
  ColumnDescription c;
  c.name = std::move(name);
  c.data_type = std::move(type);
  c.max_length = length;
  c.is_nullable = std::move(nullable);
  return c;
}

// The replica table follows the source's columns inside the caller's
// transaction: a rollback leaves it as it was.
TEST_F(ReplicationTest, TheReplicaTableFollowsTheSourceColumns) {
  const ClientSettings config = settings({{"tables", {"F_AUCUNE"}}});
  Replicator replicator(config);
  ASSERT_EQ(replicator.replicate_once()["success"], true);  // creates SAGE_REPLICA
  sql::Connection target = replicator.sql()._get_sql_connection_for_cfg(
      *replicator.sql()._get_replication_target_sql_config(), "replication-target", false);

  std::vector<ColumnDescription> source = {column("CT_Num", "varchar", 17, "NO"),
                                           column("CT_Intitule", "varchar", 35)};
  _ensure_replica_schema(target, "sage");
  EXPECT_EQ(_ensure_replica_table(target, "sage", "F_COMPTET", source),
            ReplicaTableChange::Created);
  EXPECT_EQ(_ensure_replica_table(target, "sage", "F_COMPTET", source),
            ReplicaTableChange::Unchanged);
  target.execute("INSERT INTO [sage].[F_COMPTET] (CT_Num, CT_Intitule) VALUES ('C1', 'Client')");

  source.push_back(column("CT_Ville", "varchar", 35));
  EXPECT_EQ(_ensure_replica_table(target, "sage", "F_COMPTET", source),
            ReplicaTableChange::ColumnsAdded);
  EXPECT_EQ(target.query("SELECT CT_Num, CT_Ville FROM [sage].[F_COMPTET]").dump(),
            R"([{"CT_Num":"C1","CT_Ville":null}])");

  // A new NOT NULL column cannot meet the rows already there: rebuilt.
  std::vector<ColumnDescription> with_required = source;
  with_required.push_back(column("CT_Type", "smallint", std::nullopt, "NO"));
  EXPECT_EQ(_ensure_replica_table(target, "sage", "F_COMPTET", with_required),
            ReplicaTableChange::Recreated);

  // Widened, made nullable, dropped: rebuilt each time.
  for (auto change : std::vector<std::vector<ColumnDescription>>{
           {column("CT_Num", "varchar", 35, "NO"), column("CT_Intitule", "varchar", 35)},
           {column("CT_Num", "varchar", 35, "YES"), column("CT_Intitule", "varchar", 35)},
           {column("CT_Num", "varchar", 35, "YES")}}) {
    EXPECT_EQ(_ensure_replica_table(target, "sage", "F_COMPTET", change),
              ReplicaTableChange::Recreated);
    const auto described = _fetch_table_columns(target, "sage", "F_COMPTET");
    ASSERT_EQ(described.size(), change.size());
    for (size_t i = 0; i < change.size(); ++i)
      EXPECT_TRUE(same_replica_column(change[i], described[i]));
  }
  target.rollback();
  EXPECT_TRUE(_fetch_table_columns(target, "sage", "F_COMPTET").empty());
}

TEST(ReplicaColumnType, MapsAsTheServerNeedsThem) {
  struct Case {
    std::string type;
    std::optional<std::int64_t> length, precision, scale, datetime_precision;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"nvarchar", 69, {}, {}, {}, "NVARCHAR(69)"},
      {"nvarchar", -1, {}, {}, {}, "NVARCHAR(MAX)"},
      {"varbinary", 0, {}, {}, {}, "VARBINARY(MAX)"},
      {"char", {}, {}, {}, {}, "CHAR(MAX)"},
      {"binary", 16, {}, {}, {}, "BINARY(16)"},
      {"decimal", {}, 24, 6, {}, "DECIMAL(24,6)"},
      {"numeric", {}, {}, {}, {}, "NUMERIC(18,0)"},
      {"datetime2", {}, {}, {}, 0, "DATETIME2(7)"},
      {"datetime2", {}, {}, {}, 3, "DATETIME2(3)"},
      {"time", {}, {}, {}, {}, "TIME(7)"},
      {"datetimeoffset", {}, {}, {}, 2, "DATETIMEOFFSET(2)"},
      {"timestamp", 8, {}, {}, {}, "VARBINARY(8)"},
      {"money", {}, 19, 4, {}, "MONEY"},
      {"uniqueidentifier", {}, {}, {}, {}, "UNIQUEIDENTIFIER"},
      {"ntext", 1073741823, {}, {}, {}, "NTEXT"},
      {"", {}, {}, {}, {}, "NVARCHAR(MAX)"},
  };
  for (const Case& c : cases) {
    ColumnDescription d = column("x", c.type, c.length);
    d.precision = c.precision;
    d.scale = c.scale;
    d.datetime_precision = c.datetime_precision;
    EXPECT_EQ(_map_replica_column_type(d), c.expected) << c.type;
  }
  ColumnDescription required = column("A]b", "int", {}, "no");
  EXPECT_EQ(column_declaration(required), "[A]]b] INT NOT NULL");
  required.is_nullable.reset();
  EXPECT_EQ(column_declaration(required), "[A]]b] INT NULL");
}

}  // namespace
}  // namespace bridge::replication::test
