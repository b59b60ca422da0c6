#include "runtime/sql/driver_choice.hpp"

#include "runtime/core/log.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace bridge::sql {

std::string choose_driver(const std::vector<std::string>& installed,
                          const std::optional<std::string>& preferred,
                          const std::string& configured) {
  std::vector<std::string> sql_server;
  std::copy_if(
      installed.begin(), installed.end(), std::back_inserter(sql_server),
      [](const std::string& name) { return name.find("SQL Server") != std::string::npos; });
  log::info("Pilotes SQL Server disponibles: {}", fmt::join(sql_server, ", "));

  std::vector<std::string> candidates;
  if (preferred) candidates.push_back(*preferred);
  candidates.insert(candidates.end(), kPreferredDrivers.begin(), kPreferredDrivers.end());
  for (const auto& candidate : candidates) {
    if (std::find(sql_server.begin(), sql_server.end(), candidate) != sql_server.end()) {
      log::success("✅ Pilote sélectionné: {}", candidate);
      return candidate;
    }
  }
  log::warning("⚠️ Pilote non trouvé dans la liste, utilisation config: {}", configured);
  return configured;
}

}  // namespace bridge::sql
