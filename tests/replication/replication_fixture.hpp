#pragma once

// Two stand-in servers for one test: SAGESRV holding the Sage database SAGE,
// and REPLSRV where the replica goes, with the client settings that name them.

#include "replication/replicator.hpp"
#include "runtime/config/bridge_settings.hpp"
#include "runtime/core/log.hpp"
#include "testing/sage_db/odbc_connection.hpp"
#include "testing/sqlserver_standin/driver/odbc_env.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace bridge::replication::test {

inline constexpr const char* kSource = "SAGESRV";
inline constexpr const char* kTarget = "REPLSRV";

class ReplicationTest : public ::testing::Test {
 protected:
  ReplicationTest() : env_(ini_folder().path(), standin::OdbcTestEnv::all_driver_names(), kSource) {
    env_.add_server(kTarget);
    env_.create_database("SAGE");
    sink_ = log::add_sink([this](log::Level, std::string_view line) {
      std::lock_guard lock(log_mutex_);
      log_.emplace_back(line);
    });
  }
  ~ReplicationTest() override { log::remove_sink(sink_); }

  // config.json: the primary on SAGESRV, the replica SAGE_REPLICA on REPLSRV,
  // `replication` merged over those defaults.
  ClientSettings settings(const Json& replication = Json::object(),
                          const Json& top = Json::object()) const {
    Json config = {{"server", kSource}, {"database", "SAGE"}};
    Json repl = {
        {"enabled", true}, {"target_server", kTarget}, {"target_database", "SAGE_REPLICA"}};
    repl.update(replication);
    config["replication"] = repl;
    config.update(top);
    return make_client_settings(config, "config.json");
  }

  std::string connection_string(const std::string& server, const std::string& database) const {
    return "DRIVER={" + env_.driver_names().front() + "};SERVER=" + server +
           ";DATABASE=" + database + ";Trusted_Connection=yes;";
  }
  std::unique_ptr<standin::TestOdbcConnection> source() const {
    return std::make_unique<standin::TestOdbcConnection>(connection_string(kSource, "SAGE"));
  }
  std::unique_ptr<standin::TestOdbcConnection> replica() const {
    return std::make_unique<standin::TestOdbcConnection>(
        connection_string(kTarget, "SAGE_REPLICA"));
  }

  std::vector<std::string> log_lines() const {
    std::lock_guard lock(log_mutex_);
    return log_;
  }
  bool logged(const std::string& text) const {
    for (const auto& line : log_lines())
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

  // The driver manager keeps the first ODBCSYSINI of the process.
  static const bridge::test::TempDir& ini_folder() {
    static const bridge::test::TempDir folder;
    return folder;
  }

  standin::OdbcTestEnv env_;

 private:
  int sink_ = 0;
  mutable std::mutex log_mutex_;
  std::vector<std::string> log_;
};

// Rows of a query as text, for comparing a source table with its replica.
inline std::vector<standin::TextRow> rows(standin::TestOdbcConnection& c, const std::string& sql) {
  return c.query(sql);
}

}  // namespace bridge::replication::test
