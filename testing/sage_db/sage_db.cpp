#include "testing/sage_db/sage_db.hpp"

#include <fmt/format.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <system_error>

#include "testing/sage_db/sql_script.hpp"

namespace standin {

namespace {

// unixODBC keeps the ODBCSYSINI it saw first for the whole process, so every
// fixture of a process shares one folder; databases get names of their own.
class ProcessFolder {
 public:
  ProcessFolder()
      : path_(std::filesystem::temp_directory_path() / fmt::format("sage_db_{}", getpid())) {
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ProcessFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

const std::filesystem::path& process_folder() {
  static ProcessFolder folder;
  return folder.path();
}

std::string unique_database_name() {
  static std::atomic<int> counter{0};
  return fmt::format("SAGE_TEST_{}", ++counter);
}

std::optional<std::string> read_env(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::optional<std::string>(value) : std::nullopt;
}

}  // namespace

SageTestDatabase::ClockPin::ClockPin(const std::optional<std::string>& clock) {
  if (!clock) return;
  previous_ = read_env("SQLSERVER_STANDIN_NOW");
  setenv("SQLSERVER_STANDIN_NOW", clock->c_str(), 1);
  set_ = true;
}

SageTestDatabase::ClockPin::~ClockPin() {
  if (!set_) return;
  if (previous_) {
    setenv("SQLSERVER_STANDIN_NOW", previous_->c_str(), 1);
  } else {
    unsetenv("SQLSERVER_STANDIN_NOW");
  }
}

SageTestDatabase::SageTestDatabase(SageDbOptions options)
    : clock_(options.clock),
      env_(std::make_unique<OdbcTestEnv>(process_folder(), options.driver_names)),
      database_(options.database.empty() ? unique_database_name() : options.database) {
  {
    TestOdbcConnection master(env_->connection_string("master"));
    master.execute(fmt::format("CREATE DATABASE [{}]", database_));
  }
  run_script(SAGE_SCHEMA_SQL, false);
  // One transaction: hundreds of inserts then cost one commit.
  if (options.demo_data) run_script(SAGE_DEMO_DATA_SQL, true);
}

SageTestDatabase::~SageTestDatabase() {
  std::error_code ignored;
  std::filesystem::remove(env_->server_dir(server()) / (database_ + ".sqlite"), ignored);
}

std::string SageTestDatabase::connection_string() const {
  return env_->connection_string(database_);
}

nlohmann::ordered_json SageTestDatabase::config() const {
  return {{"server", server()},
          {"database", database_},
          {"db_driver", driver()},
          {"trusted_connection", true}};
}

std::unique_ptr<TestOdbcConnection> SageTestDatabase::connect() const {
  return std::make_unique<TestOdbcConnection>(connection_string());
}

long long SageTestDatabase::execute(std::string_view sql) const { return connect()->execute(sql); }

std::vector<TextRow> SageTestDatabase::query(std::string_view sql) const {
  return connect()->query(sql);
}

long long SageTestDatabase::scalar(std::string_view sql) const {
  auto rows = query(sql);
  if (rows.empty() || rows.front().empty() || !rows.front().front()) {
    throw std::runtime_error(fmt::format("Aucune valeur pour: {}", sql));
  }
  return std::stoll(*rows.front().front());
}

size_t run_script(const std::string& connection_string, const std::filesystem::path& path,
                  bool one_transaction) {
  const auto statements = read_script(path);
  TestOdbcConnection conn(connection_string);
  if (one_transaction) conn.set_autocommit(false);
  for (size_t i = 0; i < statements.size(); ++i) {
    try {
      conn.execute(statements[i]);
    } catch (const OdbcError& e) {
      // Keep the server's diagnostic and say which statement of which script failed.
      auto head = statements[i].substr(0, statements[i].find('\n'));
      throw OdbcError(e.sqlstate(), e.native(),
                      fmt::format("{} (instruction {} de {}: {})", e.what(), i + 1,
                                  path.filename().string(), head));
    }
  }
  if (one_transaction) conn.commit();
  return statements.size();
}

void SageTestDatabase::run_script(const std::filesystem::path& path, bool one_transaction) const {
  standin::run_script(connection_string(), path, one_transaction);
}

}  // namespace standin
