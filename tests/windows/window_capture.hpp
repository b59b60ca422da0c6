#pragma once

// Pictures of a window for the README: its client area as a PNG file.

#include <windows.h>

#include <filesystem>

namespace bridge::test {

// Copies what `window` shows (client area) into `file` (PNG, RGB).
void capture_window(HWND window, const std::filesystem::path& file);

}  // namespace bridge::test
