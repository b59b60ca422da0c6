#pragma once

// The columns F_DOCENTETE really has in the connected database: some optional
// ones (DO_DateLivr, DO_Commentaire, ...) are missing from some databases.

#include "runtime/sql/sql_access.hpp"

#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace bridge::reads {

using ColumnSet = std::set<std::string>;

// Discovered once, then kept: an empty or failed discovery is not kept, so
// the next call asks again. Published whole under a lock; any thread may call.
class ColumnCache {
 public:
  std::shared_ptr<const ColumnSet> get(const sql::SqlAccess& db);

 private:
  std::mutex mutex_;
  std::shared_ptr<const ColumnSet> columns_;
};

// The process-wide set for F_DOCENTETE (possibly empty: every optional
// column then counts as missing).
std::shared_ptr<const ColumnSet> _get_docentete_cols(const sql::SqlAccess& db);

}  // namespace bridge::reads
