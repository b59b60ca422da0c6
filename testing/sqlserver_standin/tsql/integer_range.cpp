#include "testing/sqlserver_standin/tsql/integer_range.hpp"

#include <fmt/format.h>

#include "testing/sqlserver_standin/tsql/sql_server_error.hpp"
#include "testing/sqlserver_standin/tsql/tokenizer.hpp"

namespace standin {

namespace {

std::string quoted(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

}  // namespace

std::string integer_range_check(std::string_view column, std::string_view declared) {
  struct Range {
    const char* type;
    const char* name;  // as SQL Server's message spells it
    const char* low;
    const char* high;
  };
  static const Range ranges[] = {
      {"TINYINT", "tinyint", "0", "255"},
      {"SMALLINT", "smallint", "-32768", "32767"},
      {"INT", "int", "-2147483648", "2147483647"},
      {"INTEGER", "int", "-2147483648", "2147483647"},
      {"BIGINT", "bigint", "-9223372036854775808", "9223372036854775807"},
  };
  for (const Range& r : ranges) {
    if (!iequals(declared, r.type)) continue;
    const SqlServerError overflow(
        "22003", 8115,
        fmt::format("Arithmetic overflow error converting expression to data type {}.", r.name));
    // Text that is not a number stays text under the column's affinity; a
    // number beyond 64 bits is stored as REAL.
    std::string c = quoted(column);
    return fmt::format(
        " CONSTRAINT {} CHECK (typeof({}) NOT IN ('integer', 'real') OR {} BETWEEN {} AND {})",
        quoted(encode_error(overflow)), c, c, r.low, r.high);
  }
  return {};
}

}  // namespace standin
