#pragma once

#include "runtime/core/json.hpp"

#include <memory>
#include <string>

namespace bridge::sql::test {

// A fresh, empty database for one test and the config.json keys that reach
// it. On the stand-in by default; the real-server test program builds it on
// the SQL Server named by BRIDGE_TEST_SQLSERVER (an ODBC connection string)
// and drops it afterwards.
class TestServer {
 public:
  virtual ~TestServer() = default;

  // nullptr, with `skip_reason` set, when the target is not available.
  static std::unique_ptr<TestServer> create(std::string& skip_reason);

  // server, database, db_driver and the login of the database.
  virtual Json sql_settings() const = 0;
  // Fault injection and the settable clock exist only on the stand-in.
  virtual bool is_standin() const = 0;
};

}  // namespace bridge::sql::test
