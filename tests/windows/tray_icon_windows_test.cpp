// The Windows icon picture (GDI) against the Linux one (cairo, stored in
// golden/ by tray-icon-golden) for both states: the same colours in the
// outer disc, inner disc, letter and dot, the same edges within what two
// anti-aliasing methods and two fonts make different. It also checks the
// icon handle shows the picture, and keeps a PNG of both icons for the README.

#include "shell/desktop/tray_icon_image.hpp"
#include "shell/desktop/win32/icon_handle.hpp"
#include "tests/windows/png_file.hpp"

#include <gtest/gtest.h>

#include <windows.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace bridge::desktop {
namespace {

using Px = std::array<std::uint8_t, 4>;
constexpr int kSize = IconImage::kSize;

IconImage golden(bool connected) {
  const std::filesystem::path path =
      std::filesystem::path(BRIDGE_ICON_GOLDEN_DIR) /
      (connected ? "tray_icon_connected.rgba" : "tray_icon_disconnected.rgba");
  std::ifstream in(path, std::ios::binary);
  IconImage image;
  image.rgba.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return image;
}

// Distance of the pixel's centre from a point.
double distance(int x, int y, double cx, double cy) {
  return std::hypot(x + 0.5 - cx, y + 0.5 - cy);
}

// Compared as they show over any background: premultiplied by alpha, so a
// nearly transparent pixel's colour weighs as little as it shows.
int max_channel_difference(const Px& a, const Px& b) {
  int most = std::abs(a[3] - b[3]);
  for (int c = 0; c < 3; ++c) {
    most = std::max(most, std::abs(a[c] * a[3] - b[c] * b[3]) / 255);
  }
  return most;
}

// Pixels of the letter: inside the inner disc and far from white.
bool ink(const IconImage& image, int x, int y) {
  const Px p = image.pixel(x, y);
  return distance(x, y, 32.5, 32.5) < 19.5 && 255 - p[1] > 60;
}

struct Box {
  int left = kSize, top = kSize, right = -1, bottom = -1;
};

Box ink_box(const IconImage& image) {
  Box box;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      if (!ink(image, x, y)) continue;
      box.left = std::min(box.left, x);
      box.top = std::min(box.top, y);
      box.right = std::max(box.right, x);
      box.bottom = std::max(box.bottom, y);
    }
  }
  return box;
}

struct State {
  bool connected;
  Px outer, dot;
};
constexpr Px kWhite{255, 255, 255, 255};
constexpr Px kClear{0, 0, 0, 0};
const State kStates[] = {{true, {34, 139, 34, 255}, {0, 255, 0, 255}},
                         {false, {180, 30, 30, 255}, {255, 0, 0, 255}}};

TEST(TrayIconPicture, MatchesTheLinuxPictureInBothStates) {
  for (const State& s : kStates) {
    SCOPED_TRACE(s.connected ? "connecté" : "déconnecté");
    const IconImage windows = create_icon_image(s.connected);
    const IconImage linux = golden(s.connected);
    ASSERT_EQ(linux.rgba.size(), windows.rgba.size()) << "golden/ manquant ou tronqué";

    long total_difference = 0;
    int compared = 0;
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        const double from_centre = distance(x, y, 32.5, 32.5);
        const double from_dot = distance(x, y, 53.5, 53.5);
        const Px w = windows.pixel(x, y);
        const Px l = linux.pixel(x, y);
        // Whole regions, where both pictures must have exactly the colour.
        const char* region = nullptr;
        Px expected{};
        if (from_dot < 5.8) {
          region = "point";
          expected = s.dot;
        } else if (from_dot > 8.3 && from_centre > 31.3) {
          region = "fond";
          expected = kClear;
        } else if (from_dot > 8.3 && from_centre > 21.3 && from_centre < 29.7) {
          region = "anneau";
          expected = s.outer;
        } else if (from_centre < 19.7 && !ink(windows, x, y) && !ink(linux, x, y) &&
                   (x < 20 || x > 44 || y < 18 || y > 46)) {
          region = "disque blanc";
          expected = kWhite;
        }
        if (region != nullptr) {
          EXPECT_EQ(w, expected) << region << " (" << x << ", " << y << ") Windows";
          EXPECT_EQ(l, expected) << region << " (" << x << ", " << y << ") Linux";
          continue;
        }
        // The letter's pixels mix its colour with white and nothing else.
        if (from_centre < 19.7) {
          for (const Px& p : {w, l}) {
            const double t = (255.0 - p[1]) / (255.0 - s.outer[1]);
            for (int c = 0; c < 3; ++c) {
              EXPECT_NEAR(p[c], 255 - t * (255 - s.outer[c]), 3.0)
                  << "lettre (" << x << ", " << y << ") canal " << c;
            }
            EXPECT_EQ(p[3], 255);
          }
          continue;
        }
        // Anti-aliased edges: close, not equal.
        EXPECT_LE(max_channel_difference(w, l), 64) << "bord (" << x << ", " << y << ")";
        total_difference += max_channel_difference(w, l);
        ++compared;
      }
    }
    EXPECT_LT(static_cast<double>(total_difference) / compared, 12.0) << "bords en moyenne";

    // The letter: same place and size within a pixel or two (two fonts),
    // centred on the middle of the picture.
    const Box bw = ink_box(windows);
    const Box bl = ink_box(linux);
    EXPECT_NEAR(bw.left, bl.left, 2);
    EXPECT_NEAR(bw.right, bl.right, 2);
    EXPECT_NEAR(bw.top, bl.top, 2);
    EXPECT_NEAR(bw.bottom, bl.bottom, 2);
    EXPECT_NEAR((bw.left + bw.right + 1) / 2.0, 32.0, 1.0);
    EXPECT_NEAR((bw.top + bw.bottom + 1) / 2.0, 32.0, 1.0);
    EXPECT_EQ(windows.pixel(32, 30), s.outer) << "jambage du T";
    EXPECT_EQ(windows.pixel(32, 24), s.outer) << "barre du T";
  }
}

// The icon drawn by Windows over a taskbar colour, as the notification area
// shows it; compared with the picture laid over the same colour by hand.
std::vector<std::uint8_t> drawn_icon(const IconImage& image, Px background) {
  HICON icon = create_icon_handle(image);
  HDC dc = CreateCompatibleDC(nullptr);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = kSize;
  info.bmiHeader.biHeight = -kSize;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ previous = SelectObject(dc, bitmap);
  auto* bgra = static_cast<std::uint8_t*>(bits);
  for (int i = 0; i < kSize * kSize; ++i) {
    bgra[i * 4] = background[2];
    bgra[i * 4 + 1] = background[1];
    bgra[i * 4 + 2] = background[0];
    bgra[i * 4 + 3] = 255;
  }
  DrawIconEx(dc, 0, 0, icon, kSize, kSize, 0, nullptr, DI_NORMAL);
  GdiFlush();
  std::vector<std::uint8_t> rgba(kSize * kSize * 4);
  for (int i = 0; i < kSize * kSize; ++i) {
    rgba[i * 4] = bgra[i * 4 + 2];
    rgba[i * 4 + 1] = bgra[i * 4 + 1];
    rgba[i * 4 + 2] = bgra[i * 4];
    rgba[i * 4 + 3] = 255;
  }
  SelectObject(dc, previous);
  DeleteObject(bitmap);
  DeleteDC(dc);
  DestroyIcon(icon);
  return rgba;
}

TEST(TrayIconPicture, TheIconHandleShowsThePictureAndIsKeptAsAPng) {
  const Px taskbar{32, 32, 32, 255};
  constexpr int kGap = 8;
  const int width = 2 * kSize + 3 * kGap;
  const int height = kSize + 2 * kGap;
  std::vector<std::uint8_t> sheet(static_cast<std::size_t>(width) * height * 4);
  for (std::size_t i = 0; i < sheet.size(); i += 4) {
    std::copy(taskbar.begin(), taskbar.end(), sheet.begin() + static_cast<std::ptrdiff_t>(i));
  }
  int column = kGap;
  for (const State& s : kStates) {
    const IconImage image = create_icon_image(s.connected);
    const auto drawn = drawn_icon(image, taskbar);
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        const Px p = image.pixel(x, y);
        const std::size_t at = (static_cast<std::size_t>(y) * kSize + x) * 4;
        for (int c = 0; c < 3; ++c) {
          const double over = (p[c] * p[3] + taskbar[c] * (255.0 - p[3])) / 255.0;
          ASSERT_NEAR(drawn[at + c], over, 2.0) << "(" << x << ", " << y << ") canal " << c;
        }
        const std::size_t to = ((static_cast<std::size_t>(y) + kGap) * width + column + x) * 4;
        std::copy(drawn.begin() + static_cast<std::ptrdiff_t>(at),
                  drawn.begin() + static_cast<std::ptrdiff_t>(at + 4),
                  sheet.begin() + static_cast<std::ptrdiff_t>(to));
      }
    }
    column += kSize + kGap;
  }
  const auto png = std::filesystem::path(BRIDGE_TEST_OUTPUT_DIR) / "tray_icon_windows.png";
  test::write_png(png, sheet, width, height);
  EXPECT_GT(std::filesystem::file_size(png), static_cast<std::uintmax_t>(width * height * 4));
}

}  // namespace
}  // namespace bridge::desktop
