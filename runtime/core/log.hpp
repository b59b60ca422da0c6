#pragma once

#include <fmt/format.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace bridge::log {

enum class Level : std::uint8_t { Debug, Info, Success, Warning, Error };

std::string_view level_name(Level level);

// Receives every line at or above the log's level, already formatted without
// the time stamp. Sinks run under the log's lock: keep them short.
using Sink = std::function<void(Level, std::string_view message)>;

// Adds a sink; the returned id removes it again.
int add_sink(Sink sink);
void remove_sink(int id);

// Standard error is on by default; tests and the tray may turn it off.
void set_stderr_enabled(bool enabled);
void set_min_level(Level level);

// Also writes every line to `folder/bridge.log`, rotated at `max_bytes` with
// `keep` older files (bridge.log.1 ... bridge.log.N). Returns false when the
// folder cannot be written.
bool open_file(const std::filesystem::path& folder, std::uintmax_t max_bytes = 5U << 20U,
               int keep = 3);
void close_file();

// Every line goes through this before it is written: control characters are
// escaped (\n, \r, \t, \xNN, and \uXXXX for C1 controls and the Unicode line
// and paragraph separators) and invalid UTF-8 becomes U+FFFD, so no value from
// outside can start a forged line or break the file's encoding.
std::string printable(std::string_view text);

void write(Level level, std::string_view message);

// Removes a registered secret (the API key) from every later line, wherever it
// appears. Log lines are built so it never does; this is the last guard.
void add_secret(std::string secret);

template <typename... Args>
void debug(fmt::format_string<Args...> f, Args&&... args) {
  write(Level::Debug, fmt::format(f, std::forward<Args>(args)...));
}
template <typename... Args>
void info(fmt::format_string<Args...> f, Args&&... args) {
  write(Level::Info, fmt::format(f, std::forward<Args>(args)...));
}
template <typename... Args>
void success(fmt::format_string<Args...> f, Args&&... args) {
  write(Level::Success, fmt::format(f, std::forward<Args>(args)...));
}
template <typename... Args>
void warning(fmt::format_string<Args...> f, Args&&... args) {
  write(Level::Warning, fmt::format(f, std::forward<Args>(args)...));
}
template <typename... Args>
void error(fmt::format_string<Args...> f, Args&&... args) {
  write(Level::Error, fmt::format(f, std::forward<Args>(args)...));
}

// Captures the lines written during its lifetime (tests, the self-check).
class Capture {
 public:
  Capture();
  ~Capture();
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;

  std::string text() const;
  bool contains(std::string_view needle) const;

 private:
  struct State;
  std::shared_ptr<State> state_;
  int id_;
};

}  // namespace bridge::log
