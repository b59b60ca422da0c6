#pragma once

// The settings the bridge runs with, read from config.json and
// bridge_config.json through the configuration search of bridge_paths.

#include "runtime/config/client_settings.hpp"
#include "runtime/core/json.hpp"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace bridge {

// The platform's default endpoint (a build setting).
std::string default_vps_url();

// bridge_config.json completed from config.json: the platform credentials
// (api_bridge first, then the top-level keys) where bridge_config.json leaves
// them unset, and the company mode (config.json's mode, then company_mode).
Json load_config();
// The same completion of copies already read.
Json merge_config(Json bridge, const Json& runtime);

// The client's settings from the best copy of config.json. Throws BridgeError
// when no copy exists (listing the places tried) or when
// replication.interval_seconds is not an integer.
ClientSettings load_client_settings();

// The client's settings from an already loaded config.json map: applies the
// in-memory replication target correction and derives the run-time values.
// `found_at` is the copy reported as loaded.
ClientSettings make_client_settings(Json config, std::filesystem::path found_at);

// The network keys of a bridge_config.json map (merged or not): `ca_file`, a
// PEM file trusted besides the system store for the platform (wss and the key
// registration), and `proxy_url`, the HTTP proxy of the secure connections.
// Unset or blank values give no CA file and "" (the environment decides).
struct NetworkSettings {
  std::optional<std::filesystem::path> ca_file;
  std::string proxy_url;
};
NetworkSettings network_settings(const Json& bridge_config);

// bridge_config.json's `send_timeout_seconds`: how long a send to the
// platform may make no progress before the connection is given up. 60 s when
// absent; a value that is no whole number from 1 to 86400 gives 60 s and a
// warning.
std::chrono::milliseconds send_timeout_setting(const Json& bridge_config);

}  // namespace bridge
