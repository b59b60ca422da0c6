#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bridge::sql {

// Microsoft's SQL Server drivers, most recent first.
inline constexpr std::array<std::string_view, 5> kPreferredDrivers = {
    "ODBC Driver 18 for SQL Server", "ODBC Driver 17 for SQL Server",
    "ODBC Driver 13 for SQL Server", "SQL Server Native Client 11.0", "SQL Server"};

// The driver to connect with, among `installed`: `preferred` when it is an
// installed SQL Server driver, else the first installed of kPreferredDrivers,
// else `configured` (with a warning). Logs the SQL Server drivers seen.
std::string choose_driver(const std::vector<std::string>& installed,
                          const std::optional<std::string>& preferred,
                          const std::string& configured);

}  // namespace bridge::sql
