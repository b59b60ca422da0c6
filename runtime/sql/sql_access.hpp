#pragma once

#include "runtime/core/json.hpp"
#include "runtime/sql/odbc.hpp"
#include "runtime/sql/source_config.hpp"
#include "runtime/sql/sql_param.hpp"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace bridge {
struct ClientSettings;
}

namespace bridge::sql {

// The bridge's only way to SQL Server: one fresh connection per statement (or
// per multi-statement transaction), no pool, nothing cached. Const and
// stateless after construction, so any worker thread may use it.
class SqlAccess {
 public:
  // Called with the upper-cased level and the text of every progress message.
  using ProgressCallback = std::function<void(const std::string& level, const std::string& text)>;

  // `settings` must outlive this object.
  explicit SqlAccess(const ClientSettings& settings);

  // A hook for a host embedding the client; set it before any use.
  void set_progress_callback(ProgressCallback callback) { progress_ = std::move(callback); }

  Json _get_primary_sql_config() const;
  std::optional<Json> _get_replica_source_sql_config() const;
  std::optional<Json> _get_replication_target_sql_config() const;
  Json _get_bridge_source_sql_config() const;

  // A new manual-commit connection to the bridge source; rolled back unless
  // committed, and closed, when it goes out of scope.
  Connection get_sql_connection() const;
  Connection _get_sql_connection_for_cfg(const Json& cfg, std::string_view role = "sql",
                                         bool autocommit = false) const;
  ConnectionString _build_connection_string(const Json& cfg) const;
  std::string _get_available_driver(const std::optional<std::string>& preferred) const;
  int _get_sql_login_timeout(const Json& cfg) const;

  // Rows of a read on the bridge source, shaped into row maps.
  Json _exec(std::string_view sql, std::span<const SqlParam> params = {}) const;
  Json _exec(std::string_view sql, std::initializer_list<SqlParam> params) const;
  // The same rows as a compact row set, for handlers that pass them on.
  Rows _exec_rows(std::string_view sql, std::span<const SqlParam> params = {}) const;
  // One write in its own transaction on the bridge source; affected rows.
  // Refused on a read-only source before any connection is opened.
  std::int64_t _exec_write(std::string_view sql, std::span<const SqlParam> params = {}) const;
  std::int64_t _exec_write(std::string_view sql, std::initializer_list<SqlParam> params) const;

  bool _is_source_readonly() const;
  // Throws BridgeError on a read-only source.
  void _ensure_source_write_allowed() const;

  // `level`: "INFO" (default), "WARNING", "ERROR" or "SUCCESS", any case.
  void _emit_progress(std::string_view message, std::string_view level = "INFO") const;

 private:
  std::string bridge_role() const;

  const ClientSettings& settings_;
  ProgressCallback progress_;
};

}  // namespace bridge::sql
