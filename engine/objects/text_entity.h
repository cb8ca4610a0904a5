// TextEntity: an entity with a private 32-bit canvas (blue, green, red, alpha per pixel) shown
// through its image holder, on which text is drawn with the font engine and simple drawing
// operations compose a widget's face. Pixel operations only mark the image changed; callers
// refresh once after composing.
#pragma once

#include <cstdint>
#include <string>

#include "engine/graphics/image.h"
#include "engine/objects/entity.h"
#include "engine/text/font_engine.h"

namespace engine {

class TextEntity : public Entity {
 public:
  TextEntity() = default;
  ~TextEntity() override;

  int GetKind() const override { return 3; }
  ImageHolder* GetImageHolder() const override { return const_cast<ImageHolder*>(&holder_); }

  // Canvas.
  virtual void Create(int w, int h, uint32_t backColor, FontEngine* engine);
  virtual void ResizeCanvas(int w, int h);
  virtual void FitText(const char* text, int width);
  int GetCanvasWidth() const { return holder_.GetWidth(); }
  int GetCanvasHeight() const { return holder_.GetHeight(); }
  uint8_t* GetPixels() const { return image_ ? image_->pixels.get() : nullptr; }
  ImageRef* GetImageRef(ImageRef* out) const { return holder_.GetRef(out); }

  // Colours and pixels (colours are 0x00BBGGRR).
  static uint32_t ToArgb(uint32_t color, uint32_t key);
  virtual void Clear();
  // Clipped to the canvas.
  virtual void FillRect(int l, int t, int r, int b);
  virtual void SetPixel(int x, int y, uint32_t color);
  virtual void SetPixelAlpha(int x, int y, double a);
  // 0 outside the canvas.
  virtual uint32_t GetPixelColor(int x, int y) const;
  virtual uint32_t GetPixelAlpha(int x, int y) const;
  virtual void SetBackColor(uint32_t color) { backColor_ = color; }
  virtual uint32_t GetBackColor() const { return backColor_; }
  virtual uint32_t GetColorKey() const { return image_ ? image_->colorKey : kNoColor; }
  virtual void SetColorKey(uint32_t key);
  virtual void SetMatteColor(uint32_t color) { holder_.SetMatteColor(color); }
  virtual uint32_t GetMatteColor() const { return holder_.GetMatteColor(); }
  virtual void ApplyColorKey();
  virtual void Tint(uint32_t color, double amount);
  virtual void Darken();
  virtual void InvertRect(int x1, int y1, int x2, int y2);

  // Lines and frames in the text colour.
  virtual void DrawLine(int x1, int y1, int x2, int y2);
  virtual void DrawRect(int x1, int y1, int x2, int y2, bool filled);
  virtual void DrawDottedRect(int x1, int y1, int x2, int y2);
  virtual void DrawBorder(uint32_t color, int thickness);
  virtual void DrawDottedBorder(uint32_t color);

  // Images, blitted into the canvas. A width or height of 0 means the canvas's, a negative one
  // the picture's.
  virtual void DrawImage(const ImageRef* ref, int x, int y, int w, int h, double angle,
                         double opacity);
  virtual void DrawVertical3(const ImageRef* top, const ImageRef* middle, const ImageRef* bottom);
  virtual void DrawVerticalSlices(ImageRef ref);
  virtual void DrawHorizontalSlices(ImageRef ref);
  // Clears the alpha of every canvas pixel where ref's frame is transparent.
  virtual void MaskByFrame(const ImageRef* ref);

  // Text.
  virtual void SetTextColor(uint32_t color, double opacity);
  virtual uint32_t GetTextColor() const { return font_.color; }
  // The face is cut to its 31-byte field.
  virtual void SetFont(int size, int weight, const char* face);
  virtual void SetSpacing(int pitch, int rowSpace);
  virtual void SetItalic(bool on) { font_.italic = on ? 1 : 0; }
  virtual void SetUnderline(bool on) { font_.underline = on ? 1 : 0; }
  virtual void SetMargins(int left, int right);
  virtual void SetFontState(const FontState* state);
  virtual FontState* GetFontState(FontState* out) const;
  virtual void DrawText(int x, int y, const char* text);
  virtual int MeasureText(const char* text, int width);
  virtual void DrawTextCentred(int cx, int cy, const char* text);
  virtual void DrawWrappedText(const char* text, int y);
  virtual void DrawTextFitted(const char* text, int fixedSize, int hMargin, int vMargin);

  const FontState& Font() const { return font_; }

 private:
  bool Inside(int x, int y) const {
    return image_ && x >= 0 && y >= 0 && x < GetCanvasWidth() && y < GetCanvasHeight();
  }
  uint32_t Get(int x, int y) const;
  void Put(int x, int y, uint32_t v);
  void Order(int* x1, int* y1, int* x2, int* y2) const;
  void ReleaseCanvas();
  // Blits the part (sx, sy, sw, sh) of ref's current frame to fill (x, y, w, h).
  void BlitPart(const ImageRef& ref, int sx, int sy, int sw, int sh, int x, int y, int w, int h,
                double angle, double opacity);

  ImageHolder holder_;
  ImageData* image_ = nullptr;  // owned until handed to the paint module
  FontState font_;
  FontEngine* fontEngine_ = nullptr;
  uint32_t backColor_ = kNoColor;
};

}  // namespace engine
