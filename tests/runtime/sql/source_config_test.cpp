/*
 * Pins how SQL settings become a connection: which server, database and login each role gets,
 * which driver is picked, how long a login may wait, and the exact connection string. Settings are
 * JSON objects that the role functions flatten into one config, from which
 * _build_connection_string makes the text. A DriverIni has to exist before a driver is looked up,
 * since it decides what the driver manager lists. Nothing here connects, so the checks rest on
 * returned values, captured log text and observer calls.
 */
#include "runtime/sql/source_config.hpp"
#include "runtime/config/client_settings.hpp"
#include "runtime/core/log.hpp"
#include "runtime/core/values.hpp"
#include "runtime/sql/sql_access.hpp"
#include "tests/support/temp_dir.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bridge::sql {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// An odbcinst.ini of our own listing `drivers` (none of them loadable: the
// tests below only list drivers, they never connect). The driver manager
// reads ODBCSYSINI once per process but re-reads the file's content, so one
// folder serves the whole test program and each test rewrites the file.
class DriverIni {
 public:
  explicit DriverIni(const std::vector<std::string>& drivers) {
    // Both statics are built by the first DriverIni and last until the program ends. env comes
    // after dir, so it is torn down before the folder it points to.
    static const test::TempDir dir;
    static const test::ScopedEnv env("ODBCSYSINI", dir.path().string());
    std::string ini;
    // A section name in odbcinst.ini is the driver name the manager lists: "FreeTDS" gives
    // [FreeTDS] with the library /nonexistent/FreeTDS.so.
    for (const auto& name : drivers)
      ini += "[" + name + "]\nDriver=/nonexistent/" + name + ".so\n\n";
    dir.write("odbcinst.ini", ini);
    // An empty odbc.ini keeps the folder complete without defining any data source.
    dir.write("odbc.ini", "");
  }
};

// Builds a full config and lays the overrides over it. A null override replaces the value but
// leaves the key present, which is not the same as an absent key; tests that need absence erase
// the key afterwards.
Json cfg(Json overrides) {
  Json base = {{"server", "SRV\\SAGE"},   {"database", "BIJOU"},
               {"db_driver", nullptr},    {"trusted_connection", true},
               {"username", nullptr},     {"password", nullptr},
               {"encrypt", false},        {"trust_server_certificate", true},
               {"connection_timeout", 15}};
  base.update(overrides);
  return base;
}

// The defaults describe a primary installation. Only the tests on the bridge source and its
// read-only state pass another mode.
ClientSettings settings_of(Json sql, std::string mode = "primary", bool allow = false) {
  ClientSettings settings;
  settings.sql_settings = std::move(sql);
  settings.bridge_source_mode = std::move(mode);
  settings.allow_source_writes_on_replica = allow;
  return settings;
}

TEST(LoginTimeout, ReadsTheFirstPresentKeyAndClamps) {
  const Json settings = {{"db_login_timeout", 25}};
  struct Case {
    Json cfg;
    int expected;
  };
  // Results stay within 3 and 60 seconds. Text that is not a number gives 10, 12.9 loses its
  // fraction and " 20 " is read as 20. A key that is present but null also gives 10, not the 25 in
  // the settings: only absence moves the search on to them.
  const std::vector<Case> cases = {
      {{{"connection_timeout", 1}}, 3},
      {{{"connection_timeout", 120}}, 60},
      {{{"connection_timeout", "abc"}}, 10},
      {{{"connection_timeout", 12.9}}, 12},
      {{{"connection_timeout", " 20 "}}, 20},
      {{{"connection_timeout", nullptr}}, 10},  // present but unset
      {{{"db_login_timeout", 40}}, 40},
      {{{"server", "x"}}, 25},  // absent: the settings' db_login_timeout
  };
  for (const auto& c : cases) {
    EXPECT_EQ(_get_sql_login_timeout(c.cfg, settings), c.expected) << c.cfg.dump();
  }
  // With nothing set on either side the default of 10 applies.
  EXPECT_EQ(_get_sql_login_timeout(Json::object(), Json::object()), 10);
  // An empty cfg reads the settings' own connection_timeout.
  EXPECT_EQ(_get_sql_login_timeout(Json::object(), {{"connection_timeout", 45}}), 45);
}

TEST(ConnectionString, FollowsTheCredentialAndFlagRules) {
  // cfg leaves db_driver null, so the driver in the expected text comes from the installed list.
  // This is the only one listed, which fixes the start of all the strings below.
  const DriverIni ini({"ODBC Driver 18 for SQL Server"});
  const ClientSettings settings = settings_of(Json::object());
  const SqlAccess access(settings);
  const std::string head =
      "DRIVER={ODBC Driver 18 for SQL Server};SERVER=SRV\\SAGE;DATABASE=BIJOU;";
  struct Case {
    const char* what;
    Json overrides;
    std::string expected;
    // Keys to erase from the config, for the case where a flag is absent rather than null.
    std::vector<std::string> removed = {};
  };
  // A login needs both a user and a non-empty password; otherwise the string ends with
  // Trusted_Connection and holds no UID. Values containing a semicolon or a brace are wrapped in
  // braces with closing braces doubled, so "p}w" becomes {p}}w} and cannot start a new keyword.
  const std::vector<Case> cases = {
      {"credentials win over the trusted flag",
       {{"username", "sa"}, {"password", "pw"}},
       head + "Encrypt=no;TrustServerCertificate=yes;Connection Timeout=15;UID=sa;PWD=pw;"},
      {"user without password is Windows authentication",
       {{"username", "sa"}, {"password", ""}},
       head +
           "Encrypt=no;TrustServerCertificate=yes;Connection Timeout=15;Trusted_Connection=yes;"},
      {"trusted flag off without credentials",
       {{"trusted_connection", false}, {"encrypt", true}, {"trust_server_certificate", false}},
       head + "Encrypt=yes;TrustServerCertificate=no;Connection Timeout=15;Trusted_Connection=no;"},
      {"absent flags take their defaults",
       Json::object(),
       head + "Encrypt=no;TrustServerCertificate=yes;Connection Timeout=15;Trusted_Connection=yes;",
       {"encrypt", "trust_server_certificate", "trusted_connection"}},
      {"timeout clamped",
       {{"connection_timeout", 1}},
       head + "Encrypt=no;TrustServerCertificate=yes;Connection Timeout=3;Trusted_Connection=yes;"},
      {"a password cannot add keywords",
       {{"username", "sa"}, {"password", "x;DATABASE=master"}},
       head + "Encrypt=no;TrustServerCertificate=yes;Connection Timeout=15;UID=sa;"
              "PWD={x;DATABASE=master};"},
      {"closing braces are doubled",
       {{"username", "a{b"}, {"password", "p}w"}},
       head + "Encrypt=no;TrustServerCertificate=yes;Connection Timeout=15;UID={a{b};PWD={p}}w};"},
      {"server and database trimmed",
       {{"server", "  SRV\\SAGE "}, {"database", " BIJOU\t"}},
       head +
           "Encrypt=no;TrustServerCertificate=yes;Connection Timeout=15;Trusted_Connection=yes;"},
  };
  for (const auto& c : cases) {
    Json config = cfg(c.overrides);
    // config is built anew for each case, so erasing a key here does not affect the next one.
    for (const auto& key : c.removed) config.erase(key);
    const ConnectionString built = access._build_connection_string(config);
    EXPECT_EQ(built.text, c.expected) << c.what;
    // The separate server and database fields hold the trimmed values too, so they match in the
    // padded case as well.
    EXPECT_EQ(built.server, "SRV\\SAGE") << c.what;
    EXPECT_EQ(built.database, "BIJOU") << c.what;
  }
}

TEST(ConnectionString, FailsWithoutServerOrDatabase) {
  const ClientSettings settings = settings_of(Json::object());
  const SqlAccess access(settings);
  // Spaces alone and null count as missing, just like an empty string.
  for (const Json& overrides :
       {Json{{"server", ""}}, Json{{"database", "  "}}, Json{{"server", nullptr}}}) {
    try {
      access._build_connection_string(cfg(overrides));
      ADD_FAILURE() << "no error for " << overrides.dump();
    } catch (const BridgeError& error) {
      // The whole message is compared, so a change of wording shows up here.
      EXPECT_STREQ(error.what(),
                   "Configuration SQL incomplète: serveur et base doivent être définis localement");
    }
  }
}

TEST(DriverChoice, PrefersTheConfiguredDriverThenTheFixedOrder) {
  // FreeTDS comes first and driver 17 before 18, so a choice that merely followed the file's order
  // would give other results than those expected below.
  const DriverIni ini(
      {"FreeTDS", "ODBC Driver 17 for SQL Server", "ODBC Driver 18 for SQL Server", "SQL Server"});
  const ClientSettings settings = settings_of(Json::object());
  const SqlAccess access(settings);
  log::Capture capture;
  EXPECT_EQ(access._get_available_driver("ODBC Driver 17 for SQL Server"),
            "ODBC Driver 17 for SQL Server");
  // FreeTDS is installed but missing from this line: the list is filtered down to SQL Server
  // drivers before it is logged.
  EXPECT_THAT(capture.text(),
              HasSubstr("INFO: Pilotes SQL Server disponibles: ODBC Driver 17 for SQL Server, "
                        "ODBC Driver 18 for SQL Server, SQL Server\n"));
  EXPECT_THAT(capture.text(), HasSubstr("✅ Pilote sélectionné: ODBC Driver 17 for SQL Server"));
  // A configured driver that is not installed is passed over, and the preference order picks 18
  // although 17 comes first in the file.
  EXPECT_EQ(access._get_available_driver("ODBC Driver 99 for SQL Server"),
            "ODBC Driver 18 for SQL Server");
  EXPECT_EQ(access._get_available_driver(std::nullopt), "ODBC Driver 18 for SQL Server");
  // Installed, but not a SQL Server driver: never chosen.
  EXPECT_EQ(access._get_available_driver("FreeTDS"), "ODBC Driver 18 for SQL Server");
}

TEST(DriverChoice, FallsBackOnTheSettingsDriverWhenNoneIsInstalled) {
  // The one installed driver is not for SQL Server, so the filtered list is empty.
  const DriverIni ini({"PostgreSQL Unicode"});
  log::Capture capture;
  const ClientSettings plain = settings_of(Json::object());
  // The driver asked for is not returned when it is not installed. The fallback is db_driver from
  // the settings or, as here without one, driver 17.
  EXPECT_EQ(SqlAccess(plain)._get_available_driver("ODBC Driver 18 for SQL Server"),
            "ODBC Driver 17 for SQL Server");
  EXPECT_THAT(capture.text(), HasSubstr("INFO: Pilotes SQL Server disponibles: \n"));
  EXPECT_THAT(
      capture.text(),
      HasSubstr("WARNING: ⚠️ Pilote non trouvé dans la liste, utilisation config: ODBC "
                "Driver 17 for SQL Server"));
  // The settings' driver is returned although it is not installed either; nothing at this stage
  // checks that it can be loaded.
  const ClientSettings configured = settings_of({{"db_driver", "SQL Server Native Client 11.0"}});
  EXPECT_EQ(SqlAccess(configured)._get_available_driver(std::nullopt),
            "SQL Server Native Client 11.0");
}

TEST(RoleConfig, PrimaryTakesTheTopLevelKeysWithDefaults) {
  // Empty settings still give all nine keys, so later code can read them without testing for
  // presence. Server and database become empty strings, which _build_connection_string then
  // refuses.
  EXPECT_EQ(_get_primary_sql_config(Json::object()), Json({{"server", ""},
                                                           {"database", ""},
                                                           {"db_driver", nullptr},
                                                           {"trusted_connection", true},
                                                           {"username", nullptr},
                                                           {"password", nullptr},
                                                           {"encrypt", false},
                                                           {"trust_server_certificate", true},
                                                           {"connection_timeout", 10}}));
  // Three things are settled here: encrypt given as 1 becomes true, db_login_timeout 70 is clamped
  // to 60 and stored as connection_timeout, and the nested replica_source has no effect on the
  // primary.
  const Json primary =
      _get_primary_sql_config({{"server", "S1"},
                               {"database", "D1"},
                               {"db_driver", "SQL Server"},
                               {"trusted_connection", false},
                               {"username", "u"},
                               {"password", "p"},
                               {"encrypt", 1},
                               {"trust_server_certificate", false},
                               {"db_login_timeout", 70},
                               {"replica_source", {{"server", "R"}, {"username", "ru"}}}});
  EXPECT_EQ(primary, Json({{"server", "S1"},
                           {"database", "D1"},
                           {"db_driver", "SQL Server"},
                           {"trusted_connection", false},
                           {"username", "u"},
                           {"password", "p"},
                           {"encrypt", true},
                           {"trust_server_certificate", false},
                           {"connection_timeout", 60}}));
}

TEST(RoleConfig, ReplicaSourceChainsAndFallsBackOnTheTarget) {
  // Q first.
  const Json full = {{"server", "S1"},
                     {"database", "D1"},
                     {"replica_server", "FLAT"},
                     {"replica_source",
                      {{"server", "RQ"},
                       {"database", "DQ"},
                       {"username", "ru"},
                       {"password", "rp"},
                       {"connection_timeout", 5}}}};
  // The server could come from three places: the nested object, the flat replica_server or the top
  // level. The nested RQ wins.
  const auto q = _get_replica_source_sql_config(full);
  ASSERT_TRUE(q);
  EXPECT_EQ((*q)["server"], "RQ");
  EXPECT_EQ((*q)["database"], "DQ");
  EXPECT_EQ((*q)["username"], "ru");
  // 5 lies inside the allowed range, so it passes through unclamped.
  EXPECT_EQ((*q)["connection_timeout"], 5);

  // Flat keys, then the replication target; credentials only ever from Q.
  const Json flat = {{"server", "S1"},
                     {"username", "top"},
                     {"password", "secret"},
                     {"db_driver", "SQL Server"},
                     {"replica_database", "FLATDB"},
                     {"replication", {{"target", {{"server", "TS"}, {"username", "tu"}}}}}};
  const auto f = _get_replica_source_sql_config(flat);
  ASSERT_TRUE(f);
  // With no replica_source and no flat replica_server, the server comes from the replication
  // target and not from the top level, while the database comes from the flat replica_database.
  EXPECT_EQ((*f)["server"], "TS");
  EXPECT_EQ((*f)["database"], "FLATDB");
  EXPECT_EQ((*f)["db_driver"], "SQL Server");
  // Neither "top" nor the target's "tu" is taken over. A login meant for another role must not be
  // sent to this server, so the config is left to Windows authentication.
  EXPECT_EQ((*f)["username"], nullptr);
  EXPECT_EQ((*f)["trusted_connection"], true);

  // Replicating into REPL on the primary's server: the replica source is that
  // database, with the target's trusted flag, and never the primary's login.
  const Json target_only = {
      {"server", "S1"},
      {"database", "D1"},
      {"username", "top"},
      {"password", "secret"},
      {"replication", {{"target_database", "REPL"}, {"target_trusted_connection", false}}}};
  const auto t = _get_replica_source_sql_config(target_only);
  ASSERT_TRUE(t);
  // The target names no server, so the top-level one is used together with the target's database.
  EXPECT_EQ((*t)["server"], "S1");
  EXPECT_EQ((*t)["database"], "REPL");
  // Building the string looks up a driver, so the list has to be in place first.
  const DriverIni ini({"ODBC Driver 18 for SQL Server"});
  const ClientSettings settings = settings_of(target_only);
  const std::string text = SqlAccess(settings)._build_connection_string(*t).text;
  // The target's false flag reaches the final text. Ending on it also shows that no login follows,
  // which the next two checks confirm for the whole string.
  EXPECT_THAT(text, ::testing::EndsWith(";Trusted_Connection=no;"));
  EXPECT_THAT(text, Not(HasSubstr("UID=")));
  EXPECT_THAT(text, Not(HasSubstr("PWD=")));

  // Q's own trusted flag wins over the target's.
  Json q_flag = target_only;
  q_flag["replica_source"] = {{"trusted_connection", true}};
  EXPECT_EQ((*_get_replica_source_sql_config(q_flag))["trusted_connection"], true);

  // Top-level keys alone do not make a replica source; otherwise the primary would silently pass
  // for its own replica.
  EXPECT_FALSE(_get_replica_source_sql_config({{"server", "S1"}, {"database", "D1"}}));
}

TEST(RoleConfig, ReplicationTargetPrefersFlatKeysOverTheNestedObject) {
  const Json settings = {{"server", "S1"},
                         {"database", "D1"},
                         {"db_driver", "SQL Server"},
                         {"replication",
                          {{"target_database", "FLAT"},
                           {"target",
                            {{"server", "TS"},
                             {"database", "NESTED"},
                             {"username", "tu"},
                             {"password", "tp"},
                             {"encrypt", true},
                             {"db_login_timeout", 2}}}}}};
  // Each key is resolved on its own, so one config can mix flat, nested and top-level values.
  const auto target = _get_replication_target_sql_config(settings);
  ASSERT_TRUE(target);
  // FLAT beats NESTED for the database, while the server and login come from the nested object and
  // the driver from the top level. The nested timeout of 2 is raised to 3. Unlike the replica
  // source, this role does take the target's username and password.
  EXPECT_EQ(*target, Json({{"server", "TS"},
                           {"database", "FLAT"},
                           {"db_driver", "SQL Server"},
                           {"trusted_connection", true},
                           {"username", "tu"},
                           {"password", "tp"},
                           {"encrypt", true},
                           {"trust_server_certificate", true},
                           {"connection_timeout", 3}}));
  // Without any replication key there is no target, rather than one pointing back at the primary.
  EXPECT_FALSE(_get_replication_target_sql_config({{"server", "S1"}, {"database", "D1"}}));
}

TEST(RoleConfig, BridgeSourceFallsBackOnThePrimaryWithAWarning) {
  const Json sql = {{"server", "S1"}, {"database", "D1"}};
  {
    // Each block has its own capture, so the warning logged here cannot be found by the check in
    // the second block.
    log::Capture capture;
    const ClientSettings replica = settings_of(sql, "replica");
    EXPECT_EQ(_get_bridge_source_sql_config(replica)["database"], "D1");
    EXPECT_THAT(capture.text(),
                HasSubstr("WARNING: [BRIDGE] replica_source absent/incomplet - fallback sur la "
                          "base principale"));
    // Falling back does not lift the write ban: the source counts as read-only because of its
    // mode, even while the primary's database is served.
    EXPECT_TRUE(SqlAccess(replica)._is_source_readonly());
  }
  {
    log::Capture capture;
    Json with_replica = sql;
    // A database name is enough here, as the missing server can be taken from the top level.
    with_replica["replica_source"] = {{"database", "RDB"}};
    EXPECT_EQ(_get_bridge_source_sql_config(settings_of(with_replica, "replica"))["database"],
              "RDB");
    // Any other mode serves the primary, even with a replica configured.
    EXPECT_EQ(_get_bridge_source_sql_config(settings_of(with_replica, "none"))["database"], "D1");
    // Covers both calls above: neither the complete replica nor the "none" mode logs a fallback.
    EXPECT_FALSE(capture.contains("fallback"));
  }
}

TEST(Progress, LogsAtTheLevelAndCallsTheObserver) {
  const ClientSettings settings = settings_of(Json::object());
  SqlAccess access(settings);
  std::vector<std::string> seen;
  // The observer records the message and then throws. All five messages must still arrive, so an
  // exception from it must not reach the caller or stop later calls.
  access.set_progress_callback([&](const std::string& level, const std::string& text) {
    seen.push_back(level + "|" + text);
    throw std::runtime_error("observer failure is ignored");
  });
  log::Capture capture;
  access._emit_progress("a");
  access._emit_progress("b", "success");
  access._emit_progress("c", "Warning");
  access._emit_progress("d", "ERROR");
  access._emit_progress("e", "debug");
  // Levels are upper-cased for the observer, and INFO is used when none is given.
  EXPECT_EQ(seen,
            (std::vector<std::string>{"INFO|a", "SUCCESS|b", "WARNING|c", "ERROR|d", "DEBUG|e"}));
  // The log differs from the observer in one place: "debug" is written as INFO, while the observer
  // still receives DEBUG.
  EXPECT_EQ(capture.text(), "INFO: a\nSUCCESS: b\nWARNING: c\nERROR: d\nINFO: e\n");
}

}  // namespace
}  // namespace bridge::sql
