#include "local_modules/gate_pulse.hpp"

#include "local_modules/gates.hpp"
#include "runtime/core/log.hpp"
#include "runtime/core/utf8.hpp"
#include "runtime/core/values.hpp"
#include "runtime/net/http_client.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace bridge::local {

Json device_response(const std::string& content_type, const std::string& raw_body) {
  const std::string body = utf8::sanitize(raw_body);  // bad sequences become U+FFFD
  if (body.empty()) return Json::object();
  const bool looks_json = body.front() == '{' && body.back() == '}';
  if (to_lower(content_type).find("json") != std::string::npos || looks_json) {
    try {
      return parse_bounded(body);
    } catch (const Json::exception&) {
      return Json{{"raw", body}};
    }
  }
  return Json{{"raw", body}};
}

Json _w_fitness_gate_pulse(const std::string& method, const Json& params,
                           const PulseOptions& options) {
  if (method != "POST") throw BridgeError("Méthode non supportée pour local/fitness/gate_pulse");
  const std::string ip = trim(to_text(member(params, "ip")));
  if (ip.empty()) throw BridgeError("Paramètre ip requis");
  const Json& protocol_value = member(params, "protocol");
  const std::string protocol =
      is_set(protocol_value) ? to_lower(trim(to_text(protocol_value))) : "http";
  if (protocol != "http" && protocol != "https") {
    throw BridgeError("Protocol invalide: utiliser http ou https");
  }
  const std::int64_t port = integer_or(params, "port", 80);
  const std::int64_t duration =
      std::clamp<std::int64_t>(integer_or(params, "duration_ms", 3000), 100, 30000);
  const std::int64_t relay = integer_or(params, "relay_pin", 1);
  const Json& name_value = member(params, "gate_name");
  const std::string gate_name = is_set(name_value) ? to_text(name_value) : "Porte";

  if (!is_configured_controller(ip, port)) {
    throw BridgeError(fmt::format(
        "Contrôleur {}:{} non configuré: ajoutez-le aux portes (gates) de bridge_config.json", ip,
        port));
  }
  log::info(
      "[FITNESS] Pulse gate via Wemos D1 mini (ESP8266EX): gate={} ip={} port={} relay_pin={} "
      "duration_ms={}",
      gate_name, ip, port, relay, duration);

  net::HttpRequest request;
  const std::string host = ip.find(':') != std::string::npos ? "[" + ip + "]" : ip;
  request.url = fmt::format("{}://{}:{}/pulse?duration={}", protocol, host, port, duration);
  request.timeout = options.timeout;
  const net::HttpResponse response = net::fetch_sync(std::move(request));
  if (!response.ok()) throw BridgeError(net::describe_status(response));

  Json answer = device_response(response.content_type, response.body);
  const Json& ok = member(answer, "ok");
  return Json{{"ok", answer.is_object() && answer.contains("ok") ? is_set(ok) : true},
              {"gate_name", gate_name},
              {"controller_ip", ip},
              {"controller_port", port},
              {"relay_pin", relay},
              {"duration_ms", duration},
              {"protocol", protocol},
              {"device_response", std::move(answer)}};
}

void register_gate_pulse(RouteTables& tables) {
  tables.add_writes({
      {"local/fitness/gate_pulse",
       [](const BridgeContext&, const std::string& method, const Json& params) {
         return _w_fitness_gate_pulse(method, params);
       }},
  });
}

}  // namespace bridge::local
