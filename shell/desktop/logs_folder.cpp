#include "shell/desktop/logs_folder.hpp"

#include "runtime/config/bridge_paths.hpp"
#include "runtime/core/log.hpp"
#include "runtime/platform/platform.hpp"

namespace bridge::desktop {

std::filesystem::path open_logs_folder() {
  const auto layout = platform::current_layout();
  const auto beside = (layout.packaged ? layout.resource_dir : layout.program_dir) / "logs";
  if (log::open_file(beside)) return beside;
  const auto fallback = paths::get_bridge_data_dir() / "logs";
  if (log::open_file(fallback)) return fallback;
  return beside;
}

}  // namespace bridge::desktop
