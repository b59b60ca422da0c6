#pragma once

#include <stdexcept>
#include <string>

namespace standin {

// A refusal with SQL Server's own SQLSTATE, native error number and text.
class SqlServerError : public std::runtime_error {
 public:
  SqlServerError(std::string sqlstate, int native, const std::string& message)
      : std::runtime_error(message), sqlstate_(std::move(sqlstate)), native_(native) {}
  const std::string& sqlstate() const { return sqlstate_; }
  int native() const { return native_; }

 private:
  std::string sqlstate_;
  int native_;
};

}  // namespace standin
