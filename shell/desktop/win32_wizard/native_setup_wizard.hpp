#pragma once

// The first-run setup wizard as a native window: the six steps of the Linux
// wizard over the same logic (wizard_logic) and calls (wizard_services).
// The calls run on worker threads; their results come back to the window's
// thread and are dropped when the step was left or the window closed.

#include "runtime/core/json.hpp"
#include "shell/desktop/win32_wizard/background_tasks.hpp"
#include "shell/desktop/win32_wizard/wizard_window.hpp"
#include "shell/desktop/wizard_logic.hpp"
#include "shell/desktop/wizard_services.hpp"

#include <map>
#include <string>
#include <vector>

namespace bridge::desktop::win32 {

class NativeSetupWizard {
 public:
  // Creates the window on the calling thread and shows step 1.
  explicit NativeSetupWizard(WizardOptions options);
  // Closes the window if still open and waits for the calls still running.
  ~NativeSetupWizard();
  NativeSetupWizard(const NativeSetupWizard&) = delete;
  NativeSetupWizard& operator=(const NativeSetupWizard&) = delete;

  // The message loop, until the window closes.
  void run();
  // Handles the queued messages (tests drive the window between calls).
  void process_pending();

  // The buttons' actions; each does nothing while its button is disabled.
  void forward();
  void back();
  void close();

  bool closed() const { return !window_.open(); }
  int step() const { return step_; }
  const std::string& mode() const { return mode_; }
  HWND window() const { return window_.hwnd(); }
  HWND control(int id) const { return GetDlgItem(window_.hwnd(), id); }
  // The colour a label shows ("#10b981"), as the logic named it.
  std::string colour_of(int id) const { return window_.colour_of(control(id)); }
  // The validation messages shown on the step, oldest first.
  std::vector<std::string> warnings() const;
  UINT dpi() const { return window_.dpi(); }

 private:
  void on_command(int id, int code);
  void show_step(int step);
  void build_welcome();
  void build_company();
  void build_mode();
  void build_sql();
  void build_progress_line(const std::string& title, const std::string& line);
  void title(const std::string& text, const std::string& subtitle = {});
  // Two fields side by side, the second from `split` (0: the first alone).
  void field_pair(int first, const std::string& first_label, int second,
                  const std::string& second_label, int split, bool masked = false);
  void field(int id, const std::string& label, bool masked, const std::string& hint = {});
  void show_credentials();
  // Field texts are kept when a step is left and shown again when it returns.
  void keep_fields();
  std::string text(int id) const;
  std::string kept(int id) const;

  bool validate_current();
  void warn(const std::string& message);
  void check_slug();
  void start_sql_task();
  void start_registration();
  void in_background(std::function<Feedback()> work, std::function<void(const Feedback&)> apply);

  WizardOptions options_;
  WizardWindow window_;
  BackgroundTasks tasks_;
  int step_ = 0;
  int view_ = 0;  // bumped each time a step is shown
  bool test_failed_ = false;
  std::string mode_ = std::string(kModeVpsOnly);
  CompanyData data_;
  Json sql_ = Json::object();
  std::map<int, std::string> fields_;
  bool trusted_ = true;
  std::vector<int> credential_rows_;
  int warnings_ = 0;
};

}  // namespace bridge::desktop::win32
