#pragma once

// What the tray application needs from the session and from the desktop,
// as small interfaces: the X11 tray (tktray) and a Windows notification-area
// icon are each one implementation, and tests drive the tray with fakes.

#include "runtime/core/json.hpp"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace bridge::desktop {

// One run of the platform session (one client, one event loop).
class BridgeSession {
 public:
  virtual ~BridgeSession() = default;
  // The session loop on the calling thread, until request_stop(); may throw.
  virtual void run() = 0;
  // Any thread; does not wait. The socket is closed on the session's own loop.
  virtual void request_stop() = 0;
  // Any thread: a connection to the platform is open.
  virtual bool is_connected() const = 0;
};

// Builds the session of one start from the merged settings; throws (French
// text) when the client cannot be constructed.
using SessionFactory = std::function<std::unique_ptr<BridgeSession>(const Json& settings)>;

struct MenuEntry {
  std::string label;  // empty for a separator
  bool enabled = false;
  std::function<void()> action;  // none for title lines and separators

  bool separator() const { return label.empty(); }
};

// Texts and enabled states, evaluated each time the menu opens.
using MenuProvider = std::function<std::vector<MenuEntry>()>;

class TrayIcon {
 public:
  virtual ~TrayIcon() = default;
  // Shows the icon and runs its message loop until stop().
  virtual void run(bool connected, const std::string& title, MenuProvider menu) = 0;
  // Any thread: new image state and title.
  virtual void update(bool connected, const std::string& title) = 0;
  // Any thread: ends run().
  virtual void stop() = 0;
};

// Message boxes and opening files, per operating system.
class Desktop {
 public:
  virtual ~Desktop() = default;
  // Throws when the box cannot be shown.
  virtual void show_info(const std::string& title, const std::string& text) = 0;
  virtual void show_error(const std::string& title, const std::string& text) = 0;
  // Linux: xdg-open; Windows: notepad.exe and explorer.exe. Neither waits.
  virtual void open_in_editor(const std::filesystem::path& file) = 0;
  virtual void open_folder(const std::filesystem::path& folder) = 0;
};

}  // namespace bridge::desktop
