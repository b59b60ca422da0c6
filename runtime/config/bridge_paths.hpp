#pragma once

// Where config.json and bridge_config.json are looked for, read and written.
// Copies may sit in several folders: every copy found is scored by how
// complete it is and the best one is read; writes go to the first writable
// persistent folder. Shipped templates are read like any copy but never written.

#include "runtime/core/json.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bridge::paths {

// Folder name of the per-user data directory under LOCALAPPDATA or APPDATA.
inline constexpr std::string_view APP_DIR_NAME = "TelvaraBridge";
// Environment variable that replaces the data directory.
inline constexpr std::string_view DATA_DIR_ENV = "TELVARA_BRIDGE_DATA_DIR";

// The data directory, created with its parents when it is an override or a
// per-user folder. A folder that cannot be created is still returned: the
// write probe then passes over it.
std::filesystem::path get_bridge_data_dir();

// Packaged: program dir, data dir, working dir. Unpackaged: program (base)
// dir, the data dir when overridden, base/dist, working dir.
std::vector<std::filesystem::path> get_persistent_config_dirs();

// Packaged: extra dirs, parent of the program dir, resource dir, resource/dist.
// Unpackaged: extra dirs, base dir, base/dist.
std::vector<std::filesystem::path> get_template_config_dirs(
    const std::vector<std::filesystem::path>& extra_dirs = {});

// The first existing copy, persistent folders before templates.
std::optional<std::filesystem::path> resolve_existing_config_path(
    const std::string& filename, const std::vector<std::filesystem::path>& extra_dirs = {});

// Where `filename` is written: an existing writable persistent copy, else the
// data directory, else the next writable persistent folder, else the program
// directory (the write then reports the error).
std::filesystem::path resolve_persistent_config_path(const std::string& filename);

// The best-scored copy as found (earlier folder wins ties), or `default_value`.
// A leading UTF-8 byte-order mark is skipped; unreadable, unparsable and
// non-object copies are passed over silently.
Json load_json_config(const std::string& filename, const Json& default_value = Json::object(),
                      const std::vector<std::filesystem::path>& extra_dirs = {});

// One copy's bytes as the loader reads them: a leading byte-order mark is
// skipped; nullopt for bytes that are no JSON object.
std::optional<Json> parse_config_copy(std::string_view bytes);

// Writes `data` (two-space indent, UTF-8 as is, no final newline) atomically
// and owner-only at resolve_persistent_config_path(filename); returns that
// path. Throws BridgeError when the file cannot be written.
std::filesystem::path save_json_config(const std::string& filename, const Json& data);

// Appends `candidate` to `dirs`, made absolute and resolved: empty or
// unresolvable candidates are skipped, a file stands for its folder, and a
// folder already listed is not repeated.
void _push_dir(std::vector<std::filesystem::path>& dirs, const std::filesystem::path& candidate);

// True when a small probe file can be created and removed in the folder of
// `path` (created first with its parents).
bool _can_write(const std::filesystem::path& path);

// How complete a copy of config.json or bridge_config.json is (0 to 39);
// other file names score 0.
int _config_score(const std::string& filename, const Json& data);

}  // namespace bridge::paths
