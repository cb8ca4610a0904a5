// Role faces of the table, chat faces and the people of the avatars and figures.
#include <algorithm>
#include <cmath>

#include "tools/skingen/paint/painters.h"

namespace skin {
namespace {

enum Eyes { kDots, kClosed, kWide, kAngry, kSpiral, kShades };
enum Mouth { kSmile, kOpen, kFrown, kSmall, kGrin, kFlat };
enum Prop {
  kNone,
  kTears,
  kCards,
  kQuestion,
  kVictory,
  kSweat,
  kPurse,
  kHat,
  kBand,
  kBlush,
  kWave,
  kClap
};

// Emoji draws the three parts in this order, so a prop covers the eyes and mouth where they
// overlap.
struct Expression {
  Eyes eyes;
  Mouth mouth;
  Prop prop;
};

// The position in this table is the face number passed to PaintChatFace, so reordering the rows
// changes which picture a number gives. Number 2, for example, is the crying face.
const Expression kFaces[16] = {
    {kDots, kSmile, kNone},   {kClosed, kOpen, kNone},    {kClosed, kFrown, kTears},
    {kDots, kGrin, kCards},   {kWide, kSmall, kQuestion}, {kClosed, kGrin, kVictory},
    {kDots, kSmall, kSweat},  {kWide, kFrown, kPurse},    {kClosed, kSmile, kHat},
    {kAngry, kGrin, kBand},   {kAngry, kFrown, kNone},    {kClosed, kSmall, kBlush},
    {kShades, kSmile, kNone}, {kSpiral, kFlat, kNone},    {kDots, kSmile, kWave},
    {kClosed, kOpen, kClap}};

// Only adds the outline to the current path; the caller sets the source and fills or strokes. The
// scale is undone before that, so a stroke keeps an even width. Neither radius may be 0, since
// cairo rejects a scale that cannot be inverted.
void Ellipse(cairo_t* cr, double x, double y, double rx, double ry) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_scale(cr, rx, ry);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr);
}

// Shared by the victory, wave and clap props. The outline never gets thinner than 0.8, so it stays
// visible on small faces.
void Hand(cairo_t* cr, double x, double y, double r) {
  Ellipse(cr, x, y, r, r * 0.9);
  SetSource(cr, Hex(0xFFCF5A));
  cairo_fill_preserve(cr);
  SetSource(cr, Hex(0x9A6A10));
  cairo_set_line_width(cr, std::max(0.8, r * 0.15));
  cairo_stroke(cr);
}

// A round face of radius r at (cx, cy); t is the frame phase in 0..1.
void Emoji(Frame& f, const Expression& e, double cx, double cy, double r, double t) {
  cairo_t* cr = f.cr;
  // Lines scale with the face but never drop below 1: r = 20 gives 1.8, and the minimum applies
  // below a radius of about 11.
  const double lw = std::max(1.0, r * 0.09);
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  // The inner circle sits up and to the left of the centre, which puts the highlight there and
  // makes the disc look like a ball.
  cairo_pattern_t* p = cairo_pattern_create_radial(cx - r * 0.3, cy - r * 0.4, r * 0.1, cx, cy, r);
  // Only angry eyes together with a frown redden the face. The angry face that grins under a
  // headband keeps the normal yellow.
  const bool angry = e.eyes == kAngry && e.mouth == kFrown;
  cairo_pattern_add_color_stop_rgb(p, 0, 1, angry ? 0.75 : 0.95, angry ? 0.55 : 0.55);
  cairo_pattern_add_color_stop_rgb(p, 1, angry ? 0.92 : 0.98, angry ? 0.35 : 0.72, 0.1);
  cairo_set_source(cr, p);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(p);
  SetSource(cr, Hex(0x9A6A10));
  cairo_set_line_width(cr, lw * 0.8);
  cairo_stroke(cr);
  const Rgba ink = Hex(0x3A2410);
  SetSource(cr, ink);
  cairo_set_line_width(cr, lw);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  // ex is an offset from the centre, to be multiplied by side, while ey is already a position in
  // the frame.
  const double ex = r * 0.36, ey = cy - r * 0.18;
  for (int side = -1; side <= 1; side += 2) {
    const double x = cx + side * ex;
    // Each eye starts with an empty path, because cairo joins an arc to an existing current point
    // with a line.
    cairo_new_path(cr);
    switch (e.eyes) {
      case kDots:
        Ellipse(cr, x, ey, r * 0.09, r * 0.14);
        cairo_fill(cr);
        break;
      case kWide:
        Ellipse(cr, x, ey, r * 0.16, r * 0.18);
        SetSource(cr, Hex(0xFFFFFF));
        cairo_fill_preserve(cr);
        // The ink has to be set again after the white of the eye: it draws the ring and the pupil
        // here, and the second eye and the mouth rely on it too.
        SetSource(cr, ink);
        cairo_stroke(cr);
        Ellipse(cr, x, ey, r * 0.07, r * 0.08);
        cairo_fill(cr);
        break;
      case kClosed:
        // Angles grow clockwise on screen because y points down, so the range from 1.1 to 1.9 pi
        // is the upper part of the circle and the closed eye arches upwards.
        cairo_arc(cr, x, ey + r * 0.06, r * 0.13, M_PI * 1.1, M_PI * 1.9);
        cairo_stroke(cr);
        break;
      case kAngry:
        Ellipse(cr, x, ey + r * 0.04, r * 0.08, r * 0.1);
        cairo_fill(cr);
        cairo_move_to(cr, x - side * r * 0.2, ey - r * 0.2);
        cairo_line_to(cr, x + side * r * 0.12, ey - r * 0.08);
        cairo_stroke(cr);
        break;
      case kSpiral:
        // Two turns of a spiral drawn as short lines, with the radius growing to about 0.15r.
        // Adding t * 6 to the angle spins it by nearly a full turn over one loop.
        for (double a = 0; a < 4 * M_PI; a += 0.3) {
          const double rr = r * 0.012 * a;
          const double px = x + rr * std::cos(a + t * 6), py = ey + rr * std::sin(a + t * 6);
          if (a == 0)
            cairo_move_to(cr, px, py);
          else
            cairo_line_to(cr, px, py);
        }
        cairo_set_line_width(cr, lw * 0.6);
        cairo_stroke(cr);
        // The normal width is put back because the mouth is stroked with it later.
        cairo_set_line_width(cr, lw);
        break;
      case kShades:
        RoundRect(cr, x - r * 0.26, ey - r * 0.14, r * 0.52, r * 0.3, r * 0.1);
        cairo_fill(cr);
        break;
    }
  }
  if (e.eyes == kShades) {
    // The bridge joins the inner edges of the two lenses, a gap of 0.2r. It is drawn once, after
    // the loop, as it belongs to both eyes.
    cairo_move_to(cr, cx - ex + r * 0.26, ey - r * 0.05);
    cairo_line_to(cr, cx + ex - r * 0.26, ey - r * 0.05);
    cairo_stroke(cr);
  }
  const double my = cy + r * 0.35;
  cairo_new_path(cr);
  switch (e.mouth) {
    case kSmile:
      // The lower part of a circle whose centre lies above the mouth line. The frown below does
      // the opposite, using the upper part of a circle centred under the line.
      cairo_arc(cr, cx, my - r * 0.2, r * 0.32, M_PI * 0.2, M_PI * 0.8);
      cairo_stroke(cr);
      break;
    case kGrin:
      cairo_move_to(cr, cx - r * 0.38, my - r * 0.08);
      cairo_curve_to(cr, cx - r * 0.2, my + r * 0.28, cx + r * 0.2, my + r * 0.28, cx + r * 0.38,
                     my - r * 0.08);
      cairo_close_path(cr);
      SetSource(cr, Hex(0xFFFFFF));
      cairo_fill_preserve(cr);
      SetSource(cr, ink);
      cairo_stroke(cr);
      break;
    case kOpen:
      cairo_move_to(cr, cx - r * 0.36, my - r * 0.1);
      // The mouth's control points drop from 0.35r to nearly 0.43r as t rises, so it opens wider
      // through the loop and snaps back at its start.
      cairo_curve_to(cr, cx - r * 0.3, my + r * (0.35 + 0.08 * t), cx + r * 0.3,
                     my + r * (0.35 + 0.08 * t), cx + r * 0.36, my - r * 0.1);
      cairo_close_path(cr);
      SetSource(cr, Hex(0x8A2A20));
      cairo_fill_preserve(cr);
      SetSource(cr, ink);
      cairo_stroke(cr);
      break;
    case kFrown:
      cairo_arc(cr, cx, my + r * 0.2, r * 0.28, M_PI * 1.2, M_PI * 1.8);
      cairo_stroke(cr);
      break;
    case kSmall:
      Ellipse(cr, cx, my, r * 0.1, r * 0.08);
      cairo_fill(cr);
      break;
    case kFlat:
      cairo_move_to(cr, cx - r * 0.25, my);
      cairo_line_to(cr, cx + r * 0.25, my);
      cairo_stroke(cr);
      break;
  }
  switch (e.prop) {
    case kTears:
      for (int side = -1; side <= 1; side += 2) {
        // The tears slide down by up to 0.45r during a loop and then start again under the eyes.
        // For r = 20 that is at most 9 pixels.
        const double ty = ey + r * 0.2 + t * r * 0.45;
        const double tx = cx + side * ex;
        cairo_move_to(cr, tx, ty - r * 0.12);
        cairo_curve_to(cr, tx + r * 0.1, ty, tx + r * 0.08, ty + r * 0.12, tx, ty + r * 0.12);
        cairo_curve_to(cr, tx - r * 0.08, ty + r * 0.12, tx - r * 0.1, ty, tx, ty - r * 0.12);
        SetSource(cr, Hex(0x5BB8F0, 0.9));
        cairo_fill(cr);
      }
      break;
    case kCards:
      for (int i = 0; i < 3; ++i) {
        cairo_save(cr);
        cairo_translate(cr, cx + r * 0.62, cy + r * 0.62);
        // The three cards turn about one point at the lower right, by -0.4, 0 and 0.4 radians,
        // which spreads them into a fan. The part with t makes the whole fan sway slightly.
        cairo_rotate(cr, (i - 1) * 0.4 + t * 0.1);
        RoundRect(cr, -r * 0.14, -r * 0.5, r * 0.28, r * 0.4, r * 0.05);
        SetSource(cr, Hex(0xFFFFFF));
        cairo_fill_preserve(cr);
        SetSource(cr, i == 1 ? Hex(0xD0202E) : Hex(0x1B1B1F));
        cairo_set_line_width(cr, std::max(0.6, r * 0.04));
        cairo_stroke(cr);
        cairo_restore(cr);
      }
      break;
    case kQuestion: {
      TextStyle q;
      q.font = Font::Sans;
      q.size = r * 0.9;
      q.top = q.bottom = Hex(0x1D6FC2);
      q.outline = std::max(0.6, r * 0.05);
      q.outlineColor = Hex(0xFFFFFF);
      DrawText(f, "?", cx + r * 0.72, cy - r * 0.62 - t * r * 0.1, 0, q);
      break;
    }
    case kVictory:
      Hand(cr, cx + r * 0.72, cy + r * 0.55 - t * r * 0.08, r * 0.24);
      cairo_move_to(cr, cx + r * 0.66, cy + r * 0.4);
      cairo_line_to(cr, cx + r * 0.55, cy + r * 0.02);
      cairo_move_to(cr, cx + r * 0.8, cy + r * 0.4);
      cairo_line_to(cr, cx + r * 0.92, cy + r * 0.02);
      SetSource(cr, Hex(0xFFCF5A));
      cairo_set_line_width(cr, r * 0.12);
      // The fingers are thick lines; the round caps set before the eyes give them rounded tips.
      cairo_stroke(cr);
      break;
    case kSweat:
      Ellipse(cr, cx + r * 0.62, cy - r * 0.45 + t * r * 0.1, r * 0.09, r * 0.15);
      SetSource(cr, Hex(0x9FE0FF));
      cairo_fill(cr);
      break;
    case kPurse:
      Ellipse(cr, cx + r * 0.62, cy + r * 0.66, r * 0.3, r * 0.24);
      SetSource(cr, Hex(0xA07840));
      cairo_fill(cr);
      cairo_move_to(cr, cx + r * 0.4, cy + r * 0.5);
      cairo_line_to(cr, cx + r * 0.84, cy + r * 0.5);
      SetSource(cr, Hex(0x5A3A10));
      cairo_set_line_width(cr, std::max(0.8, r * 0.06));
      cairo_stroke(cr);
      break;
    case kHat:
      RoundRect(cr, cx - r * 0.55, cy - r * 1.02, r * 1.1, r * 0.42, r * 0.12);
      SetSource(cr, Hex(0xC02020));
      cairo_fill(cr);
      Ellipse(cr, cx, cy - r * 0.62, r * 0.8, r * 0.1);
      SetSource(cr, Hex(0x8A1010));
      cairo_fill(cr);
      cairo_arc(cr, cx, cy - r * 0.8, r * 0.13, 0, 2 * M_PI);
      SetSource(cr, Hex(0xFFD24A));
      cairo_fill(cr);
      break;
    case kBand:
      cairo_save(cr);
      // Clipping to the face lets a plain rectangle end exactly on its round edge. The restore
      // drops the clip so that it does not cut later drawing.
      cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
      cairo_clip(cr);
      cairo_rectangle(cr, cx - r, cy - r * 0.62, 2 * r, r * 0.18);
      SetSource(cr, Hex(0xE0392B));
      cairo_fill(cr);
      cairo_restore(cr);
      break;
    case kBlush:
      for (int side = -1; side <= 1; side += 2) {
        Ellipse(cr, cx + side * r * 0.55, cy + r * 0.15, r * 0.16, r * 0.09);
        SetSource(cr, Hex(0xFF6A6A, 0.45 + 0.2 * t));
        cairo_fill(cr);
      }
      break;
    case kWave:
      // One full sine wave per loop, so the hand moves up and down by 0.12r and the last frame
      // leads smoothly into the first.
      Hand(cr, cx + r * 0.78, cy - r * 0.1 + std::sin(t * 2 * M_PI) * r * 0.12, r * 0.26);
      break;
    case kClap: {
      // The gap is widest at t = 0, with the hands' centres 0.37r from the middle, and smallest at
      // t = 0.5, with 0.17r. As each hand has a radius of 0.24r, they overlap there, which reads
      // as the clap.
      const double gap = r * (0.12 + 0.1 * std::cos(t * 2 * M_PI));
      Hand(cr, cx - gap - r * 0.15, cy + r * 0.72, r * 0.24);
      Hand(cr, cx + gap + r * 0.15, cy + r * 0.72, r * 0.24);
      break;
    }
    case kNone:
      break;
  }
}

}  // namespace

// Draws into the square from 0 to size at the current origin, not into the whole frame. The face
// number wraps at 16, so 18 gives the same face as 2, but it must not be negative.
void PaintChatFace(Frame& f, int face, double size) {
  // Dividing by the count keeps t below 1, so the last frame does not repeat the first. A single
  // picture uses phase 0.
  const double t = f.count > 1 ? f.index / static_cast<double>(f.count) : 0;
  // One hop per loop, highest in the middle. For size 50 the face has radius 20 and rises by 2
  // pixels, which still leaves a margin at the top.
  const double bounce = f.count > 1 ? std::fabs(std::sin(t * M_PI)) * size * 0.04 : 0;
  Emoji(f, kFaces[face % 16], size / 2, size / 2 - bounce + size * 0.02, size * 0.4, t);
}

// All positions are fixed pixels around a face at (30, 33), so they do not adapt to the frame
// size. Variants outside the three landlord ones get the farmer's hat.
void PaintRoleFace(Frame& f, const Item& item) {
  cairo_t* cr = f.cr;
  const bool landlord =
      item.variant == kLandlord || item.variant == kLandlordLaugh || item.variant == kLandlordCry;
  // Two frames are two still pictures, without and with the badge, not an animation, so the phase
  // stays 0 for them.
  const double t = f.count > 2 ? f.index / static_cast<double>(f.count) : 0;
  Expression e = {kDots, kSmile, kNone};
  double bounce = 0;
  if (item.variant == kLandlordLaugh || item.variant == kFarmerLaugh) {
    e = {kClosed, kOpen, kNone};
    // The absolute sine gives two hops of 2.5 pixels per loop. The hats are placed from cy, so
    // they move with the head.
    bounce = std::fabs(std::sin(t * 2 * M_PI)) * 2.5;
  } else if (item.variant == kLandlordCry || item.variant == kFarmerCry) {
    e = {kClosed, kFrown, kTears};
  }
  const double cx = 30, cy = 33 - bounce, r = 20;
  Emoji(f, e, cx, cy, r, t);
  if (landlord) {  // a brown gentleman's cap with a gold coin
    RoundRect(cr, cx - 12, cy - r - 9, 24, 14, 3);
    SetVertical(cr, cy - r - 9, cy - r + 5, Hex(0x8A5A2A), Hex(0x5A3410));
    cairo_fill(cr);
    // The brim is painted after the crown to cover its lower edge. At the top of a hop the crown
    // still starts 1.5 pixels inside the frame.
    Ellipse(cr, cx, cy - r + 5, 19, 3.5);
    SetSource(cr, Hex(0x4A2A0A));
    cairo_fill(cr);
    cairo_arc(cr, cx, cy - r - 2, 4, 0, 2 * M_PI);
    SetVertical(cr, cy - r - 6, cy - r + 2, Hex(0xFFE27A), Hex(0xD99A10));
    cairo_fill(cr);
  } else {  // a straw hat
    Ellipse(cr, cx, cy - r + 6, 25, 5.5);
    SetVertical(cr, cy - r, cy - r + 12, Hex(0xF4D57A), Hex(0xC99A3A));
    cairo_fill(cr);
    // The upper half of a circle; the fill closes it along the straight lower edge, which rests on
    // the brim. The ribbon comes last, over the foot of the crown.
    cairo_arc(cr, cx, cy - r + 5, 12, M_PI, 2 * M_PI);
    SetVertical(cr, cy - r - 7, cy - r + 5, Hex(0xF8E08A), Hex(0xD8A848));
    cairo_fill(cr);
    cairo_rectangle(cr, cx - 12, cy - r + 1, 24, 3);
    SetSource(cr, Hex(0xC0392B));
    cairo_fill(cr);
  }
  // Frame 1 of the still role faces carries the role badge.
  if (f.count == 2 && f.index == 1) {
    // The badge has a fixed place and is drawn last, over the face. Its text width of 14 fits
    // within the 17-pixel disc.
    cairo_arc(cr, 47, 47, 8.5, 0, 2 * M_PI);
    SetSource(cr, landlord ? Hex(0xC02020) : Hex(0x2F9E44));
    cairo_fill_preserve(cr);
    SetSource(cr, Hex(0xFFFFFF));
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    TextStyle s;
    s.font = Font::Cjk;
    s.size = 11;
    s.bold = 0.5;
    DrawText(f, landlord ? "地" : "农", 47, 47, 14, s);
  }
}

// Draws either a round avatar or a standing figure. The two branches set up the background or the
// body and choose headR and headY; the head is then drawn by the same code for both. id must not
// be negative, as it indexes the colour tables.
void PaintPerson(Frame& f, int id, bool fullBody) {
  static const uint32_t skins[8] = {0xF2C9A0, 0xE8B890, 0xF0C49A, 0xD9A070,
                                    0xC88A5A, 0xF6D2B0, 0xEEC09A, 0xE0AA80};
  static const uint32_t hairs[8] = {0x3A2A1A, 0x1A1A1A, 0x2A1A0A, 0x4A2A10,
                                    0x1A1410, 0x2A1A10, 0x6A3A1A, 0x1A1A1A};
  static const uint32_t shirts[8] = {0x7A8A9A, 0x2F6FB0, 0xC0392B, 0x2F9E44,
                                     0xE07A20, 0xD04A8A, 0x8A4AC0, 0x20A0A0};
  // Ids 5 to 7 get the long hair and, as a full figure, a flared dress instead of the straight
  // top.
  const bool female = id >= 5;
  cairo_t* cr = f.cr;
  const Rgba skin = Hex(skins[id % 8]), hair = Hex(hairs[id % 8]), shirt = Hex(shirts[id % 8]);
  double cx = f.w / 2.0, headR, headY;
  if (!fullBody) {
    cairo_arc(cr, cx, f.h / 2.0, f.w / 2.0 - 0.5, 0, 2 * M_PI);
    SetVertical(cr, 0, f.h, Mix(shirt, Hex(0xFFFFFF), 0.6), Mix(shirt, Hex(0xFFFFFF), 0.3));
    cairo_fill(cr);
    cairo_save(cr);
    cairo_arc(cr, cx, f.h / 2.0, f.w / 2.0 - 0.5, 0, 2 * M_PI);
    // The clip stays active until the restore at the very end. The shoulders reach below the
    // frame, and the clip trims them, and whatever follows, to the round background.
    cairo_clip(cr);
    headR = f.w * 0.2;
    headY = f.h * 0.42;
    Ellipse(cr, cx, f.h * 1.02, f.w * 0.42, f.h * 0.32);  // shoulders
    SetSource(cr, shirt);
    cairo_fill(cr);
  } else {
    // Heights follow the frame, but widths are fixed pixels from the centre. The arms reach 46 to
    // each side, so the figure needs a frame at least 92 wide.
    headR = f.w * 0.16;
    headY = f.h * 0.14;
    // Legs, body and arms.
    cairo_rectangle(cr, cx - 22, f.h * 0.56, 18, f.h * 0.38);
    cairo_rectangle(cr, cx + 4, f.h * 0.56, 18, f.h * 0.38);
    SetSource(cr, Hex(0x2A3A5A));
    cairo_fill(cr);
    RoundRect(cr, cx - 30, f.h * 0.92, 26, 12, 5);
    RoundRect(cr, cx + 4, f.h * 0.92, 26, 12, 5);
    SetSource(cr, Hex(0x2A2020));
    cairo_fill(cr);
    if (female) {
      // The dress and the straight top are painted after the legs and reach below 0.56 of the
      // height, where the legs begin, so no gap shows between them.
      cairo_move_to(cr, cx - 26, f.h * 0.28);
      cairo_line_to(cr, cx + 26, f.h * 0.28);
      cairo_line_to(cr, cx + 40, f.h * 0.66);
      cairo_line_to(cr, cx - 40, f.h * 0.66);
      cairo_close_path(cr);
    } else {
      RoundRect(cr, cx - 30, f.h * 0.26, 60, f.h * 0.33, 12);
    }
    SetSource(cr, shirt);
    cairo_fill(cr);
    for (int side = -1; side <= 1; side += 2) {
      RoundRect(cr, cx + side * 38 - 8, f.h * 0.28, 16, f.h * 0.3, 8);
      // The sleeves are slightly darker than the shirt so that the arms stand out from the body.
      SetSource(cr, Mix(shirt, Hex(0x000000), 0.15));
      cairo_fill(cr);
      cairo_arc(cr, cx + side * 38, f.h * 0.6, 7, 0, 2 * M_PI);
      SetSource(cr, skin);
      cairo_fill(cr);
    }
    // The neck begins inside the head's circle, and the head painted later hides its upper end.
    cairo_rectangle(cr, cx - 6, headY + headR * 0.8, 12, 14);
    SetSource(cr, skin);
    cairo_fill(cr);
  }
  if (female) {  // long hair behind the head, falling on both sides of the face
    // This must come before the face: the strands reach inwards to 0.55 of the head radius, and
    // the face covers that part.
    cairo_arc(cr, cx, headY, headR * 1.15, 0, 2 * M_PI);
    RoundRect(cr, cx - headR * 1.15, headY, headR * 0.6, headR * 1.7, headR * 0.3);
    RoundRect(cr, cx + headR * 0.55, headY, headR * 0.6, headR * 1.7, headR * 0.3);
    SetSource(cr, hair);
    cairo_fill(cr);
  }
  cairo_arc(cr, cx, headY, headR, 0, 2 * M_PI);
  SetSource(cr, skin);
  cairo_fill(cr);
  cairo_save(cr);
  // The hair is the top of a slightly larger circle, cut off by a straight line. Even ids start at
  // 0.95 pi, which makes that line level. Odd ids start at 1.0 pi, which tilts it and gives a side
  // parting.
  cairo_arc(cr, cx, headY, headR * 1.08, M_PI * (id % 2 ? 1.0 : 0.95), M_PI * 2.05);
  cairo_close_path(cr);
  SetSource(cr, hair);
  cairo_fill(cr);
  cairo_restore(cr);
  for (int side = -1; side <= 1; side += 2) {
    // The eyes must follow the hair: for even ids its edge reaches about 0.17 headR below the
    // centre, past the eyes' centres at 0.15. The minimum of 0.8 keeps them visible when headR is
    // under 8.
    cairo_arc(cr, cx + side * headR * 0.38, headY + headR * 0.15, std::max(0.8, headR * 0.1), 0,
              2 * M_PI);
    SetSource(cr, Hex(0x2A1A10));
    cairo_fill(cr);
  }
  cairo_arc(cr, cx, headY + headR * 0.35, headR * 0.35, M_PI * 0.25, M_PI * 0.75);
  SetSource(cr, Hex(0x8A3A2A));
  cairo_set_line_width(cr, std::max(0.8, headR * 0.08));
  cairo_stroke(cr);
  // Only the avatar branch leaves a save open. An unmatched restore for the full figure would put
  // the cairo context into an error state and stop further drawing.
  if (!fullBody) cairo_restore(cr);
}

}  // namespace skin
