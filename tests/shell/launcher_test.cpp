#include "shell/desktop/bridge_launcher.hpp"

#include "tests/shell/desktop_fixture.hpp"
#include "tests/shell/tray_fakes.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

namespace bridge::desktop {
namespace {

using ::testing::ElementsAre;

class LauncherTest : public ::testing::Test {
 protected:
  int launch(std::vector<std::string> args = {}) {
    LauncherDeps deps;
    deps.load_settings = [this] { return settings_; };
    deps.run_wizard = [this] {
      ++wizard_runs_;
      if (wizard_writes_) settings_ = *wizard_writes_;
    };
    deps.desktop = &desktop_;
    deps.run_tray = [this] {
      ++tray_runs_;
      return 0;
    };
    return launcher_main(args, deps, out_);
  }

  Json settings_ = Json::object();
  std::optional<Json> wizard_writes_;
  int wizard_runs_ = 0;
  int tray_runs_ = 0;
  test::FakeDesktop desktop_;
  std::ostringstream out_;
};

TEST_F(LauncherTest, WizardClosedWithoutRegisteringEndsWithTheIncompleteBox) {
  settings_ = Json{{"company_id", "  "}, {"api_key", "k"}};
  EXPECT_EQ(launch(), 1);
  EXPECT_EQ(wizard_runs_, 1);
  EXPECT_EQ(tray_runs_, 0);
  EXPECT_THAT(desktop_.boxes,
              ElementsAre("error|Nuvaro Bridge|Configuration bridge incomplète : identifiant "
                          "société ou clé API manquant."));
}

TEST_F(LauncherTest, CloudOnlyModeInAnyCaseShowsItsBoxAndExitsZero) {
  for (const char* mode : {"vps_only", " VPS_Only "}) {
    desktop_.boxes.clear();
    settings_ = Json{{"company_id", "1"}, {"mode", mode}};
    EXPECT_EQ(launch(), 0) << mode;
    EXPECT_THAT(desktop_.boxes,
                ElementsAre("info|Nuvaro Bridge|Cette société utilise le mode VPS seul. Aucun "
                            "bridge Windows n'est nécessaire."));
  }
  EXPECT_EQ(tray_runs_, 0);
  EXPECT_EQ(wizard_runs_, 0);
}

TEST_F(LauncherTest, RegistrationInTheWizardLeadsToTheTray) {
  wizard_writes_ = Json{{"company_id", "42"}, {"api_key", "k"}, {"mode", "bridge_sage"}};
  EXPECT_EQ(launch(), 0);
  EXPECT_EQ(wizard_runs_, 1);
  EXPECT_EQ(tray_runs_, 1);
  EXPECT_TRUE(desktop_.boxes.empty());
}

TEST_F(LauncherTest, MissingKeyWithACompanyIsIncompleteWithoutTheWizard) {
  settings_ = Json{{"company_id", "42"}, {"api_key", " "}};
  EXPECT_EQ(launch(), 1);
  EXPECT_EQ(wizard_runs_, 0);
}

class SmokeTest : public test::DesktopLayoutTest {};

TEST_F(SmokeTest, SelfCheckPrintsOkWithoutWindowOrSettings) {
  std::ostringstream out;
  EXPECT_EQ(smoke_test(out), 0);
  EXPECT_EQ(out.str(), "BRIDGE_SMOKE:OK\n");
}

// Runs a shell command; returns its standard output and exit code.
std::pair<std::string, int> run_command(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return {"", -1};
  std::string output;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
  const int status = pclose(pipe);
  return {output, WEXITSTATUS(status)};
}

TEST(SmokeProgram, TheExecutablesSelfCheckAnswersOk) {
  // Run without a display: the self-check must open no window.
  const auto [output, code] =
      run_command(std::string("env -u DISPLAY ") + TELVARA_BRIDGE_PATH + " --smoke-test");
  EXPECT_EQ(output, "BRIDGE_SMOKE:OK\n");
  EXPECT_EQ(code, 0);
}

TEST(TrayProgram, AFailedStartIsShownAndWaitsForEnter) {
  // Without a display the tray cannot start: the error is printed after the
  // banner, then the program waits for Enter (given here by the empty input).
  const auto [output, code] = run_command(std::string("env -u DISPLAY ") + TELVARA_BRIDGE_PATH +
                                          " --tray < /dev/null 2>/dev/null");
  const std::string rule(50, '=');
  EXPECT_EQ(output.rfind(rule + "\n  Telvara Bridge - Icone Systeme\n" + rule + "\n", 0), 0U)
      << output;
  EXPECT_NE(output.find("[TRAY] ERREUR: "), std::string::npos) << output;
  EXPECT_NE(output.find("\nAppuyez sur Entree pour quitter..."), std::string::npos) << output;
  EXPECT_EQ(code, 1);
}

}  // namespace
}  // namespace bridge::desktop
