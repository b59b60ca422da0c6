#include "local_modules/local_sqlite.hpp"

#include "local_modules/local_paths.hpp"
#include "local_modules/sqlite_db.hpp"
#include "runtime/core/log.hpp"
#include "runtime/core/values.hpp"
#include "runtime/platform/platform.hpp"

#include <fmt/format.h>
#include <sqlite3.h>

#include <algorithm>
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

// A clash on the primary key or on a unique column: the row holding the value
// may be a platform record that the new row replaces.
bool is_clash(int rc) {
  return rc == SQLITE_CONSTRAINT_PRIMARYKEY || rc == SQLITE_CONSTRAINT_UNIQUE;
}

// The columns of one way a row can clash: the primary key, or a unique index
// over columns that the statement writes.
using UniqueKey = std::vector<std::size_t>;  // positions in the target's columns

std::vector<UniqueKey> unique_keys(const SqliteDb& db, const UpsertTarget& target) {
  std::vector<UniqueKey> keys{UniqueKey{0}};  // the integer primary key `id`
  Statement indexes(db,
                    R"(SELECT name FROM pragma_index_list(?) WHERE "unique" = 1 AND partial = 0)");
  indexes.bind(1, target.table);
  const Json names = indexes.all_rows();
  for (const Json& index : names) {
    Statement info(db, "SELECT name FROM pragma_index_info(?) ORDER BY seqno");
    info.bind(1, index["name"]);
    UniqueKey key;
    bool written = true;  // every column is one the statement sets
    for (const Json& column : info.all_rows()) {
      const auto& columns = target.columns;
      const auto it = std::find(columns.begin(), columns.end(), to_text(column["name"]));
      if (it == columns.end()) written = false;
      if (it != columns.end()) key.push_back(static_cast<std::size_t>(it - columns.begin()));
    }
    if (written && !key.empty()) keys.push_back(std::move(key));
  }
  return keys;
}

struct Clash {
  Json id;              // the holder's identifier
  std::size_t column;   // position of the key's first column
  bool platform_owned;  // a negative identifier: a record the platform sent
};

// The row, other than `row` itself, that already holds one of the keys'
// values. NULLs never clash in a unique index, so `=` skips them as SQLite does.
std::optional<Clash> find_clash(const SqliteDb& db, const UpsertTarget& target,
                                const std::vector<UniqueKey>& keys, const std::vector<Json>& row) {
  for (const UniqueKey& key : keys) {
    std::string where;
    for (const std::size_t position : key) {
      where +=
          fmt::format("{}{} = ?", where.empty() ? "" : " AND ", quoted(target.columns[position]));
    }
    Statement holder(db, fmt::format("SELECT {} FROM {} WHERE {} LIMIT 1",
                                     quoted(target.columns[0]), quoted(target.table), where));
    for (std::size_t i = 0; i < key.size(); ++i) holder.bind(static_cast<int>(i + 1), row[key[i]]);
    if (!holder.step()) continue;
    const Json id = holder.row().front();
    return Clash{id, key.front(), id.is_number_integer() && id.get<std::int64_t>() < 0};
  }
  return std::nullopt;
}

// Writes one row as INSERT OR REPLACE would, except that a row the local
// application created (identifier 0 or above) is never deleted: that clash
// fails the batch with a message naming the record and the column.
void write_row(const SqliteDb& db, const UpsertTarget& target, Statement& insert,
               std::optional<std::vector<UniqueKey>>& keys, const std::vector<Json>& row) {
  const std::string record = to_text(row.front());
  // Each round deletes one clashing row: one per key at most.
  for (std::size_t round = 0;; ++round) {
    insert.bind_all(row);
    const int rc = insert.try_step();
    const std::string sqlite_text = rc == SQLITE_DONE ? "" : last_error(db.handle());
    insert.reset();
    if (rc == SQLITE_DONE) return;
    if (!is_clash(rc)) throw BridgeError(sqlite_text);
    if (!keys) keys = unique_keys(db, target);
    const auto clash = round <= keys->size() ? find_clash(db, target, *keys, row) : std::nullopt;
    if (!clash) {
      throw BridgeError(
          fmt::format("Enregistrement VPS d'id local {} refusé dans {}: conflit d'unicité ({})",
                      record, target.table, sqlite_text));
    }
    if (!clash->platform_owned) {
      throw BridgeError(fmt::format(
          "Enregistrement VPS d'id local {} refusé: la valeur '{}' de la colonne {} appartient "
          "déjà à la ligne locale {} de {}",
          record, to_text(row[clash->column]), target.columns[clash->column], to_text(clash->id),
          target.table));
    }
    Statement remove(db, fmt::format("DELETE FROM {} WHERE {} = ?", quoted(target.table),
                                     quoted(target.columns.front())));
    remove.bind(1, clash->id);
    remove.step();
  }
}

void write_rows(const SqliteDb& db, const UpsertTarget& target,
                const std::vector<std::vector<Json>>& rows) {
  Statement insert(db, insert_sql(target));
  std::optional<std::vector<UniqueKey>> keys;  // read from the schema at the first clash
  for (const std::vector<Json>& row : rows) write_row(db, target, insert, keys, row);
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
