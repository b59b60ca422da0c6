// make-sage-demo: creates the demo's Sage database on the SQL Server
// stand-in and keeps it (unlike SageTestDatabase, which removes its database):
//
//   make-sage-demo <data-dir> <server> <database>
//
// The caller registers the stand-in driver with unixODBC (ODBCSYSINI pointing
// at an odbcinst.ini) and, if it wants, pins SQLSERVER_STANDIN_NOW. The program
// points SQLSERVER_STANDIN_DATA at <data-dir>, creates the server folder, runs
// CREATE DATABASE through master, then the schema script and the demo data,
// through the same ODBC calls as the tests.

#include <fmt/format.h>

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>

#include "testing/sage_db/odbc_connection.hpp"
#include "testing/sage_db/sql_script.hpp"
#include "testing/sqlserver_standin/driver/odbc_env.hpp"

namespace fs = std::filesystem;

namespace {

// The folder the stand-in maps a server name to (same rule as the driver).
std::string server_folder(std::string server) {
  for (char& c : server) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '.' || c == '_' || c == '-';
    if (!plain) c = '_';
  }
  return server;
}

std::string connection_string(const std::string& server, const std::string& database) {
  return fmt::format("DRIVER={{{}}};SERVER={};DATABASE={};Trusted_Connection=yes;",
                     standin::OdbcTestEnv::all_driver_names().front(), server, database);
}

// Runs a script on one connection; with `one_transaction` its statements
// commit together, so hundreds of inserts cost one commit.
void run_script(const std::string& connection, const fs::path& path, bool one_transaction) {
  const auto statements = standin::read_script(path);
  standin::TestOdbcConnection conn(connection);
  if (one_transaction) conn.set_autocommit(false);
  for (size_t i = 0; i < statements.size(); ++i) {
    try {
      conn.execute(statements[i]);
    } catch (const standin::OdbcError& e) {
      const auto head = statements[i].substr(0, statements[i].find('\n'));
      throw std::runtime_error(fmt::format("{} (instruction {} de {}: {})", e.what(), i + 1,
                                           path.filename().string(), head));
    }
  }
  if (one_transaction) conn.commit();
  fmt::print("   {}: {} instructions\n", path.filename().string(), statements.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    fmt::print(stderr, "usage: make-sage-demo <dossier-données> <serveur> <base>\n");
    return 2;
  }
  const fs::path data_dir = fs::absolute(argv[1]);
  const std::string server = argv[2];
  const std::string database = argv[3];
  try {
    if (!std::getenv("ODBCSYSINI")) {
      throw std::runtime_error("ODBCSYSINI n'est pas défini: le pilote stand-in n'est pas déclaré");
    }
    const fs::path server_dir = data_dir / server_folder(server);
    const fs::path file = server_dir / (database + ".sqlite");
    fs::create_directories(server_dir);
    // A second run starts from scratch rather than failing on the existing database.
    fs::remove(file);
    setenv("SQLSERVER_STANDIN_DATA", data_dir.c_str(), 1);

    {
      standin::TestOdbcConnection master(connection_string(server, "master"));
      master.execute(fmt::format("CREATE DATABASE [{}]", database));
    }
    const std::string connection = connection_string(server, database);
    run_script(connection, SAGE_SCHEMA_SQL, false);
    run_script(connection, SAGE_DEMO_DATA_SQL, true);
    fmt::print("   Base {} créée sur le serveur {}: {}\n", database, server, file.string());
    return 0;
  } catch (const std::exception& e) {
    fmt::print(stderr, "make-sage-demo: {}\n", e.what());
    return 1;
  }
}
