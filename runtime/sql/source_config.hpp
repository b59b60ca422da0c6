#pragma once

#include "runtime/core/json.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace bridge {
struct ClientSettings;
}

namespace bridge::sql {

// A SQL source configuration is a Json object with the keys server, database,
// db_driver, trusted_connection, username, password, encrypt,
// trust_server_certificate and connection_timeout (seconds, already clamped).
// `settings` below is the client's SQL settings map (config.json).

// The login timeout of `cfg` (or of `settings` when `cfg` is empty), read as
// an integer and clamped to 3..60; 10 when unset or unreadable.
int _get_sql_login_timeout(const Json& cfg, const Json& settings);

// The primary is always built, even without server or database (connecting
// then fails with the "Configuration SQL incomplète" text).
Json _get_primary_sql_config(const Json& settings);
// nullopt when no server or database is configured for the role.
std::optional<Json> _get_replica_source_sql_config(const Json& settings);
std::optional<Json> _get_replication_target_sql_config(const Json& settings);
// The replica source in "replica" mode (the primary, with a warning, when the
// replica is not configured); the primary in any other mode.
Json _get_bridge_source_sql_config(const ClientSettings& client);

// A value as the ODBC connection-string grammar needs it: in braces with "}"
// doubled when it holds ";", "{" or "}", so it cannot add keywords.
std::string odbc_value(std::string_view value);

struct ConnectionString {
  std::string text;
  std::string server;    // trimmed
  std::string database;  // trimmed
};

// Throws BridgeError "Configuration SQL incomplète: ..." without server or
// database; `driver` is asked for the driver name only once both are there.
ConnectionString format_connection_string(const Json& cfg,
                                          const std::function<std::string()>& driver,
                                          int login_timeout);

}  // namespace bridge::sql
