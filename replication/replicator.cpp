#include "replication/replicator.hpp"

#include "replication/replica_schema.hpp"
#include "replication/replication_tables.hpp"
#include "runtime/core/values.hpp"
#include "runtime/sql/table_names.hpp"

#include <fmt/format.h>

#include <optional>

namespace bridge::replication {

namespace {

// The staging table of a replica table: loaded while readers still see the
// old rows, then renamed over it.
constexpr std::string_view kStagingSuffix = "__repl_chargement";

std::string string_literal(std::string_view text) {
  std::string out = "N'";
  for (const char c : text) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out + "'";
}

std::string text_of(const Json& cfg, std::string_view key) {
  return trim(to_text(member(cfg, key)));
}

Json refusal(const std::string& error) {
  return Json{{"success", false}, {"tables_synced", 0}, {"rows_synced", 0}, {"error", error}};
}

// A configuration flag: its lenient value when present, `fallback` when absent.
bool flag(const Json& object, std::string_view key, bool fallback) {
  return object.is_object() && object.contains(key) ? is_set(object.at(std::string(key)))
                                                    : fallback;
}

std::string column_list(const std::vector<ColumnDescription>& columns) {
  std::string out;
  for (const ColumnDescription& column : columns)
    out += (out.empty() ? "" : ", ") + sql::_quote_sql_name(column.name);
  return out;
}

}  // namespace

Replicator::Replicator(const ClientSettings& settings, ReplicationHooks hooks, StopSignal* stop)
    : settings_(settings), sql_(settings), hooks_(std::move(hooks)), stop_(stop) {}

Json Replicator::last_summary() const {
  std::lock_guard lock(summary_mutex_);
  return last_summary_;
}

std::vector<std::string> Replicator::_get_replication_tables() const {
  return replication::_get_replication_tables(settings_.replication_cfg);
}

Json Replicator::replicate_once() {
  Json summary = run_cycle();
  std::lock_guard lock(summary_mutex_);
  last_summary_ = summary;
  return summary;
}

Json Replicator::run_cycle() {
  if (!settings_.replication_enabled) return refusal("replication disabled");
  if (settings_.bridge_source_mode != "primary")
    return refusal("replication autorisee uniquement en mode bridge_source_mode=primary");
  const std::optional<Json> target_cfg = sql_._get_replication_target_sql_config();
  if (!target_cfg) return refusal("replication.target_server/target_database non configures");

  const Json source_cfg = sql_._get_primary_sql_config();
  const std::string source_server = text_of(source_cfg, "server");
  const std::string source_database = text_of(source_cfg, "database");
  const std::string target_server = text_of(*target_cfg, "server");
  const std::string target_database = text_of(*target_cfg, "database");
  if (to_lower(source_server) == to_lower(target_server) &&
      to_lower(source_database) == to_lower(target_database)) {
    const std::string error =
        fmt::format("replication refusee: la base cible est identique a la base source ({}/{})",
                    to_text(member(source_cfg, "server")), source_database);
    sql_._emit_progress("[REPL] " + error, "ERROR");
    return refusal(error);
  }

  const std::vector<std::string> tables = _get_replication_tables();
  Json summary = {{"success", true},        {"started_at", iso_timestamp_now()},
                  {"finished_at", nullptr}, {"tables_synced", 0},
                  {"rows_synced", 0},       {"error", nullptr}};
  sql_._emit_progress(
      fmt::format("[REPL] Demarrage replication locale - source={}/{} -> cible={}/{} - tables={}",
                  source_server, source_database, target_server, target_database, tables.size()));
  try {
    sql::Connection source =
        sql_._get_sql_connection_for_cfg(source_cfg, "replication-source", true);
    const Json database = _ensure_replication_database(*target_cfg, false);
    if (!is_set(member(database, "success"))) {
      const Json& error = member(database, "error");
      throw BridgeError(is_set(error) ? to_text(error) : "creation base replica impossible");
    }
    sql::Connection target =
        sql_._get_sql_connection_for_cfg(*target_cfg, "replication-target", false);
    refuse_same_database(source, target, source_cfg);
    std::int64_t rows = 0;
    for (std::size_t i = 0; i < tables.size(); ++i) {
      if (stop_) stop_->throw_if_requested();
      sql_._emit_progress(
          fmt::format("[REPL] Progression {}/{} - {}", i + 1, tables.size(), tables[i]));
      rows += _replicate_table_snapshot(source, target, tables[i]);
      summary["tables_synced"] = static_cast<std::int64_t>(i + 1);
      summary["rows_synced"] = rows;
    }
    summary["database_created"] = is_set(member(database, "created"));
    sql_._emit_progress(
        fmt::format("[REPL] Replication terminee - tables={} lignes={}", tables.size(), rows),
        "SUCCESS");
  } catch (const std::exception& e) {
    summary["success"] = false;
    summary["error"] = e.what();
    sql_._emit_progress(fmt::format("[REPL] Echec replication locale: {}", e.what()), "ERROR");
  }
  summary["finished_at"] = iso_timestamp_now();
  return summary;
}

// The configured names may differ while naming one server ("." or
// "localhost" for the machine's own instance, an address, an alias): what
// both servers say of themselves decides, before anything is deleted.
void Replicator::refuse_same_database(sql::Connection& source, sql::Connection& target,
                                      const Json& source_cfg) const {
  static constexpr std::string_view kWhoAmI =
      "SELECT @@SERVERNAME AS server_name, DB_NAME() AS database_name";
  const Json mine = source.query(kWhoAmI).at(0);
  const Json theirs = target.query(kWhoAmI).at(0);
  const auto same = [&](const char* key) {
    return to_lower(trim(to_text(member(mine, key)))) ==
           to_lower(trim(to_text(member(theirs, key))));
  };
  if (!same("server_name") || !same("database_name")) return;
  throw BridgeError(
      fmt::format("replication refusee: la base cible est identique a la base source ({}/{}) - "
                  "meme serveur ({}) et meme base ({}) sous un autre nom",
                  to_text(member(source_cfg, "server")), text_of(source_cfg, "database"),
                  to_text(member(mine, "server_name")), to_text(member(mine, "database_name"))));
}

Json Replicator::_ensure_replication_database(const Json& target_cfg, bool force_create) const {
  const std::string name = text_of(target_cfg, "database");
  if (name.empty()) return Json{{"success", false}, {"error", "database cible absente"}};
  sql_._emit_progress("[REPL] Verification de la base cible: " + name);
  try {
    Json admin_cfg = target_cfg;
    admin_cfg["database"] = "master";
    sql::Connection admin = sql_._get_sql_connection_for_cfg(admin_cfg, "replication-admin", true);
    if (_database_exists(admin, name)) {
      sql_._emit_progress("[REPL] Base cible deja presente: " + name);
      return Json{{"success", true}, {"created", false}};
    }
    const Json& cfg = settings_.replication_cfg;
    if (!force_create && !flag(cfg, "auto_create_database", true)) {
      sql_._emit_progress("[REPL] Base cible absente (" + name +
                              ") - creation forcee pour rendre la replication utilisable",
                          "WARNING");
    }
    std::string create = "CREATE DATABASE " + sql::_quote_sql_name(name);
    const std::string data_file = text_of(cfg, "target_data_file");
    const std::string log_file = text_of(cfg, "target_log_file");
    if (!data_file.empty() && !log_file.empty()) {
      create +=
          fmt::format(" ON PRIMARY (NAME = {}, FILENAME = {}) LOG ON (NAME = {}, FILENAME = {})",
                      string_literal(name), string_literal(data_file),
                      string_literal(name + "_log"), string_literal(log_file));
    }
    sql_._emit_progress("[REPL] Creation de la base cible: " + name);
    admin.execute(create);
    sql_._emit_progress("[REPL] Base de replication creee: " + name, "SUCCESS");
    run_post_create_sql(target_cfg, name);
    return Json{{"success", true}, {"created", true}};
  } catch (const std::exception& e) {
    sql_._emit_progress(fmt::format("[REPL] Echec creation/verification base cible: {}", e.what()),
                        "ERROR");
    throw;
  }
}

void Replicator::run_post_create_sql(const Json& target_cfg, const std::string& database) const {
  const Json& raw = member(settings_.replication_cfg, "post_create_sql");
  std::vector<std::string> scripts;
  if (raw.is_array()) {
    for (const Json& entry : raw) scripts.push_back(to_text(entry));
  } else if (is_set(raw)) {
    scripts.push_back(to_text(raw));
  }
  if (scripts.empty()) return;
  sql_._emit_progress(
      fmt::format("[REPL] Execution de {} script(s) post-creation", scripts.size()));
  Json cfg = target_cfg;
  cfg["database"] = database;
  sql::Connection conn = sql_._get_sql_connection_for_cfg(cfg, "replication-post-create", false);
  for (const std::string& script : scripts) {
    const std::string statement = trim(script);
    if (!statement.empty()) conn.execute(statement);
  }
  conn.commit();
}

std::int64_t Replicator::_replicate_table_snapshot(sql::Connection& source, sql::Connection& target,
                                                   std::string_view table_name) {
  const auto [schema, table] = sql::_split_table_name(table_name);
  sql_._emit_progress(
      fmt::format("[REPL] Table {}.{} - lecture source et copie en cours", schema, table));
  const std::vector<ColumnDescription> columns = _fetch_table_columns(source, schema, table);
  if (columns.empty()) {
    sql_._emit_progress(
        fmt::format("[REPL] Table source introuvable ou vide de schema: {}", table_name),
        "WARNING");
    return 0;
  }
  const std::string staging = table + std::string(kStagingSuffix);
  const std::string live_name = sql::_full_table_name(schema, table);
  const std::string staging_name = sql::_full_table_name(schema, staging);
  try {
    _ensure_replica_schema(target, schema);
    if (_ensure_replica_table(target, schema, staging, columns) == ReplicaTableChange::Unchanged) {
      target.execute("DELETE FROM " + staging_name);  // left by a stopped older cycle
    }
    BlockCopyOptions options;
    options.block_rows = hooks_.block_rows;
    options.stop = stop_;
    const std::string table_text(table_name);
    if (hooks_.after_block) {
      options.after_block = [&](std::int64_t copied) {
        hooks_.after_block(target, table_text, copied);
      };
    }
    const std::string list = column_list(columns);
    const std::string markers = [&] {
      std::string out;
      for (std::size_t i = 0; i < columns.size(); ++i) out += i == 0 ? "?" : ", ?";
      return out;
    }();
    const std::int64_t rows = copy_rows(
        source, target, columns, "SELECT " + list + " FROM " + live_name,
        "INSERT INTO " + staging_name + " (" + list + ") VALUES (" + markers + ")", options);
    if (stop_) stop_->throw_if_requested();
    // The swap: readers of the replica table wait for these two statements
    // only, and then see every new row at once.
    if (!_fetch_table_columns(target, schema, table).empty())
      target.execute("DROP TABLE " + live_name);
    target.execute("EXEC sp_rename " + string_literal(staging_name) + ", " + string_literal(table));
    target.commit();
    sql_._emit_progress(fmt::format("[REPL] {}.{} -> {} lignes copiees", schema, table, rows),
                        "SUCCESS");
    return rows;
  } catch (...) {
    try {
      target.rollback();
    } catch (const std::exception&) {  // the first failure is the one reported
    }
    throw;
  }
}

}  // namespace bridge::replication
