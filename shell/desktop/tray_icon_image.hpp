#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace bridge::desktop {

// The tray icon's picture: straight (not premultiplied) RGBA, row by row.
struct IconImage {
  static constexpr int kSize = 64;
  std::vector<std::uint8_t> rgba = std::vector<std::uint8_t>(kSize * kSize * 4);

  std::array<std::uint8_t, 4> pixel(int x, int y) const;
};

// Green disc when connected, red otherwise: outer disc, white inner disc, the
// letter "T" in the outer colour, and the indicator dot at the lower right.
IconImage create_icon_image(bool connected);

}  // namespace bridge::desktop
