#include "testing/sqlserver_standin/driver/odbc_env.hpp"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "testing/sqlserver_standin/driver/server_folder.hpp"

namespace standin {

namespace {

std::optional<std::string> read_env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::optional<std::string>(v) : std::nullopt;
}

void restore_env(const char* name, const std::optional<std::string>& value) {
  if (value) {
    setenv(name, value->c_str(), 1);
  } else {
    unsetenv(name);
  }
}

// A fresh data directory per environment, so tests of one process that share
// the ini folder never see each other's databases or fault plans.
std::filesystem::path next_data_dir(const std::filesystem::path& folder) {
  static int counter = 0;
  auto dir = folder / ("data-" + std::to_string(++counter));
  std::filesystem::remove_all(dir);
  return dir;
}

}  // namespace

const std::vector<std::string>& OdbcTestEnv::all_driver_names() {
  static const std::vector<std::string> names = {"ODBC Driver 18 for SQL Server",
                                                 "ODBC Driver 17 for SQL Server", "SQL Server"};
  return names;
}

OdbcTestEnv::OdbcTestEnv(std::filesystem::path folder, std::vector<std::string> driver_names,
                         std::string server)
    : folder_(std::move(folder)),
      data_dir_(next_data_dir(folder_)),
      driver_names_(std::move(driver_names)),
      server_(std::move(server)),
      previous_sysini_(read_env("ODBCSYSINI")),
      previous_data_(read_env("SQLSERVER_STANDIN_DATA")) {
  std::filesystem::create_directories(data_dir_);
  std::ofstream ini(folder_ / "odbcinst.ini", std::ios::trunc);
  for (const auto& name : driver_names_) {
    ini << '[' << name << "]\n"
        << "Description=SQL Server stand-in over SQLite (tests)\n"
        << "Driver=" << STANDIN_DRIVER_PATH << "\n"
        << "UsageCount=1\n\n";
  }
  if (!ini) throw std::runtime_error("odbcinst.ini impossible à écrire dans " + folder_.string());
  ini.close();
  std::ofstream(folder_ / "odbc.ini", std::ios::app).close();
  setenv("ODBCSYSINI", folder_.c_str(), 1);
  setenv("SQLSERVER_STANDIN_DATA", data_dir_.c_str(), 1);
  add_server(server_);
}

OdbcTestEnv::~OdbcTestEnv() {
  restore_env("ODBCSYSINI", previous_sysini_);
  restore_env("SQLSERVER_STANDIN_DATA", previous_data_);
}

std::filesystem::path OdbcTestEnv::server_dir(const std::string& server) const {
  return data_dir_ / odbc::server_folder_name(server);
}

std::filesystem::path OdbcTestEnv::add_server(const std::string& server) const {
  auto dir = server_dir(server);
  std::filesystem::create_directories(dir);
  return dir;
}

std::filesystem::path OdbcTestEnv::create_database(const std::string& database) const {
  auto path = server_dir(server_) / (database + ".sqlite");
  std::ofstream(path, std::ios::app).close();
  return path;
}

std::string OdbcTestEnv::connection_string(const std::string& database) const {
  std::string driver = driver_names_.empty() ? all_driver_names().front() : driver_names_.front();
  return "DRIVER={" + driver + "};SERVER=" + server_ + ";DATABASE=" + database +
         ";Trusted_Connection=yes;";
}

}  // namespace standin
