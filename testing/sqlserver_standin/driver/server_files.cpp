#include "testing/sqlserver_standin/driver/server_files.hpp"

#include <algorithm>
#include <cstdlib>

#include "testing/sqlserver_standin/driver/diagnostics.hpp"
#include "testing/sqlserver_standin/driver/server_folder.hpp"

namespace standin::odbc {

namespace {

DriverError cannot_reach_server() {
  return {"08001", 53,
          std::string(kDriverPrefix) +
              "Named Pipes Provider: Could not open a connection to SQL Server [53]. "};
}

}  // namespace

bool is_safe_database_name(std::string_view database) {
  return !database.empty() && database.front() != '.' &&
         database.find_first_of("/\\:") == std::string_view::npos &&
         database.find('\0') == std::string_view::npos;
}

ServerFiles ServerFiles::open(std::string_view server) {
  const char* root = std::getenv("SQLSERVER_STANDIN_DATA");
  std::string name = server == "." ? std::string("localhost") : server_folder_name(server);
  if (root == nullptr || *root == '\0' || name.empty() || name == "." || name == "..")
    throw cannot_reach_server();
  ServerFiles files;
  files.folder_ = std::filesystem::path(root) / name;
  std::error_code ec;
  if (!std::filesystem::is_directory(files.folder_, ec)) throw cannot_reach_server();
  return files;
}

std::string ServerFiles::server_name() const {
  std::error_code ec;
  const auto real = std::filesystem::canonical(folder_, ec);
  return (ec ? folder_ : real).filename().string();
}

std::filesystem::path ServerFiles::database_path(std::string_view database) const {
  return folder_ / (std::string(database) + ".sqlite");
}

std::vector<std::string> ServerFiles::databases() const {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder_, ec)) {
    if (entry.path().extension() == ".sqlite") names.push_back(entry.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace standin::odbc
