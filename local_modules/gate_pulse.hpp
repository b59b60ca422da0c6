#pragma once

// `local/fitness/gate_pulse`: opens a gate by asking its relay controller on
// the local network for a pulse. Only controllers listed in the configured
// `gates` are reached, so a request cannot aim the bridge at any other host.

#include "runtime/core/json.hpp"
#include "runtime/dispatch/handler.hpp"

#include <chrono>
#include <string>

namespace bridge::local {

struct PulseOptions {
  std::chrono::milliseconds timeout{8000};
};

// The controller's answer as the pulse result shows it: JSON when it is
// declared or shaped as JSON, {"raw": body} otherwise, {} when empty.
Json device_response(const std::string& content_type, const std::string& body);

// Returns the pulse result; throws BridgeError on a bad request, an
// unconfigured controller, an HTTP error status or a failed exchange.
Json _w_fitness_gate_pulse(const std::string& method, const Json& params,
                           const PulseOptions& options = {});

void register_gate_pulse(RouteTables& tables);

}  // namespace bridge::local
