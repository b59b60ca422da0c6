// fne-cli: a certification host driving the FNE client from the command line.
//   fne-cli [--config FICHIER] test
//   fne-cli [--config FICHIER] sign PIECE [--cert-id N] [--type 6|7] [--template B2B]
//           [--payment-method M] [--establishment E] [--point-of-sale P]
//   fne-cli [--config FICHIER] status REFERENCE
// The settings file (fne-cli.json by default) names the FNE host; the key is
// read from FNE_API_KEY only. `sign` builds the invoice payload
// from the Sage database of config.json (found as the bridge finds it), exactly
// as the bridge's payload endpoint does, then certifies it. The result map is
// printed as JSON; the exit code is 0 on success, 1 on failure, 2 on misuse.

#include "fne/fne_api_client.hpp"
#include "fne/fne_endpoints.hpp"
#include "fne/fne_error_log.hpp"
#include "runtime/config/bridge_settings.hpp"
#include "runtime/core/log.hpp"
#include "runtime/core/values.hpp"
#include "runtime/dispatch/handler.hpp"
#include "runtime/net/proxy.hpp"
#include "runtime/platform/platform.hpp"
#include "runtime/sql/sql_access.hpp"
#include "shell/fne_cli/file_store.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

namespace {

namespace fs = std::filesystem;
using bridge::Json;

constexpr const char* kUsage =
    "Usage: fne-cli [--config FICHIER] test\n"
    "       fne-cli [--config FICHIER] sign PIECE [--cert-id N] [--type 6|7] [--template T]\n"
    "               [--payment-method M] [--establishment E] [--point-of-sale P]\n"
    "       fne-cli [--config FICHIER] status REFERENCE\n";

struct Arguments {
  fs::path config = "fne-cli.json";
  std::string command;
  std::vector<std::string> positional;
  std::map<std::string, std::string> options;
};

class UsageError : public bridge::BridgeError {
 public:
  using BridgeError::BridgeError;
};

Arguments parse_arguments(int argc, char** argv) {
  Arguments out;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--", 0) == 0) {
      if (i + 1 >= argc) throw UsageError(fmt::format("Valeur manquante pour {}", arg));
      const std::string value = argv[++i];
      if (arg == "--config") {
        out.config = bridge::platform::path_from_utf8(value);
      } else {
        out.options[arg.substr(2)] = value;
      }
    } else if (out.command.empty()) {
      out.command = arg;
    } else {
      out.positional.push_back(arg);
    }
  }
  const std::size_t wanted = out.command == "test" ? 0 : 1;
  if ((out.command != "test" && out.command != "sign" && out.command != "status") ||
      out.positional.size() != wanted) {
    throw UsageError("Commande invalide");
  }
  return out;
}

Json read_settings(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    throw bridge::BridgeError(fmt::format("Fichier de réglages FNE introuvable: {}",
                                          bridge::platform::path_to_utf8(path)));
  }
  std::stringstream text;
  text << in.rdbuf();
  try {
    return bridge::parse_bounded(text.str());
  } catch (const std::exception&) {
    // Only the file name: the parser's text could quote the key.
    throw bridge::BridgeError(fmt::format("Réglages FNE illisibles (JSON invalide): {}",
                                          bridge::platform::path_to_utf8(path)));
  }
}

std::string text_setting(const Json& settings, const char* key) {
  const Json& value = bridge::member(settings, key);
  return value.is_null() ? std::string() : bridge::to_text(value);
}

// The cleaned and checked invoice payload of `piece`, as sage/fne_payload gives it.
Json sage_payload(const Arguments& args) {
  bridge::RouteTables tables;
  bridge::fne::register_fne_reads(tables);
  const auto& reads = tables.reads();
  const auto route = std::find_if(reads.begin(), reads.end(),
                                  [](const auto& r) { return r.endpoint == "sage/fne_payload"; });
  const bridge::ClientSettings settings = bridge::load_client_settings();
  const bridge::sql::SqlAccess sql(settings);
  Json params = {{"piece", args.positional[0]}, {"invoice_type", "sale"}};
  const std::pair<const char*, const char*> keys[] = {{"type", "do_type"},
                                                      {"template", "template"},
                                                      {"payment-method", "payment_method"},
                                                      {"establishment", "establishment"},
                                                      {"point-of-sale", "point_of_sale"}};
  for (const auto& [option, key] : keys) {
    if (const auto found = args.options.find(option); found != args.options.end()) {
      params[key] = found->second;
    }
  }
  const Json rows = route->handler(bridge::BridgeContext{settings, sql}, params);
  Json payload = rows.at(0).at("payload");
  payload["do_piece"] = args.positional[0];  // for the error log; not sent
  return payload;
}

int run(const Arguments& args) {
  const Json settings = read_settings(args.config);
  // From the environment only: a key written in the settings file would sit there in clear.
  const std::string key = bridge::platform::get_env("FNE_API_KEY").value_or("");
  if (key.empty()) throw bridge::BridgeError("Clé API FNE absente: définissez FNE_API_KEY");

  bridge::fne::FneClientOptions options;
  options.allow_http = bridge::is_set(bridge::member(settings, "allow_http"));
  if (const std::string ca = text_setting(settings, "ca_file"); !ca.empty()) {
    options.tls.extra_ca_file = bridge::platform::path_from_utf8(ca);
  }
  // Else HTTPS_PROXY and the like, as for the bridge's own secure connections.
  bridge::net::set_proxy_url(text_setting(settings, "proxy_url"));
  if (const Json& timeout = bridge::member(settings, "timeout_seconds"); !timeout.is_null()) {
    options.timeout =
        std::chrono::milliseconds(static_cast<std::int64_t>(bridge::read_number(timeout) * 1000));
  }
  const fs::path folder = args.config.has_parent_path() ? args.config.parent_path() : ".";
  const std::string data_dir = text_setting(settings, "data_dir");
  bridge::fnecli::FileFneStore store(data_dir.empty() ? folder / "fne-cli-data"
                                                      : bridge::platform::path_from_utf8(data_dir));
  std::unique_ptr<bridge::fne::FneErrorLog> journal;
  if (const std::string path = text_setting(settings, "error_log"); !path.empty()) {
    journal = std::make_unique<bridge::fne::FneErrorLog>(bridge::platform::path_from_utf8(path));
    options.error_log = [&journal] { return journal.get(); };
  }
  bridge::fne::FneApiClient client(key, text_setting(settings, "base_url"), store, options);

  Json result;
  if (args.command == "test") {
    result = client.test_connection();
  } else if (args.command == "status") {
    result = client.get_invoice_status(args.positional[0]);
  } else {
    std::optional<std::int64_t> cert_id;
    if (const auto found = args.options.find("cert-id"); found != args.options.end()) {
      cert_id = bridge::read_int(Json(found->second));
    }
    result = client.sign_invoice(sage_payload(args), cert_id);
  }
  std::cout << bridge::dump_file(result) << '\n';
  return result.value("success", false) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  Arguments args;
  try {
    args = parse_arguments(argc, argv);
  } catch (const UsageError& e) {
    std::cerr << e.what() << '\n' << kUsage;
    return 2;
  }
  try {
    return run(args);
  } catch (const std::exception& e) {
    bridge::log::error("❌ fne-cli: {}", e.what());
    std::cout << bridge::dump_file(Json{{"success", false}, {"error", e.what()}}) << '\n';
    return 1;
  }
}
