// Card faces, backs, the counter's mini cards and rank chips. Frame order of a face strip:
// suit * 13 + face (face 0 is "2", 8 is "10", 9 J, 10 Q, 11 K, 12 A), then the small and the big
// joker. Suits: 0 diamonds, 1 clubs, 2 hearts, 3 spades.
#include <algorithm>
#include <cmath>

#include "tools/skingen/paint/painters.h"

namespace skin {
namespace {

const Rgba kRedInk = Hex(0xD0202E);
const Rgba kBlackInk = Hex(0x1B1B1F);

// Relies on the suit order: the even suits, 0 and 2, are diamonds and hearts.
Rgba SuitColor(int suit) {
  return suit % 2 == 0 ? kRedInk : kBlackInk;
}

// The face must be 0 to 12, as there is no range check; jokers are dealt with before the callers
// get here.
const char* RankText(int face) {
  static const char* ranks[13] = {"2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K", "A"};
  return ranks[face];
}

// A suit symbol of height s centred on (x, y), upside down when flip.
void Suit(cairo_t* cr, int suit, double x, double y, double s, bool flip, Rgba color) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  // Turns about the symbol's own centre, so a flipped pip keeps its place.
  if (flip) cairo_rotate(cr, M_PI);
  // The paths below run from -1 to 1 vertically, so s = 10 scales by 5 and gives a height of 10.
  cairo_scale(cr, s / 2, s / 2);  // unit box -1..1
  cairo_new_path(cr);
  switch (suit) {
    case 0:  // diamond
      cairo_move_to(cr, 0, -1);
      cairo_curve_to(cr, 0.25, -0.55, 0.5, -0.25, 0.78, 0);
      cairo_curve_to(cr, 0.5, 0.25, 0.25, 0.55, 0, 1);
      cairo_curve_to(cr, -0.25, 0.55, -0.5, 0.25, -0.78, 0);
      cairo_curve_to(cr, -0.5, -0.25, -0.25, -0.55, 0, -1);
      break;
    case 1:  // club: three lobes and a stem
      cairo_arc(cr, 0, -0.48, 0.42, 0, 2 * M_PI);
      // Starts each lobe afresh; otherwise cairo would join the end of one circle to the start of
      // the next with a line.
      cairo_new_sub_path(cr);
      cairo_arc(cr, -0.5, 0.15, 0.42, 0, 2 * M_PI);
      cairo_new_sub_path(cr);
      cairo_arc(cr, 0.5, 0.15, 0.42, 0, 2 * M_PI);
      cairo_new_sub_path(cr);
      cairo_move_to(cr, -0.12, -0.1);
      cairo_curve_to(cr, -0.1, 0.5, -0.25, 0.85, -0.45, 1);
      cairo_line_to(cr, 0.45, 1);
      cairo_curve_to(cr, 0.25, 0.85, 0.1, 0.5, 0.12, -0.1);
      cairo_close_path(cr);
      break;
    case 2:  // heart
      cairo_move_to(cr, 0, 1);
      cairo_curve_to(cr, -0.35, 0.6, -0.95, 0.2, -0.95, -0.35);
      cairo_curve_to(cr, -0.95, -0.8, -0.55, -1.0, -0.3, -0.95);
      cairo_curve_to(cr, -0.12, -0.9, -0.02, -0.75, 0, -0.6);
      cairo_curve_to(cr, 0.02, -0.75, 0.12, -0.9, 0.3, -0.95);
      cairo_curve_to(cr, 0.55, -1.0, 0.95, -0.8, 0.95, -0.35);
      cairo_curve_to(cr, 0.95, 0.2, 0.35, 0.6, 0, 1);
      break;
    default:  // spade
      cairo_move_to(cr, 0, -1);
      cairo_curve_to(cr, -0.3, -0.6, -0.92, -0.25, -0.92, 0.2);
      cairo_curve_to(cr, -0.92, 0.6, -0.5, 0.75, -0.12, 0.45);
      cairo_curve_to(cr, -0.15, 0.7, -0.25, 0.9, -0.45, 1);
      cairo_line_to(cr, 0.45, 1);
      cairo_curve_to(cr, 0.25, 0.9, 0.15, 0.7, 0.12, 0.45);
      cairo_curve_to(cr, 0.5, 0.75, 0.92, 0.6, 0.92, 0.2);
      cairo_curve_to(cr, 0.92, -0.25, 0.3, -0.6, 0, -1);
      break;
  }
  SetSource(cr, color);
  cairo_fill(cr);
  cairo_restore(cr);
}

// Measurements in pixels for one card size. In each row of LayoutFor the inset is larger than the
// 1.5 margin plus the column, which keeps the pips and the court panel off the corner index.
struct CardLayout {
  double column;  // corner index column width
  double cap;     // rank cap height
  double suit;    // index suit height
  double inset;   // of pips and the court panel
  double radius;
};

// Picks by card width in steps: 71 still gets the second row and 72 the third. Wider cards than 82
// share the last row, so a larger size would need a row of its own.
CardLayout LayoutFor(int w) {
  if (w <= 50) return {11, 11, 8, 13.5, 4};
  if (w <= 71) return {13.5, 13, 10, 17, 5.3};
  if (w <= 82) return {16.5, 15, 12, 20.5, 6.2};
  return {19, 18, 14, 23.5, 7.4};
}

// The blank card under faces, backs and mini cards. The half-pixel offset puts the 1 px outline on
// whole pixels, which keeps it sharp.
void Body(Frame& f, double radius) {
  cairo_t* cr = f.cr;
  RoundRect(cr, 0.5, 0.5, f.w - 1, f.h - 1, radius);
  SetVertical(cr, 0, f.h, Hex(0xFFFFFF), Hex(0xF2F2EE));
  cairo_fill_preserve(cr);
  SetSource(cr, Hex(0x8A8F98));
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}

// The rank and the small suit in the top-left column; drawn again turned 180 degrees.
void CornerIndex(Frame& f, const CardLayout& L, const std::string& rank, int suit, Rgba color) {
  cairo_t* cr = f.cr;
  for (int turn = 0; turn < 2; ++turn) {
    cairo_save(cr);
    // Moving the origin to the far corner and turning by pi maps (x, y) to (w - x, h - y), so the
    // same drawing code lands in the bottom-right corner upside down.
    if (turn == 1) {
      cairo_translate(cr, f.w, f.h);
      cairo_rotate(cr, M_PI);
    }
    const double cx = 1.5 + L.column / 2;
    TextStyle t;
    t.font = Font::Condensed;
    // A cap of 13 gives a size of 17.94, whose capitals are about 13.1 high.
    t.size = L.cap * 1.38;  // the cap height of DejaVu is about 0.73 em
    t.top = t.bottom = color;
    DrawText(f, rank, cx, 2.5 + L.cap / 2, L.column, t);
    // The suit hangs 2 px below the rank: for a cap of 13 and a suit of 10 its centre is at 2.5 +
    // 13 + 2 + 5 = 22.5.
    Suit(cr, suit, cx, 2.5 + L.cap + 2 + L.suit / 2, L.suit, false, color);
    cairo_restore(cr);
  }
}

void Pips(Frame& f, const CardLayout& L, int face, int suit) {
  // Row `face` lists face + 2 pips as fractions across and down the pip area. The unused slots of
  // a row are zero and are never read, because the loop stops at count. Only faces 0 to 8 have a
  // row.
  static const double kPips[9][10][2] = {
      {{0.5, 0}, {0.5, 1}},
      {{0.5, 0}, {0.5, 0.5}, {0.5, 1}},
      {{0, 0}, {1, 0}, {0, 1}, {1, 1}},
      {{0, 0}, {1, 0}, {0.5, 0.5}, {0, 1}, {1, 1}},
      {{0, 0}, {1, 0}, {0, 0.5}, {1, 0.5}, {0, 1}, {1, 1}},
      {{0, 0}, {1, 0}, {0.5, 0.25}, {0, 0.5}, {1, 0.5}, {0, 1}, {1, 1}},
      {{0, 0}, {1, 0}, {0.5, 0.25}, {0, 0.5}, {1, 0.5}, {0.5, 0.75}, {0, 1}, {1, 1}},
      {{0, 0},
       {1, 0},
       {0, 1 / 3.0},
       {1, 1 / 3.0},
       {0.5, 0.5},
       {0, 2 / 3.0},
       {1, 2 / 3.0},
       {0, 1},
       {1, 1}},
      {{0, 0},
       {1, 0},
       {0.5, 1 / 6.0},
       {0, 1 / 3.0},
       {1, 1 / 3.0},
       {0, 2 / 3.0},
       {1, 2 / 3.0},
       {0.5, 5 / 6.0},
       {0, 1},
       {1, 1}}};
  const int count = face + 2;
  const double pip = f.h * 0.13;
  // Pip centres stay about half a pip inside the area, so the symbols themselves end near the
  // inset. Vertically the inset is reduced to three quarters.
  const double x0 = L.inset + pip * 0.45, x1 = f.w - L.inset - pip * 0.45;
  const double y0 = L.inset * 0.75 + pip / 2, y1 = f.h - L.inset * 0.75 - pip / 2;
  for (int i = 0; i < count; ++i) {
    const double px = x0 + (x1 - x0) * kPips[face][i][0];
    const double py = y0 + (y1 - y0) * kPips[face][i][1];
    // Pips below the middle are turned upside down as on real cards; one exactly at 0.5 stays
    // upright.
    Suit(f.cr, suit, px, py, pip, kPips[face][i][1] > 0.5, SuitColor(suit));
  }
}

// Draws J, Q and K, faces 9 to 11. Going down the gold panel, the headwear takes 0.12 to 0.28 of
// its height, the letter is centred at 0.5 and the suit spans 0.7 to 0.9.
void Court(Frame& f, const CardLayout& L, int face, int suit) {
  cairo_t* cr = f.cr;
  const Rgba color = SuitColor(suit);
  const double x = L.inset, y = L.inset * 0.7, w = f.w - 2 * L.inset, h = f.h - 1.4 * L.inset;
  RoundRect(cr, x, y, w, h, 2);
  SetVertical(cr, y, y + h, Hex(0xFFF1B8), Hex(0xE9B949));
  cairo_fill_preserve(cr);
  SetSource(cr, color);
  cairo_set_line_width(cr, std::max(1.0, f.w / 60.0));
  cairo_stroke(cr);
  // Headwear above the letter: a crown (K), a tiara (Q) or a cap (J).
  const double cx = x + w / 2, top = y + h * 0.12, hw = w * 0.3, hh = h * 0.16;
  cairo_new_path(cr);
  // Each branch only builds a closed path; the fill after them is shared. The crown has three
  // points, the middle one slightly higher, and the final branch is left for face 9.
  if (face == 11) {
    cairo_move_to(cr, cx - hw, top + hh);
    cairo_line_to(cr, cx - hw, top);
    cairo_line_to(cr, cx - hw / 2, top + hh * 0.55);
    cairo_line_to(cr, cx, top - hh * 0.1);
    cairo_line_to(cr, cx + hw / 2, top + hh * 0.55);
    cairo_line_to(cr, cx + hw, top);
    cairo_line_to(cr, cx + hw, top + hh);
    cairo_close_path(cr);
  } else if (face == 10) {
    cairo_move_to(cr, cx - hw, top + hh);
    cairo_curve_to(cr, cx - hw, top + hh * 0.2, cx - hw * 0.3, top, cx, top);
    cairo_curve_to(cr, cx + hw * 0.3, top, cx + hw, top + hh * 0.2, cx + hw, top + hh);
    cairo_close_path(cr);
  } else {
    cairo_move_to(cr, cx - hw, top + hh);
    cairo_curve_to(cr, cx - hw, top, cx + hw * 0.6, top - hh * 0.2, cx + hw * 1.1, top + hh * 0.6);
    cairo_line_to(cr, cx + hw, top + hh);
    cairo_close_path(cr);
  }
  SetSource(cr, color);
  cairo_fill(cr);
  TextStyle t;
  t.font = Font::Serif;
  t.size = h * 0.42;
  t.top = t.bottom = color;
  DrawText(f, RankText(face), cx, y + h * 0.5, w * 0.8, t);
  Suit(cr, suit, cx, y + h * 0.8, h * 0.2, false, color);
}

void Star(cairo_t* cr, double cx, double cy, double r) {
  cairo_new_path(cr);
  for (int i = 0; i < 10; ++i) {
    const double a = -M_PI / 2 + i * M_PI / 5;
    const double rr = i % 2 == 0 ? r : r * 0.45;
    if (i == 0)
      cairo_move_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
    else
      cairo_line_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
  }
  cairo_close_path(cr);
}

void Joker(Frame& f, const CardLayout& L, bool big) {
  cairo_t* cr = f.cr;
  const Rgba color = big ? kRedInk : kBlackInk;
  // The same half turn as in CornerIndex, but with two stacked characters in place of the rank and
  // suit.
  for (int turn = 0; turn < 2; ++turn) {
    cairo_save(cr);
    if (turn == 1) {
      cairo_translate(cr, f.w, f.h);
      cairo_rotate(cr, M_PI);
    }
    TextStyle t;
    t.font = Font::Cjk;
    // Sized from the index column: a column of 13.5 gives about 14.2, with the two characters
    // centred near 9.6 and 24.5.
    t.size = L.column * 1.05;
    t.bold = t.size * 0.08;
    t.top = t.bottom = color;
    const double cx = 1.5 + L.column / 2;
    DrawText(f, big ? "大" : "小", cx, 2.5 + t.size * 0.5, L.column, t);
    DrawText(f, "王", cx, 2.5 + t.size * 1.55, L.column, t);
    cairo_restore(cr);
  }
  const double cx = f.w / 2.0, cy = f.h * 0.46, r = f.w * 0.25;
  // The path survives the choice of gradient below and is used twice, for the fill and for the
  // outline.
  Star(cr, cx, cy, r);
  if (big)
    SetVertical(cr, cy - r, cy + r, Hex(0xFFE27A), Hex(0xE09A10));
  else
    SetVertical(cr, cy - r, cy + r, Hex(0xF4F6F8), Hex(0x8A929C));
  cairo_fill_preserve(cr);
  SetSource(cr, color);
  cairo_set_line_width(cr, std::max(0.8, f.w / 70.0));
  cairo_stroke(cr);
  // The word keeps clear of both index columns, the turned one reaching up beside it.
  TextStyle t;
  t.font = Font::Sans;
  t.size = f.w * 0.16;
  t.top = t.bottom = color;
  // Margin, index column and a gap: on a card 71 wide that is 16.5 on each side, leaving 38 for
  // the word.
  const double column = 1.5 + L.column + 1.5;
  DrawText(f, "JOKER", cx, f.h * 0.78, f.w - 2 * column, t);
}

}  // namespace

// Card 34 is suit 2, face 8, the ten of hearts. Numbers 52 and 53 are the small and the big joker
// and must be caught first, since 52 / 13 = 4 is not a suit. The corner index is drawn for suited
// cards only; Joker draws its own corners.
void PaintCardFace(Frame& f, int card) {
  const CardLayout L = LayoutFor(f.w);
  Body(f, L.radius);
  if (card >= 52) {
    Joker(f, L, card == 53);
    return;
  }
  const int suit = card / 13, face = card % 13;
  CornerIndex(f, L, RankText(face), suit, SuitColor(suit));
  if (face <= 8) {
    Pips(f, L, face, suit);
  } else if (face <= 11) {
    Court(f, L, face, suit);
  } else {
    // The ace has one large symbol in the centre, and the ace of spades a larger one still.
    Suit(f.cr, suit, f.w / 2.0, f.h / 2.0, f.h * (suit == 3 ? 0.42 : 0.32), false, SuitColor(suit));
  }
}

void PaintCardBack(Frame& f) {
  cairo_t* cr = f.cr;
  const CardLayout L = LayoutFor(f.w);
  Body(f, L.radius);
  // The width of the white border: about 3.9 on a card 71 wide, and at least 2.5 on small ones.
  const double e = std::max(2.5, f.w / 18.0);
  RoundRect(cr, e, e, f.w - 2 * e, f.h - 2 * e, L.radius * 0.6);
  SetSource(cr, Hex(0x9E1B2A));
  // The preserved path becomes the clip, which keeps the lattice inside the red field.
  cairo_fill_preserve(cr);
  cairo_save(cr);
  cairo_clip(cr);
  SetSource(cr, Hex(0xC23A4C));
  cairo_set_line_width(cr, std::max(0.8, f.w / 60.0));
  const double step = f.w / 8.0;
  // Each step adds one line going down to the right and one down to the left. Starting a full
  // height before the left edge and ending a full height past the right one lets the slanted lines
  // reach both bottom corners.
  for (double d = -f.h; d < f.w + f.h; d += step) {
    cairo_move_to(cr, d, 0);
    cairo_line_to(cr, d + f.h, f.h);
    cairo_move_to(cr, d, 0);
    cairo_line_to(cr, d - f.h, f.h);
  }
  cairo_stroke(cr);
  cairo_restore(cr);
  // The gold medallion sits on top of the lattice, and its character is sized from the radius.
  const double r = f.w * 0.24;
  cairo_arc(cr, f.w / 2.0, f.h / 2.0, r, 0, 2 * M_PI);
  SetVertical(cr, f.h / 2.0 - r, f.h / 2.0 + r, Hex(0xFFE27A), Hex(0xC98A10));
  cairo_fill_preserve(cr);
  SetSource(cr, Hex(0x6A3A00));
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  TextStyle t;
  t.font = Font::Cjk;
  t.size = r * 1.3;
  t.bold = t.size * 0.05;
  t.top = t.bottom = Hex(0x9E1B2A);
  DrawText(f, "斗", f.w / 2.0, f.h / 2.0, r * 1.5, t);
}

// Takes the same card numbers as PaintCardFace. The heights and text sizes are fixed and not
// scaled to the frame: the suit, centred at 23.5 and 10 high, reaches down to 28.5, so a lower
// frame would cut it off.
void PaintMiniCard(Frame& f, int card) {
  Body(f, 3);
  TextStyle t;
  if (card >= 52) {
    t.font = Font::Cjk;
    t.size = 11;
    t.bold = 0.6;
    t.top = t.bottom = card == 53 ? kRedInk : kBlackInk;
    DrawText(f, card == 53 ? "大" : "小", f.w / 2.0, 9, f.w - 4, t);
    DrawText(f, "王", f.w / 2.0, 22, f.w - 4, t);
    return;
  }
  const int suit = card / 13, face = card % 13;
  t.font = Font::Condensed;
  t.size = 15;
  t.top = t.bottom = SuitColor(suit);
  DrawText(f, RankText(face), f.w / 2.0, 10, f.w - 4, t);
  Suit(f.cr, suit, f.w / 2.0, 23.5, 10, false, SuitColor(suit));
}

// Counts ranks and not cards: 0 to 12 are the faces of RankText, 13 is the small joker and 14 the
// big one. With no suit to show, the ranks are black and only the big joker is red.
void PaintCardRank(Frame& f, int value) {
  cairo_t* cr = f.cr;
  RoundRect(cr, 0.5, 0.5, f.w - 1, f.h - 1, 3);
  SetSource(cr, Hex(0xFFFFFF));
  cairo_fill_preserve(cr);
  SetSource(cr, Hex(0x8A8F98));
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  TextStyle t;
  t.top = t.bottom = kBlackInk;
  if (value >= 13) {
    t.font = Font::Cjk;
    t.size = 12;
    t.bold = 0.6;
    if (value == 14) t.top = t.bottom = kRedInk;
    DrawText(f, value == 14 ? "大" : "小", f.w / 2.0, f.h / 2.0, f.w - 3, t);
    return;
  }
  t.font = Font::Condensed;
  t.size = 13;
  DrawText(f, RankText(value), f.w / 2.0, f.h / 2.0, f.w - 3, t);
}

}  // namespace skin
