#pragma once

// Header-only so the test environment and the demo builder map server names
// exactly as the driver does without linking the driver.

#include <string>
#include <string_view>

namespace standin::odbc {

// Folder name for a server: `\` (instance), `,` (port) and every character
// outside [A-Za-z0-9._-] become `_`.
inline std::string server_folder_name(std::string_view server) {
  std::string out(server);
  for (char& c : out) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '.' || c == '_' || c == '-';
    if (!plain) c = '_';
  }
  return out;
}

}  // namespace standin::odbc
