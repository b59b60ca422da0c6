/*
 * Holds the wizard's rules apart from any window: step order, form checks, the registration
 * request, the saved configuration and small SQL and URL helpers. Forms are validated into JSON,
 * which build_registration_request() combines for the server; the configuration that comes back
 * goes through merge_config() before being saved. Apart from _write_config(), which saves a file,
 * the functions work on their arguments and return a new value.
 */
#include "shell/desktop/wizard_logic.hpp"

#include "runtime/config/bridge_paths.hpp"
#include "runtime/config/bridge_settings.hpp"
#include "runtime/core/values.hpp"
#include "runtime/sql/source_config.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace bridge::desktop {

const std::array<CompanyType, 20> COMPANY_TYPE_OPTIONS{{
    {"default", "Multi-activite / Commerce general"},
    {"boulangerie", "Boulangerie"},
    {"restaurant", "Restaurant"},
    {"hotel", "Hotel / Hebergement"},
    {"epicerie", "Epicerie / Superette"},
    {"sport_fitness", "Sport / Fitness"},
    {"pharmacie", "Pharmacie"},
    {"laboratoire_analyse", "Laboratoire d'analyse"},
    {"cabinet_medical", "Cabinet medical"},
    {"centre_sante", "Centre de sante"},
    {"delegue_medical", "Delegue medical"},
    {"veterinaire", "Veterinaire"},
    {"coiffure_beaute", "Coiffure / Beaute"},
    {"auto_ecole", "Auto-ecole"},
    {"immobilier", "Immobilier"},
    {"juridique", "Juridique"},
    {"comptabilite", "Comptabilite"},
    {"ecole_generale", "Ecole / Formation"},
    {"universite", "Universite"},
    {"rencontre", "Rencontre / Communaute"},
}};

// An unknown key is returned unchanged, so a type missing from the table still has something to
// show.
std::string company_type_label(std::string_view key) {
  for (const auto& type : COMPANY_TYPE_OPTIONS) {
    if (type.key == key) return std::string(type.label);
  }
  return std::string(key);
}

// The form holds the label, while the data needs the key. A label that is not in the table falls
// back to "default".
std::string company_type_key(std::string_view label) {
  for (const auto& type : COMPANY_TYPE_OPTIONS) {
    if (type.label == label) return std::string(type.key);
  }
  return "default";
}

// Steps 3 and 4 are skipped in VPS-only mode: from step 2 the next would be 3, so the result is
// kLastStep.
int next_step(int step, std::string_view mode) {
  const int next = step + 1;
  if (mode == kModeVpsOnly && (next == 3 || next == 4)) return kLastStep;
  return next;
}

// Mirrors next_step(): in VPS-only mode, going back from step 5 or 4 lands on 2. Step 0 stays at
// 0.
int previous_step(int step, std::string_view mode) {
  const int previous = std::max(step - 1, 0);
  if (mode == kModeVpsOnly && (previous == 3 || previous == 4)) return 2;
  return previous;
}

// A failed test at step 4 leads back to step 3 instead of onwards.
int forward_step(int step, bool test_failed, std::string_view mode) {
  return step == 4 && test_failed ? 3 : next_step(step, mode);
}

std::string normalise_slug(std::string_view slug) { return to_lower(trim(slug)); }

// Checks the normalised form, so " Ma-Boutique " passes as "ma-boutique". Code that uses the slug
// afterwards must normalise it too, as validate_company() does. Accented letters fail, because
// their UTF-8 bytes lie outside the ranges.
bool is_valid_slug(std::string_view slug) {
  const std::string text = normalise_slug(slug);
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
  });
}

namespace {

// Password lengths count characters, not UTF-8 bytes.
std::size_t code_points(std::string_view text) {
  // Continuation bytes have the form 10xxxxxx and are not counted. "é" is C3 A9: C3 counts, A9
  // masked with C0 gives 80 and does not, so the length is 1.
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

}  // namespace

// Stops at the first problem and returns its message with the data left unfilled, so the caller
// has to look at error first. The password is neither trimmed nor changed: spaces count towards
// the 8 characters.
CompanyResult validate_company(const CompanyForm& form) {
  CompanyResult result;
  const std::string name = trim(form.name);
  if (name.empty()) {
    result.error = "Nom de l'entreprise requis";
    return result;
  }
  if (!is_valid_slug(form.slug)) {
    result.error = "Slug invalide (lettres minuscules, chiffres, tirets)";
    return result;
  }
  const std::string admin_name = trim(form.admin_name);
  const std::string admin_email = trim(form.admin_email);
  if (admin_name.empty() || admin_email.empty()) {
    result.error = "Nom et email administrateur requis";
    return result;
  }
  if (code_points(form.password) < 8) {
    result.error = "Mot de passe minimum 8 caractères";
    return result;
  }
  // One key is stored under four names, and build_registration_request() reads the same four.
  const std::string type = company_type_key(form.type_label);
  result.data.company = Json{{"name", name},
                             {"slug", normalise_slug(form.slug)},
                             {"city", trim(form.city)},
                             {"email", trim(form.email)},
                             {"company_type", type},
                             {"business_type", type},
                             {"template_id", type},
                             {"template", type}};
  result.data.admin =
      Json{{"full_name", admin_name}, {"email", admin_email}, {"password", form.password}};
  return result;
}

// Server and database are required after trimming, so blanks alone are refused. The password is
// kept exactly as typed.
SqlResult validate_sql(const SqlForm& form) {
  SqlResult result;
  const std::string server = trim(form.server);
  const std::string database = trim(form.database);
  if (server.empty() || database.empty()) {
    result.error = "Serveur et base de données requis";
    return result;
  }
  result.sql = Json{{"server", server},
                    {"database", database},
                    {"trusted_connection", form.trusted},
                    {"user", trim(form.user)},
                    {"password", form.password}};
  return result;
}

Json build_registration_request(const CompanyData& data, std::string_view mode, const Json& sql) {
  Json request{{"company", data.company}, {"admin_user", data.admin}, {"mode", mode}};
  // The type is repeated at the top level of the request, with "default" for a name the company
  // data does not set.
  for (const char* key : {"company_type", "business_type", "template_id", "template"}) {
    const Json& value = member(data.company, key);
    request[key] = is_set(value) ? value : Json("default");
  }
  // SQL settings are left out entirely in VPS-only mode, even if the caller passes some.
  if (mode != kModeVpsOnly) request["sql_config"] = sql;
  return request;
}

// Brings a configuration into the shape that is saved. Top-level values are listed before those of
// an existing api_bridge, and input that is not an object is treated as empty.
Json merge_config(Json config) {
  if (!config.is_object()) config = Json::object();
  const Json existing = member(config, "api_bridge");

  const Json& profile = member(config, "company_profile");
  const Json& type_value =
      first_set({&member(profile, "template_id"), &member(config, "template_id"),
                 &member(config, "business_type"), &member(config, "company_type")});
  const std::string type = is_set(type_value) ? to_text(type_value) : std::string("default");

  const Json& vps = first_set({&member(config, "vps_url"), &member(existing, "vps_url")});
  // Values are copied into new objects before config is changed, because the candidates above are
  // pointers into it. The new api_bridge has just these three keys; others from the old one are
  // not carried over.
  Json api_bridge{
      {"vps_url", is_set(vps) ? vps : Json(default_vps_url())},
      {"company_id",
       trim(to_text(first_set({&member(config, "company_id"), &member(existing, "company_id")})))},
      {"api_key",
       trim(to_text(first_set({&member(config, "api_key"), &member(existing, "api_key")})))}};
  Json company_profile{{"company_type", type},
                       {"business_type", type},
                       {"template_id", type},
                       {"label", company_type_label(type)}};
  // Assignment through operator[] keeps an existing key where it stands.
  config["api_bridge"] = std::move(api_bridge);
  config["company_profile"] = std::move(company_profile);
  return config;
}

std::filesystem::path _write_config(const Json& config) {
  return paths::save_json_config("config.json", merge_config(config));
}

// The tripled braces in the format give one literal brace on each side of the driver name, as ODBC
// expects.
std::string odbc_connection_string(std::string_view driver, const Json& sql,
                                   std::string_view database, bool with_timeout) {
  // Values go in braces when they hold ";", "{" or "}", so a password cannot
  // add keywords to the connection string.
  std::string text =
      fmt::format("DRIVER={{{}}};SERVER={};DATABASE={};", driver,
                  sql::odbc_value(to_text(member(sql, "server"))), sql::odbc_value(database));
  // User and password are used only when trusted_connection is explicitly false. A missing or
  // non-boolean value selects the Windows login.
  if (member(sql, "trusted_connection").is_boolean() && !member(sql, "trusted_connection")) {
    text += fmt::format("UID={};PWD={};", sql::odbc_value(to_text(member(sql, "user"))),
                        sql::odbc_value(to_text(member(sql, "password"))));
  } else {
    text += "Trusted_Connection=yes;";
  }
  text += "Encrypt=no;TrustServerCertificate=yes;";
  if (with_timeout) text += "Connection Timeout=5;";
  return text;
}

namespace {

// GO separates batches in SQL Server tools and is not a statement the server understands. Only the
// word alone on its line counts, in either case; "GO 5" does not.
bool is_go_line(std::string_view line) {
  const std::string text = trim(line);
  return text.size() == 2 && (text[0] == 'G' || text[0] == 'g') &&
         (text[1] == 'O' || text[1] == 'o');
}

}  // namespace

// Cuts the script at its GO lines and drops blank batches. "A\nGO\nB" gives "A\n" and "B\n": each
// kept line gets a newline back, even the last.
std::vector<std::string> split_sql_script(std::string_view script) {
  std::vector<std::string> batches;
  std::string current;
  auto flush = [&] {
    if (!trim(current).empty()) batches.push_back(current);
    current.clear();
  };
  std::size_t start = 0;
  // The comparison includes the end, so an empty script or one ending in a newline makes one last
  // pass with an empty line.
  while (start <= script.size()) {
    const std::size_t end = script.find('\n', start);
    const std::string_view line =
        script.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (is_go_line(line)) {
      flush();
    } else {
      current.append(line);
      current.push_back('\n');
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  flush();
  return batches;
}

// Maps wss to https and ws to http, and assumes https when no scheme is given. A port is kept, as
// it stands before the first slash.
std::string api_base_for(std::string_view vps_url) {
  std::string_view rest = vps_url;
  std::string scheme = "https://";
  if (rest.starts_with("wss://")) {
    rest.remove_prefix(6);
  } else if (rest.starts_with("ws://")) {
    rest.remove_prefix(5);
    scheme = "http://";
  } else if (rest.starts_with("https://")) {
    rest.remove_prefix(8);
  } else if (rest.starts_with("http://")) {
    rest.remove_prefix(7);
    scheme = "http://";
  }
  const std::size_t slash = rest.find('/');
  // Everything from the first slash is replaced by the API path. Without a slash, find returns
  // npos and substr keeps the whole host.
  return scheme + std::string(rest.substr(0, slash)) + "/api/v1";
}

}  // namespace bridge::desktop
