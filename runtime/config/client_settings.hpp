#pragma once

#include "runtime/core/json.hpp"

#include <cstdint>
#include <filesystem>
#include <string>

namespace bridge {

// The client's view of config.json: the SQL settings map (with the in-memory
// replication target correction applied) and the values derived from it.
struct ClientSettings {
  Json sql_settings = Json::object();  // config.json as loaded, corrected in memory
  std::filesystem::path config_path;   // the copy named in the "chargée depuis" log line

  // Trimmed and lower-cased; "primary" by default. A null value gives "none",
  // which is neither "primary" nor "replica".
  std::string bridge_source_mode = "primary";
  Json replication_cfg = Json::object();
  bool replication_enabled = false;
  std::int64_t replication_interval = 300;
  bool allow_source_writes_on_replica = false;

  // Writes refused: replica mode without allow_source_writes_on_replica.
  bool _is_source_readonly() const {
    return bridge_source_mode == "replica" && !allow_source_writes_on_replica;
  }
};

}  // namespace bridge
