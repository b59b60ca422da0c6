#include "runtime/config/bridge_settings.hpp"

#include "runtime/config/bridge_paths.hpp"
#include "runtime/core/log.hpp"
#include "runtime/core/values.hpp"
#include "runtime/platform/platform.hpp"

#include <algorithm>
#include <array>

#ifndef BRIDGE_DEFAULT_VPS_URL
#error "BRIDGE_DEFAULT_VPS_URL must be defined by the build"
#endif

namespace bridge {

namespace fs = std::filesystem;

namespace {

// The places named in the not-found message: the program (base) folder, its
// parent and grandparent, and the bare name.
std::string tried_paths_text() {
  const fs::path program_dir = fs::absolute(platform::current_layout().program_dir);
  const std::array<fs::path, 4> tried{
      program_dir / "config.json", program_dir.parent_path() / "config.json",
      program_dir.parent_path().parent_path() / "config.json", fs::path("config.json")};
  std::string text = "[";
  for (std::size_t i = 0; i < tried.size(); ++i) {
    if (i > 0) text += ", ";
    text += "'" + platform::path_to_utf8(tried[i]) + "'";
  }
  return text + "]";
}

// A replication target that names the primary database itself would copy the
// database onto itself; when a distinct replica database is configured, that
// one is the intended target.
void correct_replication_target(Json& config) {
  const std::string main_server = to_lower(trim(to_text(member(config, "server"))));
  const std::string main_database = trim(to_text(member(config, "database")));
  const Json& replication = member(config, "replication");
  const Json& nested = member(replication, "target");
  const std::string target_server = to_lower(
      trim(to_text(first_set({&member(replication, "target_server"), &member(nested, "server")}))));
  const std::string target_database = trim(
      to_text(first_set({&member(replication, "target_database"), &member(nested, "database")})));
  const std::string replica_database =
      trim(to_text(member(member(config, "replica_source"), "database")));

  if (main_server.empty() || main_database.empty()) return;
  if (target_server != main_server) return;
  if (to_lower(target_database) != to_lower(main_database)) return;
  if (replica_database.empty() || to_lower(replica_database) == to_lower(main_database)) return;

  // ordered_json keeps members in a vector: take each reference only after the
  // insertions into its parent are done.
  Json& repl = config["replication"];
  if (!member(repl, "target").is_object()) repl["target"] = Json::object();
  repl["target_database"] = replica_database;
  if (!is_set(member(repl, "target_server"))) repl["target_server"] = config.at("server");
  Json& target = repl["target"];
  target["database"] = replica_database;
  if (!is_set(member(target, "server"))) target["server"] = config.at("server");
  log::warning("[REPL] Correction auto config: cible replication remplacee par {} au lieu de {}",
               replica_database, main_database);
}

std::string source_mode(const Json& config) {
  if (!config.is_object() || !config.contains("bridge_source_mode")) return "primary";
  const Json& value = config["bridge_source_mode"];
  // A null mode is deliberately neither "primary" nor "replica".
  if (value.is_null()) return "none";
  return to_lower(trim(to_text(value)));
}

}  // namespace

std::string default_vps_url() { return BRIDGE_DEFAULT_VPS_URL; }

Json load_config() {
  return merge_config(
      paths::load_json_config("bridge_config.json", Json{{"vps_url", default_vps_url()},
                                                         {"company_id", ""},
                                                         {"api_key", ""},
                                                         {"auto_start", false}}),
      paths::load_json_config("config.json"));
}

Json merge_config(Json bridge, const Json& runtime) {
  const Json& api_bridge = member(runtime, "api_bridge");
  const Json nested = is_set(api_bridge) ? api_bridge : Json::object();

  for (const auto* key : {"vps_url", "company_id", "api_key"}) {
    if (is_set(member(bridge, key))) continue;
    if (is_set(member(nested, key))) {
      bridge[key] = nested.at(key);
    } else if (is_set(member(runtime, key))) {
      bridge[key] = runtime.at(key);
    }
  }
  if (is_set(member(runtime, "mode"))) {
    bridge["mode"] = runtime.at("mode");
  } else if (is_set(member(runtime, "company_mode"))) {
    bridge["mode"] = runtime.at("company_mode");
  }
  return bridge;
}

ClientSettings load_client_settings() {
  const auto found = paths::resolve_existing_config_path("config.json");
  if (!found) {
    throw BridgeError("config.json non trouvé. Chemins essayés: " + tried_paths_text());
  }
  Json config = paths::load_json_config("config.json");
  log::info("✅ Config SQL chargée depuis: {}", platform::path_to_utf8(*found));
  return make_client_settings(std::move(config), *found);
}

ClientSettings make_client_settings(Json config, fs::path found_at) {
  correct_replication_target(config);

  ClientSettings settings;
  settings.bridge_source_mode = source_mode(config);
  const Json& replication = member(config, "replication");
  settings.replication_cfg = replication.is_object() ? replication : Json::object();
  settings.replication_enabled = is_set(member(settings.replication_cfg, "enabled"));
  const Json& interval = member(settings.replication_cfg, "interval_seconds");
  settings.replication_interval =
      std::max<std::int64_t>(is_set(interval) ? read_int(interval) : 300, 30);
  settings.allow_source_writes_on_replica =
      is_set(member(config, "allow_source_writes_on_replica"));
  settings.sql_settings = std::move(config);
  settings.config_path = std::move(found_at);

  log::info("[BRIDGE] Mode source={} replication_enabled={}", settings.bridge_source_mode,
            to_text(Json(settings.replication_enabled)));
  return settings;
}

NetworkSettings network_settings(const Json& bridge_config) {
  NetworkSettings out;
  const Json& ca_file = member(bridge_config, "ca_file");
  if (is_set(ca_file)) {
    const std::string path = trim(to_text(ca_file));
    if (!path.empty()) out.ca_file = platform::path_from_utf8(path);
  }
  const Json& proxy_url = member(bridge_config, "proxy_url");
  if (is_set(proxy_url)) out.proxy_url = trim(to_text(proxy_url));
  return out;
}

std::chrono::milliseconds send_timeout_setting(const Json& bridge_config) {
  constexpr std::chrono::seconds kDefault{60};
  const Json& value = member(bridge_config, "send_timeout_seconds");
  if (value.is_null()) return kDefault;
  std::int64_t seconds = 0;
  try {
    seconds = read_int(value);
  } catch (const BridgeError&) {
  }
  if (seconds >= 1 && seconds <= 86400) return std::chrono::seconds(seconds);
  log::warning(
      "⚠️ bridge_config.json: send_timeout_seconds doit être un nombre entier de secondes "
      "entre 1 et 86400; 60 s utilisées");
  return kDefault;
}

}  // namespace bridge
