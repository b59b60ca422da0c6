/*
 * Turns the RGBA picture into a Windows icon by copying its pixels into a 32-bit colour bitmap,
 * pairing that with a one-bit mask and handing both to CreateIconIndirect. The bitmaps are
 * temporary; the returned icon is all that outlives the call.
 */
#include "shell/desktop/win32/icon_handle.hpp"

#include "runtime/core/values.hpp"

#include <vector>

namespace bridge::desktop {

HICON create_icon_handle(const IconImage& image) {
  constexpr int kSize = IconImage::kSize;
  BITMAPV5HEADER header{};
  header.bV5Size = sizeof(header);
  header.bV5Width = kSize;
  header.bV5Height = -kSize;  // top-down, as the picture's rows
  header.bV5Planes = 1;
  header.bV5BitCount = 32;
  header.bV5Compression = BI_BITFIELDS;
  // Read as little-endian 32-bit values, these masks put blue in byte 0, green in 1, red in 2 and
  // alpha in 3.
  header.bV5RedMask = 0x00FF0000;
  header.bV5GreenMask = 0x0000FF00;
  header.bV5BlueMask = 0x000000FF;
  header.bV5AlphaMask = 0xFF000000;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP colour = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS,
                                    &bits, nullptr, 0);
  ReleaseDC(nullptr, screen);
  if (colour == nullptr) throw BridgeError("Icône non créée (bitmap)");
  // Icons take straight (not premultiplied) BGRA.
  auto* out = static_cast<std::uint8_t*>(bits);
  // Swaps red and blue: RGBA 180, 30, 30, 255 is stored as 30, 30, 180, 255.
  for (std::size_t i = 0; i < static_cast<std::size_t>(kSize * kSize); ++i) {
    out[i * 4] = image.rgba[i * 4 + 2];
    out[i * 4 + 1] = image.rgba[i * 4 + 1];
    out[i * 4 + 2] = image.rgba[i * 4];
    out[i * 4 + 3] = image.rgba[i * 4 + 3];
  }
  // The mask is unused with an alpha channel but must exist: all zero.
  const std::vector<std::uint8_t> zeros(kSize * kSize / 8);
  HBITMAP mask = CreateBitmap(kSize, kSize, 1, 1, zeros.data());
  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmColor = colour;
  info.hbmMask = mask;
  HICON icon = mask != nullptr ? CreateIconIndirect(&info) : nullptr;
  // CreateIconIndirect copies both bitmaps, so they are deleted whether it succeeded or not, and
  // before the throw.
  DeleteObject(colour);
  if (mask != nullptr) DeleteObject(mask);
  if (icon == nullptr) throw BridgeError("Icône non créée");
  return icon;
}

}  // namespace bridge::desktop
