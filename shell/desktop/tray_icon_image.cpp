/*
 * Draws the tray icon with cairo and returns it as plain RGBA bytes. Shapes are painted back to
 * front: a coloured disc, a white disc that leaves a ring of it, the letter T, then a status dot
 * with a white outline. The connected flag changes only the colours. A last pass converts cairo's
 * premultiplied pixels into the straight alpha stored in IconImage.
 */
#include "shell/desktop/tray_icon_image.hpp"

#include <cairo.h>

#include <memory>

namespace bridge::desktop {

namespace {

// Channels run from 0 to 1, as cairo expects; rgb() converts from 0 to 255.
struct Rgb {
  double r, g, b;
};

constexpr Rgb rgb(int r, int g, int b) { return {r / 255.0, g / 255.0, b / 255.0}; }

void set_colour(cairo_t* cr, Rgb c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); }

// An ellipse inscribed in the box (left, top, right, bottom), edges included
// as an image toolkit's ellipse box is.
void ellipse_path(cairo_t* cr, double left, double top, double right, double bottom) {
  // Both edges count, so the box 2 to 62 is 61 wide and its centre lies at 32.5.
  const double width = right - left + 1;
  const double height = bottom - top + 1;
  cairo_save(cr);
  cairo_translate(cr, left + width / 2, top + height / 2);
  cairo_scale(cr, width / 2, height / 2);
  cairo_new_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * 3.14159265358979323846);
  // Drops the scaling but keeps the path, so a later stroke has an even width in pixels.
  cairo_restore(cr);
}

}  // namespace

std::array<std::uint8_t, 4> IconImage::pixel(int x, int y) const {
  // Rows are stored top to bottom, four bytes per pixel. Both x and y must lie in 0 to kSize - 1.
  const auto at = static_cast<std::size_t>((y * kSize + x) * 4);
  return {rgba[at], rgba[at + 1], rgba[at + 2], rgba[at + 3]};
}

IconImage create_icon_image(bool connected) {
  const Rgb outer = connected ? rgb(34, 139, 34) : rgb(180, 30, 30);
  const Rgb dot = connected ? rgb(0, 255, 0) : rgb(255, 0, 0);
  const Rgb white = rgb(255, 255, 255);

  std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, IconImage::kSize, IconImage::kSize),
      cairo_surface_destroy);
  std::unique_ptr<cairo_t, decltype(&cairo_destroy)> context(cairo_create(surface.get()),
                                                             cairo_destroy);
  cairo_t* cr = context.get();

  ellipse_path(cr, 2, 2, 62, 62);
  set_colour(cr, outer);
  cairo_fill(cr);
  ellipse_path(cr, 12, 12, 52, 52);
  set_colour(cr, white);
  cairo_fill(cr);

  // Arial when installed; fontconfig substitutes the default sans otherwise.
  cairo_select_font_face(cr, "Arial", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 28);
  cairo_text_extents_t extents;
  cairo_text_extents(cr, "T", &extents);
  // Centres the inked area, not the advance box, on (32, 32). With an ink width of 18 and a
  // bearing of 1, the origin is 32 - 9 - 1 = 22 and the ink spans 23 to 41.
  cairo_move_to(cr, 32 - extents.width / 2 - extents.x_bearing,
                32 - extents.height / 2 - extents.y_bearing);
  set_colour(cr, outer);
  cairo_show_text(cr, "T");

  ellipse_path(cr, 46, 46, 60, 60);
  set_colour(cr, dot);
  cairo_fill(cr);
  // A one-pixel outline just inside the box.
  ellipse_path(cr, 46.5, 46.5, 59.5, 59.5);
  set_colour(cr, white);
  // The path has radius 7, so a width of 1 covers 6.5 to 7.5 and ends at the filled dot's edge.
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);

  // Completes pending drawing before the pixels are read directly.
  cairo_surface_flush(surface.get());
  IconImage image;
  const unsigned char* data = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  for (int y = 0; y < IconImage::kSize; ++y) {
    // Steps by stride because cairo chooses the row length itself.
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
    for (int x = 0; x < IconImage::kSize; ++x) {
      // Cairo pixels are native-endian premultiplied ARGB.
      const std::uint32_t argb = row[x];
      const unsigned a = argb >> 24U;
      // Undoes the premultiplication with rounding: c = 64 at a = 128 gives (16320 + 64) / 128 =
      // 128. Alpha 0 returns 0, avoiding a division by zero.
      auto straight = [a](unsigned c) {
        return static_cast<std::uint8_t>(a == 0 ? 0 : (c * 255 + a / 2) / a);
      };
      const auto at = static_cast<std::size_t>((y * IconImage::kSize + x) * 4);
      image.rgba[at] = straight((argb >> 16U) & 0xFFU);
      image.rgba[at + 1] = straight((argb >> 8U) & 0xFFU);
      image.rgba[at + 2] = straight(argb & 0xFFU);
      image.rgba[at + 3] = static_cast<std::uint8_t>(a);
    }
  }
  return image;
}

}  // namespace bridge::desktop
