// The configuration files as a person edits them: bytes in as config.json
// (and, after a line "=====", as bridge_config.json), read by the loader's
// reading of a copy, completed and turned into client settings as the
// loaders do. One input in 64 also goes through the files: both copies
// written in a program folder of their own, read back by the loaders that
// search the folders, and config.json saved as the wizard saves it.
//
// Properties: a copy reads as exactly the parsed object (after a byte-order
// mark), or not at all; the loaders and the save agree with the copies read;
// the completeness score stays in its range; the client settings keep their
// floor and their mode rule; each SQL source's connection string reads back,
// by the ODBC grammar, as the expected keywords once each, with the
// configured server, database and credentials as values (nothing a value
// holds can add a keyword).
#include "fuzz/common/fuzz_check.hpp"
#include "runtime/config/bridge_paths.hpp"
#include "runtime/config/bridge_settings.hpp"
#include "runtime/core/json.hpp"
#include "runtime/core/log.hpp"
#include "runtime/core/values.hpp"
#include "runtime/platform/platform.hpp"
#include "runtime/sql/source_config.hpp"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using bridge::Json;
using bridge::member;

constexpr std::string_view kTarget = "config";
constexpr std::string_view kSeparator = "\n=====\n";
constexpr std::string_view kDriver = "ODBC Driver 18 for SQL Server";

[[noreturn]] void fail(std::string_view what) { bridge::fuzz::fail(kTarget, what); }

// A program folder two levels below a private root, so that nothing above it
// is searched; the data directory is overridden inside the root too.
struct Folder {
  Folder() {
    bridge::log::set_stderr_enabled(false);
    root = fs::temp_directory_path() / ("bridge_config_fuzz_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(program());
    fs::create_directories(root / "work");
    bridge::platform::Layout layout;
    layout.program_dir = program();
    layout.working_dir = root / "work";
    layout.environment =
        std::map<std::string, std::string>{{"TELVARA_BRIDGE_DATA_DIR", (root / "data").string()}};
    scoped.emplace(std::move(layout));
  }
  ~Folder() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  fs::path program() const { return root / "a" / "b" / "bin"; }

  fs::path root;
  std::optional<bridge::platform::ScopedLayout> scoped;
};

void put(const fs::path& path, std::optional<std::string_view> content) {
  std::error_code ec;
  fs::remove(path, ec);
  if (content) std::ofstream(path, std::ios::binary) << *content;
}

// What the loader must return for one copy: the parsed object (after a
// byte-order mark, which is skipped), unless bad JSON or another type makes
// it unreadable.
std::optional<Json> expected_copy(std::optional<std::string_view> bytes) {
  if (!bytes) return std::nullopt;
  std::string_view text = *bytes;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  try {
    Json parsed = bridge::parse_bounded(text);
    if (parsed.is_object()) return parsed;
  } catch (const Json::exception&) {
  }
  return std::nullopt;
}

// key → value of an ODBC connection string; fails on a malformed element or
// a repeated keyword.
std::vector<std::pair<std::string, std::string>> parse_connection_string(std::string_view text) {
  std::vector<std::pair<std::string, std::string>> items;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t equals = text.find('=', at);
    if (equals == std::string_view::npos) fail("connection string element without '='");
    std::string key(text.substr(at, equals - at));
    std::string value;
    at = equals + 1;
    if (at < text.size() && text[at] == '{') {
      for (++at;; ++at) {
        if (at >= text.size()) fail("unterminated braced value");
        if (text[at] == '}') {
          if (at + 1 < text.size() && text[at + 1] == '}') {
            value += '}';
            ++at;
            continue;
          }
          ++at;
          break;
        }
        value += text[at];
      }
      if (at < text.size() && text[at] != ';') fail("text after a braced value");
    } else {
      const std::size_t end = std::min(text.find(';', at), text.size());
      value = std::string(text.substr(at, end - at));
      if (value.find_first_of("{}") != std::string::npos) fail("brace in a plain value");
      at = end;
    }
    if (at < text.size()) ++at;  // the ';'
    for (const auto& item : items) {
      if (bridge::to_lower(item.first) == bridge::to_lower(key)) fail("repeated keyword " + key);
    }
    items.emplace_back(std::move(key), std::move(value));
  }
  return items;
}

void check_connection_string(const Json& cfg, const Json& settings) {
  const int timeout = bridge::sql::_get_sql_login_timeout(cfg, settings);
  if (timeout < 3 || timeout > 60) fail("login timeout out of 3..60");
  bridge::sql::ConnectionString built;
  try {
    built = bridge::sql::format_connection_string(
        cfg, [] { return std::string(kDriver); }, timeout);
  } catch (const bridge::BridgeError&) {
    return;  // no server or no database
  }
  static const std::set<std::string> kKeywords = {
      "DRIVER", "SERVER", "DATABASE",           "Encrypt",           "TrustServerCertificate",
      "UID",    "PWD",    "Connection Timeout", "Trusted_Connection"};
  std::map<std::string, std::string> found;
  for (auto& [key, value] : parse_connection_string(built.text)) {
    if (!kKeywords.count(key)) fail("unexpected keyword " + key);
    found[key] = std::move(value);
  }
  if (found["DRIVER"] != kDriver) fail("driver changed");
  if (found["SERVER"] != built.server || built.server.empty()) fail("server changed");
  if (found["DATABASE"] != built.database || built.database.empty()) fail("database changed");
  if (found["Connection Timeout"] != std::to_string(timeout)) fail("timeout changed");
  if (found.count("UID")) {
    if (found["UID"] != bridge::to_text(member(cfg, "username")) ||
        found["PWD"] != bridge::to_text(member(cfg, "password")) || found.size() != 8) {
      fail("credentials changed");
    }
  } else if (found.size() != 7 || !found.count("Trusted_Connection")) {
    fail("neither credentials nor trusted connection");
  }
}

bridge::Json default_bridge_config() {
  return Json{{"vps_url", bridge::default_vps_url()},
              {"company_id", ""},
              {"api_key", ""},
              {"auto_start", false}};
}

std::optional<bridge::ClientSettings> settings_of(const Json& config) {
  try {
    return bridge::make_client_settings(config, "config.json");
  } catch (const bridge::BridgeError&) {
    return std::nullopt;  // an interval that is no integer
  }
}

bool same_settings(const bridge::ClientSettings& a, const bridge::ClientSettings& b) {
  return a.bridge_source_mode == b.bridge_source_mode && a.replication_cfg == b.replication_cfg &&
         a.replication_enabled == b.replication_enabled &&
         a.replication_interval == b.replication_interval &&
         a.allow_source_writes_on_replica == b.allow_source_writes_on_replica &&
         a.sql_settings == b.sql_settings;
}

void check_settings(const bridge::ClientSettings& settings, const std::optional<Json>& config) {
  if (!settings.sql_settings.is_object()) fail("SQL settings are not an object");
  if (settings.replication_interval < 30) fail("replication interval below its floor");
  if (!config || !config->contains("bridge_source_mode")) {
    if (settings.bridge_source_mode != "primary") fail("default mode is not primary");
  }
  if (settings._is_source_readonly() !=
      (settings.bridge_source_mode == "replica" && !settings.allow_source_writes_on_replica)) {
    fail("read-only gate disagrees with the mode");
  }
  const Json& s = settings.sql_settings;
  check_connection_string(bridge::sql::_get_primary_sql_config(s), s);
  if (auto replica = bridge::sql::_get_replica_source_sql_config(s))
    check_connection_string(*replica, s);
  if (auto target = bridge::sql::_get_replication_target_sql_config(s))
    check_connection_string(*target, s);
  check_connection_string(bridge::sql::_get_bridge_source_sql_config(settings), s);
}

void check_merged(const Json& merged, const std::optional<Json>& bridge_config,
                  const Json& loaded) {
  if (!merged.is_object()) fail("load_config did not give an object");
  if (!bridge_config) {
    for (const auto* key : {"vps_url", "company_id", "api_key", "auto_start"}) {
      if (!merged.contains(key)) fail(std::string("default key missing: ") + key);
    }
  }
  if (bridge::is_set(member(loaded, "mode")) && merged["mode"] != loaded["mode"]) {
    fail("mode not taken from config.json");
  }
}

// The same copies as files in the program folder, through the loaders that
// search the folders, and the wizard's real save (path choice, atomic
// owner-only write): they must read what the bytes gave.
void check_files(std::string_view config_bytes, std::optional<std::string_view> bridge_bytes,
                 const std::optional<Json>& config, const Json& merged,
                 const std::optional<bridge::ClientSettings>& settings) {
  static Folder folder;
  put(folder.program() / "config.json", config_bytes);
  put(folder.program() / "bridge_config.json", bridge_bytes);
  if (bridge::paths::load_json_config("config.json") != config.value_or(Json::object()))
    fail("config.json not read as written");
  if (bridge::load_config() != merged) fail("load_config differs from the copies read");
  std::optional<bridge::ClientSettings> loaded;
  try {
    loaded = bridge::load_client_settings();
  } catch (const bridge::BridgeError&) {
  }
  if (loaded.has_value() != settings.has_value() || (loaded && !same_settings(*loaded, *settings)))
    fail("client settings differ from the copy read");
  if (!config) return;
  const fs::path saved = bridge::paths::save_json_config("config.json", *config);
  if (fs::weakly_canonical(saved) != fs::weakly_canonical(folder.program() / "config.json"))
    fail("saved elsewhere than the copy read");
  if (bridge::paths::load_json_config("config.json") != *config) fail("save and load differ");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    bridge::log::set_stderr_enabled(false);
    return true;
  }();
  (void)quiet;
  const std::string_view input = bridge::fuzz::as_text(data, size);
  const std::size_t cut = input.find(kSeparator);
  const std::string_view config_bytes = input.substr(0, cut);
  std::optional<std::string_view> bridge_bytes;
  if (cut != std::string_view::npos) bridge_bytes = input.substr(cut + kSeparator.size());

  const std::optional<Json> config = expected_copy(config_bytes);
  const std::optional<Json> bridge_config = expected_copy(bridge_bytes);
  if (bridge::paths::parse_config_copy(config_bytes) != config)
    fail("config.json not read as written");
  if (bridge_bytes && bridge::paths::parse_config_copy(*bridge_bytes) != bridge_config)
    fail("bridge_config.json not read as written");
  const Json loaded = config.value_or(Json::object());
  for (const auto* name : {"config.json", "bridge_config.json"}) {
    const int score = bridge::paths::_config_score(name, loaded);
    if (score < 0 || score > 39) fail("score out of 0..39");
  }
  const Json merged = bridge::merge_config(bridge_config.value_or(default_bridge_config()), loaded);
  check_merged(merged, bridge_config, loaded);
  const std::optional<bridge::ClientSettings> settings = settings_of(loaded);
  if (settings) check_settings(*settings, config);
  // Written as the wizard saves it, read back as it was.
  if (config && bridge::parse_bounded(bridge::dump_file(*config)) != *config)
    fail("file text differs");
  if (bridge::fuzz::sampled(input, 64))
    check_files(config_bytes, bridge_bytes, config, merged, settings);
  return 0;
}
