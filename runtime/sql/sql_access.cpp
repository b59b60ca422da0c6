#include "runtime/sql/sql_access.hpp"

#include "runtime/config/client_settings.hpp"
#include "runtime/core/log.hpp"
#include "runtime/core/values.hpp"
#include "runtime/sql/driver_choice.hpp"

#include <fmt/format.h>

namespace bridge::sql {

namespace {

constexpr const char* kDefaultConfiguredDriver = "ODBC Driver 17 for SQL Server";
constexpr int kDefaultLoginTimeout = 30;

int open_timeout(const Json& cfg) {
  const Json& raw = member(cfg, "connection_timeout");
  if (!is_set(raw)) return kDefaultLoginTimeout;
  try {
    return static_cast<int>(read_int(raw));
  } catch (const BridgeError&) {
    return kDefaultLoginTimeout;
  }
}

}  // namespace

SqlAccess::SqlAccess(const ClientSettings& settings) : settings_(settings) {}

Json SqlAccess::_get_primary_sql_config() const {
  return sql::_get_primary_sql_config(settings_.sql_settings);
}

std::optional<Json> SqlAccess::_get_replica_source_sql_config() const {
  return sql::_get_replica_source_sql_config(settings_.sql_settings);
}

std::optional<Json> SqlAccess::_get_replication_target_sql_config() const {
  return sql::_get_replication_target_sql_config(settings_.sql_settings);
}

Json SqlAccess::_get_bridge_source_sql_config() const {
  return sql::_get_bridge_source_sql_config(settings_);
}

int SqlAccess::_get_sql_login_timeout(const Json& cfg) const {
  return sql::_get_sql_login_timeout(cfg, settings_.sql_settings);
}

std::string SqlAccess::_get_available_driver(const std::optional<std::string>& preferred) const {
  std::vector<std::string> installed;
  try {
    installed = Environment().drivers();
  } catch (const std::exception& error) {
    log::error("Erreur détection pilote: {}", error.what());
    return preferred.value_or("SQL Server");
  }
  const Json& configured = member(settings_.sql_settings, "db_driver");
  return choose_driver(installed, preferred,
                       is_set(configured) ? to_text(configured) : kDefaultConfiguredDriver);
}

ConnectionString SqlAccess::_build_connection_string(const Json& cfg) const {
  const auto driver = [&] {
    const Json& preferred = member(cfg, "db_driver");
    return _get_available_driver(is_set(preferred) ? std::optional(to_text(preferred))
                                                   : std::nullopt);
  };
  return format_connection_string(cfg, driver, _get_sql_login_timeout(cfg));
}

Connection SqlAccess::_get_sql_connection_for_cfg(const Json& cfg, std::string_view role,
                                                  bool autocommit) const {
  const ConnectionString target = _build_connection_string(cfg);
  _emit_progress(
      fmt::format("[SQL] Connexion ({}) -> {} / {}", role, target.server, target.database));
  try {
    Connection connection = Connection::open(target.text, open_timeout(cfg), autocommit);
    _emit_progress(
        fmt::format("[SQL] Connexion OK ({}) -> {}@{}", role, target.database, target.server),
        "SUCCESS");
    return connection;
  } catch (const std::exception& error) {
    _emit_progress(fmt::format("[SQL] Echec connexion ({}) {}/{}: {}", role, target.server,
                               target.database, error.what()),
                   "ERROR");
    throw;
  }
}

std::string SqlAccess::bridge_role() const {
  return "bridge-source:" + settings_.bridge_source_mode;
}

Connection SqlAccess::get_sql_connection() const {
  return _get_sql_connection_for_cfg(_get_bridge_source_sql_config(), bridge_role(), false);
}

Json SqlAccess::_exec(std::string_view sql, std::span<const SqlParam> params) const {
  // The connection is in manual-commit mode: its destructor ends the read's
  // transaction before disconnecting.
  Connection connection = get_sql_connection();
  return connection.query(sql, params);
}

Rows SqlAccess::_exec_rows(std::string_view sql, std::span<const SqlParam> params) const {
  Connection connection = get_sql_connection();
  return connection.query_rows(sql, params);
}

Json SqlAccess::_exec(std::string_view sql, std::initializer_list<SqlParam> params) const {
  return _exec(sql, std::span<const SqlParam>(params.begin(), params.size()));
}

std::int64_t SqlAccess::_exec_write(std::string_view sql, std::span<const SqlParam> params) const {
  _ensure_source_write_allowed();
  Connection connection = get_sql_connection();
  try {
    const std::int64_t affected = connection.execute(sql, params);
    connection.commit();
    return affected;
  } catch (...) {
    try {
      connection.rollback();
    } catch (const std::exception&) {
      // The original failure is the one worth reporting; closing rolls back anyway.
    }
    throw;
  }
}

std::int64_t SqlAccess::_exec_write(std::string_view sql,
                                    std::initializer_list<SqlParam> params) const {
  return _exec_write(sql, std::span<const SqlParam>(params.begin(), params.size()));
}

bool SqlAccess::_is_source_readonly() const { return settings_._is_source_readonly(); }

void SqlAccess::_ensure_source_write_allowed() const {
  if (_is_source_readonly()) {
    throw BridgeError(
        "Cette installation bridge est en mode replica_source lecture seule. Les écritures SQL "
        "Sage sont bloquées par sécurité.");
  }
}

void SqlAccess::_emit_progress(std::string_view message, std::string_view level) const {
  const std::string upper = level.empty() ? std::string("INFO") : to_upper(level);
  // Progress reporting must never break the operation it reports on.
  try {
    if (upper == "ERROR") {
      log::error("{}", message);
    } else if (upper == "WARNING") {
      log::warning("{}", message);
    } else if (upper == "SUCCESS") {
      log::success("{}", message);
    } else {
      log::info("{}", message);
    }
  } catch (...) {
  }
  if (progress_) {
    try {
      progress_(upper, std::string(message));
    } catch (...) {
    }
  }
}

}  // namespace bridge::sql
