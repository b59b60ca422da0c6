#pragma once

#include <filesystem>

namespace bridge::desktop {

// The "logs" folder beside the tray's module (the resource directory of an
// installed copy), created and given the rotating log file. When that place
// cannot be written the data directory's "logs" is used instead; the folder
// returned is the one the "Logs" entry opens.
std::filesystem::path open_logs_folder();

}  // namespace bridge::desktop
