// The native wizard window under Wine (a real window on the X display of
// xvfb-run), driven through its controls as a user would: texts typed with
// WM_SETTEXT, buttons pressed with BM_CLICK, keys through the window's own
// keyboard handling. The platform is a loopback HTTP stub; the SQL steps
// reach the SQL Server stand-in prepared by scripts/test-windows. Each step
// is photographed into BRIDGE_WINDOWS_SCREENSHOTS (default: the build tree).

#include "runtime/core/values.hpp"
#include "runtime/core/wide_text.hpp"
#include "runtime/platform/platform.hpp"
#include "shell/desktop/win32_wizard/native_setup_wizard.hpp"
#include "shell/desktop/win32_wizard/wizard_ids.hpp"
#include "tests/shell/desktop_fixture.hpp"
#include "tests/support/http_stub.hpp"
#include "tests/windows/window_capture.hpp"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

namespace bridge::desktop::win32 {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using utf8::from_wide;
using utf8::to_wide;

// The process's own environment: the fixture's layout hides it from
// platform::get_env.
std::string outer_env(const char* name, const char* fallback = "") {
  const char* value = std::getenv(name);
  return value != nullptr ? value : fallback;
}

std::filesystem::path screenshot_dir() {
  std::string folder = outer_env("BRIDGE_WINDOWS_SCREENSHOTS", BRIDGE_SCREENSHOTS);
  // A Unix path from the build or the environment: Wine shows / as Z:.
  if (folder.starts_with("/")) folder = "Z:" + folder;
  return platform::path_from_utf8(folder);
}

std::string window_text(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return from_wide(text);
}

// Every visible control inside the client area, and every text fully drawn
// in its control's size and font; one line per control that is not.
std::string layout_problems(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  std::string problems;
  RECT outer{};
  GetWindowRect(window, &outer);
  if (outer.bottom - outer.top > GetSystemMetrics(SM_CYSCREEN))
    problems += "plus haute que l'écran\n";
  for (HWND child = GetWindow(window, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    if (!IsWindowVisible(child)) continue;
    const std::string name = fmt::format("{} «{}»", GetDlgCtrlID(child), window_text(child));
    RECT box{};
    GetWindowRect(child, &box);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&box), 2);
    wchar_t kind[32] = {};
    GetClassNameW(child, kind, 32);
    if (lstrcmpiW(kind, L"COMBOBOX") == 0) {
      COMBOBOXINFO info{};
      info.cbSize = sizeof info;
      GetComboBoxInfo(child, &info);
      box.bottom = box.top + (info.rcItem.bottom + info.rcItem.top);
      // The longest entry fits the field.
      const HDC dc = GetDC(child);
      const HGDIOBJ old =
          SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(child, WM_GETFONT, 0, 0)));
      const auto count = SendMessageW(child, CB_GETCOUNT, 0, 0);
      for (LRESULT n = 0; n < count; ++n) {
        std::wstring item(static_cast<std::size_t>(SendMessageW(child, CB_GETLBTEXTLEN, n, 0)) + 1,
                          L'\0');
        item.resize(static_cast<std::size_t>(
            SendMessageW(child, CB_GETLBTEXT, n, reinterpret_cast<LPARAM>(item.data()))));
        SIZE extent{};
        GetTextExtentPoint32W(dc, item.c_str(), static_cast<int>(item.size()), &extent);
        if (extent.cx > info.rcItem.right - info.rcItem.left) {
          problems += fmt::format("{}: «{}» coupé\n", name, from_wide(item));
        }
      }
      SelectObject(dc, old);
      ReleaseDC(child, dc);
    }
    if (box.left < 0 || box.top < 0 || box.right > client.right || box.bottom > client.bottom) {
      problems += name + ": hors de la fenêtre\n";
    }
    const bool label = lstrcmpiW(kind, L"STATIC") == 0;
    const bool button = lstrcmpiW(kind, L"BUTTON") == 0;
    if (!label && !button) continue;
    const std::wstring text = to_wide(window_text(child));
    const HDC dc = GetDC(child);
    const HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(child, WM_GETFONT, 0, 0)));
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(child, GWL_STYLE));
    const bool single_line = button || (style & SS_CENTERIMAGE) != 0;
    const bool has_box = button && (style & BS_TYPEMASK) != BS_OWNERDRAW;
    RECT need{0, 0, box.right - box.left - (has_box ? 20 : 0), 0};
    DrawTextW(
        dc, text.c_str(), static_cast<int>(text.size()), &need,
        DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS | (single_line ? DT_SINGLELINE : DT_WORDBREAK));
    SelectObject(dc, old);
    ReleaseDC(child, dc);
    if (need.right > box.right - box.left - (has_box ? 20 : 0) ||
        need.bottom > box.bottom - box.top) {
      problems += fmt::format("{}: {}x{} pour {}x{}\n", name, box.right - box.left,
                              box.bottom - box.top, need.right, need.bottom);
    }
  }
  return problems;
}

class NativeWizardTest : public test::DesktopLayoutTest {
 protected:
  void SetUp() override {
    DesktopLayoutTest::SetUp();
    enable_per_monitor_dpi();
    stub_.answer("/api/v1/onboarding/check-slug", {200, R"({"available": true})"});
    stub_.answer("/api/v1/onboarding/register",
                 {200, R"({"company_id": "C-7", "mode": "bridge_sage", "dashboard_url": "https://d",
                           "config_json": {"server": "localhost", "database": "SAF",
                                           "api_bridge": {"company_id": " C-7 ", "api_key": "k7"},
                                           "template_id": "boulangerie"}})"});
    wizard_ = std::make_unique<NativeSetupWizard>(
        WizardOptions{{stub_.base_url() + "/api/v1", {}}, tmp_.path()});
    wizard_->process_pending();
  }
  void TearDown() override {
    stub_.hold(false);
    wizard_.reset();
  }

  // Handles the window's messages until `condition` holds (10 s at most).
  bool pump_until(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
      wizard_->process_pending();
      if (condition()) return true;
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  void screenshot(const std::string& name) {
    wizard_->process_pending();
    test::capture_window(wizard_->window(), screenshot_dir() / (name + ".png"));
  }

  HWND control(int id) const { return wizard_->control(id); }
  std::string text(int id) const { return window_text(control(id)); }
  void type(int id, const std::string& value) {
    ASSERT_NE(control(id), nullptr) << id;
    SendMessageW(control(id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(to_wide(value).c_str()));
  }
  void click(int id) {
    ASSERT_NE(control(id), nullptr) << id;
    // Runs the click at once; results of background calls wait in the
    // queue for the next pump, so the state in between can be checked.
    SendMessageW(control(id), BM_CLICK, 0, 0);
  }
  void next() { click(WizardWindow::kNextId); }
  void previous() { click(WizardWindow::kBackId); }
  bool enabled(int id) const { return IsWindowEnabled(control(id)) != FALSE; }
  std::string counter() const { return text(WizardWindow::kCounterId); }
  std::string result_line() const { return text(ids::kResult); }
  // A key pressed on the focused control, through the wizard's message loop.
  void press(WPARAM key) {
    const HWND focus = GetFocus();
    PostMessageW(focus, WM_KEYDOWN, key, 1);
    PostMessageW(focus, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001));
    wizard_->process_pending();
  }
  void fill_company(const std::string& password = "motdepasse") {
    type(ids::kCompanyName, "Bijou SARL");
    type(ids::kSlug, "Bijou-SARL");
    type(ids::kAdminName, "Awa Koné");
    type(ids::kAdminEmail, "awa@bijou.ci");
    type(ids::kPassword, password);
  }
  std::size_t registrations() const {
    std::size_t n = 0;
    for (const auto& r : stub_.requests()) n += r.target == "/api/v1/onboarding/register" ? 1 : 0;
    return n;
  }
  std::string sage_database() const { return outer_env("BRIDGE_WINDOWS_SAGE_DATABASE"); }

  test::HttpStub stub_;
  std::unique_ptr<NativeSetupWizard> wizard_;
};

TEST_F(NativeWizardTest, SageModeFromWelcomeToConfigJson) {
  ASSERT_FALSE(sage_database().empty())
      << "BRIDGE_WINDOWS_SAGE_DATABASE manquant: lancez scripts/test-windows";
  EXPECT_EQ(window_text(wizard_->window()), "NUV Setup Wizard");
  EXPECT_EQ(counter(), "Étape 1 / 6");
  EXPECT_EQ(text(ids::kStepTitle), "Bienvenue dans NUV Setup Wizard");
  EXPECT_FALSE(enabled(WizardWindow::kBackId));
  EXPECT_EQ(layout_problems(wizard_->window()), "");
  screenshot("wizard_step1");
  next();

  EXPECT_EQ(counter(), "Étape 2 / 6");
  EXPECT_EQ(text(ids::kStepTitle), "Informations de votre entreprise");
  next();  // empty company name
  EXPECT_EQ(wizard_->step(), 1);
  EXPECT_THAT(wizard_->warnings(), ElementsAre("⚠️ Nom de l'entreprise requis"));
  EXPECT_EQ(wizard_->colour_of(ids::kWarning), "#f59e0b");

  fill_company();
  // The company types in menu order, the first one chosen.
  EXPECT_EQ(SendMessageW(control(ids::kCompanyType), CB_GETCOUNT, 0, 0), 20);
  EXPECT_EQ(text(ids::kCompanyType), "Multi-activite / Commerce general");
  SendMessageW(control(ids::kCompanyType), CB_SETCURSEL, 1, 0);
  SetFocus(control(ids::kSlug));
  SetFocus(control(ids::kCity));  // the slug field loses the focus: the check runs
  ASSERT_TRUE(pump_until([&] { return text(ids::kSlugStatus) == "✅ Disponible"; }));
  EXPECT_EQ(wizard_->colour_of(ids::kSlugStatus), "#10b981");
  EXPECT_EQ(stub_.requests().back().target, "/api/v1/onboarding/check-slug?slug=bijou-sarl");
  screenshot("wizard_step2");
  next();

  EXPECT_EQ(counter(), "Étape 3 / 6");
  EXPECT_EQ(SendMessageW(control(ids::kModeRadio), BM_GETCHECK, 0, 0), BST_CHECKED);
  click(ids::kModeRadio + 1);
  EXPECT_EQ(wizard_->mode(), "bridge_sage");
  screenshot("wizard_step3");
  next();

  EXPECT_EQ(text(ids::kStepTitle), "Connexion SQL Server Sage");
  EXPECT_EQ(text(ids::kDatabaseHint), "SAF");
  type(ids::kServer, "serveur-inconnu");
  type(ids::kDatabase, sage_database());
  screenshot("wizard_step4");
  next();

  EXPECT_EQ(counter(), "Étape 5 / 6");
  EXPECT_EQ(text(ids::kStepTitle), "Test de connexion");
  EXPECT_FALSE(enabled(WizardWindow::kNextId));
  ASSERT_TRUE(pump_until([&] { return enabled(WizardWindow::kNextId); }));
  EXPECT_EQ(text(WizardWindow::kNextId), "Réessayer");
  EXPECT_EQ(wizard_->colour_of(ids::kResult), "#ef4444");
  EXPECT_NE(result_line(), "");
  screenshot("wizard_step5_failed");
  next();  // back to the settings, which are kept

  EXPECT_EQ(counter(), "Étape 4 / 6");
  EXPECT_EQ(text(ids::kServer), "serveur-inconnu");
  type(ids::kServer, "localhost");
  next();
  ASSERT_TRUE(pump_until([&] { return enabled(WizardWindow::kNextId); }));
  EXPECT_EQ(result_line(), "Connexion réussie ✅");
  EXPECT_EQ(wizard_->colour_of(ids::kResult), "#10b981");
  EXPECT_EQ(text(WizardWindow::kNextId), "Suivant →");
  screenshot("wizard_step5");
  next();

  EXPECT_EQ(counter(), "Étape 6 / 6");
  ASSERT_TRUE(pump_until([&] { return enabled(WizardWindow::kNextId); }));
  EXPECT_THAT(result_line(), HasSubstr("✅ Entreprise enregistrée avec succès!"));
  EXPECT_THAT(result_line(), HasSubstr("Company ID : C-7"));
  EXPECT_EQ(text(WizardWindow::kNextId), "Terminer");
  EXPECT_FALSE(enabled(WizardWindow::kBackId));
  EXPECT_EQ(layout_problems(wizard_->window()), "");
  screenshot("wizard_step6");
  const auto request = stub_.requests().back();
  EXPECT_EQ(request.content_type, "application/json");
  EXPECT_EQ(request.accept, "application/json");
  const Json sent = Json::parse(request.body);
  EXPECT_EQ(sent["company"]["slug"], "bijou-sarl");
  EXPECT_EQ(sent["company"]["template_id"], "boulangerie");
  EXPECT_EQ(sent["admin_user"]["full_name"], "Awa Koné");
  EXPECT_EQ(sent["mode"], "bridge_sage");
  EXPECT_EQ(sent["sql_config"]["server"], "localhost");
  EXPECT_EQ(sent["sql_config"]["trusted_connection"], true);
  next();

  EXPECT_TRUE(wizard_->closed());
  EXPECT_FALSE(IsWindow(wizard_->window()));
  const Json written = read_config();
  EXPECT_EQ(written["api_bridge"]["company_id"], "C-7");
  EXPECT_EQ(written["api_bridge"]["api_key"], "k7");
  EXPECT_EQ(written["company_profile"]["label"], "Boulangerie");
}

TEST_F(NativeWizardTest, ValidationMessagesStayAndEveryTextIsShownWhole) {
  next();
  // Each failed attempt adds its line; all four stay on the step.
  next();
  type(ids::kCompanyName, "Bijou SARL");
  type(ids::kSlug, "bijou sarl");
  next();
  type(ids::kSlug, "bijou_sarl");
  next();
  type(ids::kSlug, "bijou-sarl");
  next();
  type(ids::kAdminName, "Awa Koné");
  type(ids::kAdminEmail, "awa@bijou.ci");
  type(ids::kPassword, "7 carac");
  next();
  EXPECT_THAT(wizard_->warnings(),
              ElementsAre("⚠️ Nom de l'entreprise requis",
                          "⚠️ Slug invalide (lettres minuscules, chiffres, tirets)",
                          "⚠️ Slug invalide (lettres minuscules, chiffres, tirets)",
                          "⚠️ Nom et email administrateur requis",
                          "⚠️ Mot de passe minimum 8 caractères"));
  for (int n = 0; n < 5; ++n) EXPECT_TRUE(IsWindowVisible(control(ids::kWarning + n))) << n;
  EXPECT_EQ(layout_problems(wizard_->window()), "");
  screenshot("wizard_company_warnings");
  wizard_->process_pending();  // messages stay: no timer takes them away
  EXPECT_EQ(wizard_->warnings().size(), 5U);

  type(ids::kPassword, "        ");  // eight spaces are eight characters
  next();
  EXPECT_EQ(counter(), "Étape 3 / 6");
  EXPECT_TRUE(wizard_->warnings().empty());  // a new step starts without messages
  // A click on the description chooses its mode.
  SendMessageW(control(ids::kModeDescription + 2), WM_LBUTTONDOWN, MK_LBUTTON, 0);
  SendMessageW(control(ids::kModeDescription + 2), WM_LBUTTONUP, 0, 0);
  wizard_->process_pending();
  EXPECT_EQ(wizard_->mode(), "bridge_nuv");
  EXPECT_EQ(layout_problems(wizard_->window()), "");
  next();

  EXPECT_EQ(text(ids::kStepTitle), "Nouvelle base NUV locale");
  EXPECT_EQ(text(ids::kDatabaseHint), "NUV_MABDD");
  EXPECT_EQ(text(ids::kFieldLabel + ids::kDatabase - 400), "Nom de la base (sera créée)");
  // Windows authentication hides the SQL login until it is unchecked.
  EXPECT_EQ(SendMessageW(control(ids::kTrusted), BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_FALSE(IsWindowVisible(control(ids::kSqlUser)));
  EXPECT_FALSE(IsWindowVisible(control(ids::kSqlPassword)));
  next();
  click(ids::kTrusted);
  EXPECT_TRUE(IsWindowVisible(control(ids::kSqlUser)));
  EXPECT_TRUE(IsWindowVisible(control(ids::kSqlPassword)));
  EXPECT_NE(GetWindowLongPtrW(control(ids::kSqlPassword), GWL_STYLE) & ES_PASSWORD, 0);
  type(ids::kServer, "localhost");
  next();
  EXPECT_THAT(wizard_->warnings(), ElementsAre("⚠️ Serveur et base de données requis",
                                               "⚠️ Serveur et base de données requis"));
  EXPECT_EQ(layout_problems(wizard_->window()), "");
  screenshot("wizard_sql_credentials_warnings");
  click(ids::kTrusted);
  EXPECT_FALSE(IsWindowVisible(control(ids::kSqlUser)));
  EXPECT_EQ(layout_problems(wizard_->window()), "");
}

TEST_F(NativeWizardTest, CloudOnlySkipsTheSqlStepsBothWaysAndShowsTheRegistrationOutcome) {
  stub_.answer("/api/v1/onboarding/register", {409, R"({"detail":"slug déjà pris"})"});
  next();
  fill_company();
  next();
  EXPECT_EQ(counter(), "Étape 3 / 6");
  EXPECT_EQ(wizard_->mode(), "vps_only");
  stub_.hold(true);
  next();
  EXPECT_EQ(counter(), "Étape 6 / 6");  // the SQL steps are skipped
  EXPECT_EQ(text(ids::kStepTitle), "Enregistrement sur la plateforme NUV");
  ASSERT_TRUE(pump_until([&] { return registrations() == 1; }));
  EXPECT_FALSE(Json::parse(stub_.requests().back().body).contains("sql_config"));
  // While the request runs, neither button leaves the step.
  EXPECT_FALSE(enabled(WizardWindow::kBackId));
  EXPECT_FALSE(enabled(WizardWindow::kNextId));
  EXPECT_EQ(result_line(), "⟳ Enregistrement en cours...");
  previous();
  next();
  EXPECT_EQ(counter(), "Étape 6 / 6");
  screenshot("wizard_registration_running");
  stub_.hold(false);
  ASSERT_TRUE(pump_until([&] { return enabled(WizardWindow::kNextId); }));
  EXPECT_EQ(result_line(), R"(❌ Erreur VPS (409): {"detail":"slug déjà pris"})");
  EXPECT_EQ(wizard_->colour_of(ids::kResult), "#ef4444");
  EXPECT_FALSE(std::filesystem::exists(config_path()));
  screenshot("wizard_registration_refused");

  // Back from the last step lands on the mode step, past the SQL steps.
  ASSERT_TRUE(enabled(WizardWindow::kBackId));
  previous();
  EXPECT_EQ(counter(), "Étape 3 / 6");
  stub_.answer("/api/v1/onboarding/register",
               {200, R"({"company_id": "C-8", "mode": "vps_only", "config_json": {}})"});
  next();
  ASSERT_TRUE(pump_until([&] { return enabled(WizardWindow::kNextId); }));
  EXPECT_THAT(result_line(), HasSubstr("✅ Entreprise enregistrée avec succès!"));
  EXPECT_EQ(registrations(), 2U);
  EXPECT_FALSE(enabled(WizardWindow::kBackId));
  EXPECT_TRUE(std::filesystem::exists(config_path()));
  EXPECT_EQ(layout_problems(wizard_->window()), "");
  screenshot("wizard_registration_done");
  next();  // "Terminer"
  EXPECT_TRUE(wizard_->closed());
}

TEST_F(NativeWizardTest, NewLocalDatabaseIsCreatedOnTheServer) {
  const std::string database = fmt::format("NUV_WIZ_{}", platform::process_id());
  next();
  fill_company();
  next();
  click(ids::kModeRadio + 2);
  next();
  type(ids::kServer, "localhost");
  type(ids::kDatabase, database);
  next();
  EXPECT_EQ(text(ids::kStepTitle), "Création de la base");
  ASSERT_TRUE(pump_until([&] { return enabled(WizardWindow::kNextId); }));
  EXPECT_EQ(result_line(), "Base '" + database + "' créée avec succès ✅");
  // The database now exists: the connection test reaches it.
  EXPECT_TRUE(_test_odbc({{"server", "localhost"},
                          {"database", database},
                          {"trusted_connection", true},
                          {"user", ""},
                          {"password", ""}})
                  .first);
}

TEST_F(NativeWizardTest, ASlugAnswerArrivingAfterTheStepWasLeftIsDropped) {
  next();
  fill_company();
  stub_.hold(true);
  SetFocus(control(ids::kSlug));
  SetFocus(control(ids::kCity));
  EXPECT_EQ(text(ids::kSlugStatus), "⟳ Vérification...");
  ASSERT_TRUE(pump_until([&] { return stub_.requests().size() == 1; }));
  next();
  EXPECT_EQ(counter(), "Étape 3 / 6");
  previous();
  stub_.hold(false);
  // The answer reaches the window but belongs to the earlier visit.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  wizard_->process_pending();
  EXPECT_EQ(text(ids::kSlugStatus), "");
  EXPECT_EQ(text(ids::kCompanyName), "Bijou SARL");  // the fields are kept
}

TEST_F(NativeWizardTest, TheCloseBoxWhileRegisteringClosesAtOnceAndTheLateAnswerGoesNowhere) {
  next();
  fill_company();
  next();
  stub_.hold(true);
  next();
  ASSERT_TRUE(pump_until([&] { return registrations() == 1; }));
  SendMessageW(wizard_->window(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(wizard_->closed());
  stub_.hold(false);
  wizard_.reset();  // waits for the call, whose result finds no window
  EXPECT_EQ(registrations(), 1U);
}

TEST_F(NativeWizardTest, KeyboardTabEnterAndEscape) {
  press(VK_RETURN);  // the welcome step's focus is on "Suivant →"
  EXPECT_EQ(counter(), "Étape 2 / 6");
  EXPECT_EQ(GetFocus(), control(ids::kCompanyName));
  press(VK_TAB);
  EXPECT_EQ(GetFocus(), control(ids::kSlug));
  press(VK_TAB);
  EXPECT_EQ(GetFocus(), control(ids::kCity));
  press(VK_RETURN);  // Enter in a field goes forward: validation speaks
  EXPECT_THAT(wizard_->warnings(), ElementsAre("⚠️ Nom de l'entreprise requis"));
  press(VK_ESCAPE);
  EXPECT_TRUE(wizard_->closed());
}

TEST_F(NativeWizardTest, AMonitorWithAnotherDpiScalesFontsAndSizes) {
  next();
  RECT before{};
  GetWindowRect(control(WizardWindow::kNextId), &before);
  const auto font_height = [&](int id) {
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control(id), WM_GETFONT, 0, 0)), sizeof font,
               &font);
    return std::abs(font.lfHeight);
  };
  const int title_before = font_height(ids::kStepTitle);
  RECT suggested{40, 40, 40 + 930, 40 + 870};
  SendMessageW(wizard_->window(), WM_DPICHANGED, MAKEWPARAM(144, 144),
               reinterpret_cast<LPARAM>(&suggested));
  wizard_->process_pending();
  EXPECT_EQ(wizard_->dpi(), 144U);
  RECT after{};
  GetWindowRect(control(WizardWindow::kNextId), &after);
  EXPECT_EQ(after.right - after.left, (before.right - before.left) * 3 / 2);
  EXPECT_EQ(font_height(ids::kStepTitle), title_before * 3 / 2);
  RECT client{};
  GetClientRect(wizard_->window(), &client);
  EXPECT_EQ(client.right, 930);
  next();
  EXPECT_EQ(layout_problems(wizard_->window()), "");
  screenshot("wizard_company_144dpi");
}

}  // namespace
}  // namespace bridge::desktop::win32
