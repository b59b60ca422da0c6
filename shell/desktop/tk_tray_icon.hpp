#pragma once

// The tray icon on X11: a tktray icon whose photo image is drawn by
// create_icon_image, with a Tk menu rebuilt each time it opens.

#include "shell/desktop/tray_interfaces.hpp"

#include <string>
#include <vector>

namespace bridge::desktop {

class TkApp;

class TkTrayIcon : public TrayIcon {
 public:
  static constexpr const char* kIcon = ".telvara_tray";
  static constexpr const char* kMenu = ".telvara_tray_menu";
  static constexpr const char* kImageConnected = "telvara_icon_connected";
  static constexpr const char* kImageDisconnected = "telvara_icon_disconnected";

  // Needs the tktray package; throws BridgeError when it is missing.
  explicit TkTrayIcon(TkApp& app);

  void run(bool connected, const std::string& title, MenuProvider menu) override;
  void update(bool connected, const std::string& title) override;
  void stop() override;

  // Creates the icon without running the loop (run() does both).
  void show(bool connected, const std::string& title, MenuProvider menu);
  // Rebuilds the menu from the provider and pops it up at (x, y).
  void open_menu(int x, int y);

 private:
  void apply(bool connected, const std::string& title);

  TkApp& app_;
  MenuProvider menu_;
  std::vector<MenuEntry> entries_;  // the menu as last opened
  bool shown_ = false;
  bool stopped_ = false;
  bool connected_ = false;
  std::string title_ = "Telvara Bridge";
};

// Message boxes through Tk, files and folders through the system's opener.
class TkDesktop : public Desktop {
 public:
  explicit TkDesktop(TkApp& app) : app_(app) {}
  void show_info(const std::string& title, const std::string& text) override;
  void show_error(const std::string& title, const std::string& text) override;
  void open_in_editor(const std::filesystem::path& file) override;
  void open_folder(const std::filesystem::path& folder) override;

 private:
  TkApp& app_;
};

}  // namespace bridge::desktop
