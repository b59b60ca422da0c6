// The tray icon's picture drawn with GDI. GDI neither anti-aliases shapes nor
// keeps an alpha channel, so each element is drawn as a white-on-black mask
// four times larger, averaged down to a coverage per pixel, and laid over the
// picture in its colour; the edges come out smooth as the cairo ones on Linux.

#include "runtime/core/values.hpp"
#include "shell/desktop/tray_icon_image.hpp"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

namespace bridge::desktop {

namespace {

constexpr int kScale = 4;
constexpr int kBig = IconImage::kSize * kScale;

struct Rgb {
  int r, g, b;
};

// A kBig by kBig 32-bit top-down DIB with its own memory DC.
class MaskCanvas {
 public:
  MaskCanvas() {
    dc_ = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = kBig;
    info.bmiHeader.biHeight = -kBig;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    bitmap_ =
        CreateDIBSection(dc_, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
    if (dc_ == nullptr || bitmap_ == nullptr) {
      release();
      throw BridgeError("Image de l'icône non créée (GDI)");
    }
    previous_ = SelectObject(dc_, bitmap_);
  }
  ~MaskCanvas() { release(); }
  MaskCanvas(const MaskCanvas&) = delete;
  MaskCanvas& operator=(const MaskCanvas&) = delete;

  HDC dc() const { return dc_; }

  // Draws one element in white on black and returns its coverage (0 to 1)
  // per pixel of the 64 by 64 picture.
  std::array<float, IconImage::kSize * IconImage::kSize> coverage(
      const std::function<void(HDC)>& draw) {
    std::fill(bits_, bits_ + kBig * kBig, 0U);
    GdiFlush();
    draw(dc_);
    GdiFlush();
    std::array<float, IconImage::kSize * IconImage::kSize> out{};
    for (int y = 0; y < IconImage::kSize; ++y) {
      for (int x = 0; x < IconImage::kSize; ++x) {
        unsigned sum = 0;
        for (int dy = 0; dy < kScale; ++dy) {
          const std::uint32_t* row = bits_ + (y * kScale + dy) * kBig + x * kScale;
          for (int dx = 0; dx < kScale; ++dx) sum += (row[dx] >> 8U) & 0xFFU;  // green
        }
        out[y * IconImage::kSize + x] = static_cast<float>(sum) / (255.0F * kScale * kScale);
      }
    }
    return out;
  }

 private:
  void release() {
    if (previous_ != nullptr) SelectObject(dc_, previous_);
    if (bitmap_ != nullptr) DeleteObject(bitmap_);
    if (dc_ != nullptr) DeleteDC(dc_);
    previous_ = nullptr;
    bitmap_ = nullptr;
    dc_ = nullptr;
  }

  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  std::uint32_t* bits_ = nullptr;
};

// GDI objects selected for one drawing, restored and deleted after it.
class Selected {
 public:
  Selected(HDC dc, HGDIOBJ object)
      : dc_(dc), object_(object), previous_(SelectObject(dc, object)) {}
  ~Selected() {
    SelectObject(dc_, previous_);
    DeleteObject(object_);
  }
  Selected(const Selected&) = delete;
  Selected& operator=(const Selected&) = delete;

 private:
  HDC dc_;
  HGDIOBJ object_;
  HGDIOBJ previous_;
};

// An ellipse inscribed in the box (left, top, right, bottom) of the 64-pixel
// picture, edges included as in the Linux picture: it spans left to right + 1.
void ellipse(HDC dc, double left, double top, double right, double bottom, COLORREF colour) {
  const Selected pen(dc, CreatePen(PS_SOLID, 1, colour));
  const Selected brush(dc, CreateSolidBrush(colour));
  // GDI's ellipse leaves out the box's right and bottom edges.
  Ellipse(dc, static_cast<int>(std::lround(left * kScale)),
          static_cast<int>(std::lround(top * kScale)),
          static_cast<int>(std::lround((right + 1) * kScale)),
          static_cast<int>(std::lround((bottom + 1) * kScale)));
}

// The letter "T" in Arial at 28 pixels, its ink box centred on (32, 32).
void letter(HDC dc) {
  HFONT font = CreateFontW(-28 * kScale, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                           OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY,
                           DEFAULT_PITCH | FF_SWISS, L"Arial");
  if (font == nullptr) throw BridgeError("Police de l'icône introuvable (GDI)");
  const Selected selected(dc, font);
  GLYPHMETRICS metrics{};
  const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
  if (GetGlyphOutlineW(dc, L'T', GGO_METRICS, &metrics, 0, nullptr, &identity) == GDI_ERROR) {
    throw BridgeError("Lettre de l'icône non mesurée (GDI)");
  }
  TEXTMETRICW text{};
  GetTextMetricsW(dc, &text);
  // The glyph origin sits on the baseline; TextOut places the cell's top.
  const int ink_left = metrics.gmptGlyphOrigin.x;
  const int ink_top = text.tmAscent - metrics.gmptGlyphOrigin.y;
  const int x = 32 * kScale - static_cast<int>(metrics.gmBlackBoxX) / 2 - ink_left;
  const int y = 32 * kScale - static_cast<int>(metrics.gmBlackBoxY) / 2 - ink_top;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(255, 255, 255));
  TextOutW(dc, x, y, L"T", 1);
}

// Premultiplied RGBA in floating point, one layer over the other.
struct Picture {
  std::array<std::array<float, 4>, IconImage::kSize * IconImage::kSize> px{};

  void lay(const std::array<float, IconImage::kSize * IconImage::kSize>& cover, Rgb c) {
    for (std::size_t i = 0; i < px.size(); ++i) {
      const float a = cover[i];
      auto& p = px[i];
      p[0] = c.r / 255.0F * a + p[0] * (1 - a);
      p[1] = c.g / 255.0F * a + p[1] * (1 - a);
      p[2] = c.b / 255.0F * a + p[2] * (1 - a);
      p[3] = a + p[3] * (1 - a);
    }
  }
};

}  // namespace

std::array<std::uint8_t, 4> IconImage::pixel(int x, int y) const {
  const auto at = static_cast<std::size_t>((y * kSize + x) * 4);
  return {rgba[at], rgba[at + 1], rgba[at + 2], rgba[at + 3]};
}

IconImage create_icon_image(bool connected) {
  const Rgb outer = connected ? Rgb{34, 139, 34} : Rgb{180, 30, 30};
  const Rgb dot = connected ? Rgb{0, 255, 0} : Rgb{255, 0, 0};
  const Rgb white{255, 255, 255};
  const COLORREF on = RGB(255, 255, 255);

  MaskCanvas canvas;
  Picture picture;
  picture.lay(canvas.coverage([&](HDC dc) { ellipse(dc, 2, 2, 62, 62, on); }), outer);
  picture.lay(canvas.coverage([&](HDC dc) { ellipse(dc, 12, 12, 52, 52, on); }), white);
  picture.lay(canvas.coverage(letter), outer);
  picture.lay(canvas.coverage([&](HDC dc) { ellipse(dc, 46, 46, 60, 60, on); }), dot);
  // The dot's one-pixel white outline, just inside its box.
  picture.lay(canvas.coverage([&](HDC dc) {
    ellipse(dc, 46, 46, 60, 60, on);
    ellipse(dc, 47, 47, 59, 59, RGB(0, 0, 0));
  }),
              white);

  IconImage image;
  for (std::size_t i = 0; i < picture.px.size(); ++i) {
    const auto& p = picture.px[i];
    const float a = p[3];
    auto straight = [a](float c) {
      return static_cast<std::uint8_t>(a <= 0 ? 0
                                              : std::lround(std::clamp(c / a, 0.0F, 1.0F) * 255));
    };
    image.rgba[i * 4] = straight(p[0]);
    image.rgba[i * 4 + 1] = straight(p[1]);
    image.rgba[i * 4 + 2] = straight(p[2]);
    image.rgba[i * 4 + 3] = static_cast<std::uint8_t>(std::lround(a * 255));
  }
  return image;
}

}  // namespace bridge::desktop
