#include "local_modules/local_paths.hpp"

#include "local_modules/sqlite_db.hpp"
#include "runtime/config/bridge_paths.hpp"
#include "runtime/core/log.hpp"
#include "runtime/core/values.hpp"
#include "runtime/platform/platform.hpp"

#include <set>

namespace bridge::local {

namespace fs = std::filesystem;

namespace {

bool path_exists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

struct Candidate {
  std::string name;  // as configured or found, which is what callers open
  fs::path path;     // where it is, for the duplicate check and the probe
};

// The configured entry for `db_key` (as written, and where it is) when it is
// set and exists.
std::optional<Candidate> configured_path(const std::string& db_key) {
  try {
    const Json config = paths::load_json_config("bridge_config.json");
    const Json& sqlite_paths = member(config, "sqlite_paths");
    if (!sqlite_paths.is_object()) return std::nullopt;
    const Json& value = member(sqlite_paths, db_key);
    if (!is_set(value)) return std::nullopt;
    const std::string text = to_text(value);
    fs::path path = platform::path_from_utf8(text);
    if (path.is_relative()) path = platform::current_layout().working_dir / path;
    if (path_exists(path)) return Candidate{text, path};
  } catch (const std::exception&) {
    // An unreadable configuration only means there is no configured path.
  }
  return std::nullopt;
}

bool holds_vehicles_table(const fs::path& candidate, std::chrono::milliseconds timeout) {
  try {
    SqliteDb db(candidate, timeout);
    Statement probe(db,
                    "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = "
                    "'camions_vehicules'");
    return probe.step();
  } catch (const BridgeError&) {
    return false;  // not a database, or locked past the timeout: next candidate
  }
}

}  // namespace

std::vector<fs::path> base_search_dirs() {
  const fs::path base = fs::absolute(platform::current_layout().program_dir);
  return {base, base.parent_path(), base.parent_path().parent_path()};
}

std::optional<fs::path> find_in_base_dirs(const fs::path& relative) {
  for (const fs::path& dir : base_search_dirs()) {
    fs::path candidate = dir / relative;
    if (path_exists(candidate)) return candidate;
  }
  return std::nullopt;
}

std::optional<std::string> _get_configured_db_path(const std::string& db_key,
                                                   const std::vector<std::string>& fallback_names) {
  if (auto configured = configured_path(db_key)) return configured->name;
  for (const std::string& name : fallback_names) {
    if (auto found = find_in_base_dirs(platform::path_from_utf8(name))) {
      return platform::path_to_utf8(*found);
    }
  }
  return std::nullopt;
}

std::string _fne_db() {
  return _get_configured_db_path("fne", {"fne_data.db", "data/fne_data.db", "src/fne_data.db"})
      .value_or("fne_data.db");
}

std::string _transit_db() {
  return _get_configured_db_path("transit",
                                 {"modules/transit/transit.db", "modules/transit.db", "transit.db"})
      .value_or("transit.db");
}

std::string _gmao_db() {
  return _get_configured_db_path(
             "gmao", {"modules/gmao/database_package/gmao.db", "modules/gmao/data/gmao.db",
                      "modules/gmao/gmao.db", "gmao.db"})
      .value_or("gmao.db");
}

std::string _tva_db() {
  return _get_configured_db_path("tva", {"data/tva_comptes.db", "tva_comptes.db"})
      .value_or("data/tva_comptes.db");
}

std::string _camions_db(std::chrono::milliseconds probe_timeout) {
  std::vector<Candidate> candidates;
  std::set<fs::path> seen;
  const auto add = [&](const std::string& name, const fs::path& path) {
    std::error_code ec;
    fs::path resolved = fs::weakly_canonical(path, ec);
    if (ec) resolved = path;
    if (seen.insert(resolved).second) candidates.push_back({name, path});
  };
  if (auto configured = configured_path("camions")) add(configured->name, configured->path);
  for (const char* name : {"data/camions.db", "modules/camions/camions.db", "camions.db"}) {
    for (const fs::path& dir : base_search_dirs()) {
      const fs::path candidate = dir / name;
      if (path_exists(candidate)) add(platform::path_to_utf8(candidate), candidate);
    }
  }
  for (const Candidate& candidate : candidates) {
    if (holds_vehicles_table(candidate.path, probe_timeout)) {
      log::debug("[BRIDGE] Camions DB sélectionnée: {}", candidate.name);
      return candidate.name;
    }
  }
  return candidates.empty() ? "camions.db" : candidates.front().name;
}

}  // namespace bridge::local
