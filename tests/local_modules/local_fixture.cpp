/*
 * Gives each test its own program layout in a temporary folder, plus helpers to write the
 * configuration, build SQLite files and send requests. SetUp must run before the helpers that
 * write beside the program, since it creates the folders and installs the layout that TearDown
 * removes. Databases are created and read here with the plain SQLite API, while dispatch() sends
 * one request through a dispatcher built for that call.
 */
#include "tests/local_modules/local_fixture.hpp"

#include "routes/all_routes.hpp"
#include "runtime/config/client_settings.hpp"
#include "runtime/core/log.hpp"
#include "runtime/dispatch/dispatcher.hpp"

#include <sqlite3.h>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_future.hpp>

#include <fstream>
#include <stdexcept>

namespace bridge::test {

namespace fs = std::filesystem;

void LocalModulesTest::SetUp() {
  fs::create_directories(base_dir());
  fs::create_directories(work_dir());
  platform::Layout layout;
  layout.program_dir = base_dir();
  layout.working_dir = work_dir();
  layout.environment = std::map<std::string, std::string>{
      {"TELVARA_BRIDGE_DATA_DIR", (tmp_.path() / "data").string()}};
  layout_ = std::make_unique<platform::ScopedLayout>(std::move(layout));
  // Log lines stay off stderr during the test; TearDown turns them on again.
  log::set_stderr_enabled(false);
}

void LocalModulesTest::TearDown() {
  log::set_stderr_enabled(true);
  layout_.reset();
}

void LocalModulesTest::write_bridge_config(const Json& config) const {
  // The stream is a temporary, so the file is flushed and closed at the end of this statement and
  // a request made next reads the full text. An earlier configuration is replaced, not merged.
  std::ofstream(base_dir() / "bridge_config.json", std::ios::binary) << config.dump(2);
}

void LocalModulesTest::run(const fs::path& db, const std::string& sql) {
  sqlite3* handle = nullptr;
  // sqlite3_open creates the file when it is absent, but not its folder. A handle may be returned
  // even on failure, hence the close in the error branch.
  if (sqlite3_open(db.string().c_str(), &handle) != SQLITE_OK) {
    sqlite3_close(handle);
    throw std::runtime_error("open " + db.string());
  }
  char* error = nullptr;
  const int rc = sqlite3_exec(handle, sql.c_str(), nullptr, nullptr, &error);
  // The message is copied before sqlite3_free releases it, and the throw waits until the handle is
  // closed.
  const std::string message = error != nullptr ? error : "";
  sqlite3_free(error);
  sqlite3_close(handle);
  if (rc != SQLITE_OK) throw std::runtime_error(message);
}

fs::path LocalModulesTest::create_db(const fs::path& path, const std::string& module,
                                     const std::string& sql) const {
  fs::create_directories(path.parent_path());
  const fs::path schema = fs::path(BRIDGE_LOCAL_SCHEMA_DIR) / (module + ".sql");
  if (!fs::is_regular_file(schema)) throw std::runtime_error("schéma introuvable: " + module);
  // Schema and seed rows run as one script, so an error in either one throws.
  run(path, read_file(schema) + sql);
  return path;
}

Json LocalModulesTest::query(const fs::path& db, const std::string& sql) {
  sqlite3* handle = nullptr;
  sqlite3_open_v2(db.string().c_str(), &handle, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(handle, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
    const std::string message = sqlite3_errmsg(handle);
    sqlite3_close(handle);
    throw std::runtime_error(message);
  }
  Json rows = Json::array();
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    Json row = Json::object();
    for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
      // Cells are keyed by column name, so of two result columns with the same name the last one
      // wins.
      Json& cell = row[sqlite3_column_name(stmt, i)];
      switch (sqlite3_column_type(stmt, i)) {
        case SQLITE_INTEGER:
          cell = static_cast<std::int64_t>(sqlite3_column_int64(stmt, i));
          break;
        case SQLITE_FLOAT:
          cell = sqlite3_column_double(stmt, i);
          break;
        case SQLITE_NULL:
          cell = nullptr;
          break;
        default:
          cell = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
      }
    }
    rows.push_back(std::move(row));
  }
  sqlite3_finalize(stmt);
  sqlite3_close(handle);
  return rows;
}

// The route tables and dispatcher are built anew for each call, so no dispatcher state passes from
// one request to the next. io.run() returns once the coroutine has finished, and get() then hands
// over its result or rethrows its exception.
Json LocalModulesTest::dispatch(const std::string& endpoint, Json params) {
  ClientSettings settings;
  boost::asio::thread_pool workers(1);
  Dispatcher dispatcher(build_route_tables(), settings, workers);
  boost::asio::io_context io;
  auto result =
      boost::asio::co_spawn(io,
                            dispatcher.handle_request(Json{{"type", "request"},
                                                           {"request_id", "t1"},
                                                           {"endpoint", endpoint},
                                                           {"params", std::move(params)}}),
                            boost::asio::use_future);
  io.run();
  workers.join();
  return result.get();
}

}  // namespace bridge::test
