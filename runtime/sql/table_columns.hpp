#pragma once

// The columns a Sage table really has in the connected database: some
// optional ones (DO_DateLivr, DO_Commentaire, AR_PrixTTC, ...) are missing
// from some Sage versions. Handlers ask this set instead of catching the
// failure of a statement that names a missing column.

#include "runtime/sql/sql_access.hpp"

#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

namespace bridge::sql {

using ColumnSet = std::set<std::string>;

// Discovered once, then kept: an empty or failed discovery is not kept, so
// the next call asks again. Published whole under a lock; any thread may call.
class ColumnCache {
 public:
  explicit ColumnCache(std::string table) : table_(std::move(table)) {}

  std::shared_ptr<const ColumnSet> get(const SqlAccess& db);

 private:
  const std::string table_;
  std::mutex mutex_;
  std::shared_ptr<const ColumnSet> columns_;
};

// The process-wide set of `table` (possibly empty: every optional column
// then counts as missing).
std::shared_ptr<const ColumnSet> table_columns(const SqlAccess& db, std::string_view table);

// The set of F_DOCENTETE, shared by the document reads and writes.
std::shared_ptr<const ColumnSet> _get_docentete_cols(const SqlAccess& db);

}  // namespace bridge::sql
