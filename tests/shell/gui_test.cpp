// Window tests under X (xvfb-run in the suite): the wizard driven through its
// steps by invoked buttons and generated events, the tray icon docked in a
// real tray (trayer), screenshots of each in the test output folder.

#include "runtime/core/values.hpp"
#include "shell/desktop/bridge_launcher.hpp"
#include "shell/desktop/bridge_tray.hpp"
#include "shell/desktop/setup_wizard.hpp"
#include "shell/desktop/tk_app.hpp"
#include "shell/desktop/tk_tray_icon.hpp"
#include "testing/sqlserver_standin/driver/odbc_env.hpp"
#include "tests/shell/desktop_fixture.hpp"
#include "tests/shell/https_stub.hpp"
#include "tests/shell/tray_fakes.hpp"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <sstream>
#include <thread>

extern char** environ;

namespace bridge::desktop {
namespace {

using ::testing::HasSubstr;

const std::filesystem::path kOutput = BRIDGE_TEST_OUTPUT_DIR;

// Handles the window's events until `condition` holds (10 s at most).
bool pump_until(TkApp& app, const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    app.process_pending();
    if (condition()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

void screenshot(TkApp& app, const std::string& name) {
  app.eval("update");
  std::filesystem::create_directories(kOutput);
  const std::string command =
      "import -window root " + (kOutput / (name + ".png")).string() + " 2>/dev/null";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

class WizardWindowTest : public test::DesktopLayoutTest {
 protected:
  void SetUp() override {
    DesktopLayoutTest::SetUp();
    stub_.answer("/api/v1/onboarding/check-slug", {200, R"({"available": true})"});
    stub_.answer("/api/v1/onboarding/register",
                 {200, R"({"company_id": "C-7", "mode": "bridge_sage", "dashboard_url": "https://d",
                           "config_json": {"server": "localhost", "database": "SAF",
                                           "api_bridge": {"company_id": "C-7", "api_key": "k7"},
                                           "template_id": "boulangerie"}})"});
    wizard_ = std::make_unique<NUVSetupWizard>(
        app_, WizardOptions{{stub_.base_url() + "/api/v1", {stub_.ca_file()}}, tmp_.path()});
    app_.eval("update");
    app_.eval(kLayoutCheck);
  }
  void TearDown() override { wizard_.reset(); }

  // Every label, field and button of the window that is shown, inside the
  // window and given at least the size it asks for (a cut label or a crushed
  // field gets less); one line per widget that is not.
  static constexpr const char* kLayoutCheck = R"tcl(
    proc layout_problems {} {
      update
      set top .wizard
      set problems {}
      if {[winfo height $top] > [winfo screenheight $top]} { lappend problems "$top: plus haute que l'écran" }
      set queue [winfo children $top]
      while {[llength $queue]} {
        set w [lindex $queue 0]
        set queue [lrange $queue 1 end]
        lappend queue {*}[winfo children $w]
        if {[winfo class $w] ni {Label TLabel TEntry TButton TCheckbutton TRadiobutton TCombobox}} continue
        if {![winfo ismapped $w]} { lappend problems "$w: non affiché"; continue }
        set x [expr {[winfo rootx $w] - [winfo rootx $top]}]
        set y [expr {[winfo rooty $w] - [winfo rooty $top]}]
        if {$x < 0 || $y < 0 || $x + [winfo width $w] > [winfo width $top] ||
            $y + [winfo height $w] > [winfo height $top]} { lappend problems "$w: hors de la fenêtre" }
        if {[winfo width $w] < [winfo reqwidth $w] || [winfo height $w] < [winfo reqheight $w]} {
          lappend problems "$w: [winfo width $w]x[winfo height $w] pour [winfo reqwidth $w]x[winfo reqheight $w]"
        }
      }
      return [join $problems "\n"]
    }
  )tcl";
  std::string layout_problems() { return app_.eval("layout_problems"); }
  std::string warnings() {
    return app_.eval("lmap w [winfo children .wizard.messages] {$w cget -text}");
  }
  std::size_t registrations() {
    std::size_t n = 0;
    for (const auto& r : stub_.requests()) n += r.target == "/api/v1/onboarding/register" ? 1 : 0;
    return n;
  }
  bool back_enabled() { return app_.eval(".wizard.footer.back instate disabled") == "0"; }

  std::string text(const std::string& widget) { return app_.eval(widget + " cget -text"); }
  std::string counter() { return text(".wizard.header.counter"); }
  void next() { app_.eval(".wizard.footer.next invoke"); }
  void previous() { app_.eval(".wizard.footer.back invoke"); }
  bool next_enabled() { return app_.eval(".wizard.footer.next instate disabled") == "0"; }
  std::string result_line() { return text(".wizard.body.result"); }
  void fill(const std::string& field, const std::string& value) {
    app_.set_var("wiz(" + field + ")", value);
  }

  test::TempDir certs_;
  test::HttpsStub stub_{certs_.path()};
  standin::OdbcTestEnv odbc_{certs_.path() / "odbc"};
  TkApp app_;
  std::unique_ptr<NUVSetupWizard> wizard_;
};

TEST_F(WizardWindowTest, SageModeFromWelcomeToConfigJson) {
  EXPECT_EQ(app_.eval("wm title .wizard"), "NUV Setup Wizard");
  EXPECT_EQ(counter(), "Étape 1 / 6");
  EXPECT_EQ(app_.eval(".wizard.footer.back instate disabled"), "1");
  screenshot(app_, "wizard_step1");
  next();

  EXPECT_EQ(counter(), "Étape 2 / 6");
  EXPECT_EQ(text(".wizard.body.title"), "Informations de votre entreprise");
  next();  // empty company name
  EXPECT_EQ(wizard_->step(), 1);
  EXPECT_EQ(warnings(), "{⚠️ Nom de l'entreprise requis}");
  screenshot(app_, "wizard_step2_validation");

  fill("company_name", "Bijou SARL");
  fill("slug", "Bijou-SARL");
  fill("admin_name", "Awa Koné");
  fill("admin_email", "awa@bijou.ci");
  fill("password", "motdepasse");
  app_.eval("event generate .wizard.body.slug <FocusOut>");
  ASSERT_TRUE(pump_until(app_, [&] { return text(".wizard.body.slug_status") == "✅ Disponible"; }));
  next();

  EXPECT_EQ(counter(), "Étape 3 / 6");
  app_.eval(".wizard.body.mode_bridge_sage.radio invoke");
  EXPECT_EQ(wizard_->mode(), "bridge_sage");
  screenshot(app_, "wizard_step3");
  next();

  EXPECT_EQ(text(".wizard.body.title"), "Connexion SQL Server Sage");
  fill("server", "serveur-inconnu");
  fill("database", "SAF");
  screenshot(app_, "wizard_step4");
  next();

  EXPECT_EQ(counter(), "Étape 5 / 6");
  ASSERT_TRUE(pump_until(app_, [&] { return next_enabled(); }));
  EXPECT_EQ(text(".wizard.footer.next"), "Réessayer");
  EXPECT_EQ(app_.eval(".wizard.body.result cget -foreground"), "#ef4444");
  next();  // back to the settings

  EXPECT_EQ(counter(), "Étape 4 / 6");
  odbc_.create_database("SAF");
  fill("server", odbc_.server());
  next();
  ASSERT_TRUE(pump_until(app_, [&] { return next_enabled(); }));
  EXPECT_EQ(result_line(), "Connexion réussie ✅");
  EXPECT_EQ(text(".wizard.footer.next"), "Suivant →");
  screenshot(app_, "wizard_step5");
  next();

  EXPECT_EQ(counter(), "Étape 6 / 6");
  ASSERT_TRUE(pump_until(app_, [&] { return next_enabled(); }));
  EXPECT_THAT(result_line(), HasSubstr("✅ Entreprise enregistrée avec succès!"));
  EXPECT_EQ(text(".wizard.footer.next"), "Terminer");
  screenshot(app_, "wizard_step6");
  const Json sent = Json::parse(stub_.requests().back().body);
  EXPECT_EQ(sent["company"]["slug"], "bijou-sarl");
  EXPECT_EQ(sent["sql_config"]["server"], odbc_.server());
  next();

  EXPECT_TRUE(wizard_->closed());
  EXPECT_EQ(app_.eval("winfo exists .wizard"), "0");
  const Json written = read_config();
  EXPECT_EQ(written["api_bridge"]["api_key"], "k7");
  EXPECT_EQ(written["company_profile"]["label"], "Boulangerie");
}

TEST_F(WizardWindowTest, EveryStepKeepsItsFieldsLabelsAndMessagesInSight) {
  EXPECT_EQ(layout_problems(), "");
  next();
  EXPECT_EQ(text(".wizard.body.pair_company_name.l_slug"),
            "Identifiant unique (slug) *  ex: bijou-sarl");
  // Each failed attempt adds its line; all four stay readable.
  next();
  fill("company_name", "Bijou SARL");
  fill("slug", "bijou sarl");
  next();
  fill("slug", "bijou-sarl");
  next();
  fill("admin_name", "Awa Koné");
  fill("admin_email", "awa@bijou.ci");
  fill("password", "court");
  next();
  EXPECT_EQ(
      warnings(),
      "{⚠️ Nom de l'entreprise requis} {⚠️ Slug invalide (lettres minuscules, chiffres, "
      "tirets)} {⚠️ Nom et email administrateur requis} {⚠️ Mot de passe minimum 8 "
      "caractères}");
  EXPECT_EQ(layout_problems(), "");
  screenshot(app_, "wizard_company_four_warnings");
  fill("password", "motdepasse");
  next();
  EXPECT_EQ(warnings(), "");  // a new step starts without messages
  EXPECT_EQ(layout_problems(), "");
  app_.eval(".wizard.body.mode_bridge_nuv.radio invoke");
  next();

  // SQL authentication chosen after a failed attempt: its two fields get
  // their full height, and every message shows.
  EXPECT_EQ(text(".wizard.body.title"), "Nouvelle base NUV locale");
  next();
  app_.eval(".wizard.body.trusted invoke");
  EXPECT_EQ(app_.get_var("wiz(trusted)"), "0");
  next();
  next();
  EXPECT_EQ(
      warnings(),
      "{⚠️ Serveur et base de données requis} {⚠️ Serveur et base de données requis} "
      "{⚠️ Serveur et base de données requis}");
  EXPECT_EQ(layout_problems(), "");
  EXPECT_EQ(app_.eval("winfo ismapped .wizard.body.credentials.sql_password"), "1");
  screenshot(app_, "wizard_sql_credentials_warnings");
}

TEST_F(WizardWindowTest, CloudOnlyRegistersOnceAtATimeAndShowsThatOutcome) {
  stub_.answer("/api/v1/onboarding/register", {409, R"({"detail":"slug déjà pris"})"});
  fill("company_name", "Nuage");
  fill("slug", "nuage");
  fill("admin_name", "A");
  fill("admin_email", "a@n.ci");
  fill("password", "        ");
  next();
  next();
  EXPECT_EQ(counter(), "Étape 3 / 6");
  stub_.hold(true);
  next();
  EXPECT_EQ(counter(), "Étape 6 / 6");  // the SQL steps are skipped
  ASSERT_TRUE(pump_until(app_, [&] { return registrations() == 1; }));
  EXPECT_FALSE(Json::parse(stub_.requests().back().body).contains("sql_config"));
  // While the request runs, neither button leaves the step.
  EXPECT_FALSE(back_enabled());
  EXPECT_FALSE(next_enabled());
  previous();
  EXPECT_EQ(counter(), "Étape 6 / 6");
  EXPECT_EQ(layout_problems(), "");
  screenshot(app_, "wizard_registration_running");
  stub_.hold(false);
  ASSERT_TRUE(pump_until(app_, [&] { return next_enabled(); }));
  EXPECT_EQ(result_line(), R"(❌ Erreur VPS (409): {"detail":"slug déjà pris"})");
  EXPECT_EQ(app_.eval(".wizard.body.result cget -foreground"), "#ef4444");
  EXPECT_FALSE(std::filesystem::exists(config_path()));

  // After a failure the user may go back (to the mode step) and try again.
  ASSERT_TRUE(back_enabled());
  previous();
  EXPECT_EQ(counter(), "Étape 3 / 6");
  EXPECT_EQ(registrations(), 1U);
  stub_.answer("/api/v1/onboarding/register",
               {200, R"({"company_id": "C-8", "mode": "vps_only", "config_json": {}})"});
  next();
  ASSERT_TRUE(pump_until(app_, [&] { return next_enabled(); }));
  EXPECT_THAT(result_line(), HasSubstr("✅ Entreprise enregistrée avec succès!"));
  EXPECT_EQ(registrations(), 2U);
  // A registered company is not registered again.
  EXPECT_FALSE(back_enabled());
  EXPECT_TRUE(std::filesystem::exists(config_path()));
  EXPECT_EQ(layout_problems(), "");
  screenshot(app_, "wizard_registration_done");
}

class LauncherWindowTest : public test::DesktopLayoutTest {};

TEST_F(LauncherWindowTest, WizardClosedByItsWindowButtonGivesExitOne) {
  TkApp app;
  test::FakeDesktop desktop;
  LauncherDeps deps;
  deps.load_settings = [] { return Json{{"company_id", ""}}; };
  deps.run_wizard = [&] {
    NUVSetupWizard wizard(app, default_wizard_options());
    app.eval("after 50 {wm protocol .wizard WM_DELETE_WINDOW}");  // the close button's handler
    app.eval("after 60 {telvara_wizard close}");
    wizard.run();
  };
  deps.desktop = &desktop;
  deps.run_tray = [] { return 0; };
  std::ostringstream out;
  EXPECT_EQ(launcher_main({}, deps, out), 1);
  ASSERT_EQ(desktop.boxes.size(), 1U);
  EXPECT_THAT(desktop.boxes[0], HasSubstr("Configuration bridge incomplète"));
}

// trayer as the X tray, for the lifetime of a test.
class Trayer {
 public:
  Trayer() {
    std::string program = "trayer";
    std::vector<std::string> args{program,  "--height", "64",      "--widthtype", "request",
                                  "--edge", "top",      "--align", "right"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    EXPECT_EQ(posix_spawnp(&pid_, "trayer", nullptr, nullptr, argv.data(), environ), 0);
  }
  ~Trayer() {
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
  }

 private:
  pid_t pid_ = 0;
};

class TrayWindowTest : public test::DesktopLayoutTest {};

TEST_F(TrayWindowTest, IconDocksShowsBothImagesAndItsMenuFollowsStartAndStop) {
  Trayer trayer;
  TkApp app;
  TkTrayIcon icon(app);
  test::FakeDesktop desktop;
  TrayDeps deps;
  deps.make_session = [](const Json&) { return std::make_unique<test::FakeSession>(); };
  deps.icon = &icon;
  deps.desktop = &desktop;
  deps.load_settings = [] { return Json{{"company_id", "1"}, {"api_key", "k"}}; };
  deps.timing = {std::chrono::milliseconds(2), std::chrono::milliseconds(5)};
  std::ostringstream out;
  deps.out = &out;
  BridgeTrayApp tray(std::move(deps));
  icon.show(false, "Telvara Bridge", [&] { return tray.setup_menu(); });

  ASSERT_TRUE(pump_until(app, [&] {
    return app.eval(".telvara_tray docked") == "1" && !app.eval(".telvara_tray bbox").empty();
  }));
  // The images as Tk holds them: outer ring, inner disc, indicator dot.
  for (const auto& [image, outer, dot] :
       {std::tuple{"telvara_icon_connected", "34 139 34", "0 255 0"},
        std::tuple{"telvara_icon_disconnected", "180 30 30", "255 0 0"}}) {
    EXPECT_EQ(app.eval(std::string(image) + " get 32 6"), outer) << image;
    EXPECT_EQ(app.eval(std::string(image) + " get 20 20"), "255 255 255") << image;
    EXPECT_EQ(app.eval(std::string(image) + " get 53 53"), dot) << image;
  }
  EXPECT_EQ(app.eval(".telvara_tray cget -image"), "telvara_icon_disconnected");

  auto state = [&](int index) {
    return app.eval(fmt::format("{} entrycget {} -state", TkTrayIcon::kMenu, index));
  };
  icon.open_menu(0, 0);
  app.eval(std::string("tk::MenuUnpost ") + TkTrayIcon::kMenu);
  EXPECT_EQ(app.eval(fmt::format("{} entrycget 1 -label", TkTrayIcon::kMenu)),
            "Status: Deconnecte");
  EXPECT_EQ(state(3), "normal");
  EXPECT_EQ(state(4), "disabled");
  app.eval(fmt::format("{} invoke 3", TkTrayIcon::kMenu));  // Demarrer
  ASSERT_TRUE(pump_until(app, [&] { return tray.status() == "Connexion en cours"; }));
  icon.open_menu(0, 0);
  app.eval(std::string("tk::MenuUnpost ") + TkTrayIcon::kMenu);
  EXPECT_EQ(state(3), "disabled");
  EXPECT_EQ(state(4), "normal");
  EXPECT_EQ(state(5), "normal");
  EXPECT_EQ(app.get_var("telvara_tray_title"), "Telvara Bridge - Connexion en cours");
  screenshot(app, "tray_icon");
  app.eval(fmt::format("{} invoke 4", TkTrayIcon::kMenu));  // Arreter
  icon.open_menu(0, 0);
  app.eval(std::string("tk::MenuUnpost ") + TkTrayIcon::kMenu);
  EXPECT_EQ(state(3), "normal");
  ASSERT_TRUE(pump_until(
      app, [&] { return app.get_var("telvara_tray_title") == "Telvara Bridge - Arrete"; }));
}

TEST_F(TrayWindowTest, WithoutXdgOpenTheConfigurationEntryShowsAFrenchBox) {
  TkApp app;
  TkDesktop desktop(app);
  test::FakeIcon icon;
  TrayDeps deps;
  deps.make_session = [](const Json&) { return std::make_unique<test::FakeSession>(); };
  deps.icon = &icon;
  deps.desktop = &desktop;
  deps.load_settings = [] { return Json{{"company_id", "1"}, {"api_key", "k"}}; };
  std::ostringstream out;
  deps.out = &out;
  BridgeTrayApp tray(std::move(deps));
  const test::TempDir empty;
  const test::ScopedEnv path("PATH", empty.path().string());  // no xdg-open anywhere
  // The box is modal: read it, photograph it and close it from the event loop.
  std::filesystem::create_directories(kOutput);
  app.eval(fmt::format(R"tcl(after 300 {{
      set ::box_title [wm title .__tk__messagebox]
      set ::box_text [.__tk__messagebox.msg cget -text]
      update
      catch {{exec /usr/bin/import -window root {}}}
      .__tk__messagebox.ok invoke
    }})tcl",
                       (kOutput / "tray_without_xdg_open.png").string()));
  tray.open_config();  // returns once the box is closed
  EXPECT_EQ(app.get_var("box_title"), "Telvara Bridge");
  EXPECT_THAT(app.get_var("box_text"),
              HasSubstr("Le programme xdg-open est introuvable : installez le paquet xdg-utils."));
  EXPECT_THAT(app.get_var("box_text"), HasSubstr("Impossible d'ouvrir la configuration "));
}

}  // namespace
}  // namespace bridge::desktop
