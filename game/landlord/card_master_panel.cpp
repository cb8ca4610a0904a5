/*
 * Keeps the list of cards still out and one list of entries per seat, and draws them on a main
 * panel and on a small panel per player. The lists are packed from the front, with -1 for a free
 * place, and the drawing loops rely on that. Callers speak of chairs, while storage is indexed by
 * the offset from the own chair, so nothing can be recorded for a seat until the own chair is
 * known. Buttons and menu rows only send commands to the panel's own id; HandleEvent turns them
 * into opening, closing and menu calls. Small panels and the menu are built on first use and
 * reused.
 */
#include "game/landlord/card_master_panel.h"

#include <cstdio>
#include <memory>
#include <utility>

#include "engine/core/event_codes.h"
#include "engine/objects/button.h"
#include "engine/objects/entity.h"
#include "engine/objects/list_box.h"
#include "engine/objects/text_entity.h"
#include "framework/game_app.h"
#include "panels/game_frame.h"
#include "table/card_functions.h"

using engine::Button;
using engine::EngineEvent;
using engine::ImageRef;
using engine::ListBox;
using engine::TextEntity;

namespace {

constexpr uint32_t kCanvasKey = 0xFF00FF;
constexpr uint32_t kTotalColour = 0xFFFFFF;
constexpr uint32_t kButtonNameColour = 0x163E2F;
constexpr uint32_t kPlayerNameColour = 0x8CEBF2;
constexpr uint32_t kButtonPictureStyle = 4;
// The menu follows the panel's moves, depth and refreshes and hides with it.
constexpr uint32_t kMenuLink =
    engine::LINK_REFRESH | engine::LINK_Z | engine::LINK_MOVE | engine::LINK_ALWAYS_HIDE;
// Buttons lie just above the panel they belong to; the menu's much larger step lifts it over the
// small panels too, which are only a chair number apart in depth.
constexpr double kPartDepth = 0.1;
constexpr double kMenuDepth = 100.0;

// Where the pack's corner indexes go: the top-left 12 x 28 pixels of a 50 x 68 card.
constexpr int kCornerW = 12;
constexpr int kCornerH = 28;
constexpr int kGlyphW = 19;
constexpr int kGlyphH = 16;
constexpr int kRankColumns = 15;  // the jokers' column and one per face

bool InPack(int card) {
  return card >= 0 && card < CCardMasterPanel::kPackCards;
}

// Rank decides and suit only breaks ties: rank 5 with suit 2 gives 5002, above 5001 but below any
// card of rank 6.
int SortKey(int card) {
  return GetCardRank(card, 1, 0) * 1000 + GetCardSuit(card, 0);
}

EngineEvent Event(uint32_t target, uint32_t code, uintptr_t wparam = 0) {
  EngineEvent ev;
  engine::MakeEvent(&ev, target, code, wparam, 0);
  return ev;
}

}  // namespace

// Free places must be -1 from the start, because 0 is a valid card number.
CCardMasterPanel::CCardMasterPanel() {
  outCards_.fill(-1);
  for (auto& list : playerCards_) list.fill(-1);
}

GameApp* CCardMasterPanel::GetApp() const {
  return ::GetApp();
}

int CCardMasterPanel::OwnChair() const {
  GameApp* app = GetApp();
  return app != nullptr ? app->GetChairNo() : -1;
}

int CCardMasterPanel::ChairCount() const {
  GameApp* app = GetApp();
  return app != nullptr ? app->GetChairCount() : 0;
}

std::string CCardMasterPanel::ChairName(int chair) const {
  GameApp* app = GetApp();
  return app != nullptr ? app->GetChairUserName(chair) : std::string();
}

// Counts seats onward from the own chair, which is offset 0. With three chairs and own chair 2,
// chair 0 is offset 1, since (2 + 1) % 3 = 0. Gives -1 while the player has no seat or when the
// chair is not at the table.
int CCardMasterPanel::ChairToOffset(int chair) const {
  const int n = ChairCount();
  const int own = OwnChair();
  if (n <= 0 || own < 0 || chair < 0) return -1;
  for (int k = 0; k < n; ++k) {
    if ((own + k) % n == chair) return k;
  }
  return -1;
}

// The inverse of ChairToOffset: own chair 2 of three and offset 1 give chair 0. An offset past the
// table, such as 2 with two chairs, gives -1 instead of wrapping round to the own chair.
int CCardMasterPanel::OffsetToChair(int offset) const {
  const int n = ChairCount();
  const int own = OwnChair();
  if (n <= 0 || own < 0 || offset < 0 || offset >= n) return -1;
  return (own + offset) % n;
}

const std::array<int, CCardMasterPanel::kPlayerSlots>* CCardMasterPanel::GetPlayerCards(
    int offset) const {
  return offset >= 0 && offset < kSeats ? &playerCards_[offset] : nullptr;
}

TextEntity* CCardMasterPanel::GetPlayerPanel(int offset) const {
  return offset >= 0 && offset < kSeats ? playerPanels_[offset] : nullptr;
}

Button* CCardMasterPanel::GetPlayerButton(int which) const {
  return which == 1 ? playerButton1_ : which == 2 ? playerButton2_ : nullptr;
}

// Needs body_ to exist already, as depth and link are taken from it. MoveTo places the centre,
// hence the half sizes: with x0 = r - 6 and dx = -1 the button's right edge ends 6 pixels inside
// the body.
Button* CCardMasterPanel::MakeButton(const char* image, const EngineEvent& click, double x0,
                                     double y0, int dx, int dy) {
  auto* b = static_cast<Button*>(Register(std::make_unique<Button>()));
  if (b == nullptr) return nullptr;
  ImageRef ref;
  GetImageRef(&ref, image, 0);
  b->Create(&ref, &click, 0, kButtonPictureStyle);
  b->SetZ(body_->GetZ() + kPartDepth);
  // (x0, y0) is the corner of the body the button keeps its distance from; dx and dy say on
  // which side of it the button lies.
  b->MoveTo(x0 + dx * (b->GetWidth() / 2), y0 + dy * (b->GetHeight() / 2));
  body_->AddChild(b, engine::kLinkFollowAll);
  return b;
}

void CCardMasterPanel::OnCreate() {
  ImageRef back;
  GetImageRef(&back, "bit_cardmaster", 0);
  // A missing picture still gives a canvas of at least 1 x 1, so creation can go on.
  body_ = CreateText(back.width > 0 ? back.width : 1, back.height > 0 ? back.height : 1,
                     kCanvasKey);
  if (body_ == nullptr) return;
  body_->DrawImage(&back, 0, 0, 0, 0, 0, 1.0);
  body_->MakeTopLayer();
  body_->SetZ(kPanelZ);
  SetBody(body_, engine::kLinkFollowAll);
  EnableDrag(true);

  const double l = body_->GetLeft(), t = body_->GetTop();
  const double r = body_->GetRight(), b = body_->GetBottom();
  close_ = MakeButton("btn_cardmaster_close", Event(GetId(), engine::kEventHide), r - 6, t + 6,
                      -1, 1);
  // The chair may still be -1 here. Such a click does nothing, as OpenPlayerPanel refuses a chair
  // without an offset, and UpdatePlayerButtons later puts in the real one.
  playerButton1_ = MakeButton("btn_cardmaster_player",
                              Event(GetId(), kCmdCounterOpenPlayer,
                                    static_cast<uintptr_t>(OffsetToChair(1))),
                              l + 15, b - 43, 1, -1);
  playerButton2_ = MakeButton("btn_cardmaster_player",
                              Event(GetId(), kCmdCounterOpenPlayer,
                                    static_cast<uintptr_t>(OffsetToChair(2))),
                              l + 15, b - 11, 1, -1);
  lookAll_ = MakeButton("btn_cardmaster_lookall", Event(GetId(), kCmdCounterOpenAll), r - 15,
                        b - 43, -1, -1);
  cancel_ = MakeButton("btn_cardmaster_cancel", Event(GetId(), kCmdCounterCloseAll), r - 15,
                       b - 11, -1, -1);

  // A right press on the body comes back to this object under the same code, and HandleEvent
  // answers it with the menu.
  body_->SubscribeEvent(engine::kInputRDown, GetId(), engine::kInputRDown, 0, 0);
  Hide();
  Refresh();
}

void CCardMasterPanel::UpdatePlayerButtons() {
  Button* buttons[2] = {playerButton1_, playerButton2_};
  for (int i = 0; i < 2; ++i) {
    Button* b = buttons[i];
    if (b == nullptr) continue;
    const int chair = OffsetToChair(i + 1);
    // The own chair is known only once the player sits down: the buttons follow it.
    const EngineEvent click = Event(GetId(), kCmdCounterOpenPlayer, static_cast<uintptr_t>(chair));
    b->SetClickEvent(&click);
    TextEntity* canvas = b->GetCaptionCanvas();
    if (canvas == nullptr) continue;
    canvas->Clear();
    canvas->SetFont(12, 400, "宋体");
    canvas->SetTextColor(kButtonNameColour, 1.0);
    // With only two chairs the second button has no chair behind it and keeps a blank caption.
    const std::string name = chair >= 0 ? ChairName(chair) : std::string();
    canvas->DrawTextCentred(62, 12, name.c_str());
    canvas->Refresh();
  }
}

void CCardMasterPanel::DrawCounts() {
  if (body_ == nullptr) return;
  // Sorts the used places from the highest key down. The column count below starts a new column
  // whenever the value changes, so cards of equal value must stand next to each other.
  for (int i = 0; i < outCount_; ++i) {
    for (int j = i + 1; j < outCount_; ++j) {
      if (SortKey(outCards_[j]) > SortKey(outCards_[i])) std::swap(outCards_[i], outCards_[j]);
    }
  }
  body_->Clear();
  ImageRef back;
  GetImageRef(&back, "bit_cardmaster", 0);
  body_->DrawImage(&back, 0, 0, 0, 0, 0, 1.0);
  body_->SetFont(14, 400, "宋体");
  body_->SetTextColor(kTotalColour, 1.0);
  char total[16];
  std::snprintf(total, sizeof total, "%d", outCount_);
  body_->DrawTextCentred(160, 47, total);

  // Done on every redraw so that captions and click targets keep up with players who sit down or
  // change.
  UpdatePlayerButtons();

  int heights[kRankColumns] = {};
  // 15 is a joker value, which never reaches the comparison below, so the first other card always
  // opens column 1. Columns are handed out as faces turn up: a face with no card out leaves no
  // gap, and the lower ones move left.
  int previous = 15;
  int column = 0;
  for (int i = 0; i < outCount_; ++i) {
    const int v = GetCardValue(outCards_[i], 0);
    int c = 0;
    if (v != 14 && v != 15) {
      if (v != previous) {
        ++column;
        previous = v;
      }
      c = column;
    }
    // Guards the heights array against too many columns and the picture lookup against a negative
    // frame.
    if (c >= kRankColumns || v < 1) continue;
    ImageRef glyph;
    GetImageRef(&glyph, "bit_cardrank", v - 1);
    // Cards of one face are stacked downwards: the third card in column 2 goes to x = 15 + 19 * 2
    // = 53, y = 70 + 20 * 2 = 110.
    body_->DrawImage(&glyph, 15 + kGlyphW * c, 70 + 20 * heights[c], kGlyphW, kGlyphH, 0, 1.0);
    ++heights[c];
  }
  Refresh();
}

void CCardMasterPanel::RefreshMenuNames() {
  if (menu_ == nullptr) return;
  const int own = OwnChair();
  int row = 0;
  for (int chair = 0; chair < ChairCount(); ++chair) {
    if (chair == own) continue;
    // Rows follow the chair order ShowMenu built them in, without the own chair: for own chair 1
    // of three, rows 0 and 1 are chairs 0 and 2.
    engine::ListItem* item = menu_->GetItem(row++);
    if (item == nullptr) break;
    item->SetCaption(ChairName(chair).c_str());
    const EngineEvent click = Event(GetId(), kCmdCounterOpenPlayer, static_cast<uintptr_t>(chair));
    item->SetClickEvent(&click);
  }
  menu_->Refresh();
}

void CCardMasterPanel::HidePlayerPanel(int offset) {
  TextEntity* p = GetPlayerPanel(offset);
  if (p == nullptr) return;
  p->Hide();
  p->Refresh();
}

// Small panels are hidden but kept for the next hand. The main panel's picture stays as it was
// until the caller runs DrawCounts.
void CCardMasterPanel::Reset() {
  outCards_.fill(-1);
  for (auto& list : playerCards_) list.fill(-1);
  for (int k = 0; k < kSeats; ++k) HidePlayerPanel(k);
  outCount_ = 0;
}

// Takes the first free place, which keeps the list packed. Duplicates are not checked: a card
// added twice counts twice. A full list ignores the card.
void CCardMasterPanel::AddOutCard(int card) {
  if (!InPack(card)) return;
  for (int& place : outCards_) {
    if (place == -1) {
      place = card;
      ++outCount_;
      return;
    }
  }
}

void CCardMasterPanel::RemoveOutCard(int card) {
  // An empty place or a number outside the pack is never a card: -1 would otherwise match
  // every free place and run the count below zero.
  if (!InPack(card)) return;
  // Runs through the whole list without stopping, so all copies of the card go and the count drops
  // once for each.
  for (int& place : outCards_) {
    if (place == card) {
      place = -1;
      --outCount_;
    }
  }
  // Close the gaps, keeping the order of what stays.
  int kept = 0;
  // For example 7, -1, 9 becomes 7, 9, -1. DrawCounts reads only the first outCount_ places and
  // would otherwise meet a gap and miss the last card.
  for (int i = 0; i < kPackCards; ++i) {
    if (outCards_[i] != -1) outCards_[kept++] = outCards_[i];
  }
  for (int i = kept; i < kPackCards; ++i) outCards_[i] = -1;
  if (IsVisible()) DrawCounts();
}

void CCardMasterPanel::AddPlayerCard(int chair, int card) {
  const int k = ChairToOffset(chair);
  if (k < 0 || k >= kSeats) return;
  if (card != UnseenCard && !InPack(card)) return;
  for (int& place : playerCards_[k]) {
    // Backs stand before the free places, so a known card turns over the first back before it
    // lengthens the list: back, back, -1 becomes 7, back, -1 after a 7. A back itself only takes a
    // free place, and a list with no fitting place drops the entry.
    if (place == -1 || (card != UnseenCard && place == UnseenCard)) {
      place = card;
      return;
    }
  }
}

void CCardMasterPanel::HideMenu() {
  if (menu_ == nullptr) return;
  menu_->Hide();
  menu_->Refresh();
}

void CCardMasterPanel::ShowMenu(int x, int y) {
  if (menu_ == nullptr) {
    menu_ = static_cast<ListBox*>(Register(std::make_unique<ListBox>()));
    if (menu_ == nullptr) return;
    menu_->Create(100, 30, 12, 0xFFFFFF);
    menu_->SetZ(GetZ() + kMenuDepth);
    const int own = OwnChair();
    // Player rows must come first, since RefreshMenuNames counts them from row 0.
    for (int chair = 0; chair < ChairCount(); ++chair) {
      if (chair == own) continue;
      const EngineEvent click =
          Event(GetId(), kCmdCounterOpenPlayer, static_cast<uintptr_t>(chair));
      menu_->AddItem(ChairName(chair).c_str(), &click, 0, 0);
    }
    const EngineEvent all = Event(GetId(), kCmdCounterOpenAll);
    menu_->AddItem("全部展开", &all, 0, 0);
    const EngineEvent none = Event(GetId(), kCmdCounterCloseAll);
    menu_->AddItem("全部关闭", &none, 0, 0);
    // ListBox::Create already turns the loss of the focus into this same hide request.
    const EngineEvent cancel = Event(menu_->GetId(), engine::kEventHide);
    menu_->AddItem("取消", &cancel, 0, 0);
    AddChild(menu_, kMenuLink);
  }
  SetFocusObject(menu_->GetId());
  const double w = menu_->GetWidth();
  const double h = menu_->GetHeight();
  // Puts the menu's bottom-left corner at the pointer, so it opens upwards and to the right; the
  // next line pulls it back when it would pass the right screen edge.
  menu_->MoveTo(x + w / 2, y - h / 2);
  if (menu_->GetRight() > GetScreenWidth()) menu_->MoveTo(GetScreenWidth() - w / 2, menu_->GetY());
  if (menu_->GetTop() < 0) menu_->MoveTo(menu_->GetX(), h);
  menu_->Show();
  menu_->Refresh();
}

void CCardMasterPanel::OpenPlayerPanel(int chair) {
  const int k = ChairToOffset(chair);
  if (k < 0 || k >= kSeats) return;
  if (playerPanels_[k] == nullptr) {
    ImageRef back;
    GetImageRef(&back, "bit_cardmaster_player", 0);
    TextEntity* p = CreateText(back.width > 0 ? back.width : 1,
                               back.height > 0 ? back.height : 1, kCanvasKey);
    if (p == nullptr) return;
    p->MakeTopLayer();
    // Adding the chair gives each small panel its own depth, so overlapping ones keep a fixed
    // order.
    p->SetZ(kPanelZ + chair);
    p->EnableDrag(true);
    auto* close = static_cast<Button*>(Register(std::make_unique<Button>()));
    if (close != nullptr) {
      ImageRef ref;
      GetImageRef(&ref, "btn_cardmaster_close", 0);
      // Closing only hides the small panel; its entries stay and go on being updated.
      const EngineEvent click = Event(p->GetId(), engine::kEventHide);
      close->Create(&ref, &click, 0, kButtonPictureStyle);
      close->SetZ(p->GetZ() + kPartDepth);
      close->MoveTo(p->GetRight() - close->GetWidth() / 2 - 5,
                    p->GetTop() + close->GetHeight() / 2 + 5);
      p->AddChild(close, engine::kLinkFollowAll);
    }
    p->Hide();
    playerPanels_[k] = p;
  }
  // Drawn before it is placed, because PlacePlayerPanel also shows it and would otherwise show old
  // contents.
  DrawPlayerPanel(chair);
  PlacePlayerPanel(k);
}

void CCardMasterPanel::DrawPlayerPanel(int chair) {
  const int k = ChairToOffset(chair);
  TextEntity* p = k >= 0 && k < kSeats ? playerPanels_[k] : nullptr;
  if (p == nullptr) return;
  p->Clear();
  ImageRef back;
  GetImageRef(&back, "bit_cardmaster_player", 0);
  p->DrawImage(&back, 0, 0, 0, 0, 0, 1.0);
  p->SetFont(12, 400, "宋体");
  p->SetTextColor(kPlayerNameColour, 1.0);
  p->DrawTextCentred(p->GetCanvasWidth() / 2, 18, ChairName(chair).c_str());
  for (int i = 0; i < kPlayerSlots; ++i) {
    const int e = playerCards_[k][i];
    // Entries are packed, so the first free place ends the list.
    if (e == -1) break;
    ImageRef corner;
    if (e == UnseenCard) {
      GetImageRef(&corner, "牌背面50x68", 0);
    } else {
      GetImageRef(&corner, "牌正面50x68", e % kPackCards);
    }
    // Cuts the picture down to the corner with the index instead of squeezing the whole card into
    // it.
    if (corner.width > kCornerW) corner.width = kCornerW;
    if (corner.height > kCornerH) corner.height = kCornerH;
    // Ten entries to a row: entry 13 goes to x = 15 + 12 * 3 = 51, y = 35 + 28 * 1 = 63.
    p->DrawImage(&corner, 15 + kCornerW * (i % 10), 35 + kCornerH * (i / 10), kCornerW, kCornerH,
                 0, 1.0);
  }
  p->Refresh();
}

void CCardMasterPanel::PlacePlayerPanel(int offset) {
  TextEntity* p = GetPlayerPanel(offset);
  if (p == nullptr) return;
  char name[32];
  std::snprintf(name, sizeof name, "玩家姓名板%d", offset);
  engine::Entity* board = FindObjectByName(name);
  // Without a name plate to stand on, a new panel stays hidden, as Show comes only at the end.
  if (board == nullptr) return;
  const double w = p->GetWidth();
  const double h = p->GetHeight();
  double x = board->GetX();
  double y = board->GetY();
  const engine::Rect root = GetRootRect();
  // Keeps the whole panel inside the root: with the right edge at 1024 and a width of 200, a plate
  // centred at 980 gives x = 924. Left and top are checked last and win if the panel is larger
  // than the root.
  if (x + w / 2 > root.right) x = root.right - w / 2;
  if (x - w / 2 < root.left) x = root.left + w / 2;
  if (y + h / 2 > root.bottom) y = root.bottom - h / 2;
  if (y - h / 2 < root.top) y = root.top + h / 2;
  p->MoveTo(x, y);
  p->Show();
  p->Refresh();
}

// Small panels in view return to their name plates, even if they were dragged away; hidden ones
// are placed when next opened. The main panel goes to the bottom-right corner, 30 pixels above the
// lower edge.
void CCardMasterPanel::Relayout() {
  for (int k = 0; k < kSeats; ++k) {
    if (playerPanels_[k] != nullptr && playerPanels_[k]->IsVisible()) PlacePlayerPanel(k);
  }
  MoveTo(GetScreenWidth() - GetWidth() / 2, GetScreenHeight() - 30 - GetHeight() / 2);
  Refresh();
}

void CCardMasterPanel::GetSmallCardImage(ImageRef* out, int card) {
  if (out == nullptr) return;
  // In C++ the remainder of a negative number is not positive, so the pack size is added and the
  // remainder taken again: -1 gives the last frame.
  const int frame = ((card % kPackCards) + kPackCards) % kPackCards;
  GetImageRef(out, "bit_cardmaster_small", frame);
}

int CCardMasterPanel::HandleEvent(const EngineEvent* ev) {
  if (ev == nullptr) return 0;
  switch (ev->code) {
    case kCmdCounterOpenPlayer:
      // Going through the signed type brings a chair of -1 back as -1, which OpenPlayerPanel then
      // ignores.
      OpenPlayerPanel(static_cast<int>(static_cast<intptr_t>(ev->wparam)));
      HideMenu();
      return 1;
    case kCmdCounterOpenAll: {
      const int own = OwnChair();
      for (int chair = 0; chair < ChairCount() && chair < kSeats; ++chair) {
        if (chair != own) OpenPlayerPanel(chair);
      }
      HideMenu();
      return 1;
    }
    case kCmdCounterCloseAll:
      // Starts at 1 because offset 0 is the own seat, which the open-all command skips.
      for (int k = 1; k < kSeats; ++k) {
        if (playerPanels_[k] != nullptr && playerPanels_[k]->IsVisible()) HidePlayerPanel(k);
      }
      HideMenu();
      return 1;
    case engine::kInputRDown: {
      const auto* input = reinterpret_cast<const engine::InputState*>(ev->lparam);
      if (input != nullptr) ShowMenu(input->pointerX, input->pointerY);
      return 1;
    }
    default:
      return ControlBase::HandleEvent(ev);
  }
}
