#include "runtime/platform/platform.hpp"

#include <mutex>

namespace bridge::platform {

namespace {

std::mutex& override_mutex() {
  static std::mutex mutex;
  return mutex;
}

std::optional<Layout>& override_slot() {
  static std::optional<Layout> slot;
  return slot;
}

}  // namespace

Layout layout_for_program(const std::filesystem::path& program) {
  Layout layout;
  layout.program_dir = program.parent_path();
  std::error_code ec;
  layout.packaged = std::filesystem::is_regular_file(layout.program_dir / kPackagedMarker, ec);
  if (layout.packaged) layout.resource_dir = layout.program_dir / kResourceDirName;
  layout.working_dir = std::filesystem::current_path(ec);
  return layout;
}

Layout current_layout() {
  {
    const std::lock_guard lock(override_mutex());
    if (override_slot()) return *override_slot();
  }
  return layout_for_program(program_path());
}

ScopedLayout::ScopedLayout(Layout layout) {
  const std::lock_guard lock(override_mutex());
  previous_ = std::move(override_slot());
  override_slot() = std::move(layout);
}

ScopedLayout::~ScopedLayout() {
  const std::lock_guard lock(override_mutex());
  override_slot() = std::move(previous_);
}

std::optional<std::string> get_env(const std::string& name) {
  {
    const std::lock_guard lock(override_mutex());
    if (override_slot() && override_slot()->environment) {
      const auto& env = *override_slot()->environment;
      const auto it = env.find(name);
      if (it == env.end()) return std::nullopt;
      return it->second;
    }
  }
  return detail::process_env(name);
}

}  // namespace bridge::platform
