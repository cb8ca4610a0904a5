// The scroll bar and its arithmetic: how long its thumb is and where it sits for a position,
// page and total, and which position a drag of the thumb or a press on the track asks for.
// Every length runs along the bar: top to bottom for a vertical bar, left to right for a
// horizontal one. The widget applies these to its track and thumb.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/graphics/image.h"
#include "engine/objects/control_base.h"

namespace engine {

// Shortest thumb unless the owner sets another.
inline constexpr double kDefaultMinThumbLength = 15.0;

// The thumb's length for a track of trackLength showing page of total units: the page's share
// of the track, never below minLength. total must not be 0 (a bar with total 0 is not laid out).
double ScrollThumbLength(double trackLength, double page, double total, double minLength);

// The thumb's centre along the bar for a track from start to end. The thumb keeps one pixel
// off the start and may touch the end; with nothing to scroll (page == total) it sits against
// the end.
double ScrollThumbCentre(double start, double end, double thumbLength, double position, double page,
                         double total);

// The position asked for by dragging the thumb (whose start edge is thumbStart) by delta while
// the pointer is at pointer; nothing while the pointer is outside the track's span. The result
// lies in [0, total - page], and is 0 when the page is larger than the total.
std::optional<double> ScrollDragPosition(double start, double end, double thumbStart,
                                         double thumbLength, double pointer, double delta,
                                         double page, double total);

// The position asked for by a press on the track at pointer: the pressed fraction of the total,
// in whole units, at most total - page (truncated) and at least 0 (so 0 when the page is larger
// than the total). A track of no length gives 0.
double ScrollPressPosition(double start, double length, double pointer, double page, double total);

// The bar's whole length with its arrows (0 for a missing one), each partial sum truncated.
int32_t ScrollTotalLength(double trackLength, double arrowALength, double arrowBLength);

// The track's length when the whole bar with its arrows is resized to barLength, each step
// truncated. Not above 0 means the bar is too short for its arrows and the track stays as it is.
int32_t ScrollTrackLength(double barLength, double arrowALength, double arrowBLength);

// The codes the bar maps the input on its thumb and track to.
enum ScrollBarCode : uint32_t {
  kScrollThumbEnter = 80000002,
  kScrollThumbLeave = 80000003,
  kScrollThumbDown = 80000004,
  kScrollThumbClick = 80000005,
  kScrollThumbDrag = 80000006,
  kScrollTrackDown = 80000007,
};

// What the bar reports to its owner with kEventScrollMoved, in this order (wparam: a const
// ScrollNumbers*, valid only while the owner handles the event); the arrow buttons send the
// kEventScroll*Arrow codes (wparam 0).
struct ScrollNumbers {
  double position;
  double page;
  double total;
};

inline constexpr int32_t kScrollHorizontal = 0;
inline constexpr int32_t kScrollVertical = 1;

class Button;
class PictureEntity;
class TextEntity;

// ScrollBar: a track canvas (the bar's body) with a thumb canvas on it, an optional grip
// picture on the thumb and up to two arrow buttons beyond the track's ends. It keeps a
// position, a page and a total, sizes and places the thumb from them, and tells its owner the
// numbers when the user drags the thumb or presses the track. Arrow clicks go straight to the
// owner; the bar does not move on them, the owner scrolls and sets the new numbers.
class ScrollBar : public ControlBase {
 public:
  // w x h is the whole bar with its arrows; a length that leaves no track does nothing.
  void Resize(double w, double h) override;
  int HandleEvent(const EngineEvent* ev) override;

  // width x height is the size of the track and, at first, of the thumb. reserved is kept and
  // not used.
  virtual void Create(uint32_t ownerId, int32_t width, int32_t height, int32_t orientation,
                      uint32_t reserved);
  // The first call makes the grip picture on the thumb; later ones change its image and size.
  virtual void SetGripImage(ImageRef image);
  // Each makes the arrow button of its end, which sends its code to the owner when clicked; an
  // arrow of the other orientation is not made.
  virtual void CreateUpArrow(ImageRef image);
  virtual void CreateDownArrow(ImageRef image);
  virtual void CreateLeftArrow(ImageRef image);
  virtual void CreateRightArrow(ImageRef image);
  virtual void SetTrackImage(ImageRef image);
  virtual void SetThumbImage(ImageRef image);
  // The track's length plus the arrows', each partial sum truncated.
  virtual int32_t GetTotalLength() const;
  virtual int32_t GetThumbLength() const;
  // Kept only when above 0; the bar itself does not use it.
  virtual void SetStep(double s);
  // Stores the numbers and lays out thumb and arrows; total 0 only stores them. Neither clamps
  // the position nor tells the owner. A step of -1 (or any step not above 0) keeps the old one.
  virtual void SetScrollState(double position, double page, double total, double step);
  // Sends kEventScrollMoved with the numbers to the owner, at once.
  virtual void NotifyOwner();
  // Draws track and thumb from their images (or grey fills with a black frame without one).
  virtual void Redraw();
  // Takes effect at the next SetScrollState.
  virtual void SetMinThumbLength(double v) { minThumbLength_ = v; }

  TextEntity* GetThumb() const { return thumb_; }
  TextEntity* GetTrack() const { return track_; }
  PictureEntity* GetGrip() const { return grip_; }
  // The arrow buttons, null until made.
  Button* GetArrowA() const { return arrowA_; }
  Button* GetArrowB() const { return arrowB_; }
  int32_t GetOrientation() const { return orientation_; }
  uint32_t GetOwnerId() const { return ownerId_; }
  uint32_t GetReserved() const { return reserved_; }
  double GetPosition() const { return position_; }
  double GetPage() const { return page_; }
  double GetTotal() const { return total_; }
  double GetStep() const { return step_; }
  double GetMinThumbLength() const { return minThumbLength_; }
  // The thumb's look: 0 normal, 1 hovered or just clicked, 2 pressed.
  int32_t GetThumbFrame() const { return thumbImage_.frame; }

 private:
  bool Vertical() const { return orientation_ != kScrollHorizontal; }
  // Makes, links and places one arrow (slot is arrowA_ or arrowB_).
  void MakeArrow(Button** slot, const ImageRef& image, uint32_t clickCode);
  void OnThumbDrag(const InputState* input);
  void OnTrackDown(const InputState* input);
  void SetThumbFrame(int32_t frame);

  TextEntity* thumb_ = nullptr;
  int32_t orientation_ = kScrollVertical;
  uint32_t reserved_ = 0;
  uint32_t ownerId_ = 0;
  double position_ = 0.0;
  double page_ = 0.0;
  double total_ = 0.0;
  double minThumbLength_ = kDefaultMinThumbLength;
  double step_ = 0.0;
  Button* arrowA_ = nullptr;  // up (vertical) or left (horizontal)
  Button* arrowB_ = nullptr;  // down (vertical) or right (horizontal)
  ImageRef thumbImage_;
  ImageRef trackImage_;
  TextEntity* track_ = nullptr;
  PictureEntity* grip_ = nullptr;
};

}  // namespace engine
