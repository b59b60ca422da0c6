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

#include "testing/sage_db/sage_db.hpp"
#include "testing/sqlserver_standin/driver/server_folder.hpp"

namespace fs = std::filesystem;

namespace {

std::string connection_string(const std::string& server, const std::string& database) {
  return fmt::format("DRIVER={{{}}};SERVER={};DATABASE={};Trusted_Connection=yes;",
                     standin::OdbcTestEnv::all_driver_names().front(), server, database);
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
    const fs::path server_dir = data_dir / standin::odbc::server_folder_name(server);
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
    const auto load = [&](const fs::path& script, bool one_transaction) {
      fmt::print("   {}: {} instructions\n", script.filename().string(),
                 standin::run_script(connection, script, one_transaction));
    };
    load(SAGE_SCHEMA_SQL, false);
    load(SAGE_DEMO_DATA_SQL, true);
    fmt::print("   Base {} créée sur le serveur {}: {}\n", database, server, file.string());
    return 0;
  } catch (const std::exception& e) {
    fmt::print(stderr, "make-sage-demo: {}\n", e.what());
    return 1;
  }
}
