/*
 * Shows the ranking of a running match as a side bar: the own rank and avatar, a list of player
 * rows, the match name and a progress line. The ranking is read from GameApp's raw block through
 * MatchRankingView, and RebuildRanking makes one CMatchListBlock per entry, the first entry being
 * drawn in the own style. Rows send their mouse events to CMatchPlayerList with their own id, and
 * the list keeps the selection, runs the popup menu and asks the connection for player details.
 * The bar itself only handles the clock tick, which rewrites the progress line. OnCreate has to
 * run before the other bar methods have anything to draw on; until then they find null members and
 * skip the drawing.
 */
#include "panels/match_list_bar.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/core/event_codes.h"
#include "engine/core/game_core.h"
#include "engine/core/module_ids.h"
#include "engine/core/rect.h"
#include "engine/objects/image_text.h"
#include "engine/objects/list_box.h"
#include "engine/objects/picture_entity.h"
#include "engine/objects/text_entity.h"
#include "framework/frame_commands.h"
#include "framework/game_app.h"
#include "framework/game_connect.h"
#include "panels/game_frame.h"
#include "panels/user_list_bar.h"

using namespace engine;

namespace {

constexpr uint32_t kColourKey = 0xFF00FF;
constexpr uint32_t kMenuKey = 0xFFFFFF;
constexpr uint32_t kMenuFrameColour = 0xe7bfc8;
constexpr uint32_t kBodyLinks = 0x1bc0eb;
constexpr uint32_t kStripLinks = 0x1980a2;
// The menu's rows go with the menu: moved, shown, hidden and destroyed with it.
constexpr uint32_t kMenuItemLinks = LINK_DESTROY | LINK_MOVE | LINK_SHOW_HIDE | LINK_Z;
constexpr uint32_t kNameColour = 0x95e273;
constexpr uint32_t kProgressColour = 0xffff;
constexpr int32_t kFontSize = 12;
constexpr int32_t kStripHeight = 40;
constexpr int32_t kProgressW = 230;
constexpr int32_t kProgressH = 20;
constexpr int32_t kAvatarSide = 48;
constexpr int32_t kMenuW = 102;
constexpr int32_t kMenuH = 92;
constexpr int32_t kMenuItemW = 100;
constexpr int32_t kMenuItemH = 30;
constexpr uint32_t kCountInterval = 100;

int32_t Word(const uint8_t* p) {
  // Puts the bytes together in little-endian order one at a time, so p needs no alignment.
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

int32_t ToInt(double v) { return static_cast<int32_t>(v); }

// The width of a GBK text in a font of `size`: a full-width character per two bytes, half
// of that per one-byte character.
int32_t TextWidth(const std::string& text, int32_t size) {
  int32_t w = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // A byte above 0x80 takes the next byte with it. At size 12, one such pair followed by two
    // digits measures 12 + 6 + 6 = 24. A lead byte at the very end has no partner and counts as
    // half a width.
    if (static_cast<unsigned char>(text[i]) > 0x80 && i + 1 < text.size()) {
      w += size;
      ++i;
    } else {
      w += size / 2;
    }
  }
  return w;
}

}  // namespace

// --- ranking records ----------------------------------------------------------------------

MatchRankingEntry MatchRankingEntry::Read(const uint8_t* entry) {
  MatchRankingEntry e;
  if (!entry) return e;
  e.userId = Word(entry + 0);
  e.score = Word(entry + 4);
  e.rank = Word(entry + 12);
  e.state = Word(entry + 16);
  e.eliminated = Word(entry + 20);
  const char* name = reinterpret_cast<const char*>(entry + kNameOffset);
  // The name may fill its field without a terminating zero, so the search for the end stops at the
  // record's edge.
  e.name.assign(name, strnlen(name, kSize - kNameOffset));
  return e;
}

MatchRankingView MatchRankingView::Read(const uint8_t* block, int32_t storedCount) {
  MatchRankingView v;
  if (!block) return v;
  // The stored count is held to the block's capacity, because Entry trusts count as its only upper
  // bound.
  v.count = std::clamp(storedCount, 0, GameApp::kMaxRankingEntries);
  v.qualifyingCount = Word(block + 8);
  v.restCount = Word(block + 12);
  v.qualifying = Word(block + 20);
  v.entries = block + GameApp::kRankingHeaderSize;
  return v;
}

MatchRankingEntry MatchRankingView::Entry(int32_t i) const {
  // An index out of range gives a default entry, which lets callers ask for Entry(0) without
  // checking for an empty ranking first.
  if (!entries || i < 0 || i >= count) return {};
  return MatchRankingEntry::Read(entries + MatchRankingEntry::kSize * static_cast<size_t>(i));
}

// --- CMatchListBlock ----------------------------------------------------------------------

void CMatchListBlock::Init(uint32_t listId, int32_t width, int32_t height,
                           const MatchRankingEntry& entry, int32_t style) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  // The canvas and its subscriptions are made once. A later Init reuses them and only changes the
  // size and the data, so a click is not reported twice.
  if (!canvas_) {
    canvas_ = CreateText(width, height, kColourKey);
    if (!canvas_) return;
    canvas_->SetTextColor(0, 1.0);
    SetBody(canvas_, kBodyLinks);
    // The list learns which row by the row's id.
    const uintptr_t self = GetId();
    canvas_->SubscribeEvent(kInputLDown, listId, kMatchRowLeftClick, self, 0);
    canvas_->SubscribeEvent(kInputRDown, listId, kMatchRowRightClick, self, 0);
    canvas_->SubscribeEvent(kInputEnter, listId, kMatchRowEnter, self, 0);
    canvas_->SubscribeEvent(kInputLeave, listId, kMatchRowLeave, self, 0);
  }
  SetSize(width, height);
  entry_ = entry;
  style_ = style;
  Draw();
}

void CMatchListBlock::Draw() {
  if (!canvas_) return;
  canvas_->Clear();
  const int32_t w = canvas_->GetCanvasWidth();
  const int32_t h = canvas_->GetCanvasHeight();
  // Frame 0 is the highlighted look and wins over the style. The own style shares frame 1, and the
  // other styles are frame numbers themselves.
  drawnFrame_ = highlight_ ? 0 : (style_ == kOwnStyle ? 1 : style_);
  ImageRef back;
  GetImageRef(&back, kRowImage, drawnFrame_);
  if (back.image) canvas_->DrawImage(&back, 0, 0, w, h, 0, 1.0);
  canvas_->SetTextColor(highlight_ ? kHighlightTextColour : kTextColour, 1.0);
  canvas_->SetFont(kFontSize, style_ == kOwnStyle ? 700 : 400, CMatchListBar::kFace);
  char number[16];
  std::snprintf(number, sizeof number, "%d", entry_.rank);
  canvas_->DrawTextCentred(w / 8, h / 2, number);
  canvas_->DrawTextCentred(w / 2, h / 2, entry_.name.c_str());
  // An eliminated player gets a word in place of the score, except in state -4, where the score
  // stays visible.
  if (entry_.eliminated && entry_.state != -4) {
    rightText_ = "出局";
  } else {
    std::snprintf(number, sizeof number, "%d", entry_.score);
    rightText_ = number;
  }
  // The three columns are centred at 1/8, 1/2 and 7/8 of the width, for example at 30, 120 and 210
  // in a row 240 wide.
  canvas_->DrawTextCentred(w * 7 / 8, h / 2, rightText_.c_str());
  canvas_->Refresh();
}

void CMatchListBlock::SetHighlight(int32_t on) {
  highlight_ = on != 0 ? 1 : 0;
  Draw();
}

int CMatchListBlock::HandleEvent(const EngineEvent* ev) {
  if (ev && ev->code == kContainerResized) {
    // The box tells its rows its text width; the row keeps its height.
    const int32_t w = static_cast<int32_t>(ev->wparam);
    if (canvas_ && w > 0) {
      const int32_t h = canvas_->GetCanvasHeight();
      // The canvas is resized before Draw, which takes its column positions and background size
      // from the canvas.
      canvas_->ResizeCanvas(w, h);
      canvas_->Resize(w, h);
      SetSize(w, h);
      Draw();
    }
    return 1;
  }
  return InlineObject::HandleEvent(ev);
}

// --- CMatchPlayerList ---------------------------------------------------------------------

void CMatchPlayerList::Clear() {
  // The selection refers to a row that is about to go, so it is dropped together with the rows.
  selectedId_ = 0;
  RichTextBox::Clear();
}

CMatchListBlock* CMatchPlayerList::GetSelected() const {
  // The selection is kept as an id and looked up on each use, so a row that can no longer be found
  // gives null instead of a dangling pointer.
  return selectedId_ ? dynamic_cast<CMatchListBlock*>(FindObjectById(selectedId_)) : nullptr;
}

CMatchListBlock* CMatchPlayerList::BlockOf(const EngineEvent* ev) const {
  // Row events carry the id of their row in wparam, as subscribed in CMatchListBlock::Init. An id
  // that belongs to some other kind of object gives null through the cast.
  return ev ? dynamic_cast<CMatchListBlock*>(FindObjectById(static_cast<uint32_t>(ev->wparam)))
            : nullptr;
}

void CMatchPlayerList::CreateMenu() {
  if (menu_) return;
  menu_ = CreateText(kMenuW, kMenuH, kMenuKey);
  if (!menu_) return;
  menu_->Clear();
  menu_->DrawBorder(kMenuFrameColour, 1);
  menu_->SetZ(GetZ() + 100);
  struct Item {
    const char* caption;
    uint32_t code;
    const char* name;
  };
  static constexpr Item kItems[3] = {
      {"查看详细", kMatchMenuDetails, nullptr},
      {"呼叫玩家", kMatchMenuCall, kCallItemName},
      {"复制玩家名", kMatchMenuCopyName, nullptr},
  };
  const double top = menu_->GetTop();
  for (size_t i = 0; i < 3; ++i) {
    auto* item = static_cast<ListItem*>(Register(std::make_unique<ListItem>()));
    if (!item) continue;
    EngineEvent click;
    // The click is addressed to this list, so the menu choices arrive in HandleEvent beside the
    // row events.
    MakeEvent(&click, GetId(), kItems[i].code, 0, 0);
    item->Create(kItems[i].caption, kMenuItemW, kMenuItemH, kFontSize, kMenuKey, kMenuKey, &click);
    if (kItems[i].name) item->SetName(kItems[i].name);
    // Positions are centres. The rows are centred 16, 46 and 76 below the menu's top and are 30
    // high, so they cover 1 to 91 and leave one pixel of the 92 for the border at each end.
    item->MoveTo(menu_->GetX(), top + 16 + 30.0 * static_cast<double>(i));
    item->SetZ(menu_->GetZ() + 0.001);
    menu_->AddChild(item, kMenuItemLinks);
    items_[i] = item;
  }
  // The rows are already linked as children here, so hiding the menu hides them as well.
  menu_->Hide();
  menu_->Refresh();
}

void CMatchPlayerList::ResetTextStyle() {
  SetTextColor(0);
  SetFontSize(kFontSize);
}

void CMatchPlayerList::SelectBlock(CMatchListBlock* block) {
  // Choosing the selected row again does nothing, so neither the redraw nor the sound is repeated.
  if (!block || block->GetId() == selectedId_) return;
  // The old row has to be found before selectedId_ changes, since GetSelected looks it up through
  // that id.
  if (CMatchListBlock* old = GetSelected()) old->SetHighlight(0);
  block->SetHighlight(1);
  selectedId_ = block->GetId();
  PlaySound(kSelectSound, 1, nullptr);
}

void CMatchPlayerList::ShowMenu(int show) {
  if (!menu_) return;
  CMatchListBlock* block = GetSelected();
  // The menu acts on the selected row, so a request to show it without a selection hides it
  // instead.
  if (!show || !block) {
    menu_->Hide();
    menu_->Refresh();
    return;
  }
  menu_->MoveTo(GetRight() - menu_->GetWidth() / 2 - 20, block->GetY());
  menu_->Show();
  menu_->Refresh();
  GameApp* app = GetApp();
  // The call entry is enabled only while the player has a chair; GetUserChair gives -1 for one who
  // has none. This is checked again each time the menu opens, because seats can change in between.
  if (ListItem* call = items_[1])
    call->Enable(app && app->GetUserChair(block->GetUserId()) != -1);
}

int CMatchPlayerList::HandleEvent(const EngineEvent* ev) {
  if (!ev) return 0;
  GameApp* app = GetApp();
  CGameConnect* connect = app ? app->GetConnect() : nullptr;
  switch (ev->code) {
    case kMatchRowEnter:
    case kMatchRowLeave:
      // The row under the mouse lights up. When the mouse leaves, the light goes off unless the
      // row is the selected one.
      if (CMatchListBlock* block = BlockOf(ev))
        block->SetHighlight(ev->code == kMatchRowEnter || block->GetId() == selectedId_ ? 1 : 0);
      return 1;
    case kMatchRowLeftClick:
      if (CMatchListBlock* block = BlockOf(ev)) {
        // Selecting comes before the menu is touched, since ShowMenu reads the selection. A left
        // click closes a menu that may still be open from another row.
        SelectBlock(block);
        ShowMenu(0);
        if (connect) connect->RequestMatchPlayer(block->GetUserId());
      }
      return 1;
    case kMatchRowRightClick:
      if (CMatchListBlock* block = BlockOf(ev)) {
        SelectBlock(block);
        ShowMenu(1);
      }
      return 1;
    case kMatchMenuDetails:
      ShowMenu(0);
      // Hiding the menu keeps the selection, so the row can still be looked up afterwards.
      if (CMatchListBlock* block = GetSelected(); block && connect)
        connect->RequestMatchPlayer(block->GetUserId());
      return 1;
    case kMatchMenuCall:
      if (CMatchListBlock* block = GetSelected()) CallSeatedPlayer(nullptr, block->GetUserId());
      ShowMenu(0);
      return 1;
    case kMatchMenuCopyName:
      if (CMatchListBlock* block = GetSelected()) CopyPlayerName(block->GetName());
      ShowMenu(0);
      return 1;
    default:
      return RichTextBox::HandleEvent(ev);
  }
}

// --- CMatchListBar ------------------------------------------------------------------------

void CMatchListBar::OnCreate() {
  SetName(kName);
  ImageRef barRef;
  GetImageRef(&barRef, kBarImage, 0);
  // Without the bar image nothing is built: the fault is reported and the child pointers stay as
  // they were.
  if (!barRef.image) {
    if (GetCore()) GetCore()->SendModuleMessage(kErrorListenerId, kMsgModuleFault, 0, 0);
    return;
  }
  if (PictureEntity* body = CreatePicture(&barRef)) SetBody(body, kBodyLinks);

  rank_ = static_cast<NumberText*>(Register(std::make_unique<NumberText>()));
  if (rank_) rank_->CreateDigits(kRankDigits, 4);
  rest_ = static_cast<NumberText*>(Register(std::make_unique<NumberText>()));
  if (rest_) rest_->CreateDigits(kRestDigits, 1);
  ImageRef divisionRef;
  GetImageRef(&divisionRef, kDivisionImage, 0);
  division_ = CreatePicture(&divisionRef);
  avatar_ = CreateText(kAvatarSide, kAvatarSide, kColourKey);
  if (avatar_) {
    // A click or a rest on the own avatar asks the container for the own details.
    GameApp* app = GetApp();
    // The user id is fixed into the subscriptions at this point, so they keep sending the id that
    // was current when the bar was created.
    const uintptr_t own = app ? static_cast<uintptr_t>(static_cast<uint32_t>(app->GetUserId())) : 0;
    if (Entity* sub = FindObjectByName(kSubSystemName)) {
      for (uint32_t code : {kInputLDown, kInputRDown, kInputHover})
        avatar_->SubscribeEvent(code, sub->GetId(), kEventSideBarMatchList, own, 0);
    }
  }

  list_ = static_cast<CMatchPlayerList*>(Register(std::make_unique<CMatchPlayerList>()));
  if (list_) {
    list_->Create(100, 50, RTB_SCROLLBARS | RTB_EXTRA_PART | RTB_LINKS, RTB_BACK_COLOUR);
    list_->CreateMenu();
    list_->SetBackgroundColor(kColourKey);
    list_->Show();
    list_->SetMaxFontSize(30);
    list_->SetFontSize(kFontSize);
    list_->SetTextColor(0);
  }

  strip_ = CreateText(std::max(barRef.width, 1), kStripHeight, kColourKey);
  progress_ = CreateText(kProgressW, kProgressH, kColourKey);
  if (progress_) {
    progress_->SetFont(kFontSize, 400, kFace);
    progress_->SetTextColor(kProgressColour, 1.0);
    if (strip_) {
      // The progress line overlaps the strip's area of the bar, so it is placed above the strip
      // and then linked to it as a child.
      progress_->SetZ(strip_->GetZAbove());
      strip_->AddChild(progress_, kStripLinks);
    }
  }
  Layout();
}

void CMatchListBar::Layout() {
  const double left = GetLeft();
  const double top = GetTop();
  const double cx = GetX();
  if (strip_) {
    strip_->MoveTo(cx, top + 30);
    strip_->Show();
    strip_->Refresh();
  }
  if (progress_) {
    progress_->MoveTo(cx, top + 67);
    progress_->Show();
    progress_->Refresh();
  }
  if (avatar_) {
    avatar_->MoveTo(left + 36, top + 120);
    avatar_->Show();
    avatar_->Refresh();
  }
  LayoutRank();
  // The list is 12 narrower than the bar; a bar narrower than that would give a negative width, so
  // the list is then left alone.
  if (list_ && GetWidth() - 12 >= 0) {
    list_->ResizeContent(ToInt(GetWidth()) - 12, 168);
    list_->MoveTo(cx, GetBottom() - 90);
    list_->SetZ(GetZ() + 10);
    list_->SetLineGap(0);
    list_->Refresh();
  }
}

void CMatchListBar::LayoutRank() {
  GameApp* app = GetApp();
  const double x0 = GetLeft();
  const double y0 = GetTop();
  // Moves and shows an entity or hides it, then refreshes it either way. The coordinates are
  // ignored when hiding, hence the zeros passed below.
  auto place = [](Entity* e, double x, double y, bool show) {
    if (!e) return;
    if (show) {
      e->MoveTo(x, y);
      e->Show();
    } else {
      e->Hide();
    }
    e->Refresh();
  };
  const MatchRankingView view =
      app ? MatchRankingView::Read(app->MatchRanking(), app->GetMatchRankingCount())
          : MatchRankingView{};
  // With no ranking there is no own entry to take a rank from, so all three parts are hidden.
  if (view.count == 0) {
    place(rank_, 0, 0, false);
    place(division_, 0, 0, false);
    place(rest_, 0, 0, false);
    return;
  }
  const int32_t state = view.Entry(0).state;
  // In these three states of the first entry the rank stands alone, without the division mark and
  // the rest count, and sits 10 further right and 10 lower than in the full layout.
  if (state == -4 || state == -2 || state == -1) {
    place(rank_, x0 + 180, y0 + 125, true);
    place(division_, 0, 0, false);
    place(rest_, 0, 0, false);
    return;
  }
  place(rank_, x0 + 170, y0 + 115, true);
  place(division_, x0 + 178, y0 + 125, true);
  place(rest_, x0 + 185, y0 + 127, true);
}

void CMatchListBar::RebuildRanking() {
  GameApp* app = GetApp();
  if (!list_ || !app) return;
  // The rows are always rebuilt from nothing. This also clears the selection, so a highlighted row
  // does not stay highlighted after an update.
  list_->Clear();
  ImageRef rowRef;
  GetImageRef(&rowRef, CMatchListBlock::kRowImage, 0);
  const int32_t rowH = rowRef.image ? rowRef.height : 0;
  const MatchRankingView view =
      MatchRankingView::Read(app->MatchRanking(), app->GetMatchRankingCount());
  // Without a positive rest count the digits are hidden and their counting is left untouched; the
  // rows below are still built from the entries.
  if (view.restCount < 1) {
    for (Entity* e : {static_cast<Entity*>(rank_), static_cast<Entity*>(rest_),
                      static_cast<Entity*>(division_)}) {
      if (!e) continue;
      e->Hide();
      e->Refresh();
    }
  } else {
    auto count = [](NumberText* digits, int32_t target) {
      if (!digits) return;
      // A count still under way is stopped first, so the new one starts from the number shown now.
      // Going from 10 to 60 passes 50 / 5 = 10 as the second argument.
      digits->StopCounting();
      digits->CountTo(target, std::abs(target - digits->GetNumber()) / 5, kCountInterval, nullptr);
    };
    count(rank_, view.Entry(0).rank);
    count(rest_, view.restCount);
    // Runs after the counts are set because it decides again, from the first entry's state, which
    // of the three parts are visible.
    LayoutRank();
  }
  for (int32_t i = 0; i < view.count; ++i) {
    auto* block = static_cast<CMatchListBlock*>(list_->Register(std::make_unique<CMatchListBlock>()));
    if (!block) continue;
    int32_t style;
    // Odd and even rows alternate within two pairs of styles. With qualifying set and a
    // qualifyingCount of 3, row 0 is the own row, rows 1 and 2 get styles 2 and 1, and rows 3 and
    // 4 get 4 and 3. Without qualifying, every row after the first uses 3 or 4.
    if (i == 0)
      style = CMatchListBlock::kOwnStyle;
    else if (view.qualifying && i < view.qualifyingCount)
      style = i % 2 + 1;
    else
      style = i % 2 + 3;
    // The row gets its canvas and size here, before it is appended to the list. It is given the
    // list's id so that its mouse events go there.
    block->Init(list_->GetId(), list_->GetAreaWidth(), rowH, view.Entry(i), style);
    list_->AppendObject(block);
  }
  // The scroll bars and the redraw wait until all rows are in, so they are done once per rebuild
  // rather than once per row.
  list_->UpdateScrollBars();
  list_->RequestRedraw();
  if (TextEntity* text = list_->GetTextCanvas()) {
    text->DrawBorder(0, 5);
    text->Refresh();
  }
}

void CMatchListBar::DrawMatchName() {
  GameApp* app = GetApp();
  if (!strip_ || !app) return;
  strip_->Clear();
  strip_->SetTextColor(kNameColour, 1.0);
  const std::string name = app->GetMatchName();
  const int32_t room = strip_->GetCanvasWidth() - 30;
  const int32_t n = static_cast<int32_t>(name.size());
  // The half size is the width of one byte of text. With 260 pixels of room, a name of 20 bytes
  // would need 320 at half size 16, so it drops to 260 / 20 = 13 and the font to 26. The lower
  // limit of 1 keeps the font size above zero for very long names.
  nameHalfSize_ = 16;
  // A long name gets a smaller font so that it fits the strip less 30 pixels.
  if (n > 0 && n * 16 > room) nameHalfSize_ = std::max(room / n, 1);
  strip_->SetFont(2 * nameHalfSize_, 700, kFace);
  strip_->DrawTextCentred(strip_->GetCanvasWidth() / 2, 15, name.c_str());
  strip_->Refresh();
}

void CMatchListBar::DrawOwnAvatar() {
  GameApp* app = GetApp();
  if (!avatar_ || !app) return;
  avatar_->Clear();
  std::string name;
  // The picture is chosen by the avatar in the record of the own chair. If no such image is found,
  // the canvas is refreshed empty.
  GetAvatarImageName(name, app->ChairRecord(app->GetChairNo()).Avatar(), 2);
  ImageRef ref;
  GetImageRef(&ref, name.c_str(), 0);
  if (ref.image) avatar_->DrawImage(&ref, 0, 0, kAvatarSide, kAvatarSide, 0, 1.0);
  avatar_->Refresh();
}

void CMatchListBar::StartClock() {
  // Any earlier repeat is cancelled first; two running at once would advance the time twice a
  // second, and the older key would be lost.
  StopClock();
  elapsed_ = 0;
  EngineEvent tick;
  MakeEvent(&tick, GetId(), kMatchClockTick, 0, 0);
  // Repeats every 1000 milliseconds without an end. The key is kept because StopClock needs it to
  // cancel the repeat.
  clockKey_ = RepeatEvent(1000, -1, &tick);
}

void CMatchListBar::ResumeClock() {
  GameApp* app = GetApp();
  const int32_t value = app ? app->GetMatchTimeValue() : 0;
  // A value of zero or more carries no elapsed time, so a clock that is already running goes on
  // undisturbed.
  if (value >= 0) return;
  // Negating INT32_MIN would overflow, so that one value becomes INT32_MAX; -90, for example,
  // resumes at 90 seconds.
  StopClock();
  // A negative value is the seconds already played.
  elapsed_ = value == INT32_MIN ? INT32_MAX : -value;
  EngineEvent tick;
  MakeEvent(&tick, GetId(), kMatchClockTick, 0, 0);
  clockKey_ = RepeatEvent(1000, -1, &tick);
}

void CMatchListBar::StopClock() {
  if (clockKey_ != 0) CancelAction(clockKey_);
  // Zero means that no clock is running, which makes a second call harmless.
  clockKey_ = 0;
}

void CMatchListBar::TickClock() {
  // Stops at the largest value instead of overflowing. The split below turns 3725 seconds into 1
  // hour, 2 minutes and 5 seconds.
  if (elapsed_ < INT32_MAX) ++elapsed_;
  const int32_t h = elapsed_ / 3600;
  const int32_t m = elapsed_ % 3600 / 60;
  const int32_t s = elapsed_ % 60;
  GameApp* app = GetApp();
  // The game number needs the own player record. Without it the line shows the time alone,
  // indented by spaces.
  const nbx::hall::StartupPlayerRecord* own = app ? app->FindStartupPlayer(app->GetUserId()) : nullptr;
  char text[256];
  if (own) {
    std::snprintf(text, sizeof text,
                  " <rgb=115,226,149>总第<rgb=198,255,10> %02d <rgb=115,226,149>局   "
                  "比赛进行:<rgb=198,255,10>%02d小时%02d分%02d秒",
                  own->Games() + 1, h, m, s);
  } else {
    std::snprintf(text, sizeof text,
                  "           <rgb=115,226,149>比赛进行:<rgb=198,255,10>%02d小时%02d分%02d秒", h,
                  m, s);
  }
  // The text is stored even when there is no canvas to draw it on.
  progressText_ = text;
  if (!progress_) return;
  progress_->Clear();
  DrawTaggedLine(progressText_, 0, 4);
  // Two lines side by side in different shades make a divider at x 74 and 75. They are drawn after
  // the text and set their own colours, since the tags leave the last text colour behind.
  progress_->SetTextColor(0x426e11, 1.0);
  progress_->DrawLine(74, 0, 74, 20);
  progress_->SetTextColor(0x2c4d09, 1.0);
  progress_->DrawLine(75, 0, 75, 20);
  progress_->Refresh();
}

void CMatchListBar::ShowSignUpCount(int32_t count) {
  GameApp* app = GetApp();
  // From that state on the progress line is left as it is, so a late sign-up count does not
  // overwrite the clock's text.
  if (app && app->IsMatchStateAtLeast500()) return;
  char text[160];
  std::snprintf(text, sizeof text,
                "    <rgb=115,226,149>本场比赛当前<rgb=255,255,255> %d <rgb=115,226,149>人报名。",
                count);
  progressText_ = text;
  if (!progress_) return;
  progress_->Clear();
  DrawTaggedLine(progressText_, 0, 4);
  progress_->Refresh();
}

// Draws text piece by piece, moving x on by the estimated width of each piece and changing the
// colour at each tag. The caller must have checked progress_. A colour stays set on the canvas
// after the call, so text before the first tag takes whatever colour was set last.
void CMatchListBar::DrawTaggedLine(const std::string& text, int32_t x, int32_t y) {
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t tag = text.find("<rgb=", pos);
    const std::string piece = text.substr(pos, tag == std::string::npos ? std::string::npos : tag - pos);
    if (!piece.empty()) {
      progress_->DrawText(x, y, piece.c_str());
      x += TextWidth(piece, kFontSize);
    }
    if (tag == std::string::npos) break;
    const size_t end = text.find('>', tag);
    // A tag that is never closed ends the drawing, and the rest of the text is dropped.
    if (end == std::string::npos) break;
    int r = 0, g = 0, b = 0;
    if (std::sscanf(text.c_str() + tag + 5, "%d,%d,%d", &r, &g, &b) == 3) {
      // Colours hold red in the low byte, so the tag values 115,226,149 give 0x95e273, the same as
      // kNameColour. Values outside 0 to 255 are clamped so that they cannot spill into a
      // neighbouring byte.
      const uint32_t colour = static_cast<uint32_t>(std::clamp(r, 0, 255)) |
                              static_cast<uint32_t>(std::clamp(g, 0, 255)) << 8 |
                              static_cast<uint32_t>(std::clamp(b, 0, 255)) << 16;
      progress_->SetTextColor(colour, 1.0);
    }
    // Skips the whole tag even when its numbers could not be read; the colour then stays as it was
    // and the tag is not drawn.
    pos = end + 1;
  }
}

int CMatchListBar::HandleEvent(const EngineEvent* ev) {
  if (ev && ev->code == kMatchClockTick) {
    TickClock();
    return 1;
  }
  return ControlBase::HandleEvent(ev);
}
