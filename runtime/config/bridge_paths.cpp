#include "runtime/config/bridge_paths.hpp"

#include "runtime/core/values.hpp"
#include "runtime/platform/platform.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <utility>

namespace bridge::paths {

namespace fs = std::filesystem;

namespace {

// Absolute and normalised, without touching the disk; no trailing separator.
fs::path absolute_path(const fs::path& path) {
  std::error_code ec;
  fs::path result = fs::absolute(path, ec);
  if (ec) result = path;
  result = result.lexically_normal();
  if (result.filename().empty() && result != result.root_path()) result = result.parent_path();
  return result;
}

fs::path ensure_dir(fs::path dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  return dir;
}

std::optional<std::string> non_empty_env(const std::string& name) {
  auto value = platform::get_env(name);
  if (!value || value->empty()) return std::nullopt;
  return value;
}

fs::path data_dir_for(const platform::Layout& layout) {
  if (const auto value = platform::get_env(std::string(DATA_DIR_ENV))) {
    const std::string trimmed = trim(*value);
    if (!trimmed.empty()) return ensure_dir(absolute_path(platform::path_from_utf8(trimmed)));
  }
  if (layout.packaged) {
    auto root = non_empty_env("LOCALAPPDATA");
    if (!root) root = non_empty_env("APPDATA");
    if (root) return ensure_dir(absolute_path(platform::path_from_utf8(*root) / APP_DIR_NAME));
    return absolute_path(layout.resource_dir);
  }
  // Unpackaged, the program's own folder is the base directory.
  return absolute_path(layout.program_dir);
}

std::vector<fs::path> persistent_dirs_for(const platform::Layout& layout) {
  std::vector<fs::path> dirs;
  if (layout.packaged) {
    _push_dir(dirs, layout.program_dir);
    _push_dir(dirs, data_dir_for(layout));
  } else {
    _push_dir(dirs, layout.program_dir);
    // Without an override this is the base directory again and is not repeated;
    // with one, files saved there must be found again.
    _push_dir(dirs, data_dir_for(layout));
    _push_dir(dirs, layout.program_dir / "dist");
  }
  _push_dir(dirs, layout.working_dir);
  return dirs;
}

std::vector<fs::path> template_dirs_for(const platform::Layout& layout,
                                        const std::vector<fs::path>& extra_dirs) {
  std::vector<fs::path> dirs;
  for (const auto& extra : extra_dirs) _push_dir(dirs, extra);
  if (layout.packaged) {
    _push_dir(dirs, absolute_path(layout.program_dir).parent_path());
    _push_dir(dirs, layout.resource_dir);
    if (!layout.resource_dir.empty()) _push_dir(dirs, layout.resource_dir / "dist");
  } else {
    _push_dir(dirs, layout.program_dir);
    _push_dir(dirs, layout.program_dir / "dist");
  }
  return dirs;
}

std::vector<fs::path> search_dirs(const std::vector<fs::path>& extra_dirs) {
  const auto layout = platform::current_layout();
  auto dirs = persistent_dirs_for(layout);
  auto templates = template_dirs_for(layout, extra_dirs);
  dirs.insert(dirs.end(), std::make_move_iterator(templates.begin()),
              std::make_move_iterator(templates.end()));
  return dirs;
}

bool counts(const Json& object, std::string_view key) {
  return !trim(to_text(member(object, key))).empty();
}

std::optional<Json> read_config_copy(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return parse_config_copy(text);
}

}  // namespace

std::optional<Json> parse_config_copy(std::string_view bytes) {
  try {
    // Every reader skips a byte-order mark, so the tray and the headless
    // client see the same settings in one folder.
    Json parsed = parse_bounded(without_bom(bytes));
    if (!parsed.is_object()) return std::nullopt;
    return parsed;
  } catch (const Json::exception&) {
    return std::nullopt;
  }
}

fs::path get_bridge_data_dir() { return data_dir_for(platform::current_layout()); }

std::vector<fs::path> get_persistent_config_dirs() {
  return persistent_dirs_for(platform::current_layout());
}

std::vector<fs::path> get_template_config_dirs(const std::vector<fs::path>& extra_dirs) {
  return template_dirs_for(platform::current_layout(), extra_dirs);
}

void _push_dir(std::vector<fs::path>& dirs, const fs::path& candidate) {
  if (candidate.empty()) return;
  std::error_code ec;
  fs::path resolved = fs::weakly_canonical(absolute_path(candidate), ec);
  if (ec || resolved.empty()) return;
  if (fs::exists(resolved, ec) && !fs::is_directory(resolved, ec))
    resolved = resolved.parent_path();
  if (resolved.filename().empty() && resolved != resolved.root_path()) {
    resolved = resolved.parent_path();
  }
  if (std::find(dirs.begin(), dirs.end(), resolved) != dirs.end()) return;
  dirs.push_back(std::move(resolved));
}

bool _can_write(const fs::path& path) {
  const fs::path dir = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return false;
  const fs::path probe = dir / fmt::format(".bridge_write_test_{}.tmp", platform::process_id());
  bool written = false;
  {
    std::ofstream out(probe, std::ios::binary | std::ios::trunc);
    if (out) {
      out << "ok";
      out.close();
      written = !out.fail();
    }
  }
  const bool removed = fs::remove(probe, ec) && !ec;
  return written && removed;
}

int _config_score(const std::string& filename, const Json& data) {
  const std::string name = platform::path_to_utf8(platform::path_from_utf8(filename).filename());
  if (name != "config.json" && name != "bridge_config.json") return 0;
  if (!data.is_object()) return 0;
  int score = 0;
  for (const auto* key : {"vps_url", "company_id", "api_key"}) score += counts(data, key) ? 1 : 0;
  for (const auto* key : {"server", "database"}) score += counts(data, key) ? 10 : 0;
  const Json& replica = member(data, "replica_source");
  if (replica.is_object()) {
    for (const auto* key : {"server", "database"}) score += counts(replica, key) ? 4 : 0;
  }
  const Json& replication = member(data, "replication");
  if (replication.is_object()) {
    for (const auto* key : {"target_server", "target_database"}) {
      score += counts(replication, key) ? 4 : 0;
    }
  }
  return score;
}

std::optional<fs::path> resolve_existing_config_path(const std::string& filename,
                                                     const std::vector<fs::path>& extra_dirs) {
  for (const auto& dir : search_dirs(extra_dirs)) {
    const fs::path candidate = dir / platform::path_from_utf8(filename);
    std::error_code ec;
    if (fs::exists(candidate, ec)) return candidate;
  }
  return std::nullopt;
}

fs::path resolve_persistent_config_path(const std::string& filename) {
  const auto layout = platform::current_layout();
  const fs::path name = platform::path_from_utf8(filename);
  std::vector<fs::path> candidates;
  for (const auto& dir : persistent_dirs_for(layout)) candidates.push_back(dir / name);

  for (const auto& candidate : candidates) {
    std::error_code ec;
    if (fs::exists(candidate, ec) && _can_write(candidate)) return candidate;
  }

  std::vector<fs::path> order{data_dir_for(layout) / name};
  order.insert(order.end(), candidates.begin(), candidates.end());
  std::set<std::string> tried;
  for (const auto& entry : order) {
    std::error_code ec;
    fs::path resolved = fs::weakly_canonical(entry, ec);
    if (ec) resolved = absolute_path(entry);
    if (!tried.insert(to_lower(platform::path_to_utf8(resolved))).second) continue;
    if (_can_write(entry)) return entry;
  }

  fs::path fallback = candidates.empty() ? order.front() : candidates.front();
  std::error_code ec;
  fs::create_directories(fallback.parent_path(), ec);
  return fallback;
}

Json load_json_config(const std::string& filename, const Json& default_value,
                      const std::vector<fs::path>& extra_dirs) {
  std::optional<Json> best;
  int best_score = -1;
  for (const auto& dir : search_dirs(extra_dirs)) {
    auto copy = read_config_copy(dir / platform::path_from_utf8(filename));
    if (!copy) continue;
    const int score = _config_score(filename, *copy);
    // Strictly greater: on a tie the earlier folder keeps its place.
    if (score > best_score) {
      best_score = score;
      best = std::move(copy);
    }
  }
  if (best) return std::move(*best);
  return default_value;
}

fs::path save_json_config(const std::string& filename, const Json& data) {
  fs::path path = resolve_persistent_config_path(filename);
  platform::write_private_file_atomically(path, dump_file(data));
  return path;
}

}  // namespace bridge::paths
