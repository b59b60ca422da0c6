#pragma once

// Reading from and merging into the local SQLite files. Every call opens its
// own connection and closes it before returning: the local applications may
// have the same files open, and the busy timeouts let the bridge wait for
// their locks.

#include "runtime/core/json.hpp"

#include <chrono>
#include <string>
#include <vector>

namespace bridge::local {

struct LocalDbTimeouts {
  std::chrono::milliseconds read{10000};
  std::chrono::milliseconds write{15000};
};

// Rows of `sql` as maps keyed by column name. A missing file gives an empty
// list (with a warning for a relative name searched beside the program);
// statement errors throw BridgeError with SQLite's text.
Json _sqlite_exec(const std::string& db_path, const std::string& sql,
                  const std::vector<Json>& params = {}, const LocalDbTimeouts& timeouts = {});

// Where a batch goes: the table and its columns, the integer primary key
// `id` first. Names are the bridge's own constants, never request text.
struct UpsertTarget {
  std::string table;
  std::vector<std::string> columns;
};

// Writes every row (values in column order) in one transaction, all or
// nothing. A row replaces the row with the same `id` (columns not listed take
// their defaults); a clash with another row on a unique column fails the
// batch instead of deleting that row. Returns the upsert result map.
Json _sqlite_batch_upsert(const std::string& db_path, const UpsertTarget& target,
                          const std::vector<std::vector<Json>>& rows,
                          const LocalDbTimeouts& timeouts = {});

}  // namespace bridge::local
