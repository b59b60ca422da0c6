#include "tests/testing/sqlserver_standin/driver/driver_fixture.hpp"

#include "tests/support/temp_dir.hpp"

namespace standin::test {

const std::filesystem::path& shared_ini_folder() {
  static bridge::test::TempDir folder;
  return folder.path();
}

std::string DriverTest::make_database(const std::string& name) {
  Connection master;
  EXPECT_TRUE(SQL_SUCCEEDED(master.connect(env_.connection_string("master"))))
      << master.diag().message;
  run(master, "CREATE DATABASE [" + name + "]");
  return env_.connection_string(name);
}

}  // namespace standin::test
