// Writes the Linux (cairo) tray icon pictures as raw RGBA, 64 by 64, row by
// row: the reference the Windows (GDI) picture is compared with under Wine.
//   tray-icon-golden tests/windows/golden

#include "shell/desktop/tray_icon_image.hpp"

#include <filesystem>
#include <fstream>
#include <iostream>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage : tray-icon-golden <dossier>\n";
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  for (const bool connected : {true, false}) {
    const auto image = bridge::desktop::create_icon_image(connected);
    const auto path =
        folder / (connected ? "tray_icon_connected.rgba" : "tray_icon_disconnected.rgba");
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(image.rgba.data()),
              static_cast<std::streamsize>(image.rgba.size()));
    if (!out) {
      std::cerr << "écriture impossible : " << path << "\n";
      return 1;
    }
  }
  return 0;
}
