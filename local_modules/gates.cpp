#include "local_modules/gates.hpp"

#include "runtime/config/bridge_paths.hpp"
#include "runtime/core/log.hpp"
#include "runtime/core/values.hpp"

namespace bridge::local {

namespace {

constexpr const char* kWemosUid = "WEMOS_RELAY_D1";
constexpr const char* kWemosLabel = "Wemos D1 mini (ESP8266EX)";

// The first of two keys whose value is set, else the second's value as is.
const Json& first_set(const Json& entry, const char* key, const char* fallback_key) {
  const Json& value = member(entry, key);
  return is_set(value) ? value : member(entry, fallback_key);
}

}  // namespace

std::int64_t integer_or(const Json& object, const char* key, std::int64_t fallback) {
  const Json& value = member(object, key);
  return value.is_null() ? fallback : read_int(value);
}

Json configured_gates() {
  Json config = Json::object();
  try {
    config = paths::load_json_config("bridge_config.json");
  } catch (const std::exception& e) {
    log::warning("[BRIDGE] Impossible de charger bridge_config.json: {}", e.what());
  }
  const Json& gates = member(config, "gates");
  return gates.is_array() ? gates : Json::array();
}

Json gate_description(const Json& entry, std::int64_t position) {
  const Json& name = first_set(entry, "nom", "name");
  const Json& uid_value = first_set(entry, "controller_uid", "device_uid");
  const std::string uid = is_set(uid_value) ? to_text(uid_value) : kWemosUid;

  std::string label = kWemosLabel;
  if (is_set(entry, "controller_label")) {
    label = to_text(member(entry, "controller_label"));
  } else if (to_upper(uid) != kWemosUid && is_set(entry, "board_label")) {
    label = to_text(member(entry, "board_label"));
  }
  const Json& protocol = member(entry, "protocol");

  Json gate = Json::object();
  gate["id"] = entry.contains("id") ? entry["id"] : Json(position);
  gate["nom"] = is_set(name) ? name : Json("Porte " + std::to_string(position));
  gate["location"] = first_set(entry, "location", "localisation");
  gate["device_ip"] = first_set(entry, "device_ip", "ip");
  gate["device_port"] = integer_or(entry, "device_port", 80);
  gate["relay_pin"] = integer_or(entry, "relay_pin", 1);
  gate["pulse_duration_ms"] = integer_or(entry, "pulse_duration_ms", 3000);
  gate["protocol"] = is_set(protocol) ? to_lower(to_text(protocol)) : "http";
  gate["statut"] = entry.contains("statut") ? entry["statut"] : Json("actif");
  gate["model"] = member(entry, "model");
  gate["interface"] = member(entry, "interface");
  gate["controller_uid"] = uid;
  gate["controller_label"] = label;
  gate["notes"] =
      is_set(entry, "notes")
          ? member(entry, "notes")
          : Json("Controleur: " + label + " (" + uid + "). Interface DS112: contact sec NO/COM.");
  return gate;
}

Json _sq_gmao_gates(const Json& /*params*/) {
  Json gates = Json::array();
  std::int64_t position = 0;
  for (const Json& entry : configured_gates()) {
    ++position;
    if (entry.is_object()) gates.push_back(gate_description(entry, position));
  }
  return gates;
}

bool is_configured_controller(const std::string& ip, std::int64_t port) {
  const std::string wanted = to_lower(trim(ip));
  for (const Json& entry : configured_gates()) {
    if (!entry.is_object()) continue;
    const Json& address = first_set(entry, "device_ip", "ip");
    if (!is_set(address) || to_lower(trim(to_text(address))) != wanted) continue;
    try {
      if (integer_or(entry, "device_port", 80) == port) return true;
    } catch (const BridgeError&) {
      // A gate whose port cannot be read matches no request.
    }
  }
  return false;
}

}  // namespace bridge::local
