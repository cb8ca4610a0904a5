/*
 * Puts a RichTextModel on screen and feeds it the user's input. The model holds the items, layout,
 * selection, caret and scroll position; the box owns the canvases, the scroll bars and the
 * entities embedded in the text. Events enter through HandleEvent, which turns pointer positions
 * into content coordinates and calls the model. SyncModel then repaints selection and caret and
 * asks for a render if the model wants one. Render lets the model draw through Painter and
 * afterwards brings the scroll bars up to date, which can resize the text area and render again.
 * Create must run before the box can show anything.
 */
#include "engine/objects/rich_text_box.h"

#include <algorithm>
#include <cstring>

#include "engine/core/event_codes.h"
#include "engine/core/window_helpers.h"
#include "engine/objects/inline_object.h"
#include "engine/objects/object_module.h"
#include "engine/objects/picture_entity.h"
#include "engine/objects/scroll_bar.h"
#include "engine/objects/text_entity.h"
#include "platform/input.h"
#include "platform/window.h"

namespace engine {

namespace {

// LINK_RECT is left out here, as SyncCanvasRect gives the text canvas a rectangle of its own,
// computed from the text area.
constexpr uint32_t kTextCanvasLinks = LINK_DESTROY | LINK_ROTATE | LINK_REFRESH | LINK_SIZE |
                                      LINK_Z | LINK_MOVE | LINK_ALWAYS_SHOW | LINK_ALWAYS_HIDE;
constexpr uint32_t kSelectionLinks = LINK_ROTATE | LINK_REFRESH | LINK_SIZE | LINK_RECT | LINK_Z |
                                     LINK_MOVE | LINK_ALWAYS_SHOW | LINK_ALWAYS_HIDE;
// The two LINK_ALWAYS flags are missing on purpose of visibility: ApplyCaret and HideCaret alone
// decide when the caret shows, whatever happens to the selection canvas it hangs on.
constexpr uint32_t kCaretLinks =
    LINK_DESTROY | LINK_ROTATE | LINK_REFRESH | LINK_SIZE | LINK_RECT | LINK_Z | LINK_MOVE;
// Embedded objects get their clip from PlaceObject and UpdateObjectClips, so LINK_RECT is not
// among their links.
constexpr uint32_t kObjectLinks = LINK_DESTROY | LINK_ROTATE | LINK_REFRESH | LINK_SIZE | LINK_Z |
                                  LINK_MOVE | LINK_ALWAYS_SHOW | LINK_ALWAYS_HIDE;
constexpr uint32_t kBarLinks =
    LINK_DESTROY | LINK_ROTATE | LINK_REFRESH | LINK_SIZE | LINK_SHOW_HIDE | LINK_Z | LINK_MOVE;
constexpr uint32_t kHighlight = 0x7CA781;
constexpr uint32_t kTransparent = 0xFF00FF;
constexpr int kFontSizeSetting = 5;

}  // namespace

// Draws the model's render into the text canvas and places the embedded objects over it.
class RichTextBox::Painter : public RichTextPainter {
 public:
  explicit Painter(RichTextBox& box) : box_(box) {}

  // Starts a render pass. With saveCache the finished picture is kept first, so that CopyFromCache
  // can reuse parts of it; if canvas and area differ in size the copy is skipped, since rows of
  // another width would not line up.
  void BeginRender(bool saveCache) override {
    TextEntity* text = box_.text_;
    const int32_t w = box_.GetAreaWidth();
    const int32_t h = box_.GetAreaHeight();
    if (saveCache && text->GetPixels() && w == text->GetCanvasWidth() &&
        h == text->GetCanvasHeight() && box_.pixelCache_.size() >= static_cast<size_t>(w) * h) {
      std::memcpy(box_.pixelCache_.data(), text->GetPixels(), static_cast<size_t>(w) * h * 4);
    }
    // This clears the text canvas, so it must come after the copy into the cache.
    box_.DetachObjects();
  }

  // Sets every style anew for each glyph, so that no glyph inherits italic, weight or colour from
  // the one drawn before it.
  void DrawGlyph(const RichTextItem& item, int32_t x, int32_t y, const std::string& text) override {
    if (item.flags & ITEM_NEWLINE) return;  // a line feed only ends its line
    TextEntity* canvas = box_.text_;
    canvas->SetItalic((item.flags & ITEM_ITALIC) != 0);
    // A character made while the face table was full is drawn in the first face.
    const char* face = item.face ? item.face : box_.model_->FaceSlot(0);
    canvas->SetFont(item.height, (item.flags & ITEM_BOLD) ? 700 : 400, face);
    canvas->SetUnderline((item.flags & ITEM_UNDERLINE) != 0);
    canvas->SetTextColor(item.colour, 1.0);
    canvas->DrawText(x, y, text.c_str());
  }

  // Copies a block of the saved picture to a new place on the canvas. Source and target are
  // separate buffers, so the two areas may overlap. The size tests match those of BeginRender:
  // where nothing could be saved, nothing is copied.
  void CopyFromCache(int32_t srcX, int32_t srcY, int32_t dstX, int32_t dstY, int32_t w,
                     int32_t h) override {
    TextEntity* canvas = box_.text_;
    uint8_t* pixels = canvas->GetPixels();
    const int32_t aw = box_.GetAreaWidth();
    const int32_t ah = box_.GetAreaHeight();
    if (!pixels || aw != canvas->GetCanvasWidth() || ah != canvas->GetCanvasHeight() ||
        box_.pixelCache_.size() < static_cast<size_t>(aw) * ah) {
      return;
    }
    const auto* cache = reinterpret_cast<const uint8_t*>(box_.pixelCache_.data());
    // Columns outside the area on either side are cut once; rows one by one.
    const int32_t skip = std::max({0, -srcX, -dstX});
    // In an area 100 wide, srcX -5, dstX 0 and w 50 give skip 5 and span min(50, 105, 100) - 5 =
    // 45. A block wholly outside gives a span of 0 or less.
    const int32_t span = std::min({w, aw - srcX, aw - dstX}) - skip;
    if (span <= 0) return;
    for (int32_t row = 0; row < h; ++row) {
      const int32_t sy = srcY + row;
      const int32_t dy = dstY + row;
      if (sy < 0 || sy >= ah || dy < 0 || dy >= ah) continue;
      // Both buffers hold four bytes per pixel in rows of the area's width, hence the factor 4 on
      // offsets and length.
      std::memcpy(pixels + (static_cast<size_t>(dy) * aw + dstX + skip) * 4,
                  cache + (static_cast<size_t>(sy) * aw + srcX + skip) * 4,
                  static_cast<size_t>(span) * 4);
    }
  }

  // Puts an embedded object at its place in the text and links it to the canvas. The id is looked
  // up on each pass, and one that no longer names an InlineObject is passed over.
  void PlaceObject(uint32_t id, int32_t x, int32_t y, int32_t w, int32_t h) override {
    auto* obj = dynamic_cast<InlineObject*>(box_.FindObjectById(id));
    if (!obj) return;
    TextEntity* canvas = box_.text_;
    // MoveTo takes a centre while the model gives a top left corner. With the canvas's left edge
    // at 100, x 10 and w 20, cx is 120.5 and the object goes to 120.
    const double cx = canvas->GetLeft() + x + (w + 1) / 2.0;
    const double cy = canvas->GetTop() + y + (h + 1) / 2.0;
    Rect clip;
    obj->SetClip(box_.GetTextRect(&clip));
    // Render sets this time before the model runs, so all objects of one pass are shown with the
    // same time.
    if (box_.IsVisible()) obj->ShowObject(box_.lastRenderTime_);
    obj->SetZ(canvas->GetZ() + 0.001);
    obj->MoveTo(static_cast<int32_t>(cx), static_cast<int32_t>(cy));
    obj->Refresh();
    canvas->AddChild(obj, kObjectLinks);
    // DetachObjects walks this list at the next pass; an object missing from it would stay on
    // screen after scrolling away.
    box_.shownObjects_.push_back(id);
  }

 private:
  RichTextBox& box_;
};

// The model exists from construction on and SetModel refuses null, so the methods use model_
// without testing it.
RichTextBox::RichTextBox() : model_(std::make_unique<RichTextModel>(this)) {}

RichTextBox::~RichTextBox() {
  // The model gives its objects back through DestroyObject while the box still stands; they
  // go at once, as nothing may be left for a tick that may never come.
  tearingDown_ = true;
  model_.reset();
}

// Replaces the model and takes ownership. Only the style is carried over; the text and items of
// the old model are not.
void RichTextBox::SetModel(std::unique_ptr<RichTextModel> model) {
  if (!model) return;
  model->SetStyle(model_->GetStyle());
  model_ = std::move(model);
}

bool RichTextBox::ControlHeld() const {
  return plat::IsKeyHeld(plat::kKeyControl);
}

// --- creation and style ----------------------------------------------------------------

void RichTextBox::Create(int32_t width, int32_t height, uint32_t style, uint32_t extra) {
  // Builds the box from the bottom up: background, text canvas, then whatever the style asks for.
  // Canvas sizes are raised to at least 1, and if either canvas cannot be made the rest is
  // skipped.
  boxWidth_ = width;
  boxHeight_ = height;
  Resize(width, height);
  background_ = CreateText(std::max(width, 1), std::max(height, 1), 0xFFFFFF);
  text_ = CreateText(std::max(width, 1), std::max(height, 1), kTransparent);
  if (!background_ || !text_) return;
  background_->MoveTo(GetX(), GetY());
  text_->MoveTo(GetX(), GetY());
  // Depth inside the box goes in small steps: the text lies 0.01 above the background, the
  // selection 0.01 above the text and the caret 0.01 above the selection. Embedded objects are
  // drawn 0.001 above the text, so the highlight still covers them.
  text_->SetZ(background_->GetZ() + 0.01);
  // A glyph that does not fit at the right edge is left out rather than wrapped below.
  FontState font;
  text_->GetFontState(&font);
  font.wrap = 0;
  text_->SetFontState(&font);
  SetBody(background_, kLinkFollowAll);
  background_->AddChild(text_, kTextCanvasLinks);
  extra_ = extra;
  // The style comes before ResizeContent because it may create the selection canvas, which starts
  // at 10 by 10 and gets the area's size there.
  SetBoxStyle(style);
  ResizeContent(width, height);
  AddFont("宋体");
  AddFont("黑体");
  AddFont("幼圆");
  const int size = GetInt(kFontSizeSetting);
  SetFontSize(size > 0 ? size : 14);
  Clear();
}

// The text canvas lies over the background and would receive the input in its place, so it
// forwards the same code to the box. UnsubscribeInput has to undo both.
void RichTextBox::SubscribeInput(uint32_t code) {
  SubscribeSelf(code);
  if (text_) text_->SubscribeEvent(code, GetId(), code, 0, 0);
}

void RichTextBox::UnsubscribeInput(uint32_t code) {
  Unsubscribe(code);
  if (background_) background_->Unsubscribe(code);
  if (text_) text_->Unsubscribe(code);
}

// Stores the style and creates the parts it asks for. It may be called again: existing parts are
// kept, while scroll bars and the extra part are destroyed once their flag is gone.
void RichTextBox::SetBoxStyle(uint32_t style) {
  model_->SetStyle(style);
  SetFocusable(true);
  if (text_) text_->SubscribeEvent(kInputMove, GetId(), kInputMove, 0, 0);
  SubscribeSelf(kInputLostFocus);
  SubscribeInput(kInputWheelForward);
  SubscribeInput(kInputWheelBackward);
  // Presses reach a box whose links can be clicked even when it takes no selection.
  if (style & RTB_LINKS) SubscribeInput(kInputLDown);
  if (style & RTB_SELECTABLE) {
    EnableSelection(true);
    if (!selection_ && text_) {
      selection_ = CreateText(10, 10, kTransparent);
      if (selection_) {
        selection_->SetZ(text_->GetZ() + 0.01);
        selection_->SetTextColor(kHighlight, 1.0);
        selection_->MoveTo(text_->GetX(), text_->GetY());
        selection_->Show();
        // Half-transparent over the text: the blitter places inverting pictures by their
        // turned square, off the canvas's own rectangle, so the highlight is blended instead.
        selection_->SetOpacity(0.5);
        text_->AddChild(selection_, kSelectionLinks);
      }
    }
    // The caret is a child of the selection canvas, so RTB_CARET has an effect only together with
    // RTB_SELECTABLE.
    if (style & RTB_CARET) CreateCaret();
  }
  if (style & RTB_SCROLLBARS) {
    CreateScrollBar();
    UpdateScrollBars();
  } else {
    DestroyBar(&verticalBar_);
    DestroyBar(&horizontalBar_);
  }
  if (style & RTB_EXTRA_PART) {
    CreateExtraPart();
  } else {
    if (Entity* part = GetExtraPart()) EngineObject::DestroyObject(part, true);
    extraPartId_ = 0;
  }
}

// Turning links off leaves the press subscribed, as the selection relies on the same subscription.
void RichTextBox::EnableLinks(bool on) {
  model_->EnableLinks(on);
  if (on) SubscribeInput(kInputLDown);
}

// The style flag changes together with the subscriptions, because OnDragMove and OnDoubleClick
// test it before they touch the model.
void RichTextBox::EnableSelection(bool on) {
  if (on) {
    for (uint32_t code : {kInputLDown, kInputLUp, kInputLDrag, kInputDoubleClick}) {
      SubscribeInput(code);
    }
    SubscribeSelf(kInputKeyDown);
    model_->SetStyle(model_->GetStyle() | RTB_SELECTABLE);
  } else {
    for (uint32_t code : {kInputLDown, kInputLDrag, kInputDoubleClick}) UnsubscribeInput(code);
    Unsubscribe(kInputKeyDown);
    model_->SetStyle(model_->GetStyle() & ~RTB_SELECTABLE);
  }
}

void RichTextBox::EnableDrag(bool) {
  if (background_) background_->SubscribeEvent(kInputLDrag, GetId(), kEventDragStep, 0, 0);
}

// Takes the address of the member so that it can be nulled; CreateScrollBar makes a new bar only
// when the member is null.
void RichTextBox::DestroyBar(ScrollBar** bar) {
  if (!*bar) return;
  EngineObject::DestroyObject(*bar, true);
  *bar = nullptr;
}

// Looks the image name up among the string settings and uses the fallback when the entry is
// missing or empty.
ImageRef RichTextBox::BarImage(int key, const char* fallback) {
  const char* name = GetString(static_cast<uint32_t>(key));
  ImageRef ref;
  GetImageRef(&ref, name && *name ? name : fallback, 0);
  return ref;
}

// Makes the one bar that fits the style: horizontal for a single-line box, vertical otherwise. A
// bar that already exists is left as it is.
void RichTextBox::CreateScrollBar() {
  if (!background_) return;
  if (!(GetBoxStyle() & RTB_SINGLE_LINE)) {
    if (verticalBar_) return;
    verticalBar_ = static_cast<ScrollBar*>(Register(std::make_unique<ScrollBar>()));
    if (!verticalBar_) return;
    const ImageRef track = BarImage(22, "ScrollBar_VertBack");
    // The length of 100 is provisional; ResizeContent fits the bar to the box when it is shown.
    verticalBar_->Create(GetId(), track.width, 100, kScrollVertical, 0);
    background_->AddChild(verticalBar_, kBarLinks);
    verticalBar_->SetTrackImage(track);
    verticalBar_->SetThumbImage(BarImage(23, "ScrollBar_VertBtn"));
    verticalBar_->SetGripImage(BarImage(24, "ScrollBar_VertPattern"));
    verticalBar_->CreateUpArrow(BarImage(25, "ScrollBar_VertUpBtn"));
    verticalBar_->CreateDownArrow(BarImage(26, "ScrollBar_VertDownBtn"));
    verticalBar_->MoveTo(GetX(), GetY());
    // The bar starts hidden, and UpdateScrollBars shows it once the model reports that the content
    // needs it.
    verticalBar_->Hide();
  } else {
    if (horizontalBar_) return;
    horizontalBar_ = static_cast<ScrollBar*>(Register(std::make_unique<ScrollBar>()));
    if (!horizontalBar_) return;
    const ImageRef track = BarImage(27, "ScrollBar_HorzBack");
    horizontalBar_->Create(GetId(), 100, track.height, kScrollHorizontal, 0);
    background_->AddChild(horizontalBar_, kBarLinks);
    horizontalBar_->SetTrackImage(track);
    horizontalBar_->SetThumbImage(BarImage(28, "ScrollBar_HorzBtn"));
    horizontalBar_->SetGripImage(BarImage(29, "ScrollBar_HorzPattern"));
    horizontalBar_->CreateLeftArrow(BarImage(30, "ScrollBar_HorzLeftBtn"));
    horizontalBar_->CreateRightArrow(BarImage(31, "ScrollBar_HorzRightBtn"));
    horizontalBar_->MoveTo(GetX(), GetY());
    horizontalBar_->Hide();
  }
}

// Shows or hides the bars as the model needs them and passes on position, page and total. Showing
// or hiding changes the room left for the text, so it goes through ResizeContent and thus through
// a full layout.
void RichTextBox::UpdateScrollBars() {
  if (!(GetBoxStyle() & RTB_SCROLLBARS) || !background_) return;
  const double step = text_ ? text_->Font().size : -1.0;
  if (ScrollBar* bar = verticalBar_) {
    const ScrollBarState s = model_->VerticalBarState();
    if (s.needed && !verticalBarShown_) {
      bar->SetZ(background_->GetZ() + 0.2);
      // Set before ResizeContent, which reads the flag to make room for the bar and, through
      // Render, comes back into this method. With the flag already set, that inner call does not
      // show the bar a second time.
      verticalBarShown_ = true;
      bar->Show();
      bar->Refresh();
      ResizeContent(GetAreaWidth(), GetAreaHeight());
    } else if (!s.needed && verticalBarShown_) {
      verticalBarShown_ = false;
      bar->Hide();
      bar->Refresh();
      // ResizeContent expects the size with the bar's room included. A 200 wide area shrinks to
      // 180 when a 20 wide bar appears, and 180 + 20 restores it here.
      ResizeContent(GetAreaWidth() + static_cast<int32_t>(bar->GetWidth()), GetAreaHeight());
    }
    // Read again, because the resize above may have laid the text out anew and changed the
    // numbers.
    const ScrollBarState now = model_->VerticalBarState();
    bar->SetScrollState(now.position, now.page, now.total, step);
  }
  if (ScrollBar* bar = horizontalBar_) {
    const ScrollBarState s = model_->HorizontalBarState();
    if (s.needed && !horizontalBarShown_) {
      bar->SetZ(background_->GetZ() + 0.2);
      horizontalBarShown_ = true;
      bar->Show();
      bar->Refresh();
      ResizeContent(GetAreaWidth(), GetAreaHeight());
    } else if (!s.needed && horizontalBarShown_) {
      horizontalBarShown_ = false;
      bar->Hide();
      bar->Refresh();
      ResizeContent(GetAreaWidth(), GetAreaHeight() + static_cast<int32_t>(bar->GetHeight()));
    }
    const ScrollBarState now = model_->HorizontalBarState();
    bar->SetScrollState(now.position, now.page, now.total, step);
  }
}

// --- geometry and background -----------------------------------------------------------

void RichTextBox::MoveTo(double x, double y) {
  ControlBase::MoveTo(x, y);
  // The text rectangle and the objects' clips are absolute positions, so they have to be computed
  // again after every move.
  SyncCanvasRect();
}

void RichTextBox::MoveBy(double dx, double dy) {
  ControlBase::MoveBy(dx, dy);
  SyncCanvasRect();
}

void RichTextBox::ScaleSize(double fx, double fy) {
  // The text area keeps its share of the box; a shown bar's room is scaled with it and taken
  // off again by ResizeContent.
  const int32_t w = GetAreaWidth() + ShownBarWidth();
  const int32_t h = GetAreaHeight() + ShownBarHeight();
  ControlBase::ScaleSize(fx, fy);
  ResizeContent(static_cast<int32_t>(w * fx), static_cast<int32_t>(h * fy));
}

// Gives the text area in engine coordinates, or an empty rectangle without a text canvas. Halves
// are rounded up so that an odd size loses no column: 101 wide around x 200 gives 149 to 251.
// Returning out lets callers pass the result straight on.
Rect* RichTextBox::GetTextRect(Rect* out) const {
  *out = Rect{};
  if (!text_) return out;
  const int32_t hw = (GetAreaWidth() + 1) / 2;
  const int32_t hh = (GetAreaHeight() + 1) / 2;
  out->left = static_cast<int32_t>(text_->GetX() - hw);
  out->top = static_cast<int32_t>(text_->GetY() - hh);
  out->right = static_cast<int32_t>(text_->GetX() + hw);
  out->bottom = static_cast<int32_t>(text_->GetY() + hh);
  return out;
}

void RichTextBox::SyncCanvasRect() {
  if (!text_) return;
  Rect r;
  GetTextRect(&r);
  text_->SetRect(r.left, r.top, r.right, r.bottom);
  UpdateObjectClips();
}

// Only objects placed by the last render need this; the others get their clip when PlaceObject
// shows them.
void RichTextBox::UpdateObjectClips() {
  Rect r;
  GetTextRect(&r);
  for (uint32_t id : shownObjects_) {
    if (auto* obj = dynamic_cast<InlineObject*>(FindObjectById(id))) obj->SetClip(&r);
  }
}

void RichTextBox::ResizeEmbeddedControls() {
  TellEmbeddedArea(GetAreaWidth(), GetAreaHeight());
}

// Tells every embedded object the new area, then copies the size it settled on into its item. The
// event is handed over directly, so the sizes are final when the loop moves on.
void RichTextBox::TellEmbeddedArea(int32_t w, int32_t h) {
  for (RichTextItem* it = model_->FirstItem(); it; it = it->next) {
    if (!(it->flags & ITEM_OBJECT)) continue;
    auto* obj = dynamic_cast<InlineObject*>(FindObjectById(it->code));
    if (!obj) continue;
    EngineEvent ev{obj->GetId(), kContainerResized, static_cast<uintptr_t>(w),
                   static_cast<uintptr_t>(h)};
    obj->HandleEvent(&ev);
    // Item sizes are 16 bits wide; the clamp keeps a larger number from wrapping round to a small
    // one.
    it->width = static_cast<uint16_t>(std::clamp(obj->GetWidthInt(), 0, 0xFFFF));
    it->height = static_cast<uint16_t>(std::clamp(obj->GetHeightInt(), 0, 0xFFFF));
  }
}

// Fits canvases, bar and layout to a new size. Here w and h include the room of a shown bar, which
// is taken off inside; callers that start from the current area must add ShownBarWidth or
// ShownBarHeight first. Sizes below 1 are ignored. If both bars are marked as shown, the vertical
// one wins.
void RichTextBox::ResizeContent(int32_t w, int32_t h) {
  if (!text_ || w < 1 || h < 1) return;
  const uint32_t style = GetBoxStyle();
  int32_t areaW = w;
  int32_t areaH = h;
  Entity* vbar = verticalBar_;
  Entity* hbar = horizontalBar_;
  if ((style & RTB_SCROLLBARS) && verticalBarShown_ && vbar) {
    const double b = vbar->GetWidth();
    areaW = static_cast<int32_t>(w - b);
    // For a box centred at 500 with w 200, a 20 wide bar and no margin, the text is 180 wide
    // around 490 and ends at 580. The bar's centre is then 490 + 90 + 10 = 590, so it fills 580 to
    // 600.
    text_->MoveTo(GetX() + marginX_ - b / 2, GetY() + marginY_);
    vbar->MoveTo(text_->GetX() + areaW / 2 + b / 2, text_->GetY());
    vbar->Resize(b, h);
    vbar->Refresh();
  } else if ((style & RTB_SCROLLBARS) && horizontalBarShown_ && hbar) {
    const double b = hbar->GetHeight();
    areaH = static_cast<int32_t>(h - b);
    text_->MoveTo(GetX(), GetY() - b / 2);
    hbar->MoveTo(text_->GetX(), text_->GetY() + areaH / 2 + b / 2);
    hbar->Resize(w, b);
    hbar->Refresh();
  } else {
    text_->MoveTo(GetX() + marginX_, GetY() + marginY_);
  }
  areaW = std::max(areaW, 1);
  areaH = std::max(areaH, 1);
  text_->ResizeCanvas(areaW, areaH);
  text_->Resize(areaW, areaH);
  text_->Clear();
  if (selection_) {
    selection_->ResizeCanvas(areaW, areaH);
    selection_->Resize(areaW, areaH);
    selection_->MoveTo(text_->GetX(), text_->GetY());
    selection_->Clear();
  }
  // The saved picture belongs to the old size, so it is wiped, and the buffer grows or shrinks to
  // hold at least one element per pixel of the new area.
  pixelCache_.assign(static_cast<size_t>(std::max(w, areaW)) * std::max(h, areaH), 0);
  // Embedded objects learn the new area first, so that the layout uses the sizes they take
  // for it; then the model lays the whole text out again.
  TellEmbeddedArea(areaW, areaH);
  model_->SetArea(areaW, areaH);
  SyncCanvasRect();
  // Drops the redraw the model may have asked for, since the next line draws everything anyway,
  // without the cache that was just wiped.
  model_->TakeRedraw();
  Render(false);
}

// Makes the box as high as its content and returns whether it did. It declines when there is no
// content, when the height already fits, or when the content reaches the screen height less the
// box's current height: 400 or more for a box of 200 on a screen of 600.
bool RichTextBox::FitAreaToContent() {
  if (!text_ || fitting_) return false;
  const auto content = static_cast<int32_t>(GetContentHeight());
  const auto height = static_cast<int32_t>(GetHeight());
  if (content < 1 || content == GetAreaHeight() || content >= GetScreenHeight() - height) {
    return false;
  }
  const auto top = static_cast<int32_t>(GetTop());
  const int32_t width = GetAreaWidth() + ShownBarWidth();
  const int32_t boxHeight = content + ShownBarHeight();
  // ResizeContent renders and can lead back here; the flag turns such an inner call away.
  fitting_ = true;
  // The box and its background take the new height with the text area, so that the top edge
  // can stay where it was.
  boxHeight_ = boxHeight;
  Resize(GetWidth(), boxHeight);
  SetBackgroundSize(static_cast<int32_t>(GetWidth()), boxHeight);
  ResizeContent(width, boxHeight);
  // MoveTo takes the centre, so with the top at 100 and a new height of 80 the box moves to y 140
  // and its top stays at 100.
  MoveTo(GetX(), top + boxHeight / 2.0);
  Refresh();
  fitting_ = false;
  return true;
}

void RichTextBox::SetMargins(int32_t x, int32_t y) {
  marginX_ = x;
  marginY_ = y;
  // The room of a shown bar is given with the area, so that it is not taken a second time.
  ResizeContent(GetAreaWidth() + ShownBarWidth(), GetAreaHeight() + ShownBarHeight());
}

int32_t RichTextBox::ShownBarWidth() const {
  if (!(GetBoxStyle() & RTB_SCROLLBARS) || !verticalBarShown_ || !verticalBar_) return 0;
  return static_cast<int32_t>(verticalBar_->GetWidth());
}

int32_t RichTextBox::ShownBarHeight() const {
  // A shown vertical bar makes this 0, matching ResizeContent, which takes no height off in that
  // case.
  if (!(GetBoxStyle() & RTB_SCROLLBARS) || verticalBarShown_ || !horizontalBarShown_ ||
      !horizontalBar_)
    return 0;
  return static_cast<int32_t>(horizontalBar_->GetHeight());
}

void RichTextBox::RedrawBackground() {
  if (!background_) return;
  background_->Clear();
  if (GetBoxStyle() & RTB_BACK_IMAGE) {
    ImageRef ref;
    GetImageRef(&ref, backgroundImage_.c_str(), 0);
    if (ref.image) background_->DrawImage(&ref, 0, 0, -1, -1, 0.0, 1.0);
  }
  background_->Refresh();
}

void RichTextBox::SetBackgroundSize(int32_t w, int32_t h) {
  if (!background_ || w < 1 || h < 1) return;
  background_->ResizeCanvas(w, h);
  background_->Resize(w, h);
  RedrawBackground();
}

void RichTextBox::SetBackgroundColor(uint32_t colour) {
  // Colour and image exclude each other: setting one clears the style flag of the other, and
  // RedrawBackground goes by that flag.
  model_->SetStyle((GetBoxStyle() & ~RTB_BACK_IMAGE) | RTB_BACK_COLOUR);
  if (background_) background_->SetBackColor(colour);
  RedrawBackground();
}

void RichTextBox::SetBackgroundImage(const char* name) {
  if (background_) background_->SetBackColor(kTransparent);
  model_->SetStyle((GetBoxStyle() & ~RTB_BACK_COLOUR) | RTB_BACK_IMAGE);
  backgroundImage_ = name ? name : "";
  RedrawBackground();
}

void RichTextBox::DrawBackgroundImage(ImageRef image, int32_t x, int32_t y, int32_t w, int32_t h) {
  if (!background_) return;
  // Drawn straight onto the canvas and not remembered, so the next RedrawBackground wipes it.
  background_->DrawImage(&image, x, y, w, h, 0.0, 1.0);
  background_->Refresh();
}

void RichTextBox::SetMaxLines(int32_t n) {
  model_->SetMaxLines(n);
  SyncModel();
}

void RichTextBox::SetTextColor(uint32_t colour) {
  model_->SetTextColor(colour);
  SetCaretColor(colour);
}

Entity* RichTextBox::GetLinkTipCanvas() const {
  return text_;
}

double RichTextBox::GetObjectZ() const {
  return text_ ? text_->GetZ() + 0.01 : GetZ();
}

// --- text and items ----------------------------------------------------------------------

void RichTextBox::SyncModel() {
  // Follows nearly every change to the model. The selection goes first because painting one hides
  // the caret in the model, which ApplyCaret then sees. The text itself is redrawn only if the
  // model asks for it.
  PaintSelection();
  ApplyCaret();
  if (model_->TakeRedraw()) RequestRedraw();
}

// Takes over the buffer, which must come from new char[]; it is freed even when the text is empty,
// and null is harmless.
void RichTextBox::AppendTextAndFree(char* markup) {
  AppendText(markup);
  delete[] markup;
}

void RichTextBox::AppendText(const char* markup) {
  if (!markup || !*markup) return;
  model_->AppendText(markup);
  SyncModel();
}

void RichTextBox::AppendPlainText(const char* text) {
  if (!text || !*text) return;
  model_->AppendPlainText(text);
  SyncModel();
}

void RichTextBox::AppendObject(InlineObject* obj) {
  if (!obj) return;
  // An object larger than the area is told the area's size before the model takes it in, so that
  // it has the chance to adapt. The event goes straight to the object, which is why its target id
  // can stay 0.
  if (obj->GetWidthInt() > GetAreaWidth() || obj->GetHeightInt() > GetAreaHeight()) {
    EngineEvent ev{0, kContainerResized, static_cast<uintptr_t>(GetAreaWidth()),
                   static_cast<uintptr_t>(GetAreaHeight())};
    obj->HandleEvent(&ev);
  }
  if (GetStyle() & STYLE_TOP_LAYER) obj->MakeTopLayer();
  PrepareObject(obj, GetObjectZ());
  model_->AppendObject(obj->GetId());
  SyncModel();
}

void RichTextBox::FitAndScroll() {
  model_->FitAndScroll();
  SyncModel();
}

// Gathers redraw requests: while a render is queued or running, further ones are dropped, so a run
// of appends costs one render. RTB_RENDER_NOW draws at once instead of waiting for the
// kRichTextRender event.
void RichTextBox::RequestRedraw() {
  model_->TakeRedraw();
  if (redrawPending_ || rendering_) return;
  if (GetBoxStyle() & RTB_RENDER_NOW) {
    Render(true);
    return;
  }
  redrawPending_ = true;
  EngineEvent ev{GetId(), kRichTextRender, 0, 0};
  Wait(5, &ev);
}

void RichTextBox::DeleteBackward() {
  model_->DeleteBackward();
  SyncModel();
}

void RichTextBox::DeleteForward() {
  model_->DeleteForward();
  SyncModel();
}

void RichTextBox::DeleteItemAt(int32_t index) {
  model_->DeleteItemAt(index);
  SyncModel();
}

void RichTextBox::DeleteRange(RichTextItem* from, RichTextItem* to) {
  model_->DeleteRange(from, to);
  SyncModel();
}

void RichTextBox::DeleteItem(RichTextItem* item) {
  model_->DeleteItem(item);
  SyncModel();
}

void RichTextBox::RemoveObjectItem(uint32_t objectId, bool destroyObject) {
  model_->RemoveObjectItem(objectId, destroyObject);
  SyncModel();
}

void RichTextBox::HideItemAt(int32_t index) {
  RichTextItem* item = model_->ItemAtIndex(index);
  if (item && (item->flags & ITEM_OBJECT)) {
    // An embedded object is an entity of its own, so it is hidden here as well as in the model.
    if (auto* obj = dynamic_cast<InlineObject*>(FindObjectById(item->code))) obj->HideObject();
  }
  model_->HideItemAt(index);
}

void RichTextBox::ShowItemAt(int32_t index) {
  model_->ShowItemAt(index);
}

void RichTextBox::ShowAllItems() {
  model_->ShowAllItems();
}

void RichTextBox::RelayoutAll() {
  model_->RelayoutAll();
  SyncModel();
}

void RichTextBox::TrimLines() {
  model_->TrimLines();
  SyncModel();
}

void RichTextBox::Clear() {
  // Objects are taken off the canvas while their ids can still be found; after that the model may
  // drop its items.
  DetachObjects();
  hoveredLink_ = 0;
  model_->Clear();
  if (selection_) {
    selection_->Hide();
    selection_->Clear();
    selection_->Refresh();
  }
  if (text_) {
    text_->Clear();
    text_->Refresh();
  }
  UpdateScrollBars();
  // Only a caret that is on show is placed again, so clearing a box without one does not bring it
  // up.
  if (caret_ && caret_->IsVisible()) PlaceCaret(nullptr);
  SyncModel();
}

// --- objects made for the markup -------------------------------------------------------------

void RichTextBox::PrepareObject(Entity* obj, double z) {
  if (auto* inl = dynamic_cast<InlineObject*>(obj)) {
    Rect r;
    inl->SetClip(GetTextRect(&r));
  }
  obj->SetZ(z);
  obj->Refresh();
}

// Makes a picture object for the model and returns its id, or 0 when the image is missing or the
// frame lies outside it: with 4 frames, 0 to 3 are valid. The object is registered first, as it
// needs its id, and the module owns it from then on.
uint32_t RichTextBox::MakePicture(const std::string& image, int32_t frame, int32_t w, int32_t h) {
  ImageRef ref;
  GetImageRef(&ref, image.c_str(), frame);
  if (!ref.image || frame < 0 || frame >= ref.image->frameCount) return 0;
  auto* obj = static_cast<InlineObject*>(Register(std::make_unique<InlineObject>()));
  if (!obj) return 0;
  obj->MakePicture(ref, w, h);
  obj->SetPlainText("[图片]");
  if (GetStyle() & STYLE_TOP_LAYER) obj->MakeTopLayer();
  PrepareObject(obj, GetObjectZ());
  return obj->GetId();
}

uint32_t RichTextBox::MakeAnimation(const std::string& image, int32_t w, int32_t h) {
  ImageRef ref;
  GetImageRef(&ref, image.c_str(), 0);
  if (!ref.image) return 0;
  auto* obj = static_cast<InlineObject*>(Register(std::make_unique<InlineObject>()));
  if (!obj) return 0;
  obj->MakeAnimation(image.c_str(), w, h);
  obj->SetPlainText("[图片]");
  if (GetStyle() & STYLE_TOP_LAYER) obj->MakeTopLayer();
  PrepareObject(obj, GetObjectZ());
  return obj->GetId();
}

uint32_t RichTextBox::MakeButton(const std::string& image, const std::string& url, int32_t w,
                                 int32_t h) {
  ImageRef ref;
  GetImageRef(&ref, image.c_str(), 0);
  if (!ref.image) return 0;
  auto* obj = static_cast<InlineObject*>(Register(std::make_unique<InlineObject>()));
  if (!obj) return 0;
  obj->MakeButton(image.c_str(), GetId(), w, h);
  obj->SetLink(url.c_str());
  // ObjectPlainText returns this, so in plain text a button stands as its link and not as a
  // picture mark.
  obj->SetPlainText(url.c_str());
  PrepareObject(obj, text_ ? text_->GetZ() + 0.01 : GetZ());
  return obj->GetId();
}

// A link object gets no depth or clip here, as it is not placed in the text like a picture.
// OnMouseMove and OnLeftDown reach it through the item it belongs to.
uint32_t RichTextBox::MakeLink(const std::string& url, const std::string& tipImage) {
  auto* link = static_cast<LinkObject*>(Register(std::make_unique<LinkObject>()));
  if (!link) return 0;
  link->SetOwner(this);
  link->SetLink(url.c_str(), tipImage.c_str(), GetId());
  return link->GetId();
}

// Leaves w and h untouched when it returns false.
bool RichTextBox::ObjectSize(uint32_t id, int32_t* w, int32_t* h) {
  auto* obj = dynamic_cast<InlineObject*>(FindObjectById(id));
  if (!obj) return false;
  *w = obj->GetWidthInt();
  *h = obj->GetHeightInt();
  return true;
}

std::string RichTextBox::ObjectPlainText(uint32_t id) {
  auto* obj = dynamic_cast<InlineObject*>(FindObjectById(id));
  return obj ? std::string(obj->GetPlainText()) : std::string();
}

void RichTextBox::DestroyObject(uint32_t id) {
  // The hover id and the shown list are cleaned before the object goes, so that neither keeps an
  // id that names nothing.
  if (id == hoveredLink_) hoveredLink_ = 0;
  std::erase(shownObjects_, id);
  Entity* obj = FindObjectById(id);
  if (!obj) return;
  if (text_) text_->RemoveChild(id);
  if (tearingDown_) {
    GetObjectModule()->OnMessage(kMsgRemoveObject, id, 0);
  } else {
    EngineObject::DestroyObject(obj, true);
  }
}

// --- drawing ----------------------------------------------------------------------------

void RichTextBox::DetachObjects() {
  // Empties the text canvas and takes the shown objects off it. They are hidden and unlinked but
  // not destroyed; the next pass places again those the model asks for.
  if (!text_) return;
  text_->Clear();
  for (uint32_t id : shownObjects_) {
    if (auto* obj = dynamic_cast<InlineObject*>(FindObjectById(id))) {
      obj->HideObject();
      text_->RemoveChild(id);
    }
  }
  shownObjects_.clear();
  text_->Refresh();
}

// Draws the whole box: text and objects through Painter, then selection, caret and scroll bars.
// The pending flag is cleared first so that later changes can queue a new render, and rendering_
// keeps requests made during the pass from queueing one.
void RichTextBox::Render(bool useCache) {
  redrawPending_ = false;
  if (!text_) return;
  rendering_ = true;
  lastRenderTime_ = Now();
  Painter painter(*this);
  model_->Render(painter, useCache);
  text_->Refresh();
  Refresh();
  PaintSelection();
  ApplyCaret();
  // Needs the finished layout, hence its late place. If a bar appears or goes, this resizes the
  // area and runs a nested Render before returning.
  UpdateScrollBars();
  model_->TakeRedraw();
  rendering_ = false;
}

void RichTextBox::PaintSelection() {
  if (!selection_) return;
  if (!model_->HasSelection()) {
    if (selection_->IsVisible()) {
      selection_->Hide();
      selection_->Clear();
      selection_->Refresh();
    }
    return;
  }
  // A selection takes the caret's place, and the model is told so as well.
  HideCaret();
  selection_->Show();
  selection_->Clear();
  const RichTextModel& m = *model_;
  // Set only after Clear, which should wipe to the transparent colour; it is set back below for
  // the same reason.
  selection_->SetBackColor(kHighlight);
  // The end item is not part of the selection, and a null end runs to the last item.
  for (const RichTextItem* it = m.SelectionStart(); it && it != m.SelectionEnd(); it = it->next) {
    if (it->flags & ITEM_HIDDEN) continue;
    // Items hold content coordinates, the canvas shows a window onto them: a line top of 120 with
    // ScrollY 100 is drawn at 20.
    selection_->FillRect(it->x - m.ScrollX(), it->lineTop - m.ScrollY(),
                         it->x + it->width + it->spacing - m.ScrollX(),
                         it->y + it->height - m.ScrollY() + m.GapOf(*it));
  }
  selection_->SetBackColor(kTransparent);
  selection_->Refresh();
}

// --- caret --------------------------------------------------------------------------------

void RichTextBox::CreateCaret() {
  if (caret_ || !selection_) return;
  caret_ = CreateText(1, 10, caretColour_);
  if (!caret_) return;
  caret_->SetBackColor(caretColour_);
  caret_->SetZ(selection_->GetZ() + 0.01);
  Rect r;
  GetTextRect(&r);
  caret_->SetRect(r.left, r.top, r.right, r.bottom);
  selection_->AddChild(caret_, kCaretLinks);
}

void RichTextBox::SetCaretColor(uint32_t colour) {
  caretColour_ = colour;
  if (!caret_) return;
  // The caret is nothing but its canvas's back colour, so Clear is enough to repaint it.
  caret_->SetBackColor(colour);
  caret_->Clear();
  caret_->Refresh();
}

void RichTextBox::PlaceCaret(RichTextItem* item) {
  model_->PlaceCaret(item);
  ApplyCaret();
}

// Brings the caret entity into line with the model, which decides whether it shows and where. The
// place is relative to the text canvas and is measured from the caret's bottom.
void RichTextBox::ApplyCaret() {
  if (!caret_ || !text_) return;
  if (!model_->CaretShown()) {
    if (caret_->IsVisible()) {
      CancelActionsOf(caret_->GetId());
      caret_->Hide();
      caret_->Refresh();
    }
    return;
  }
  const CaretPlace& c = model_->GetCaretPlace();
  const auto left = static_cast<int32_t>(text_->GetLeft());
  const auto top = static_cast<int32_t>(text_->GetTop());
  const int32_t h = std::max(c.height, 1);
  const int32_t x = left + c.x;
  const int32_t bottom = top + c.bottom;
  caret_->ResizeCanvas(1, h);
  caret_->Resize(1, h);
  caret_->Clear();
  caret_->Show();
  // MoveTo takes the centre: a bottom of 116 and a height of 16 give y 108.
  caret_->MoveTo(x + 1, bottom - h / 2.0);
  caret_->Refresh();
  // Blinks: on and off every 500 ms from now on.
  CancelActionsOf(caret_->GetId());
  // A pulse cancelled halfway may leave the caret faint, so the new one starts from full opacity.
  caret_->SetOpacity(1.0);
  PulseOpacity(caret_, 1.0, 0xFFFFFFFF, 500, 1.0, 0.0, nullptr);
  // The input method shows its composition at the caret (client coordinates of the window).
  if (plat::Window* window = GetMainWindow()) {
    Rect view;
    GetViewRect(&view);
    const int32_t cx = x - view.left;
    const int32_t cy = bottom - h - view.top;
    window->SetTextInputRect({cx, cy, cx + 1, cy + h});
  }
}

void RichTextBox::HideCaret() {
  // The model has to know too, or the next ApplyCaret would show the caret again.
  model_->HideCaret();
  if (!caret_) return;
  CancelActionsOf(caret_->GetId());
  caret_->Hide();
  caret_->Refresh();
}

void RichTextBox::CaretLeft() {
  model_->CaretLeft();
  SyncModel();
}

void RichTextBox::CaretRight() {
  model_->CaretRight();
  SyncModel();
}

void RichTextBox::CaretUp() {
  model_->CaretUp();
  SyncModel();
}

void RichTextBox::CaretDown() {
  model_->CaretDown();
  SyncModel();
}

void RichTextBox::OnFocusLost() {
  model_->PlaceCaret(nullptr);
  // Comes after PlaceCaret, so the caret ends up hidden even if placing it marked it as shown.
  HideCaret();
  if (GetBoxStyle() & RTB_HIDE_ON_BLUR) {
    Hide();
    Refresh();
  }
}

// --- selection, clipboard, links, scrolling -----------------------------------------------

void RichTextBox::ClearSelection() {
  model_->ClearSelection();
  PaintSelection();
}

void RichTextBox::SelectAll() {
  model_->SelectAll();
  SyncModel();
}

void RichTextBox::SelectRange(RichTextItem* from, RichTextItem* to) {
  model_->SelectRange(from, to);
  SyncModel();
}

bool RichTextBox::CopySelection() {
  return model_->CopySelection();
}

void RichTextBox::PasteText() {
  model_->PasteText();
  SyncModel();
}

bool RichTextBox::OpenLink(const char* url) {
  return model_->OpenLink(url);
}

bool RichTextBox::OpenTextLink(const RichTextItem* item) {
  return model_->OpenTextLink(item);
}

void RichTextBox::ScrollTo(int32_t pos) {
  model_->ScrollTo(pos);
  SyncModel();
}

void RichTextBox::ScrollToEnd() {
  model_->ScrollToEnd();
  SyncModel();
}

void RichTextBox::RefreshScroll() {
  model_->RefreshScroll();
  SyncModel();
}

void RichTextBox::LineUp() {
  model_->ScrollUp();
  SyncModel();
}

void RichTextBox::LineDown() {
  model_->ScrollDown();
  SyncModel();
}

void RichTextBox::ShowHandCursor() {
  ShowPointerCursor(this, true);
}

void RichTextBox::HideHandCursor() {
  ShowPointerCursor(this, false);
}

// Turns an engine point into content coordinates in place. With the canvas's top at 100 and
// ScrollY 40, y 130 becomes 70. Without a text canvas the point is left unchanged.
void RichTextBox::ToContentPoint(int32_t* x, int32_t* y) const {
  if (!text_) return;
  *x = static_cast<int32_t>(*x - text_->GetLeft() + model_->ScrollX());
  *y = static_cast<int32_t>(*y - text_->GetTop() + model_->ScrollY());
}

// --- pointer and keys ---------------------------------------------------------------------

void RichTextBox::OnMouseMove(int32_t x, int32_t y) {
  // Sets the cursor and the link tip for the item under the pointer. A text link gets the hand
  // only, a link object gets hand and tip, and anything else removes both.
  int32_t px = x, py = y;
  ToContentPoint(&px, &py);
  const RichTextItem* item = model_->ItemAt(px, py);
  // The hovered link is kept as an id and looked up each time, since it may have been destroyed
  // between two moves.
  auto hovered = [this] { return dynamic_cast<LinkObject*>(FindObjectById(hoveredLink_)); };
  auto forget = [&] {
    if (LinkObject* old = hovered()) old->HideTip(x, y);
    hoveredLink_ = 0;
  };
  if (item && (item->flags & ITEM_TEXT_LINK)) {
    ShowHandCursor();
    forget();
    return;
  }
  if (item && (item->flags & ITEM_LINK)) {
    auto* link = dynamic_cast<LinkObject*>(FindObjectById(model_->LinkObjectOf(item)));
    if (!link) return;
    // Tips change only when the pointer enters another link; moving about within one leaves its
    // tip alone.
    if (link->GetId() != hoveredLink_) {
      if (LinkObject* old = hovered()) old->HideTip(x, y);
      link->ShowTip(x, y);
    }
    link->ShowHandCursor(x, y);
    hoveredLink_ = link->GetId();
    return;
  }
  HideHandCursor();
  forget();
}

void RichTextBox::OnLeftDown(int32_t x, int32_t y) {
  SetFocusObject(GetId());
  int32_t px = x, py = y;
  ToContentPoint(&px, &py);
  const RichTextItem* item = model_->CaretItemAt(px, py);
  if (item && (item->flags & ITEM_LINK)) {
    if (auto* link = dynamic_cast<LinkObject*>(FindObjectById(model_->LinkObjectOf(item)))) {
      // The link gets the engine point, while the model below works with the content point.
      link->Click(x, y);
    }
  }
  // Opens a text link under the point, then starts a selection in a selectable box.
  model_->BeginMouseSelection(px, py);
  SyncModel();
}

void RichTextBox::OnLeftUp(int32_t, int32_t) {
  model_->EndMouseSelection();
}

void RichTextBox::OnDragMove(int32_t x, int32_t y) {
  // A drag counts only after a press has begun a selection in the model.
  if (!(GetBoxStyle() & RTB_SELECTABLE) || !model_->Selecting()) return;
  ToContentPoint(&x, &y);
  model_->DragMouseSelection(x, y);
  SyncModel();
}

void RichTextBox::OnDoubleClick(int32_t x, int32_t y) {
  if (!(GetBoxStyle() & RTB_SELECTABLE)) return;
  ToContentPoint(&x, &y);
  model_->DoubleClickAt(x, y);
  SyncModel();
}

void RichTextBox::OnKey(uint32_t key, uint32_t) {
  // Copying waits until a selection being drawn with the mouse is finished.
  if (!model_->Selecting() && key == 0x43 && ControlHeld()) CopySelection();
}

// Input events carry the pointer relative to the view, so the view's corner is added: pointer 30
// with the view's left at 100 gives 130. Without an input state the point is 0, 0.
void RichTextBox::EnginePoint(const EngineEvent* ev, int32_t* x, int32_t* y) const {
  *x = *y = 0;
  const auto* s = reinterpret_cast<const InputState*>(ev->lparam);
  if (!s) return;
  Rect view;
  GetViewRect(&view);
  *x = s->pointerX + view.left;
  *y = s->pointerY + view.top;
}

// Entry point for input, scroll bar and command events. Pointer events are first turned into
// engine points; codes not listed go to ControlBase.
int RichTextBox::HandleEvent(const EngineEvent* ev) {
  if (!ev) return 0;
  int32_t x = 0, y = 0;
  switch (ev->code) {
    case kInputMove:
      EnginePoint(ev, &x, &y);
      OnMouseMove(x, y);
      return 1;
    case kInputLDown:
      EnginePoint(ev, &x, &y);
      OnLeftDown(x, y);
      return 1;
    case kInputLUp:
      EnginePoint(ev, &x, &y);
      OnLeftUp(x, y);
      return 1;
    case kInputLDrag:
      if (GetBoxStyle() & RTB_SELECTABLE) {
        EnginePoint(ev, &x, &y);
        OnDragMove(x, y);
      }
      return 1;
    case kInputDoubleClick:
      EnginePoint(ev, &x, &y);
      OnDoubleClick(x, y);
      return 1;
    case kInputWheelForward:
      LineUp();
      return 1;
    case kInputWheelBackward:
      LineDown();
      return 1;
    case kInputKeyDown: {
      const auto* s = reinterpret_cast<const InputState*>(ev->lparam);
      if (s) OnKey(s->keyDown, s->keyFlags);
      return 1;
    }
    case kInputLostFocus:
      OnFocusLost();
      return 1;
    case kEventScrollMoved:
      if (ev->wparam) {
        const auto* numbers = reinterpret_cast<const double*>(ev->wparam);
        // The first number is the distance moved from the bar's start, and OriginY shifts it to
        // the model's scale: origin 40 and 25 give 65.
        ScrollTo(static_cast<int32_t>(model_->OriginY() + numbers[0]));
      }
      return 0;
    case kEventScrollUpArrow:
    case kEventScrollLeftArrow:  // a single-line box scrolls sideways on both
      LineUp();
      return 1;
    case kEventScrollDownArrow:
    case kEventScrollRightArrow:
      LineDown();
      return 1;
    case kEventNotice:
    case kRichTextAppend:
      // The event hands over its buffer, so the sender must neither free it nor send it a second
      // time.
      AppendTextAndFree(reinterpret_cast<char*>(ev->wparam));
      return 1;
    case kRichTextRender:
      Render(true);
      return 1;
    case kRichTextCopy:
      CopySelection();
      return 1;
    case kRichTextPoint:
      // Only the point is read: lparam may be a bare {x, y} pair.
      if (const auto* p = reinterpret_cast<const int32_t*>(ev->lparam)) OnPointCommand(p[0], p[1]);
      return 1;
    case kRichTextClear:
      Clear();
      return 1;
    case kRichTextOpenText:
      // The event carries a bare item pointer, so the item must still exist when the event
      // arrives.
      OpenTextLink(reinterpret_cast<const RichTextItem*>(ev->wparam));
      return 0;
    case kLinkClicked:
      OpenLink(reinterpret_cast<const char*>(ev->wparam));
      return 0;
    default:
      return ControlBase::HandleEvent(ev);
  }
}

}  // namespace engine
