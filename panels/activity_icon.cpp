/*
 * Shows a picture on a canvas of the same size and uses that canvas as a highlight plate.
 * CreateVertical builds the pair once, and the other methods do nothing of their own until their
 * part exists. Highlighting repaints only the canvas; the picture above it keeps its full opacity.
 */
#include "panels/activity_icon.h"

#include "engine/objects/entity.h"
#include "engine/objects/picture_entity.h"
#include "engine/objects/text_entity.h"

using namespace engine;

namespace {
constexpr uint32_t kColourKey = 0xFF00FF;  // the engine's see-through colour
// The picture follows its canvas in everything but opacity, so only the plate fades.
constexpr uint32_t kPictureLinks = LINK_DESTROY | LINK_ROTATE | LINK_REFRESH | LINK_SIZE |
                                   LINK_RECT | LINK_Z | LINK_MOVE | LINK_ALWAYS_SHOW |
                                   LINK_ALWAYS_HIDE;
// A tiny step in depth puts the picture just above its own plate.
constexpr double kAboveCanvas = 0.0000001;
}  // namespace

void CActivityIcon::CreateVertical(const ImageRef* image, const char* /*text*/, bool animate,
                                   int /*captionLines*/) {
  // An icon that already has a picture keeps it; a second call changes nothing.
  if (picture_ || !image || !image->image) return;
  picture_ = CreatePicture(image);
  if (!picture_) return;
  const int w = static_cast<int>(picture_->GetWidth());
  const int h = static_cast<int>(picture_->GetHeight());
  if (w < 1 || h < 1) return;
  canvas_ = CreateText(w, h, kColourKey);
  if (!canvas_) return;
  picture_->Resize(w, h);
  picture_->Refresh();
  picture_->MoveTo(canvas_->GetX(), canvas_->GetY());
  picture_->SetZ(canvas_->GetZ() + kAboveCanvas);
  canvas_->AddChild(picture_, kPictureLinks);
  canvas_->MakeTopLayer();
  SetBody(canvas_, kLinkFollowAll);
  // A picture with a single frame has nothing to play and stays still.
  if (animate && picture_->GetFrameCount() > 1) PlayFrames(picture_, 0, -1, 0, 0, nullptr);
}

void CActivityIcon::SetHighlight(uint32_t state) {
  // The base keeps the state word (it has no plate of its own to draw).
  CaptionedIcon::SetHighlight(state);
  if (!canvas_) return;
  if (state & kHighlighted) {
    canvas_->SetBackColor(kPlateColour);
    canvas_->SetOpacity(kPlateOpacity);
    canvas_->Clear();
    // The frame is drawn after Clear, which would otherwise wipe it.
    canvas_->DrawBorder(kFrameColour, kFrameWidth);
  } else {
    canvas_->SetBackColor(kColourKey);
    canvas_->Clear();
    canvas_->SetOpacity(1.0);
  }
  canvas_->Refresh();
}

void CActivityIcon::DrawDragImage(TextEntity* canvas) {
  if (!canvas || !picture_) return;
  const int w = static_cast<int>(GetWidth());
  const int h = static_cast<int>(GetHeight());
  canvas->Resize(w, h);
  canvas->ResizeCanvas(w, h);
  canvas->SetOpacity(0.75);
  canvas->SetZ(GetZ() + 1.0);
  // The copy starts from the see-through colour, so only the picture shows when dragged.
  canvas->SetBackColor(kColourKey);
  canvas->Clear();
  ImageRef ref;
  if (w > 0 && h > 0) canvas->DrawImage(picture_->GetImageRef(&ref), 0, 0, w, h, 0.0, 1.0);
}
