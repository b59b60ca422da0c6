#pragma once

// `telvara-bridge-client --check`: the configuration, the road to the
// platform and the SQL Server source, step by step.

#include "shell/check/check_report.hpp"

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

namespace bridge::check {

// bridge_config.json as the standalone entry read it.
struct BridgeConfigRead {
  std::optional<std::filesystem::path> found_at;  // none: defaults in use
  std::string error;                              // the file exists but cannot be used
  PlatformTarget target;
};

// Prints one ✅ or ❌ line per step, and a hint under each failure; returns 0
// only when every step passed, else 1. Never prints the API key.
int run_check(std::ostream& out, const BridgeConfigRead& bridge_config);

}  // namespace bridge::check
