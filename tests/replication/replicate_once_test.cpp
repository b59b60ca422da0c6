#include "replication/replicator.hpp"
#include "tests/replication/replication_fixture.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <sqlite3.h>

#include <filesystem>

namespace bridge::replication::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// dbo.F_ARTICLE with `count` rows numbered from 1; `price` is the same for all.
void fill_articles(standin::TestOdbcConnection& c, int count, const std::string& price) {
  c.execute(R"(CREATE TABLE dbo.F_ARTICLE (
      cbMarq INT IDENTITY(1,1) NOT NULL, AR_Ref VARCHAR(19) NOT NULL, AR_Design NVARCHAR(69) NULL,
      AR_PrixVen DECIMAL(24,6) NULL, AR_Sommeil SMALLINT NOT NULL, AR_Coef FLOAT NULL,
      AR_Publie BIT NULL, cbCreation DATETIME NULL, AR_DateApplication DATE NULL,
      CONSTRAINT PK_F_ARTICLE PRIMARY KEY (cbMarq)))");
  for (int first = 1; first <= count; first += 500) {
    std::string sql =
        "INSERT INTO dbo.F_ARTICLE (AR_Ref, AR_Design, AR_PrixVen, AR_Sommeil, AR_Coef, AR_Publie, "
        "cbCreation, AR_DateApplication) VALUES ";
    for (int i = first; i < std::min(first + 500, count + 1); ++i) {
      sql += fmt::format(
          "{}('A{:05}', N'Désignation {} “été”', {}, {}, {}.25, {}, '2024-03-05 10:20:30.123', "
          "'2024-03-{:02}')",
          i == first ? "" : ", ", i, i, price, i % 2, i, i % 2, i % 28 + 1);
    }
    c.execute(sql);
  }
}

const std::string kArticles =
    "SELECT cbMarq, AR_Ref, AR_Design, AR_PrixVen, AR_Sommeil, AR_Coef, AR_Publie, cbCreation, "
    "AR_DateApplication FROM dbo.F_ARTICLE ORDER BY cbMarq";

TEST_F(ReplicationTest, CopiesInBlocksOfAThousandInOneTransactionAndSwapsAtTheEnd) {
  auto sage = source();
  fill_articles(*sage, 2500, "12.5");
  const ClientSettings config = settings({{"tables", {"F_ARTICLE"}}});

  Replicator first(config);
  const Json summary = first.replicate_once();
  EXPECT_EQ(summary["success"], true) << summary.dump();
  EXPECT_EQ(summary["tables_synced"], 1);
  EXPECT_EQ(summary["rows_synced"], 2500);
  EXPECT_EQ(summary["database_created"], true);
  EXPECT_TRUE(summary["started_at"].is_string() && summary["finished_at"].is_string());
  EXPECT_EQ(first.last_summary(), summary);
  EXPECT_EQ(rows(*replica(), kArticles), rows(*sage, kArticles));

  // Second cycle: new values at the source; readers of the replica (the
  // target's own uncommitted view, which NOLOCK readers share) keep seeing the
  // old rows block after block, until the swap.
  sage->execute("UPDATE dbo.F_ARTICLE SET AR_PrixVen = 99.000001");
  sage->execute("DELETE FROM dbo.F_ARTICLE WHERE cbMarq > 2400");
  std::vector<std::int64_t> blocks;
  std::vector<std::string> seen;
  ReplicationHooks hooks;
  hooks.after_block = [&](sql::Connection& target, const std::string& table, std::int64_t copied) {
    blocks.push_back(copied);
    const Json live = target.query(
        "SELECT COUNT(*) AS n, MIN(AR_PrixVen) AS price FROM dbo.F_ARTICLE WITH (NOLOCK)");
    seen.push_back(fmt::format("{}:{}:{}", table, live[0]["n"].dump(), live[0]["price"].dump()));
  };
  Replicator second(config, hooks);
  const Json again = second.replicate_once();
  EXPECT_EQ(again["success"], true) << again.dump();
  EXPECT_EQ(again["database_created"], false);
  EXPECT_THAT(blocks, ElementsAre(1000, 2000, 2400));
  EXPECT_THAT(seen, ElementsAre("F_ARTICLE:2500:\"12.500000\"", "F_ARTICLE:2500:\"12.500000\"",
                                "F_ARTICLE:2500:\"12.500000\""));
  EXPECT_EQ(rows(*replica(), kArticles), rows(*sage, kArticles));
  EXPECT_EQ(replica()->query("SELECT name FROM sys.tables WHERE name LIKE '%chargement%'").size(),
            0U);
  EXPECT_TRUE(logged("[REPL] Progression 1/1 - F_ARTICLE"));
  EXPECT_TRUE(logged("[REPL] dbo.F_ARTICLE -> 2400 lignes copiees"));
  EXPECT_TRUE(logged("[REPL] Replication terminee - tables=1 lignes=2400"));
  EXPECT_TRUE(logged("[SQL] Connexion OK (replication-target) -> SAGE_REPLICA@REPLSRV"));
  EXPECT_TRUE(logged("[SQL] Connexion OK (replication-source) -> SAGE@SAGESRV"));
}

TEST_F(ReplicationTest, AFailedRowLeavesTheReplicaTableAsItWas) {
  auto sage = source();
  fill_articles(*sage, 2500, "12.5");
  const ClientSettings config = settings({{"tables", {"F_ARTICLE"}}});
  ASSERT_EQ(Replicator(config).replicate_once()["success"], true);
  const auto before = rows(*replica(), kArticles);
  sage->execute("UPDATE dbo.F_ARTICLE SET AR_PrixVen = 1");

  const Json summary = [&] {
    // The 1,500th parameter set inserted from here: row 500 of the second block.
    bridge::test::ScopedEnv fail("SQLSERVER_STANDIN_FAIL_ROW", "1500");
    return Replicator(config).replicate_once();
  }();
  EXPECT_EQ(summary["success"], false);
  EXPECT_THAT(summary["error"].get<std::string>(), HasSubstr("ligne 1500"));
  EXPECT_EQ(summary["tables_synced"], 0);
  EXPECT_EQ(rows(*replica(), kArticles), before);
  EXPECT_EQ(replica()->query("SELECT name FROM sys.tables WHERE name LIKE '%chargement%'").size(),
            0U);
  EXPECT_TRUE(logged("[REPL] Echec replication locale: insertion refusee a la ligne 1500"));
}

TEST_F(ReplicationTest, MissingEmptyAndChangedTables) {
  auto sage = source();
  fill_articles(*sage, 3, "1");
  sage->execute("CREATE TABLE dbo.F_DEPOT (DE_No INT NOT NULL, DE_Intitule VARCHAR(35) NULL)");
  sage->execute("INSERT INTO dbo.F_DEPOT (DE_No, DE_Intitule) VALUES (1, 'Central'), (2, 'Sud')");
  sage->execute("CREATE SCHEMA compta");
  sage->execute("CREATE TABLE compta.F_JOURNAUX (JO_Num VARCHAR(6) NOT NULL)");
  sage->execute("INSERT INTO compta.F_JOURNAUX (JO_Num) VALUES ('VTE')");
  const ClientSettings config = settings(
      {{"tables", {"F_ARTICLE", " dbo.F_INCONNUE ", "", "F_DEPOT", "[compta].[F_JOURNAUX]"}}});
  ASSERT_EQ(Replicator(config).replicate_once()["success"], true);
  EXPECT_EQ(replica()->query("SELECT JO_Num FROM compta.F_JOURNAUX"),
            (std::vector<standin::TextRow>{{"VTE"}}));

  // The source drops a column, widens one, adds one, and empties a table.
  sage->execute("DROP TABLE dbo.F_DEPOT");
  sage->execute("CREATE TABLE dbo.F_DEPOT (DE_No INT NOT NULL, DE_Intitule VARCHAR(69) NOT NULL)");
  sage->execute("ALTER TABLE dbo.F_ARTICLE ADD AR_Nouveau NVARCHAR(10) NULL");
  sage->execute("UPDATE dbo.F_ARTICLE SET AR_Nouveau = N'n°' WHERE cbMarq = 2");
  const Json summary = Replicator(config).replicate_once();
  EXPECT_EQ(summary["success"], true) << summary.dump();
  EXPECT_EQ(summary["tables_synced"], 4);
  EXPECT_EQ(summary["rows_synced"], 4);
  EXPECT_TRUE(logged("[REPL] Table source introuvable ou vide de schema: dbo.F_INCONNUE"));
  auto target = replica();
  EXPECT_EQ(target->query("SELECT COUNT(*) FROM dbo.F_DEPOT")[0][0], "0");
  EXPECT_EQ(target->query("SELECT AR_Nouveau FROM dbo.F_ARTICLE ORDER BY cbMarq"),
            (std::vector<standin::TextRow>{{std::nullopt}, {"n°"}, {std::nullopt}}));
  EXPECT_EQ(target->query("SELECT CHARACTER_MAXIMUM_LENGTH, IS_NULLABLE FROM "
                          "INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = 'F_DEPOT' AND "
                          "COLUMN_NAME = 'DE_Intitule'"),
            (std::vector<standin::TextRow>{{"69", "NO"}}));
}

TEST_F(ReplicationTest, TypesFollowTheMappingAndKeepTheirValues) {
  auto sage = source();
  sage->execute(R"(CREATE TABLE dbo.nuvaro_vitaux_iot (
      id INT NOT NULL, releve DATETIME2(0) NULL, note NVARCHAR(MAX) NULL, empreinte VARBINARY(16) NULL,
      version ROWVERSION, montant MONEY NULL, taux DECIMAL(9,4) NULL, niveau TINYINT NULL,
      mesure REAL NULL, code CHAR(3) NULL, pays NCHAR(2) NULL, jour DATE NULL,
      passage SMALLDATETIME NULL, guid UNIQUEIDENTIFIER NULL, actif BIT NOT NULL,
      part DECIMAL(4,4) NULL))");
  const std::string long_note(9000, 'e');
  sage->execute(fmt::format(
      "INSERT INTO dbo.nuvaro_vitaux_iot (id, releve, note, empreinte, montant, taux, niveau, "
      "mesure, code, pays, jour, passage, guid, actif, part) VALUES "
      "(1, '2024-03-05 10:20:30', N'{}é', NULL, 12.3456, 1.5, 200, 0.5, 'ABC', N'CI', "
      "'2024-02-29', '2024-03-05 10:21:00', '6F9619FF-8B86-D011-B42D-00C04FC964FF', 1, -0.1234), "
      "(2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 0, NULL)",
      long_note));
  {
    // Binary literals are beyond the stand-in's dialect: the bytes go in through SQLite.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((env_.server_dir(kSource) / "SAGE.sqlite").c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "UPDATE nuvaro_vitaux_iot SET empreinte = X'00FF10' WHERE id = 1",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  }
  const ClientSettings config = settings({{"tables", {"nuvaro_vitaux_iot"}}});
  const Json summary = Replicator(config).replicate_once();
  ASSERT_EQ(summary["success"], true) << summary.dump();

  auto target = replica();
  const std::string columns =
      "SELECT COLUMN_NAME, DATA_TYPE, CHARACTER_MAXIMUM_LENGTH, DATETIME_PRECISION, IS_NULLABLE "
      "FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = 'nuvaro_vitaux_iot' AND COLUMN_NAME IN "
      "('releve', 'note', 'version', 'actif') ORDER BY ORDINAL_POSITION";
  EXPECT_EQ(target->query(columns),
            (std::vector<standin::TextRow>{{"releve", "datetime2", std::nullopt, "7", "YES"},
                                           {"note", "nvarchar", "-1", std::nullopt, "YES"},
                                           {"version", "varbinary", "8", std::nullopt, "NO"},
                                           {"actif", "bit", std::nullopt, std::nullopt, "NO"}}));
  const std::string values =
      "SELECT id, releve, note, empreinte, version, montant, taux, niveau, mesure, code, pays, "
      "jour, passage, guid, actif, part FROM dbo.nuvaro_vitaux_iot ORDER BY id";
  const auto copied = target->query(values);
  EXPECT_EQ(copied, sage->query(values));
  ASSERT_EQ(copied.size(), 2U);
  EXPECT_EQ(copied[0][2], long_note + "é");
  EXPECT_EQ(copied[0][3], std::string("\x00\xFF\x10", 3));
  EXPECT_EQ(copied[0][15], "-0.1234");
  EXPECT_EQ(copied[0][4]->size(), 8U);  // the source's row version, as 8 bytes
}

TEST_F(ReplicationTest, AMissingTargetDatabaseIsCreatedAfterAWarningWithItsScripts) {
  source()->execute("CREATE TABLE dbo.P_DOSSIER (D_RaisonSoc VARCHAR(35) NULL)");
  struct Case {
    Json post_create_sql;
    std::vector<std::string> tables;
    std::string announced;
  };
  const std::vector<Case> cases = {
      {"CREATE TABLE dbo.NOTE_A (id INT NULL)", {"NOTE_A"}, "Execution de 1 script(s)"},
      {Json::array({"", "CREATE TABLE dbo.NOTE_A (id INT NULL)", "   ",
                    "CREATE TABLE dbo.NOTE_B (id INT NULL)"}),
       {"NOTE_A", "NOTE_B"},
       "Execution de 4 script(s)"}};
  int n = 0;
  for (const Case& c : cases) {
    const std::string database = "REPLICA_" + std::to_string(++n);
    const ClientSettings config = settings({{"tables", {"P_DOSSIER"}},
                                            {"target_database", database},
                                            {"auto_create_database", false},
                                            {"post_create_sql", c.post_create_sql}});
    const Json summary = Replicator(config).replicate_once();
    EXPECT_EQ(summary["success"], true) << summary.dump();
    EXPECT_EQ(summary["database_created"], true);
    EXPECT_TRUE(logged("[REPL] Base cible absente (" + database +
                       ") - creation forcee pour rendre la replication utilisable"));
    EXPECT_TRUE(logged("[REPL] " + c.announced + " post-creation"));
    standin::TestOdbcConnection created(connection_string(kTarget, database));
    for (const std::string& table : c.tables) {
      EXPECT_EQ(created.query("SELECT name FROM sys.tables WHERE name = '" + table + "'").size(),
                1U)
          << table;
    }
  }
}

TEST_F(ReplicationTest, ATargetThatIsTheSourceUnderAnotherNameIsRefusedBeforeAnyChange) {
  auto sage = source();
  fill_articles(*sage, 5, "3");
  // "." is the local default instance (the folder localhost); 127.0.0.1 an address of SAGESRV.
  std::filesystem::create_directory_symlink(env_.server_dir(kSource), env_.server_dir("localhost"));
  std::filesystem::create_directory_symlink(env_.server_dir(kSource), env_.server_dir("127.0.0.1"));
  for (const std::string alias : {".", "127.0.0.1", "localhost"}) {
    const Json summary = Replicator(settings({{"tables", {"F_ARTICLE"}},
                                              {"target_server", alias},
                                              {"target_database", "SAGE"}}))
                             .replicate_once();
    EXPECT_EQ(summary["success"], false) << alias;
    EXPECT_THAT(summary["error"].get<std::string>(),
                HasSubstr("replication refusee: la base cible est identique a la base source "
                          "(SAGESRV/SAGE) - meme serveur (SAGESRV) et meme base (SAGE)"));
    EXPECT_EQ(sage->query("SELECT COUNT(*) FROM dbo.F_ARTICLE")[0][0], "5") << alias;
    EXPECT_EQ(sage->query("SELECT name FROM sys.tables").size(), 1U) << alias;
  }
}

TEST_F(ReplicationTest, RefusalsReturnAtOnce) {
  struct Case {
    Json replication;
    Json top;
    std::string error;
  };
  const std::vector<Case> cases = {
      {{{"enabled", false}}, Json::object(), "replication disabled"},
      {Json::object(),
       {{"bridge_source_mode", "replica"}},
       "replication autorisee uniquement en mode bridge_source_mode=primary"},
      {{{"target_database", ""}},
       Json::object(),
       "replication.target_server/target_database non configures"},
      {{{"target_server", " sagesrv "}, {"target_database", "sage"}},
       Json::object(),
       "replication refusee: la base cible est identique a la base source (SAGESRV/SAGE)"},
  };
  for (const Case& c : cases) {
    const Json summary = Replicator(settings(c.replication, c.top)).replicate_once();
    EXPECT_EQ(
        summary,
        (Json{{"success", false}, {"tables_synced", 0}, {"rows_synced", 0}, {"error", c.error}}));
  }
  EXPECT_TRUE(logged(
      "[REPL] replication refusee: la base cible est identique a la base source (SAGESRV/SAGE)"));
  EXPECT_FALSE(std::filesystem::exists(env_.server_dir(kTarget) / "SAGE_REPLICA.sqlite"));
}

}  // namespace
}  // namespace bridge::replication::test
