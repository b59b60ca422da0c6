#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace standin::odbc {

// Where the databases of one server live: $SQLSERVER_STANDIN_DATA/<server>/<db>.sqlite.
class ServerFiles {
 public:
  // Throws DriverError 08001/53 when the data directory or the server folder is
  // missing. "." (the local default instance) is the folder "localhost".
  static ServerFiles open(std::string_view server);

  const std::filesystem::path& folder() const { return folder_; }
  // @@SERVERNAME: the name of the folder itself, so an alias (a link to the
  // folder of another name, as "127.0.0.1" may name "SRV") reports the server
  // it leads to.
  std::string server_name() const;
  std::filesystem::path database_path(std::string_view database) const;
  // Names of the databases present, sorted, master excluded.
  std::vector<std::string> databases() const;

 private:
  std::filesystem::path folder_;
};

// A database name that stays inside the server folder (no separator, no leading dot).
bool is_safe_database_name(std::string_view database);

}  // namespace standin::odbc
