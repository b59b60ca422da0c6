// fne-cli, run as built against the fake FNE service over HTTPS and a Sage
// database on the stand-in: connection test, signing by piece number through
// the payload pipeline, status, exit codes, and the key kept out of output
// and records.
#include "fne/fne_error_log.hpp"
#include "testing/fne_service/fake_fne_service.hpp"
#include "tests/fne/sage_rows.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bridge::test {
namespace {

namespace fs = std::filesystem;
using fnesim::ScriptedAnswer;

constexpr const char* kKey = "CLE-FNE-CLI-x81kq";

struct Outcome {
  int exit_code = -1;
  std::string out;
  std::string err;
};

class FneCliTest : public ::testing::Test {
 protected:
  FneCliTest() {
    const fs::path golden = FNE_GOLDEN_DIR;
    fne::test::insert_rows(db, fne::test::read_json(golden / "common.json")["tables"]);
    fne::test::insert_rows(db, fne::test::read_json(golden / "b2c_cash" / "input.json")["tables"]);
    fne::test::insert_rows(db, Json::parse(R"({
      "P_DOSSIER": [{"D_RaisonSoc": "Velquor SA", "D_Identifiant": "CI-EMET-1"}]})"));
    dir.write("data/config.json", db.config().dump());
    settings = dir.write("fne-cli.json", Json{{"base_url", service.base_url()},
                                              {"ca_file", service.ca_file().string()},
                                              {"timeout_seconds", 5},
                                              {"data_dir", (dir / "store").string()},
                                              {"error_log", (dir / "fne_data.db").string()}}
                                             .dump());
  }

  Outcome run(std::vector<std::string> args) const {
    args.insert(args.begin(), {FNE_CLI_PATH, "--config", settings.string()});
    const fs::path out = dir / "out.txt";
    const fs::path err = dir / "err.txt";
    const pid_t pid = fork();
    if (pid == 0) {
      const int out_fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (out_fd < 0 || err_fd < 0 || dup2(out_fd, 1) < 0 || dup2(err_fd, 2) < 0 ||
          chdir(dir.path().c_str()) != 0) {
        _exit(127);
      }
      std::vector<char*> argv;
      for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_file(out), read_file(err)};
  }

  TempDir dir;
  standin::SageTestDatabase db{{.demo_data = false}};
  fnesim::FakeFneService service{dir / "service"};
  ScopedEnv key{"FNE_API_KEY", kKey};
  ScopedEnv data{"TELVARA_BRIDGE_DATA_DIR", (dir / "data").string()};
  fs::path settings;
};

TEST_F(FneCliTest, TestsSignsAndQueriesAgainstTheConfiguredHost) {
  service.script(
      "/external/invoices/sign",
      {ScriptedAnswer::json(200, R"({"reference":"FNE-77","token":"t77","balance_sticker":9})")});
  service.script("/external/invoices/FNE-77",
                 {ScriptedAnswer::json(200, R"({"invoice":{"reference":"FNE-77"}})"),
                  ScriptedAnswer::json(401, R"({"message":"Clé expirée"})")});

  Outcome outcome = run({"test"});
  EXPECT_EQ(outcome.exit_code, 0) << outcome.out << outcome.err;
  EXPECT_EQ(Json::parse(outcome.out)["message"], "Connexion HTTP reussie");

  outcome = run({"sign", "GB2C001", "--cert-id", "12", "--point-of-sale", "Caisse 1",
                 "--establishment", "Siège Abidjan"});
  ASSERT_EQ(outcome.exit_code, 0) << outcome.out << outcome.err;
  EXPECT_EQ(Json::parse(outcome.out)["reference"], "FNE-77");
  const auto requests = service.requests();
  ASSERT_EQ(requests.size(), 2U);
  const Json sent = Json::parse(requests[1].body);
  EXPECT_EQ(sent["clientCompanyName"], "Boutique Awa");
  EXPECT_EQ(sent["items"][0]["reference"], "RIZ25");
  EXPECT_FALSE(sent.contains("do_piece"));
  EXPECT_EQ(requests[1].headers.at("authorization"), std::string("Bearer ") + kKey);
  EXPECT_EQ(Json::parse(read_file(dir / "store" / "fne_config.json"))["balance_sticker"], 9);
  const std::string calls = read_file(dir / "store" / "fne_api_calls.jsonl");
  EXPECT_NE(calls.find("Bearer ********"), std::string::npos);

  outcome = run({"status", "FNE-77"});
  EXPECT_EQ(outcome.exit_code, 0) << outcome.out;
  EXPECT_EQ(Json::parse(outcome.out)["invoice"]["reference"], "FNE-77");
  outcome = run({"status", "FNE-77"});
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_EQ(Json::parse(outcome.out)["error"], "Erreur d'authentification: Clé expirée");

  EXPECT_EQ(run({"sign"}).exit_code, 2);
  for (const fs::path& file :
       {dir / "out.txt", dir / "err.txt", dir / "store" / "fne_api_calls.jsonl"}) {
    EXPECT_EQ(read_file(file).find(kKey), std::string::npos) << file;
  }
  EXPECT_EQ(calls.find(kKey), std::string::npos);
}

TEST_F(FneCliTest, ARejectedSigningIsJournalledOnce) {
  service.script("/external/invoices/sign",
                 {ScriptedAnswer::json(400, R"({"message":"NCC inconnu"})")});
  const Outcome outcome = run({"sign", "GB2C001", "--cert-id", "3", "--point-of-sale", "Caisse 1",
                               "--establishment", "Siège"});
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_EQ(Json::parse(outcome.out)["error"], "Validation DGI échouée: NCC inconnu");
  const std::string updates = read_file(dir / "store" / "fne_certifications.jsonl");
  EXPECT_NE(updates.find(R"("certification_id":3)"), std::string::npos);
  const Json rows = fne::FneErrorLog(dir / "fne_data.db").get_errors();
  ASSERT_EQ(rows.size(), 1U);
  EXPECT_EQ(rows[0]["do_piece"], "GB2C001");
  EXPECT_EQ(rows[0]["certification_id"], 3);
}

}  // namespace
}  // namespace bridge::test
