/*
 * Sets DPI awareness before the wizard's constructor creates its window, then blocks in run()
 * until that window closes.
 */
#include "shell/desktop/win32_wizard/native_wizard.hpp"

#include "shell/desktop/win32_wizard/native_setup_wizard.hpp"
#include "shell/desktop/win32_wizard/ui_scale.hpp"

namespace bridge::desktop {

void run_native_wizard(const WizardOptions& options) {
  win32::enable_per_monitor_dpi();
  win32::NativeSetupWizard wizard(options);
  wizard.run();
}

}  // namespace bridge::desktop
