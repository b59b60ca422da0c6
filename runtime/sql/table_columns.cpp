#include "runtime/sql/table_columns.hpp"

#include "runtime/core/log.hpp"
#include "runtime/core/values.hpp"
#include "runtime/sage/codes.hpp"

#include <fmt/format.h>

#include <iterator>
#include <map>
#include <vector>

namespace bridge::sql {

namespace {

constexpr std::size_t kNamesLogged = 8;

std::shared_ptr<const ColumnSet> empty_set() {
  static const auto empty = std::make_shared<const ColumnSet>();
  return empty;
}

}  // namespace

std::shared_ptr<const ColumnSet> ColumnCache::get(const SqlAccess& db) {
  // Requests are served one at a time; the lock only makes the publication safe.
  const std::lock_guard lock(mutex_);
  if (columns_) return columns_;

  Json rows;
  try {
    rows =
        db._exec("SELECT COLUMN_NAME AS name FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = ?",
                 {table_});
  } catch (const std::exception& error) {
    log::warning(
        "⚠️ INFORMATION_SCHEMA.COLUMNS échoué: {} — colonnes optionnelles désactivées",
        error.what());
    return empty_set();
  }
  auto columns = std::make_shared<ColumnSet>();
  for (const Json& row : rows) columns->insert(to_text(row["name"]));
  if (columns->empty()) return empty_set();

  std::vector<std::string> first(
      columns->begin(), std::next(columns->begin(), static_cast<std::ptrdiff_t>(
                                                        std::min(kNamesLogged, columns->size()))));
  log::info("🔍 {} colonnes détectées: {} ({}...)", table_, columns->size(), fmt::join(first, ", "));
  columns_ = std::move(columns);
  return columns_;
}

std::shared_ptr<const ColumnSet> table_columns(const SqlAccess& db, std::string_view table) {
  static std::mutex mutex;
  static std::map<std::string, ColumnCache, std::less<>> caches;
  ColumnCache* cache = nullptr;
  {
    const std::lock_guard lock(mutex);
    auto it = caches.find(table);
    if (it == caches.end()) it = caches.try_emplace(std::string(table), std::string(table)).first;
    cache = &it->second;  // map nodes never move
  }
  return cache->get(db);
}

std::shared_ptr<const ColumnSet> _get_docentete_cols(const SqlAccess& db) {
  return table_columns(db, sage::table::kDocEntete);
}

}  // namespace bridge::sql
