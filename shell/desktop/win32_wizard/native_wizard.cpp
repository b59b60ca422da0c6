#include "shell/desktop/win32_wizard/native_wizard.hpp"

#include "runtime/core/values.hpp"

namespace bridge::desktop {

// Placeholder until the dialogs land on this branch's merge.
void run_native_wizard(const WizardOptions&) {
  throw BridgeError("Assistant de configuration indisponible");
}

}  // namespace bridge::desktop
