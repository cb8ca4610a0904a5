// Glyph texts (ImageText, NumberText) and their layout: a table of glyph pictures keyed by GBK
// character, the width a text takes, where each glyph is drawn, where the canvas goes for the
// alignment flags, and the steps of a number counting towards a target. The widgets copy the placed
// glyphs onto their canvas.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/graphics/image.h"
#include "engine/objects/control_base.h"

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

class TextEntity;

// ImageText: a line of text drawn with glyph pictures on a canvas that is aligned on the
// widget's own position (left edge, right edge or centre on x; centred on y).
class ImageText : public ControlBase {
 public:
  void MoveBy(double dx, double dy) override;

  virtual void Create(int32_t glyphWidth, int32_t glyphHeight, uint32_t flags);
  virtual void AddGlyph(const char* character, const GlyphRecord* record);
  // One glyph per character from the frames of a picture, in order; nothing for a missing one.
  virtual void AddGlyphs(const char* characters, const char* imageName);
  virtual void SetText(const char* text);
  virtual void DrawGlyphs(TextEntity* target, double x, double y, const char* text,
                          uint32_t drawFlags);
  virtual void Align();
  virtual void SetSpacing(int32_t spacing) { layout_.SetSpacing(spacing); }

  TextEntity* GetCanvas() const { return canvas_; }

 protected:
  GlyphLayout layout_;
  TextEntity* canvas_ = nullptr;
};

// NumberText: an integer, optionally followed by a suffix, drawn from a strip of the ten digits;
// it can count towards a target one step per interval.
class NumberText : public ImageText {
 public:
  virtual void CreateDigits(const char* imageName, uint32_t flags);
  virtual int32_t GetNumber() const { return number_; }
  virtual void SetNumber(int32_t n);
  // Shown from the next redraw on.
  virtual void SetSuffix(const char* text);
  virtual void ClearSuffix();
  virtual void AddNumber(int32_t d);
  virtual void Redraw();
  // Starts a timed action of this widget that counts to target by |step| (1 for 0) every
  // interval ms (the shortest action interval for 0); done (may be null) is its completion
  // event. Like any action it joins the current group and goes with the widget.
  virtual void CountTo(int32_t target, int32_t step, uint32_t interval, const EngineEvent* done);
  // Cancels every pending action of the widget; the number stays where the counting left it.
  virtual void StopCounting();

 private:
  // The counting action's step.
  static int CountStepAction(Entity* object, uint8_t* params, GameCore* core, uint32_t elapsed);

  int32_t number_ = 0;
  std::string suffix_;
};

}  // namespace engine
