// Synchronisation batches pushed by the platform: the first byte picks one of
// the seven local/sync routes (its digit, modulo 7, in route order), the rest
// is the batch as JSON. The batch goes through the real route into SQLite
// files of the local applications' schemas, kept in the temporary folder
// (a memory file system when TMPDIR points at one).
//
// Each table holds one row of the application itself (id 1, numbered
// "VPS-1" where the table has such a column) before every batch. Properties:
// only BridgeError escapes; a batch is written wholly or not at all (a failed
// batch leaves the table as it was); a written batch holds one row per
// distinct platform id, under its negative id (for dossiers and containers,
// less the records whose number a later record of the batch takes over), the
// last record always, and the application's row is still there; built rows
// have one value per column, the negative id first.
#include "fuzz/common/fuzz_check.hpp"
#include "local_modules/local_sync.hpp"
#include "runtime/config/client_settings.hpp"
#include "runtime/core/log.hpp"
#include "runtime/core/values.hpp"
#include "runtime/platform/platform.hpp"
#include "runtime/sql/sql_access.hpp"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#ifndef BRIDGE_LOCAL_SCHEMA_DIR
#error "BRIDGE_LOCAL_SCHEMA_DIR must be defined by the build"
#endif

namespace {

namespace fs = std::filesystem;
using bridge::Json;

constexpr std::string_view kTarget = "local_sync";

[[noreturn]] void fail(std::string_view what) { bridge::fuzz::fail(kTarget, what); }

// One route: its file (under the program folder) and table, and the numbered
// column that the application's own row fills with "VPS-1" (empty: none).
struct Route {
  std::string_view endpoint;
  std::string_view file;
  std::string_view schema;
  std::string_view table;
  std::string_view numbered;
};
constexpr std::array<Route, 7> kRoutes = {{
    {"local/sync/transit/dossiers", "transit.db", "transit", "transit_dossiers", "numero_dossier"},
    {"local/sync/transit/conteneurs", "transit.db", "transit", "transit_conteneurs", ""},
    {"local/sync/transit/clients", "transit.db", "transit", "transit_clients", "code_client"},
    {"local/sync/camions/missions", "camions.db", "camions", "camions_missions", "numero_mission"},
    {"local/sync/gmao/equipements", "gmao.db", "gmao", "equipements", "code"},
    {"local/sync/gmao/interventions", "gmao.db", "gmao", "ordres_travail", "numero"},
    {"local/sync/fne/certifications", "fne_data.db", "fne", "fne_certifications", "do_piece"},
}};

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) fail("schema file missing: " + path.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class Db {
 public:
  explicit Db(const fs::path& path) {
    if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) fail("cannot open a local database");
  }
  ~Db() { sqlite3_close(db_); }
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;

  void run(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
      const std::string text = error != nullptr ? error : "?";
      sqlite3_free(error);
      fail("fixture statement failed: " + text);
    }
  }
  // The ids of the table, in order, and the numbered column of row 1.
  std::vector<std::int64_t> ids(std::string_view table) {
    std::vector<std::int64_t> out;
    sqlite3_stmt* stmt = nullptr;
    const std::string sql = "SELECT id FROM " + std::string(table) + " ORDER BY id";
    sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW) out.push_back(sqlite3_column_int64(stmt, 0));
    sqlite3_finalize(stmt);
    return out;
  }

 private:
  sqlite3* db_ = nullptr;
};

struct Fixture {
  Fixture() {
    bridge::log::set_stderr_enabled(false);
    root = fs::temp_directory_path() / ("bridge_sync_fuzz_" + std::to_string(::getpid()));
    fs::remove_all(root);
    const fs::path program = root / "a" / "b" / "bin";
    fs::create_directories(program);
    fs::create_directories(root / "work");
    std::map<std::string, std::unique_ptr<Db>> by_file;
    for (const Route& route : kRoutes) {
      auto& db = by_file[std::string(route.file)];
      if (!db) {
        db = std::make_unique<Db>(program / route.file);
        db->run(
            read_file(fs::path(BRIDGE_LOCAL_SCHEMA_DIR) / (std::string(route.schema) + ".sql")));
        db->run("PRAGMA journal_mode=WAL; PRAGMA synchronous=OFF;");
      }
    }
    for (auto& [file, db] : by_file) dbs[file] = std::move(db);
    bridge::platform::Layout layout;
    layout.program_dir = program;
    layout.working_dir = root / "work";
    layout.environment =
        std::map<std::string, std::string>{{"TELVARA_BRIDGE_DATA_DIR", (root / "data").string()}};
    scoped.emplace(std::move(layout));
    bridge::local::register_local_sync_writes(tables);
    for (std::size_t i = 0; i < kRoutes.size(); ++i) {
      if (tables.writes().at(i).endpoint != kRoutes[i].endpoint) fail("route table order changed");
    }
  }
  ~Fixture() {
    scoped.reset();
    dbs.clear();
    std::error_code ec;
    fs::remove_all(root, ec);
  }

  fs::path root;
  std::map<std::string, std::unique_ptr<Db>> dbs;
  std::optional<bridge::platform::ScopedLayout> scoped;
  bridge::RouteTables tables;
  bridge::ClientSettings settings;
  bridge::sql::SqlAccess sql{settings};
  bridge::BridgeContext context{settings, sql};
};

// The distinct negative ids of a batch, or nullopt when building its rows
// must fail.
std::optional<std::set<std::int64_t>> local_ids(const Json& payload) {
  std::set<std::int64_t> ids;
  if (!payload.is_array()) return std::nullopt;
  for (const Json& record : payload) {
    if (!record.is_object()) return std::nullopt;
    try {
      ids.insert(bridge::local::_sync_local_id(bridge::member(record, "id")));
    } catch (const bridge::BridgeError&) {
      return std::nullopt;
    }
  }
  return ids;
}

void check_built_rows(const Json& payload) {
  const auto& mapping = bridge::local::transit_dossiers_mapping();
  std::vector<std::vector<Json>> rows;
  try {
    rows = bridge::local::build_sync_rows(mapping, payload);
  } catch (const bridge::BridgeError&) {
    return;
  }
  if (rows.size() != payload.size()) fail("one row per record expected");
  for (const auto& row : rows) {
    if (row.size() != mapping.target().columns.size()) fail("row width differs from the columns");
    if (!row.front().is_number_integer() || row.front().get<std::int64_t>() >= 0) {
      fail("row id is not negative");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Fixture fixture;
  if (size == 0) return 0;
  const std::size_t index = (data[0] + 7 * 40 - '0') % kRoutes.size();
  const Route& route = kRoutes[index];
  Json payload;
  try {
    payload = bridge::parse_bounded(bridge::fuzz::as_text(data + 1, size - 1));
  } catch (const Json::exception&) {
    return 0;
  }

  Db& db = *fixture.dbs.at(std::string(route.file));
  const std::string table(route.table);
  db.run("DELETE FROM " + table + "; INSERT INTO " + table + " (id" +
         (route.numbered.empty() ? "" : ", " + std::string(route.numbered)) + ") VALUES (1" +
         (route.numbered.empty() ? "" : ", 'VPS-1'") + ");");

  if (index == 0) check_built_rows(payload);
  const auto expected = local_ids(payload);
  Json result;
  bool refused = false;
  try {
    result =
        fixture.tables.writes()[index].handler(fixture.context, "POST", Json{{"payload", payload}});
  } catch (const bridge::BridgeError&) {
    refused = true;
  }

  const std::vector<std::int64_t> ids = db.ids(table);
  if (ids.empty() || ids.back() != 1) fail("the application's own row is gone");
  const bool empty_batch = !bridge::is_set(payload);
  if (refused || !bridge::is_set(result, "success") || empty_batch) {
    if (ids.size() != 1) fail("a refused batch left rows behind");
    if (!refused && !empty_batch && !bridge::member(result, "error").is_string()) {
      fail("a failed batch without its error");
    }
    return 0;
  }
  if (!expected) fail("a batch that cannot be built was written");
  if (result["synced"] != payload.size()) fail("synced count differs from the records sent");
  const std::set<std::int64_t> stored(ids.begin(), ids.end() - 1);
  if (!std::includes(expected->begin(), expected->end(), stored.begin(), stored.end()))
    fail("a row under an id the batch does not hold");
  if (!stored.count(bridge::local::_sync_local_id(bridge::member(payload.back(), "id"))))
    fail("the last record is not stored");
  // Dossiers and containers fill a unique number from a field of their own
  // ("" or "VPS-" when absent): records sharing one replace each other, as
  // INSERT OR REPLACE does. Elsewhere the unique numbers follow the ids.
  if (index > 1 && stored != *expected) fail("stored ids differ from the batch's negative ids");
  return 0;
}
