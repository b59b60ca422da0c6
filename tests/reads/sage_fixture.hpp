#pragma once

// A Sage database on the stand-in, the client settings that reach it and the
// Sage read routes: tests call endpoints the way the dispatcher does.

#include "reads/document_reads.hpp"
#include "reads/reference_data.hpp"
#include "runtime/config/bridge_settings.hpp"
#include "runtime/config/client_settings.hpp"
#include "runtime/core/json.hpp"
#include "runtime/core/log.hpp"
#include "runtime/dispatch/handler.hpp"
#include "runtime/sql/sql_access.hpp"
#include "testing/sage_db/sage_db.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace bridge::test {

inline RouteTables sage_read_routes() {
  RouteTables tables;
  reads::register_reference_data_reads(tables);
  reads::register_document_reads(tables);
  return tables;
}

class SageFixture {
 public:
  explicit SageFixture(standin::SageDbOptions options = {})
      : db(std::move(options)),
        settings(make_client_settings(Json(db.config()), "config.json")),
        sql(settings),
        routes(sage_read_routes()) {
    log::set_stderr_enabled(false);
  }
  ~SageFixture() { log::set_stderr_enabled(true); }
  SageFixture(const SageFixture&) = delete;
  SageFixture& operator=(const SageFixture&) = delete;

  // Runs the read route `endpoint` with `params`; rethrows the handler's error.
  Json read(std::string_view endpoint, const Json& params = Json::object()) const {
    return route(endpoint).handler(BridgeContext{settings, sql}, params);
  }

  std::int64_t count_documents(const Json& params) const {
    return route("sage/documents").count(BridgeContext{settings, sql}, params);
  }

  const ReadRoute& route(std::string_view endpoint) const {
    for (const ReadRoute& route : routes.reads()) {
      if (route.endpoint == endpoint) return route;
    }
    throw std::logic_error("route absente: " + std::string(endpoint));
  }

  // The values of `key` in `rows`, in order.
  static std::vector<Json> column(const Json& rows, std::string_view key) {
    std::vector<Json> values;
    for (const Json& row : rows) values.push_back(row.at(std::string(key)));
    return values;
  }

  // Runs a batch of statements (inserts of a test's rows).
  void exec(std::initializer_list<std::string_view> statements) const {
    for (std::string_view statement : statements) db.execute(statement);
  }

  standin::SageTestDatabase db;
  ClientSettings settings;
  sql::SqlAccess sql;
  RouteTables routes;
};

// A schema without demo rows: each test inserts what it shows.
inline standin::SageDbOptions empty_sage() {
  standin::SageDbOptions options;
  options.demo_data = false;
  return options;
}

}  // namespace bridge::test
