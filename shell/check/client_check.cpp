/*
 * Runs the self-check and gives the process its exit code. run_check judges the two configuration
 * files first, then hands the platform target to check_platform and the loaded settings to
 * check_sql, each only when its own input is usable. The steps share one Report, whose failure
 * count decides the closing line and the result. A failure on one side does not stop the other, so
 * a single run can show problems with both the platform and SQL Server.
 */
#include "shell/check/client_check.hpp"

#include "runtime/config/bridge_paths.hpp"
#include "runtime/config/bridge_settings.hpp"
#include "runtime/core/values.hpp"
#include "runtime/platform/platform.hpp"
#include "runtime/sql/odbc.hpp"
#include "runtime/sql/sql_access.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace bridge::check {
namespace {

// What to do about a refused SQL Server login, by the server's error.
std::string login_hint(const sql::OdbcError& error) {
  // SQL Server's own error numbers are tested before the SQLSTATE because they are more precise:
  // 18456 is a refused login, 4060 a database that cannot be opened.
  if (error.has_native(18456)) {
    return "identifiant refusé: vérifiez username et password de config.json (ou "
           "trusted_connection pour l'authentification Windows)";
  }
  if (error.has_native(4060)) {
    return "base introuvable ou interdite à cet identifiant: vérifiez database dans config.json";
  }
  // ODBC's states for a connection that could not be made, a timeout and a broken link.
  if (error.sqlstate() == "08001" || error.sqlstate() == "HYT00" || error.sqlstate() == "08S01") {
    return "serveur injoignable: vérifiez server dans config.json (hôte\\instance ou hôte,port), "
           "que le service SQL Server tourne et que le pare-feu le laisse joindre";
  }
  // With an empty hint, Report::fail prints the verdict line alone.
  return {};
}

void check_sql(Report& report, const ClientSettings& settings) {
  const sql::SqlAccess access(settings);
  const Json cfg = access._get_bridge_source_sql_config();
  std::vector<std::string> installed;
  try {
    // Listing the drivers is also the test of the driver manager: an exception here means no later
    // SQL step could work.
    installed = sql::Environment().drivers();
  } catch (const std::exception& e) {
    report.fail(fmt::format("Gestionnaire ODBC indisponible: {}", e.what()),
                "installez le gestionnaire ODBC (unixODBC sous Linux)");
    return;
  }
  const Json& preferred = member(cfg, "db_driver");
  // An unset db_driver goes in as nullopt, which leaves the choice to SqlAccess. The name that
  // comes back is then looked up among the installed drivers by exact comparison, case included.
  const std::string driver = access._get_available_driver(
      is_set(preferred) ? std::optional(to_text(preferred)) : std::nullopt);
  if (std::find(installed.begin(), installed.end(), driver) == installed.end()) {
    report.fail(
        fmt::format("Pilote ODBC pour SQL Server introuvable (« {} » n'est pas installé)", driver),
        installed.empty()
            ? std::string("installez « ODBC Driver 18 for SQL Server » de Microsoft")
            : fmt::format("pilotes installés: {}; installez « ODBC Driver 18 for SQL Server » ou "
                          "nommez l'un d'eux dans db_driver de config.json",
                          fmt::join(installed, ", ")));
    return;
  }
  report.pass(fmt::format("Pilote ODBC pour SQL Server: {}", driver));

  sql::ConnectionString target;
  try {
    // Built here to learn the server and database for the verdict lines and to catch incomplete
    // settings; the connection below is opened by get_sql_connection. Only those two fields are
    // printed, not the whole string.
    target = access._build_connection_string(cfg);
  } catch (const std::exception& e) {
    report.fail(e.what(), "renseignez server et database dans config.json");
    return;
  }
  const std::string source = fmt::format("{} / {} (source {})", target.server, target.database,
                                         settings.bridge_source_mode);
  try {
    // Opening is the whole test: no query is run, and the connection ends with this block.
    const sql::Connection connection = access.get_sql_connection();
    report.pass("Connexion SQL Server acceptée: " + source);
  } catch (const sql::OdbcError& e) {
    // Caught ahead of the general handler because login_hint needs the native error and SQLSTATE.
    report.fail(fmt::format("Connexion SQL Server refusée: {}: {}", source, e.what()),
                login_hint(e));
  } catch (const std::exception& e) {
    report.fail(fmt::format("Connexion SQL Server refusée: {}: {}", source, e.what()));
  }
}

}  // namespace

int run_check(std::ostream& out, const BridgeConfigRead& bridge_config) {
  out << "Vérification du bridge, étape par étape\n";
  Report report(out);

  const std::string data_dir = platform::path_to_utf8(paths::get_bridge_data_dir());
  const bool bridge_config_usable = bridge_config.found_at && bridge_config.error.empty();
  if (!bridge_config.error.empty()) {
    report.fail(bridge_config.error, "corrigez le fichier: il doit contenir un objet JSON valide");
  } else if (!bridge_config.found_at) {
    // A missing file counts as a failure even though defaults exist, so the run returns 1 and the
    // platform steps are skipped.
    report.fail("bridge_config.json non trouvé (valeurs par défaut)",
                fmt::format("créez-le dans {} ou lancez l'assistant de configuration", data_dir));
  } else {
    report.pass("bridge_config.json trouvé: " + platform::path_to_utf8(*bridge_config.found_at));
  }

  // Stays empty when loading fails, which skips only the SQL Server steps.
  std::optional<ClientSettings> settings;
  try {
    settings = load_client_settings();
    report.pass("config.json trouvé: " + platform::path_to_utf8(settings->config_path));
  } catch (const std::exception& e) {
    report.fail(e.what(), fmt::format("placez config.json dans {} (l'assistant de configuration "
                                      "l'écrit)",
                                      data_dir));
  }

  const PlatformTarget& target = bridge_config.target;
  // The key is tested before the company, and only the first one missing is reported. Without
  // both, no connection is tried.
  if (bridge_config_usable) {
    if (target.api_key.empty()) {
      report.fail("API Key manquante. Vérifiez bridge_config.json",
                  "api_key est la clé du bridge donnée par la plateforme");
    } else if (target.company_id.empty()) {
      report.fail("company_id manquant. Vérifiez bridge_config.json");
    } else {
      report.pass(fmt::format("Identifiants: VPS {}, company_id {}, API Key configurée",
                              target.vps_url, target.company_id));
      check_platform(report, target);
    }
  }

  // Runs whatever the platform steps gave.
  if (settings) check_sql(report, *settings);

  if (report.failures() == 0) {
    out << "✅ Toutes les vérifications ont réussi: le bridge peut se connecter\n";
    return 0;
  }
  out << fmt::format("❌ {} vérification(s) en échec\n", report.failures());
  return 1;
}

}  // namespace bridge::check
