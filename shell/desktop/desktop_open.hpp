#pragma once

#include <filesystem>

namespace bridge::desktop {

// Starts the system's program for a file or a folder without waiting and
// without a shell (the path is one argument). Linux: xdg-open for both.
// Windows (desktop_open_windows.cpp): notepad.exe for files, explorer.exe
// for folders. Throws BridgeError when the program cannot be started.
void open_file_in_editor(const std::filesystem::path& file);
void open_folder_in_browser(const std::filesystem::path& folder);

}  // namespace bridge::desktop
