/*
 * Provides the entry fields for amounts: an edit line that accepts only typed digits, a framed box
 * around such a line, and a combo that adds a drop button and a list of earlier texts. Box and
 * combo are stacked alike, with a body canvas at the bottom, the frame picture above it and the
 * edit line on top, all hung under the body. OnCreate must come first, since Layout does nothing
 * without the two canvases. Each size change goes through Layout, which redraws the frame and
 * moves the parts. A row picked in the list returns as an event holding the address of its text,
 * and that text then replaces the line.
 */
#include "panels/input_widgets.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/core/event_codes.h"
#include "engine/objects/button.h"
#include "engine/objects/entity.h"
#include "engine/objects/text_entity.h"

namespace {

// The edit and the background hang under the body: they move, stack, refresh, keep their turn
// and show or hide with it, and go with it.
constexpr uint32_t kPartLinks = engine::LINK_DESTROY | engine::LINK_ROTATE | engine::LINK_REFRESH |
                                engine::LINK_SIZE | engine::LINK_Z | engine::LINK_MOVE |
                                engine::LINK_ALWAYS_SHOW | engine::LINK_ALWAYS_HIDE;
// Both depths are added to the control's own, so the frame lies over the body and the edit line
// over the frame.
constexpr double kBackgroundZ = 0.1;
constexpr double kEditZ = 0.2;
// The edit sits inside the background's two-pixel frame.
constexpr int32_t kEditInset = 2;
// In a combo 100 wide these give an edit line of 80 pixels, from 3 to 83, and a drop button whose
// right edge is at 98.
constexpr int32_t kComboEditLeft = 3;
constexpr int32_t kComboButtonRoom = 20;
constexpr int32_t kComboButtonRight = 2;
constexpr int32_t kDropRowHeight = 20;
constexpr int32_t kDropFontSize = 12;
constexpr double kDropListZ = 95000.0;
constexpr const char* kHoverSound = "SndTouchButton";
constexpr const char* kPressSound = "SndHitButton";

// A part of an image reference: the source rectangle moved into the frame's own.
engine::ImageRef Slice(const engine::ImageRef& image, int32_t x, int32_t y, int32_t w, int32_t h) {
  engine::ImageRef part = image;
  // The offsets are added because the picture may itself start inside a larger image: with srcX
  // 200, a slice at x 10 starts at 210. Nothing is clipped here, so callers must stay inside the
  // picture.
  part.srcX = image.srcX + x;
  part.srcY = image.srcY + y;
  part.width = w;
  part.height = h;
  return part;
}

void Blit(engine::TextEntity* canvas, const engine::ImageRef& image, int32_t sx, int32_t sy,
          int32_t sw, int32_t sh, int32_t dx, int32_t dy, int32_t dw, int32_t dh) {
  // A width or height of 0 would mean the canvas's own to DrawImage: such a piece is empty.
  if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
  const engine::ImageRef part = Slice(image, sx, sy, sw, sh);
  canvas->DrawImage(&part, dx, dy, dw, dh, 0, 1.0);
}

// Makes a canvas of the image's size (at least 1 x 1) with the see-through key.
engine::TextEntity* MakeCanvas(engine::EngineObject* owner, const engine::ImageRef& image) {
  return owner->CreateText(std::max(image.width, 1), std::max(image.height, 1), kColourKey);
}

void ResizeCanvas(engine::TextEntity* canvas, int32_t w, int32_t h) {
  canvas->ResizeCanvas(w, h);
  canvas->Resize(w, h);
}

CDigitEdit* MakeEdit(engine::EngineObject* owner, engine::Entity* body, int32_t w, int32_t h,
                     double z) {
  // The owner keeps the edit line, and the pointer is null when registering fails, which both
  // controls allow for.
  auto* edit = static_cast<CDigitEdit*>(owner->Register(std::make_unique<CDigitEdit>()));
  if (!edit) return nullptr;
  edit->CreateEditBox(std::max(w, 1), std::max(h, 1), kDigitEditStyle);
  edit->SetBackgroundColor(kInputTextBack);
  edit->SetTextColor(0);
  edit->SetZ(z);
  // Each new edit line takes the focus, so among several fields the one made last ends up with it.
  edit->TakeFocus();
  edit->Refresh();
  body->AddChild(edit, kPartLinks);
  return edit;
}

void ResizeEdit(CDigitEdit* edit, int32_t w, int32_t h) {
  // Narrow boxes can give a negative size once the frame is taken off: a width of 3 less 4 is -1,
  // which becomes 1.
  w = std::max(w, 1);
  h = std::max(h, 1);
  edit->SetBackgroundSize(w, h);
  edit->ResizeContent(w, h);
}

// The colour of the edit line's own background, used to fill the frame's inside so that no seam
// shows around the text. Without an edit line or its canvas the default input colour is used.
uint32_t EditFill(const CDigitEdit* edit) {
  const engine::TextEntity* back = edit ? edit->GetBackgroundCanvas() : nullptr;
  return back ? back->GetBackColor() : kInputTextBack;
}

}  // namespace

// ---- CDigitEdit ----

void CDigitEdit::AppendText(const char* text) {
  // Leaves at once on empty text, so that no empty pair of bold tags enters the line.
  if (!text || !*text) return;
  if (inputFlags_ & kDigitEditBold) {
    // With the bold flag "250" goes in as "<e=b>250<>". Text added by code is not checked for
    // digits; that test applies to typing alone.
    const std::string bold = std::string("<e=b>") + text + "<>";
    engine::EditBox::AppendText(bold.c_str());
  } else {
    engine::EditBox::AppendText(text);
  }
}

void CDigitEdit::OnChar(const engine::InputState* record) {
  if (!record || !(inputFlags_ & kDigitEditTyping)) return;
  const uint32_t first = record->character & 0xFF;
  const uint32_t second = (record->character >> 8) & 0xFF;
  // A character with a second byte is refused even if its first byte looks like a digit. Control
  // characters such as backspace, code 8, fall below '0' and are refused too.
  if (second != 0 || first < '0' || first > '9') return;
  engine::EditBox::OnChar(record);
}

void CDigitEdit::OnKeyDown(const engine::InputState* record) {
  // Without the typing flag keys do nothing, while AppendText still works, so the line can show a
  // value the user cannot change.
  if (inputFlags_ & kDigitEditTyping) engine::EditBox::OnKeyDown(record);
}

void CDigitEdit::TakeFocus() {
  SetFocusObject(GetId());
  // The caret is set again at the model's present position, so taking the focus does not move it
  // within the text.
  PlaceCaret(Model().GetCaretItem());
  SyncModel();
}

// ---- CInputBox ----

void CInputBox::OnCreate() {
  // The picture is kept as a member because Layout cuts its slices from it again at each size
  // change.
  GetImageRef(&image_, kInputBoxImage, 0);
  body_ = MakeCanvas(this, image_);
  if (!body_) return;
  body_->Show();
  body_->Refresh();
  SetBody(body_, engine::kLinkFollowAll);

  background_ = MakeCanvas(this, image_);
  if (!background_) return;
  background_->DrawImage(&image_, 0, 0, -1, -1, 0, 1.0);
  background_->SetZ(GetZ() + kBackgroundZ);
  background_->Refresh();
  body_->AddChild(background_, kPartLinks);

  edit_ = MakeEdit(this, body_, image_.width - 2 * kEditInset, image_.height - 2 * kEditInset,
                   GetZ() + kEditZ);
  // Painted after the picture, two pixels in from each side, so the picture's frame stays visible
  // around the fill.
  FillRect(kEditInset, kEditInset, background_->GetCanvasWidth() - kEditInset,
           background_->GetCanvasHeight() - kEditInset, EditFill(edit_));
}

void CInputBox::Create(int32_t width, int32_t height) {
  // The sizes are taken as a pair: if either is negative, both old values stay. A size of 0 is
  // valid and means the picture's own.
  if (width >= 0 && height >= 0) {
    width_ = width;
    height_ = height;
  }
  Layout();
}

void CInputBox::SetWidth(int32_t width) {
  // A negative width keeps the old one, but the box is still laid out again.
  if (width >= 0) width_ = width;
  Layout();
}

void CInputBox::SetHeight(int32_t height) {
  if (height >= 0) height_ = height;
  Layout();
}

void CInputBox::Layout() {
  if (!body_ || !background_) return;
  // The picture's size replaces a 0 for good, so later calls see a real width and height.
  if (width_ == 0) width_ = image_.width;
  if (height_ == 0) height_ = image_.height;
  const int32_t w = std::max(width_, 1);
  const int32_t h = std::max(height_, 1);
  // Both canvases are resized before being cleared and drawn, so the slices below are placed in
  // the new area.
  ResizeCanvas(body_, w, h);
  ResizeCanvas(background_, w, h);
  body_->Clear();
  background_->Clear();

  // Nine slices: the corners as they are, the edges stretched along the sides, the centre over
  // the rest.
  const int32_t iw = image_.width;
  const int32_t ih = image_.height;
  // A corner is a third of the smaller of box and picture, so the corners never overlap. A picture
  // 30 wide in a box of 90 has corners of 10 and its middle 10 stretched to 70; in a box of 12 the
  // corners are 4 and the middle 22 shrink to 4. Below 3 pixels no picture is drawn.
  const int32_t cw = std::min(w, iw) / 3;
  const int32_t ch = std::min(h, ih) / 3;
  if (image_.image && cw > 0 && ch > 0) {
    const int32_t sx[3] = {0, cw, iw - cw};
    const int32_t sw[3] = {cw, iw - 2 * cw, cw};
    const int32_t dx[3] = {0, cw, w - cw};
    const int32_t dw[3] = {cw, w - 2 * cw, cw};
    const int32_t sy[3] = {0, ch, ih - ch};
    const int32_t sh[3] = {ch, ih - 2 * ch, ch};
    const int32_t dy[3] = {0, ch, h - ch};
    const int32_t dh[3] = {ch, h - 2 * ch, ch};
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c)
        Blit(background_, image_, sx[c], sy[r], sw[c], sh[r], dx[c], dy[r], dw[c], dh[r]);
  }
  background_->MoveTo(body_->GetX(), body_->GetY());
  background_->Show();
  background_->Refresh();

  if (edit_) {
    const bool selectable = (edit_->GetBoxStyle() & engine::RTB_SELECTABLE) != 0;
    // Only a selectable edit line fills the height inside the frame; another kind is 14 pixels
    // high and sits centred in the box.
    ResizeEdit(edit_, w - 2 * kEditInset, selectable ? h - 2 * kEditInset : 14);
    edit_->MoveTo(background_->GetX(), background_->GetY());
    edit_->Show();
    edit_->Refresh();
  }
  // Has to come last, because the clearing and drawing above have removed the earlier fill.
  FillRect(kEditInset, kEditInset, w - kEditInset, h - kEditInset, EditFill(edit_));
}

void CInputBox::Activate() {
  if (edit_) edit_->TakeFocus();
}

void CInputBox::Clear() {
  if (edit_) edit_->Clear();
}

void CInputBox::SetText(const char* text) {
  if (!edit_) return;
  // The text is added to what the line already holds; to replace it, call Clear first.
  edit_->AppendText(text);
  edit_->TakeFocus();
}

std::string CInputBox::GetText() const {
  return edit_ ? edit_->GetText() : std::string();
}

void CInputBox::FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom,
                         uint32_t colour) {
  // A fill in the key colour would come out see-through, so it is left out.
  if (!background_ || colour == kColourKey) return;
  const uint32_t kept = background_->GetBackColor();
  // The canvas fills with its background colour, which is therefore lent for this call and then
  // put back. Otherwise the next Clear would paint the fill colour instead of the key.
  background_->SetBackColor(colour);
  background_->FillRect(left, top, right, bottom);
  background_->SetBackColor(kept);
  background_->Refresh();
}

void CInputBox::SetMaxLength(int32_t n) {
  if (edit_) edit_->SetMaxLength(n);
}

void CInputBox::SetInputFlags(int32_t flags) {
  if (edit_) edit_->SetInputFlags(flags);
}

int32_t CInputBox::GetInputFlags() const {
  return edit_ ? edit_->GetInputFlags() : 0;
}

// ---- CComboInput ----

void CComboInput::OnCreate() {
  engine::ImageRef button;
  GetImageRef(&button, kComboButtonImage, 0);
  GetImageRef(&image_, kInputBoxImage, 0);
  body_ = MakeCanvas(this, image_);
  if (!body_) return;
  body_->Show();
  body_->Refresh();
  SetBody(body_, engine::kLinkFollowAll);

  background_ = MakeCanvas(this, image_);
  if (!background_) return;
  background_->SetZ(GetZ() + kBackgroundZ);
  background_->Refresh();
  body_->AddChild(background_, kPartLinks);

  edit_ = MakeEdit(this, body_, image_.width - kComboButtonRoom, image_.height - 2 * kEditInset,
                   GetZ() + kEditZ);

  dropButton_ = static_cast<engine::Button*>(Register(std::make_unique<engine::Button>()));
  if (dropButton_) {
    engine::EngineEvent click;
    // The button's event is addressed to the combo itself and comes back through HandleEvent.
    engine::MakeEvent(&click, GetId(), kComboDropPressed, 0, 0);
    dropButton_->Create(&button, &click, 0, engine::STYLE_PIXEL_HIT);
    dropButton_->SetSound(1, kHoverSound);
    dropButton_->SetSound(2, kPressSound);
    dropButton_->SetFireOnPress();
    dropButton_->SetZ(GetZ() + kEditZ);
    body_->AddChild(dropButton_, kPartLinks);
  }
  // The width is still 0 here, so the combo first appears as wide as its picture, without waiting
  // for Create.
  Layout();
}

void CComboInput::Layout() {
  if (!body_ || !background_) return;
  if (width_ == 0) width_ = image_.width;
  const int32_t w = std::max(width_, 1);
  // The height comes from the picture alone; a combo can only be made wider or narrower.
  const int32_t h = std::max(image_.height, 1);
  ResizeCanvas(body_, w, h);
  ResizeCanvas(background_, w, h);
  body_->Clear();
  background_->Clear();

  // Three parts along the width: both ends of the image always show.
  const int32_t iw = image_.width;
  if (image_.image && iw > 0) {
    // The wider case stretches a single column between the halves. A picture of 101 in a combo of
    // 150 gives a left part of 50, one column spread over the next 49 pixels, and a right part of
    // 51 starting at 99.
    if (w > iw) {
      const int32_t leftPart = iw / 2;
      const int32_t rightPart = iw - leftPart;
      Blit(background_, image_, 0, 0, leftPart, h, 0, 0, leftPart, h);
      Blit(background_, image_, leftPart, 0, 1, h, leftPart, 0, w - iw, h);
      Blit(background_, image_, leftPart, 0, rightPart, h, w - rightPart, 0, rightPart, h);
    } else {
      // The narrower case cuts out the picture's middle instead of shrinking it. A picture of 100
      // in a combo of 61 shows its first 31 columns and its last 30, which start at 70.
      const int32_t leftPart = (w + 1) / 2;
      const int32_t rightPart = w - leftPart;
      Blit(background_, image_, 0, 0, leftPart, h, 0, 0, leftPart, h);
      Blit(background_, image_, iw - rightPart, 0, rightPart, h, leftPart, 0, rightPart, h);
    }
  }
  background_->MoveTo(body_->GetX(), body_->GetY());
  background_->Show();
  background_->Refresh();

  if (edit_) {
    ResizeEdit(edit_, w - kComboButtonRoom, h - 2 * kEditInset);
    // MoveTo places the centre, so half the width is added to the left margin.
    edit_->MoveTo(background_->GetLeft() + kComboEditLeft + edit_->GetWidth() / 2,
                  background_->GetY());
    edit_->Show();
    edit_->Refresh();
  }
  if (dropButton_) {
    dropButton_->MoveTo(background_->GetRight() - kComboButtonRight - dropButton_->GetWidth() / 2,
                        background_->GetY());
    dropButton_->Show();
    dropButton_->Refresh();
  }
}

void CComboInput::Create(int32_t width) {
  // A negative width becomes 0, which Layout turns into the picture's width.
  width_ = std::max(width, 0);
  Layout();
}

void CComboInput::SetText(const char* text) {
  if (!edit_) return;
  // Adds to the line's text like the box does, which is why OnRowChosen clears the line first.
  edit_->AppendText(text);
  edit_->TakeFocus();
}

void CComboInput::Clear() {
  if (edit_) edit_->Clear();
}

void CComboInput::AddItem(const char* text) {
  if (!text) return;
  if (!dropList_) {
    // Registered with the combo but not put on its body, so that it floats above the dialog.
    dropList_ = static_cast<CDropList*>(Register(std::make_unique<CDropList>()));
    if (!dropList_) return;
    // The list takes its width from the combo when the first item arrives and keeps it, so the
    // combo should have its final width by then.
    dropList_->Create(std::max(width_ - 2, 1), kDropRowHeight, kDropFontSize, kDropListColour);
    dropList_->MakeTopLayer();
    dropList_->SetZ(kDropListZ);
  }
  while (items_.size() >= kComboMaxItems) {
    // The oldest text makes room for the new one. Its row must go before the string is erased,
    // because the call still reads that string.
    dropList_->RemoveItem(items_.front()->c_str());
    items_.erase(items_.begin());
  }
  // Each text has its own heap block, so its address stays valid for the row's event while the
  // vector grows or drops other entries.
  items_.push_back(std::make_unique<std::string>(text));
  engine::EngineEvent click;
  engine::MakeEvent(&click, GetId(), kComboRowChosen,
                    reinterpret_cast<uintptr_t>(items_.back()->c_str()),
                    reinterpret_cast<uintptr_t>(dropList_));
  dropList_->AddItem(text, &click, kDropRowColour, 0);
}

// Does nothing before the first item has made the list. An opened list hangs under the drop
// button, with its right edge in line with the button's.
void CComboInput::ToggleDropList() {
  if (!dropList_) return;
  if (dropList_->IsVisible()) {
    dropList_->Hide();
    dropList_->Refresh();
    return;
  }
  dropList_->SetFocusObject(dropList_->GetId());
  if (dropButton_) {
    dropList_->MoveTo(dropButton_->GetRight() - dropList_->GetWidth() / 2,
                      dropButton_->GetBottom() + dropList_->GetHeight() / 2);
  }
  dropList_->Show();
  dropList_->Refresh();
}

void CComboInput::Activate() {
  if (edit_) edit_->TakeFocus();
}

std::string CComboInput::GetText() const {
  return edit_ ? edit_->GetText() : std::string();
}

void CComboInput::SetMaxLength(int32_t n) {
  if (edit_) edit_->SetMaxLength(n);
}

std::vector<std::string> CComboInput::GetItems() const {
  // Returns copies, oldest first, so the caller's list is not affected when items are dropped.
  std::vector<std::string> out;
  for (const auto& item : items_) out.push_back(*item);
  return out;
}

void CComboInput::OnRowChosen(uintptr_t text) {
  // Only a text this combo handed to one of its rows is read.
  const auto it = std::find_if(items_.begin(), items_.end(), [text](const auto& item) {
    // Addresses are compared, not contents, so an event left over from a dropped item is not
    // followed into freed memory.
    return reinterpret_cast<uintptr_t>(item->c_str()) == text;
  });
  if (it == items_.end()) return;
  // Copied before the line changes, so the text to insert no longer depends on items_.
  const std::string chosen = **it;
  Clear();
  SetText(chosen.c_str());
  if (dropList_) {
    dropList_->Hide();
    dropList_->Refresh();
  }
}

int CComboInput::HandleEvent(const engine::EngineEvent* ev) {
  // The combo's own two commands end here with 1; a null event or another code goes to the base
  // class.
  if (ev && ev->code == kComboDropPressed) {
    ToggleDropList();
    return 1;
  }
  if (ev && ev->code == kComboRowChosen) {
    OnRowChosen(ev->wparam);
    return 1;
  }
  return engine::ControlBase::HandleEvent(ev);
}
