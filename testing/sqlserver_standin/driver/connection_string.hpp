#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace standin::odbc {

// Keys of an ODBC connection string, lower-cased, mapped to their values.
class ConnectionString {
 public:
  // Parses `KEY=value;...` where a value may be braced: `{a;b}}c}` is `a;b}c`.
  // Throws DriverError (08001) on an unterminated brace.
  static ConnectionString parse(std::string_view text);

  std::optional<std::string> get(std::string_view key) const;
  // yes/true/1 (any case) are true; absent gives `fallback`.
  bool flag(std::string_view key, bool fallback) const;

 private:
  std::map<std::string, std::string> values_;
};

}  // namespace standin::odbc
