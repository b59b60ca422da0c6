#pragma once

// The first-run setup wizard window (Tk): six steps that register the
// company on the platform and write config.json. The decisions live in
// wizard_logic and the blocking calls in wizard_services; this class draws
// the steps and runs the calls on background threads.

#include "runtime/core/json.hpp"
#include "shell/desktop/wizard_logic.hpp"
#include "shell/desktop/wizard_services.hpp"

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace bridge::desktop {

class TkApp;

class NUVSetupWizard {
 public:
  static constexpr const char* kWindow = ".wizard";

  // Builds the window on `app`'s thread and shows step 1.
  NUVSetupWizard(TkApp& app, WizardOptions options);
  // Closes the window if still open and waits for background calls.
  ~NUVSetupWizard();
  NUVSetupWizard(const NUVSetupWizard&) = delete;
  NUVSetupWizard& operator=(const NUVSetupWizard&) = delete;

  // Runs the event loop until the window closes.
  void run();

  // The buttons' actions.
  void forward();
  void back();
  void close();

  bool closed() const { return closed_; }
  int step() const { return step_; }
  const std::string& mode() const { return mode_; }

 private:
  void show_step(int step);
  bool validate_current();
  void warn(const std::string& message);
  void check_slug();
  void start_sql_task();
  void start_registration();
  // Runs `work` on a background thread and `apply` with its result on the
  // window's thread, unless the step was left or the window closed meanwhile.
  void in_background(std::function<Feedback()> work, std::function<void(const Feedback&)> apply,
                     bool tied_to_step = true);

  TkApp& app_;
  WizardOptions options_;
  int step_ = 0;
  int view_ = 0;  // bumped each time a step is shown
  bool closed_ = false;
  bool test_failed_ = false;
  std::string mode_ = std::string(kModeVpsOnly);
  CompanyData data_;
  Json sql_ = Json::object();
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // window thread only
  std::vector<std::thread> workers_;
};

// True at once when config.json exists at its persistent path; otherwise
// shows the wizard and tells whether the file exists afterwards.
bool run_wizard_if_needed(TkApp& app, WizardOptions options = default_wizard_options());

}  // namespace bridge::desktop
