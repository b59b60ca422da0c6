#include "runtime/config/bridge_settings.hpp"
#include "runtime/core/log.hpp"
#include "runtime/platform/platform.hpp"
#include "runtime/sql/odbc.hpp"
#include "runtime/sql/table_names.hpp"
#include "shell/desktop/wizard_logic.hpp"
#include "shell/desktop/wizard_services.hpp"

#include <fmt/format.h>

#include <fstream>
#include <sstream>

namespace bridge::desktop {

namespace {

constexpr int kLoginTimeoutSeconds = 5;

std::string read_script(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw BridgeError("Script illisible: " + platform::path_to_utf8(path));
  std::stringstream buffer;
  buffer << in.rdbuf();
  std::string text = buffer.str();
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
  // Windows line ends become line feeds, so batches split the same everywhere.
  std::string normalised;
  normalised.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      normalised.push_back('\n');
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      normalised.push_back(text[i]);
    }
  }
  return normalised;
}

}  // namespace

std::pair<bool, std::string> _test_odbc(const Json& sql, std::string_view driver) {
  try {
    const std::string database = to_text(member(sql, "database"));
    auto connection = sql::Connection::open(odbc_connection_string(driver, sql, database, true),
                                            kLoginTimeoutSeconds, true);
    return {true, "Connexion réussie ✅"};
  } catch (const std::exception& e) {
    return {false, e.what()};
  }
}

std::pair<bool, std::string> _create_nuv_db(const Json& sql,
                                            const std::filesystem::path& script_dir) {
  const std::string database = to_text(member(sql, "database"));
  try {
    {
      auto master = sql::Connection::open(
          odbc_connection_string(kWizardDriver, sql, "master", false), kLoginTimeoutSeconds, true);
      const Json found =
          master.query("SELECT name FROM sys.databases WHERE name = ?", {sql::SqlParam(database)});
      if (found.empty()) master.execute("CREATE DATABASE " + sql::_quote_sql_name(database));
    }
    const auto script = script_dir / "nuv_db_create.sql";
    if (std::filesystem::is_regular_file(script)) {
      const auto batches = split_sql_script(read_script(script));
      auto target = sql::Connection::open(
          odbc_connection_string(kWizardDriver, sql, database, false), kLoginTimeoutSeconds, true);
      for (const auto& batch : batches) target.execute(batch);
      log::info("Script {} exécuté ({} lots)", platform::path_to_utf8(script), batches.size());
    }
    return {true, fmt::format("Base '{}' créée avec succès ✅", database)};
  } catch (const std::exception& e) {
    return {false, e.what()};
  }
}

Feedback prepare_database(const Json& sql, std::string_view mode,
                          const std::filesystem::path& script_dir) {
  const auto [ok, message] =
      mode == "bridge_nuv" ? _create_nuv_db(sql, script_dir) : _test_odbc(sql);
  return Feedback{message, std::string(ok ? kColourSuccess : kColourFailure), ok};
}

std::filesystem::path wizard_resource_dir() {
  const auto layout = platform::current_layout();
  return layout.packaged ? layout.resource_dir : layout.program_dir;
}

WizardOptions default_wizard_options() {
  return {ApiOptions{api_base_for(default_vps_url()), {}}, wizard_resource_dir()};
}

}  // namespace bridge::desktop
