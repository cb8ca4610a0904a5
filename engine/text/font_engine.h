// FontEngine: draws GBK text with the inline font tag markup into 32-bit canvases (blue, green,
// red, alpha), lays it out in lines with wrapping, margins, row and character spacing, measures
// it, and chooses a size and spacing that fit a short caption into a box. One engine serves
// every text entity: an entity installs its own FontState for a drawing and puts the previous
// one back afterwards.
//
// engine/text/ uses core/ and resources/ (engine folders: core -> resources -> text -> graphics -> objects -> sound -> host).
#pragma once

#include <cstdint>
#include <string>

#include "platform/font.h"
#include "platform/sync.h"

namespace engine {

inline constexpr int kGlyphLimit = 300;  // the largest size; at this size nothing is drawn

// The font and layout state, as text entities keep it (20 words).
struct FontState {
  char face[32] = {};       // GBK face name; empty: the default face
  uint32_t color = 0;       // 0x00BBGGRR; the top byte is carried along
  int32_t size = 0;         // cell height in pixels
  int32_t fullAdvance = 0;  // advance of a two-byte character, kept equal to size
  int32_t weight = 0;       // 400 normal, 700 bold
  int32_t pitch = 0;        // extra pixels before every character but a line's first; doubled
                            // before a two-byte character
  int32_t rowSpace = 0;     // extra pixels between lines
  int32_t leftMargin = 0;   // where every line after the first starts
  int32_t rightMargin = 0;  // pixels kept free at the right
  int32_t wrap = 0;         // 1: full lines continue below; 0: layout stops
  int32_t underline = 0;
  int32_t italic = 0;
  int32_t opacity = 0;  // 0..255
};
static_assert(sizeof(FontState) == 80, "a font state is twenty words");

struct TextPoint {
  int x = 0;
  int y = 0;
};

class FontEngine {
 public:
  FontEngine();
  ~FontEngine();
  FontEngine(const FontEngine&) = delete;
  FontEngine& operator=(const FontEngine&) = delete;

  // Resets the state: colour 0xFF7D327D, everything else zero, no font chosen yet.
  void Init();
  // One caller at a time draws through the engine.
  void Lock();
  void Unlock();

  void SetFont(int size, int weight, const char* face, int italic, int underline);
  // Also switches italic and underline off.
  void SetSize(int size);
  void SetColor(uint32_t color);
  void SetState(const FontState& state);
  void GetState(FontState& out) const;
  const FontState& Current() const { return current_; }

  // Draws text with its tags into a width x height canvas; y is the top of the first line.
  void DrawText(uint8_t* pixels, int width, int height, int x, int y, const char* text);
  // The height the text needs in a column of the given width; nothing is drawn.
  int MeasureText(int width, const char* text);
  // 1 when the tag content was recognised (and applied), 0 otherwise.
  int ParseTag(const char* content, int length);
  // Chooses size, pitch, row space and left margin in state so that text fits a W x H box,
  // shortening text when it has to; returns where to put the pen.
  TextPoint FitTextToBox(int boxWidth, int boxHeight, std::string& text, FontState& state,
                         int hMargin, int vMargin, int fixedSize);

  // The bottom of the last line of the last complete layout.
  int ResultBottom() const { return resultBottom_; }
  int HalfAdvance() const { return halfAdvance_; }
  plat::FontRenderer& Renderer() { return renderer_; }

 private:
  void Recompute();
  void DrawGlyph(const char* bytes, int count, int y);
  // Ends the line: a second, drawing pass over a measured line, or a new line.
  void LineEnd();
  bool ApplyAttribute(const std::string& key, const std::string& value, bool emptyValue);

  plat::FontRenderer renderer_;
  plat::Semaphore lock_{1, 1};
  bool fontMade_ = false;
  FontState current_;
  FontState startState_;
  FontState lineStartState_;
  int halfAdvance_ = 0;
  uint8_t blue_ = 0, green_ = 0, red_ = 0;

  // Registers of the running layout.
  uint8_t* pixels_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  int penX_ = 0;
  int lineTop_ = 0;
  int lineHeight_ = 0;
  int lineBottom_ = 0;
  size_t index_ = 0;
  size_t lineStartIndex_ = 0;
  int lineStartX_ = 0;
  bool drawPass_ = false;
  bool measure_ = false;
  int resultBottom_ = 0;
};

}  // namespace engine
