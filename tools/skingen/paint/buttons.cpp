// Captioned pill buttons, icon buttons and the path-drawn icons.
#include <cmath>

#include "tools/skingen/paint/painters.h"

namespace skin {

// Returns the top and bottom colours of a vertical gradient. kGrey has no case of its own: it
// shares the default with unknown values.
Gradient PaletteOf(int palette) {
  switch (palette) {
    case kOrange:
      return {Hex(0xFFC23D), Hex(0xF27A00)};
    case kBlue:
      return {Hex(0x5BB8F0), Hex(0x1D6FC2)};
    case kGreen:
      return {Hex(0x7BD66B), Hex(0x2F9E44)};
    case kRed:
      return {Hex(0xFF7A6B), Hex(0xD93A2B)};
    case kLight:
      return {Hex(0xFFF7E0), Hex(0xE6D3A0)};
    default:
      return {Hex(0xC9CDD2), Hex(0x9AA1A9)};
  }
}

namespace {

// The black takes c's own alpha, so that mixing shifts the tone and leaves the opacity alone;
// Lighter does the same with white.
Rgba Darker(Rgba c, double t) {
  return Mix(c, Hex(0x000000, c.a), t);
}
Rgba Lighter(Rgba c, double t) {
  return Mix(c, Hex(0xFFFFFF, c.a), t);
}

}  // namespace

// Builds the pill from back to front: shadow, face with outline, gloss, caption. State 0 is plain,
// 1 is lightened, 2 is pressed in and 3 is grey whatever the item's palette.
void PaintButton(Frame& f, const Item& item) {
  cairo_t* cr = f.cr;
  const int state = f.index % 4;
  const double m = 1.5;
  // At a height of 42 the face is 42 - 3 - 1 = 38 high, and the shadow, 1 px lower, ends at 40.5,
  // still inside the frame.
  const double bw = f.w - 2 * m, bh = f.h - 2 * m - 1;  // 1 px left for the shadow
  const double r = 0.32 * bh;
  Gradient g = PaletteOf(state == 3 ? kGrey : item.variant);
  if (state == 1) g = {Lighter(g.top, 0.25), Lighter(g.bottom, 0.18)};
  // Turns the gradient upside down, so the face looks hollow. Both colours are computed from the
  // old g before the assignment, so the swap needs no temporary.
  if (state == 2) g = {Darker(g.bottom, 0.12), Darker(g.top, 0.08)};
  // The pressed face moves down by the shadow's offset and so covers the shadow exactly.
  const double dy = state == 2 ? 1 : 0;
  // The shadow: translucent but non-zero, so the whole outline takes the pointer.
  RoundRect(cr, m, m + 1, bw, bh, r);
  SetSource(cr, Hex(0x000000, 0.35));
  cairo_fill(cr);
  RoundRect(cr, m, m + dy, bw, bh, r);
  SetVertical(cr, m + dy, m + dy + bh, g.top, g.bottom);
  // Keeps the path, which the outline stroke below uses again.
  cairo_fill_preserve(cr);
  SetSource(cr, Darker(g.bottom, 0.35));
  cairo_set_line_width(cr, 1.2);
  cairo_stroke(cr);
  // The gloss covers the top 42% of the face and is left out when pressed. The clip holds it
  // inside the inset outline; without the restore, the clip would also cut the caption.
  if (state != 2) {
    cairo_save(cr);
    RoundRect(cr, m + 1, m + 1, bw - 2, bh - 2, r - 1);
    cairo_clip(cr);
    RoundRect(cr, m + 1, m + 1, bw - 2, bh * 0.42, r - 1);
    SetVertical(cr, m + 1, m + 1 + bh * 0.42, Hex(0xFFFFFF, 0.50), Hex(0xFFFFFF, 0.08));
    cairo_fill(cr);
    cairo_restore(cr);
  }
  if (item.text.empty()) return;
  TextStyle t;
  t.font = Font::Cjk;
  // Frames 42 or more high get 20; lower ones get 56% of their height up to 17, so 24 gives 13.44
  // and 31 is already capped.
  t.size = f.h >= 42 ? 20 : std::min(17.0, f.h * 0.56);
  t.bold = t.size * 0.06;
  // The light palette is too pale for white text and gets dark brown without a shadow. The grey
  // state is tested first, so a disabled light button has the same caption colour as the others.
  const bool light = item.variant == kLight;
  if (state == 3) {
    t.top = t.bottom = Hex(0xEEF0F2);
  } else if (light) {
    t.top = t.bottom = Hex(0x4A3510);
  } else {
    t.top = t.bottom = Hex(0xFFFFFF);
    t.shadow = Darker(g.bottom, 0.5);
    t.shadowDx = 0;
    t.shadowDy = 1.2;
  }
  // The centre includes dy, so the caption sinks with the pressed face. The width bw - r leaves
  // half a corner radius free on either side.
  DrawText(f, item.text, f.w / 2.0, m + dy + bh / 2.0, bw - r, t);
}

// Draws a plate and then a glyph through PaintIcon. kIconRoundX takes a path of its own, a red
// disc with a white cross, and returns early; the other icons share the rounded plate below.
void PaintIconButton(Frame& f, const Item& item) {
  cairo_t* cr = f.cr;
  const int state = f.index % 4;
  const double s = std::min(f.w, f.h);
  // Pressing moves the glyph down 1 px. The disc moves with it as it uses the same centre, but the
  // rectangular plate stays put.
  const double cx = f.w / 2.0, cy = f.h / 2.0 + (state == 2 ? 1 : 0);
  const bool round = item.variant == kIconRoundX;
  // A plate under every state, so the pointer hits the whole button.
  if (round) {
    const Gradient red = state == 3 ? PaletteOf(kGrey) : PaletteOf(kRed);
    // State 1 lightens only the top colour and state 2 darkens only the bottom one, so the
    // gradient grows steeper in both.
    Rgba top = state == 1 ? Lighter(red.top, 0.25) : red.top;
    Rgba bottom = state == 2 ? Darker(red.bottom, 0.2) : red.bottom;
    // The radius stops 1 px short of the cell's edge to leave room for the rim stroke.
    cairo_arc(cr, cx, cy, s / 2 - 1, 0, 2 * M_PI);
    SetVertical(cr, cy - s / 2, cy + s / 2, top, bottom);
    cairo_fill_preserve(cr);
    SetSource(cr, Hex(0x7A1A10, 0.8));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    PaintIcon(f, kIconClose, cx, cy, s * 0.5, Hex(0xFFFFFF, state == 3 ? 0.6 : 1));
    return;
  }
  // These are the colours of state 0; the branches below replace them for the other three.
  Rgba plate = Hex(0x000000, 0.18);
  Rgba glyph = Hex(0xE8EEE8);
  if (state == 1) {
    // Only the close icon turns red here; the others get a pale, translucent plate.
    plate = item.variant == kIconClose ? Hex(0xE0392B, 0.95) : Hex(0xFFFFFF, 0.25);
    glyph = Hex(0xFFFFFF);
  } else if (state == 2) {
    plate = Hex(0x000000, 0.38);
    glyph = Hex(0xB8C4B8);
  } else if (state == 3) {
    plate = Hex(0x000000, 0.10);
    glyph = Hex(0xE8EEE8, 0.4);
  }
  RoundRect(cr, 1, 1, f.w - 2, f.h - 2, s * 0.28);
  SetSource(cr, plate);
  cairo_fill(cr);
  PaintIcon(f, item.variant, cx, cy, s * 0.62, glyph);
}

// Icons are drawn in a box of `size` pixels centred on (cx, cy).
void PaintIcon(Frame& f, int icon, double cx, double cy, double size, Rgba color) {
  // Each case draws around the origin in fractions of u, so one set of numbers serves all sizes.
  // The outer save and restore bracket the shift, pen, source and fill rule, which lets a case
  // change them without affecting later drawing.
  cairo_t* cr = f.cr;
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  const double u = size / 2;  // half the box
  // The pen scales with the icon but never drops below 1.2, so small icons stay legible: size 20
  // gives 2.6, size 8 would give 1.04 and gets 1.2.
  const double lw = std::max(1.2, size * 0.13);
  cairo_set_line_width(cr, lw);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  // The default source. The coin, speaker, ingots and diamond set colours of their own, so the
  // colour passed in has no effect on them; the two cards use it in part.
  SetSource(cr, color);
  // Takes corners as fractions of u, unlike the cairo calls around it, which multiply by u
  // themselves. It fills with whatever source is current.
  auto tri = [&](double ax, double ay, double bx, double by, double qx, double qy) {
    cairo_move_to(cr, ax * u, ay * u);
    cairo_line_to(cr, bx * u, by * u);
    cairo_line_to(cr, qx * u, qy * u);
    cairo_close_path(cr);
    cairo_fill(cr);
  };
  switch (icon) {
    case kIconClose:
    case kIconRoundX:
      cairo_move_to(cr, -0.6 * u, -0.6 * u);
      cairo_line_to(cr, 0.6 * u, 0.6 * u);
      cairo_move_to(cr, 0.6 * u, -0.6 * u);
      cairo_line_to(cr, -0.6 * u, 0.6 * u);
      cairo_stroke(cr);
      break;
    case kIconRestore:
      cairo_set_line_width(cr, lw * 0.8);
      cairo_rectangle(cr, -0.7 * u, -0.3 * u, 1.0 * u, 1.0 * u);
      cairo_stroke(cr);
      // The rear window is an open path holding just its visible part: it starts on the top edge
      // of the front square and ends on that square's right edge.
      cairo_move_to(cr, -0.4 * u, -0.3 * u);
      cairo_line_to(cr, -0.4 * u, -0.7 * u);
      cairo_line_to(cr, 0.7 * u, -0.7 * u);
      cairo_line_to(cr, 0.7 * u, 0.4 * u);
      cairo_line_to(cr, 0.3 * u, 0.4 * u);
      cairo_stroke(cr);
      break;
    case kIconMaximise:
      cairo_set_line_width(cr, lw * 0.8);
      cairo_rectangle(cr, -0.7 * u, -0.7 * u, 1.4 * u, 1.4 * u);
      cairo_stroke(cr);
      break;
    case kIconMinimise:
      cairo_move_to(cr, -0.65 * u, 0.45 * u);
      cairo_line_to(cr, 0.65 * u, 0.45 * u);
      cairo_stroke(cr);
      break;
    case kIconGear: {
      // Each tooth is added under its own rotation. cairo_restore brings back the transform but
      // not the path, so all eight teeth pile up and are filled together after the loop.
      for (int i = 0; i < 8; ++i) {
        const double a = i * M_PI / 4;
        cairo_save(cr);
        cairo_rotate(cr, a);
        cairo_rectangle(cr, -0.16 * u, -0.95 * u, 0.32 * u, 0.4 * u);
        cairo_restore(cr);
      }
      cairo_fill(cr);
      cairo_arc(cr, 0, 0, 0.62 * u, 0, 2 * M_PI);
      // The inner circle joins the path of the outer one, and the even-odd rule leaves it empty as
      // the hole of the gear.
      cairo_arc_negative(cr, 0, 0, 0.25 * u, 2 * M_PI, 0);
      cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
      cairo_fill(cr);
      break;
    }
    case kIconHelp: {
      // With y pointing down, growing angles run clockwise on screen: the hook goes from the left
      // over the top to the lower right, then the line leads to the stem's foot.
      cairo_arc(cr, 0, -0.25 * u, 0.42 * u, M_PI * 1.05, M_PI * 2.25);
      cairo_line_to(cr, 0, 0.3 * u);
      cairo_stroke(cr);
      cairo_arc(cr, 0, 0.72 * u, lw * 0.7, 0, 2 * M_PI);
      cairo_fill(cr);
      break;
    }
    case kIconBag:
      RoundRect(cr, -0.7 * u, -0.3 * u, 1.4 * u, 1.1 * u, 0.15 * u);
      cairo_fill(cr);
      // The half turn from pi to 2 pi is the upper one, which makes the handle; its ends meet the
      // top edge of the bag.
      cairo_arc(cr, 0, -0.3 * u, 0.38 * u, M_PI, 2 * M_PI);
      cairo_stroke(cr);
      break;
    case kIconBubble:
      RoundRect(cr, -0.85 * u, -0.7 * u, 1.7 * u, 1.1 * u, 0.35 * u);
      cairo_fill(cr);
      // The tail starts at 0.3, inside the body that ends at 0.4, so no gap shows between them.
      tri(-0.4, 0.3, 0.0, 0.3, -0.55, 0.85);
      break;
    case kIconSmiley:
      cairo_arc(cr, 0, 0, 0.85 * u, 0, 2 * M_PI);
      cairo_stroke(cr);
      cairo_arc(cr, -0.3 * u, -0.25 * u, lw * 0.7, 0, 2 * M_PI);
      cairo_fill(cr);
      cairo_arc(cr, 0.3 * u, -0.25 * u, lw * 0.7, 0, 2 * M_PI);
      cairo_fill(cr);
      // The arc lies in the lower half of its circle and so curves as a smile.
      cairo_arc(cr, 0, 0.05 * u, 0.45 * u, 0.2 * M_PI, 0.8 * M_PI);
      cairo_stroke(cr);
      break;
    case kIconBroom:
      cairo_move_to(cr, 0.7 * u, -0.85 * u);
      cairo_line_to(cr, -0.05 * u, 0.1 * u);
      cairo_stroke(cr);
      cairo_move_to(cr, -0.25 * u, -0.1 * u);
      cairo_line_to(cr, 0.2 * u, 0.3 * u);
      cairo_line_to(cr, -0.35 * u, 0.9 * u);
      cairo_line_to(cr, -0.9 * u, 0.45 * u);
      cairo_close_path(cr);
      cairo_fill(cr);
      break;
    case kIconCamera:
      RoundRect(cr, -0.85 * u, -0.45 * u, 1.7 * u, 1.2 * u, 0.2 * u);
      cairo_rectangle(cr, -0.3 * u, -0.7 * u, 0.6 * u, 0.3 * u);
      cairo_fill(cr);
      cairo_save(cr);
      // CLEAR empties the ring of the lens, removing the camera body and whatever was drawn
      // beneath it. The restore must come before the next fill, or the dot in the middle would be
      // erased rather than drawn.
      cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
      cairo_arc(cr, 0, 0.15 * u, 0.35 * u, 0, 2 * M_PI);
      cairo_fill(cr);
      cairo_restore(cr);
      cairo_arc(cr, 0, 0.15 * u, 0.2 * u, 0, 2 * M_PI);
      cairo_fill(cr);
      break;
    case kIconFlag:
      cairo_move_to(cr, -0.6 * u, 0.9 * u);
      cairo_line_to(cr, -0.6 * u, -0.85 * u);
      cairo_stroke(cr);
      cairo_move_to(cr, -0.55 * u, -0.85 * u);
      cairo_curve_to(cr, -0.1 * u, -0.55 * u, 0.3 * u, -1.0 * u, 0.8 * u, -0.7 * u);
      cairo_line_to(cr, 0.8 * u, 0.05 * u);
      cairo_curve_to(cr, 0.3 * u, -0.25 * u, -0.1 * u, 0.2 * u, -0.55 * u, -0.1 * u);
      cairo_close_path(cr);
      cairo_fill(cr);
      break;
    case kIconSafe:
      RoundRect(cr, -0.8 * u, -0.8 * u, 1.6 * u, 1.6 * u, 0.2 * u);
      cairo_stroke(cr);
      cairo_arc(cr, 0, 0, 0.35 * u, 0, 2 * M_PI);
      cairo_stroke(cr);
      cairo_move_to(cr, 0, 0);
      cairo_line_to(cr, 0.25 * u, -0.25 * u);
      cairo_stroke(cr);
      break;
    case kIconUp:
      tri(-0.7, 0.45, 0.7, 0.45, 0, -0.5);
      break;
    case kIconDown:
      tri(-0.7, -0.45, 0.7, -0.45, 0, 0.5);
      break;
    case kIconLeft:
      tri(0.45, -0.7, 0.45, 0.7, -0.5, 0);
      break;
    case kIconRight:
    case kIconPlay:
      tri(-0.45, -0.7, -0.45, 0.7, 0.6, 0);
      break;
    case kIconPause:
      cairo_rectangle(cr, -0.55 * u, -0.65 * u, 0.35 * u, 1.3 * u);
      cairo_rectangle(cr, 0.2 * u, -0.65 * u, 0.35 * u, 1.3 * u);
      cairo_fill(cr);
      break;
    case kIconPrev:
      // The bar spans -0.75 to -0.53 and the triangle's tip stops at -0.5, which leaves a thin
      // gap; kIconNext is the mirror image.
      cairo_rectangle(cr, -0.75 * u, -0.6 * u, 0.22 * u, 1.2 * u);
      cairo_fill(cr);
      tri(0.7, -0.6, 0.7, 0.6, -0.5, 0);
      break;
    case kIconNext:
      cairo_rectangle(cr, 0.53 * u, -0.6 * u, 0.22 * u, 1.2 * u);
      cairo_fill(cr);
      tri(-0.7, -0.6, -0.7, 0.6, 0.5, 0);
      break;
    case kIconReset:
      // The arc sweeps 1.7 pi and leaves a gap centred on the top. The arrowhead sits on the arc's
      // starting end, near (0.27, -0.53).
      cairo_arc(cr, 0, 0, 0.6 * u, -0.35 * M_PI, 1.35 * M_PI);
      cairo_stroke(cr);
      tri(0.1, -0.95, 0.55, -0.35, -0.05, -0.3);
      break;
    case kIconOpen:
      cairo_move_to(cr, -0.85 * u, -0.6 * u);
      cairo_line_to(cr, -0.3 * u, -0.6 * u);
      cairo_line_to(cr, -0.15 * u, -0.4 * u);
      cairo_line_to(cr, 0.75 * u, -0.4 * u);
      cairo_line_to(cr, 0.75 * u, 0.7 * u);
      cairo_line_to(cr, -0.85 * u, 0.7 * u);
      cairo_close_path(cr);
      cairo_fill(cr);
      break;
    case kIconList:
      tri(-0.6, -0.15, 0.6, -0.15, 0, 0.55);
      cairo_move_to(cr, -0.6 * u, -0.6 * u);
      cairo_line_to(cr, 0.6 * u, -0.6 * u);
      cairo_stroke(cr);
      break;
    case kIconPhone:
      RoundRect(cr, -0.5 * u, -0.9 * u, 1.0 * u, 1.8 * u, 0.2 * u);
      cairo_stroke(cr);
      cairo_arc(cr, 0, 0.65 * u, lw * 0.6, 0, 2 * M_PI);
      cairo_fill(cr);
      break;
    case kIconTwoCards:
      cairo_save(cr);
      // The cards tilt in opposite directions about the icon's centre. The second is filled in a
      // fixed red and outlined in the icon's colour, so that it stands out where it overlaps the
      // first.
      cairo_rotate(cr, -0.25);
      RoundRect(cr, -0.75 * u, -0.7 * u, 0.9 * u, 1.3 * u, 0.12 * u);
      cairo_fill(cr);
      cairo_restore(cr);
      cairo_save(cr);
      cairo_rotate(cr, 0.2);
      RoundRect(cr, -0.1 * u, -0.6 * u, 0.9 * u, 1.3 * u, 0.12 * u);
      SetSource(cr, Hex(0xD0202E));
      cairo_fill_preserve(cr);
      SetSource(cr, color);
      cairo_set_line_width(cr, lw * 0.6);
      cairo_stroke(cr);
      cairo_restore(cr);
      break;
    case kIconEye:
      cairo_move_to(cr, -0.95 * u, 0);
      cairo_curve_to(cr, -0.4 * u, -0.75 * u, 0.4 * u, -0.75 * u, 0.95 * u, 0);
      cairo_curve_to(cr, 0.4 * u, 0.75 * u, -0.4 * u, 0.75 * u, -0.95 * u, 0);
      cairo_close_path(cr);
      cairo_set_line_width(cr, lw * 0.8);
      cairo_stroke(cr);
      cairo_arc(cr, 0, 0, 0.3 * u, 0, 2 * M_PI);
      cairo_fill(cr);
      break;
    case kIconCoin:
      cairo_arc(cr, 0, 0, 0.85 * u, 0, 2 * M_PI);
      SetVertical(cr, -u, u, Hex(0xFFE27A), Hex(0xD99A10));
      cairo_fill(cr);
      SetSource(cr, Hex(0x8A5A00));
      cairo_set_line_width(cr, std::max(1.0, lw * 0.6));
      cairo_arc(cr, 0, 0, 0.5 * u, 0, 2 * M_PI);
      cairo_stroke(cr);
      break;
    case kIconSpeaker:
      cairo_move_to(cr, -0.8 * u, -0.3 * u);
      cairo_line_to(cr, -0.35 * u, -0.3 * u);
      cairo_line_to(cr, 0.15 * u, -0.8 * u);
      cairo_line_to(cr, 0.15 * u, 0.8 * u);
      cairo_line_to(cr, -0.35 * u, 0.3 * u);
      cairo_line_to(cr, -0.8 * u, 0.3 * u);
      cairo_close_path(cr);
      SetSource(cr, Hex(0xF5A81A));
      cairo_fill(cr);
      cairo_set_line_width(cr, std::max(1.0, lw * 0.7));
      // The sound wave: an arc open to the left, reaching 0.3 pi above and below the horizontal.
      cairo_arc(cr, 0.15 * u, 0, 0.55 * u, -0.3 * M_PI, 0.3 * M_PI);
      cairo_stroke(cr);
      break;
    case kIconCheck:
      cairo_set_line_width(cr, lw * 1.3);
      cairo_move_to(cr, -0.65 * u, 0.0);
      cairo_line_to(cr, -0.15 * u, 0.5 * u);
      cairo_line_to(cr, 0.7 * u, -0.55 * u);
      cairo_stroke(cr);
      break;
    case kIconIngots:
      for (int i = 0; i < 3; ++i) {
        // The middle ingot is raised and the outer two are lowered, making a small pile; x runs
        // -0.55, 0, 0.55 in units of u.
        const double x = (i - 1) * 0.55 * u, y = (i == 1 ? -0.25 : 0.25) * u;
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_move_to(cr, -0.45 * u, -0.15 * u);
        cairo_curve_to(cr, -0.45 * u, 0.45 * u, 0.45 * u, 0.45 * u, 0.45 * u, -0.15 * u);
        cairo_curve_to(cr, 0.2 * u, 0.0, -0.2 * u, 0.0, -0.45 * u, -0.15 * u);
        cairo_close_path(cr);
        SetVertical(cr, -0.2 * u, 0.4 * u, Hex(0xF4F6F8), Hex(0x9AA1A9));
        cairo_fill_preserve(cr);
        SetSource(cr, Hex(0x5A6068));
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        cairo_restore(cr);
      }
      break;
    case kIconDiamond: {
      // Frames 0 to 3 give 0.5, 1, 0.5, 0, and then the cycle repeats, so an animation loops
      // smoothly when its frame count is a multiple of four. A single frame gets the middle value.
      const double glint = f.count > 1 ? 0.5 + 0.5 * std::sin(f.index * M_PI / 2) : 0.5;
      cairo_move_to(cr, 0, 0.9 * u);
      cairo_line_to(cr, -0.85 * u, -0.2 * u);
      cairo_line_to(cr, -0.45 * u, -0.75 * u);
      cairo_line_to(cr, 0.45 * u, -0.75 * u);
      cairo_line_to(cr, 0.85 * u, -0.2 * u);
      cairo_close_path(cr);
      SetVertical(cr, -u, u, Mix(Hex(0x9FE0FF), Hex(0xFFFFFF), glint), Hex(0x1D6FC2));
      cairo_fill(cr);
      break;
    }
    // An unknown number draws nothing.
    default:
      break;
  }
  cairo_restore(cr);
}

}  // namespace skin
