/*
 * Turns a position, a page and a total into a thumb's length and place on a track, and turns drags
 * and presses back into positions. The free functions at the top hold the arithmetic and touch no
 * state; the widget feeds them the edges and sizes of its canvases. Create comes first, since the
 * layout and image steps do nothing while the canvases are null. Input on thumb and track then
 * arrives in HandleEvent under the bar's own codes, and a drag or press passes through
 * SetScrollState, which stores and lays out, before NotifyOwner reports it.
 */
#include "engine/objects/scroll_bar.h"

#include <cmath>
#include <memory>

#include "engine/core/event_codes.h"
#include "engine/objects/button.h"
#include "engine/objects/picture_entity.h"
#include "engine/objects/text_entity.h"

namespace engine {

// A track of 200 with page 25 of 100 gives 50; page 5 would give 10 and is raised to a minimum of
// 15.
double ScrollThumbLength(double trackLength, double page, double total, double minLength) {
  if (total == 0) return minLength;
  const double len = trackLength * page / total;
  return len < minLength ? minLength : len;
}

double ScrollThumbCentre(double start, double end, double thumbLength, double position, double page,
                         double total) {
  // The range is how far the position can go, and the track less the thumb is how far the thumb
  // can go; the position is scaled from one to the other. Track 0 to 200, thumb 50, page 25 of
  // 100, position 30: 150 * 30 / 75 + 25 puts the centre at 85, so the thumb covers 60 to 110.
  const double range = total - page;
  const double half = thumbLength / 2;
  double c =
      range == 0 ? end - half : start + (end - start - thumbLength) * position / range + half;
  // The start is corrected first and the end last, so the end wins when both cannot hold. A thumb
  // of 200 on a track from 0 to 200 is pushed to centre 101, then back to 100.
  if (start + 1.0 > c - half) c = start + half + 1.0;
  if (end < c + half) c = end - half;
  return c;
}

// Inverse of ScrollThumbCentre, without rounding. Track 0 to 200, thumb 50 starting at 60, dragged
// by 15, page 25 of 100: 75 * 75 / 150 gives 37.5.
std::optional<double> ScrollDragPosition(double start, double end, double thumbStart,
                                         double thumbLength, double pointer, double delta,
                                         double page, double total) {
  // Both edges count as inside. The negated form also turns away a NaN pointer, for which each
  // comparison is false.
  if (!(start <= pointer && pointer <= end)) return std::nullopt;
  const double range = total - page;
  const double dividend = (thumbStart + delta - start) * range;
  const double divisor = end - start - thumbLength;
  double p;
  // A thumb as long as the track has no room to travel, so the division is avoided and the sign of
  // the dividend picks one end or the other.
  if (divisor == 0)
    p = dividend <= 0 ? 0 : range;
  else
    p = dividend / divisor;
  // With the page larger than the total the range is negative: the start is the only place.
  if (p > range) p = range;
  // Has to follow the upper cap: with page 120 of 100 the cap leaves at most -20, and this step
  // lifts it to 0.
  if (p < 0) p = 0;
  return p;
}

// The pressed spot becomes the start of the page, not its middle. On a track of 200 from 0 with
// page 25 of 100, a press at 90 gives 45, and one at 170 gives 85, cut to 75.
double ScrollPressPosition(double start, double length, double pointer, double page, double total) {
  if (!(length > 0)) return 0;
  const double raw = (pointer - start) * total / length;
  // Overflow and NaN from the multiplication or division end up at 0 too, so the result is finite.
  if (!std::isfinite(raw) || raw < 0) return 0;
  const double p = std::trunc(raw);
  const double range = total - page;
  if (p <= range) return p;
  // The limit is truncated as well, to keep whole units: a range of 74.5 gives 74.
  return range > 0 ? std::trunc(range) : 0;
}

namespace {

// Truncation toward zero that stays defined for lengths outside the 32-bit range.
int32_t Truncate(double v) {
  // NaN is the one value unequal to itself, and converting it to an integer is undefined in C++.
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}

}  // namespace

// Truncating after each addition can give less than truncating once: 100.6, 10.8 and 10.8 go 100,
// 110, 120, while the plain sum is 122.2.
int32_t ScrollTotalLength(double trackLength, double arrowALength, double arrowBLength) {
  int32_t t = Truncate(trackLength);
  t = Truncate(t + arrowALength);
  return Truncate(t + arrowBLength);
}

// The fraction is dropped at each step here too: 100 less 10.5 and 10.5 goes 89, then 78, not 79.
int32_t ScrollTrackLength(double barLength, double arrowALength, double arrowBLength) {
  int32_t t = Truncate(barLength);
  t = Truncate(t - arrowALength);
  return Truncate(t - arrowBLength);
}

}  // namespace engine

// ---- The widget ----

namespace engine {

namespace {

// The track's link to the bar, and the thumb's and arrows' links to the track: those of the
// body without LINK_RESIZE, so that resizing the track leaves their thickness alone.
// The grip follows the thumb: rotate, refresh, size, z, move, always show, always hide, and
// destruction, so that it goes with the bar like the other parts.
constexpr uint32_t kGripLinks = LINK_DESTROY | LINK_ROTATE | LINK_REFRESH | LINK_SIZE | LINK_Z |
                                LINK_MOVE | LINK_ALWAYS_SHOW | LINK_ALWAYS_HIDE;
constexpr uint32_t kTransparent = 0xff00ff;
constexpr uint32_t kThumbColour = 0x808080;
constexpr uint32_t kTrackColour = 0x808040;

int32_t ToInt(double v) {
  return Truncate(v);
}

}  // namespace

void ScrollBar::Create(uint32_t ownerId, int32_t width, int32_t height, int32_t orientation,
                       uint32_t reserved) {
  ownerId_ = ownerId;
  orientation_ = orientation;
  reserved_ = reserved;

  thumb_ = CreateText(width, height, kTransparent);
  if (!thumb_) return;
  thumb_->SetBackColor(kThumbColour);
  // The subscriptions name the bar, not the owner, so the bar can change its look and numbers
  // before the owner hears of anything.
  const uint32_t id = GetId();
  thumb_->SubscribeEvent(kInputEnter, id, kScrollThumbEnter, 0, 0);
  thumb_->SubscribeEvent(kInputLeave, id, kScrollThumbLeave, 0, 0);
  thumb_->SubscribeEvent(kInputLDown, id, kScrollThumbDown, 0, 0);
  thumb_->SubscribeEvent(kInputLClick, id, kScrollThumbClick, 0, 0);
  thumb_->SubscribeEvent(kInputLDrag, id, kScrollThumbDrag, 0, 0);

  track_ = CreateText(width, height, kTransparent);
  if (!track_) return;
  track_->SetBackColor(kTrackColour);
  track_->SubscribeEvent(kInputLDown, id, kScrollTrackDown, 0, 0);

  SetBody(track_, kLinkFollowAll);
  thumb_->SetZ(track_->GetZ() + 0.1);
  track_->AddChild(thumb_, kLinkFollowAllButScale);
  // Only paints. Until SetScrollState gets a total other than 0, the thumb keeps the size it was
  // created with.
  Redraw();
}

void ScrollBar::SetGripImage(ImageRef image) {
  if (!thumb_) return;
  if (grip_) {
    grip_->SetImage(&image, true);
    return;
  }
  grip_ = CreatePicture(&image);
  if (!grip_) return;
  // The grip is put on the thumb's centre before it is linked; from then on the link carries it
  // along, so SetScrollState never places it.
  grip_->MoveTo(thumb_->GetX(), thumb_->GetY());
  grip_->SetZ(thumb_->GetZ() + 0.5);
  if (thumb_->IsVisible()) grip_->Show();
  grip_->Refresh();
  thumb_->AddChild(grip_, kGripLinks);
}

void ScrollBar::MakeArrow(Button** slot, const ImageRef& image, uint32_t clickCode) {
  if (!track_) return;
  // A second call gives the arrow that is there its new picture: making another one would leave
  // the first on the track, still drawn and still clickable.
  Button* arrow = *slot;
  const bool made = arrow == nullptr;
  if (made) {
    arrow = static_cast<Button*>(Register(std::make_unique<Button>()));
    if (!arrow) return;
    *slot = arrow;
  }
  EngineEvent click;
  // The click is addressed to the owner as known now, so Create has to have stored ownerId_ before
  // an arrow is made.
  MakeEvent(&click, ownerId_, clickCode, 0, 0);
  arrow->Create(&image, &click, 0, STYLE_PIXEL_HIT);
  arrow->SetZ(track_->GetZ() + 0.1);
  if (made) {
    track_->AddChild(arrow, kLinkFollowAllButScale);
    // An arrow added to a bar already on screen shows with it at once.
    if (track_->IsVisible()) arrow->Show();
  }
  // The new picture may have another size, so the arrow's place is worked out again. While the
  // total is 0 this call stops early, and the arrow is placed by the first layout with another
  // total.
  SetScrollState(position_, page_, total_, -1.0);
}

// Up and left share the first slot, down and right the second. With orientation 0 or 1 just one of
// each pair passes its test, so they do not compete for a slot.
void ScrollBar::CreateUpArrow(ImageRef image) {
  if (orientation_ != kScrollHorizontal) MakeArrow(&arrowA_, image, kEventScrollUpArrow);
}

void ScrollBar::CreateDownArrow(ImageRef image) {
  if (orientation_ != kScrollHorizontal) MakeArrow(&arrowB_, image, kEventScrollDownArrow);
}

void ScrollBar::CreateLeftArrow(ImageRef image) {
  if (orientation_ != kScrollVertical) MakeArrow(&arrowA_, image, kEventScrollLeftArrow);
}

void ScrollBar::CreateRightArrow(ImageRef image) {
  if (orientation_ != kScrollVertical) MakeArrow(&arrowB_, image, kEventScrollRightArrow);
}

void ScrollBar::SetTrackImage(ImageRef image) {
  if (!track_) return;
  // Replaces the flat fill before Redraw clears the canvas, so the fill colour does not remain
  // behind the image.
  track_->SetBackColor(kTransparent);
  trackImage_ = image;
  Redraw();
}

void ScrollBar::SetThumbImage(ImageRef image) {
  if (!thumb_) return;
  const double h = thumb_->GetHeight();
  thumb_->ResizeCanvas(image.width, ToInt(h));
  thumb_->Resize(image.width, h);
  thumb_->SetBackColor(kTransparent);
  // The reference brings its own frame number, which replaces the look last chosen by
  // SetThumbFrame.
  thumbImage_ = image;
  Redraw();
}

int32_t ScrollBar::GetTotalLength() const {
  if (!track_) return 0;
  if (Vertical()) {
    return ScrollTotalLength(track_->GetHeight(), arrowA_ ? arrowA_->GetHeight() : 0,
                             arrowB_ ? arrowB_->GetHeight() : 0);
  }
  return ScrollTotalLength(track_->GetWidth(), arrowA_ ? arrowA_->GetWidth() : 0,
                           arrowB_ ? arrowB_->GetWidth() : 0);
}

int32_t ScrollBar::GetThumbLength() const {
  if (!thumb_) return 0;
  return ToInt(Vertical() ? thumb_->GetHeight() : thumb_->GetWidth());
}

void ScrollBar::SetStep(double s) {
  if (s > 0) step_ = s;
}

void ScrollBar::SetScrollState(double position, double page, double total, double step) {
  position_ = position;
  page_ = page;
  total_ = total;
  // Leaves before the division by total in the layout. The step is not taken over in this case
  // either.
  if (total == 0) return;
  SetStep(step);
  if (!thumb_ || !track_) return;

  if (Vertical()) {
    const double L = GetHeight();
    const double T = GetTop();
    const double B = GetBottom();
    const double X = GetX();
    const double len = ScrollThumbLength(L, page, total, minThumbLength_);
    const double w = thumb_->GetWidth();
    thumb_->ResizeCanvas(ToInt(w), ToInt(len));
    thumb_->Resize(w, len);
    // The canvas has just changed length, so its slices are painted again to fit before the thumb
    // is moved.
    Redraw();
    // Read back from the thumb so that the centre is computed from the size it really has.
    const double h = thumb_->GetHeight();
    const double y = ScrollThumbCentre(T, B, h, position, page, total);
    thumb_->MoveTo(X, y);
    thumb_->Refresh();
    if (arrowA_) {
      // MoveTo takes a centre, so half the arrow's height sets it flush against the end: top 100
      // and height 16 give centre 92, covering 84 to 100.
      arrowA_->MoveTo(X, T - arrowA_->GetHeight() / 2);
      arrowA_->Refresh();
    }
    if (arrowB_) {
      arrowB_->MoveTo(X, B + arrowB_->GetHeight() / 2);
      arrowB_->Refresh();
    }
    return;
  }

  // The same steps as above with the axes swapped; a change to one branch usually needs its twin
  // in the other.
  const double W = GetWidth();
  const double left = GetLeft();
  const double right = GetRight();
  const double Y = GetY();
  const double len = ScrollThumbLength(W, page, total, minThumbLength_);
  const double h = thumb_->GetHeight();
  thumb_->ResizeCanvas(ToInt(len), ToInt(h));
  thumb_->Resize(len, h);
  Redraw();
  const double w = thumb_->GetWidth();
  const double x = ScrollThumbCentre(left, right, w, position, page, total);
  thumb_->MoveTo(x, Y);
  thumb_->Refresh();
  if (arrowA_) {
    arrowA_->MoveTo(left - arrowA_->GetWidth() / 2, Y);
    arrowA_->Refresh();
  }
  if (arrowB_) {
    arrowB_->MoveTo(right + arrowB_->GetWidth() / 2, Y);
    arrowB_->Refresh();
  }
}

void ScrollBar::NotifyOwner() {
  // The record lives on this stack: the owner reads it while it handles the event.
  ScrollNumbers numbers{position_, page_, total_};
  EngineEvent ev;
  MakeEvent(&ev, ownerId_, kEventScrollMoved, reinterpret_cast<uintptr_t>(&numbers), 0);
  SendEvent(&ev);
}

void ScrollBar::Redraw() {
  // Each canvas shows its image from the frame its reference names; a thumb image lacking the
  // frame of the current look leaves only the cleared background.
  auto paint = [this](TextEntity* canvas, const ImageRef& image) {
    if (!canvas) return;
    // Needed on each pass, or slices of the earlier length or frame would show through.
    canvas->Clear();
    if (image.image == nullptr) {
      canvas->DrawBorder(0, 1);
    } else if (Vertical()) {
      canvas->DrawVerticalSlices(image);
    } else {
      canvas->DrawHorizontalSlices(image);
    }
  };
  paint(track_, trackImage_);
  paint(thumb_, thumbImage_);
  // The new look reaches the screen: the track's refresh takes the thumb and arrows with it.
  if (track_) track_->Refresh();
}

// The arrows keep their size and the track takes what is left: a height of 200 with two arrows of
// 16 gives a track of 168.
void ScrollBar::Resize(double w, double h) {
  if (!track_) return;
  if (Vertical()) {
    const int32_t len = ScrollTrackLength(h, arrowA_ ? arrowA_->GetHeight() : 0,
                                          arrowB_ ? arrowB_->GetHeight() : 0);
    if (len <= 0) return;
    track_->ResizeCanvas(ToInt(w), len);
    track_->Resize(w, len);
  } else {
    const int32_t len =
        ScrollTrackLength(w, arrowA_ ? arrowA_->GetWidth() : 0, arrowB_ ? arrowB_->GetWidth() : 0);
    if (len <= 0) return;
    track_->ResizeCanvas(len, ToInt(h));
    track_->Resize(len, h);
  }
  track_->Refresh();
  // The track's edges have moved, so thumb and arrows are placed again from the unchanged numbers.
  SetScrollState(position_, page_, total_, -1.0);
}

void ScrollBar::SetThumbFrame(int32_t frame) {
  thumbImage_.frame = frame;
  Redraw();
}

void ScrollBar::OnThumbDrag(const InputState* input) {
  if (!input || !thumb_ || !track_) return;
  std::optional<double> p;
  if (Vertical()) {
    // The thumb's edge is where the last layout left it, and the input's delta is added to that.
    p = ScrollDragPosition(track_->GetTop(), track_->GetBottom(), thumb_->GetTop(),
                           thumb_->GetHeight(), input->pointerY, input->dy, page_, total_);
  } else {
    p = ScrollDragPosition(track_->GetLeft(), track_->GetRight(), thumb_->GetLeft(),
                           thumb_->GetWidth(), input->pointerX, input->dx, page_, total_);
  }
  if (!p) return;
  // The layout comes first, so an owner that queries the bar while handling the event finds the
  // new position.
  SetScrollState(*p, page_, total_, -1.0);
  NotifyOwner();
}

void ScrollBar::OnTrackDown(const InputState* input) {
  if (!input || !track_) return;
  const double p = Vertical() ? ScrollPressPosition(track_->GetTop(), track_->GetHeight(),
                                                    input->pointerY, page_, total_)
                              : ScrollPressPosition(track_->GetLeft(), track_->GetWidth(),
                                                    input->pointerX, page_, total_);
  SetScrollState(p, page_, total_, -1.0);
  NotifyOwner();
}

int ScrollBar::HandleEvent(const EngineEvent* ev) {
  if (!ev) return ControlBase::HandleEvent(ev);
  // Read as input for whichever code arrives, but only the drag and press handlers look inside,
  // after a null test.
  const auto* input = reinterpret_cast<const InputState*>(ev->lparam);
  switch (ev->code) {
    case kScrollThumbEnter:
      SetThumbFrame(1);
      return 1;
    case kScrollThumbLeave:
      SetThumbFrame(0);
      return 1;
    case kScrollThumbDown:
      SetThumbFrame(2);
      return 1;
    case kScrollThumbClick:
      // Goes back to the hovered look rather than the normal one, which waits for the leave event.
      SetThumbFrame(1);
      return 1;
    case kScrollThumbDrag:
      OnThumbDrag(input);
      return 1;
    case kScrollTrackDown:
      OnTrackDown(input);
      return 1;
    default:
      return ControlBase::HandleEvent(ev);
  }
}

}  // namespace engine
