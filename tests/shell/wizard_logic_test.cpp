/*
 * Checks the setup wizard's rules by passing in forms, settings and step numbers and comparing the
 * results. The data follows the wizard's own path: validate_company and validate_sql turn raw text
 * into trimmed JSON, build_registration_request joins it into one request, and merge_config
 * reshapes the answer that _write_config stores. Navigation, ODBC strings, script splitting and
 * the API base are checked separately. The WizardConfigFile test writes to disk; the others
 * compare returned values.
 */
#include "shell/desktop/wizard_logic.hpp"

#include "runtime/config/bridge_settings.hpp"
#include "tests/shell/desktop_fixture.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace bridge::desktop {
namespace {

using ::testing::ElementsAre;

// Accepted as it stands, yet padded and in mixed case, so the trimming and lowering tests have
// something to change. The password has exactly 8 characters, the shortest length allowed.
CompanyForm valid_form() {
  return {" Bijou SARL ", "Bijou-SARL", " Abidjan ",      " contact@bijou.ci ",
          "Pharmacie",    " Awa Koné ", " awa@bijou.ci ", "secret-8"};
}

TEST(WizardValidation, RulesApplyInOrderWithTheirMessages) {
  struct Case {
    const char* what;
    void (*change)(CompanyForm&);
    const char* message;
  };
  // The last case holds 7 characters in 8 bytes, because "é" takes two bytes in UTF-8. A check on
  // std::string::size() would let it through.
  const Case cases[] = {
      {"blank name before a bad slug",
       [](CompanyForm& f) {
         // A no-break space counts as blank too. The slug is also broken here, so getting the name
         // message proves that the name is checked first.
         f.name = " \u00a0";
         f.slug = "a b";
       },
       "Nom de l'entreprise requis"},
      {"slug with a space", [](CompanyForm& f) { f.slug = "bijou sarl"; },
       "Slug invalide (lettres minuscules, chiffres, tirets)"},
      {"slug with an underscore", [](CompanyForm& f) { f.slug = "bijou_sarl"; },
       "Slug invalide (lettres minuscules, chiffres, tirets)"},
      {"blank slug", [](CompanyForm& f) { f.slug = "   "; },
       "Slug invalide (lettres minuscules, chiffres, tirets)"},
      {"accented slug", [](CompanyForm& f) { f.slug = "bijou-é"; },
       "Slug invalide (lettres minuscules, chiffres, tirets)"},
      {"blank admin e-mail before a short password",
       [](CompanyForm& f) {
         // Two rules are broken at once; the administrator message must win over the password one.
         f.admin_email = " ";
         f.password = "x";
       },
       "Nom et email administrateur requis"},
      {"blank admin name", [](CompanyForm& f) { f.admin_name = ""; },
       "Nom et email administrateur requis"},
      {"7-character password", [](CompanyForm& f) { f.password = "1234567"; },
       "Mot de passe minimum 8 caractères"},
      {"7 characters in 8 bytes", [](CompanyForm& f) { f.password = "é234567"; },
       "Mot de passe minimum 8 caractères"},
  };
  for (const auto& c : cases) {
    // A fresh form for each case keeps one change from leaking into the next and hiding which rule
    // fired.
    CompanyForm form = valid_form();
    c.change(form);
    const auto result = validate_company(form);
    ASSERT_TRUE(result.error.has_value()) << c.what;
    EXPECT_EQ(*result.error, c.message) << c.what;
  }
}

TEST(WizardValidation, AcceptedFormIsStoredTrimmedWithTheSlugLowered) {
  CompanyForm form = valid_form();
  form.password = "        ";  // eight spaces count, untrimmed
  const auto result = validate_company(form);
  ASSERT_FALSE(result.error.has_value()) << *result.error;
  // The label "Pharmacie" becomes the id "pharmacie", repeated under four keys.
  EXPECT_EQ(result.data.company, Json::parse(R"({"name": "Bijou SARL", "slug": "bijou-sarl",
      "city": "Abidjan", "email": "contact@bijou.ci", "company_type": "pharmacie",
      "business_type": "pharmacie", "template_id": "pharmacie", "template": "pharmacie"})"));
  EXPECT_EQ(result.data.admin, Json::parse(R"({"full_name": "Awa Koné", "email": "awa@bijou.ci",
                            "password": "        "})"));
  // A label with no known template falls back to "default" in the stored data.
  form.type_label = "Inconnu";
  EXPECT_EQ(validate_company(form).data.company["template_id"], "default");
}

TEST(WizardValidation, SqlStepNeedsServerAndDatabase) {
  EXPECT_EQ(validate_sql({" ", "SAF", true, "", ""}).error, "Serveur et base de données requis");
  EXPECT_EQ(validate_sql({"srv", "  ", true, "", ""}).error, "Serveur et base de données requis");
  // The password keeps its surrounding spaces while server, database and user are trimmed, since a
  // space can be part of a password.
  const auto ok = validate_sql({" SRVTEL\\SAGE ", " SAF ", false, " sa ", " pw "});
  ASSERT_FALSE(ok.error.has_value());
  EXPECT_EQ(ok.sql, Json::parse(R"({"server": "SRVTEL\\SAGE", "database": "SAF",
      "trusted_connection": false, "user": "sa", "password": " pw "})"));
}

TEST(WizardSteps, CloudOnlySkipsTheSqlStepsBothWays) {
  // Steps 3 and 4 deal with SQL, so "vps_only" jumps from 2 to 5 and back again. Moving on from
  // step 5 gives kStepCount, and moving back from step 0 stays at 0.
  EXPECT_EQ(next_step(2, "vps_only"), 5);
  EXPECT_EQ(previous_step(5, "vps_only"), 2);
  EXPECT_EQ(next_step(5, "vps_only"), kStepCount);
  EXPECT_EQ(next_step(2, "bridge_sage"), 3);
  EXPECT_EQ(next_step(3, "bridge_nuv"), 4);
  EXPECT_EQ(previous_step(5, "bridge_sage"), 4);
  EXPECT_EQ(previous_step(0, "bridge_sage"), 0);
}

TEST(WizardSteps, AFailedConnectionTestLeadsBackToTheSqlSettings) {
  // The second argument says that the connection test failed. It turns step 4 back to 3, but does
  // not disturb the jump from 2 to 5.
  EXPECT_EQ(forward_step(4, true, "bridge_sage"), 3);
  EXPECT_EQ(forward_step(4, false, "bridge_sage"), 5);
  EXPECT_EQ(forward_step(2, true, "vps_only"), 5);
}

TEST(WizardRequest, CloudOnlyLeavesTheSqlSettingsOut) {
  const auto data = validate_company(valid_form()).data;
  const Json sql{{"server", "s"}, {"database", "d"}};
  const Json cloud = build_registration_request(data, "vps_only", sql);
  EXPECT_FALSE(cloud.contains("sql_config"));
  // Iteration follows the order in which keys were inserted, so this comparison pins the order of
  // the request as well as its content.
  std::vector<std::string> keys;
  for (const auto& [key, value] : cloud.items()) keys.push_back(key);
  EXPECT_THAT(keys, ElementsAre("company", "admin_user", "mode", "company_type", "business_type",
                                "template_id", "template"));
  EXPECT_EQ(cloud["template"], "pharmacie");
  EXPECT_EQ(build_registration_request(data, "bridge_sage", sql)["sql_config"], sql);
}

TEST(WizardConfig, NestedCredentialsAreKeptTrimmedAndKeysStayInPlace) {
  const Json answer = Json::parse(R"({"server": "srv", "api_bridge": {"vps_url": "wss://x",
      "company_id": " 42 ", "api_key": " k-1 "}, "company_profile": {"template_id": "veto"},
      "mode": "bridge_sage"})");
  // Rewriting api_bridge and company_profile must not move them: api_bridge stays second, between
  // "server" and "company_profile".
  const Json merged = merge_config(answer);
  std::vector<std::string> keys;
  for (const auto& [key, value] : merged.items()) keys.push_back(key);
  EXPECT_THAT(keys, ElementsAre("server", "api_bridge", "company_profile", "mode"));
  EXPECT_EQ(merged["api_bridge"],
            Json::parse(R"({"vps_url": "wss://x", "company_id": "42", "api_key": "k-1"})"));
  // A key the table does not know is its own label.
  EXPECT_EQ(merged["company_profile"], Json::parse(R"({"company_type": "veto",
      "business_type": "veto", "template_id": "veto", "label": "veto"})"));
}

TEST(WizardConfig, TopLevelValuesWinAndDefaultsFillTheGaps) {
  // The numeric id 7 beats the nested one and comes out as the string "7". With no vps_url given,
  // the default is filled in, and business_type alone is enough to find the label.
  const Json merged = merge_config(Json::parse(
      R"({"company_id": 7, "api_key": "top", "api_bridge": {"company_id": "nested"},
          "business_type": "hotel"})"));
  EXPECT_EQ(merged["api_bridge"],
            (Json{{"vps_url", default_vps_url()}, {"company_id", "7"}, {"api_key", "top"}}));
  EXPECT_EQ(merged["company_profile"]["label"], "Hotel / Hebergement");
  EXPECT_EQ(merge_config(Json::object())["company_profile"]["template_id"], "default");
}

// GoogleTest wants one fixture class per suite, so this test cannot share the WizardConfig name
// with the plain TEST cases.
class WizardConfigFile : public test::DesktopLayoutTest {};

TEST_F(WizardConfigFile, WriteConfigGoesToThePersistentPathAsUtf8) {
  const auto path = _write_config(Json::parse(R"({"company_id": "9", "name": "Société"})"));
  EXPECT_EQ(path, config_path());
  // The raw text is searched because parsing would hide whether "é" was written as UTF-8 or as an
  // escape, and would lose the two-space indentation.
  const std::string text = test::read_file(path);
  EXPECT_NE(text.find("\"name\": \"Société\""), std::string::npos);
  EXPECT_NE(text.find("\n  \"api_bridge\": {\n    \"vps_url\""), std::string::npos);
  // The input had company_id at the top level only; finding it under api_bridge shows that the
  // merge runs before the write.
  EXPECT_EQ(read_config()["api_bridge"]["company_id"], "9");
}

TEST(WizardOdbc, ConnectionStringForms) {
  const Json trusted{{"server", "SRV\\SAGE"}, {"trusted_connection", true}};
  EXPECT_EQ(odbc_connection_string("ODBC Driver 17 for SQL Server", trusted, "SAF", true),
            "DRIVER={ODBC Driver 17 for SQL Server};SERVER=SRV\\SAGE;DATABASE=SAF;"
            "Trusted_Connection=yes;Encrypt=no;TrustServerCertificate=yes;Connection Timeout=5;");
  const Json login{
      {"server", "srv"}, {"trusted_connection", false}, {"user", "sa"}, {"password", "p@ss"}};
  EXPECT_EQ(odbc_connection_string("D", login, "master", false),
            "DRIVER={D};SERVER=srv;DATABASE=master;UID=sa;PWD=p@ss;Encrypt=no;"
            "TrustServerCertificate=yes;");
  // A value holding a semicolon or braces is wrapped in braces, with each closing brace doubled:
  // "{y}" at the end becomes "{y}}", then one more brace closes the value. Unwrapped, the
  // semicolon would end PWD and "DATABASE=autre" would be read as a setting of its own. The plain
  // "p@ss" above needs no wrapping.
  const Json injected{{"server", "srv"},
                      {"trusted_connection", false},
                      {"user", "sa"},
                      {"password", "x;DATABASE=autre;{y}"}};
  EXPECT_EQ(odbc_connection_string("D", injected, "master", false),
            "DRIVER={D};SERVER=srv;DATABASE=master;UID=sa;PWD={x;DATABASE=autre;{y}}};Encrypt=no;"
            "TrustServerCertificate=yes;");
}

TEST(WizardScript, SplitsOnlyOnLinesHoldingGoAlone) {
  // Separators match in any letter case and with spaces or tabs around them. The blank text
  // between "go" and "  GO  " yields no batch, while the quoted 'GO' and the GOTO line stay inside
  // theirs.
  const std::string script =
      "CREATE TABLE CATEGO (id INT)\ngo\n\n  GO  \nINSERT INTO CATEGO VALUES (1)\nGO\n"
      "SELECT 'GO' AS x\nGOTO\n\tGo\t\n";
  EXPECT_THAT(split_sql_script(script),
              ElementsAre("CREATE TABLE CATEGO (id INT)\n", "INSERT INTO CATEGO VALUES (1)\n",
                          "SELECT 'GO' AS x\nGOTO\n"));
  EXPECT_TRUE(split_sql_script("GO\n  \nGO").empty());
}

TEST(WizardApi, BaseIsTheHttpsTwinOfTheEndpoint) {
  // wss maps to https and ws to http. A port is kept, but a path such as /ws/bridge is replaced by
  // /api/v1.
  EXPECT_EQ(api_base_for("wss://bridge.telvara.app"), "https://bridge.telvara.app/api/v1");
  EXPECT_EQ(api_base_for("wss://h:8443/ws/bridge"), "https://h:8443/api/v1");
  EXPECT_EQ(api_base_for("ws://127.0.0.1:9000"), "http://127.0.0.1:9000/api/v1");
}

}  // namespace
}  // namespace bridge::desktop
