/*
 * Builds the chat strip from engine widgets and keeps them in place. OnCreate makes the canvas,
 * the input box, the edit line and the two buttons once; Layout then redraws and moves them from
 * the bar's present rectangle, and runs again when a side button is added. Typed lines and button
 * clicks leave as events addressed to the container, whose id is read when each widget is made.
 * Quick phrases live in a list that the first phrase creates. Incoming events are offered to the
 * safe-box commands first and then to the base class.
 */
#include "panels/input_bar.h"

#include <algorithm>
#include <string>

#include "engine/core/event.h"
#include "engine/graphics/image.h"
#include "engine/objects/button.h"
#include "engine/objects/edit_box.h"
#include "engine/objects/entity.h"
#include "engine/objects/list_box.h"
#include "engine/objects/text_entity.h"
#include "engine/text/rich_text_model.h"
#include "framework/frame_commands.h"
#include "panels/system_bar_commands.h"

using namespace engine;

namespace {

constexpr uint32_t kColourKey = 0xFF00FF;  // the engine's see-through colour
constexpr uint32_t kEditTextColour = 0x414A28;
constexpr uint32_t kPhraseListKey = 0x2E7412;
constexpr uint32_t kPhraseColour = 0xA40755;
// Parts of the bar canvas: placed by the bar's layout, they follow the canvas only in rotation,
// refreshes, set sizes and forced visibility.
constexpr uint32_t kBarPartLinks =
    LINK_ROTATE | LINK_REFRESH | LINK_SIZE | LINK_ALWAYS_SHOW | LINK_ALWAYS_HIDE;

}  // namespace

CInputBar::~CInputBar() = default;

uint32_t CInputBar::ContainerId() const {
  // The container that made the bar, else the one found by name.
  const Entity* owner = GetOwner();
  // An owner with another name does not count, so the search by name still runs for it. The null
  // test on the name has to come first, because a std::string cannot be built from a null pointer.
  if (owner && owner->GetName() && std::string(owner->GetName()) == kSubSystemName)
    return owner->GetId();
  const Entity* bar = FindObjectByName(kSubSystemName);
  return bar ? bar->GetId() : 0;
}

Button* CInputBar::MakeButton(const char* image, uint32_t code) {
  // Register takes over the button, so the pointer returned here is borrowed and must not be
  // deleted.
  auto* b = static_cast<Button*>(Register(std::make_unique<Button>()));
  if (!b) return nullptr;
  ImageRef ref;
  GetImageRef(&ref, image, 0);
  EngineEvent click{ContainerId(), code, 0, 0};
  b->Create(&ref, &click, 0, STYLE_PIXEL_HIT);
  b->SetSound(kButtonSoundEnter, "SndTouchButton");
  b->SetSound(kButtonSoundPress, "SndHitButton");
  return b;
}

void CInputBar::OnCreate() {
  SetName(kName);
  ImageRef bar, box;
  GetImageRef(&bar, kBarImage, 0);
  GetImageRef(&box, kInputBoxImage, 0);
  // A missing picture may give a size of 0, so the canvas is held to at least 1 x 1 and DrawImage
  // is skipped below.
  barCanvas_ = CreateText(std::max(bar.width, 1), std::max(bar.height, 1), kColourKey);
  // The other widgets hang on this canvas and take their depth from it, so without it nothing more
  // is made.
  if (!barCanvas_) return;
  if (bar.image) barCanvas_->DrawImage(&bar, 0, 0, bar.width, bar.height, 0.0, 1.0);
  barCanvas_->Show();
  barCanvas_->Refresh();
  SetBody(barCanvas_, kLinkFollowAll);

  inputBox_ = CreateText(std::max(box.width, 1), std::max(box.height, 1), kColourKey);
  if (inputBox_) {
    if (box.image) inputBox_->DrawImage(&box, 0, 0, box.width, box.height, 0.0, 1.0);
    inputBox_->Show();
    inputBox_->SetZ(barCanvas_->GetZ() + 0.1);
    inputBox_->Refresh();
    barCanvas_->AddChild(inputBox_, kBarPartLinks);
  }

  edit_ = static_cast<EditBox*>(Register(std::make_unique<EditBox>()));
  if (edit_) {
    edit_->CreateEditBox(168, std::max(box.height - 4, 1), RTB_SINGLE_LINE | RTB_HISTORY);
    edit_->SetBackgroundColor(kColourKey);
    edit_->SetTextColor(kEditTextColour);
    edit_->SetZ(barCanvas_->GetZ() + 0.2);
    edit_->Show();
    edit_->Refresh();
    // Enter hands the line to the container.
    edit_->SetSubmitEvent(ContainerId(), kCmdInputSubmitted, false);
    barCanvas_->AddChild(edit_, kBarPartLinks);
  }

  quickButton_ = MakeButton(kQuickPhraseImage, kCmdQuickPhraseButton);
  if (quickButton_) {
    quickButton_->SetFireOnPress();
    quickButton_->SetZ(barCanvas_->GetZ() + 0.3);
    quickButton_->Show();
    barCanvas_->AddChild(quickButton_, kBarPartLinks);
  }
  sendButton_ = MakeButton(kSendImage, kCmdSendButton);
  if (sendButton_) {
    sendButton_->Show();
    barCanvas_->AddChild(sendButton_, kBarPartLinks);
  }
  // The widgets have only their pictures' sizes so far; this call gives them their places.
  Layout();
}

void CInputBar::DrawThreeSlices(TextEntity* canvas, const char* image, int32_t w, int32_t h) {
  ImageRef ref;
  GetImageRef(&ref, image, 0);
  if (!ref.image || w < 1 || h < 1) return;
  const int32_t p = ref.width;
  // A canvas no wider than the picture has no middle to stretch, and a one-pixel picture has no
  // halves, so the picture is scaled whole.
  if (w <= p || p < 2) {
    canvas->DrawImage(&ref, 0, 0, w, h, 0.0, 1.0);
    return;
  }
  const int32_t half = p / 2;
  ImageRef part = ref;
  part.width = half;
  canvas->DrawImage(&part, 0, 0, half, h, 0.0, 1.0);
  part.srcX = ref.srcX + half;
  // The middle is the one column an odd width leaves between the halves; an even width leaves
  // none, so the first column of the right half is used. A 101-pixel picture on a 300-pixel canvas
  // gives ends of 50 and one column stretched over the 200 between them.
  part.width = std::max(p - 2 * half, 1);
  canvas->DrawImage(&part, half, 0, w - 2 * half, h, 0.0, 1.0);
  part.srcX = ref.srcX + p - half;
  part.width = half;
  canvas->DrawImage(&part, w - half, 0, half, h, 0.0, 1.0);
}

void CInputBar::Layout() {
  const double left = GetLeft();
  const double top = GetTop();
  const int32_t w = static_cast<int32_t>(GetWidth());
  const int32_t h = static_cast<int32_t>(GetHeight());

  // Side buttons from L + 20, 10 pixels apart.
  double cx = left + 20;
  bool first = true;
  double previousWidth = 0;
  for (Button* b : sideButtons_) {
    if (!b) continue;
    // The step is the previous button's width plus 10, so buttons 24 wide stand at L + 20, L + 54
    // and L + 88. Empty places add no step.
    if (!first) cx += previousWidth + 10;
    first = false;
    b->MoveTo(cx, top + 6 + static_cast<int32_t>(b->GetHeight()) / 2);
    b->Refresh();
    previousWidth = b->GetWidth();
  }

  if (barCanvas_ && w > 0 && h > 0) {
    barCanvas_->ResizeCanvas(w, h);
    barCanvas_->Clear();
    DrawThreeSlices(barCanvas_, kBarImage, w, h);
    barCanvas_->Refresh();
  }

  ImageRef send, quick, box;
  GetImageRef(&send, kSendImage, 0);
  GetImageRef(&quick, kQuickPhraseImage, 0);
  GetImageRef(&box, kInputBoxImage, 0);
  // The 28 pixels are 10 left of the box, 8 between box and send button, and 10 right of that
  // button. With a bar of 400 and a button of 50 the box is 322 wide, from 10 to 332, and the
  // button runs from 340 to 390.
  const int32_t boxW = w - send.width - 28;
  const int32_t boxH = box.height;
  double boxCx = left + 10 + boxW / 2.0;
  double boxCy = top + 32 + boxH / 2.0;
  if (inputBox_ && boxW > 0 && boxH > 0) {
    inputBox_->ResizeCanvas(boxW, boxH);
    inputBox_->Resize(boxW, boxH);
    inputBox_->Clear();
    DrawThreeSlices(inputBox_, kInputBoxImage, boxW, boxH);
    inputBox_->MoveTo(boxCx, boxCy);
    inputBox_->Refresh();
  }
  if (edit_) {
    // The edit line leaves the right end of the box to the quick-phrase button. With a box of 322
    // and a button of 20 it is 294 wide and runs from 17 to 311, just short of the button at 313.
    const int32_t editW = std::max(boxW - quick.width - 8, 1);
    const int32_t editH = std::max(boxH - 4, 1);
    edit_->Resize(editW, editH);
    edit_->SetBackgroundSize(editW, editH);
    edit_->ResizeContent(editW, editH);
    edit_->MoveTo(boxCx - quick.width / 2 + 3, boxCy);
    edit_->Refresh();
  }
  if (quickButton_) {
    quickButton_->MoveTo(left + 10 + boxW - quick.width / 2 + 1, boxCy);
    quickButton_->Refresh();
  }
  if (sendButton_) {
    sendButton_->MoveTo(GetRight() - send.width / 2 - 10, boxCy);
    sendButton_->Refresh();
  }
  RecentreSafeBoxDialogs();
}

// Takes the first free place, so buttons stand in the order they were added, and lays the bar out
// again to position the new one. A null button also gives 0.
int CInputBar::AddSideButton(Button* button) {
  if (!button) return 0;
  for (Button*& place : sideButtons_) {
    if (place) continue;
    place = button;
    Layout();
    return 1;
  }
  return 0;
}

void CInputBar::InsertInputText(const char* text) {
  if (!edit_ || !text) return;
  // The edit line reads no face tags, so a picked face stays its "#" text there.
  edit_->AppendText(text);
  edit_->TakeFocus();
}

void CInputBar::ClearInput() {
  if (edit_) edit_->Clear();
}

void CInputBar::SubmitInput() {
  if (edit_) edit_->Submit();
}

int32_t CInputBar::GetInputLength() const {
  return edit_ ? edit_->GetLength() : 0;
}

void CInputBar::AddQuickPhrase(const char* text) {
  if (!text) return;
  if (!phraseList_) {
    phraseList_ = static_cast<ListBox*>(Register(std::make_unique<ListBox>()));
    if (!phraseList_) return;
    phraseList_->Create(200, 20, 12, kPhraseListKey);
    phraseList_->MakeTopLayer();
    phraseList_->SetFocusable(true);
    phraseList_->SetZ(10000.0);
  }
  phrases_.emplace_back(text);
  // The row's event holds the address of these characters. The vector may move its pointers when
  // it grows, but the strings they own stay put, which the entries of phrases_ would not.
  phraseBlocks_.push_back(std::make_unique<std::string>(text));
  EngineEvent click{ContainerId(), kCmdQuickPhraseChosen,
                    reinterpret_cast<uintptr_t>(phraseBlocks_.back()->c_str()),
                    reinterpret_cast<uintptr_t>(phraseList_)};
  phraseList_->AddItem(text, &click, kPhraseColour, 0);
}

// Does nothing until a first phrase has made the list. The opened list lines up its right edge
// with the button's and rests its bottom on the button's top.
void CInputBar::ToggleQuickPhraseList() {
  if (!phraseList_) return;
  if (phraseList_->IsVisible()) {
    phraseList_->Hide();
    phraseList_->Refresh();
    return;
  }
  SetFocusObject(phraseList_->GetId());
  if (quickButton_) {
    phraseList_->MoveTo(quickButton_->GetRight() - phraseList_->GetWidth() / 2,
                        quickButton_->GetTop() - phraseList_->GetHeight() / 2);
  }
  phraseList_->Show();
  phraseList_->Refresh();
}

int CInputBar::HandleEvent(const EngineEvent* ev) {
  // The safe-box handler reads the event's code at once, so a null event must not reach it.
  if (ev && HandleSafeBoxCommand(ev)) return 1;
  return Entity::HandleEvent(ev);
}
