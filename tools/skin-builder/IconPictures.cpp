#include <cmath>

#include "Canvas.h"
#include "Glyphs.h"
#include "Painters.h"

using namespace theme;

namespace {

// A glyph with a soft halo: the glyph drawn wide and faint, then sharp.
void GlowingGlyph(cairo_t* cr, Glyph glyph, double x, double y, double size, Rgb colour,
                  double stroke) {
  for (int i = 3; i >= 1; --i) {
    SetColor(cr, colour, 0.10);
    DrawGlyph(cr, glyph, x, y, size, stroke + i * 1.6);
  }
  SetColor(cr, colour);
  DrawGlyph(cr, glyph, x, y, size, stroke);
}

// Tab icons: 0 normal, 1 hover, 2 selected, 3 selected and hovered.
void TabIcon(cairo_t* cr, int state, int w, int h, Glyph glyph) {
  const double size = std::min(w, h) * 0.78;
  const double x = (w - size) / 2, y = (h - size) / 2;
  switch (state) {
    case 1: SetColor(cr, kAccentBright); DrawGlyph(cr, glyph, x, y, size, 1.8); break;
    case 2: GlowingGlyph(cr, glyph, x, y, size, kAccent, 1.9); break;
    case 3: GlowingGlyph(cr, glyph, x, y, size, kAccentBright, 1.9); break;
    default: SetColor(cr, kTabText, 0.9); DrawGlyph(cr, glyph, x, y, size, 1.8); break;
  }
}

void PageIcon(cairo_t* cr, int w, int h, Glyph glyph) {
  const double size = std::min(w, h) * 0.8;
  GlowingGlyph(cr, glyph, (w - size) / 2, (h - size) / 2, size, kAccent, 1.9);
}

}  // namespace

void PaintTabHome(cairo_t* cr, int s, int w, int h) { TabIcon(cr, s, w, h, Glyph::Home); }
void PaintTabCustomKey(cairo_t* cr, int s, int w, int h) { TabIcon(cr, s, w, h, Glyph::Keyboard); }
void PaintTabMacro(cairo_t* cr, int s, int w, int h) { TabIcon(cr, s, w, h, Glyph::Macro); }
void PaintTabLight(cairo_t* cr, int s, int w, int h) { TabIcon(cr, s, w, h, Glyph::Light); }
void PaintTabConfig(cairo_t* cr, int s, int w, int h) { TabIcon(cr, s, w, h, Glyph::Gear); }
void PaintPageKeyboard(cairo_t* cr, int, int w, int h) { PageIcon(cr, w, h, Glyph::Keyboard); }
void PaintPageMacro(cairo_t* cr, int, int w, int h) { PageIcon(cr, w, h, Glyph::Macro); }
void PaintPageLight(cairo_t* cr, int, int w, int h) { PageIcon(cr, w, h, Glyph::Light); }
void PaintPageConfig(cairo_t* cr, int, int w, int h) { PageIcon(cr, w, h, Glyph::Gear); }

void PaintBatteryBack(cairo_t* cr, int, int w, int h) {
  // The gauge prints the level in the middle, so the shell is wide and the
  // terminal small.
  RoundedRect(cr, 1, 2, w - 6, h - 4, 4);
  SetColor(cr, Hex(0x0B1119));
  cairo_fill_preserve(cr);
  SetColor(cr, Hex(0x4A5A6E));
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  RoundedRect(cr, w - 4.5, h / 2.0 - 3.5, 3.5, 7, 1.2);
  SetColor(cr, Hex(0x4A5A6E));
  cairo_fill(cr);
}

void PaintBatteryLevel(cairo_t* cr, int, int w, int h) {
  RoundedRect(cr, 3.5, 4.5, w - 11, h - 9, 2.5);
  cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, w, 0);
  cairo_pattern_add_color_stop_rgba(p, 0, kAccentDeep.r, kAccentDeep.g, kAccentDeep.b, 0.95);
  cairo_pattern_add_color_stop_rgba(p, 1, kAccent.r, kAccent.g, kAccent.b, 0.95);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
}

void PaintBatteryCharge(cairo_t* cr, int, int w, int h) {
  SetColor(cr, kCharge);
  const double size = std::min(w, h);
  DrawGlyph(cr, Glyph::Bolt, (w - size) / 2, (h - size) / 2, size);
}

void PaintModeUsb(cairo_t* cr, int, int w, int h) {
  SetColor(cr, kAccent);
  DrawGlyph(cr, Glyph::Usb, 0, 0, std::min(w, h), 1.8);
}

void PaintMediaGlyph(cairo_t* cr, Glyph glyph, int w, int h) {
  // Drawn over the key caps of the function list, so light on dark.
  SetColor(cr, Hex(0xE4ECF5));
  const double size = std::min(w, h);
  DrawGlyph(cr, glyph, (w - size) / 2, (h - size) / 2, size, 1.9);
}

namespace {

// The wireless modes: a radio fan, with the mode's number in the corner so
// that the two modes tell apart at a glance.
void WirelessModeIcon(cairo_t* cr, int w, int h, int number) {
  const double unit = std::min(w, h) / 24.0;
  cairo_save(cr);
  cairo_scale(cr, unit, unit);
  SetColor(cr, kAccent);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(cr, 2.0);
  const double cx = 9.5, cy = 18.5;
  for (const double radius : {5.0, 9.5, 14.0}) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, radius, -0.75 * M_PI, -0.25 * M_PI);
  }
  cairo_stroke(cr);
  cairo_arc(cr, cx, cy, 2.0, 0, 2 * M_PI);
  cairo_fill(cr);
  // The number, drawn as strokes (the skin has no font of its own).
  cairo_set_line_width(cr, 1.8);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  if (number == 1) {
    cairo_move_to(cr, 18.5, 15.5);
    cairo_line_to(cr, 20.5, 14);
    cairo_line_to(cr, 20.5, 22.5);
  } else {
    cairo_move_to(cr, 17.5, 16);
    cairo_curve_to(cr, 17.5, 13.5, 22.5, 13.5, 22.5, 16.2);
    cairo_curve_to(cr, 22.5, 18, 18.5, 20, 17.5, 22.5);
    cairo_line_to(cr, 22.8, 22.5);
  }
  cairo_stroke(cr);
  cairo_restore(cr);
}

}  // namespace

void PaintModeWireless1(cairo_t* cr, int, int w, int h) { WirelessModeIcon(cr, w, h, 1); }
void PaintModeWireless2(cairo_t* cr, int, int w, int h) { WirelessModeIcon(cr, w, h, 2); }
