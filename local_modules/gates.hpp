#pragma once

// The gate controllers of the fitness module, as configured in the `gates`
// list of bridge_config.json (read afresh on every call).

#include "runtime/core/json.hpp"

#include <cstdint>
#include <string>

namespace bridge::local {

// The configured `gates` list, or an empty list when it is missing, not a
// list, or the configuration cannot be loaded (logged as a warning).
Json configured_gates();

// The description of one gate entry at `position` (from 1), defaults filled.
// Throws BridgeError when a numeric field holds no integer.
Json gate_description(const Json& entry, std::int64_t position);

// `local/gmao/gates`: one description per object entry; other entries are
// skipped but keep their place in the numbering.
Json _sq_gmao_gates(const Json& params);

// The integer under `key`: `fallback` when absent (or null), else read as an
// integer (BridgeError when it holds none).
std::int64_t integer_or(const Json& object, const char* key, std::int64_t fallback);

// True when a configured gate has the controller address `ip` (compared
// trimmed, ignoring letter case) and the port `port` (default 80).
bool is_configured_controller(const std::string& ip, std::int64_t port);

}  // namespace bridge::local
