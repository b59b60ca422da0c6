#pragma once

#include "replication/block_copy.hpp"
#include "replication/stop_signal.hpp"
#include "runtime/config/client_settings.hpp"
#include "runtime/core/json.hpp"
#include "runtime/sql/sql_access.hpp"

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace bridge::replication {

struct ReplicationHooks {
  // After each block of rows reaches the staging table, with the target
  // connection and its open transaction: what a NOLOCK reader would see.
  std::function<void(sql::Connection& target, const std::string& table, std::int64_t copied)>
      after_block;
  std::size_t block_rows = 1000;
};

// The snapshot copy of the listed Sage tables from the primary into the
// replica database. One cycle at a time per object (the loop's lock keeps
// cycles of the whole process apart).
class Replicator {
 public:
  // `settings` and `stop` (optional) must outlive the replicator.
  explicit Replicator(const ClientSettings& settings, ReplicationHooks hooks = {},
                      StopSignal* stop = nullptr);

  // One whole cycle; blocking. The summary is also kept as the last one.
  Json replicate_once();
  Json last_summary() const;

  std::vector<std::string> _get_replication_tables() const;
  // {"success": true, "created": bool}, or {"success": false, "error": ...}
  // when the target names no database. Throws on failure.
  Json _ensure_replication_database(const Json& target_cfg, bool force_create) const;
  // Copies one table (schema dbo when none is given) through a staging table
  // swapped in at the end, all in one target transaction; rows copied.
  std::int64_t _replicate_table_snapshot(sql::Connection& source, sql::Connection& target,
                                         std::string_view table_name);

  const sql::SqlAccess& sql() const { return sql_; }

 private:
  Json run_cycle();
  void refuse_same_database(sql::Connection& source, sql::Connection& target,
                            const Json& source_cfg) const;
  void run_post_create_sql(const Json& target_cfg, const std::string& database) const;

  const ClientSettings& settings_;
  sql::SqlAccess sql_;
  ReplicationHooks hooks_;
  StopSignal* stop_;
  mutable std::mutex summary_mutex_;
  Json last_summary_;  // guarded by summary_mutex_
};

}  // namespace bridge::replication
