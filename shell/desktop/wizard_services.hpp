#pragma once

// The setup wizard's calls to the outside: the platform's onboarding API
// (HTTPS, certificates verified) and the local SQL Server (ODBC). They block,
// so the window runs them on background threads.

#include "runtime/core/json.hpp"
#include "runtime/core/values.hpp"
#include "runtime/net/tls_options.hpp"

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

namespace bridge::desktop {

inline constexpr std::string_view kColourSuccess = "#10b981";
inline constexpr std::string_view kColourFailure = "#ef4444";
inline constexpr std::string_view kColourWarning = "#f59e0b";
inline constexpr std::string_view kColourPending = "gray50";
inline constexpr std::string_view kWizardDriver = "ODBC Driver 17 for SQL Server";

struct ApiOptions {
  std::string api_base;  // https://<platform>/api/v1
  net::TlsOptions tls;
};

// The platform answered with an HTTP error status.
class ApiStatusError : public BridgeError {
 public:
  ApiStatusError(int status, std::string body);
  int status() const { return status_; }
  const std::string& body() const { return body_; }

 private:
  int status_;
  std::string body_;
};

// POST of `payload` as JSON (15 s); the decoded answer. Throws ApiStatusError
// on an error status, BridgeError or a JSON parse error otherwise.
Json _api_post(const ApiOptions& api, std::string_view endpoint, const Json& payload);
// GET (10 s); same failures.
Json _api_get(const ApiOptions& api, std::string_view endpoint);

// A line for the window: its text, colour and whether the step succeeded.
struct Feedback {
  std::string text;
  std::string colour;
  bool ok = false;
};

// Availability of a valid slug; any failure reads as "offline".
Feedback check_slug(const ApiOptions& api, std::string_view slug);

// Registers the company and, on an answer, writes its config.json.
Feedback register_company(const ApiOptions& api, const Json& request);

// A 5 s login with the wizard's connection string, closed again.
std::pair<bool, std::string> _test_odbc(const Json& sql, std::string_view driver = kWizardDriver);

// Creates the database on the server unless it exists, then runs the schema
// script `script_dir`/nuv_db_create.sql when there is one.
std::pair<bool, std::string> _create_nuv_db(const Json& sql,
                                            const std::filesystem::path& script_dir);

// The SQL step's call for the chosen mode: the new local database for
// "bridge_nuv", a connection test for any other.
Feedback prepare_database(const Json& sql, std::string_view mode,
                          const std::filesystem::path& script_dir);

struct WizardOptions {
  ApiOptions api;                    // api_base defaults to the platform's own
  std::filesystem::path script_dir;  // where nuv_db_create.sql is looked for
};

// Default options: the platform's API base and the program's resource folder.
WizardOptions default_wizard_options();

// Where the wizard looks for nuv_db_create.sql: the resource directory of an
// installed copy, else the program directory.
std::filesystem::path wizard_resource_dir();

}  // namespace bridge::desktop
