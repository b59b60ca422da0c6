#pragma once

// A Sage 100 database for one test: the stand-in driver registered with
// unixODBC, a database created through master, the schema script run and,
// unless asked otherwise, the demo data loaded, all through real ODBC calls.

#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "testing/sage_db/odbc_connection.hpp"
#include "testing/sqlserver_standin/driver/odbc_env.hpp"

namespace standin {

// The date the demo data is written around; the default clock is this day, mid-afternoon.
inline constexpr std::string_view kSageReferenceDate = "2026-06-15";
inline constexpr std::string_view kSageReferenceNow = "2026-06-15 14:30:00";

struct SageDbOptions {
  std::string database{};  // empty: a name unique in the process
  bool demo_data = true;
  // GETDATE() of the stand-in while the database lives (SQLSERVER_STANDIN_NOW);
  // nullopt leaves the variable as it is.
  std::optional<std::string> clock = std::string(kSageReferenceNow);
  std::vector<std::string> driver_names = OdbcTestEnv::all_driver_names();
};

// Runs a script's statements on one connection; with `one_transaction` they
// commit together (a failure rolls everything back and names the statement).
// Returns the number of statements run.
size_t run_script(const std::string& connection_string, const std::filesystem::path& path,
                  bool one_transaction);

class SageTestDatabase {
 public:
  explicit SageTestDatabase(SageDbOptions options = {});
  ~SageTestDatabase();
  SageTestDatabase(const SageTestDatabase&) = delete;
  SageTestDatabase& operator=(const SageTestDatabase&) = delete;

  const std::string& server() const { return env_->server(); }
  const std::string& database() const { return database_; }
  // The first registered driver name, as the bridge would find it.
  const std::string& driver() const { return env_->driver_names().front(); }
  const OdbcTestEnv& env() const { return *env_; }

  std::string connection_string() const;
  // The connection keys of the bridge's config.json for this database.
  nlohmann::ordered_json config() const;

  // A fresh connection to the database (auto-commit on).
  std::unique_ptr<TestOdbcConnection> connect() const;
  long long execute(std::string_view sql) const;
  std::vector<TextRow> query(std::string_view sql) const;
  // The first column of the first row as an integer (a COUNT, a SUM of integers).
  long long scalar(std::string_view sql) const;

  // The free run_script on this database.
  void run_script(const std::filesystem::path& path, bool one_transaction) const;

 private:
  // Sets SQLSERVER_STANDIN_NOW for the fixture's life and puts it back after.
  class ClockPin {
   public:
    explicit ClockPin(const std::optional<std::string>& clock);
    ~ClockPin();
    ClockPin(const ClockPin&) = delete;
    ClockPin& operator=(const ClockPin&) = delete;

   private:
    bool set_ = false;
    std::optional<std::string> previous_;
  };

  ClockPin clock_;
  std::unique_ptr<OdbcTestEnv> env_;
  std::string database_;
};

}  // namespace standin
