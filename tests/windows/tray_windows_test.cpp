// The notification-area icon under Wine (a display is needed: Xvfb): the
// real hidden window and Shell_NotifyIconW, the popup menu opened through
// the icon's callback message and read back from its HMENU, its choices
// reaching the tray, Explorer's restart, and the message boxes' texts.

#include "runtime/core/wide_text.hpp"
#include "shell/desktop/bridge_tray.hpp"
#include "shell/desktop/win32/win32_desktop.hpp"
#include "shell/desktop/win32/win32_tray_icon.hpp"
#include "tests/shell/desktop_fixture.hpp"
#include "tests/shell/tray_fakes.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>

#include <shellapi.h>

#include <fstream>
#include <future>
#include <sstream>
#include <thread>

namespace bridge::desktop {
namespace {

using test::eventually;
using ::testing::ElementsAre;

struct Item {
  std::string text;  // "-" for a separator
  bool enabled = false;

  bool operator==(const Item&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Item& item) {
  return out << item.text << (item.enabled ? "" : " (grisé)");
}

std::vector<Item> read_menu(HMENU menu) {
  std::vector<Item> items;
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    wchar_t text[128] = {};
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_STRING;
    info.dwTypeData = text;
    info.cch = 127;
    GetMenuItemInfoW(menu, i, TRUE, &info);
    if ((info.fType & MFT_SEPARATOR) != 0) {
      items.push_back({"-", false});
    } else {
      items.push_back({utf8::from_wide(text), (info.fState & MFS_DISABLED) == 0});
    }
  }
  return items;
}

// Whether Windows (here Wine's shell) holds an icon for this window.
bool icon_present(HWND window) {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof(data);
  data.hWnd = window;
  data.uID = Win32TrayIcon::kIconId;
  data.uFlags = 0;
  return Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
}

// The tray over fake sessions, its icon and loop on their own thread (the
// window belongs to the thread that created it, as the main thread's does).
class TrayWindowTest : public test::DesktopLayoutTest {
 protected:
  void SetUp() override {
    DesktopLayoutTest::SetUp();
    std::promise<HWND> window;
    auto ready = window.get_future();
    loop_ = std::thread([this, &window] {
      Win32TrayIcon icon;
      TrayDeps deps;
      deps.make_session = [this](const Json&) -> std::unique_ptr<BridgeSession> {
        auto session = std::make_unique<test::FakeSession>();
        const std::lock_guard lock(mutex_);
        sessions_.push_back(session.get());
        return session;
      };
      deps.icon = &icon;
      deps.desktop = &desktop_;
      deps.load_settings = [] {
        return Json{{"vps_url", "ws://127.0.0.1:1"}, {"company_id", "1"}, {"api_key", "k"}};
      };
      deps.timing = {std::chrono::milliseconds(2), std::chrono::milliseconds(5)};
      deps.out = &out_;
      BridgeTrayApp tray(std::move(deps));
      tray_ = &tray;
      window.set_value(icon.window());
      tray.run();
      tray_ = nullptr;
    });
    window_ = ready.get();
  }
  void TearDown() override {
    if (loop_.joinable()) {
      tray_->quit_app();  // any thread: the icon's stop is posted to its window
      loop_.join();
    }
  }

  // Opens the menu as a right click on the icon does and reads it while it
  // is shown, then closes it.
  std::vector<Item> open_menu() {
    PostMessageW(window_, Win32TrayIcon::kCallbackMessage, MAKEWPARAM(200, 200),
                 MAKELPARAM(WM_CONTEXTMENU, Win32TrayIcon::kIconId));
    HWND popup = nullptr;
    EXPECT_TRUE(eventually([&] {
      popup = FindWindowW(L"#32768", nullptr);
      return popup != nullptr && IsWindowVisible(popup);
    })) << "menu jamais ouvert";
    if (popup == nullptr) return {};
    const auto menu = reinterpret_cast<HMENU>(SendMessageW(popup, MN_GETHMENU, 0, 0));
    auto items = read_menu(menu);
    last_ = items;
    SendMessageW(window_, WM_CANCELMODE, 0, 0);
    EXPECT_TRUE(eventually([&] { return !IsWindow(popup) || !IsWindowVisible(popup); }))
        << "menu jamais refermé";
    return items;
  }

  // The choice of an entry of the menu as last opened: the command the
  // popup menu sends its owner window.
  void choose(const std::string& label) {
    for (std::size_t i = 0; i < last_.size(); ++i) {
      if (last_[i].text == label) {
        PostMessageW(window_, WM_COMMAND, MAKEWPARAM(i + 1, 0), 0);
        return;
      }
    }
    ADD_FAILURE() << label << " absent du menu";
  }

  std::mutex mutex_;
  std::vector<test::FakeSession*> sessions_;
  test::FakeDesktop desktop_;
  std::ostringstream out_;
  std::thread loop_;
  HWND window_ = nullptr;
  BridgeTrayApp* tray_ = nullptr;
  std::vector<Item> last_;
};

const Item kSep{"-", false};

TEST_F(TrayWindowTest, MenuBuiltWhenItOpensFollowsStartAndStop) {
  ASSERT_TRUE(eventually([&] { return icon_present(window_); })) << "icône jamais ajoutée";
  EXPECT_THAT(open_menu(),
              ElementsAre(Item{"Telvara Bridge", false}, Item{"Status: Deconnecte", false}, kSep,
                          Item{"Demarrer", true}, Item{"Arreter", false}, Item{"Redemarrer", false},
                          kSep, Item{"Voir le statut", true}, Item{"Configuration", true},
                          Item{"Logs", true}, kSep, Item{"Quitter", true}));
  choose("Demarrer");
  test::FakeSession* session = nullptr;
  ASSERT_TRUE(eventually([&] {
    const std::lock_guard lock(mutex_);
    session = sessions_.empty() ? nullptr : sessions_[0];
    return session != nullptr;
  }));
  auto menu = open_menu();
  ASSERT_EQ(menu.size(), 12U);
  EXPECT_EQ(menu[1], (Item{"Status: Connexion en cours...", false}));
  EXPECT_EQ(menu[3], (Item{"Demarrer", false}));
  EXPECT_EQ(menu[4], (Item{"Arreter", true}));
  EXPECT_EQ(menu[5], (Item{"Redemarrer", true}));

  session->connected = true;
  ASSERT_TRUE(eventually([&] { return tray_->status() == "Connecte"; }));
  EXPECT_EQ(open_menu()[1], (Item{"Status: Connecte au VPS", false}));

  choose("Arreter");
  ASSERT_TRUE(eventually([&] { return session->finished.load(); }));
  menu = open_menu();
  EXPECT_EQ(menu[1], (Item{"Status: Deconnecte", false}));
  EXPECT_EQ(menu[3], (Item{"Demarrer", true}));

  choose("Voir le statut");
  choose("Quitter");
  loop_.join();
  ASSERT_EQ(desktop_.boxes.size(), 1U);
  EXPECT_EQ(desktop_.boxes[0].rfind("info|Telvara Bridge - Statut|Statut: Arrete\n", 0), 0U)
      << desktop_.boxes[0];
  EXPECT_FALSE(icon_present(window_)) << "icône laissée après Quitter";
  EXPECT_NE(out_.str().find("[TRAY] Fermeture..."), std::string::npos);
}

TEST_F(TrayWindowTest, IconComesBackWhenTheTaskbarIsCreatedAgain) {
  ASSERT_TRUE(eventually([&] { return icon_present(window_); }));
  // Explorer ends: its icons are gone.
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof(data);
  data.hWnd = window_;
  data.uID = Win32TrayIcon::kIconId;
  ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &data));
  ASSERT_FALSE(icon_present(window_));
  // The new Explorer says so to every top-level window.
  SendMessageW(window_, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
  EXPECT_TRUE(icon_present(window_));
}

TEST(TrayMenu, EntriesBecomeItemsWithTheirTextsStatesAndSeparators) {
  const std::vector<MenuEntry> entries = {
      {"Telvara Bridge", false, nullptr}, {}, {"Démarrer é", true, [] {}}};
  HMENU menu = Win32TrayIcon::build_menu(entries);
  EXPECT_THAT(read_menu(menu),
              ElementsAre(Item{"Telvara Bridge", false}, kSep, Item{"Démarrer é", true}));
  EXPECT_EQ(GetMenuItemID(menu, 2), 3U);
  DestroyMenu(menu);
}

// The text of the box titled `title`, once it shows; then closes it.
std::string read_box(const std::wstring& title) {
  HWND box = nullptr;
  EXPECT_TRUE(eventually([&] {
    box = FindWindowW(L"#32770", title.c_str());
    return box != nullptr;
  }));
  if (box == nullptr) return {};
  wchar_t text[512] = {};
  GetDlgItemTextW(box, 0xFFFF, text, 511);  // the static text of MessageBoxW
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  return utf8::from_wide(text);
}

TEST(DesktopBoxes, FrenchTextsReachTheBoxAsTheyAre) {
  Win32Desktop desktop;
  const std::string text =
      "Cette société utilise le mode VPS seul. Aucun bridge Windows "
      "n'est nécessaire.\nStatut: Arrêté ✅";
  auto shown = std::async(std::launch::async, [&] { desktop.show_info("Nuvaro Bridge é", text); });
  EXPECT_EQ(read_box(L"Nuvaro Bridge \u00e9"), text);
  shown.get();
  auto error = std::async(std::launch::async, [&] {
    desktop.show_error("Telvara Bridge", "Configuration bridge incomplète");
  });
  EXPECT_EQ(read_box(L"Telvara Bridge"), "Configuration bridge incomplète");
  error.get();
}

// A top-level window of class `window_class` whose title holds `part`.
HWND find_window_titled(const wchar_t* window_class, const std::wstring& part) {
  struct Search {
    const wchar_t* window_class;
    const std::wstring* part;
    HWND found = nullptr;
  } search{window_class, &part};
  EnumWindows(
      [](HWND window, LPARAM param) -> BOOL {
        auto* s = reinterpret_cast<Search*>(param);
        wchar_t name[256] = {};
        wchar_t title[512] = {};
        GetClassNameW(window, name, 255);
        GetWindowTextW(window, title, 511);
        if (std::wstring(name) == s->window_class &&
            std::wstring(title).find(*s->part) != std::wstring::npos) {
          s->found = window;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

TEST(DesktopOpen, NotepadOpensTheFileWhosePathHasSpacesAndAccents) {
  const test::TempDir tmp;
  const auto file = tmp.path() / std::filesystem::path(u8"données été") / "config.json";
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file) << "{}";
  Win32Desktop desktop;
  desktop.open_in_editor(file);
  HWND notepad = nullptr;
  // Notepad names the file it opened in its title.
  ASSERT_TRUE(eventually([&] {
    notepad = find_window_titled(L"Notepad", L"config.json");
    return notepad != nullptr;
  }));
  wchar_t title[512] = {};
  GetWindowTextW(notepad, title, 511);
  EXPECT_EQ(std::wstring(title).find(L"Untitled"), std::wstring::npos);
  PostMessageW(notepad, WM_CLOSE, 0, 0);
}

TEST(DesktopOpen, ExplorerOpensTheFolderWhosePathHasSpacesAndAccents) {
  const test::TempDir tmp;
  const auto folder = tmp.path() / std::filesystem::path(u8"logs été");
  std::filesystem::create_directories(folder);
  Win32Desktop desktop;
  desktop.open_folder(folder);
  // Explorer names the folder it shows in its title.
  HWND explorer = nullptr;
  ASSERT_TRUE(eventually([&] {
    explorer = find_window_titled(L"ExplorerWClass", L"logs \u00e9t\u00e9");
    return explorer != nullptr;
  }));
  PostMessageW(explorer, WM_CLOSE, 0, 0);
}

}  // namespace
}  // namespace bridge::desktop
