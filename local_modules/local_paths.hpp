#pragma once

// Where the SQLite files of the local sector applications are found: the
// `sqlite_paths` entry of bridge_config.json (read afresh on every call, so
// edits apply without a restart), else fallback names searched beside the
// program, in its parent and in its grandparent.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace bridge::local {

// Folders that relative database names are tried in, in order: the base
// (program) directory, its parent, its grandparent.
std::vector<std::filesystem::path> base_search_dirs();

// `relative` under the first search folder where it exists, or nullopt.
std::optional<std::filesystem::path> find_in_base_dirs(const std::filesystem::path& relative);

// The configured path for `db_key` when it exists (a relative one is tested
// against the working directory), else the first fallback found, else nullopt.
std::optional<std::string> _get_configured_db_path(const std::string& db_key,
                                                   const std::vector<std::string>& fallback_names);

std::string _fne_db();
std::string _transit_db();
std::string _gmao_db();
std::string _tva_db();

// The trucks file: among the configured and fallback candidates, the first
// that holds `camions_vehicules` (probed with `probe_timeout` of busy wait),
// else the first candidate, else "camions.db".
std::string _camions_db(std::chrono::milliseconds probe_timeout = std::chrono::seconds(5));

}  // namespace bridge::local
