#pragma once

// What the setup wizard decides, kept apart from its window so that it can be
// tested without a display: the company types, step navigation, validation,
// the registration request and the config.json it writes.

#include "runtime/core/json.hpp"

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace bridge::desktop {

struct CompanyType {
  std::string_view key;
  std::string_view label;
};

// Menu order of the "Type de societe / template" list.
extern const std::array<CompanyType, 20> COMPANY_TYPE_OPTIONS;

// The label of `key`, or the key itself when the platform sent an unknown one.
std::string company_type_label(std::string_view key);
// The key of `label`, "default" when no label matches.
std::string company_type_key(std::string_view label);

inline constexpr int kStepCount = 6;
inline constexpr int kLastStep = kStepCount - 1;
inline constexpr std::string_view kModeVpsOnly = "vps_only";

// The step after `step` (kStepCount means the window closes); cloud-only
// mode skips the two SQL steps in both directions.
int next_step(int step, std::string_view mode);
int previous_step(int step, std::string_view mode);
// Where "Suivant" leads: after a failed connection test (step 4) the button
// reads "Réessayer" and goes back to the SQL settings.
int forward_step(int step, bool test_failed, std::string_view mode);

// The slug as sent: trimmed and lower-cased.
std::string normalise_slug(std::string_view slug);
// One or more of a-z, 0-9 and "-" (ASCII only), after normalisation.
bool is_valid_slug(std::string_view slug);

struct CompanyForm {
  std::string name, slug, city, email, type_label;
  std::string admin_name, admin_email, password;
};

struct SqlForm {
  std::string server, database;
  bool trusted = true;
  std::string user, password;
};

// What the company step stores once it validates.
struct CompanyData {
  Json company;  // name, slug, city, email, company_type, business_type, template_id, template
  Json admin;    // full_name, email, password
};

// The first failing rule's message, or the data to store.
struct CompanyResult {
  std::optional<std::string> error;
  CompanyData data;
};
CompanyResult validate_company(const CompanyForm& form);

struct SqlResult {
  std::optional<std::string> error;
  Json sql;  // server, database, trusted_connection, user, password
};
SqlResult validate_sql(const SqlForm& form);

// The body of POST /onboarding/register; `sql` is left out in cloud-only mode.
Json build_registration_request(const CompanyData& data, std::string_view mode, const Json& sql);

// config.json as written after a registration: the answer's configuration
// with api_bridge (platform credentials) and company_profile set, existing
// keys kept in place.
Json merge_config(Json config);
// Writes merge_config(config) at the persistent config.json path; returns it.
std::filesystem::path _write_config(const Json& config);

// ODBC connection string of the wizard's SQL steps; the login-timeout item
// only for the connection test.
std::string odbc_connection_string(std::string_view driver, const Json& sql,
                                   std::string_view database, bool with_timeout);

// The schema script cut into batches at lines holding GO alone (any letter
// case, blanks around), empty batches dropped.
std::vector<std::string> split_sql_script(std::string_view script);

// The platform's HTTPS API base for a WebSocket endpoint: wss -> https,
// ws -> http, host and port kept, followed by /api/v1.
std::string api_base_for(std::string_view vps_url);

}  // namespace bridge::desktop
