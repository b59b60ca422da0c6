#pragma once

// The tray icon on Windows: a notification-area icon (Shell_NotifyIconW)
// owned by a hidden window of the thread that runs it. The picture comes
// from create_icon_image, the popup menu is built from the provider each
// time it opens, and the icon is added again when Explorer restarts.

#include "shell/desktop/tray_interfaces.hpp"

#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace bridge::desktop {

class Win32TrayIcon : public TrayIcon {
 public:
  static constexpr const wchar_t* kWindowClass = L"TelvaraBridgeTrayWindow";
  static constexpr UINT kIconId = 1;
  // The icon's notifications (mouse, keyboard) reach the window as this message.
  static constexpr UINT kCallbackMessage = WM_APP + 1;

  // Creates the hidden window on the calling thread, which must be the one
  // that calls run() and destroys the icon. Throws BridgeError on failure.
  Win32TrayIcon();
  ~Win32TrayIcon() override;
  Win32TrayIcon(const Win32TrayIcon&) = delete;
  Win32TrayIcon& operator=(const Win32TrayIcon&) = delete;

  void run(bool connected, const std::string& title, MenuProvider menu) override;
  void update(bool connected, const std::string& title) override;
  void stop() override;

  HWND window() const { return window_; }

  // The entries as a popup menu: command identifier = index + 1, separators
  // for empty labels, greyed entries for disabled ones. The caller owns it.
  static HMENU build_menu(const std::vector<MenuEntry>& entries);

 private:
  static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);
  void add_icon();
  void apply_state();
  void open_menu(POINT at);
  void run_command(UINT id);

  HWND window_ = nullptr;
  HICON icon_connected_ = nullptr;
  HICON icon_disconnected_ = nullptr;
  UINT taskbar_created_ = 0;
  MenuProvider menu_;
  std::vector<MenuEntry> entries_;  // the menu as last opened (window thread)

  std::mutex mutex_;  // the state below, written by any thread
  bool connected_ = false;
  std::wstring tip_ = L"Telvara Bridge";
  bool updated_ = false;  // an update() came before run()
  std::atomic<bool> stopping_{false};
};

}  // namespace bridge::desktop
