#include "testing/sqlserver_standin/driver/odbc_env.hpp"
#include "tests/runtime/sql/test_server.hpp"
#include "tests/support/temp_dir.hpp"

namespace bridge::sql::test {

namespace {

class StandinServer : public TestServer {
 public:
  // The driver manager keeps the first ODBCSYSINI of the process: one ini
  // folder for every test of this program.
  StandinServer() : env_(ini_folder().path()) { env_.create_database(kDatabase); }

  Json sql_settings() const override {
    return {{"server", env_.server()}, {"database", kDatabase}, {"trusted_connection", true}};
  }
  bool is_standin() const override { return true; }

 private:
  static constexpr const char* kDatabase = "BRIDGE_TEST";

  static const bridge::test::TempDir& ini_folder() {
    static const bridge::test::TempDir folder;
    return folder;
  }

  standin::OdbcTestEnv env_;
};

}  // namespace

std::unique_ptr<TestServer> TestServer::create(std::string&) {
  return std::make_unique<StandinServer>();
}

}  // namespace bridge::sql::test
