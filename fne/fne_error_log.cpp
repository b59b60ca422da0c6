#include "fne/fne_error_log.hpp"

#include "local_modules/sqlite_db.hpp"
#include "runtime/core/log.hpp"
#include "runtime/core/values.hpp"
#include "runtime/platform/platform.hpp"

#include <fmt/format.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <memory>
#include <mutex>
#include <vector>

namespace bridge::fne {

namespace {

namespace fs = std::filesystem;
using local::SqliteDb;
using local::Statement;

// clang-format off
constexpr const char* kSchema = R"(
  CREATE TABLE IF NOT EXISTS fne_error_logs (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    timestamp TEXT NOT NULL,
    error_type TEXT NOT NULL,
    error_level TEXT NOT NULL,
    do_piece TEXT,
    invoice_type TEXT,
    stage TEXT,
    error_message TEXT NOT NULL,
    error_details TEXT,
    stack_trace TEXT,
    user_action TEXT,
    resolution_status TEXT DEFAULT 'unresolved',
    resolved_at TEXT,
    resolved_by TEXT,
    resolution_notes TEXT,
    certification_id INTEGER,
    context_data TEXT,
    created_at TEXT DEFAULT CURRENT_TIMESTAMP,
    updated_at TEXT DEFAULT CURRENT_TIMESTAMP,
    FOREIGN KEY (certification_id) REFERENCES fne_certifications(id)
  );
  CREATE INDEX IF NOT EXISTS idx_error_logs_timestamp ON fne_error_logs(timestamp DESC);
  CREATE INDEX IF NOT EXISTS idx_error_logs_do_piece ON fne_error_logs(do_piece);
  CREATE INDEX IF NOT EXISTS idx_error_logs_status ON fne_error_logs(resolution_status);
  CREATE INDEX IF NOT EXISTS idx_error_logs_type ON fne_error_logs(error_type);
)";
// clang-format on

Json optional_text(const std::optional<std::string>& text) {
  return text ? Json(*text) : Json(nullptr);
}

// Local ISO time `age` ago: the form `timestamp` and `resolved_at` are stored
// in, so a text comparison with them is a comparison of instants.
std::string local_cutoff(std::chrono::system_clock::duration age) {
  return iso_timestamp(std::chrono::system_clock::now() - age);
}

std::int64_t count(const SqliteDb& db, const char* sql, const std::vector<Json>& params = {}) {
  Statement statement(db, sql);
  statement.bind_all(params);
  statement.step();
  return statement.row().begin()->get<std::int64_t>();
}

Json counts_by(const SqliteDb& db, std::string_view column, bool by_count) {
  // `column` is one of the fixed names below, never caller text.
  Statement statement(db, fmt::format("SELECT {0} AS k, COUNT(*) AS n FROM fne_error_logs "
                                      "GROUP BY {0}{1}",
                                      column, by_count ? " ORDER BY n DESC" : ""));
  Json out = Json::object();
  while (statement.step()) {
    const Json row = statement.row();
    out[to_text(row["k"])] = row["n"];
  }
  return out;
}

}  // namespace

FneErrorLog::FneErrorLog(std::optional<fs::path> db_path, std::chrono::milliseconds busy_timeout)
    : db_path_(db_path ? std::move(*db_path) : _get_fne_db_path_local()),
      busy_timeout_(busy_timeout) {
  std::error_code ec;
  if (db_path_.has_parent_path()) fs::create_directories(db_path_.parent_path(), ec);
  if (!fs::exists(db_path_, ec)) {
    // An empty file is a valid new database.
    std::ofstream created(db_path_, std::ios::binary | std::ios::app);
    if (!created) {
      throw BridgeError(fmt::format("Journal des erreurs FNE impossible à créer: {}",
                                    platform::path_to_utf8(db_path_)));
    }
  }
  SqliteDb db(db_path_, busy_timeout_);
  db.exec(kSchema);
  log::info("Base de données du journal des erreurs FNE initialisée: {}",
            platform::path_to_utf8(db_path_));
}

std::int64_t FneErrorLog::log_error(const ErrorEntry& entry) {
  const Json context = entry.context_data.is_object() && !entry.context_data.empty()
                           ? Json(dump_log(entry.context_data))
                           : Json(nullptr);
  SqliteDb db(db_path_, busy_timeout_);
  // clang-format off
  Statement statement(db, R"(
    INSERT INTO fne_error_logs
      (timestamp, error_type, error_level, do_piece, invoice_type, stage, error_message,
       error_details, stack_trace, user_action, certification_id, context_data)
    VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?))");
  // clang-format on
  statement.bind_all({iso_timestamp_now(), entry.error_type, entry.error_level, entry.do_piece,
                      entry.invoice_type, entry.stage, entry.error_message, entry.error_details,
                      entry.stack_trace, entry.user_action, entry.certification_id, context});
  statement.step();
  const std::int64_t id = sqlite3_last_insert_rowid(db.handle());
  log::debug("Erreur FNE enregistrée: id={} type={} document={}", id, entry.error_type,
             to_text(entry.do_piece));
  return id;
}

Json FneErrorLog::get_error(std::int64_t error_id) const {
  SqliteDb db(db_path_, busy_timeout_);
  Statement statement(db, "SELECT * FROM fne_error_logs WHERE id = ?");
  statement.bind(1, error_id);
  return statement.step() ? statement.row() : Json(nullptr);
}

Json FneErrorLog::get_errors(const ErrorFilter& filter) const {
  std::string sql = "SELECT * FROM fne_error_logs WHERE 1=1";
  std::vector<Json> params;
  const auto add = [&](const std::optional<std::string>& value, const char* condition) {
    if (!value || value->empty()) return;
    sql += condition;
    params.emplace_back(*value);
  };
  add(filter.error_type, " AND error_type = ?");
  add(filter.error_level, " AND error_level = ?");
  add(filter.do_piece, " AND do_piece = ?");
  add(filter.resolution_status, " AND resolution_status = ?");
  add(filter.date_from, " AND timestamp >= ?");
  add(filter.date_to, " AND timestamp <= ?");
  sql += " ORDER BY timestamp DESC LIMIT ? OFFSET ?";
  params.emplace_back(filter.limit);
  params.emplace_back(filter.offset);
  SqliteDb db(db_path_, busy_timeout_);
  Statement statement(db, sql);
  statement.bind_all(params);
  return statement.all_rows();
}

Json FneErrorLog::get_unresolved_errors(std::int64_t limit) const {
  ErrorFilter filter;
  filter.resolution_status = "unresolved";
  filter.limit = limit;
  return get_errors(filter);
}

Json FneErrorLog::get_errors_by_piece(const std::string& do_piece) const {
  ErrorFilter filter;
  filter.do_piece = do_piece;
  filter.limit = 1000;
  return get_errors(filter);
}

Json FneErrorLog::get_error_stats() const {
  SqliteDb db(db_path_, busy_timeout_);
  Json stats = Json::object();
  stats["total_errors"] = count(db, "SELECT COUNT(*) FROM fne_error_logs");
  stats["unresolved_errors"] =
      count(db, "SELECT COUNT(*) FROM fne_error_logs WHERE resolution_status = 'unresolved'");
  stats["by_type"] = counts_by(db, "error_type", true);
  stats["by_level"] = counts_by(db, "error_level", true);
  stats["by_status"] = counts_by(db, "resolution_status", false);
  stats["last_24h"] = count(db, "SELECT COUNT(*) FROM fne_error_logs WHERE timestamp >= ?",
                            {local_cutoff(std::chrono::hours(24))});
  return stats;
}

bool FneErrorLog::update_error(std::int64_t error_id, const Json& updates) {
  if (!updates.is_object() || updates.empty()) return false;
  SqliteDb db(db_path_, busy_timeout_);
  std::vector<std::string> columns;
  {
    Statement info(db, "PRAGMA table_info(fne_error_logs)");
    while (info.step()) columns.push_back(to_text(info.row()["name"]));
  }
  std::string assignments;
  std::vector<Json> params;
  for (const auto& [key, value] : updates.items()) {
    if (key == "id" || std::find(columns.begin(), columns.end(), key) == columns.end()) {
      throw BridgeError(fmt::format("Colonne inconnue dans fne_error_logs: {}", key));
    }
    if (key == "updated_at") continue;
    assignments += "\"" + key + "\" = ?, ";  // a validated column name
    params.push_back(value);
  }
  assignments += "updated_at = ?";
  params.emplace_back(iso_timestamp_now());
  params.emplace_back(error_id);
  Statement statement(db, "UPDATE fne_error_logs SET " + assignments + " WHERE id = ?");
  statement.bind_all(params);
  statement.step();
  const bool changed = sqlite3_changes(db.handle()) > 0;
  if (changed) log::debug("Erreur FNE {} mise à jour", error_id);
  return changed;
}

bool FneErrorLog::resolve_error(std::int64_t error_id, const std::string& resolved_by,
                                const std::optional<std::string>& resolution_notes) {
  return update_error(error_id, Json{{"resolution_status", "resolved"},
                                     {"resolved_at", iso_timestamp_now()},
                                     {"resolved_by", resolved_by},
                                     {"resolution_notes", optional_text(resolution_notes)}});
}

bool FneErrorLog::ignore_error(std::int64_t error_id, const std::string& ignored_by,
                               const std::optional<std::string>& reason) {
  return update_error(error_id,
                      Json{{"resolution_status", "ignored"},
                           {"resolved_at", iso_timestamp_now()},
                           {"resolved_by", ignored_by},
                           {"resolution_notes", reason ? "Ignorée: " + *reason : "Ignorée"}});
}

bool FneErrorLog::delete_error(std::int64_t error_id) {
  SqliteDb db(db_path_, busy_timeout_);
  Statement statement(db, "DELETE FROM fne_error_logs WHERE id = ?");
  statement.bind(1, error_id);
  statement.step();
  const bool deleted = sqlite3_changes(db.handle()) > 0;
  if (deleted) log::warning("Erreur FNE {} supprimée du journal", error_id);
  return deleted;
}

std::int64_t FneErrorLog::delete_old_errors(int days) {
  SqliteDb db(db_path_, busy_timeout_);
  Statement statement(db,
                      "DELETE FROM fne_error_logs "
                      "WHERE resolution_status = 'resolved' AND resolved_at < ?");
  statement.bind(1, local_cutoff(std::chrono::hours(24) * days));
  statement.step();
  const std::int64_t deleted = sqlite3_changes(db.handle());
  log::info("{} erreur(s) FNE résolue(s) de plus de {} jours supprimée(s)", deleted, days);
  return deleted;
}

Json FneErrorLog::search_errors(const std::string& search_term, std::int64_t limit) const {
  SqliteDb db(db_path_, busy_timeout_);
  // clang-format off
  Statement statement(db, R"(
    SELECT * FROM fne_error_logs
    WHERE error_message LIKE ? OR error_details LIKE ? OR do_piece LIKE ?
    ORDER BY timestamp DESC
    LIMIT ?)");
  // clang-format on
  const std::string pattern = "%" + search_term + "%";
  statement.bind_all({pattern, pattern, pattern, limit});
  return statement.all_rows();
}

fs::path _get_fne_db_path_local() {
  const platform::Layout layout = platform::current_layout();
  fs::path folder = layout.program_dir;
  if (layout.packaged) {
    auto base = platform::get_env("LOCALAPPDATA");
    if (!base || base->empty()) base = platform::get_env("APPDATA");
    if (base && !base->empty()) folder = platform::path_from_utf8(*base) / "Velquor";
  }
  std::error_code ec;
  fs::create_directories(folder, ec);
  const fs::path file = folder / kFneDbFileName;
  const fs::path shipped = layout.program_dir / kFneDbFileName;
  if (!fs::exists(file, ec) && file != shipped && fs::exists(shipped, ec)) {
    // A failed copy leaves the journal to be created empty.
    fs::copy_file(shipped, file, ec);
    if (!ec) fs::last_write_time(file, fs::last_write_time(shipped, ec), ec);
  }
  return file;
}

FneErrorLog& get_error_log() {
  static std::atomic<FneErrorLog*> instance{nullptr};
  static std::mutex mutex;
  static std::unique_ptr<FneErrorLog> owner;
  if (FneErrorLog* existing = instance.load(std::memory_order_acquire)) return *existing;
  const std::lock_guard lock(mutex);
  if (FneErrorLog* existing = instance.load(std::memory_order_relaxed)) return *existing;
  owner = std::make_unique<FneErrorLog>();
  instance.store(owner.get(), std::memory_order_release);
  return *owner;
}

}  // namespace bridge::fne
