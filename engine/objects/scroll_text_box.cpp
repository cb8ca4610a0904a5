#include "engine/objects/scroll_text_box.h"

#include "engine/core/event_codes.h"
#include "engine/objects/captioned_icon.h"
#include "engine/objects/scroll_bar.h"
#include "engine/objects/text_entity.h"

namespace engine {

namespace {
constexpr uint32_t kTransparent = 0xFF00FF;
// The drag copy and the marker hang under the text canvas without following its moves.
constexpr uint32_t kFeedbackLinks =
    LINK_DESTROY | LINK_ROTATE | LINK_REFRESH | LINK_SIZE | LINK_RECT | LINK_Z | LINK_MOVE;
constexpr uint32_t kStripExtra = 0x200;
}  // namespace

ScrollTextBox::ScrollTextBox() {
  auto model = std::make_unique<IconStripModel>(this);
  strip_ = model.get();
  SetModel(std::move(model));
}

void ScrollTextBox::Create(int32_t width, int32_t height, bool horizontal) {
  // Objects stand 20 pixels apart: twice the spacing.
  CreateStrip(width, height, horizontal, 60, 90, 10);
}

void ScrollTextBox::CreateStrip(int32_t width, int32_t height, bool horizontal,
                                int32_t dragWidth, int32_t dragHeight, int32_t spacing) {
  const uint32_t style =
      RTB_SCROLLBARS | RTB_RENDER_NOW | (horizontal ? RTB_SINGLE_LINE : uint32_t{0});
  RichTextBox::Create(width, height, style, kStripExtra);
  TextEntity* canvas = GetTextCanvas();
  if (!canvas) return;
  dragCanvas_ = CreateText(dragWidth, dragHeight, kTransparent);
  dragCanvas_->SetRect(static_cast<int32_t>(GetLeft()), static_cast<int32_t>(GetTop()),
                       static_cast<int32_t>(GetRight()), static_cast<int32_t>(GetBottom()));
  canvas->AddChild(dragCanvas_, kFeedbackLinks);
  SetCharSpacing(spacing);
  dropMarker_ = CreateText(4, 15, kTransparent);
  canvas->AddChild(dropMarker_, kFeedbackLinks);
  MakeTopLayer();
}

CaptionedIcon* ScrollTextBox::IconOf(uintptr_t id) const {
  if (id == 0 || id > UINT32_MAX) return nullptr;
  return dynamic_cast<CaptionedIcon*>(FindObjectById(static_cast<uint32_t>(id)));
}

CaptionedIcon* ScrollTextBox::GetHoverObject() const {
  return IconOf(strip_->HoverObject());
}

int ScrollTextBox::HandleEvent(const EngineEvent* ev) {
  if (!ev) return 0;
  const auto* input = reinterpret_cast<const InputState*>(ev->lparam);
  switch (ev->code) {
    case kStripPointerEnter:
      if (CaptionedIcon* icon = IconOf(ev->wparam)) SetHover(icon);
      return 1;
    case kStripPointerLeave:
      if (CaptionedIcon* icon = IconOf(ev->wparam)) {
        EndHover(icon, static_cast<uint32_t>(ev->lparam));
      }
      return 1;
    case kStripDragMove:
      if (CaptionedIcon* icon = IconOf(ev->wparam); icon && input) {
        DragMove(icon, input->pointerX, input->pointerY);
      }
      return 1;
    case kStripButtonUp:
      if (input) Drop(input->pointerX, input->pointerY);
      return 1;
    default:
      return RichTextBox::HandleEvent(ev);
  }
}

int ScrollTextBox::AddDraggable(CaptionedIcon* obj, bool relayoutNow) {
  if (!obj) return 0;
  const uintptr_t id = obj->GetId();
  obj->SubscribeEvent(kInputEnter, GetId(), kStripPointerEnter, id, 0);
  obj->SubscribeEvent(kInputLeave, GetId(), kStripPointerLeave, id, 0);
  obj->SubscribeEvent(kInputLDrag, GetId(), kStripDragMove, id, 0);
  obj->SubscribeEvent(kInputLUp, GetId(), kStripButtonUp, id, 0);
  AppendObject(obj);
  if (relayoutNow) Relayout();
  return 1;
}

void ScrollTextBox::RemoveObject(Entity* obj) {
  if (!obj || !strip_->FindItemOfObject(obj->GetId())) return;
  if (obj->GetId() == strip_->HoverObject()) HideDragFeedback();
  strip_->RemoveObject(obj->GetId());
  SyncModel();
}

void ScrollTextBox::SetHover(CaptionedIcon* obj) {
  strip_->SetHover(obj ? obj->GetId() : 0);
  if (obj) obj->SetHighlight(CaptionedIcon::kHighlighted);
}

void ScrollTextBox::EndHover(CaptionedIcon* obj, uint32_t) {
  if (!obj || obj->GetId() != strip_->HoverObject()) return;
  // A running drag is cancelled: the model lays the icons out again and asks for a redraw.
  strip_->EndHover(obj->GetId());
  SyncModel();
  HideDragFeedback();
  obj->SetHighlight(0);
}

void ScrollTextBox::PlaceMarker(double x, double y, int32_t h) {
  if (!dropMarker_) return;
  dropMarker_->Resize(4, h);
  dropMarker_->ResizeCanvas(4, h);
  dropMarker_->Clear();
  dropMarker_->DrawDottedBorder(kDropMarkerColour);
  dropMarker_->MoveTo(x, y);
  dropMarker_->SetZ(dragCanvas_->GetZ() - 0.001);
  dropMarker_->Show();
  dropMarker_->Refresh();
}

void ScrollTextBox::DragMove(CaptionedIcon* obj, int32_t x, int32_t y) {
  if (!obj || !dragCanvas_ || !GetTextCanvas()) return;
  const bool starting = !strip_->Dragging();
  int32_t cx = x, cy = y;
  ToContentPoint(&cx, &cy);
  const IconStripModel::Target kind = strip_->DragMove(obj->GetId(), cx, cy, obj->GetWidthInt());
  if (!strip_->Dragging()) return;  // not an icon of this box
  if (starting) {
    // The copy is clipped to where the box stands now, which may not be where it was made.
    dragCanvas_->SetRect(static_cast<int32_t>(GetLeft()), static_cast<int32_t>(GetTop()),
                         static_cast<int32_t>(GetRight()), static_cast<int32_t>(GetBottom()));
    obj->DrawDragImage(dragCanvas_);
    dragCanvas_->Show();
    dragCanvas_->Refresh();
  }
  dragCanvas_->MoveTo(x, y);
  dragCanvas_->Refresh();

  const IconStripModel::Marker& m = strip_->GetMarker();
  TextEntity* canvas = GetTextCanvas();
  const double left = canvas->GetLeft() - strip_->ScrollX();
  const double top = canvas->GetTop() - strip_->ScrollY();
  if (kind == IconStripModel::Target::kItem) {
    // Against the left edge of the target icon, as high as it.
    if (Entity* target = FindObjectById(strip_->DropTarget()->code)) {
      PlaceMarker(target->GetLeft(), target->GetY(), static_cast<int32_t>(target->GetHeight()));
    } else {
      PlaceMarker(left + m.x, top + m.centreY, m.height);
    }
  } else if (kind == IconStripModel::Target::kEnd) {
    PlaceMarker(left + m.x, top + m.centreY, m.height);
  }
}

void ScrollTextBox::Drop(int32_t x, int32_t y) {
  if (!strip_->Dragging() || !strip_->HoverObject()) return;
  CaptionedIcon* hover = GetHoverObject();
  if (hover) {
    hover->SetHighlight(0);
    hover->SetZ(GetObjectZ());
    hover->Refresh();
  }
  int32_t cx = x, cy = y;
  ToContentPoint(&cx, &cy);
  // The model moves the item (or leaves the order) and lays the icons out again either way.
  const bool moved = strip_->Drop(cx, cy);
  Render(true);
  if (moved) {
    // Another icon may now lie under the pointer.
    ReTrack();
  } else {
    SetHover(hover);
  }
  HideDragFeedback();
  Relayout();
}

RichTextItem* ScrollTextBox::FindItemOfObject(Entity* obj) {
  return obj ? strip_->FindItemOfObject(obj->GetId()) : nullptr;
}

void ScrollTextBox::CancelDrag() {
  CaptionedIcon* hover = GetHoverObject();
  RelayoutAll();
  Render(true);
  EndHover(hover, 0);
}

void ScrollTextBox::Relayout() {
  RelayoutAll();
  RequestRedraw();
}

Entity* ScrollTextBox::GetFirstObject() {
  const uint32_t id = strip_->GetFirstObject();
  return id ? FindObjectById(id) : nullptr;
}

Entity* ScrollTextBox::GetNextObject(Entity* obj) {
  if (!obj) return nullptr;
  const uint32_t id = strip_->GetNextObject(obj->GetId());
  return id ? FindObjectById(id) : nullptr;
}

void ScrollTextBox::DeleteRange(RichTextItem* from, RichTextItem* to) {
  // A drag of an icon that goes ends here, before its item is freed.
  const bool dragging = strip_->Dragging();
  strip_->ForgetItems(from, to);
  if (dragging && !strip_->Dragging()) HideDragFeedback();
  RichTextBox::DeleteRange(from, to);
  Relayout();
}

void ScrollTextBox::Clear() {
  HideDragFeedback();
  RichTextBox::Clear();
}

void ScrollTextBox::HideDragFeedback() {
  // Both hang under the text canvas with an always-show link: cleared, they stay invisible
  // when the box is shown again.
  for (TextEntity* t : {dragCanvas_, dropMarker_}) {
    if (!t) continue;
    t->Hide();
    t->Clear();
    t->Refresh();
  }
}

void ScrollTextBox::CreateScrollBar() {
  RichTextBox::CreateScrollBar();
  const bool horizontal = (GetBoxStyle() & RTB_SINGLE_LINE) != 0;
  ScrollBar* bar = horizontal ? GetHorizontalBar() : GetVerticalBar();
  if (!bar) return;
  // The strip's bar always shows the skin's own pictures, whatever the engine settings name.
  auto image = [this](const char* name) {
    ImageRef ref;
    GetImageRef(&ref, name, 0);
    return ref;
  };
  if (horizontal) {
    bar->SetTrackImage(image("ScrollBar_HorzBack"));
    bar->SetThumbImage(image("ScrollBar_HorzBtn"));
    bar->SetGripImage(image("ScrollBar_HorzPattern"));
    // An arrow is made once: a second one would stack on the first.
    if (!bar->GetArrowB()) bar->CreateRightArrow(image("ScrollBar_HorzRightBtn"));
    if (!bar->GetArrowA()) bar->CreateLeftArrow(image("ScrollBar_HorzLeftBtn"));
  } else {
    bar->SetTrackImage(image("ScrollBar_VertBack"));
    bar->SetThumbImage(image("ScrollBar_VertBtn"));
    bar->SetGripImage(image("ScrollBar_VertPattern"));
    if (!bar->GetArrowA()) bar->CreateUpArrow(image("ScrollBar_VertUpBtn"));
    if (!bar->GetArrowB()) bar->CreateDownArrow(image("ScrollBar_VertDownBtn"));
  }
}

}  // namespace engine
