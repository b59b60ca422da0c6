#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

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

// SQL Server errors raised inside SQLite (by the registered functions, or as
// the name of a failing CHECK constraint) travel as SQLite error texts holding
// this tag; decode_function_error turns them back.
inline constexpr std::string_view kEncodedErrorTag = "SQLSERVER|";

inline std::string encode_error(const SqlServerError& e) {
  return std::string(kEncodedErrorTag) + std::to_string(e.native()) + "|" + e.sqlstate() + "|" +
         e.what();
}

}  // namespace standin
