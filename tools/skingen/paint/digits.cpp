// Digit strips, glyph strips and labels.
#include <cmath>

#include "platform/text.h"
#include "tools/skingen/paint/painters.h"

namespace skin {

TextStyle GlyphTextStyle(int style, double height) {
  TextStyle t;
  t.font = Font::Sans;
  t.outline = height * 0.08;
  switch (style) {
    case kGold:
    case kMatchGold:
      t.top = Hex(0xFFF29E);
      t.bottom = Hex(0xF5A81A);
      t.outlineColor = Hex(0x4A2A00);
      break;
    case kSilver:
      t.top = Hex(0xFFFFFF);
      t.bottom = Hex(0xC8D0D8);
      t.outlineColor = Hex(0x2A3440);
      break;
    case kGreenGold:
      t.top = Hex(0xF0F8B0);
      t.bottom = Hex(0xA8D040);
      t.outlineColor = Hex(0x1E3A0A);
      break;
    case kSilverBlue:
      t.top = Hex(0xEAF4FF);
      t.bottom = Hex(0x7FA8D8);
      t.outlineColor = Hex(0x102040);
      break;
    case kCount:
      t.top = t.bottom = Hex(0xFFFFFF);
      t.outlineColor = Hex(0x101010);
      t.outline = height * 0.12;
      break;
    case kLabel:
      // Small text: a drop shadow instead of an outline keeps the strokes open at 1x.
      t.top = Hex(0xFFF4C8);
      t.bottom = Hex(0xF5CC60);
      t.outline = 0;
      t.bold = 0.3;
      t.shadowDx = t.shadowDy = 1;
      t.shadow = Hex(0x1A1000, 0.85);
      break;
    default:  // white
      t.top = t.bottom = Hex(0xFFFFFF);
      t.outlineColor = Hex(0x202020);
      break;
  }
  return t;
}

namespace {

bool IsWide(const std::string& glyph) {
  return !glyph.empty() && plat::IsGbkLeadByte(static_cast<unsigned char>(glyph[0]));
}

void ClockTile(Frame& f, const std::string& glyph) {
  cairo_t* cr = f.cr;
  RoundRect(cr, 0.5, 0.5, f.w - 1, f.h - 1, f.w * 0.18);
  SetVertical(cr, 0, f.h, Hex(0x3A3F46), Hex(0x14161A));
  cairo_fill_preserve(cr);
  SetSource(cr, Hex(0xE8B93A));
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  TextStyle t;
  t.font = Font::Sans;
  t.size = f.h * 0.82;
  t.top = Hex(0xFFFFFF);
  t.bottom = Hex(0xDDE2E8);
  DrawText(f, glyph, f.w / 2.0, f.h / 2.0, f.w - 3, t);
  cairo_rectangle(cr, 1, std::floor(f.h / 2.0), f.w - 2, 1);
  SetSource(cr, Hex(0x000000, 0.85));
  cairo_fill(cr);
}

}  // namespace

void PaintGlyphs(Frame& f, const Item& item) {
  const std::string glyph = f.count == 1 ? item.text : GlyphAt(item.text, f.index);
  if (item.variant == kClock) {
    ClockTile(f, glyph);
    return;
  }
  TextStyle t = GlyphTextStyle(item.variant, f.h);
  if (IsWide(glyph)) {
    t.font = Font::Cjk;
    t.size = f.h * 0.86;
    t.bold = t.size * 0.05;
  } else {
    t.font = Font::Sans;
    t.size = f.h * 1.05;
  }
  // A strip's glyphs may fill their cells; a word drawn whole keeps a margin on both sides.
  const double margin = f.count == 1 ? 1.5 : 0.25;
  DrawText(f, glyph, f.w / 2.0, f.h / 2.0, f.w - 2 * margin, t);
}

void PaintLabel(Frame& f, const Item& item) {
  TextStyle t = GlyphTextStyle(kLabel, f.h);
  t.font = Font::Cjk;
  t.size = f.h * 0.82;
  t.left = true;
  // One pixel clear on the left, and room on the right for the shadow.
  DrawText(f, item.text, 1, f.h / 2.0 - 0.5, f.w - 3, t);
}

}  // namespace skin
