#include "runtime/sql/source_config.hpp"

#include "runtime/config/client_settings.hpp"
#include "runtime/core/log.hpp"
#include "runtime/core/values.hpp"

#include <algorithm>
#include <utility>

namespace bridge::sql {

namespace {

const Json& object_or_empty(const Json& value) {
  static const Json kEmpty = Json::object();
  return value.is_object() ? value : kEmpty;
}

bool has_key(const Json& object, std::string_view key) {
  return object.is_object() && object.contains(key);
}

// A flag read leniently, with `absent` when the key is missing.
bool flag(const Json& object, std::string_view key, bool absent) {
  return has_key(object, key) ? is_set(member(object, key)) : absent;
}

Json make_config(Json server, Json database, Json driver, bool trusted, const Json& credentials,
                 int timeout) {
  Json cfg = Json::object();
  cfg["server"] = std::move(server);
  cfg["database"] = std::move(database);
  cfg["db_driver"] = std::move(driver);
  cfg["trusted_connection"] = trusted;
  cfg["username"] = member(credentials, "username");
  cfg["password"] = member(credentials, "password");
  cfg["encrypt"] = flag(credentials, "encrypt", false);
  cfg["trust_server_certificate"] = flag(credentials, "trust_server_certificate", true);
  cfg["connection_timeout"] = timeout;
  return cfg;
}

std::string text_of(const Json& cfg, std::string_view key) {
  return trim(to_text(member(cfg, key)));
}

const char* yes_no(bool value) { return value ? "yes" : "no"; }

}  // namespace

int _get_sql_login_timeout(const Json& cfg, const Json& settings) {
  const Json& source = cfg.is_object() && !cfg.empty() ? cfg : settings;
  Json raw = 10;
  if (has_key(source, "connection_timeout")) {
    raw = member(source, "connection_timeout");
  } else if (has_key(source, "db_login_timeout")) {
    raw = member(source, "db_login_timeout");
  } else if (has_key(settings, "db_login_timeout")) {
    raw = member(settings, "db_login_timeout");
  }
  if (!is_set(raw)) return 10;
  try {
    return static_cast<int>(std::clamp<std::int64_t>(read_int(raw), 3, 60));
  } catch (const BridgeError&) {
    return 10;
  }
}

Json _get_primary_sql_config(const Json& settings) {
  const Json& s = settings;
  return make_config(has_key(s, "server") ? member(s, "server") : Json(""),
                     has_key(s, "database") ? member(s, "database") : Json(""),
                     member(s, "db_driver"), flag(s, "trusted_connection", true), s,
                     _get_sql_login_timeout(s, s));
}

std::optional<Json> _get_replica_source_sql_config(const Json& settings) {
  const Json& s = settings;
  const Json& r = object_or_empty(member(s, "replication"));
  const Json& t = object_or_empty(member(r, "target"));
  const Json& q = object_or_empty(member(s, "replica_source"));
  Json server =
      first_set({&member(q, "server"), &member(s, "replica_server"), &member(r, "target_server"),
                 &member(t, "server"), &member(s, "server")});
  Json database = first_set({&member(q, "database"), &member(s, "replica_database"),
                             &member(r, "target_database"), &member(t, "database")});
  if (!is_set(server) || !is_set(database)) return std::nullopt;
  Json driver =
      first_set({&member(q, "db_driver"), &member(s, "replica_db_driver"),
                 &member(r, "target_db_driver"), &member(t, "db_driver"), &member(s, "db_driver")});
  const bool trusted = has_key(q, "trusted_connection")
                           ? is_set(member(q, "trusted_connection"))
                           : flag(r, "target_trusted_connection", true);
  return make_config(std::move(server), std::move(database), std::move(driver), trusted, q,
                     _get_sql_login_timeout(q, s));
}

std::optional<Json> _get_replication_target_sql_config(const Json& settings) {
  const Json& s = settings;
  const Json& r = object_or_empty(member(s, "replication"));
  const Json& t = object_or_empty(member(r, "target"));
  Json server =
      first_set({&member(r, "target_server"), &member(t, "server"), &member(s, "server")});
  Json database = first_set({&member(r, "target_database"), &member(t, "database")});
  if (!is_set(server) || !is_set(database)) return std::nullopt;
  Json driver =
      first_set({&member(r, "target_db_driver"), &member(t, "db_driver"), &member(s, "db_driver")});
  return make_config(std::move(server), std::move(database), std::move(driver),
                     flag(r, "target_trusted_connection", true), t, _get_sql_login_timeout(t, s));
}

Json _get_bridge_source_sql_config(const ClientSettings& client) {
  if (client.bridge_source_mode == "replica") {
    if (auto replica = _get_replica_source_sql_config(client.sql_settings)) return *replica;
    log::warning("[BRIDGE] replica_source absent/incomplet - fallback sur la base principale");
  }
  return _get_primary_sql_config(client.sql_settings);
}

namespace {

std::string braced(std::string_view value) {
  std::string out = "{";
  for (const char c : value) {
    out += c;
    if (c == '}') out += '}';
  }
  out += '}';
  return out;
}

}  // namespace

std::string odbc_value(std::string_view value) {
  if (value.find_first_of(";{}") == std::string_view::npos) return std::string(value);
  return braced(value);
}

ConnectionString format_connection_string(const Json& cfg,
                                          const std::function<std::string()>& driver,
                                          int login_timeout) {
  ConnectionString out{{}, text_of(cfg, "server"), text_of(cfg, "database")};
  if (out.server.empty() || out.database.empty()) {
    throw BridgeError(
        "Configuration SQL incomplète: serveur et base doivent être définis localement");
  }
  std::string text = fmt::format(
      "DRIVER={};SERVER={};DATABASE={};Encrypt={};TrustServerCertificate={};"
      "Connection Timeout={};",
      braced(driver()), odbc_value(out.server), odbc_value(out.database),
      yes_no(is_set(member(cfg, "encrypt"))), yes_no(flag(cfg, "trust_server_certificate", true)),
      login_timeout);
  if (is_set(member(cfg, "username")) && is_set(member(cfg, "password"))) {
    text += fmt::format("UID={};PWD={};", odbc_value(to_text(member(cfg, "username"))),
                        odbc_value(to_text(member(cfg, "password"))));
  } else {
    text += fmt::format("Trusted_Connection={};", yes_no(flag(cfg, "trusted_connection", true)));
  }
  out.text = std::move(text);
  return out;
}

}  // namespace bridge::sql
