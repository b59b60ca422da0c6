#pragma once

// The wizard's window: header with the step counter, progress bar, the
// step's body laid out in rows, footer with the two buttons. It knows
// nothing about the steps: the wizard fills the body and reacts to the
// callbacks. Sizes are given in logical pixels (96 DPI) and scaled to the
// monitor; texts are measured in their font so that none is ever cut, and
// the window grows as tall as the step needs.

#include "shell/desktop/win32_wizard/ui_scale.hpp"

#include <windows.h>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace bridge::desktop::win32 {

// "#rrggbb" or the few names the wizard's feedback uses (gray50, orange).
COLORREF parse_colour(std::string_view colour);

class WizardWindow {
 public:
  struct Callbacks {
    std::function<void(int id, int code)> command;  // a control's notification
    std::function<void()> close;                    // close box or Escape
    std::function<void(WPARAM)> task_done;          // kTaskDone posted by a worker
  };
  static constexpr UINT kTaskDone = WM_APP + 1;
  static constexpr int kBackId = 100;
  static constexpr int kNextId = IDOK;  // Enter, wherever the focus is
  static constexpr int kTitleId = 101;
  static constexpr int kCounterId = 102;

  explicit WizardWindow(Callbacks callbacks);
  ~WizardWindow();
  WizardWindow(const WizardWindow&) = delete;
  WizardWindow& operator=(const WizardWindow&) = delete;

  HWND hwnd() const { return hwnd_; }
  bool open() const { return hwnd_ != nullptr; }
  void destroy();
  UINT dpi() const { return dpi_; }

  // Header, progress and footer.
  void set_counter(const std::string& text);
  void set_progress(double fraction);
  HWND button(int id) const { return GetDlgItem(hwnd_, id); }
  void set_button(int id, bool enabled, const std::string& text = {});

  // The body: rows stacked top-down, each as high as its tallest control.
  // Rows of one panel (panel >= 0) sit on one rounded grey panel.
  void clear_body();
  int add_row(int gap_before = 0, int panel = -1);
  // A label as high as its text, or one line centred in `height` (logical).
  HWND add_label(int row, int id, const std::string& text, FontRole font, std::string_view colour,
                 int x, int width, bool clickable = false, int height = 0);
  HWND add_edit(int row, int id, const std::string& text, bool masked, int x, int width);
  HWND add_list(int row, int id, const std::vector<std::string>& items, int selected, int x,
                int width);
  // A radio button (style BS_AUTORADIOBUTTON, WS_GROUP for a group's first)
  // or a check box (BS_AUTOCHECKBOX).
  HWND add_choice(int row, int id, const std::string& text, DWORD style, bool checked,
                  FontRole font, int x, int width);
  void show_row(int row, bool visible);
  void set_text(HWND control, const std::string& text, std::string_view colour);
  // The colour a label was given, as given ("#ef4444").
  std::string colour_of(HWND control) const;
  // Places every control for the current DPI and sizes the window.
  void layout();

  // One message through the keyboard rules (Tab, Enter, Escape) or to its window.
  void dispatch(MSG& message);
  // Handles every queued message, or those until the window is gone.
  void pump_pending();

 private:
  struct Cell {
    HWND hwnd;
    FontRole font;
    int x, width;
    int height;  // logical; 0: as high as the text in the width
    int drop;    // a list's extra height below the field
  };
  struct Row {
    int gap_before;
    int panel;
    bool visible = true;
    std::vector<Cell> cells;
  };
  struct Look {
    COLORREF text;
    COLORREF back;
    std::string name;
  };

  static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM w, LPARAM l);
  LRESULT handle(UINT message, WPARAM w, LPARAM l);
  HWND make(const wchar_t* kind, const std::string& text, DWORD style, int id, FontRole font,
            DWORD ex_style = 0);
  HWND add(int row, HWND control, FontRole font, int x, int width, int height, int drop = 0);
  int measure(const Cell& cell) const;
  void apply_fonts();
  void paint();
  void draw_button(const DRAWITEMSTRUCT& item);
  HBRUSH brush(COLORREF colour);
  int px(int logical) const { return scale(logical, dpi_); }

  Callbacks callbacks_;
  HWND hwnd_ = nullptr;
  UINT dpi_ = 96;
  FontSet fonts_;
  double progress_ = 0;
  std::vector<Row> rows_;
  std::vector<RECT> panels_;  // physical, from the last layout
  int client_height_ = 0;
  std::map<HWND, FontRole> chrome_fonts_;
  std::map<HWND, Look> looks_;
  std::map<COLORREF, HBRUSH> brushes_;
};

}  // namespace bridge::desktop::win32
