// Panels, nine-slice templates and the one-off pieces of the frame, table and side bar.
#include <algorithm>
#include <cmath>

#include "tools/skingen/paint/painters.h"

namespace skin {
namespace {

// Used for the panel rim, the rule under the title band and the line in kPanelCounterPlayer. Other
// pieces below write 0xE8B93A as a literal, so changing this constant does not recolour them.
const Rgba kGoldLine = Hex(0xE8B93A);
const Rgba kPanelBody = Hex(0x0B3D22);  // opaque: client text sits on a known colour

// Takes the gold look from GlyphTextStyle, then overrides font, size, boldness and outline.
// Boldness grows with the size (20 gives 1.0) while the outline stays at 1.2.
void TitleText(Frame& f, const std::string& text, double cx, double cy, double size,
               double maxWidth) {
  TextStyle t = GlyphTextStyle(kGold, size);
  t.font = Font::Cjk;
  t.size = size;
  t.bold = size * 0.05;
  t.outline = 1.2;
  DrawText(f, text, cx, cy, maxWidth, t);
}

void HeadText(Frame& f, const std::string& text, double x, double cy) {
  TextStyle t;
  t.font = Font::Cjk;
  t.size = 14;
  t.top = t.bottom = Hex(0xFFE6A0);
  t.left = true;
  DrawText(f, text, x, cy, 0, t);
}

// The common panel: a rounded translucent green body, a gold rim and an inner light line.
void PanelBody(Frame& f, double radius, Rgba body) {
  cairo_t* cr = f.cr;
  // The 1.5 wide rim is centred on its path, so an inset of 0.75 puts its outer edge exactly on
  // the frame border: at width 200 the path runs from 0.75 to 199.25 and the line reaches 0 and
  // 200.
  RoundRect(cr, 0.75, 0.75, f.w - 1.5, f.h - 1.5, radius);
  SetSource(cr, body);
  cairo_fill_preserve(cr);
  SetSource(cr, kGoldLine);
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  // The light line covers 2 to 3 pixels from the edge, half a pixel inside the rim, which ends at
  // 1.5. Its radius shrinks by 2 to follow the outer curve, and the max keeps it at 1 or more for
  // small radii.
  RoundRect(cr, 2.5, 2.5, f.w - 5, f.h - 5, std::max(1.0, radius - 2));
  SetSource(cr, Hex(0xFFFFFF, 0.18));
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}

// Draws the gradient strip at the top of a panel, a thin gold rule directly below it, and the
// title centred in the strip. An empty title leaves the strip bare, which kPanelMessage uses
// because its text goes into the body.
void TitleBand(Frame& f, const std::string& title, double height) {
  cairo_t* cr = f.cr;
  // A cairo clip can only be narrowed, so the save and restore pair is what lets the rule and the
  // title be drawn outside this rounded area.
  cairo_save(cr);
  RoundRect(cr, 3, 3, f.w - 6, height, 8);
  cairo_clip(cr);
  cairo_rectangle(cr, 3, 3, f.w - 6, height);
  SetVertical(cr, 3, 3 + height, Hex(0x2F7A4A, 0.9), Hex(0x145A32, 0.9));
  cairo_fill(cr);
  cairo_restore(cr);
  cairo_rectangle(cr, 6, 3 + height, f.w - 12, 1);
  SetSource(cr, WithAlpha(kGoldLine, 0.7));
  cairo_fill(cr);
  // Text size follows the band: a height of 30 gives 18.6 and 24 gives 14.88. The width limit
  // keeps 20 pixels free on both sides.
  if (!title.empty()) TitleText(f, title, f.w / 2.0, 3 + height / 2, height * 0.62, f.w - 40);
}

// A sunken field: the fill keeps its path so that the dark edge runs along the same outline. The
// edge is centred on that outline and so reaches half a pixel beyond the given rectangle.
void Well(cairo_t* cr, double x, double y, double w, double h, Rgba fill) {
  RoundRect(cr, x, y, w, h, 4);
  SetSource(cr, fill);
  cairo_fill_preserve(cr);
  SetSource(cr, Hex(0x000000, 0.45));
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}

}  // namespace

// Works in three stages. The first switch draws pieces with their own shape and returns. The
// others get PanelBody, after which the second switch handles the two variants that do not show
// item.text in a title band. The rest get the titled band and then, in the last switch, their own
// wells or rows. A new variant with no case becomes a plain titled panel.
void PaintPanel(Frame& f, const Item& item) {
  cairo_t* cr = f.cr;
  switch (item.variant) {
    case kPanelDarkBox:
      RoundRect(cr, 0.5, 0.5, f.w - 1, f.h - 1, 10);
      SetSource(cr, Hex(0x06200F, 0.55));
      cairo_fill_preserve(cr);
      SetSource(cr, Hex(0xE8B93A, 0.5));
      cairo_set_line_width(cr, 1);
      cairo_stroke(cr);
      return;
    case kPanelStrip:
      RoundRect(cr, 0.5, 0.5, f.w - 1, f.h - 1, 8);
      SetVertical(cr, 0, f.h, Hex(0x20262C, 0.92), Hex(0x0C0F12, 0.92));
      cairo_fill_preserve(cr);
      SetSource(cr, Hex(0x8A8F98));
      cairo_set_line_width(cr, 1);
      cairo_stroke(cr);
      return;
    case kPanelBubble:
      // The body starts at x 10.5 to leave room for the tail on the left.
      RoundRect(cr, 10.5, 0.5, f.w - 11, f.h - 1, 8);
      // The tail joins the same path as the body, so both are filled together. Filling closes its
      // open side, while stroking draws only the two slanted edges. At height 50 it spans y 20 to
      // 35 with the tip at 27.5.
      cairo_move_to(cr, 11, f.h * 0.4);
      cairo_line_to(cr, 1, f.h * 0.55);
      cairo_line_to(cr, 11, f.h * 0.7);
      SetSource(cr, Hex(0xFFFBEA));
      cairo_fill_preserve(cr);
      SetSource(cr, Hex(0xB08A30));
      cairo_set_line_width(cr, 1);
      cairo_stroke(cr);
      return;
    default:
      break;
  }
  const bool lightBody = item.variant == kPanelCounterPlayer;
  PanelBody(f, 10, lightBody ? Hex(0x1F5A36) : kPanelBody);
  // Panels from 150 pixels high get the taller band; lower ones save six pixels for their content.
  const double band = f.h >= 150 ? 30 : 24;
  switch (item.variant) {
    case kPanelMessage:
      TitleBand(f, "", band);
      // The message is centred between the band height and the bottom edge: with height 150 and
      // band 30 its centre is at y 90.
      TitleText(f, item.text, f.w / 2.0, (band + f.h) / 2.0, 20, f.w - 30);
      return;
    case kPanelCounterPlayer:
      cairo_rectangle(cr, 10, 30, f.w - 20, 1);
      SetSource(cr, WithAlpha(kGoldLine, 0.6));
      cairo_fill(cr);
      return;
    default:
      break;
  }
  TitleBand(f, item.text, band);
  switch (item.variant) {
    case kPanelResult:
    case kPanelResultNoSilver: {
      // Both result variants share the rows and differ in the headings: without the silver column
      // the last two headings move left, from 325 and 383 to 283 and 360.
      const bool silver = item.variant == kPanelResult;
      HeadText(f, "玩家", 62, 66);
      if (silver) HeadText(f, "银子", 230, 66);
      HeadText(f, "积分", silver ? 325 : 283, 66);
      HeadText(f, "倍数", silver ? 383 : 360, 66);
      for (int c = 0; c < 3; ++c) {
        // y is the row's centre. The rows are centred at 92, 144 and 196 and are 44 high, so 8
        // pixels stay free between them; the first covers 70 to 114.
        const double y = 92 + 52 * c;
        RoundRect(cr, 14, y - 22, f.w - 28, 44, 6);
        SetSource(cr, Hex(0x000000, c % 2 == 0 ? 0.18 : 0.10));
        cairo_fill(cr);
      }
      break;
    }
    case kPanelQr:
      // A white square of 104 whose centre lies 2 left of and 43 above the panel's centre. In a
      // 200 x 300 panel its corner is at (46, 55).
      Well(cr, f.w / 2.0 - 2 - 52, f.h / 2.0 - 43 - 52, 104, 104, Hex(0xFFFFFF));
      break;
    case kPanelCounter:
      // The height of f.h - 72 makes the well end 10 pixels above the bottom, matching the margins
      // at the sides.
      Well(cr, 10, 62, f.w - 20, f.h - 72, Hex(0x000000, 0.2));
      break;
    case kPanelSettings:
      for (int i = 0; i < 6; ++i) {
        // Six faint separators, 23 apart, from y 60 to y 175.
        cairo_rectangle(cr, 16, 60 + 23 * i, f.w - 32, 1);
        SetSource(cr, Hex(0xFFFFFF, 0.10));
        cairo_fill(cr);
      }
      break;
    case kPanelDetail:
      Well(cr, 10, 10, 135, 270, Hex(0x000000, 0.25));
      break;
    case kPanelDeposit:
      // y is a row's centre, and a row is drawn only if its lower edge stays inside the panel. At
      // height 300 the centres are 90, 157 and 224; the next, 291, would end at 321. The step of
      // 67 leaves 7 pixels between rows.
      for (double y = 90; y + 30 < f.h; y += 67) {
        RoundRect(cr, 12, y - 30, f.w - 24, 60, 6);
        SetSource(cr, Hex(0x000000, 0.18));
        cairo_fill(cr);
      }
      break;
    default:
      break;
  }
}

// Frame 0: an opaque ring around an exactly rectangular transparent hole (borders 8 at the left,
// right and bottom, item.variant at the top); frame 1: the flat client fill.
void PaintTemplate(Frame& f, const Item& item) {
  cairo_t* cr = f.cr;
  // The top border varies by entry because item.variant holds its height in pixels here, not a
  // kind of piece.
  const int top = item.variant, side = 8;
  if (f.index == 1) {
    cairo_rectangle(cr, 0, 0, f.w, f.h);
    SetSource(cr, Hex(0xFFFBF0));
    cairo_fill(cr);
    return;
  }
  RoundRect(cr, 0, 0, f.w, f.h, 5);
  SetSource(cr, Hex(0xF3E6C8));
  cairo_fill(cr);
  // Only a top border thicker than the sides gets the caption gradient; otherwise the ring keeps
  // one flat colour all round.
  if (top > side) {
    cairo_save(cr);
    // Clipping to the outer shape stops the square gradient strip from filling the rounded top
    // corners.
    RoundRect(cr, 0, 0, f.w, f.h, 5);
    cairo_clip(cr);
    cairo_rectangle(cr, 0, 0, f.w, top);
    SetVertical(cr, 0, top, Hex(0xFCEBB3), Hex(0xEDC774));
    cairo_fill(cr);
    cairo_restore(cr);
  }
  RoundRect(cr, 0.5, 0.5, f.w - 1, f.h - 1, 5);
  SetSource(cr, Hex(0x7A5218));
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  // This line covers the pixel from 6 to 7 at the left edge while the hole starts at 8, so one
  // pixel of the ring's colour remains between them. The same holds on the other sides.
  cairo_rectangle(cr, side - 1.5, top - 1.5, f.w - 2 * side + 3, f.h - top - side + 3);
  SetSource(cr, Hex(0xB89A60));
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  // The hole is cut last because clearing removes everything drawn below it. Its edges lie on
  // whole pixels, so no half-transparent seam appears. The operator stays set, so drawing added
  // after this would erase as well until it is set back.
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_rectangle(cr, side, top, f.w - 2 * side, f.h - top - side);
  cairo_fill(cr);
}

namespace {

// Direct access to the frame's pixels (premultiplied ARGB32) for noise textures.
template <typename Fn>
void ForPixels(Frame& f, Fn fn) {
  cairo_surface_t* s = cairo_get_target(f.cr);
  // Cairo needs pending drawing flushed before its memory is touched directly, and mark_dirty
  // afterwards so that it notices the new pixels.
  cairo_surface_flush(s);
  uint8_t* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < f.h; ++y) {
    // The stride is in bytes and may be larger than four times the width, so the row address is
    // computed on the byte pointer before the cast.
    uint32_t* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
    // Every pixel is replaced, not blended, in row order from left to right. The order matters to
    // callers that draw random numbers in fn.
    for (int x = 0; x < f.w; ++x) row[x] = fn(x, y);
  }
  cairo_surface_mark_dirty(s);
}

// Packs channels in the range 0 to 1 into a pixel with full alpha, for which premultiplied and
// plain values are the same. Noise may push a channel out of range, so it is clamped: 0.5 becomes
// 128 and 1.2 becomes 255.
uint32_t Opaque(double r, double g, double b) {
  auto c = [](double v) {
    return static_cast<uint32_t>(std::clamp(static_cast<int>(std::lround(v * 255)), 0, 255));
  };
  return 0xFF000000u | c(r) << 16 | c(g) << 8 | c(b);
}

// Seamless felt: wrapped noise blurred twice with wrap-around, plus a fine grain.
void Felt(Frame& f) {
  const int w = f.w, h = f.h;
  std::vector<double> a(static_cast<size_t>(w) * h), b(a.size());
  for (double& v : a) v = f.rng.Signed();
  // A box blur in two passes: rows go from src to dst, then columns from dst back to src. The
  // result therefore ends up in src, and dst is only scratch space.
  auto blur = [&](std::vector<double>& src, std::vector<double>& dst, int r) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        double s = 0;
        // Adding w keeps the index from going negative at the left edge: with w = 256, x = 0 and k
        // = -3 it reads column 253. This wrapping makes opposite edges match, and it needs a width
        // and height of at least r.
        for (int k = -r; k <= r; ++k) s += src[y * w + (x + k + w) % w];
        dst[y * w + x] = s / (2 * r + 1);
      }
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        double s = 0;
        for (int k = -r; k <= r; ++k) s += dst[((y + k + h) % h) * w + x];
        src[y * w + x] = s / (2 * r + 1);
      }
  };
  blur(a, b, 3);
  // Repeating the blur softens the boxy look of a single pass.
  blur(a, b, 3);
  const Rgba base = Hex(0x1E6E3C);
  ForPixels(f, [&](int x, int y) {
    // The blurred noise gives broad patches and the second term a fine grain. The grain is
    // independent for each pixel, so it needs no wrapping to tile.
    const double n = a[y * w + x] * 0.35 + f.rng.Signed() * 0.025;
    // Green varies slightly less than red and blue, so the patches shift a little in tint as well
    // as in brightness.
    return Opaque(base.r * (1 + n), base.g * (1 + n * 0.8), base.b * (1 + n));
  });
}

// A pale glow that falls from 0.16 alpha at the centre to 0.06 at 60 percent of the radius and to
// nothing at half the width. Beyond that radius cairo repeats the last stop, so the rest of the
// frame stays untouched.
void Halo(Frame& f) {
  cairo_pattern_t* p =
      cairo_pattern_create_radial(f.w / 2.0, f.h / 2.0, 0, f.w / 2.0, f.h / 2.0, f.w / 2.0);
  cairo_pattern_add_color_stop_rgba(p, 0, 1, 0.97, 0.85, 0.16);
  cairo_pattern_add_color_stop_rgba(p, 0.6, 1, 0.97, 0.85, 0.06);
  cairo_pattern_add_color_stop_rgba(p, 1, 1, 0.97, 0.85, 0);
  cairo_set_source(f.cr, p);
  cairo_paint(f.cr);
  // The context holds its own reference to the pattern, so this releases only the one from
  // creation.
  cairo_pattern_destroy(p);
}

void Corner(Frame& f, int which) {
  cairo_t* cr = f.cr;
  // (cx, cy) is the outer corner of the piece, picked by which; anything that is not a right or
  // bottom corner falls to 0.
  const double cx = (which == kCornerRT || which == kCornerRB) ? f.w : 0;
  const double cy = (which == kCornerLB || which == kCornerRB) ? f.h : 0;
  cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, f.w);
  cairo_pattern_add_color_stop_rgba(p, 0, 0, 0, 0, 0.35);
  cairo_pattern_add_color_stop_rgba(p, 1, 0, 0, 0, 0);
  cairo_set_source(cr, p);
  cairo_paint(cr);
  cairo_pattern_destroy(p);
  SetSource(cr, Hex(0xE8B93A, 0.55));
  cairo_set_line_width(cr, 1.2);
  // These signs point from the corner into the frame, so one set of offsets draws all four
  // mirrored pieces. In a right-top piece 100 wide, the curve for r = 34 starts at (92, 34) and
  // ends at (66, 8).
  const double sx = cx == 0 ? 1 : -1, sy = cy == 0 ? 1 : -1;
  for (double r : {34.0, 44.0}) {
    cairo_new_path(cr);
    cairo_move_to(cr, cx + sx * 8, cy + sy * r);
    // Both control points coincide at 0.45 of r, which pulls the curve in towards the corner.
    cairo_curve_to(cr, cx + sx * r * 0.45, cy + sy * r * 0.45, cx + sx * r * 0.45,
                   cy + sy * r * 0.45, cx + sx * r, cy + sy * 8);
    cairo_stroke(cr);
  }
  cairo_arc(cr, cx + sx * 18, cy + sy * 18, 2.5, 0, 2 * M_PI);
  cairo_fill(cr);
}

// A three-part piece that is the same along x between its end caps (width quarter each).
void HorizontalBar(Frame& f, Rgba top, Rgba bottom, Rgba rim, double radius) {
  cairo_t* cr = f.cr;
  RoundRect(cr, 0.5, 0.5, f.w - 1, f.h - 1, radius);
  SetVertical(cr, 0, f.h, top, bottom);
  cairo_fill_preserve(cr);
  SetSource(cr, rim);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}

// HorizontalBar turned by a quarter: the colour changes along x only, so the part between the
// rounded ends is the same along y. SetVertical cannot give that direction, hence the pattern
// built here.
void VerticalBar(Frame& f, Rgba left, Rgba right, Rgba rim, double radius) {
  cairo_t* cr = f.cr;
  RoundRect(cr, 0.5, 0.5, f.w - 1, f.h - 1, radius);
  cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, f.w, 0);
  cairo_pattern_add_color_stop_rgba(p, 0, left.r, left.g, left.b, left.a);
  cairo_pattern_add_color_stop_rgba(p, 1, right.r, right.g, right.b, right.a);
  cairo_set_source(cr, p);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(p);
  SetSource(cr, rim);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}

// Draws three thin light bars, 2 apart, starting at 1.5. The vertical flag means they are stacked
// along y, so each bar itself lies horizontally. They share one path and one fill.
void Grip(Frame& f, bool vertical) {
  cairo_t* cr = f.cr;
  SetSource(cr, Hex(0xFFFFFF, 0.7));
  for (int i = 0; i < 3; ++i) {
    if (vertical)
      cairo_rectangle(cr, 1, 1.5 + 2 * i, f.w - 2, 1);
    else
      cairo_rectangle(cr, 1.5 + 2 * i, 1, 1, f.h - 2);
  }
  cairo_fill(cr);
}

void Disc(Frame& f, Rgba top, Rgba bottom, Rgba rim, const std::string& glyph, Rgba ink) {
  cairo_t* cr = f.cr;
  // The radius comes from the width alone, so the frame has to be about square. The inset of 0.75
  // leaves room for the half of the rim that lies outside the circle.
  cairo_arc(cr, f.w / 2.0, f.h / 2.0, f.w / 2.0 - 0.75, 0, 2 * M_PI);
  SetVertical(cr, 0, f.h, top, bottom);
  cairo_fill_preserve(cr);
  SetSource(cr, rim);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  if (glyph.empty()) return;
  TextStyle t;
  t.font = Font::Cjk;
  t.size = f.h * 0.62;
  t.bold = 0.4;
  t.top = t.bottom = ink;
  DrawText(f, glyph, f.w / 2.0, f.h / 2.0, f.w - 4, t);
}

// The wildcard mark: its many-stroked glyph as large as the cell allows, white on a deep
// rounded square (a disc would leave the glyph too little room to be read at 18 px).
void WildMark(Frame& f, const std::string& glyph) {
  cairo_t* cr = f.cr;
  RoundRect(cr, 0.5, 0.5, f.w - 1, f.h - 1, f.w * 0.2);
  SetVertical(cr, 0, f.h, Hex(0x7A2AC0), Hex(0x4A0E86));
  cairo_fill_preserve(cr);
  SetSource(cr, Hex(0x2A0648));
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  TextStyle t;
  t.font = Font::Cjk;
  // At 18 pixels this gives a glyph size of 15.48, where Disc would use 11.16.
  t.size = f.h * 0.86;
  t.top = t.bottom = Hex(0xFFFFFF);
  DrawText(f, glyph, f.w / 2.0, f.h / 2.0, f.w - 3, t);
}

// A fan of three cards with a red disc over their lower ends. The coordinates are fixed and do not
// scale with the frame.
void GameIcon(Frame& f) {
  cairo_t* cr = f.cr;
  for (int i = 0; i < 3; ++i) {
    cairo_save(cr);
    // Moving the origin before rotating makes (10, 16) the pivot of the fan. The cards lean by
    // -0.45, 0 and 0.45 radians, and each is drawn above the pivot.
    cairo_translate(cr, 10, 16);
    cairo_rotate(cr, (i - 1) * 0.45);
    RoundRect(cr, -3.5, -13, 7, 10, 1.2);
    SetSource(cr, Hex(0xFFFFFF));
    cairo_fill_preserve(cr);
    SetSource(cr, Hex(0x555A60));
    cairo_set_line_width(cr, 0.6);
    cairo_stroke(cr);
    cairo_restore(cr);
  }
  cairo_arc(cr, 10, 13, 5.6, 0, 2 * M_PI);
  SetVertical(cr, 7, 19, Hex(0xF04040), Hex(0xA81010));
  cairo_fill(cr);
  TextStyle t;
  t.font = Font::Cjk;
  t.size = 8.5;
  t.top = t.bottom = Hex(0xFFE27A);
  DrawText(f, "斗", 10, 13, 9, t);
}

void PlayerPlate(Frame& f) {
  cairo_t* cr = f.cr;
  // State 1 adds the glow and state 2 draws a brighter, thicker rim; any other index gives the
  // plain plate.
  const int state = f.index;
  if (state == 1) {  // the turn glow
    // The glow fills the whole frame and has to come first: the plate is inset by 2, so the glow
    // shows as a border around it and faintly through its translucent body.
    RoundRect(cr, 0, 0, f.w, f.h, 12);
    SetSource(cr, Hex(0xFFD24A, 0.35));
    cairo_fill(cr);
  }
  RoundRect(cr, 2, 2, f.w - 4, f.h - 4, 10);
  SetVertical(cr, 2, f.h - 2, Hex(0x12301E, 0.85), Hex(0x06140C, 0.85));
  cairo_fill_preserve(cr);
  SetSource(cr, state == 2 ? Hex(0xFFE27A) : Hex(0xC9A23A));
  cairo_set_line_width(cr, state == 2 ? 2 : 1.2);
  cairo_stroke(cr);
  // The badge well at x 40 and the avatar frame at (80, 7), 32 x 32.
  cairo_arc(cr, 40, f.h / 2.0, 13, 0, 2 * M_PI);
  SetSource(cr, Hex(0x000000, 0.35));
  cairo_fill(cr);
  // The frame starts one pixel outside the avatar's corner at (80, 7).
  RoundRect(cr, 79, 6, 34, 34 - 0.5, 4);
  SetSource(cr, Hex(0x000000, 0.4));
  cairo_fill_preserve(cr);
  SetSource(cr, Hex(0xC9A23A));
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}

void BombIcon(Frame& f) {
  cairo_t* cr = f.cr;
  cairo_arc(cr, 20, 17, 11, 0, 2 * M_PI);
  // The inner circle sits up and to the left of the body's centre, which puts the highlight off
  // centre and makes the disc look round. The outer circle matches the body exactly.
  cairo_pattern_t* p = cairo_pattern_create_radial(16, 13, 1, 20, 17, 11);
  cairo_pattern_add_color_stop_rgb(p, 0, 0.45, 0.48, 0.52);
  cairo_pattern_add_color_stop_rgb(p, 1, 0.05, 0.05, 0.07);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  cairo_rectangle(cr, 25, 4, 6, 5);
  SetSource(cr, Hex(0x303438));
  cairo_fill(cr);
  cairo_move_to(cr, 29, 5);
  cairo_curve_to(cr, 31, 1, 35, 1, 37, 4);
  SetSource(cr, Hex(0xA07840));
  cairo_set_line_width(cr, 1.2);
  cairo_stroke(cr);
  for (int i = 0; i < 8; ++i) {
    const double a = i * M_PI / 4;
    // Eight rays, 45 degrees apart, run from radius 2 to radius 6 around a point just past the end
    // of the fuse. They are gathered in one path and stroked once.
    cairo_move_to(cr, 38 + 2 * std::cos(a), 4 + 2 * std::sin(a));
    cairo_line_to(cr, 38 + 6 * std::cos(a), 4 + 6 * std::sin(a));
  }
  SetSource(cr, Hex(0xFFD24A));
  cairo_set_line_width(cr, 1.2);
  cairo_stroke(cr);
}

// A numbered hexagon badge laid out for 30 x 30. The frame index is both the printed number and
// the row of the colour table, so it must stay within 0 to 9; it is not clamped here.
void Duan(Frame& f) {
  static const uint32_t colors[10][2] = {
      {0xE0A070, 0x8A4A20}, {0xE8B080, 0x9A5A28}, {0xF0F2F4, 0x8A929C}, {0xF4F6F8, 0x9AA1A9},
      {0xFFE27A, 0xC98A10}, {0xFFEA90, 0xD99A10}, {0xA8F0E0, 0x20A080}, {0x9FE0FF, 0x1D6FC2},
      {0xE0B0FF, 0x7A2AC0}, {0xF0C0FF, 0x9A30D0}};
  cairo_t* cr = f.cr;
  cairo_new_path(cr);
  for (int i = 0; i < 6; ++i) {
    // Starting at -90 degrees puts the first corner at the top, (15, 1), and the fourth at the
    // bottom, (15, 29). With a fresh path the first line_to acts as a move_to.
    const double a = -M_PI / 2 + i * M_PI / 3;
    cairo_line_to(cr, 15 + 14 * std::cos(a), 15 + 14 * std::sin(a));
  }
  cairo_close_path(cr);
  SetVertical(cr, 0, 30, Hex(colors[f.index][0]), Hex(colors[f.index][1]));
  cairo_fill_preserve(cr);
  SetSource(cr, Hex(0x2A1A00, 0.8));
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  TextStyle t = GlyphTextStyle(kWhite, 16);
  t.size = 16;
  DrawText(f, std::to_string(f.index), 15, 15, 20, t);
}

}  // namespace

// Chooses the piece by item.variant. Where a piece has several states or parts, f.index selects
// among them. Longer drawings have their own helpers above, and an unknown variant draws nothing.
void PaintMisc(Frame& f, const Item& item) {
  cairo_t* cr = f.cr;
  // Kept as doubles so that halves keep their fraction: a width of 25 gives a centre of 12.5.
  const double w = f.w, h = f.h;
  switch (item.variant) {
    case kFrameTop:
      cairo_rectangle(cr, 0, 0, w, h);
      // The gradient ends one pixel early because the last row is covered by the gold line.
      SetVertical(cr, 0, h - 1, Hex(0x1F5A36), Hex(0x0A1C12));
      cairo_fill(cr);
      cairo_rectangle(cr, 0, h - 1, w, 1);
      SetSource(cr, Hex(0xC9A23A));
      cairo_fill(cr);
      break;
    case kFrameSide:
    case kFrameBottom: {
      cairo_rectangle(cr, 0, 0, w, h);
      SetSource(cr, Hex(0x0E2E1C));
      cairo_fill(cr);
      if (item.variant == kFrameSide)
        cairo_rectangle(cr, 1, 0, 1, h);
      else
        cairo_rectangle(cr, 0, 1, w, 1);
      SetSource(cr, Hex(0x3C7A52));
      cairo_fill(cr);
      break;
    }
    case kGameIcon:
      GameIcon(f);
      break;
    case kPatternLeft: {
      cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, w, 0);
      cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 0.15);
      cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 0);
      cairo_set_source(cr, p);
      cairo_paint(cr);
      cairo_pattern_destroy(p);
      break;
    }
    case kPatternMiddle: {
      cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, w, 0);
      cairo_pattern_add_color_stop_rgba(p, 0, 0.91, 0.73, 0.23, 0);
      cairo_pattern_add_color_stop_rgba(p, 0.5, 0.91, 0.73, 0.23, 0.8);
      cairo_pattern_add_color_stop_rgba(p, 1, 0.91, 0.73, 0.23, 0);
      cairo_set_source(cr, p);
      cairo_rectangle(cr, 0, h / 2 - 0.5, w, 1);
      cairo_fill(cr);
      cairo_pattern_destroy(p);
      // The diamond is solid, unlike the line, which fades out towards both ends. In a 200 x 20
      // frame its corners are (100, 5), (105, 10), (100, 15) and (95, 10).
      cairo_move_to(cr, w / 2, h / 2 - 5);
      cairo_line_to(cr, w / 2 + 5, h / 2);
      cairo_line_to(cr, w / 2, h / 2 + 5);
      cairo_line_to(cr, w / 2 - 5, h / 2);
      cairo_close_path(cr);
      SetSource(cr, Hex(0xE8B93A));
      cairo_fill(cr);
      break;
    }
    case kPatternRight: {
      cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, w, 0);
      cairo_pattern_add_color_stop_rgba(p, 0, 0, 0, 0, 0);
      cairo_pattern_add_color_stop_rgba(p, 0.3, 0, 0, 0, 0.3);
      cairo_pattern_add_color_stop_rgba(p, 1, 0, 0, 0, 0.35);
      cairo_set_source(cr, p);
      cairo_paint(cr);
      cairo_pattern_destroy(p);
      break;
    }
    case kFelt:
      Felt(f);
      break;
    case kHalo:
      Halo(f);
      break;
    case kCornerLT:
    case kCornerRT:
    case kCornerLB:
    case kCornerRB:
      Corner(f, item.variant);
      break;
    case kSplitter:
      cairo_rectangle(cr, 0, 0, w, h);
      SetSource(cr, Hex(0x0C2416));
      cairo_fill(cr);
      cairo_rectangle(cr, 0, 0, 1, h);
      cairo_rectangle(cr, w - 1, 0, 1, h);
      SetSource(cr, Hex(0x4A8A60));
      cairo_fill(cr);
      break;
    case kArrowRight:
    case kArrowLeft: {
      const bool right = item.variant == kArrowRight;
      RoundRect(cr, 0, 0.5, w, h - 1, 3);
      SetSource(cr, f.index == 1 ? Hex(0x3C8A5A, 0.95) : Hex(0x1F5A36, 0.9));
      cairo_fill(cr);
      PaintIcon(f, right ? kIconRight : kIconLeft, w / 2, h / 2, w * 0.9,
                f.index == 1 ? Hex(0xFFFFFF) : Hex(0xE8B93A));
      break;
    }
    case kAvatarPlate:
      // The 2 wide rim is centred one pixel inside the edge, so it just touches the border of the
      // frame.
      cairo_arc(cr, w / 2, h / 2, w / 2 - 1, 0, 2 * M_PI);
      SetSource(cr, Hex(0xF4F0E4));
      cairo_fill_preserve(cr);
      SetSource(cr, Hex(0xE8B93A));
      cairo_set_line_width(cr, 2);
      cairo_stroke(cr);
      break;
    case kSystemBar: {
      // 0 top cap, 1 middle (stretched), 2 bottom cap; the middle is uniform.
      const Rgba body = Hex(0x0B2A18, 0.82), rim = Hex(0xC9A23A, 0.8);
      if (f.index == 1) {
        cairo_rectangle(cr, 0, 0, w, h);
        SetSource(cr, body);
        cairo_fill(cr);
        cairo_rectangle(cr, 0, 0, 1, h);
        cairo_rectangle(cr, w - 1, 0, 1, h);
        SetSource(cr, rim);
        cairo_fill(cr);
      } else {
        // Each cap is half of a rounded box twice the frame's height; the other half falls outside
        // the frame. At height 20 the top cap's box runs from 0.5 to 39.5 and the bottom cap's
        // from -19.5 to 19.5. Only the outer end is rounded, and the side rims line up with those
        // of the middle part.
        const double y = f.index == 0 ? 0 : -h;
        RoundRect(cr, 0.5, y + 0.5, w - 1, 2 * h - 1, 8);
        SetSource(cr, body);
        cairo_fill_preserve(cr);
        SetSource(cr, rim);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
      }
      break;
    }
    case kHeaderBand:
      HorizontalBar(f, Hex(0x2F7A4A), Hex(0x145A32), Hex(0xC9A23A), 3);
      break;
    case kListRow: {
      // Frame 0 is the highlighted row, 1 and 2 the stripes; the match list's rows of players
      // outside the qualifying places use the darker 3 and 4.
      const Rgba fills[5] = {Hex(0xE8B93A, 0.35), Hex(0x1A4A2C, 0.7), Hex(0x143E24, 0.7),
                             Hex(0x10301C, 0.7), Hex(0x0C2816, 0.7)};
      cairo_rectangle(cr, 0, 0, w, h);
      // An index beyond the table uses the nearest end, so further frames repeat the darkest
      // stripe.
      SetSource(cr, fills[std::clamp(f.index, 0, 4)]);
      cairo_fill(cr);
      cairo_rectangle(cr, 0, h - 1, w, 1);
      SetSource(cr, Hex(0x000000, 0.3));
      cairo_fill(cr);
      break;
    }
    case kDivider:
      // A dark column beside a light one reads as an engraved groove.
      cairo_rectangle(cr, 0, 0, 1, h);
      SetSource(cr, Hex(0x06140C, 0.9));
      cairo_fill(cr);
      cairo_rectangle(cr, 1, 0, 1, h);
      SetSource(cr, Hex(0x5A9A70, 0.9));
      cairo_fill(cr);
      break;
    case kScrollCorner:
      cairo_rectangle(cr, 0, 0, w, h);
      SetSource(cr, Hex(0x0B2A18, 0.85));
      cairo_fill(cr);
      break;
    case kInputBar:
      HorizontalBar(f, Hex(0x12301E, 0.9), Hex(0x0B2418, 0.9), Hex(0xC9A23A, 0.8), 6);
      cairo_rectangle(cr, 6, 31, w - 12, 1);
      SetSource(cr, Hex(0xFFFFFF, 0.12));
      cairo_fill(cr);
      break;
    case kTrackV:
      VerticalBar(f, Hex(0x06140C, 0.7), Hex(0x12301E, 0.7), Hex(0x000000, 0.4), 6);
      break;
    case kTrackH:
      HorizontalBar(f, Hex(0x06140C, 0.7), Hex(0x12301E, 0.7), Hex(0x000000, 0.4), 6);
      break;
    case kThumbV:
    case kThumbH: {
      // Gradient start and end colours for the three thumb states. The index is used directly, so
      // these pieces may have at most three frames.
      const Rgba a[3] = {Hex(0x6AAA80), Hex(0x8ACCA0), Hex(0x4A8A60)};
      const Rgba b[3] = {Hex(0x3C7A52), Hex(0x5A9A70), Hex(0x2A6040)};
      if (item.variant == kThumbV)
        VerticalBar(f, a[f.index], b[f.index], Hex(0x0B2A18), 5);
      else
        HorizontalBar(f, a[f.index], b[f.index], Hex(0x0B2A18), 5);
      break;
    }
    case kGripV:
      Grip(f, true);
      break;
    case kGripH:
      Grip(f, false);
      break;
    case kInvisible:
      break;
    case kTableBackdrop: {
      cairo_save(cr);
      // The ellipse is a unit circle under a scaled matrix. The matrix is restored before
      // stroking, while the path survives the restore, so the line is 3 pixels wide all round. A
      // 400 x 200 frame gives radii of 192 and 92.
      cairo_translate(cr, w / 2, h / 2);
      cairo_scale(cr, w / 2 - 8, h / 2 - 8);
      cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
      cairo_restore(cr);
      SetSource(cr, Hex(0xFFFFFF, 0.10));
      cairo_set_line_width(cr, 3);
      cairo_stroke(cr);
      TextStyle t;
      t.font = Font::Cjk;
      t.size = 110;
      t.top = t.bottom = Hex(0xFFFFFF, 0.08);
      DrawText(f, "斗地主", w / 2, h / 2, w * 0.7, t);
      break;
    }
    case kSlogan:
    case kBanner: {
      if (item.variant == kBanner) {
        RoundRect(cr, 0.5, 0.5, w - 1, h - 1, 8);
        SetVertical(cr, 0, h, Hex(0x2F7A4A), Hex(0x0F4A28));
        cairo_fill_preserve(cr);
        SetSource(cr, Hex(0xE8B93A));
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
      }
      TextStyle t = GlyphTextStyle(kGold, h);
      t.font = Font::Cjk;
      // The banner has a fixed text size, while the slogan follows its height: 50 gives 36.
      t.size = item.variant == kBanner ? 20 : h * 0.72;
      t.outline = 1.5;
      t.bold = t.size * 0.04;
      DrawText(f, item.text, w / 2, h / 2, w - 6, t);
      break;
    }
    case kCheckBox:
      RoundRect(cr, 1.5, 1.5, w - 3, h - 3, 3);
      SetSource(cr, f.index == 1 ? Hex(0xF5C040) : Hex(0xFFFFFF));
      cairo_fill_preserve(cr);
      SetSource(cr, Hex(0x7A5218));
      cairo_set_line_width(cr, 1);
      cairo_stroke(cr);
      if (f.index == 1) {
        cairo_move_to(cr, 4, 8);
        cairo_line_to(cr, 7, 11.5);
        cairo_line_to(cr, 12.5, 4.5);
        SetSource(cr, Hex(0x3A2000));
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
      }
      break;
    case kPlayerPlate:
      PlayerPlate(f);
      break;
    case kBombIcon:
      BombIcon(f);
      break;
    case kCardMark:
      Disc(f, Hex(0xFFE27A), Hex(0xD99A10), Hex(0x6A3A00), item.text, Hex(0x5A2A00));
      break;
    case kWildMark:
      WildMark(f, item.text);
      break;
    case kRule: {
      cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, w, 0);
      cairo_pattern_add_color_stop_rgba(p, 0, 0.91, 0.73, 0.23, 0.2);
      cairo_pattern_add_color_stop_rgba(p, 0.5, 0.91, 0.73, 0.23, 1);
      cairo_pattern_add_color_stop_rgba(p, 1, 0.91, 0.73, 0.23, 0.2);
      cairo_set_source(cr, p);
      cairo_paint(cr);
      cairo_pattern_destroy(p);
      break;
    }
    case kHighlight:
      RoundRect(cr, 0.5, 0.5, w - 1, h - 1, 6);
      SetSource(cr, Hex(0xE8B93A, 0.25));
      cairo_fill_preserve(cr);
      SetSource(cr, Hex(0xFFE27A, 0.9));
      cairo_set_line_width(cr, 1.5);
      cairo_stroke(cr);
      break;
    case kProgress:
      // A radius of half the height turns the bar into a pill. Frame 0 is the grey version and any
      // other frame the gold one.
      RoundRect(cr, 0.5, 0.5, w - 1, h - 1, h / 2);
      if (f.index == 0)
        SetVertical(cr, 0, h, Hex(0x5A6068), Hex(0x3A4048));
      else
        SetVertical(cr, 0, h, Hex(0xFFE27A), Hex(0xD99A10));
      cairo_fill(cr);
      break;
    case kDuan:
      Duan(f);
      break;
    case kChatTop:
    case kChatBody: {
      const Rgba body = Hex(0x0B2A18, 0.82), rim = Hex(0xC9A23A, 0.8);
      cairo_rectangle(cr, 0, 0, w, h);
      SetSource(cr, body);
      cairo_fill(cr);
      cairo_rectangle(cr, 0, 0, 1, h);
      cairo_rectangle(cr, w - 1, 0, 1, h);
      // The top piece adds an upper edge to the side edges so that the body piece can continue
      // below it without a seam. All edges are filled as one path, so the translucent rim is not
      // blended twice where they overlap in the corners.
      if (item.variant == kChatTop) cairo_rectangle(cr, 0, 0, w, 1);
      SetSource(cr, rim);
      cairo_fill(cr);
      break;
    }
    case kInputWell:
      RoundRect(cr, 0.5, 0.5, w - 1, h - 1, 5);
      SetSource(cr, Hex(0xF8F6EC));
      cairo_fill_preserve(cr);
      SetSource(cr, Hex(0x7A8A70));
      cairo_set_line_width(cr, 1);
      cairo_stroke(cr);
      break;
    default:
      break;
  }
}

}  // namespace skin
