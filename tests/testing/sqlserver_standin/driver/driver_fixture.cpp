#include "tests/testing/sqlserver_standin/driver/driver_fixture.hpp"

#include "tests/support/temp_dir.hpp"

namespace standin::test {

const std::filesystem::path& shared_ini_folder() {
  static bridge::test::TempDir folder;
  return folder.path();
}

std::string DriverTest::make_database(const std::string& name,
                                      std::initializer_list<std::string> setup) {
  Connection master;
  EXPECT_TRUE(SQL_SUCCEEDED(master.connect(env_.connection_string("master"))))
      << master.diag().message;
  run(master, "CREATE DATABASE [" + name + "]");
  const std::string connection_string = env_.connection_string(name);
  if (setup.size() != 0) {
    Connection db;
    EXPECT_TRUE(SQL_SUCCEEDED(db.connect(connection_string))) << db.diag().message;
    for (const std::string& statement : setup) run(db, statement);
  }
  return connection_string;
}

}  // namespace standin::test
