#pragma once

#include "shell/desktop/tray_icon_image.hpp"

#include <windows.h>

namespace bridge::desktop {

// The picture as a 32-bit icon with its alpha channel; the caller destroys
// it (DestroyIcon). Throws BridgeError when Windows refuses it.
HICON create_icon_handle(const IconImage& image);

}  // namespace bridge::desktop
