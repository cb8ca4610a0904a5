// Drawing one picture with Cairo: fonts opened from named files, a frame context per frame, text
// and shape helpers, and the conversion of Cairo's premultiplied pixels into straight BGRA.
#pragma once

#include <cairo.h>

#include <functional>
#include <string>
#include <string_view>

#include "tools/skingen/picture.h"
#include "tools/skingen/rng.h"

namespace skin {

enum class Font { Cjk, Condensed, Sans, Serif };

struct FontFiles {
  std::string cjk;        // WenQuanYi Zen Hei (a .ttc, face 0)
  std::string condensed;  // DejaVu Sans Condensed Bold
  std::string sans;       // DejaVu Sans Bold
  std::string serif;      // DejaVu Serif Bold
};

// The four faces; opened once, shared by every picture. Never falls back to another font.
class Fonts {
 public:
  Fonts();
  ~Fonts();
  Fonts(const Fonts&) = delete;
  Fonts& operator=(const Fonts&) = delete;
  // False with a message when a file is missing or holds another family.
  bool Open(const FontFiles& files, std::string* error);
  cairo_font_face_t* Face(Font font) const { return faces_[static_cast<int>(font)]; }

 private:
  void* library_ = nullptr;  // FT_Library
  void* ft_[4] = {};         // FT_Face
  cairo_font_face_t* faces_[4] = {};
};

struct Rgba {
  double r = 0, g = 0, b = 0, a = 1;
};
// 0xRRGGBB with an alpha in 0..1.
Rgba Hex(uint32_t rgb, double alpha = 1.0);
// a + (b - a) * t, alpha included.
Rgba Mix(Rgba a, Rgba b, double t);
Rgba WithAlpha(Rgba c, double alpha);

// What a painter draws one frame with.
struct Frame {
  cairo_t* cr;
  int w;
  int h;
  int index;  // frame number
  int count;  // frames in the picture
  const Fonts& fonts;
  Rng& rng;
};

using FramePainter = std::function<void(Frame&)>;

// Draws every frame into its own w x h surface and stacks them; the result has straight alpha
// and no pixel whose colour is exactly the engine's colour key (255, 0, 255).
Picture RenderPicture(int w, int h, int frames, const Fonts& fonts, Rng& rng,
                      const FramePainter& paint);

// Shapes and sources.
void RoundRect(cairo_t* cr, double x, double y, double w, double h, double r);
void SetSource(cairo_t* cr, Rgba c);
// A vertical gradient from top (at y0) to bottom (at y1) as the source.
void SetVertical(cairo_t* cr, double y0, double y1, Rgba top, Rgba bottom);

struct TextStyle {
  Font font = Font::Cjk;
  double size = 16;
  Rgba top = Hex(0xFFFFFF);     // fill at the top of the ink box
  Rgba bottom = Hex(0xFFFFFF);  // fill at the bottom
  double outline = 0;           // outline width in px (0: none)
  Rgba outlineColor = Hex(0x000000);
  double bold = 0;  // stroke added in the fill colour, in px, for a heavier stroke
  double shadowDx = 0, shadowDy = 0;
  Rgba shadow = Hex(0x000000, 0);  // alpha 0: no shadow
  bool left = false;               // left-aligned at x instead of centred on it
};

// Draws a line of GBK text with its ink box centred on (x, y) (or starting at x when left),
// squeezed horizontally to maxWidth when wider (maxWidth <= 0: no limit).
void DrawText(Frame& f, std::string_view gbk, double x, double y, double maxWidth,
              const TextStyle& style);
// Ink width and height of a text at a size.
void MeasureText(Frame& f, std::string_view gbk, const TextStyle& style, double* w, double* h);

}  // namespace skin
