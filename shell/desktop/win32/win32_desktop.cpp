/*
 * Implements the Desktop interface for Windows: both kinds of message box share one helper and
 * differ only in their icon, while opening files and folders is passed on to the shared open
 * functions.
 */
#include "shell/desktop/win32/win32_desktop.hpp"

#include "runtime/core/values.hpp"
#include "runtime/core/wide_text.hpp"
#include "shell/desktop/desktop_open.hpp"

#include <windows.h>

namespace bridge::desktop {

namespace {

// Blocks the calling thread until the user closes the box. MessageBoxW returns 0 only on failure,
// which becomes the exception that Desktop promises its callers.
void message_box(const std::string& title, const std::string& text, UINT kind) {
  const std::wstring wide_title = utf8::to_wide(title);
  const std::wstring wide_body = utf8::to_wide(text);
  // No owner window: the box comes to the front on its own, on the taskbar.
  if (MessageBoxW(nullptr, wide_body.c_str(), wide_title.c_str(),
                  MB_OK | kind | MB_SETFOREGROUND) == 0) {
    throw BridgeError("Boîte de dialogue impossible à afficher (erreur " +
                      std::to_string(GetLastError()) + ")");
  }
}

}  // namespace

void Win32Desktop::show_info(const std::string& title, const std::string& text) {
  message_box(title, text, MB_ICONINFORMATION);
}

void Win32Desktop::show_error(const std::string& title, const std::string& text) {
  message_box(title, text, MB_ICONERROR);
}

void Win32Desktop::open_in_editor(const std::filesystem::path& file) { open_file_in_editor(file); }

void Win32Desktop::open_folder(const std::filesystem::path& folder) {
  open_folder_in_browser(folder);
}

}  // namespace bridge::desktop
