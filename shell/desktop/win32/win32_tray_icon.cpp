#include "shell/desktop/win32/win32_tray_icon.hpp"

#include "runtime/core/log.hpp"
#include "runtime/core/values.hpp"
#include "runtime/core/wide_text.hpp"
#include "shell/desktop/tray_icon_image.hpp"
#include "shell/desktop/win32/icon_handle.hpp"

#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>

namespace bridge::desktop {

namespace {

constexpr UINT kUpdateMessage = WM_APP + 2;
constexpr UINT kStopMessage = WM_APP + 3;

std::wstring fit_tip(std::wstring tip) {
  // NOTIFYICONDATAW::szTip holds 127 characters and the terminator.
  if (tip.size() > 127) tip.resize(127);
  return tip;
}

NOTIFYICONDATAW icon_data(HWND window) {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof(data);
  data.hWnd = window;
  data.uID = Win32TrayIcon::kIconId;
  return data;
}

}  // namespace

Win32TrayIcon::Win32TrayIcon() {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = window_proc;
  window_class.hInstance = instance;
  window_class.lpszClassName = kWindowClass;
  // A second icon in the same process finds the class already there.
  if (RegisterClassExW(&window_class) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    throw BridgeError("Fenêtre de l'icône non créée (classe)");
  }
  icon_connected_ = create_icon_handle(create_icon_image(true));
  icon_disconnected_ = create_icon_handle(create_icon_image(false));
  // A hidden top-level window rather than a message-only one: only top-level
  // windows receive the TaskbarCreated broadcast and can own a popup menu.
  window_ = CreateWindowExW(0, kWindowClass, L"Telvara Bridge", WS_POPUP, 0, 0, 0, 0, nullptr,
                            nullptr, instance, this);
  if (window_ == nullptr) {
    DestroyIcon(icon_connected_);
    DestroyIcon(icon_disconnected_);
    throw BridgeError("Fenêtre de l'icône non créée");
  }
  taskbar_created_ = RegisterWindowMessageW(L"TaskbarCreated");
  // An elevated program still hears Explorer, which runs unelevated.
  ChangeWindowMessageFilterEx(window_, taskbar_created_, MSGFLT_ALLOW, nullptr);
}

Win32TrayIcon::~Win32TrayIcon() {
  {
    const std::lock_guard lock(mutex_);
    NOTIFYICONDATAW data = icon_data(window_);
    Shell_NotifyIconW(NIM_DELETE, &data);
    DestroyWindow(window_);
    window_ = nullptr;
  }
  DestroyIcon(icon_connected_);
  DestroyIcon(icon_disconnected_);
}

void Win32TrayIcon::run(bool connected, const std::string& title, MenuProvider menu) {
  menu_ = std::move(menu);
  {
    const std::lock_guard lock(mutex_);
    // An update that came first is newer than the starting state.
    if (!updated_) {
      connected_ = connected;
      tip_ = fit_tip(utf8::to_wide(title));
    }
  }
  add_icon();
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  NOTIFYICONDATAW data = icon_data(window_);
  Shell_NotifyIconW(NIM_DELETE, &data);
}

void Win32TrayIcon::update(bool connected, const std::string& title) {
  const std::lock_guard lock(mutex_);
  connected_ = connected;
  tip_ = fit_tip(utf8::to_wide(title));
  updated_ = true;
  if (window_ != nullptr) PostMessageW(window_, kUpdateMessage, 0, 0);
}

void Win32TrayIcon::stop() {
  const std::lock_guard lock(mutex_);
  // One quit message only: a second one would end the next message loop of
  // this thread (a message box's, say).
  if (stopping_.exchange(true)) return;
  if (window_ != nullptr) PostMessageW(window_, kStopMessage, 0, 0);
}

void Win32TrayIcon::add_icon() {
  NOTIFYICONDATAW data = icon_data(window_);
  data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_SHOWTIP;
  data.uCallbackMessage = kCallbackMessage;
  {
    const std::lock_guard lock(mutex_);
    data.hIcon = connected_ ? icon_connected_ : icon_disconnected_;
    std::copy(tip_.begin(), tip_.end(), data.szTip);
  }
  // Without a taskbar yet (early at logon) the icon comes with TaskbarCreated.
  if (!Shell_NotifyIconW(NIM_ADD, &data)) {
    log::warning("[TRAY] Zone de notification indisponible, l'icone attend la barre des taches");
    return;
  }
  data.uVersion = NOTIFYICON_VERSION_4;
  Shell_NotifyIconW(NIM_SETVERSION, &data);
}

void Win32TrayIcon::apply_state() {
  NOTIFYICONDATAW data = icon_data(window_);
  data.uFlags = NIF_ICON | NIF_TIP | NIF_SHOWTIP;
  {
    const std::lock_guard lock(mutex_);
    data.hIcon = connected_ ? icon_connected_ : icon_disconnected_;
    std::copy(tip_.begin(), tip_.end(), data.szTip);
  }
  Shell_NotifyIconW(NIM_MODIFY, &data);
}

HMENU Win32TrayIcon::build_menu(const std::vector<MenuEntry>& entries) {
  HMENU menu = CreatePopupMenu();
  if (menu == nullptr) throw BridgeError("Menu de l'icône non créé");
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const MenuEntry& entry = entries[i];
    if (entry.separator()) {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
      continue;
    }
    const std::wstring label = utf8::to_wide(entry.label);
    AppendMenuW(menu, MF_STRING | (entry.enabled ? MF_ENABLED : MF_GRAYED), i + 1, label.c_str());
  }
  return menu;
}

void Win32TrayIcon::open_menu(POINT at) {
  entries_ = menu_ ? menu_() : std::vector<MenuEntry>{};
  HMENU menu = build_menu(entries_);
  // The menu closes when the user clicks elsewhere only if its owner is in
  // the foreground; the WM_NULL lets the next click through.
  SetForegroundWindow(window_);
  const UINT align = GetSystemMetrics(SM_MENUDROPALIGNMENT) != 0 ? TPM_RIGHTALIGN : TPM_LEFTALIGN;
  TrackPopupMenuEx(menu, align | TPM_BOTTOMALIGN | TPM_RIGHTBUTTON, at.x, at.y, window_, nullptr);
  PostMessageW(window_, WM_NULL, 0, 0);
  DestroyMenu(menu);
}

void Win32TrayIcon::run_command(UINT id) {
  if (id == 0 || id > entries_.size() || !entries_[id - 1].action) return;
  // A copy: the action may open the menu again and replace entries_.
  const auto action = entries_[id - 1].action;
  action();
}

LRESULT CALLBACK Win32TrayIcon::window_proc(HWND window, UINT message, WPARAM wparam,
                                            LPARAM lparam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<Win32TrayIcon*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr || self->window_ != window) {
    return DefWindowProcW(window, message, wparam, lparam);
  }
  return self->handle(message, wparam, lparam);
}

LRESULT Win32TrayIcon::handle(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == taskbar_created_ && taskbar_created_ != 0) {
    add_icon();
    return 0;
  }
  switch (message) {
    case kCallbackMessage:
      // Version 4: the event in the low word, the anchor point in wparam.
      switch (LOWORD(lparam)) {
        case WM_CONTEXTMENU:
        case NIN_SELECT:
        case NIN_KEYSELECT:
          open_menu(POINT{GET_X_LPARAM(wparam), GET_Y_LPARAM(wparam)});
          break;
        default:
          break;
      }
      return 0;
    case WM_COMMAND:
      run_command(LOWORD(wparam));
      return 0;
    case kUpdateMessage:
      apply_state();
      return 0;
    case kStopMessage: {
      NOTIFYICONDATAW data = icon_data(window_);
      Shell_NotifyIconW(NIM_DELETE, &data);
      PostQuitMessage(0);
      return 0;
    }
    default:
      return DefWindowProcW(window_, message, wparam, lparam);
  }
}

}  // namespace bridge::desktop
