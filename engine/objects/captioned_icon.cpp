/*
 * Builds an icon from a plate, which is its body, with a picture and a caption canvas as the
 * plate's children. CreateVertical puts the caption below the picture and CreateHorizontal puts it
 * to the right; one of them has to run first, as the drawing methods skip parts that do not exist.
 * Highlight and badge are painted on the plate and the caption on its own canvas, so repainting
 * one leaves the other alone. DrawDragImage copies picture and caption onto a canvas supplied by
 * the caller.
 */
#include "engine/objects/captioned_icon.h"

#include <cstdio>

#include "engine/objects/captioned_icon_fit.h"
#include "engine/objects/picture_entity.h"
#include "engine/objects/text_entity.h"

namespace engine {

namespace {
// The plate is the icon's body; picture and caption follow the plate in everything but
// opacity, so that only the plate's white turns translucent.
constexpr uint32_t kPartLinks = LINK_DESTROY | LINK_ROTATE | LINK_REFRESH | LINK_SIZE | LINK_RECT |
                                LINK_Z | LINK_MOVE | LINK_ALWAYS_SHOW | LINK_ALWAYS_HIDE;
// Just enough to put picture and caption in front of the plate while leaving the icon's depth
// among other objects practically unchanged.
constexpr double kAbovePlate = 0.0000001;
constexpr uint32_t kTransparent = 0xFF00FF;
constexpr char kCaptionFace[] = "宋体";
}  // namespace

// Events with code 0 are answered with 1 here and do not reach InlineObject; a null event is
// passed on.
int CaptionedIcon::HandleEvent(const EngineEvent* ev) {
  if (ev && ev->code == 0) return 1;
  return InlineObject::HandleEvent(ev);
}

int CaptionedIcon::GetIconSize() const {
  return GetInt(kIconSizeSetting);
}

int CaptionedIcon::CaptionFontSize() const {
  return GetInt(kCaptionFontSetting);
}

// Needs layout_ and plate_ set beforehand, so both Create methods call it after making the plate.
// The picture is centred in a cell that starts 5 pixels below the plate's top: for size 48 its
// centre lies 29 below the top. The vertical layout centres it across the plate, the horizontal
// one puts it 29 from the left edge.
void CaptionedIcon::FitAndPlacePicture() {
  if (!picture_ || !plate_) return;
  const int s = GetIconSize();
  const int w0 = static_cast<int>(picture_->GetWidth());
  const int h0 = static_cast<int>(picture_->GetHeight());
  const IconSize fitted = FitIntoIconCell(w0, h0, s);
  if (fitted.w != w0 || fitted.h != h0) picture_->Resize(fitted.w, fitted.h);
  picture_->Refresh();
  const double cx = layout_ == 0 ? plate_->GetX() : plate_->GetLeft() + s / 2 + 5;
  picture_->MoveTo(cx, plate_->GetTop() + s / 2 + 5);
  picture_->SetZ(plate_->GetZ() + kAbovePlate);
}

void CaptionedIcon::CreateVertical(const ImageRef* image, const char* text, bool animate,
                                   int captionLines) {
  // Set first because FitAndPlacePicture and SetCaption both choose their layout by it.
  layout_ = 0;
  picture_ = CreatePicture(image);
  // On a new icon this leaves plate_ null, and the highlight, badge and image methods then do
  // nothing to the screen.
  if (!picture_) return;
  const int s = GetIconSize();
  const int f = CaptionFontSize();
  const int captionHeight = f * captionLines;
  // With size 48, font 12 and two lines, the plate is 78 by 82. The picture cell covers 5 to 53
  // from the top, and the caption, 24 high and ending 5 above the bottom, covers 53 to 77, so they
  // meet without overlapping.
  plate_ = CreateText(s + 30, captionHeight + s + 10, kTransparent);
  FitAndPlacePicture();
  plate_->AddChild(picture_, kPartLinks);

  captionCanvas_ = CreateText(s + 20, captionHeight, kTransparent);
  captionCanvas_->SetFont(f, 400, kCaptionFace);
  SetCaption(text, 0xFFFFFF, kTransparent);
  captionCanvas_->MoveTo(plate_->GetX(),
                         plate_->GetBottom() - captionCanvas_->GetHeight() * 0.5 - 5);
  captionCanvas_->SetZ(plate_->GetZ() + kAbovePlate);
  plate_->AddChild(captionCanvas_, kPartLinks);

  plate_->MakeTopLayer();
  SetBody(plate_, kLinkFollowAll);
  // A picture with a single frame has nothing to play, so animate is ignored for it.
  if (animate && picture_->GetFrameCount() > 1) PlayFrames(picture_, 0, -1, 0, 0, nullptr);
}

void CaptionedIcon::CreateHorizontal(const ImageRef* image, const char* text, int captionBytes,
                                     bool animate) {
  layout_ = 1;
  picture_ = CreatePicture(image);
  if (!picture_) return;
  const int s = GetIconSize();
  const int f = CaptionFontSize();
  // Each half-width byte of the caption is taken as f / 2 pixels wide.
  const int captionWidth = f * captionBytes;
  // With size 48, font 12 and 10 caption bytes, captionWidth is 120 and the plate is 118 by 58.
  // The caption canvas is 60 wide with its centre 88 from the left, so it covers 58 to 118 and
  // ends at the plate's right edge.
  plate_ = CreateText(captionWidth / 2 + s + 10, s + 10, kTransparent);
  FitAndPlacePicture();
  plate_->AddChild(picture_, kPartLinks);

  captionCanvas_ = CreateText(captionWidth / 2, s + 10, kTransparent);
  captionCanvas_->SetFont(f, 400, kCaptionFace);
  SetCaption(text, 0xFFFFFF, kTransparent);
  captionCanvas_->MoveTo(plate_->GetLeft() + captionWidth / 4 + s + 10, plate_->GetY());
  captionCanvas_->SetZ(plate_->GetZ() + kAbovePlate);
  plate_->AddChild(captionCanvas_, kPartLinks);

  plate_->MakeTopLayer();
  SetBody(plate_, kLinkFollowAll);
  if (animate && picture_->GetFrameCount() > 1) PlayFrames(picture_, 0, -1, 0, 0, nullptr);
}

void CaptionedIcon::SetImage(const ImageRef* image) {
  if (!picture_ || !image) return;
  // Passing true gives the picture the new image's own size, which undoes the earlier fitting; it
  // has to be fitted and placed again afterwards.
  picture_->SetImage(image, true);
  FitAndPlacePicture();
  picture_->Refresh();
}

void CaptionedIcon::SetText(const char* text) {
  caption_ = text ? text : "";
  SetHighlight(highlight_);
}

// Stores the number without painting it; it appears on the plate the next time SetHighlight runs.
// A negative number means no badge.
void CaptionedIcon::SetBadge(int n) {
  badge_ = n;
}

// Repaints the whole plate. The back colour is set before Clear, and the badge is drawn after it,
// since clearing wipes the old digits. The state is stored even without a plate.
void CaptionedIcon::SetHighlight(uint32_t state) {
  highlight_ = state;
  if (!plate_) return;
  if (state & kHighlighted) {
    plate_->SetBackColor(0xFFFFFF);
    plate_->SetOpacity(0.4);
    plate_->Clear();
    plate_->DrawBorder(0, 1);
  } else {
    plate_->SetBackColor(kTransparent);
    plate_->Clear();
    plate_->SetOpacity(1.0);
  }
  if (badge_ >= 0) DrawBadge();
  plate_->Refresh();
}

void CaptionedIcon::DrawBadge() {
  if (!plate_) return;
  char digits[16];
  std::snprintf(digits, sizeof digits, "%d", badge_);
  plate_->SetFont(CaptionFontSize(), 400, kCaptionFace);
  // Takes the colour from the plate's present background, so the badge must be drawn after
  // SetHighlight has set that background.
  plate_->SetTextColor(BadgeColour(plate_->GetBackColor()), 1.0);
  plate_->DrawText(2, 2, digits);
}

// Clears the canvas before drawing, so the new text replaces the old. The vertical layout wraps
// the text over several lines; the horizontal one draws a single line.
void CaptionedIcon::SetCaption(const char* text, uint32_t colour, uint32_t backColour) {
  caption_ = text ? text : "";
  if (!captionCanvas_) return;
  captionCanvas_->SetBackColor(backColour);
  captionCanvas_->SetTextColor(colour, 1.0);
  captionCanvas_->Clear();
  if (layout_ == 0) {
    captionCanvas_->DrawWrappedText(caption_.c_str(), 0);
  } else {
    const int size = captionCanvas_->Font().size;
    const int y = static_cast<int>(captionCanvas_->GetCanvasHeight() * 0.5 - size / 4);
    captionCanvas_->DrawText(0, y, caption_.c_str());
  }
  captionCanvas_->Refresh();
}

// Sizes the caller's canvas to the icon and lifts it 1.0 above the icon's z. The plate is not
// copied, so highlight and badge do not show in the drag image.
void CaptionedIcon::DrawDragImage(TextEntity* canvas) {
  if (!canvas) return;
  const int w = static_cast<int>(GetWidth());
  const int h = static_cast<int>(GetHeight());
  canvas->Resize(w, h);
  canvas->ResizeCanvas(w, h);
  canvas->SetOpacity(0.75);
  canvas->SetZ(GetZ() + 1.0);
  canvas->SetBackColor(kTransparent);
  canvas->Clear();
  const double left = GetLeft();
  const double top = GetTop();
  auto paint = [&](const Entity* part, const ImageRef& ref) {
    // A width or height of 0 would mean the whole canvas to DrawImage.
    if (part->GetWidth() < 1 || part->GetHeight() < 1) return;
    // Part positions are made relative to the icon's corner: a picture 5 pixels right of the
    // icon's left edge is drawn at x = 5.
    canvas->DrawImage(&ref, static_cast<int>(part->GetLeft() - left),
                      static_cast<int>(part->GetTop() - top), static_cast<int>(part->GetWidth()),
                      static_cast<int>(part->GetHeight()), 0.0, 1.0);
  };
  // One ImageRef serves both parts in turn; each is painted before the next call can refill it.
  ImageRef ref;
  if (picture_) paint(picture_, *picture_->GetImageRef(&ref));
  if (captionCanvas_) paint(captionCanvas_, *captionCanvas_->GetImageRef(&ref));
}

}  // namespace engine
