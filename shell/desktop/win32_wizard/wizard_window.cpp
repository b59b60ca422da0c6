/*
 * Runs the wizard's single top-level window, its fixed header and footer, and a body of rows that
 * is rebuilt for each step. A caller adds a row, puts controls in it by the index returned, then
 * calls layout(), which measures texts, places every visible control and resizes the window.
 * Messages enter through window_proc, which finds the object behind the handle and passes them to
 * handle(), and from there to painting or to the callbacks. Lengths are stored in logical units
 * and scaled by dpi_ on use, so a DPI change only needs new fonts and another layout. hwnd_
 * becomes null once the window is destroyed, and several methods test it.
 */
#include "shell/desktop/win32_wizard/wizard_window.hpp"

#include "runtime/core/values.hpp"
#include "runtime/core/wide_text.hpp"

#include <algorithm>
#include <cstdlib>

namespace bridge::desktop::win32 {

namespace {

using utf8::from_wide;
using utf8::to_wide;

constexpr wchar_t kClassName[] = L"NUVSetupWizard";
// There is no sizing border and no maximize box, because layout() alone decides the size.
// WS_CLIPCHILDREN keeps paint(), which fills the whole client area, from drawing over the
// controls. layout() passes the same style to outer_size(), so the frame it adds matches the real
// one.
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;

// Logical sizes of the window's frame.
constexpr int kWidth = 620;
// Smallest client height; layout() goes beyond it when the rows need more.
constexpr int kMinHeight = 580;
constexpr int kHeader = 60;
constexpr int kProgress = 4;
constexpr int kFooter = 60;
constexpr int kMarginX = 30;
constexpr int kMarginY = 20;
constexpr int kPanelPad = 6;

const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kHeaderBlue = RGB(0x1d, 0x4e, 0xd8);
const COLORREF kCounterBlue = RGB(0x93, 0xc5, 0xfd);
const COLORREF kPressedBlue = RGB(0x1e, 0x40, 0xaf);
const COLORREF kTrack = RGB(0xdb, 0xea, 0xfe);
// Shared by the footer, the panels and the background of controls on a panel. These must stay
// equal, or labels would show as boxes of another shade.
const COLORREF kGray90 = RGB(229, 229, 229);
const COLORREF kGray50 = RGB(127, 127, 127);

// The static initialiser registers the class once per process, however many windows are built, so
// only the first procedure passed counts. If registration throws, the static stays uninitialised
// and the next call tries again.
void register_class(WNDPROC procedure) {
  static const bool registered = [procedure] {
    WNDCLASSEXW type{};
    type.cbSize = sizeof type;
    type.lpfnWndProc = procedure;
    type.hInstance = GetModuleHandleW(nullptr);
    type.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    type.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    type.lpszClassName = kClassName;
    if (RegisterClassExW(&type) == 0)
      throw BridgeError("Fenêtre de l'assistant impossible à créer");
    return true;
  }();
  (void)registered;
}

// The buffer has one extra place for the terminator that GetWindowTextW writes, and is then cut to
// the count really copied: a text of 5 characters uses a buffer of 6 and returns 5.
std::wstring window_text(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

}  // namespace

// COLORREF stores red in its lowest byte, so the parsed number cannot be used directly: "#93c5fd"
// is split into 147, 197 and 253 and rebuilt by RGB. Names not listed here, "black" included, give
// black.
COLORREF parse_colour(std::string_view colour) {
  if (colour.size() == 7 && colour[0] == '#') {
    const unsigned long value = std::strtoul(std::string(colour.substr(1)).c_str(), nullptr, 16);
    return RGB((value >> 16) & 0xff, (value >> 8) & 0xff, value & 0xff);
  }
  if (colour == "white") return kWhite;
  if (colour == "orange") return RGB(255, 165, 0);
  // The number is a percentage of white, rounded down: gray50 gives 50 * 255 / 100 = 127 and
  // gray90 gives 229, the same values as kGray50 and kGray90.
  if (colour.starts_with("gray")) {
    const int level = std::atoi(std::string(colour.substr(4)).c_str());
    const auto grey = static_cast<BYTE>(level * 255 / 100);
    return RGB(grey, grey, grey);
  }
  return RGB(0, 0, 0);
}

// The order matters: the DPI can only be read from an existing window, the fonts depend on the
// DPI, and make() hands those fonts to the controls. The window stays hidden until it has its
// final size and place. All three callbacks must be set, since calling an empty std::function
// throws.
WizardWindow::WizardWindow(Callbacks callbacks) : callbacks_(std::move(callbacks)) {
  register_class(&window_proc);
  // `this` travels as the creation parameter, which window_proc picks up in WM_NCCREATE. The size
  // given here is provisional; layout() replaces it.
  hwnd_ = CreateWindowExW(0, kClassName, L"NUV Setup Wizard", kStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                          kWidth, kMinHeight, nullptr, nullptr, GetModuleHandleW(nullptr), this);
  if (hwnd_ == nullptr) throw BridgeError("Fenêtre de l'assistant impossible à créer");
  dpi_ = window_dpi(hwnd_);
  fonts_.rebuild(dpi_);

  const HWND title = make(L"STATIC", "N  NUV Setup Wizard", SS_LEFT | SS_CENTERIMAGE | SS_NOPREFIX,
                          kTitleId, FontRole::header);
  const HWND counter =
      make(L"STATIC", "", SS_RIGHT | SS_CENTERIMAGE | SS_NOPREFIX, kCounterId, FontRole::label);
  looks_[title] = {kWhite, kHeaderBlue, "white"};
  looks_[counter] = {kCounterBlue, kHeaderBlue, "#93c5fd"};
  make(L"BUTTON", "← Retour", BS_OWNERDRAW | WS_TABSTOP, kBackId, FontRole::button);
  make(L"BUTTON", "Suivant →", BS_OWNERDRAW | WS_TABSTOP, kNextId, FontRole::button);
  // These four controls belong to no row, so apply_fonts() could not find them through rows_.
  // Their font roles are kept apart for the next DPI change.
  for (const HWND chrome : {title, counter, button(kBackId), button(kNextId)}) {
    chrome_fonts_[chrome] = chrome == title     ? FontRole::header
                            : chrome == counter ? FontRole::label
                                                : FontRole::button;
  }
  // Must come before GetWindowRect below, because centring needs the final outer size.
  layout();
  // Centred on the monitor of the mouse, where the user is looking.
  POINT cursor{};
  GetCursorPos(&cursor);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromPoint(cursor, MONITOR_DEFAULTTOPRIMARY), &monitor);
  RECT outer{};
  GetWindowRect(hwnd_, &outer);
  const RECT& work = monitor.rcWork;
  // rcWork leaves out the taskbar. The max with 0 keeps the title bar reachable when the window is
  // larger than the work area: with 1040 available and 1200 needed, the offset would be -80 and
  // becomes 0.
  SetWindowPos(
      hwnd_, nullptr,
      work.left + std::max<LONG>(0, (work.right - work.left - (outer.right - outer.left)) / 2),
      work.top + std::max<LONG>(0, (work.bottom - work.top - (outer.bottom - outer.top)) / 2), 0, 0,
      SWP_NOSIZE | SWP_NOZORDER);
  ShowWindow(hwnd_, SW_SHOWNORMAL);
  UpdateWindow(hwnd_);
}

// The window goes first, so that no message can still paint with a brush that has been deleted.
WizardWindow::~WizardWindow() {
  destroy();
  for (const auto& [colour, handle] : brushes_) DeleteObject(handle);
}

// DestroyWindow sends WM_DESTROY before it returns, and handle() then sets hwnd_ to null, so a
// second call does nothing. Windows requires the call to come from the thread that created the
// window.
void WizardWindow::destroy() {
  if (hwnd_ != nullptr) DestroyWindow(hwnd_);
}

// Creates a child with no size or position; it stays invisible in practice until layout() places
// it. For a child window the menu argument carries the control id, which comes back in WM_COMMAND
// and serves GetDlgItem. The fonts must be built before the first call.
HWND WizardWindow::make(const wchar_t* kind, const std::string& text, DWORD style, int id,
                        FontRole font, DWORD ex_style) {
  const HWND control = CreateWindowExW(
      ex_style, kind, to_wide(text).c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, hwnd_,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
  if (control == nullptr) throw BridgeError("Fenêtre de l'assistant impossible à créer");
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(fonts_.get(font)), FALSE);
  return control;
}

void WizardWindow::set_counter(const std::string& text) {
  SetWindowTextW(GetDlgItem(hwnd_, kCounterId), to_wide(text).c_str());
}

// Only stores the fraction, 0 to 1, and marks the window dirty. The bar changes when the next
// WM_PAINT is handled, so a caller that keeps the thread busy has to pump messages to show it.
void WizardWindow::set_progress(double fraction) {
  progress_ = fraction;
  InvalidateRect(hwnd_, nullptr, FALSE);
}

// An empty text keeps the present label, so the state can change alone.
void WizardWindow::set_button(int id, bool enabled, const std::string& text) {
  const HWND control = button(id);
  if (!text.empty()) SetWindowTextW(control, to_wide(text).c_str());
  // A disabled button cannot keep the focus: the window takes it, so that
  // Enter and Escape still reach the wizard.
  if (!enabled && GetFocus() == control) SetFocus(hwnd_);
  EnableWindow(control, enabled ? TRUE : FALSE);
  InvalidateRect(control, nullptr, TRUE);
}

// Row indices and control handles obtained earlier are invalid afterwards. Header and footer are
// untouched because they are not in rows_.
void WizardWindow::clear_body() {
  for (const Row& row : rows_) {
    for (const Cell& cell : row.cells) {
      // Windows can reuse a handle value, so an entry left behind could give its colours to a
      // later control.
      looks_.erase(cell.hwnd);
      DestroyWindow(cell.hwnd);
    }
  }
  rows_.clear();
}

int WizardWindow::add_row(int gap_before, int panel) {
  rows_.push_back(Row{gap_before, panel, true, {}});
  return static_cast<int>(rows_.size()) - 1;
}

// Records the control in its row without placing it; the next layout() does that. The index must
// come from add_row() since the last clear_body(), otherwise at() throws.
HWND WizardWindow::add(int row, HWND control, FontRole font, int x, int width, int height,
                       int drop) {
  rows_.at(static_cast<std::size_t>(row))
      .cells.push_back(Cell{control, font, x, width, height, drop});
  // Buttons stay last in the Tab order, after the step's fields.
  SetWindowPos(button(kBackId), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // Sent to the bottom after Back, so Next ends up behind it and Tab reaches Back first, then
  // Next.
  SetWindowPos(button(kNextId), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  return control;
}

HWND WizardWindow::add_label(int row, int id, const std::string& text, FontRole font,
                             std::string_view colour, int x, int width, bool clickable,
                             int height) {
  // SS_NOTIFY makes a static control report clicks, which arrive in the command callback under the
  // label's id. SS_NOPREFIX shows "&" as typed instead of underlining the next letter.
  const DWORD style =
      SS_LEFT | SS_NOPREFIX | (clickable ? SS_NOTIFY : 0) | (height > 0 ? SS_CENTERIMAGE : 0);
  const HWND control = make(L"STATIC", text, style, id, font);
  // A static control paints its own background, so it has to know whether it lies on the grey
  // panel or on the white body.
  const bool on_panel = rows_.at(static_cast<std::size_t>(row)).panel >= 0;
  looks_[control] = {parse_colour(colour), on_panel ? kGray90 : kWhite, std::string(colour)};
  return add(row, control, font, x, width, height);
}

HWND WizardWindow::add_edit(int row, int id, const std::string& text, bool masked, int x,
                            int width) {
  const HWND control = make(L"EDIT", text, WS_TABSTOP | ES_AUTOHSCROLL | (masked ? ES_PASSWORD : 0),
                            id, FontRole::label, WS_EX_CLIENTEDGE);
  if (masked) SendMessageW(control, EM_SETPASSWORDCHAR, L'●', 0);
  return add(row, control, FontRole::label, x, width, 30);
}

HWND WizardWindow::add_list(int row, int id, const std::vector<std::string>& items, int selected,
                            int x, int width) {
  const HWND control =
      make(L"COMBOBOX", "", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, id, FontRole::label);
  for (const auto& item : items) {
    // The converted string is a temporary that lives until the call ends. That is enough, since
    // the combo box keeps its own copy.
    SendMessageW(control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(to_wide(item).c_str()));
  }
  SendMessageW(control, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
  // For a combo box the window height includes the opened list. The row counts 30, while layout()
  // gives the control 30 + 300, so the list can drop over the rows below without pushing them
  // down.
  return add(row, control, FontRole::label, x, width, 30, 300);
}

HWND WizardWindow::add_choice(int row, int id, const std::string& text, DWORD style, bool checked,
                              FontRole font, int x, int width) {
  const HWND control = make(L"BUTTON", text, WS_TABSTOP | style, id, font);
  SendMessageW(control, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
  const bool on_panel = rows_.at(static_cast<std::size_t>(row)).panel >= 0;
  looks_[control] = {RGB(0, 0, 0), on_panel ? kGray90 : kWhite, "black"};
  // Height 0 asks layout() to measure the text, which may wrap to several lines.
  return add(row, control, font, x, width, 0);
}

// Rows below do not move until the next layout(), so several rows can be switched before one
// placement. SW_SHOWNA shows a control without activating it.
void WizardWindow::show_row(int row, bool visible) {
  Row& target = rows_.at(static_cast<std::size_t>(row));
  target.visible = visible;
  for (const Cell& cell : target.cells) ShowWindow(cell.hwnd, visible ? SW_SHOWNA : SW_HIDE);
}

void WizardWindow::set_text(HWND control, const std::string& text, std::string_view colour) {
  const auto look = looks_.find(control);
  // The background is kept, since the control stays on its panel or off it. The look is changed
  // before the text because the redraw that follows the new text asks for the colours.
  if (look != looks_.end())
    look->second = {parse_colour(colour), look->second.back, std::string(colour)};
  SetWindowTextW(control, to_wide(text).c_str());
  layout();  // a longer text may need more lines
}

std::string WizardWindow::colour_of(HWND control) const {
  const auto look = looks_.find(control);
  return look == looks_.end() ? std::string() : look->second.name;
}

// Returns physical pixels. The text is measured with the role's font at the width left for it, so
// fonts_ must already match dpi_.
int WizardWindow::measure(const Cell& cell) const {
  if (cell.height > 0) return px(cell.height);
  const HDC dc = GetDC(hwnd_);
  const HGDIOBJ old = SelectObject(dc, fonts_.get(cell.font));
  std::wstring text = window_text(cell.hwnd);
  if (text.empty()) text = L" ";  // an empty status line keeps its place
  wchar_t kind[16] = {};
  GetClassNameW(cell.hwnd, kind, 16);
  const bool choice = lstrcmpiW(kind, L"BUTTON") == 0;
  // Radio buttons and check boxes draw their box before the text.
  const int box = choice ? px(20) : 0;
  // DT_CALCRECT keeps this width for wrapped text and extends the bottom. The minimum of 1 keeps
  // the rectangle valid when the box takes all the width.
  RECT bounds{0, 0, std::max(1, px(cell.width) - box), 0};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &bounds,
            DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
  SelectObject(dc, old);
  ReleaseDC(hwnd_, dc);
  return bounds.bottom + (choice ? px(6) : 0);
}

// Walks the visible rows downwards with y in physical pixels, starting at logical 60 + 4 + 20 =
// 84. It must run after anything that changes rows, visibility, texts or fonts. After destruction
// it does nothing.
void WizardWindow::layout() {
  if (hwnd_ == nullptr) return;
  panels_.clear();
  const int left = px(kMarginX);
  int y = px(kHeader + kProgress + kMarginY);
  int open_panel = -1;
  // The count is only a starting size; DeferWindowPos enlarges the structure if needed and may
  // return a new handle, which is why moves is reassigned each time. Batching moves the controls
  // together and avoids flicker.
  HDWP moves = BeginDeferWindowPos(static_cast<int>(rows_.size() * 2 + 4));
  for (const Row& row : rows_) {
    if (!row.visible) continue;
    // A panel closes when the next visible row belongs elsewhere. Its bottom padding is added
    // before that row's gap, so the gap falls outside the panel. Within one panel, gaps stay
    // inside it.
    if (row.panel != open_panel && open_panel >= 0) {
      y += px(kPanelPad);
      panels_.back().bottom = y;
    }
    y += px(row.gap_before);
    if (row.panel != open_panel && row.panel >= 0) {
      panels_.push_back(RECT{left, y, px(kWidth - kMarginX), 0});
      y += px(kPanelPad);
    }
    open_panel = row.panel;
    int height = 0;
    // A first pass finds the tallest control, because controls without a fixed height are
    // stretched to the row's height in the second.
    for (const Cell& cell : row.cells) height = std::max(height, measure(cell));
    for (const Cell& cell : row.cells) {
      const int cell_height = cell.height > 0 ? px(cell.height) : height;
      moves = DeferWindowPos(moves, cell.hwnd, nullptr, left + px(cell.x), y, px(cell.width),
                             cell_height + px(cell.drop), SWP_NOZORDER | SWP_NOACTIVATE);
    }
    y += height;
  }
  // The last row may lie on a panel, and no later row is there to close it.
  if (open_panel >= 0) {
    y += px(kPanelPad);
    panels_.back().bottom = y;
  }
  // The margin and footer add 80 logical units: rows ending at 500 just fit the minimum of 580,
  // and rows ending at 520 give 600.
  client_height_ = std::max(px(kMinHeight), y + px(kMarginY + kFooter));
  const int width = px(kWidth);
  const int footer = client_height_ - px(kFooter);
  const int button_top = footer + (px(kFooter) - px(34)) / 2;
  moves = DeferWindowPos(moves, GetDlgItem(hwnd_, kTitleId), nullptr, px(20), 0, px(360),
                         px(kHeader), SWP_NOZORDER | SWP_NOACTIVATE);
  moves = DeferWindowPos(moves, GetDlgItem(hwnd_, kCounterId), nullptr, width - px(20 + 160), 0,
                         px(160), px(kHeader), SWP_NOZORDER | SWP_NOACTIVATE);
  moves = DeferWindowPos(moves, button(kBackId), nullptr, px(20), button_top, px(100), px(34),
                         SWP_NOZORDER | SWP_NOACTIVATE);
  moves = DeferWindowPos(moves, button(kNextId), nullptr, width - px(20 + 140), button_top, px(140),
                         px(34), SWP_NOZORDER | SWP_NOACTIVATE);
  EndDeferWindowPos(moves);
  const SIZE outer = outer_size({width, client_height_}, kStyle, dpi_);
  SetWindowPos(hwnd_, nullptr, 0, 0, outer.cx, outer.cy,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(hwnd_, nullptr, TRUE);
}

void WizardWindow::apply_fonts() {
  for (const auto& [control, role] : chrome_fonts_) {
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(fonts_.get(role)), TRUE);
  }
  for (const Row& row : rows_) {
    for (const Cell& cell : row.cells) {
      SendMessageW(cell.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(fonts_.get(cell.font)), TRUE);
    }
  }
}

// Brushes are made on first use and kept until the destructor. They have to outlive the call,
// because WM_CTLCOLOR replies hand them to Windows, which uses them afterwards and does not delete
// them.
HBRUSH WizardWindow::brush(COLORREF colour) {
  auto& handle = brushes_[colour];
  if (handle == nullptr) handle = CreateSolidBrush(colour);
  return handle;
}

// Paints from back to front: white everywhere, then header, track, finished part, footer and
// panels. With progress_ at 0.5 and a client 620 wide, the finished part ends at 310.
void WizardWindow::paint() {
  PAINTSTRUCT ps;
  const HDC dc = BeginPaint(hwnd_, &ps);
  RECT client{};
  GetClientRect(hwnd_, &client);
  FillRect(dc, &client, brush(kWhite));
  RECT header{0, 0, client.right, px(kHeader)};
  FillRect(dc, &header, brush(kHeaderBlue));
  RECT track{0, header.bottom, client.right, header.bottom + px(kProgress)};
  FillRect(dc, &track, brush(kTrack));
  RECT done = track;
  done.right = static_cast<LONG>(client.right * progress_);
  FillRect(dc, &done, brush(kHeaderBlue));
  RECT footer{0, client.bottom - px(kFooter), client.right, client.bottom};
  FillRect(dc, &footer, brush(kGray90));
  const HGDIOBJ old_brush = SelectObject(dc, brush(kGray90));
  const HGDIOBJ old_pen = SelectObject(dc, GetStockObject(NULL_PEN));
  for (const RECT& panel : panels_) {
    // With a null pen RoundRect draws one pixel less on the right and at the bottom, hence the +
    // 1.
    RoundRect(dc, panel.left, panel.top, panel.right + 1, panel.bottom + 1, px(16), px(16));
  }
  SelectObject(dc, old_pen);
  SelectObject(dc, old_brush);
  EndPaint(hwnd_, &ps);
}

void WizardWindow::draw_button(const DRAWITEMSTRUCT& item) {
  const bool next = item.CtlID == static_cast<UINT>(kNextId);
  const bool disabled = (item.itemState & ODS_DISABLED) != 0;
  const bool pressed = (item.itemState & ODS_SELECTED) != 0;
  RECT area = item.rcItem;
  // The rounded shape leaves the corners uncovered, so they first get the footer's grey.
  FillRect(item.hDC, &area, brush(kGray90));
  COLORREF fill = kGray90;
  COLORREF text = disabled ? kGray50 : RGB(0, 0, 0);
  if (next) {
    fill = disabled ? kCounterBlue : pressed ? kPressedBlue : kHeaderBlue;
    text = kWhite;
  }
  const HGDIOBJ old_brush = SelectObject(item.hDC, brush(fill));
  const HPEN border = CreatePen(PS_SOLID, 1, next ? fill : kGray50);
  const HGDIOBJ old_pen = SelectObject(item.hDC, border);
  RoundRect(item.hDC, area.left, area.top, area.right, area.bottom, px(8), px(8));
  // The pen must be out of the device context before DeleteObject, since GDI does not delete a
  // selected object.
  SelectObject(item.hDC, old_pen);
  SelectObject(item.hDC, old_brush);
  DeleteObject(border);
  const std::wstring label = window_text(item.hwndItem);
  SetBkMode(item.hDC, TRANSPARENT);
  SetTextColor(item.hDC, text);
  const HGDIOBJ old_font = SelectObject(item.hDC, fonts_.get(FontRole::button));
  DrawTextW(item.hDC, label.c_str(), static_cast<int>(label.size()), &area,
            DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(item.hDC, old_font);
  if ((item.itemState & ODS_FOCUS) != 0) {
    InflateRect(&area, -px(4), -px(4));
    DrawFocusRect(item.hDC, &area);
  }
}

LRESULT CALLBACK WizardWindow::window_proc(HWND window, UINT message, WPARAM w, LPARAM l) {
  // WM_NCCREATE comes before CreateWindowExW returns. hwnd_ is set here so that handle() has a
  // valid handle for the messages sent during creation.
  if (message == WM_NCCREATE) {
    auto* self = static_cast<WizardWindow*>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams);
    self->hwnd_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<WizardWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // Covers messages that arrive before WM_NCCREATE and those after WM_DESTROY, when the pointer is
  // null.
  if (self == nullptr) return DefWindowProcW(window, message, w, l);
  return self->handle(message, w, l);
}

LRESULT WizardWindow::handle(UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_COMMAND:
      // IsDialogMessageW turns Escape into a WM_COMMAND with IDCANCEL, so the key takes the same
      // path as the close box.
      if (LOWORD(w) == IDCANCEL) {
        callbacks_.close();
      } else {
        callbacks_.command(LOWORD(w), HIWORD(w));
      }
      return 0;
    // Returning without DefWindowProcW keeps the window open; it goes away only when destroy() is
    // called.
    case WM_CLOSE:
      callbacks_.close();
      return 0;
    case WM_DESTROY:
      // Cuts the link to the object, so later messages for this handle no longer reach it.
      SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
      hwnd_ = nullptr;
      return 0;
    case kTaskDone:
      callbacks_.task_done(w);
      return 0;
    // Fonts are rebuilt first, then given to the controls, then measured by layout(). Only the
    // suggested position is used, as layout() works out the size itself.
    case WM_DPICHANGED: {
      dpi_ = HIWORD(w);
      fonts_.rebuild(dpi_);
      apply_fonts();
      const auto* suggested = reinterpret_cast<const RECT*>(l);
      SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      layout();
      return 0;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
      const auto look = looks_.find(reinterpret_cast<HWND>(l));
      const HDC dc = reinterpret_cast<HDC>(w);
      const COLORREF back = look != looks_.end() ? look->second.back : kWhite;
      SetTextColor(dc, look != looks_.end() ? look->second.text : RGB(0, 0, 0));
      SetBkColor(dc, back);
      // Windows fills the control's background with the returned brush, while SetBkColor covers
      // the area behind the letters; both need the same colour.
      return reinterpret_cast<LRESULT>(brush(back));
    }
    case WM_DRAWITEM:
      draw_button(*reinterpret_cast<const DRAWITEMSTRUCT*>(l));
      return TRUE;
    case WM_ERASEBKGND:
      return 1;  // WM_PAINT fills everything
    case WM_PAINT:
      paint();
      return 0;
    default:
      return DefWindowProcW(hwnd_, message, w, l);
  }
}

// When IsDialogMessageW returns true the message has been handled already, and dispatching it
// again would process it twice.
void WizardWindow::dispatch(MSG& message) {
  if (hwnd_ != nullptr && IsDialogMessageW(hwnd_, &message)) return;
  TranslateMessage(&message);
  DispatchMessageW(&message);
}

void WizardWindow::pump_pending() {
  MSG message;
  // hwnd_ is tested on each turn because a dispatched message may destroy the window.
  while (hwnd_ != nullptr && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(message.wParam));  // for the caller's loop
      break;
    }
    dispatch(message);
  }
}

}  // namespace bridge::desktop::win32
