#include "local_modules/local_sqlite.hpp"

#include "local_modules/local_paths.hpp"
#include "local_modules/sqlite_db.hpp"
#include "runtime/core/log.hpp"
#include "runtime/core/values.hpp"
#include "runtime/platform/platform.hpp"

#include <fmt/format.h>
#include <sqlite3.h>

#include <optional>

namespace bridge::local {

namespace fs = std::filesystem;

namespace {

// A relative name is looked for beside the program, in its parent and its
// grandparent; an absolute path is taken as it is.
std::optional<fs::path> locate(const std::string& db_path) {
  const fs::path path = platform::path_from_utf8(db_path);
  if (path.is_relative()) return find_in_base_dirs(path);
  std::error_code ec;
  if (fs::exists(path, ec)) return path;
  return std::nullopt;
}

std::string quoted(const std::string& name) {
  std::string out = "\"";
  for (char c : name) {
    out += c;
    if (c == '"') out += '"';
  }
  return out + '"';
}

std::string insert_sql(const UpsertTarget& target) {
  std::string columns;
  std::string markers;
  for (const std::string& column : target.columns) {
    columns += (columns.empty() ? "" : ", ") + quoted(column);
    markers += markers.empty() ? "?" : ", ?";
  }
  return fmt::format("INSERT INTO {} ({}) VALUES ({})", quoted(target.table), columns, markers);
}

// A clash on the primary key, or on a unique column that the row with the
// same id may hold: deleting that row first may resolve it.
bool may_be_own_row(int rc) {
  return rc == SQLITE_CONSTRAINT_PRIMARYKEY || rc == SQLITE_CONSTRAINT_UNIQUE;
}

void write_rows(const SqliteDb& db, const UpsertTarget& target,
                const std::vector<std::vector<Json>>& rows) {
  Statement insert(db, insert_sql(target));
  Statement remove(db, fmt::format("DELETE FROM {} WHERE {} = ?", quoted(target.table),
                                   quoted(target.columns.front())));
  for (const std::vector<Json>& row : rows) {
    insert.bind_all(row);
    const int rc = insert.try_step();
    if (rc != SQLITE_DONE) {
      if (!may_be_own_row(rc)) throw BridgeError(last_error(db.handle()));
      // Replace the record with the same id, as INSERT OR REPLACE would, but
      // let a clash with any other row fail: it stays untouched.
      insert.reset();
      remove.bind(1, row.front());
      remove.step();
      remove.reset();
      insert.bind_all(row);
      insert.step();
    }
    insert.reset();
  }
}

Json failure(const std::string& error) {
  return Json{{"success", false}, {"error", error}, {"synced", 0}};
}

}  // namespace

Json _sqlite_exec(const std::string& db_path, const std::string& sql,
                  const std::vector<Json>& params, const LocalDbTimeouts& timeouts) {
  const auto path = locate(db_path);
  if (!path) {
    if (platform::path_from_utf8(db_path).is_relative()) {
      log::warning("[BRIDGE] SQLite DB non trouvée: {}", db_path);
    }
    return Json::array();
  }
  SqliteDb db(*path, timeouts.read);
  Statement statement(db, sql);
  statement.bind_all(params);
  return statement.all_rows();
}

Json _sqlite_batch_upsert(const std::string& db_path, const UpsertTarget& target,
                          const std::vector<std::vector<Json>>& rows,
                          const LocalDbTimeouts& timeouts) {
  const auto path = locate(db_path);
  if (!path) {
    if (platform::path_from_utf8(db_path).is_relative()) {
      log::warning("[BRIDGE-SYNC] SQLite DB non trouvée: {}", db_path);
      return failure("DB non trouvée: " + db_path);
    }
    return failure("DB absente: " + db_path);
  }
  const std::string shown = platform::path_to_utf8(*path);
  try {
    SqliteDb db(*path, timeouts.write);
    db.exec("PRAGMA journal_mode=WAL");
    // IMMEDIATE takes the write lock up front, under the busy timeout, rather
    // than failing halfway when a reader upgrades.
    db.exec("BEGIN IMMEDIATE");
    try {
      write_rows(db, target, rows);
      db.exec("COMMIT");
    } catch (...) {
      if (db.in_transaction()) sqlite3_exec(db.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
  } catch (const std::exception& e) {
    log::error("[BRIDGE-SYNC] Erreur upsert {}: {}", shown, e.what());
    return failure(e.what());
  }
  log::info("[BRIDGE-SYNC] {} records → {}", rows.size(), shown);
  return Json{{"success", true}, {"synced", rows.size()}};
}

}  // namespace bridge::local
