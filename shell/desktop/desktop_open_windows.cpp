#include "runtime/core/values.hpp"
#include "runtime/platform/windows_text.hpp"
#include "shell/desktop/desktop_open.hpp"

#include <windows.h>

#include <string>

namespace bridge::desktop {

namespace {

std::wstring system_folder(bool windows_dir) {
  wchar_t buffer[MAX_PATH];
  const UINT size =
      windows_dir ? GetWindowsDirectoryW(buffer, MAX_PATH) : GetSystemDirectoryW(buffer, MAX_PATH);
  if (size == 0 || size >= MAX_PATH) throw BridgeError("Dossier système introuvable");
  return {buffer, size};
}

// Starts `program` from its system folder by its full path (no search, no
// shell) with `target` as its one argument, and does not wait for it.
void start_detached(const std::wstring& folder, const wchar_t* program,
                    const std::filesystem::path& target) {
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(target, ec);
  if (ec) absolute = target;
  std::wstring argument = absolute.make_preferred().native();
  // A trailing separator would read as an escaped quote to some programs.
  while (argument.size() > 3 && argument.back() == L'\\') argument.pop_back();
  const std::wstring application = folder + L"\\" + program;
  std::wstring command_line = platform::command_line_argument(application) + L" " +
                              platform::command_line_argument(argument);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(application.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &process)) {
    const DWORD error = GetLastError();
    std::string name;
    for (const wchar_t* c = program; *c != 0; ++c) name += static_cast<char>(*c);
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
      throw BridgeError("Le programme " + name + " est introuvable.");
    }
    throw BridgeError("Impossible de lancer " + name + " (erreur " + std::to_string(error) + ").");
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}

}  // namespace

void open_file_in_editor(const std::filesystem::path& file) {
  start_detached(system_folder(false), L"notepad.exe", file);
}

void open_folder_in_browser(const std::filesystem::path& folder) {
  start_detached(system_folder(true), L"explorer.exe", folder);
}

}  // namespace bridge::desktop
