#pragma once

// The program's start: the wizard on first start, the cloud-only and
// incomplete-settings boxes, then the tray until the user quits.

#include "runtime/core/json.hpp"
#include "shell/desktop/tray_interfaces.hpp"

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace bridge::desktop {

struct LauncherDeps {
  std::function<Json()> load_settings;  // the merged settings
  std::function<void()> run_wizard;     // shows the wizard until it closes
  Desktop* desktop = nullptr;           // message boxes
  std::function<int()> run_tray;        // tray with the bridge started, until quit
};

inline constexpr const char* kLauncherTitle = "Nuvaro Bridge";

// The launcher's decisions; returns the exit code.
int launcher_main(const std::vector<std::string>& args, const LauncherDeps& deps,
                  std::ostream& out);

// The self-check: prints one BRIDGE_SMOKE line; 0 when everything is in place.
int smoke_test(std::ostream& out);

}  // namespace bridge::desktop
