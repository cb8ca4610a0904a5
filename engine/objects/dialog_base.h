// The framed dialog and its geometry: the nine slices of a frame image, found from the frame's
// transparent hole (so a skin needs no slice coordinates), and the nine destination rectangles
// of a dialog whose client area has a given size. The dialog widget draws each border slice of
// the frame scaled into its destination and fills or paints the centre, the client rectangle.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/core/rect.h"
#include "engine/graphics/image.h"
#include "engine/objects/control_base.h"

namespace engine {

// Index 0 is the whole rectangle; then top-left, top, top-right, left, centre, right,
// bottom-left, bottom, bottom-right.
using NineSlices = std::array<Rect, 10>;

enum NineSliceIndex {
  kSliceWhole = 0,
  kSliceTopLeft,
  kSliceTop,
  kSliceTopRight,
  kSliceLeft,
  kSliceCentre,
  kSliceRight,
  kSliceBottomLeft,
  kSliceBottom,
  kSliceBottomRight,
};

// Cuts the frame image of `frame` (its source rectangle, current frame) into nine slices in
// image coordinates. The hole is grown from a transparent pixel of the centre column; a frame
// without a transparent interior gives a hole of no size and four quarter corners.
NineSlices FindNineSlices(const ImageRef& frame);

// The destination rectangles, in dialog coordinates (origin at the top-left corner), of a
// dialog whose client area is clientWidth x clientHeight under the borders of `source`.
// Index kSliceCentre is the client rectangle.
NineSlices LayoutNineSlices(const NineSlices& source, int32_t clientWidth, int32_t clientHeight);

// The client size that keeps a dialog of outerWidth x outerHeight at its outer size under the
// borders of `source` (used when the frame image is replaced).
void ClientSizeForOuter(const NineSlices& source, int32_t outerWidth, int32_t outerHeight,
                        int32_t* clientWidth, int32_t* clientHeight);

class TextEntity;

// DialogBase: a framed dialog. The frame image is drawn around a client area of any size (its
// borders keep their size, its edges stretch), a title line sits on the frame's top edge, and the
// client area holds a client image, a transparent canvas for the owner, or an object the owner
// supplies.
class DialogBase : public ControlBase {
 public:
  virtual void CreateWithClientImage(const ImageRef* background, const ImageRef* clientImage,
                                     int32_t clientWidth, int32_t clientHeight);
  virtual void Create(const ImageRef* background, uint32_t colourKey, int32_t clientWidth,
                      int32_t clientHeight);
  virtual void SetTitle(const char* text);
  // Finds the frame's slices; an existing dialog keeps its outer size.
  virtual void SetBackground(const ImageRef* image);
  virtual void SetClientSize(int32_t clientWidth, int32_t clientHeight);
  virtual void ResizeClient(int32_t clientWidth, int32_t clientHeight) {
    SetClientSize(clientWidth, clientHeight);
  }
  virtual void DrawTitle();
  virtual void Redraw();

  // The previous client object is hidden now and destroyed on the next tick.
  void SetClientObject(TextEntity* obj);
  void GetClientRect(Rect* out) const { *out = dest_[kSliceCentre]; }
  TextEntity* GetClientCanvas();
  TextEntity* GetBackgroundCanvas() const { return backgroundCanvas_; }
  TextEntity* GetTitleCanvas() const { return titleCanvas_; }

 private:
  // Sizes obj to r (dialog coordinates) and centres it there.
  void PlaceOnSlice(TextEntity* obj, const Rect& r);

  std::string title_;
  ImageRef background_;
  ImageRef clientImage_;
  uint32_t colourKey_ = 0xFF00FF;
  TextEntity* titleCanvas_ = nullptr;
  TextEntity* backgroundCanvas_ = nullptr;
  TextEntity* clientObject_ = nullptr;
  NineSlices source_{};
  NineSlices dest_{};
};

}  // namespace engine
