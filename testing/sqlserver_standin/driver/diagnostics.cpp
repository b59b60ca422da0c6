#include "testing/sqlserver_standin/driver/diagnostics.hpp"

namespace standin::odbc {

DriverError server_error(std::string sqlstate, int native, const std::string& text) {
  return {std::move(sqlstate), native, kServerPrefix + text};
}

DriverError driver_error(std::string sqlstate, const std::string& text) {
  return {std::move(sqlstate), 0, kDriverPrefix + text};
}

}  // namespace standin::odbc
