// platform-sim: the platform's side of the bridge protocol on 127.0.0.1, for
// the demo. Waits for the bridge's first connection, sends the requests of a
// JSON script one after the other, prints each request and its response, and
// exits once the last response arrived.
//
//   platform-sim --script FILE [--company ID] [--key KEY] [--port-file FILE]
//                [--timeout-ms N] [--tls-cert PEM --tls-key PEM] [--reject-status N]
//                [--wait-close-ms N]
//
// With --tls-cert and --tls-key it serves wss (and https); --reject-status is
// the HTTP status of a refused key (403 by default). With --wait-close-ms the
// simulator does not close the connection after the script: it waits that
// long for the bridge to close it and prints the close code (a stopping
// service).
//
// The script is a JSON list of {"endpoint": ..., "params": {...}} objects
// (an optional "title" is printed above the request).

#include "testing/platform_sim/platform_sim.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

struct Args {
  std::string script;
  std::string port_file;
  std::string company = "1";
  std::string key = "cle-demo";
  long timeout_ms = 30000;
  std::string tls_cert;
  std::string tls_key;
  int reject_status = 403;
  long wait_close_ms = 0;
};

bool parse_args(int argc, char** argv, Args& args) {
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    if (i + 1 >= argc) return false;
    const std::string value = argv[++i];
    if (flag == "--script") {
      args.script = value;
    } else if (flag == "--port-file") {
      args.port_file = value;
    } else if (flag == "--company") {
      args.company = value;
    } else if (flag == "--key") {
      args.key = value;
    } else if (flag == "--timeout-ms") {
      args.timeout_ms = std::stol(value);
    } else if (flag == "--tls-cert") {
      args.tls_cert = value;
    } else if (flag == "--tls-key") {
      args.tls_key = value;
    } else if (flag == "--reject-status") {
      args.reject_status = std::stoi(value);
    } else if (flag == "--wait-close-ms") {
      args.wait_close_ms = std::stol(value);
    } else {
      return false;
    }
  }
  return !args.script.empty() && args.tls_cert.empty() == args.tls_key.empty();
}

std::string pretty(const bridge::Json& value) {
  return value.dump(2, ' ', false, bridge::Json::error_handler_t::replace);
}

}  // namespace

int main(int argc, char** argv) {
  Args args;
  try {
    if (!parse_args(argc, argv, args)) {
      std::cerr << "usage: platform-sim --script FICHIER [--company ID] [--key CLE] "
                   "[--port-file FICHIER] [--timeout-ms N] [--tls-cert PEM --tls-key PEM] "
                   "[--reject-status N] [--wait-close-ms N]\n";
      return 2;
    }
    std::ifstream in(args.script, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const bridge::Json script = bridge::Json::parse(text.str());
    if (!in || !script.is_array()) {
      std::cerr << "platform-sim: script illisible (une liste JSON est attendue): " << args.script
                << "\n";
      return 2;
    }

    bridge::sim::SimOptions options;
    options.company_id = args.company;
    options.api_key = args.key;
    options.reject_status = args.reject_status;
    if (!args.tls_cert.empty()) options.tls = bridge::sim::SimTls{args.tls_cert, args.tls_key};
    bridge::sim::PlatformSim sim(options);
    const std::chrono::milliseconds timeout(args.timeout_ms);
    if (!args.port_file.empty()) {
      std::ofstream(args.port_file) << sim.port();
    }
    fmt::print("[SIM] Plateforme simulée à l'écoute sur {}\n", sim.url());
    std::fflush(stdout);

    if (!bridge::sim::PlatformSim::wait_until([&] { return sim.connections() > 0; }, timeout)) {
      fmt::print(stderr, "[SIM] Aucun bridge connecté après {} ms\n", args.timeout_ms);
      return 1;
    }
    fmt::print("[SIM] Bridge connecté (company_id={})\n\n", args.company);

    int id = 0;
    for (const auto& step : script) {
      const std::string request_id = fmt::format("demo-{}", ++id);
      const bridge::Json params = step.value("params", bridge::Json::object());
      if (step.contains("title")) fmt::print("=== {}\n", step["title"].get<std::string>());
      const bridge::Json request = {{"type", "request"},
                                    {"request_id", request_id},
                                    {"endpoint", step.at("endpoint")},
                                    {"params", params}};
      fmt::print("→ Requête envoyée:\n{}\n", pretty(request));
      std::fflush(stdout);
      sim.send_request(request_id, step.at("endpoint").get<std::string>(), params);
      const auto response = sim.wait_response(request_id, timeout);
      if (!response) {
        fmt::print(stderr, "[SIM] Pas de réponse à {} après {} ms\n", request_id, args.timeout_ms);
        return 1;
      }
      fmt::print("← Réponse reçue:\n{}\n\n", pretty(*response));
      std::fflush(stdout);
    }
    fmt::print("[SIM] Heartbeats reçus: {}\n", sim.received_of_type("heartbeat").size());
    std::fflush(stdout);
    if (args.wait_close_ms > 0) {
      const bool closed =
          bridge::sim::PlatformSim::wait_until([&] { return sim.open_connections() == 0; },
                                               std::chrono::milliseconds(args.wait_close_ms));
      const auto codes = sim.close_codes();
      if (!closed || codes.empty()) {
        fmt::print(stderr, "[SIM] Le bridge n'a pas fermé la connexion après {} ms\n",
                   args.wait_close_ms);
        return 1;
      }
      fmt::print("[SIM] Connexion fermée par le bridge (code {})\n", codes.back());
      return 0;
    }
    sim.close_connection(1000);
    bridge::sim::PlatformSim::wait_until([&] { return sim.open_connections() == 0; },
                                         std::chrono::seconds(2));
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "platform-sim: " << e.what() << "\n";
    return 1;
  }
}
