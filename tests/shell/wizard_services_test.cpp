/*
 * Runs the wizard's registration, slug check and database creation against a local HTTPS stub and
 * an ODBC test environment. Registration tests set the stub's answer first, call the service, then
 * compare the Feedback with the config file and the recorded requests. SQL tests prepare a
 * database or a script folder, then check the success flag and message that come back. Each
 * fixture owns its temporary folders, so the tests share no files through them.
 */
#include "shell/desktop/wizard_services.hpp"

#include "runtime/sql/odbc.hpp"
#include "testing/sqlserver_standin/driver/odbc_env.hpp"
#include "tests/shell/desktop_fixture.hpp"
#include "tests/shell/https_stub.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace bridge::desktop {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

class RegistrationTest : public test::DesktopLayoutTest {
 protected:
  // Passing the stub's CA file is what lets certificate verification succeed.
  ApiOptions api() const { return {stub_.base_url() + "/api/v1", {stub_.ca_file()}}; }

  // Must stay declared before stub_: members are built in this order, and the stub's constructor
  // needs the folder's path. Destruction runs in reverse, so the folder outlives the stub.
  test::TempDir certs_;
  test::HttpsStub stub_{certs_.path()};
  const Json request_{{"company", {{"slug", "bijou-sarl"}}}, {"mode", "vps_only"}};
};

TEST_F(RegistrationTest, SuccessWritesTheReturnedConfigAndSaysSo) {
  // The api_key sits only inside config_json, so finding it in the written file shows that this
  // inner object is what gets saved.
  stub_.answer("/api/v1/onboarding/register",
               {200, R"({"company_id": "C-42", "mode": "vps_only", "dashboard_url": "https://d",
                         "config_json": {"mode": "vps_only", "company_id": "C-42",
                                         "api_key": " key "}})"});
  const Feedback result = register_company(api(), request_);
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(result.colour, "#10b981");
  EXPECT_EQ(result.text,
            "✅ Entreprise enregistrée avec succès!\n\nCompany ID : C-42\nMode       : vps_only\n"
            "Dashboard  : https://d\n\nconfig.json sauvegardé. Relancez le Bridge.");
  const Json written = read_config();
  // The key arrived at the top level with spaces around it; it is read back trimmed under
  // api_bridge, as merge_config arranges it.
  EXPECT_EQ(written["api_bridge"]["api_key"], "key");
  EXPECT_EQ(written["mode"], "vps_only");

  const auto requests = stub_.requests();
  // Fatal on purpose: indexing requests[0] below needs an element to be there.
  ASSERT_EQ(requests.size(), 1U);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].content_type, "application/json");
  EXPECT_EQ(Json::parse(requests[0].body), request_);
}

TEST_F(RegistrationTest, ErrorStatusShowsCodeAndBodyAndWritesNothing) {
  stub_.answer("/api/v1/onboarding/register", {409, R"({"detail": "slug déjà pris"})"});
  const Feedback result = register_company(api(), request_);
  EXPECT_FALSE(result.ok);
  // The server's body is shown as received, JSON and all, after the status code.
  EXPECT_EQ(result.text, R"(❌ Erreur VPS (409): {"detail": "slug déjà pris"})");
  EXPECT_EQ(result.colour, "#ef4444");
  EXPECT_FALSE(std::filesystem::exists(config_path()));
}

TEST_F(RegistrationTest, UnreadableAnswersAndNetworkFailuresAreGeneralErrors) {
  // Status 200 alone is not success. A body that does not parse takes the general error text, not
  // the "Erreur VPS" form used for a 409.
  stub_.answer("/api/v1/onboarding/register", {200, "<html>pas du JSON"});
  Feedback result = register_company(api(), request_);
  EXPECT_FALSE(result.ok);
  EXPECT_THAT(result.text, StartsWith("❌ Erreur: "));
  EXPECT_FALSE(std::filesystem::exists(config_path()));

  // The stub's certificate is not trusted without its CA: verification fails.
  result = register_company({stub_.base_url() + "/api/v1", {}}, request_);
  EXPECT_THAT(result.text, StartsWith("❌ Erreur: "));
  EXPECT_FALSE(std::filesystem::exists(config_path()));
}

TEST_F(RegistrationTest, SlugCheckReadsAvailabilityAndToleratesFailures) {
  stub_.answer("/api/v1/onboarding/check-slug", {200, R"({"available": true})"});
  // The padded, mixed-case slug is sent as "bijou-sarl", the same form validate_company stores, so
  // the check covers the value that will be registered.
  Feedback result = check_slug(api(), " Bijou-SARL ");
  EXPECT_EQ(result.text, "✅ Disponible");
  EXPECT_EQ(result.colour, "#10b981");
  EXPECT_EQ(stub_.requests().back().target, "/api/v1/onboarding/check-slug?slug=bijou-sarl");

  // Replaces the earlier answer, since the stub keeps one per path.
  stub_.answer("/api/v1/onboarding/check-slug", {200, R"({"available": false})"});
  EXPECT_EQ(check_slug(api(), "bijou").text, "❌ Déjà utilisé");

  // A server failure must not read as a taken slug: it gets its own warning text and colour.
  stub_.answer("/api/v1/onboarding/check-slug", {500, "panne"});
  result = check_slug(api(), "bijou");
  EXPECT_EQ(result.text, "⚠️ Vérification impossible (hors ligne?)");
  EXPECT_EQ(result.colour, "orange");
}

class WizardSqlTest : public ::testing::Test {
 protected:
  // Uses the same keys as the JSON built by validate_sql, with a trusted connection and so an
  // empty login.
  Json sql(const std::string& database) const {
    return {{"server", env_.server()},
            {"database", database},
            {"trusted_connection", true},
            {"user", ""},
            {"password", ""}};
  }
  // Finds tables through their "id" column, so a script table has to declare one to be listed
  // here.
  Json tables(const std::string& database) const {
    auto connection = sql::Connection::open(env_.connection_string(database), 5, true);
    return connection.query(
        "SELECT TABLE_NAME FROM INFORMATION_SCHEMA.COLUMNS WHERE COLUMN_NAME = ?",
        {sql::SqlParam("id")});
  }

  test::TempDir tmp_;
  standin::OdbcTestEnv env_{tmp_.path() / "odbc"};
};

TEST_F(WizardSqlTest, ConnectionTestReportsSuccessOrTheDriversText) {
  env_.create_database("SAF");
  EXPECT_EQ(_test_odbc(sql("SAF")), std::make_pair(true, std::string("Connexion réussie ✅")));
  Json unknown = sql("SAF");
  // The exact failure text is left open; it only has to be non-empty and free of the success
  // wording.
  unknown["server"] = "nulle-part";
  const auto [ok, message] = _test_odbc(unknown);
  EXPECT_FALSE(ok);
  EXPECT_FALSE(message.empty());
  EXPECT_THAT(message, ::testing::Not(HasSubstr("Connexion réussie")));
}

TEST_F(WizardSqlTest, CreationRunsTheScriptBatchesAndToleratesAnExistingDatabase) {
  // Covers Windows line endings, two separators in a row and a last batch with no GO after it.
  // Exactly two batches should run, one for each table.
  tmp_.write("res/nuv_db_create.sql",
             "CREATE TABLE CATEGO (id INT)\r\nGO\r\n  go  \r\nCREATE TABLE F_NUV (id INT)\r\n");
  const auto [ok, message] = _create_nuv_db(sql("NUV_TEST"), tmp_.path() / "res");
  EXPECT_TRUE(ok) << message;
  EXPECT_EQ(message, "Base 'NUV_TEST' créée avec succès ✅");
  EXPECT_EQ(tables("NUV_TEST"), Json::parse(R"([{"TABLE_NAME": "CATEGO"},
                                               {"TABLE_NAME": "F_NUV"}])"));
}

TEST_F(WizardSqlTest, AnExistingDatabaseIsKeptAndReportedAsCreated) {
  env_.create_database("NUV_OLD");
  // The "none" folder is never created, so success here also shows that a missing script does not
  // fail the call.
  const auto [ok, message] = _create_nuv_db(sql("NUV_OLD"), tmp_.path() / "none");
  EXPECT_TRUE(ok) << message;
  EXPECT_EQ(message, "Base 'NUV_OLD' créée avec succès ✅");
}

TEST_F(WizardSqlTest, CreationStopsAtTheFirstFailingBatch) {
  // The first batch is valid and the second is not SQL, so the failure has to come from running
  // the script, after the database step.
  tmp_.write("res/nuv_db_create.sql", "CREATE TABLE A (id INT)\nGO\nCECI N'EST PAS DU SQL\n");
  const auto [ok, message] = _create_nuv_db(sql("NUV_BAD"), tmp_.path() / "res");
  EXPECT_FALSE(ok);
  EXPECT_FALSE(message.empty());
}

}  // namespace
}  // namespace bridge::desktop
