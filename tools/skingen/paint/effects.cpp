// Animated pictures: bid and pass texts, prompts, status loops and the bomb, rocket and plane.
#include <algorithm>
#include <cmath>

#include "tools/skingen/paint/painters.h"

namespace skin {
namespace {

// Text size, weight and outline all scale with h: for h = 50 the size is 36, the bold 2.16 and the
// outline 3. The shadow offset is a fixed 2 units. PaintStatus passes a reduced h to get smaller
// text with the same proportions.
TextStyle EffectStyle(bool pale, double h) {
  TextStyle t;
  t.font = Font::Cjk;
  t.size = h * 0.72;
  t.bold = t.size * 0.06;
  t.outline = h * 0.06;
  if (pale) {
    t.top = Hex(0xF4F8FC);
    t.bottom = Hex(0xA8B8C8);
    t.outlineColor = Hex(0x24323F);
  } else {
    t.top = Hex(0xFFF29E);
    t.bottom = Hex(0xF5A81A);
    t.outlineColor = Hex(0x5A2A00);
  }
  t.shadow = Hex(0x000000, 0.55);
  t.shadowDx = 2;
  t.shadowDy = 2;
  return t;
}

// Draws three dots in a row, with x as the centre of the first and 3r between centres. The dot
// whose number equals phase modulo 4 is lit, so phase 3 lights none and gives the loop a pause.
void Dots(Frame& f, double x, double y, double r, int phase, Rgba color) {
  for (int k = 0; k < 3; ++k) {
    // The second + 4 and % 4 are needed because C++ keeps the sign of a negative remainder: for
    // phase 0 and k = 1, -1 % 4 is -1, which becomes 3. A lit dot has radius 1.1r, a dim one about
    // 0.94r.
    const double on = ((phase - k) % 4 + 4) % 4 == 0 ? 1.0 : 0.45;
    cairo_arc(f.cr, x + k * r * 3, y, r * (0.8 + 0.3 * on), 0, 2 * M_PI);
    SetSource(f.cr, WithAlpha(color, on));
    cairo_fill(f.cr);
  }
}

// The path is inset by 1, so the 1-wide border, centred on it, stays inside the frame. A corner
// radius of half the inner height turns both ends into half circles. The fill preserves the path
// for the stroke.
void Pill(Frame& f, double alpha) {
  RoundRect(f.cr, 1, 1, f.w - 2, f.h - 2, (f.h - 2) / 2.0);
  SetSource(f.cr, Hex(0x000000, alpha));
  cairo_fill_preserve(f.cr);
  SetSource(f.cr, Hex(0xE8B93A, alpha * 0.8));
  cairo_set_line_width(f.cr, 1);
  cairo_stroke(f.cr);
}

// A four-pointed star: the tips lie at distance r on the axes, and the notches between them at a
// quarter of r in both x and y.
void Sparkle(cairo_t* cr, double x, double y, double r, Rgba c) {
  cairo_move_to(cr, x, y - r);
  cairo_line_to(cr, x + r * 0.25, y - r * 0.25);
  cairo_line_to(cr, x + r, y);
  cairo_line_to(cr, x + r * 0.25, y + r * 0.25);
  cairo_line_to(cr, x, y + r);
  cairo_line_to(cr, x - r * 0.25, y + r * 0.25);
  cairo_line_to(cr, x - r, y);
  cairo_line_to(cr, x - r * 0.25, y - r * 0.25);
  cairo_close_path(cr);
  SetSource(cr, c);
  cairo_fill(cr);
}

}  // namespace

// Frame 0 is the plain text, frames 1 to 3 pulse with a glow, and later frames fade out: frame 4
// has alpha 0.8, frame 5 has 0.6, and frame 8 reaches 0.
void PaintEffectText(Frame& f, const Item& item) {
  cairo_t* cr = f.cr;
  const TextStyle t = EffectStyle(item.variant == 1, f.h);
  double scale = 1, alpha = 1, glow = 0;
  if (f.index >= 1 && f.index <= 3) {
    scale = f.index == 2 ? 1.0 : 1.04;
    glow = f.index == 2 ? 0.25 : 0.45;
  } else if (f.index >= 4) {
    alpha = 0.8 - (f.index - 4) * 0.2;
  }
  // Glow and text are drawn into a group and faded as one picture. Fading them separately would
  // let the overlapping layers show through each other. The push also saves the cairo state, so
  // the pop undoes the translate and scale below.
  cairo_push_group(cr);
  if (glow > 0) {
    cairo_pattern_t* p =
        cairo_pattern_create_radial(f.w / 2.0, f.h / 2.0, 0, f.w / 2.0, f.h / 2.0, f.w / 2.0);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 0.95, 0.7, glow);
    // The outer stop keeps the colour and drops only the alpha, so the glow thins out without
    // turning dark towards its rim.
    cairo_pattern_add_color_stop_rgba(p, 1, 1, 0.95, 0.7, 0);
    // cairo holds its own reference to the source, so the pattern can be destroyed right after
    // painting.
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
  }
  cairo_translate(cr, f.w / 2.0, f.h / 2.0);
  cairo_scale(cr, scale, scale);
  // The width is given in scaled units, so dividing by scale keeps it at f.w - 8 pixels while the
  // text pulses. With f.w = 108 and scale 1.04 that is about 96.2 units, or 100 pixels.
  DrawText(f, item.text, 0, -1, (f.w - 8) / scale, t);
  cairo_pop_group_to_source(cr);
  cairo_paint_with_alpha(cr, alpha);
}

// Frame 0 is fully opaque, frame 1 has alpha 0.9, and each later frame loses 0.12 until the floor
// of 0.1 takes over at frame 8, where the formula would give 0.06. The group makes the pill and
// its text fade together.
void PaintPrompt(Frame& f, const Item& item) {
  const double alpha = f.index == 0 ? 1.0 : std::max(0.1, 0.9 - (f.index - 1) * 0.12);
  cairo_push_group(f.cr);
  Pill(f, 0.7);
  TextStyle t;
  t.font = Font::Cjk;
  t.size = f.h * 0.45;
  t.bold = t.size * 0.04;
  // Taking f.h off the width leaves half the height free on each side, which is about the size of
  // the pill's round ends.
  DrawText(f, item.text, f.w / 2.0, f.h / 2.0, f.w - f.h, t);
  cairo_pop_group_to_source(f.cr);
  cairo_paint_with_alpha(f.cr, alpha);
}

// Draws one frame of the loop chosen by item.variant, using f.index as the phase. An unlisted
// variant leaves the frame untouched.
void PaintStatus(Frame& f, const Item& item) {
  cairo_t* cr = f.cr;
  const double w = f.w, h = f.h;
  switch (item.variant) {
    case kStatusPill: {
      Pill(f, 0.6);
      TextStyle t;
      t.font = Font::Cjk;
      t.size = h * 0.42;
      t.bold = t.size * 0.05;
      double tw, th;
      MeasureText(f, item.text, t, &tw, &th);
      // The row of dots is 8 radii wide: 6 between the outer centres plus one at each end.
      const double dotR = h * 0.07, dotsW = dotR * 8;
      // Text, a gap of 6 and the dots are centred as one block. For w = 200, tw = 100 and h = 50
      // the dots take 28, so the text starts at 33 and the dots end at 167, leaving 33 on the
      // right too. The text must be measured with the same font, size and weight it is drawn with.
      const double x0 = (w - tw - dotsW - 6) / 2;
      t.left = true;
      DrawText(f, item.text, x0, h / 2, 0, t);
      Dots(f, x0 + tw + 6 + dotR, h / 2 + th * 0.3, dotR, f.index, Hex(0xFFE27A));
      break;
    }
    case kStatusRobot:
    case kStatusOffline: {
      const bool robot = item.variant == kStatusRobot;
      RoundRect(cr, 2, 4, w - 4, h - 6, 6);
      SetVertical(cr, 4, h - 2, robot ? Hex(0x9FD8FF) : Hex(0xB0B4B8),
                  robot ? Hex(0x3A7FC0) : Hex(0x6A7078));
      cairo_fill(cr);
      // The antenna fills the 4 pixels kept free above the body.
      cairo_rectangle(cr, w / 2 - 1, 0, 2, 4);
      SetSource(cr, Hex(0x505860));
      cairo_fill(cr);
      if (robot) {
        const double eye = f.index == 2 ? 0.6 : 2.2;  // a blink on frame 2
        for (double x : {w * 0.32, w * 0.68}) {
          cairo_save(cr);
          cairo_translate(cr, x, h * 0.4);
          cairo_scale(cr, 2.2, eye);
          cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
          // The path survives the restore, so the unit circle stays an ellipse while the scale no
          // longer affects later drawing.
          cairo_restore(cr);
          SetSource(cr, Hex(0xFFFFFF));
          cairo_fill(cr);
        }
      } else {
        // Half the opening in a broken line: it alternates between 1 and 2, so the two halves sit
        // 2 or 4 pixels apart.
        const double gap = 1 + (f.index % 2);
        cairo_move_to(cr, w * 0.3, h * 0.42);
        cairo_line_to(cr, w / 2 - gap, h * 0.42);
        cairo_move_to(cr, w / 2 + gap, h * 0.42);
        cairo_line_to(cr, w * 0.7, h * 0.42);
        SetSource(cr, Hex(0x303438));
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
      }
      TextStyle t;
      t.font = Font::Cjk;
      t.size = h * 0.36;
      t.top = t.bottom = Hex(0xFFFFFF);
      t.outline = 0.8;
      t.outlineColor = Hex(0x202428);
      DrawText(f, item.text, w / 2, h * 0.74, w - 4, t);
      break;
    }
    case kStatusReady: {
      // A four-frame bob: dy is 0, then 0.06h down, 0, and 0.06h up.
      const double dy = std::sin(f.index * M_PI / 2) * h * 0.06;
      // The body gives up 0.06h at the top and bottom as room for the bob. With h = 50 it is 40
      // high and its top moves between 2 and 8, so its bottom never passes 48. Raising the bob
      // means raising this reserve as well.
      RoundRect(cr, 2, 2 + h * 0.06 + dy, w - 4, h - 4 - h * 0.12, (h - 4) * 0.3);
      SetVertical(cr, 0, h, Hex(0x7BD66B), Hex(0x2F9E44));
      cairo_fill_preserve(cr);
      SetSource(cr, Hex(0x1A5A28));
      cairo_set_line_width(cr, 1);
      cairo_stroke(cr);
      PaintIcon(f, kIconCheck, h * 0.45, h / 2 + dy, h * 0.5, Hex(0xFFFFFF));
      cairo_move_to(cr, 0, 0);
      TextStyle t;
      t.font = Font::Cjk;
      t.size = h * 0.5;
      t.bold = t.size * 0.05;
      t.shadow = Hex(0x1A5A28);
      t.shadowDy = 1;
      DrawText(f, item.text, w * 0.58, h / 2 + dy, w * 0.6, t);
      break;
    }
    case kStatusBoard:
    case kStatusSentence: {
      RoundRect(cr, 1, 1, w - 2, h - 2, 12);
      SetSource(cr, Hex(0x0B3D22, 0.88));
      cairo_fill_preserve(cr);
      SetSource(cr, Hex(0xE8B93A));
      cairo_set_line_width(cr, 1.5);
      cairo_stroke(cr);
      TextStyle t = GlyphTextStyle(kGold, h);
      t.font = Font::Cjk;
      t.size = item.variant == kStatusBoard ? 28 : 24;
      // GlyphTextStyle derives the outline from the frame height, but the text here has a fixed
      // size, so the outline is fixed too.
      t.outline = 1.2;
      t.bold = t.size * 0.04;
      if (item.variant == kStatusSentence) {
        // Odd frames mix 0.15 of white into the top colour and even frames mix in none, which
        // makes the sentence shimmer.
        t.top = Mix(t.top, Hex(0xFFFFFF), 0.15 * (f.index % 2));
        DrawText(f, item.text, w / 2, h / 2, w - 20, t);
      } else {
        double tw, th;
        MeasureText(f, item.text, t, &tw, &th);
        // The 40 covers the gap of 10 and the dots: the last centre is 21 further on and its lit
        // radius is 3.85, about 35 in total.
        const double x0 = (w - tw - 40) / 2;
        t.left = true;
        DrawText(f, item.text, x0, h / 2, 0, t);
        Dots(f, x0 + tw + 10, h / 2 + th * 0.35, 3.5, f.index, Hex(0xFFE27A));
      }
      break;
    }
    case kStatusZoom: {
      // The text grows from 0.4 to full size over frames 0 to 5, in steps of 0.12. The alpha below
      // starts at 0.3 and is already capped at 1 on frame 4.
      const double k = std::min(1.0, 0.4 + 0.6 * f.index / 5.0);
      const double alpha = std::min(1.0, 0.3 + f.index * 0.2);
      cairo_push_group(cr);
      cairo_translate(cr, w / 2, h / 2);
      cairo_scale(cr, k, k);
      TextStyle t = EffectStyle(false, h * 0.6);
      DrawText(f, item.text, 0, 0, w - 10, t);
      cairo_pop_group_to_source(cr);
      cairo_paint_with_alpha(cr, alpha);
      if (f.index >= 5) {
        // The generator is created anew with a fixed seed on each frame, so the six sparkles keep
        // their places and only their size changes, between 3 and 7. They are drawn after the
        // group is popped, so neither its scale nor its alpha touches them.
        Rng sparks(77);
        for (int i = 0; i < 6; ++i) {
          const double x = sparks.Range(10, w - 10), y = sparks.Range(8, h - 8);
          const double r = 3 + 4 * std::fabs(std::sin((f.index + i) * 1.3));
          Sparkle(cr, x, y, r, Hex(0xFFF6C0, 0.9));
        }
      }
      break;
    }
    case kStatusActivity: {
      static const uint32_t hues[7][2] = {
          {0xFFB070, 0xE0601A}, {0x9FE0FF, 0x1D8FD2}, {0xFFE27A, 0xD99A10}, {0xB0F0A0, 0x3AA040},
          {0xFFA0C0, 0xD0406A}, {0xE0B0FF, 0x8A3AD0}, {0xA0F0F0, 0x20A0A0}};
      // The colour pair depends only on the item's name length and the first byte of its text, so
      // it is the same in each frame of the loop. The cast keeps bytes above 127 from giving a
      // negative index where char is signed. A name of 5 bytes and a text starting with A (65)
      // give 70 % 7 = 0, the first pair.
      const uint32_t* hue = hues[(item.name.size() + static_cast<unsigned char>(item.text[0])) % 7];
      cairo_arc(cr, w / 2, h / 2, w / 2 - 2, 0, 2 * M_PI);
      SetVertical(cr, 0, h, Hex(hue[0]), Hex(hue[1]));
      cairo_fill_preserve(cr);
      SetSource(cr, Hex(0xFFFFFF, 0.9));
      cairo_set_line_width(cr, 1.5);
      cairo_stroke(cr);
      TextStyle t;
      t.font = Font::Cjk;
      t.size = h * 0.5;
      t.bold = 0.8;
      t.shadow = Hex(0x000000, 0.4);
      t.shadowDy = 1;
      DrawText(f, item.text, w / 2, h / 2, w - 8, t);
      // A glint travelling across the disc.
      cairo_save(cr);
      // The clip is one pixel smaller than the disc, which keeps the glint off the white rim. The
      // restore below removes the clip again.
      cairo_arc(cr, w / 2, h / 2, w / 2 - 3, 0, 2 * M_PI);
      cairo_clip(cr);
      // The glint is a slanted band 6 wide that moves 0.45w per frame. With w = 60 it starts at
      // -24, wholly left of the disc, so frame 0 shows none, and frame 1 starts it at 3.
      const double gx = -w * 0.4 + f.index * w * 0.45;
      cairo_move_to(cr, gx, 0);
      cairo_line_to(cr, gx + 6, 0);
      cairo_line_to(cr, gx + 6 - h * 0.5, h);
      cairo_line_to(cr, gx - h * 0.5, h);
      cairo_close_path(cr);
      SetSource(cr, Hex(0xFFFFFF, 0.45));
      cairo_fill(cr);
      cairo_restore(cr);
      break;
    }
    default:
      break;
  }
}

namespace {

// Built for 12 frames, 0 to 11: a flash on the first two, then a growing fireball with debris, and
// a smoke ring from frame 6 on.
void Bomb(Frame& f) {
  cairo_t* cr = f.cr;
  const double cx = f.w / 2.0, cy = f.h / 2.0;
  const double t = f.index / 11.0;
  if (f.index < 2) {  // the fuse flash
    Sparkle(cr, cx, cy, 20 + 25 * f.index, Hex(0xFFF6C0, 0.95));
    cairo_arc(cr, cx, cy, 10 + 6 * f.index, 0, 2 * M_PI);
    SetSource(cr, Hex(0xFFFFFF));
    cairo_fill(cr);
    return;
  }
  // The radius grows from 25 on frame 2 to 85 on frame 8 and stays there.
  const double r = 25 + 60 * std::min(1.0, (f.index - 2) / 6.0);
  // The fireball keeps full strength up to frame 4, then fades to 0.12 on frame 11. The clamp
  // holds back the early values, which would be above 1.
  const double fade = std::clamp(1.0 - (t - 0.45) * 1.6, 0.0, 1.0);
  cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
  cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 0.85, fade);
  cairo_pattern_add_color_stop_rgba(p, 0.35, 1, 0.8, 0.2, fade * 0.95);
  cairo_pattern_add_color_stop_rgba(p, 0.7, 0.9, 0.3, 0.05, fade * 0.7);
  cairo_pattern_add_color_stop_rgba(p, 1, 0.4, 0.1, 0.0, 0);
  cairo_set_source(cr, p);
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  // Debris: the same 24 streaks every frame, flying outwards.
  Rng debris(2024);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (int i = 0; i < 24; ++i) {
    const double a = debris.Range(0, 2 * M_PI), speed = debris.Range(0.6, 1.0);
    const double d0 = r * speed * 0.8, d1 = d0 + 8 + 10 * speed;
    // Streaks that would come within 2 pixels of the side edge are left out. With f.w = 160 and r
    // = 85, speed 1.0 ends at 86 and is skipped, while speed 0.6 ends at 54.8 and is drawn. Both
    // random numbers are taken before this test, so a skipped streak does not shift the ones after
    // it.
    if (d1 > f.w / 2.0 - 2) continue;
    cairo_move_to(cr, cx + d0 * std::cos(a), cy + d0 * std::sin(a));
    cairo_line_to(cr, cx + d1 * std::cos(a), cy + d1 * std::sin(a));
    SetSource(cr, Hex(0xFFD24A, fade));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
  }
  if (f.index >= 6) {  // the smoke ring
    const double sr = 40 + (f.index - 6) * 8;
    // The ring grows by 8 per frame from 40. The cap leaves room for half of the 8-wide stroke
    // plus 2 pixels at the sides.
    cairo_arc(cr, cx, cy, std::min(sr, f.w / 2.0 - 6), 0, 2 * M_PI);
    SetSource(cr, Hex(0x505458, 0.5 * (1 - (f.index - 6) / 6.0)));
    cairo_set_line_width(cr, 8);
    cairo_stroke(cr);
  }
}

// Frames 0 to 8 show the flight, with the nose climbing 14 pixels per frame: for f.h = 200 it goes
// from 140 to 28. Later frames show the burst, which is centred at a fixed height of 50.
void Rocket(Frame& f) {
  cairo_t* cr = f.cr;
  const double cx = f.w / 2.0;
  const double y = f.h - 60 - f.index * 14.0;  // the nose rises
  if (f.index < 9) {
    for (int k = 0; k < 3; ++k) {  // the flame trail
      const double fy = y + 58 + k * 16, rx = 10 - k * 2.5, ry = 14 + k * 4;
      cairo_save(cr);
      cairo_translate(cr, cx, fy);
      cairo_scale(cr, rx, ry);
      cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
      cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 0.8, 0.95 - k * 0.25);
      cairo_pattern_add_color_stop_rgba(p, 1, 1, 0.4, 0.0, 0);
      // The source must be set while the scale is active, because cairo fixes a pattern to the
      // current matrix at that moment. That is what stretches the round gradient into a flame.
      cairo_set_source(cr, p);
      cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
      cairo_fill(cr);
      cairo_pattern_destroy(p);
      cairo_restore(cr);
    }
    cairo_move_to(cr, cx, y);
    cairo_curve_to(cr, cx + 14, y + 14, cx + 12, y + 30, cx + 11, y + 50);
    cairo_line_to(cr, cx - 11, y + 50);
    cairo_curve_to(cr, cx - 12, y + 30, cx - 14, y + 14, cx, y);
    SetVertical(cr, y, y + 50, Hex(0xFFFFFF), Hex(0xC8D0D8));
    cairo_fill(cr);
    // Both fins are open three-point paths; cairo_fill closes each one by itself.
    cairo_move_to(cr, cx - 11, y + 36);
    cairo_line_to(cr, cx - 20, y + 54);
    cairo_line_to(cr, cx - 11, y + 50);
    cairo_move_to(cr, cx + 11, y + 36);
    cairo_line_to(cr, cx + 20, y + 54);
    cairo_line_to(cr, cx + 11, y + 50);
    SetSource(cr, Hex(0xD93A2B));
    cairo_fill(cr);
    cairo_arc(cr, cx, y + 22, 4, 0, 2 * M_PI);
    SetSource(cr, Hex(0x5BB8F0));
    cairo_fill(cr);
  } else {  // the burst at the top
    // k runs from 1/3 on frame 9 to 1 on frame 11, moving the stars from 22 to 42 pixels out while
    // they shrink and fade.
    const double k = (f.index - 8) / 3.0;
    Rng stars(99);
    for (int i = 0; i < 12; ++i) {
      // The stars are 30 degrees apart with a small random shift. The fixed seed repeats that
      // shift in each frame, so a star flies out in a straight line.
      const double a = i * M_PI / 6 + stars.Range(-0.2, 0.2);
      const double d = 12 + 30 * k;
      Sparkle(cr, cx + d * std::cos(a), 50 + d * std::sin(a), 5 + 3 * (1 - k),
              Hex(i % 2 ? 0xFFE27A : 0xFF8A4A, 1 - 0.5 * k));
    }
  }
}

// The x positions are fixed pixels reaching 174, so the frame must be wider than that; only the y
// positions follow the frame height. The propeller is the only part that changes with f.index.
void Plane(Frame& f) {
  cairo_t* cr = f.cr;
  const double cy = f.h / 2.0;
  // The body faces left: the nose at the left.
  cairo_move_to(cr, 18, cy);
  cairo_curve_to(cr, 30, cy - 16, 120, cy - 14, 165, cy - 8);
  cairo_line_to(cr, 165, cy + 6);
  cairo_curve_to(cr, 120, cy + 14, 30, cy + 16, 18, cy);
  SetVertical(cr, cy - 16, cy + 16, Hex(0xFFE27A), Hex(0xE0601A));
  cairo_fill(cr);
  cairo_move_to(cr, 70, cy);
  cairo_line_to(cr, 105, cy - 38);
  cairo_line_to(cr, 118, cy - 38);
  cairo_line_to(cr, 100, cy);
  cairo_line_to(cr, 118, cy + 38);
  cairo_line_to(cr, 105, cy + 38);
  cairo_close_path(cr);
  cairo_move_to(cr, 150, cy - 6);
  cairo_line_to(cr, 168, cy - 26);
  cairo_line_to(cr, 174, cy - 26);
  cairo_line_to(cr, 165, cy);
  cairo_close_path(cr);
  SetSource(cr, Hex(0xD93A2B));
  cairo_fill(cr);
  cairo_arc(cr, 45, cy - 4, 5, 0, 2 * M_PI);
  SetSource(cr, Hex(0x5BB8F0));
  cairo_fill(cr);
  // The propeller blur at the nose, a different angle each frame.
  cairo_save(cr);
  cairo_translate(cr, 14, cy);
  cairo_scale(cr, 0.35, 1);
  cairo_rotate(cr, f.index * M_PI / 4);
  cairo_arc(cr, 0, 0, 22, 0, 2 * M_PI);
  cairo_restore(cr);
  SetSource(cr, Hex(0xE8EEF4, 0.35));
  cairo_fill(cr);
  cairo_save(cr);
  cairo_translate(cr, 14, cy);
  // The blade's tips follow a narrow ellipse, as if the propeller were seen nearly edge-on. It
  // turns 45 degrees per frame, and as both halves look alike, the picture repeats after 4 frames.
  const double a = f.index * M_PI / 4;
  cairo_move_to(cr, 0, 0);
  cairo_line_to(cr, 6 * std::cos(a), 22 * std::sin(a));
  cairo_move_to(cr, 0, 0);
  cairo_line_to(cr, -6 * std::cos(a), -22 * std::sin(a));
  cairo_restore(cr);
  SetSource(cr, Hex(0x303438, 0.8));
  cairo_set_line_width(cr, 2.5);
  cairo_stroke(cr);
}

}  // namespace

// A variant other than kBomb or kRocket draws the plane.
void PaintBurst(Frame& f, const Item& item) {
  switch (item.variant) {
    case kBomb:
      Bomb(f);
      break;
    case kRocket:
      Rocket(f);
      break;
    default:
      Plane(f);
      break;
  }
}

}  // namespace skin
