#pragma once

#include "shell/desktop/tray_interfaces.hpp"

namespace bridge::desktop {

// Message boxes through MessageBoxW; files in Notepad, folders in Explorer.
class Win32Desktop : public Desktop {
 public:
  void show_info(const std::string& title, const std::string& text) override;
  void show_error(const std::string& title, const std::string& text) override;
  void open_in_editor(const std::filesystem::path& file) override;
  void open_folder(const std::filesystem::path& folder) override;
};

}  // namespace bridge::desktop
