#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace standin {

// Registers the stand-in driver with unixODBC for one test: writes
// `odbcinst.ini` into `folder`, points ODBCSYSINI at it, sets
// SQLSERVER_STANDIN_DATA to a fresh `folder`/data-<n> with one server folder in it, and
// puts both variables back as they were on destruction.
//
// unixODBC reads ODBCSYSINI once per process and keeps the path: every
// OdbcTestEnv of one process must therefore use the same folder (the file's
// content may change between them), which is why CTest runs each test in
// its own process.
class OdbcTestEnv {
 public:
  // The names the bridge looks for, in its order of preference.
  static const std::vector<std::string>& all_driver_names();

  explicit OdbcTestEnv(std::filesystem::path folder,
                       std::vector<std::string> driver_names = all_driver_names(),
                       std::string server = "localhost");
  ~OdbcTestEnv();
  OdbcTestEnv(const OdbcTestEnv&) = delete;
  OdbcTestEnv& operator=(const OdbcTestEnv&) = delete;

  const std::string& server() const { return server_; }
  const std::vector<std::string>& driver_names() const { return driver_names_; }
  const std::filesystem::path& data_dir() const { return data_dir_; }
  std::filesystem::path server_dir(const std::string& server) const;

  // Another server folder (instance names like `HOST\SAGE` are mapped as the driver maps them).
  std::filesystem::path add_server(const std::string& server) const;
  // An empty database file on `server()` (an empty file is an empty SQLite database).
  std::filesystem::path create_database(const std::string& database) const;

  // DRIVER={first registered name};SERVER=...;DATABASE=...;Trusted_Connection=yes;
  std::string connection_string(const std::string& database) const;

 private:
  std::filesystem::path folder_;
  std::filesystem::path data_dir_;
  std::vector<std::string> driver_names_;
  std::string server_;
  std::optional<std::string> previous_sysini_;
  std::optional<std::string> previous_data_;
};

}  // namespace standin
