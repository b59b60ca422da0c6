#pragma once

// Sizes and fonts of the wizard at the window's DPI: the process declared
// per-monitor aware, logical pixels (96 DPI) scaled to the monitor, and the
// system's UI font (NONCLIENTMETRICS) in the sizes the steps use.

#include <windows.h>

#include <array>

namespace bridge::desktop::win32 {

// Per-monitor (v2) DPI awareness when the system has it, else system-wide
// awareness; must run before the process's first window.
void enable_per_monitor_dpi();

// The DPI of `window`'s monitor (96 when the system cannot tell).
UINT window_dpi(HWND window);

inline int scale(int logical, UINT dpi) { return MulDiv(logical, static_cast<int>(dpi), 96); }

// The outer size of a window whose client area is `client` at `dpi`.
SIZE outer_size(SIZE client, DWORD style, UINT dpi);

enum class FontRole { header, title, subtitle, label, section, row, description, button, count };

// One font per role at one DPI, rebuilt when the window moves to a monitor
// with another DPI.
class FontSet {
 public:
  FontSet() = default;
  ~FontSet();
  FontSet(const FontSet&) = delete;
  FontSet& operator=(const FontSet&) = delete;

  void rebuild(UINT dpi);
  HFONT get(FontRole role) const { return fonts_[static_cast<int>(role)]; }

 private:
  void release();
  std::array<HFONT, static_cast<int>(FontRole::count)> fonts_{};
};

}  // namespace bridge::desktop::win32
