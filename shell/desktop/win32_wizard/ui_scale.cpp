#include "shell/desktop/win32_wizard/ui_scale.hpp"

namespace bridge::desktop::win32 {

namespace {

// Functions of Windows 10 (1607 and later), looked up so that the wizard
// still opens, unscaled, on a system without them.
template <typename Function>
Function user32_function(const char* name) {
  return reinterpret_cast<Function>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

struct Size {
  int points;
  bool bold;
};

// Point sizes of the steps' texts, per role.
constexpr std::array<Size, static_cast<int>(FontRole::count)> kSizes{{
    {16, true},   // header
    {20, true},   // title
    {13, false},  // subtitle
    {12, false},  // label
    {14, true},   // section
    {13, true},   // row
    {11, false},  // description
    {11, false},  // button
}};

LOGFONTW message_font(UINT dpi) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  using ForDpi = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT);
  static const auto for_dpi = user32_function<ForDpi>("SystemParametersInfoForDpi");
  const bool ok = for_dpi != nullptr
                      ? for_dpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi)
                      : SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  if (!ok) {
    LOGFONTW fallback{};
    lstrcpynW(fallback.lfFaceName, L"Segoe UI", LF_FACESIZE);
    return fallback;
  }
  return metrics.lfMessageFont;
}

}  // namespace

void enable_per_monitor_dpi() {
  using SetContext = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT);
  static const auto set_context = user32_function<SetContext>("SetProcessDpiAwarenessContext");
  if (set_context != nullptr) {
    // Access denied: the awareness is already set, by the program's manifest
    // or an earlier call.
    if (set_context(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2) ||
        GetLastError() == ERROR_ACCESS_DENIED) {
      return;
    }
  }
  // The older, system-wide awareness at least keeps text sharp.
  SetProcessDPIAware();
}

UINT window_dpi(HWND window) {
  using GetDpi = UINT(WINAPI*)(HWND);
  static const auto get_dpi = user32_function<GetDpi>("GetDpiForWindow");
  const UINT dpi = get_dpi != nullptr ? get_dpi(window) : 0;
  if (dpi != 0) return dpi;
  const HDC screen = GetDC(nullptr);
  const int system = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return system > 0 ? static_cast<UINT>(system) : 96;
}

SIZE outer_size(SIZE client, DWORD style, UINT dpi) {
  RECT rect{0, 0, client.cx, client.cy};
  using Adjust = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
  static const auto adjust = user32_function<Adjust>("AdjustWindowRectExForDpi");
  if (adjust == nullptr || !adjust(&rect, style, FALSE, 0, dpi)) {
    AdjustWindowRectEx(&rect, style, FALSE, 0);
  }
  return {rect.right - rect.left, rect.bottom - rect.top};
}

FontSet::~FontSet() { release(); }

void FontSet::release() {
  for (HFONT& font : fonts_) {
    if (font != nullptr) DeleteObject(font);
    font = nullptr;
  }
}

void FontSet::rebuild(UINT dpi) {
  release();
  const LOGFONTW base = message_font(dpi);
  for (std::size_t role = 0; role < kSizes.size(); ++role) {
    LOGFONTW font = base;
    font.lfHeight = -MulDiv(kSizes[role].points, static_cast<int>(dpi), 72);
    font.lfWidth = 0;
    font.lfWeight = kSizes[role].bold ? FW_BOLD : FW_NORMAL;
    font.lfQuality = CLEARTYPE_QUALITY;
    fonts_[role] = CreateFontIndirectW(&font);
  }
}

}  // namespace bridge::desktop::win32
