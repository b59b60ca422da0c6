#pragma once

#include "shell/desktop/wizard_services.hpp"

namespace bridge::desktop {

// Shows the first-run setup wizard as native dialogs and returns when it
// closes (its own message loop, on the calling thread).
void run_native_wizard(const WizardOptions& options);

}  // namespace bridge::desktop
