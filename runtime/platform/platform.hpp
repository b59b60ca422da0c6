#pragma once

// What differs between the operating systems the bridge runs on: where the
// program lives, whether it runs packaged, the environment, the process id and
// the atomic owner-only file write. POSIX code is in platform_posix.cpp; a
// Windows build adds platform_windows.cpp with the same functions.
//
// Packaged program: an installed copy has the marker file
// `telvara-bridge.packaged` (kPackagedMarker) beside its executable, placed
// there by the install rules. Its resource directory (the shipped template
// config.json and bridge_config.json) is `<program dir>/resources`.
// Unpackaged (a build tree): no marker; the program directory is the base
// directory and there is no separate resource directory.

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace bridge::platform {

// Paths as UTF-8 text and back, the same on every system (Windows paths are
// UTF-16 natively; JSON and log lines are UTF-8).
inline std::string path_to_utf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return {text.begin(), text.end()};
}
inline std::filesystem::path path_from_utf8(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

inline constexpr std::string_view kPackagedMarker = "telvara-bridge.packaged";
inline constexpr std::string_view kResourceDirName = "resources";

struct Layout {
  std::filesystem::path program_dir;
  std::filesystem::path resource_dir;  // empty when unpackaged
  std::filesystem::path working_dir;
  bool packaged = false;
  // When set, environment look-ups read only this map (tests); otherwise the
  // process environment.
  std::optional<std::map<std::string, std::string>> environment;
};

// The running executable's full path (POSIX: /proc/self/exe).
std::filesystem::path program_path();

// The layout seen from an executable at `program`: its folder, the marker
// beside it, the process's working directory.
Layout layout_for_program(const std::filesystem::path& program);

// The layout in force: a test override when one is active, else the layout of
// the running executable.
Layout current_layout();

// An environment variable; nullopt when it is not defined.
std::optional<std::string> get_env(const std::string& name);

int process_id();

namespace detail {
// The process environment itself, converted to UTF-8 (behind get_env).
std::optional<std::string> process_env(const std::string& name);
}  // namespace detail

// Replaces `path` with `content` so that a crash leaves either the old or the
// new file, never a part: a temporary file in the same folder, readable by its
// owner only, flushed to disk, then renamed over `path`. Throws BridgeError
// with a French message on failure, leaving no temporary file behind.
void write_private_file_atomically(const std::filesystem::path& path, std::string_view content);

// Console text in UTF-8: Windows' console otherwise reads program output in
// the OEM code page. Nothing to do on POSIX.
void prepare_console();

// While it lives, the console's own ways of ending a program call `stop`
// (from another thread) and give the program time to finish: on Windows
// Ctrl+C, Ctrl+Break, closing the console window, logging off and shutting
// down; the process ends when this object is destroyed or after about 4.5 s.
// On POSIX it does nothing: SIGINT and SIGTERM reach the caller's signal set.
class ConsoleStop {
 public:
  explicit ConsoleStop(std::function<void()> stop);
  ~ConsoleStop();
  ConsoleStop(const ConsoleStop&) = delete;
  ConsoleStop& operator=(const ConsoleStop&) = delete;
};

// Puts `layout` in force for one scope (tests), restoring the previous
// override on exit. Not meant to be nested across threads.
class ScopedLayout {
 public:
  explicit ScopedLayout(Layout layout);
  ~ScopedLayout();
  ScopedLayout(const ScopedLayout&) = delete;
  ScopedLayout& operator=(const ScopedLayout&) = delete;

 private:
  std::optional<Layout> previous_;
};

}  // namespace bridge::platform
