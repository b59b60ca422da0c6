/*
 * Asks the database once which columns F_DOCENTETE has and shares the answer as a read-only set,
 * which queries consult before naming an optional column.
 */
#include "reads/docentete_columns.hpp"

#include "runtime/core/log.hpp"
#include "runtime/core/values.hpp"
#include "runtime/sage/codes.hpp"

#include <fmt/format.h>

#include <iterator>
#include <vector>

namespace bridge::reads {

namespace {

constexpr std::size_t kNamesLogged = 8;

std::shared_ptr<const ColumnSet> empty_set() {
  static const auto empty = std::make_shared<const ColumnSet>();
  return empty;
}

}  // namespace

// The db argument counts only until a set is stored; later calls return that set without using it.
std::shared_ptr<const ColumnSet> ColumnCache::get(const sql::SqlAccess& db) {
  // Requests are served one at a time; the lock only makes the publication safe.
  const std::lock_guard lock(mutex_);
  if (columns_) return columns_;

  Json rows;
  try {
    rows =
        db._exec("SELECT COLUMN_NAME AS name FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = ?",
                 {sage::table::kDocEntete});
  } catch (const std::exception& error) {
    log::warning(
        "⚠️ INFORMATION_SCHEMA.COLUMNS échoué: {} — colonnes optionnelles désactivées",
        error.what());
    return empty_set();
  }
  auto columns = std::make_shared<ColumnSet>();
  for (const Json& row : rows) columns->insert(to_text(row["name"]));
  // Returned without touching columns_: a stored empty set is still a non-null pointer, so the
  // check at the top would return it forever.
  if (columns->empty()) return empty_set();

  // The set is sorted, so these are the alphabetically first names; the min stops std::next at the
  // end when fewer exist.
  std::vector<std::string> first(
      columns->begin(), std::next(columns->begin(), static_cast<std::ptrdiff_t>(
                                                        std::min(kNamesLogged, columns->size()))));
  log::info("🔍 F_DOCENTETE colonnes détectées: {} ({}...)", columns->size(),
            fmt::join(first, ", "));
  columns_ = std::move(columns);
  return columns_;
}

std::shared_ptr<const ColumnSet> _get_docentete_cols(const sql::SqlAccess& db) {
  static ColumnCache cache;
  return cache.get(db);
}

}  // namespace bridge::reads
