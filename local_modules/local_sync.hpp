#pragma once

// The `local/sync/...` write handlers: records pushed by the platform, merged
// into the local applications' files under negative identifiers so that they
// never collide with the rows the applications create themselves.

#include "local_modules/local_sqlite.hpp"
#include "runtime/core/json.hpp"
#include "runtime/dispatch/handler.hpp"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace bridge::local {

// Minus the absolute value of `value` read as an integer; zero fails with
// "Identifiant VPS nul", a value that is no integer with its reading error.
std::int64_t _sync_local_id(const Json& value);

// A target column beside the value a platform record gives it.
struct SyncColumn {
  std::string_view name;
  Json (*value)(const Json& record);
};

// One synchronised table: where it lives and how a platform record becomes a
// row. Exposed for tests and benchmarks.
class SyncMapping {
 public:
  SyncMapping(std::string (*db)(), std::string_view table,
              std::initializer_list<SyncColumn> columns);

  std::string (*database)();
  // The table and its columns, `id` first.
  UpsertTarget target() const;
  // The record's values in the target's column order.
  std::vector<Json> row(const Json& record) const;

 private:
  std::string table_;
  std::vector<SyncColumn> columns_;
};

const SyncMapping& transit_dossiers_mapping();

// The rows of `payload`, built before anything is written, so one bad record
// fails the request with nothing stored. Throws BridgeError.
std::vector<std::vector<Json>> build_sync_rows(const SyncMapping& mapping, const Json& payload);

// Adds the seven synchronisation routes to the write table, in lookup order.
void register_local_sync_writes(RouteTables& tables);

}  // namespace bridge::local
