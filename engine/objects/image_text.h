// The layout of glyph texts: a table of glyph pictures keyed by GBK character, the width a text
// takes, where each glyph is drawn, where the canvas goes for the alignment flags, and the
// steps of a number counting towards a target. The widgets copy the placed glyphs onto their
// canvas.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "engine/graphics/image.h"

namespace engine {

// Glyph-text flags.
inline constexpr uint32_t kGlyphLeftAligned = 0x1;
inline constexpr uint32_t kGlyphRightAligned = 0x4;
inline constexpr uint32_t kGlyphShowSuffix = 0x8;
inline constexpr uint32_t kGlyphProportional = 0x10;
// Where DrawGlyphs' x is: the start (0x1), the centre (0x2), otherwise the end.
inline constexpr uint32_t kGlyphDrawFromStart = 0x1;
inline constexpr uint32_t kGlyphDrawCentred = 0x2;

// A glyph: the picture's frame, its advance in `width` and the frame's height in `height`.
using GlyphRecord = ImageRef;

// The key of the first character of a text: a one-byte character c is c, a two-byte character
// (a byte above 0x80 and the next) is lead * 256 + trail. A lead byte at the end of the text
// counts as a one-byte character.
uint32_t GlyphKey(const char* character);

struct PlacedGlyph {
  const GlyphRecord* glyph = nullptr;
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
};

class GlyphLayout {
 public:
  void Configure(int32_t glyphWidth, int32_t glyphHeight, uint32_t flags);
  void SetSpacing(int32_t spacing) { spacing_ = spacing; }
  void SetFlags(uint32_t flags) { flags_ = flags; }
  uint32_t Flags() const { return flags_; }
  int32_t GlyphWidth() const { return width_; }
  int32_t GlyphHeight() const { return height_; }

  // Stores a copy of record under the key of `character`, replacing one that is there.
  void AddGlyph(const char* character, const GlyphRecord& record);
  // One glyph per character from a strip of frameCount frames whose frame 0 is `strip`: a
  // one-byte character gets half the frame width as its advance unless proportional.
  void AddStrip(const char* characters, const ImageRef& strip, int32_t frameCount);
  const GlyphRecord* Find(uint32_t key) const;
  size_t Count() const { return glyphs_.size(); }

  // The width the text takes (its canvas width).
  int32_t MeasureWidth(const char* text) const;
  // The glyphs of text drawn at (x, y) under drawFlags, in text order; characters without a
  // glyph take their space and are not listed.
  std::vector<PlacedGlyph> Place(double x, double y, const char* text, uint32_t drawFlags) const;
  // The canvas's centre x for the widget's x and the canvas's width.
  double AlignedX(double widgetX, double canvasWidth) const;

 private:
  std::map<uint32_t, GlyphRecord> glyphs_;
  uint32_t flags_ = 0;
  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t spacing_ = 0;
};

// One step of a number counting to target: the target itself when within the step (the count
// is then over), else one step towards it. A step of 0 counts by 1; a negative one by its size.
struct CountStepResult {
  int32_t number = 0;
  bool done = false;
};
CountStepResult CountStep(int32_t number, int32_t target, int32_t step);

}  // namespace engine
