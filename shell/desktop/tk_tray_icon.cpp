/*
 * Shows a tray icon with a tooltip and a popup menu, and opens message boxes and files for the
 * tray's actions. Clicks travel from Tk bindings to two registered Tcl commands: one rebuilds and
 * pops up the menu, the other runs the chosen entry by its index in entries_. State changes go the
 * other way, as update and stop post to the window's thread, where the members are then changed
 * without a lock. The constructor must come first, because show uses the photo images and commands
 * it registers.
 */
#include "shell/desktop/tk_tray_icon.hpp"

#include "runtime/core/values.hpp"
#include "shell/desktop/desktop_open.hpp"
#include "shell/desktop/tk_app.hpp"
#include "shell/desktop/tray_icon_image.hpp"

#include <tcl.h>
#include <tk.h>

#include <fmt/format.h>

namespace bridge::desktop {

namespace {

// The icon's tooltip shows the title (tktray has no title of its own).
// clang-format off
constexpr const char* kTrayScript = R"tcl(
namespace eval traytip {
  proc show {icon} {
    destroy .telvara_tip
    toplevel .telvara_tip -background lightyellow
    wm overrideredirect .telvara_tip 1
    label .telvara_tip.text -text $::telvara_tray_title -background lightyellow -padx 4
    pack .telvara_tip.text
    wm geometry .telvara_tip +[expr {[winfo pointerx .] + 12}]+[expr {[winfo pointery .] + 12}]
  }
  proc hide {} { destroy .telvara_tip }
}
)tcl";
// clang-format on

void put_photo(TkApp& app, const char* name, bool connected) {
  app.eval(fmt::format("image create photo {} -width {} -height {}", name, IconImage::kSize,
                       IconImage::kSize));
  Tk_PhotoHandle photo = Tk_FindPhoto(app.interp(), name);
  if (photo == nullptr) throw BridgeError("Image de l'icône introuvable");
  IconImage image = create_icon_image(connected);
  Tk_PhotoImageBlock block{};
  block.pixelPtr = image.rgba.data();
  block.width = IconImage::kSize;
  block.height = IconImage::kSize;
  // Bytes from one row to the next; the rows are packed, four bytes per pixel. The offsets below
  // give the order red, green, blue, alpha within each pixel.
  block.pitch = IconImage::kSize * 4;
  block.pixelSize = 4;
  block.offset[0] = 0;
  block.offset[1] = 1;
  block.offset[2] = 2;
  block.offset[3] = 3;
  // COMPOSITE_SET overwrites the photo's pixels, alpha included, instead of blending the block
  // over what is there.
  if (Tk_PhotoPutBlock(app.interp(), photo, &block, 0, 0, IconImage::kSize, IconImage::kSize,
                       TK_PHOTO_COMPOSITE_SET) != TCL_OK) {
    throw BridgeError("Image de l'icône non créée");
  }
}

}  // namespace

TkTrayIcon::TkTrayIcon(TkApp& app) : app_(app) {
  app_.eval("package require tktray");
  app_.eval(kTrayScript);
  put_photo(app_, kImageConnected, true);
  put_photo(app_, kImageDisconnected, false);
  app_.add_command("telvara_tray_popup", [this](const std::vector<std::string>& args) {
    open_menu(args.size() > 0 ? std::stoi(args[0]) : 0, args.size() > 1 ? std::stoi(args[1]) : 0);
    return std::string();
  });
  app_.add_command("telvara_tray_action", [this](const std::vector<std::string>& args) {
    // A missing argument becomes entries_.size(), which fails the range check below, so nothing
    // runs.
    const std::size_t index = args.empty() ? entries_.size() : std::stoul(args[0]);
    if (index < entries_.size() && entries_[index].action) {
      // A copy: the action may reopen the menu and replace entries_.
      const auto action = entries_[index].action;
      action();
    }
    return std::string();
  });
}

void TkTrayIcon::show(bool connected, const std::string& title, MenuProvider menu) {
  menu_ = std::move(menu);
  // Starts with the disconnected image; the apply call at the end sets the real one. The widget
  // has to exist before the bindings below can name it.
  app_.eval(fmt::format("tktray::icon {} -image {} -docked 1", kIcon, kImageDisconnected));
  app_.eval(fmt::format("menu {} -tearoff 0", kMenu));
  for (const char* button : {"<Button-1>", "<Button-3>"}) {
    // Doubled braces are fmt's escape for single ones, giving "bind .telvara_tray <Button-1>
    // {telvara_tray_popup %X %Y}". %X and %Y are screen coordinates, which tk_popup expects.
    app_.eval(fmt::format("bind {} {} {{telvara_tray_popup %X %Y}}", kIcon, button));
  }
  app_.eval(fmt::format("bind {} <Enter> {{traytip::show %W}}", kIcon));
  app_.eval(fmt::format("bind {} <Leave> traytip::hide", kIcon));
  // Must precede apply, which leaves the widget alone while this is false.
  shown_ = true;
  // Updates posted before the icon existed are still queued and follow.
  apply(connected, title);
}

void TkTrayIcon::run(bool connected, const std::string& title, MenuProvider menu) {
  show(connected, title, std::move(menu));
  // The flag is set by a task that stop posts, and that event also wakes the loop to test it.
  app_.run_until([this] { return stopped_; });
  app_.eval(fmt::format("destroy {} {}", kIcon, kMenu));
}

// Runs on the window's thread. Before the icon is shown it only records the state and the tooltip
// text, since configuring a widget that does not exist would raise a Tcl error. The tooltip reads
// the variable when the pointer next enters the icon.
void TkTrayIcon::apply(bool connected, const std::string& title) {
  connected_ = connected;
  title_ = title;
  app_.set_var("telvara_tray_title", title);
  if (!shown_) return;
  app_.eval(fmt::format("{} configure -image {}", kIcon,
                        connected ? kImageConnected : kImageDisconnected));
}

void TkTrayIcon::update(bool connected, const std::string& title) {
  // Captures the title by value because the task runs after the caller may have returned.
  app_.post([this, connected, title] { apply(connected, title); });
}

void TkTrayIcon::stop() {
  app_.post([this] { stopped_ = true; });
}

void TkTrayIcon::open_menu(int x, int y) {
  // Kept as a member because a click arrives later, carrying only an index into this list. Without
  // a provider the menu is empty.
  entries_ = menu_ ? menu_() : std::vector<MenuEntry>{};
  app_.eval(fmt::format("{} delete 0 end", kMenu));
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const auto& entry = entries_[i];
    if (entry.separator()) {
      app_.eval(fmt::format("{} add separator", kMenu));
      continue;
    }
    // The index counts separators too: for {A, separator, B}, B gets "telvara_tray_action 2",
    // matching entries_[2]. The label and the command are each quoted into one Tcl word, so
    // spaces, brackets or dollar signs in a label are not interpreted.
    app_.eval(fmt::format("{} add command -label {} -state {} -command {}", kMenu,
                          TkApp::quote(entry.label), entry.enabled ? "normal" : "disabled",
                          TkApp::quote(fmt::format("telvara_tray_action {}", i))));
  }
  app_.eval(fmt::format("tk_popup {} {} {}", kMenu, x, y));
}

void TkDesktop::show_info(const std::string& title, const std::string& text) {
  // Quoting keeps the text literal inside the script. tk_messageBox returns only once the user has
  // answered.
  app_.eval("tk_messageBox -icon info -type ok -title " + TkApp::quote(title) + " -message " +
            TkApp::quote(text));
}

void TkDesktop::show_error(const std::string& title, const std::string& text) {
  app_.eval("tk_messageBox -icon error -type ok -title " + TkApp::quote(title) + " -message " +
            TkApp::quote(text));
}

void TkDesktop::open_in_editor(const std::filesystem::path& file) { open_file_in_editor(file); }

void TkDesktop::open_folder(const std::filesystem::path& folder) { open_folder_in_browser(folder); }

}  // namespace bridge::desktop
