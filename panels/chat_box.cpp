/*
 * Shows the chat panel: a rich text box filled by several append routes, and a face picker that is
 * built the first time it is wanted. Text passes from CChatBox to its CChatScrollBox and on to the
 * ChatMarkup model, which calls back to the scroll box to make face animations. A clicked link
 * comes back through OpenLink, which picks the folder opener or the web opener. The openers are
 * one set shared by every chat box. OnCreate has to come first: until it has made the scroll box,
 * the append methods do nothing.
 */
#include "panels/chat_box.h"

#include <algorithm>
#include <cstring>

#include "engine/core/event.h"
#include "engine/core/event_codes.h"
#include "engine/core/rect.h"
#include "engine/core/res_key.h"
#include "engine/core/text_util.h"
#include "engine/objects/button.h"
#include "engine/objects/inline_object.h"
#include "engine/objects/scroll_bar.h"
#include "engine/objects/text_entity.h"
#include "engine/resources/resource_module.h"
#include "framework/frame_commands.h"
#include "framework/game_app.h"
#include "framework/game_utils.h"
#include "panels/game_frame.h"
#include "panels/face_picker.h"
#include "panels/system_bar.h"
#include "panels/system_bar_commands.h"
#include "platform/fs.h"
#include "platform/url.h"

using namespace engine;

namespace {

constexpr uint32_t kColourKey = 0xFF00FF;  // the engine's see-through colour

ChatLinkOpeners& Openers() {
  static ChatLinkOpeners openers;
  return openers;
}

bool OpenWeb(const std::string& url) {
  const ChatLinkOpeners& o = Openers();
  // An installed opener replaces both defaults below. Without one the application is asked, and
  // the platform opener is reached just when there is no application object; a refusal by the
  // application is returned, not retried there.
  if (o.web) return o.web(url);
  // The application opens http and https only, and signs only trusted hosts.
  if (GameApp* app = GetApp()) return app->OpenUrlAsync(url, 1) != 0;
  return plat::OpenUrl(url);
}

bool OpenFolder(const std::string& folder) {
  const ChatLinkOpeners& o = Openers();
  return o.folder ? o.folder(folder) : plat::OpenFolder(folder);
}

}  // namespace

std::string ChatFolderLink(std::string folder) {
  // "\Game\" becomes "C:\Game\"; an empty path or one that begins otherwise comes back unchanged.
  if (!folder.empty() && folder[0] == '\\') folder.insert(0, "C:");
  return folder;
}

ChatLinkOpeners SetChatLinkOpeners(ChatLinkOpeners openers) {
  // The old set is moved out before the new one is assigned, so a caller can put it back by
  // passing the returned value in again.
  ChatLinkOpeners old = std::move(Openers());
  Openers() = std::move(openers);
  return old;
}

bool IsChatFolderAllowed(const std::string& folder) {
  // The program folder goes through ChatFolderLink because links are written in that form, so a
  // link and its root can match. An unset platform folder is left out rather than passed as an
  // empty root.
  std::vector<std::string> roots{ChatFolderLink(plat::GetExeDirectory())};
  const std::string platformDir = GetPlatformDir();
  if (!platformDir.empty()) roots.push_back(platformDir);
  return plat::IsOpenableFolder(folder, roots);
}

// --- CChatScrollBox ---------------------------------------------------------------------

CChatScrollBox::CChatScrollBox() {
  // The box serves its model twice, as text host and as source of faces. Markup() casts the model
  // to ChatMarkup without a check, so the model set here has to stay of that type.
  SetModel(std::make_unique<ChatMarkup>(this, this));
}

void CChatScrollBox::ResizeContent(int32_t w, int32_t h) {
  RichTextBox::ResizeContent(w, h);
  if (IsVerticalBarShown() && GetVerticalBar()) {
    ScrollBar* bar = GetVerticalBar();
    // MoveBy is relative, so it has to follow the base class's resize.
    bar->MoveBy(5, 0);
    bar->Refresh();
  }
}

void CChatScrollBox::DrawBackgroundImage(ImageRef image, int32_t x, int32_t y, int32_t w,
                                         int32_t h) {
  if (!image.image) return;
  const int32_t p = image.width;
  if (w <= p || p < 2) {
    RichTextBox::DrawBackgroundImage(image, x, y, w, h);
    return;
  }
  // With a picture 101 wide and w = 300, half is 50: the left part covers 0 to 49, source columns
  // 50 and 51 are stretched over the next 200 pixels, and the right part starts at 250. The test
  // above guarantees w > p, so the middle width is above zero. A picture 2 wide has one column
  // left for the middle, hence the min.
  const int32_t half = p / 2;
  ImageRef left = image;
  left.width = half;
  ImageRef middle = image;
  middle.srcX = image.srcX + half;
  middle.width = std::min(2, p - half);
  ImageRef right = image;
  right.srcX = image.srcX + p - half;
  right.width = half;
  RichTextBox::DrawBackgroundImage(left, x, y, half, h);
  RichTextBox::DrawBackgroundImage(middle, x + half, y, w - 2 * half, h);
  RichTextBox::DrawBackgroundImage(right, x + w - half, y, half, h);
}

bool CChatScrollBox::OpenLink(const char* url) {
  if (!url || !*url) return false;
  const std::string target(url);
  // Only a folder our own lines named, inside the program or platform folder, opens locally;
  // a player's or the server's local path is never opened.
  if (IsLocalChatTarget(target) && Markup().IsTrustedLocalTarget(target) &&
      IsChatFolderAllowed(target) && OpenFolder(target))
    return true;
  // A local target that fails one of the tests arrives here too, as does one whose folder could
  // not be opened.
  return OpenWeb(target);
}

void CChatScrollBox::OnFocusLost() {
  RichTextBox::OnFocusLost();
  ClearSelection();
}

void CChatScrollBox::ResetStyle() {
  Markup().ResetStyle();
}

void CChatScrollBox::AppendPlayerText(const char* markup) {
  if (!markup || !*markup) return;
  // The text goes straight to the model, past the box's own AppendText, so SyncModel has to bring
  // the box into step afterwards.
  Markup().AppendPlayerText(markup);
  SyncModel();
}

void CChatScrollBox::AppendTrustedText(const char* markup) {
  if (!markup || !*markup) return;
  Markup().AppendTrustedText(markup);
  SyncModel();
}

uint32_t CChatScrollBox::MakeFace(const std::string& name) {
  // The name "0012" asks for the animation "qjf0012". The id is returned even when no object is
  // found for it; ParseObjectTag takes 0 as failure.
  const uint32_t id = MakeAnimation("qjf" + name, 0, 0);
  if (auto* face = dynamic_cast<InlineObject*>(FindObjectById(id)))
    face->SetPlainText(("#" + name).c_str());
  return id;
}

// --- CChatBox ----------------------------------------------------------------------------

CChatBox::~CChatBox() = default;

void CChatBox::OnCreate() {
  SetName(kName);
  scroll_ = static_cast<CChatScrollBox*>(Register(std::make_unique<CChatScrollBox>()));
  if (!scroll_) return;
  scroll_->Create(100, 50, RTB_SCROLLBARS | RTB_AUTOSCROLL | RTB_SELECTABLE | RTB_EXTRA_PART |
                               RTB_LINKS,
                  0x200);
  scroll_->SetBackgroundColor(kColourKey);
  scroll_->Show();
  // This limit holds until the first AppendNotice, which leaves kNoticeSizeLimit in its place.
  scroll_->SetMaxFontSize(ChatMarkup::kBoxSizeLimit);
  scroll_->SetFontSize(12);
  scroll_->SetTextColor(0);
  scroll_->SetLineGap(5);
  Layout();
}

CFacePicker* CChatBox::GetFacePicker() const {
  // The picker is kept by id and looked up on each use. Id 0 means none has been made yet, and
  // callers have to expect null.
  return pickerId_ ? dynamic_cast<CFacePicker*>(FindObjectById(pickerId_)) : nullptr;
}

void CChatBox::Layout() {
  // Placed before the early returns, so the picker follows the side bar even while the box has no
  // size.
  PlaceFacePicker();
  if (!scroll_) return;
  const int32_t w = static_cast<int32_t>(GetWidth());
  const int32_t h = static_cast<int32_t>(GetHeight());
  if (w < 1 || h < 1) return;
  scroll_->MoveTo(GetX(), GetY());
  // The background gets its size before the pieces are drawn on it, at positions counted from its
  // own top left corner.
  scroll_->SetBackgroundSize(w, h);
  ImageRef top;
  GetImageRef(&top, kTopPiece, 0);
  int32_t y = 0;
  if (top.image) {
    scroll_->DrawBackgroundImage(top, 0, 0, w, top.height);
    y = top.height;
  }
  ImageRef piece;
  GetImageRef(&piece, kRepeatedPiece, 0);
  // A piece without height would never reach the bottom.
  if (piece.image && piece.height > 0) {
    // With h = 200, a top piece 30 high and a repeated piece 50 high, pieces go to y = 30, 80, 130
    // and 180; the last runs past the bottom edge. Without a top piece they start at 0.
    for (; y < h; y += piece.height) scroll_->DrawBackgroundImage(piece, 0, y, w, piece.height);
  }
  scroll_->SetMargins(0, 3);
  // A box narrower than 13 or lower than 8 pixels would give a size of zero or less, so both are
  // held to at least 1.
  scroll_->ResizeContent(std::max(w - 12, 1), std::max(h - 7, 1));
  scroll_->Refresh();
}

void CChatBox::Clear() {
  if (scroll_) scroll_->Clear();
}

void CChatBox::Append(const char* text) {
  if (!scroll_) return;
  scroll_->ResetStyle();
  scroll_->AppendText(text);
  scroll_->ScrollToEnd();
}

void CChatBox::AppendNotice(const char* text) {
  if (!scroll_) return;
  scroll_->ResetStyle();
  const bool linksWereOn = (scroll_->GetBoxStyle() & RTB_LINKS) != 0;
  if (!linksWereOn) scroll_->EnableLinks(true);
  // The limit has to be raised before the append, because ParseTag clamps each size as it reads
  // it: "size=1000" is kept here but would be cut to 300 under the limit set at the end.
  scroll_->SetMaxFontSize(ChatMarkup::kNoticeAppendLimit);
  scroll_->AppendText(text);
  scroll_->ScrollToEnd();
  if (!linksWereOn) scroll_->EnableLinks(false);
  scroll_->SetMaxFontSize(ChatMarkup::kNoticeSizeLimit);
}

void CChatBox::AppendPlayerText(const char* text) {
  // Unlike Append, this neither resets the style nor calls ScrollToEnd.
  if (scroll_) scroll_->AppendPlayerText(text);
}

void CChatBox::AppendSystemLine(const char* text) {
  if (!scroll_) return;
  scroll_->ResetStyle();
  // This is the route that lets the model record a local folder as trusted, which OpenLink asks
  // for when the link is clicked.
  scroll_->AppendTrustedText(text);
  scroll_->ScrollToEnd();
}

void CChatBox::ToggleFacePicker() {
  auto* button = dynamic_cast<Button*>(FindObjectByName(kFaceButtonName));
  CFacePicker* picker = GetFacePicker();
  if (!picker) {
    picker = static_cast<CFacePicker*>(Register(std::make_unique<CFacePicker>()));
    if (!picker) return;
    // The id has to be stored before PlaceFacePicker and LoadFaces, since both find the picker
    // through it.
    pickerId_ = picker->GetId();
    picker->Create(10, 8, 32, 2);
    picker->Show();
    picker->SetFocusable(true);
    picker->Refresh();
    picker->SubscribeEvent(kInputLostFocus, GetId(), kCmdFacePickerLostFocus, 0, 0);
    PlaceFacePicker();
    LoadFaces();
    SetFocusObject(picker->GetId());
    if (button) button->SetLocked(true);
    return;
  }
  // The button's lock stands for "picker open", and HandleEvent keeps it in step. With no button
  // found, each later call takes the other branch and shows the picker.
  if (button && button->IsLocked()) {
    // Hidden before the focus is dropped, so a lost-focus event that follows finds it invisible
    // and just unlocks the button.
    picker->Hide();
    SetFocusObject(0);
    button->SetLocked(false);
  } else {
    picker->Show();
    if (picker->GetGrid()) picker->GetGrid()->Show();
    PlaceFacePicker();
    SetFocusObject(picker->GetId());
    if (button) button->SetLocked(true);
  }
  picker->Refresh();
}

void CChatBox::LoadFaces() {
  CFacePicker* picker = GetFacePicker();
  if (!picker) return;
  auto* resources = dynamic_cast<ResourceModule*>(GetResourceModule());
  const ResKey key = MakeResKey(kFaceIndex);
  ResourceRecord* record = resources ? resources->LoadResource(key) : nullptr;
  if (record && record->data) {
    // Entries "name=code" separated by '|'; one without '=' is skipped.
    const std::string index(reinterpret_cast<const char*>(record->data.get()), record->size);
    size_t start = 0;
    // "a1=12|bad|b2=7" adds a1 with code 12, skips "bad" and adds b2 with code 7. The last entry
    // ends at the text's size, which puts start one past it and ends the loop.
    while (start <= index.size()) {
      size_t end = index.find('|', start);
      if (end == std::string::npos) end = index.size();
      const std::string entry = index.substr(start, end - start);
      const size_t eq = entry.find('=');
      if (eq != std::string::npos) {
        const std::string name = entry.substr(0, eq);
        picker->AddFace(name.c_str(), ("#" + name).c_str(),
                        TextToInt(entry.c_str() + eq + 1));
      }
      start = end + 1;
    }
    // The data can go now because index holds its own copy.
    resources->ReleaseData(key);
  }
  picker->DrawPage();
}

void CChatBox::PlaceFacePicker() {
  CFacePicker* picker = GetFacePicker();
  if (!picker) return;
  // The side bars' rectangle: the frame's answer, else the container's own.
  Rect r = GetSubSystemRect();
  Entity* bar = FindObjectByName(kSubSystemName);
  if (r.right == r.left) {
    if (auto* layout = dynamic_cast<LayoutObject*>(bar)) layout->GetLayoutRect(&r);
  }
  auto* systemBar = dynamic_cast<CSystemBar*>(bar);
  const int32_t inputHeight = systemBar ? systemBar->GetInputBarHeight() : 0;
  // With r.right = 1000, r.bottom = 700, an input bar 40 high and a picker of 320 by 160, the
  // picker goes to 790, 580.
  picker->MoveTo(r.right - picker->GetWidth() / 2 - 50,
                 r.bottom - inputHeight - picker->GetHeight() / 2);
  picker->SetZ(10000.0);
  picker->Refresh();
}

int CChatBox::HandleEvent(const EngineEvent* ev) {
  if (ev->code != kCmdFacePickerLostFocus) return Entity::HandleEvent(ev);
  auto* button = dynamic_cast<Button*>(FindObjectByName(kFaceButtonName));
  CFacePicker* picker = GetFacePicker();
  if (picker && picker->IsVisible()) {
    const auto* s = reinterpret_cast<const InputState*>(ev->lparam);
    bool onButton = false;
    if (button && s) {
      Rect view;
      GetViewRect(&view);
      // The pointer position is moved by the view's origin before the hit test. Without input
      // state the click counts as outside the button.
      onButton = button->HitTest(s->pointerX + view.left, s->pointerY + view.top) != 0;
    }
    // A click on the face button itself is left to the button's own toggle.
    if (!onButton) {
      // If the picker were hidden and the button unlocked for a click on the button too, the
      // toggle that follows would find it unlocked and open the picker again.
      if (button) button->SetLocked(false);
      picker->Hide();
      picker->Refresh();
    }
  } else if (button) {
    button->SetLocked(false);
  }
  return 1;
}
