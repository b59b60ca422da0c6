#pragma once

#include <string>
#include <vector>

namespace standin::odbc {

// Prefix Microsoft's driver puts before every message the server sends.
inline constexpr const char* kServerPrefix =
    "[Microsoft][ODBC Driver 18 for SQL Server][SQL Server]";
// Prefix of messages raised by the driver itself (login, ODBC usage errors).
inline constexpr const char* kDriverPrefix = "[Microsoft][ODBC Driver 18 for SQL Server]";

struct DiagRecord {
  std::string sqlstate;
  int native = 0;
  std::string message;  // full text, prefix included
};

// The diagnostic area of one handle: cleared by every new call on the handle.
class Diagnostics {
 public:
  void clear() { records_.clear(); }
  void add(std::string sqlstate, int native, std::string message) {
    records_.push_back({std::move(sqlstate), native, std::move(message)});
  }
  const std::vector<DiagRecord>& records() const { return records_; }

 private:
  std::vector<DiagRecord> records_;
};

// An error on its way to a handle's diagnostics; thrown inside the driver,
// caught at the entry point.
struct DriverError {
  std::string sqlstate;
  int native;
  std::string message;  // full text, prefix included
};

DriverError server_error(std::string sqlstate, int native, const std::string& text);
DriverError driver_error(std::string sqlstate, const std::string& text);

}  // namespace standin::odbc
