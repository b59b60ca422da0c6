#include "runtime/config/bridge_settings.hpp"

#include "runtime/core/log.hpp"
#include "runtime/core/values.hpp"
#include "tests/runtime/config/config_fixture.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace bridge {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

class SettingsTest : public test::ConfigLayoutTest {};

TEST_F(SettingsTest, MergedSettingsWithoutFilesUseTheDefaults) {
  EXPECT_EQ(load_config(), Json({{"vps_url", default_vps_url()},
                                 {"company_id", ""},
                                 {"api_key", ""},
                                 {"auto_start", false}}));
  EXPECT_THAT(default_vps_url(), ::testing::StartsWith("ws"));
}

TEST_F(SettingsTest, MergedSettingsCompleteTheBridgeMap) {
  write(program_dir(), "bridge_config.json",
        R"({"company_id":"","api_key":"bridge-key","auto_start":true,"mode":"bridge_nuv",
            "gates":[{"id":1}]})");
  write(program_dir(), "config.json",
        R"({"server":"S","database":"D","vps_url":"wss://top","company_id":"top-id",
            "api_bridge":{"vps_url":"wss://nested","company_id":0,"api_key":"nested-key"}})");
  const Json merged = load_config();
  EXPECT_EQ(merged["vps_url"], "wss://nested");  // absent in the bridge map: nested wins
  EXPECT_EQ(merged["company_id"], "top-id");     // nested 0 is unset: top level next
  EXPECT_EQ(merged["api_key"], "bridge-key");    // set in the bridge map: kept
  EXPECT_EQ(merged["mode"], "bridge_nuv");       // config.json names no mode
  EXPECT_EQ(merged["auto_start"], true);
  EXPECT_EQ(merged["gates"], Json::parse(R"([{"id":1}])"));
}

TEST(NetworkSettings, CaFileAndProxyUrl) {
  const auto full = network_settings(
      Json::parse(R"({"ca_file": " /etc/telvara/ca.pem ", "proxy_url": " http://proxy:3128 "})"));
  ASSERT_TRUE(full.ca_file.has_value());
  EXPECT_EQ(*full.ca_file, fs::path("/etc/telvara/ca.pem"));
  EXPECT_EQ(full.proxy_url, "http://proxy:3128");
  for (const char* unset : {R"({})", R"({"ca_file": "", "proxy_url": null})",
                            R"({"ca_file": "   ", "proxy_url": "  "})", R"([])"}) {
    const auto none = network_settings(Json::parse(unset));
    EXPECT_FALSE(none.ca_file.has_value()) << unset;
    EXPECT_EQ(none.proxy_url, "") << unset;
  }
}

TEST_F(SettingsTest, MergedModeFallbackChain) {
  struct Case {
    const char* config;
    const char* bridge;
    Json expected;  // null: no mode key at all
  };
  const Case cases[] = {
      {R"({"mode":"vps_only","company_mode":"bridge_sage"})", R"({"mode":"bridge_nuv"})",
       "vps_only"},
      {R"({"mode":"","company_mode":"bridge_sage"})", R"({"mode":"bridge_nuv"})", "bridge_sage"},
      {R"({"mode":null,"company_mode":""})", R"({"mode":"bridge_nuv"})", "bridge_nuv"},
      {R"({})", R"({})", nullptr},
  };
  for (const auto& c : cases) {
    write(program_dir(), "config.json", c.config);
    write(program_dir(), "bridge_config.json", c.bridge);
    const Json merged = load_config();
    if (c.expected.is_null()) {
      EXPECT_FALSE(merged.contains("mode")) << c.config;
    } else {
      EXPECT_EQ(merged.value("mode", Json()), c.expected) << c.config;
    }
  }
}

TEST_F(SettingsTest, ClientSettingsNeedAConfigFile) {
  try {
    load_client_settings();
    FAIL() << "construction should fail";
  } catch (const BridgeError& e) {
    const auto dir = program_dir();
    EXPECT_EQ(std::string(e.what()),
              "config.json non trouvé. Chemins essayés: ['" + (dir / "config.json").string() +
                  "', '" + (dir.parent_path() / "config.json").string() + "', '" +
                  (dir.parent_path().parent_path() / "config.json").string() + "', 'config.json']");
  }
}

TEST_F(SettingsTest, ClientSettingsReportTheFirstCopyAndLoadTheBest) {
  write(work_dir(), "config.json", R"({"vps_url":"x"})");
  write(resource_dir(), "config.json",
        R"({"server":"S","database":"D","bridge_source_mode":" Replica ",
            "replication":{"enabled":1,"interval_seconds":"120"}})");
  const log::Capture capture;
  const ClientSettings settings = load_client_settings();
  EXPECT_EQ(settings.config_path, work_dir() / "config.json");
  EXPECT_EQ(settings.sql_settings["server"], "S");
  EXPECT_EQ(settings.bridge_source_mode, "replica");
  EXPECT_TRUE(settings.replication_enabled);
  EXPECT_EQ(settings.replication_interval, 120);
  EXPECT_TRUE(settings._is_source_readonly());
  EXPECT_TRUE(
      capture.contains("✅ Config SQL chargée depuis: " + (work_dir() / "config.json").string()))
      << capture.text();
  EXPECT_TRUE(capture.contains("[BRIDGE] Mode source=replica replication_enabled=True"))
      << capture.text();
}

TEST_F(SettingsTest, FilesSavedWithAByteOrderMarkAreRead) {
  const std::string bom = "\xEF\xBB\xBF";
  write(program_dir(), "bridge_config.json",
        bom + R"({"vps_url":"wss://bom","company_id":"7","api_key":"k"})");
  write(program_dir(), "config.json", bom + R"({"server":"S","database":"D"})");
  const Json merged = load_config();
  EXPECT_EQ(merged["vps_url"], "wss://bom");
  EXPECT_EQ(merged["company_id"], "7");
  EXPECT_EQ(load_client_settings().sql_settings["server"], "S");
}

TEST_F(SettingsTest, DerivedSourceMode) {
  struct Case {
    const char* config;
    const char* mode;
    bool readonly;
  };
  const Case cases[] = {
      {R"({})", "primary", false},
      {R"({"bridge_source_mode":"REPLICA"})", "replica", true},
      {R"({"bridge_source_mode":"replica","allow_source_writes_on_replica":true})", "replica",
       false},
      {R"({"bridge_source_mode":"replica","allow_source_writes_on_replica":0})", "replica", true},
      {R"({"bridge_source_mode":null})", "none", false},
      {R"({"bridge_source_mode":""})", "", false},
  };
  for (const auto& c : cases) {
    const auto settings = make_client_settings(Json::parse(c.config), "config.json");
    EXPECT_EQ(settings.bridge_source_mode, c.mode) << c.config;
    EXPECT_EQ(settings._is_source_readonly(), c.readonly) << c.config;
  }
}

TEST_F(SettingsTest, ReplicationInterval) {
  struct Case {
    Json value;
    std::int64_t expected;
  };
  const Case cases[] = {{0, 300}, {nullptr, 300}, {10, 30}, {"120", 120}, {"0", 30}, {45.9, 45}};
  for (const auto& c : cases) {
    const Json config = {{"replication", {{"interval_seconds", c.value}}}};
    EXPECT_EQ(make_client_settings(config, "config.json").replication_interval, c.expected)
        << c.value.dump();
  }
  EXPECT_EQ(make_client_settings(Json::object(), "config.json").replication_interval, 300);
  EXPECT_THROW(
      make_client_settings(Json{{"replication", {{"interval_seconds", "12.5"}}}}, "config.json"),
      BridgeError);

  // Through the file, the failure propagates out of the settings load.
  write(program_dir(), "config.json", R"({"replication":{"interval_seconds":"douze"}})");
  EXPECT_THROW(load_client_settings(), BridgeError);
}

TEST_F(SettingsTest, ReplicationTargetNamingThePrimaryIsCorrected) {
  const Json config = Json::parse(R"({
    "server": "SRV\\SAGE", "database": "BIJOU",
    "replica_source": {"database": " BIJOU_REPLICA "},
    "replication": {"target_server": " srv\\sage ", "target_database": "bijou",
                    "target": {"db_driver": "X"}}})");
  const log::Capture capture;
  auto settings = make_client_settings(config, "config.json");
  Json& repl =
      settings
          .sql_settings["replication"];  // non-const: a missing key fails the check, not the run
  EXPECT_EQ(repl["target_database"], "BIJOU_REPLICA");
  EXPECT_EQ(repl["target"]["database"], "BIJOU_REPLICA");
  EXPECT_EQ(repl["target_server"], " srv\\sage ");  // set already: untouched
  EXPECT_EQ(repl["target"]["server"], "SRV\\SAGE");
  EXPECT_EQ(repl["target"]["db_driver"], "X");
  EXPECT_EQ(settings.replication_cfg, repl);
  EXPECT_TRUE(
      capture.contains("[REPL] Correction auto config: cible replication remplacee par "
                       "BIJOU_REPLICA au lieu de BIJOU"))
      << capture.text();
}

TEST_F(SettingsTest, ReplicationTargetLeftAloneOtherwise) {
  const char* cases[] = {
      // No replica database: nothing to correct to.
      R"({"server":"S","database":"D","replication":{"target_server":"s","target_database":"d"}})",
      // Replica database is the primary itself.
      R"({"server":"S","database":"D","replica_source":{"database":"d"},
          "replication":{"target_server":"S","target_database":"D"}})",
      // Another server.
      R"({"server":"S","database":"D","replica_source":{"database":"R"},
          "replication":{"target_server":"OTHER","target_database":"D"}})",
      // Target server unset.
      R"({"server":"S","database":"D","replica_source":{"database":"R"},
          "replication":{"target_database":"D"}})",
  };
  for (const auto* text : cases) {
    const Json config = Json::parse(text);
    const log::Capture capture;
    EXPECT_EQ(make_client_settings(config, "config.json").sql_settings, config) << text;
    EXPECT_FALSE(capture.contains("Correction auto config")) << text;
  }
  // The nested form is read when the flat keys are unset.
  const Json nested = Json::parse(R"({"server":"S","database":"D","replica_source":{"database":"R"},
      "replication":{"target":{"server":"s","database":"d"}}})");
  auto settings = make_client_settings(nested, "config.json");
  EXPECT_EQ(settings.sql_settings["replication"]["target_database"], "R");
  EXPECT_EQ(settings.sql_settings["replication"]["target_server"], "S");
  EXPECT_EQ(settings.sql_settings["replication"]["target"]["database"], "R");
}

}  // namespace
}  // namespace bridge
