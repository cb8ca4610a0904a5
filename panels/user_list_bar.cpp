/*
 * Shows the people at the table as a scrolling list of rows with a popup menu for the picked row.
 * The bar holds the columns, header and scroll bars and fills the block from the application's
 * chair and looker-on records; the block draws the rows on its canvas and answers the mouse.
 * Columns have to be added before Create, which builds the parts and ends in Layout. Layout and
 * the refresh command both run RebuildRows, which replaces the rows, resizes the block, restores
 * the scroll position and redraws. The block's set of permitted card viewers outlasts these
 * rebuilds.
 */
#include "panels/user_list_bar.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/core/event_codes.h"
#include "engine/core/game_core.h"
#include "engine/core/module_ids.h"
#include "engine/core/rect.h"
#include "engine/core/window_helpers.h"
#include "engine/objects/scroll_bar.h"
#include "engine/objects/text_entity.h"
#include "framework/game_app.h"
#include "framework/game_connect.h"
#include "framework/game_notify.h"
#include "framework/game_utils.h"
#include "panels/chat_markup.h"
#include "panels/game_frame.h"
#include "panels/input_bar.h"
#include "panels/popup_menu.h"
#include "panels/scroll_bar_widget.h"
#include "platform/clipboard.h"

using namespace engine;

namespace {

// Magenta is the transparent colour of the canvases made here, so a picture must not use it for a
// visible pixel.
constexpr uint32_t kColourKey = 0xFF00FF;
constexpr uint32_t kBlockBodyLinks = 0x1bc0eb;
constexpr uint32_t kBarInBlockLinks = 0x180021;
// The bar's parts go with it and hide and show with it; they are placed one by one.
constexpr uint32_t kPartLinks = LINK_DESTROY | LINK_SHOW_HIDE;
constexpr int32_t kFontSize = 12;
constexpr int32_t kTextY = 12;
// The picture box starts one pixel into the cell and is 32 wide, so it ends at 33; the name at 34
// keeps a pixel of space. Change this together with kAvatarBoxW.
constexpr int32_t kNameX = 34;
constexpr int32_t kCellX = 4;
constexpr int32_t kAvatarBoxW = 32;
constexpr int32_t kAvatarBoxH = 30;
// The colour code of the card-view line.
constexpr int32_t kCardViewLineColour = 2906200;

// A static inside the function is built on first use, so the hooks can be set from other static
// initialisers without depending on their order.
SideBarHooks& Hooks() {
  static SideBarHooks hooks;
  return hooks;
}

int32_t ToInt(double v) { return static_cast<int32_t>(v); }

// The text cut to n bytes at a character boundary.
std::string Cut(const std::string& text, int n) {
  char buffer[64] = {};
  // The limit also counts the buffer's size, so a larger n cannot write past it. The columns ask
  // for 10 or 12 bytes.
  TruncateTextDbcs(text.c_str(), buffer, std::min(n, static_cast<int>(sizeof buffer)));
  return buffer;
}

// Writes the lowest byte first whatever the machine's own order is: 258 becomes the bytes 2, 1, 0,
// 0. The unsigned copy keeps the shifts well defined for negative values such as a chair of -1.
void PutI32(uint8_t* p, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  p[0] = static_cast<uint8_t>(u);
  p[1] = static_cast<uint8_t>(u >> 8);
  p[2] = static_cast<uint8_t>(u >> 16);
  p[3] = static_cast<uint8_t>(u >> 24);
}

}  // namespace

SideBarHooks SetSideBarHooks(SideBarHooks hooks) {
  // Hands the previous hooks back, so a caller can put them in place again later.
  SideBarHooks old = std::move(Hooks());
  Hooks() = std::move(hooks);
  return old;
}

const SideBarHooks& GetSideBarHooks() { return Hooks(); }

// Builds the body of a call notification as if it had arrived from outside: first the caller with
// room, table and chair, then the called player and that player's chair. CallSeatedPlayer feeds it
// to the same handler that takes such notifications.
std::array<uint8_t, kCallRecordSize> MakeLocalCallRecord(const GameApp& app, int32_t calledId) {
  std::array<uint8_t, kCallRecordSize> record{};
  PutI32(record.data() + 0, app.GetUserId());
  PutI32(record.data() + 4, app.GetRoomId());
  PutI32(record.data() + 8, app.GetTableNo());
  PutI32(record.data() + 12, app.GetChairNo());
  PutI32(record.data() + 16, calledId);
  PutI32(record.data() + 20, app.GetUserChair(calledId));
  // Words 6 to 9 stay zero.
  return record;
}

int CallSeatedPlayer(engine::EngineObject* soundSource, int32_t userId) {
  GameApp* app = GetApp();
  if (!app || userId <= 0) return 0;
  // A player without a chair cannot be called, and in a random-table room nobody can. The check
  // stands before the sound, so a refused call makes no noise and returns 0.
  if (app->GetUserChair(userId) == -1 || app->IsRandomTableRoom()) return 0;
  if (soundSource) soundSource->PlaySound(CUserListBlock::kCallSound, 1, nullptr);
  if (CGameConnect* connect = app->GetConnect()) connect->CallPlayer(userId);
  const std::array<uint8_t, kCallRecordSize> record = MakeLocalCallRecord(*app, userId);
  const auto length = static_cast<uint32_t>(record.size());
  // The caller's own side is told directly, through the hook if one is set and else through the
  // notification handler, never both. This happens even when there is no connection to send the
  // call on.
  if (Hooks().callEcho)
    Hooks().callEcho(record.data(), length);
  else if (CGameNotify* notify = app->GetNotify())
    notify->OnCallPlayer(record.data(), length);
  return 1;
}

bool CopyPlayerName(const std::string& name) { return plat::SetClipboardText(name); }

// --- CUserListBlock -----------------------------------------------------------------------

void CUserListBlock::Create(int32_t width, int32_t height) {
  SetSize(width, height);
  // The canvas and its subscriptions are made once. A second call only sets the size, because
  // subscribing again would deliver each click twice. If the canvas cannot be made, a later call
  // tries again.
  if (!canvas_) {
    canvas_ = CreateText(std::max(width, 1), std::max(height, 1), kColourKey);
    if (!canvas_) return;
    canvas_->SetTextColor(0, 1.0);
    SetBody(canvas_, kBlockBodyLinks);
    // The mouse acts on the canvas, but its events are sent to the block's id under the block's
    // own codes, and HandleEvent takes them from there.
    canvas_->SubscribeEvent(kInputLDown, GetId(), kUserListLeftClick, 0, 0);
    canvas_->SubscribeEvent(kInputRDown, GetId(), kUserListRightClick, 0, 0);
    canvas_->SubscribeEvent(kInputMove, GetId(), kUserListMove, 0, 0);
    canvas_->SubscribeEvent(kInputLeave, GetId(), kUserListLeave, 0, 0);
  }
  AddStyle(STYLE_FOCUSABLE);
}

// Builds the menu once, hidden, and ShowMenu fills in the data of the chosen row each time. A
// repeated call only drops the selection.
void CUserListBlock::CreateMenu() {
  selected_ = -1;
  if (menu_) return;
  // Register takes over the ownership, so menu_ is a plain pointer that must not be deleted here.
  menu_ = static_cast<CPopupMenu*>(Register(std::make_unique<CPopupMenu>()));
  if (!menu_) return;
  menu_->Create(162, 30, kFontSize, kMenuNormalBack);
  // Far above the block, so that the menu covers the rows and the neighbouring parts.
  menu_->SetZ(GetZ() + 100.0);
  menu_->AddStyle(STYLE_FOCUSABLE);
  struct Item {
    const char* caption;
    uint32_t code;
    int32_t bold;
    bool separator;
  };
  // The order has to match the item indexes that ShowMenu uses to fill in user, silver, score and
  // level. Those entries start blank and carry the closing code, so a click on one just closes the
  // menu.
  static constexpr Item kItems[kMenuItemCount] = {
      {"", kUserListCloseMenu, 0, true},
      {"查看详细", kUserListDetails, 1, true},
      {"", kUserListCloseMenu, 0, false},
      {"", kUserListCloseMenu, 0, false},
      {"", kUserListCloseMenu, 0, true},
      {kAllowCaption, kUserListCardView, 1, false},
      {"呼叫玩家", kUserListCall, 1, false},
      {"复制玩家名", kUserListCopyName, 1, false},
  };
  for (const Item& item : kItems) {
    EngineEvent click;
    MakeEvent(&click, GetId(), item.code, 0, 0);
    menu_->AddItem(item.caption, &click, 0, item.bold);
    if (item.separator) menu_->MarkLastSeparator();
  }
  menu_->Hide();
  menu_->Refresh();
}

// The selection is what the menu's commands act on later, so it has to be set before ShowMenu,
// which refuses to open without a user row.
void CUserListBlock::SelectRow(int32_t index) {
  selected_ = index;
  PlaySound(kSelectSound, 1, nullptr);
}

void CUserListBlock::HideMenu() {
  if (menu_ && menu_->IsVisible()) {
    menu_->Hide();
    menu_->Refresh();
  }
}

void CUserListBlock::ShowMenu(int show, int32_t x, int32_t y) {
  if (!menu_) return;
  if (!show) {
    HideMenu();
    return;
  }
  if (!IsUserRow(selected_)) return;
  GameApp* app = GetApp();
  // The menu gets the input focus when it opens.
  SetFocusObject(menu_->GetId());
  const int32_t w = ToInt(menu_->GetWidth());
  const int32_t h = ToInt(menu_->GetHeight());
  // Objects are placed by their centre, so half the size is added to put the corner one pixel
  // beside the pointer. With a width of 162 and x at 100 the centre is 182 and the left edge 101.
  int32_t cx = x + 1 + (w + 1) / 2;
  int32_t cy = y + 1 + (h + 1) / 2;
  if (Entity* sub = FindObjectByName(kSubSystemName)) {
    Rect r;
    sub->GetRect(&r);
    // A container that keeps no clip rectangle is bounded by its own place and size.
    if (r.right <= 0 && r.bottom <= 0)
      r = {ToInt(sub->GetLeft()), ToInt(sub->GetTop()), ToInt(sub->GetRight()),
           ToInt(sub->GetBottom())};
    // Pushes the menu back when it would pass the container's right or bottom edge. With a right
    // edge of 200 and a width of 162 the centre is held at 119, so the menu ends at 200.
    if (r.right > 0 && r.right - w / 2 < cx) cx = r.right - w / 2;
    if (r.bottom > 0 && r.bottom - h / 2 < cy) cy = r.bottom - h / 2;
  }
  menu_->MoveTo(cx, cy);
  menu_->Show();
  menu_->Refresh();

  const UserListRow& row = rows_[selected_];
  if (CMenuList* item = menu_->GetItem(kItemUser)) {
    std::string avatar;
    GetAvatarImageName(avatar, GetRowAvatarId(selected_), 1);
    ImageRef icon;
    GetImageRef(&icon, avatar.c_str(), 0);
    // Skips the picture's top pixel row and keeps at most 30 of the rest: 32 rows give rows 1 to
    // 30, and 20 rows give 19. A picture of one row is left alone, since nothing would remain.
    if (icon.image && icon.height > 1) {
      icon.srcY += 1;
      icon.height = std::min(kAvatarBoxH, icon.height - 1);
    }
    item->SetIcon(icon);
    item->SetCaption(GetRowName(selected_).c_str());
  }
  char text[64];
  std::snprintf(text, sizeof text, "银子：%d两", GetRowSilver(selected_));
  if (CMenuList* item = menu_->GetItem(kItemSilver)) item->SetCaption(text);
  std::snprintf(text, sizeof text, "积分：%d分", GetRowScore(selected_));
  if (CMenuList* item = menu_->GetItem(kItemScore)) item->SetCaption(text);
  std::snprintf(text, sizeof text, "级别：%s", GetRowLevel(selected_).c_str());
  if (CMenuList* item = menu_->GetItem(kItemLevel)) item->SetCaption(text);

  const int32_t userId = row.user.UserId();
  if (CMenuList* item = menu_->GetItem(kItemCall)) {
    bool enable = false;
    if (app && !app->IsLookOn()) {
      const int32_t chair = app->GetUserChair(userId);
      // The player in the user's own chair is the user, who cannot be called; a looker-on with the
      // same chair number is somebody else and can. A looker-on's own menu has no calls at all.
      enable = chair != -1 && (chair != app->GetChairNo() || app->IsLookOnUser(userId));
    }
    item->Enable(enable);
  }
  if (CMenuList* item = menu_->GetItem(kItemCardView)) {
    bool enable = false;
    // Permission to see cards concerns only a looker-on who watches the user's own chair, and only
    // while the busy flag is set. The user has to be seated.
    if (app && app->GetBusyFlag() && app->IsLookOnUser(userId) && !app->IsLookOn()) {
      const nbx::hall::UserRecord* looker = app->FindUser(userId);
      enable = looker && looker->Chair() == app->GetChairNo();
    }
    // The caption names what a click will do, not the present state: a looker-on who already may
    // see the cards gets the forbidding text.
    item->SetCaption(enable && IsCardViewer(userId) ? kForbidCaption : kAllowCaption);
    item->Enable(enable);
  }
  for (int i = 0; i < kMenuItemCount; ++i) {
    // Items are drawn after the captions and states above are final; look 3 is the disabled one.
    if (CMenuList* item = menu_->GetItem(i)) item->Draw(item->IsEnabled() ? 0 : 3);
  }
  menu_->Refresh();
}

void CUserListBlock::ClearRows() {
  rows_.clear();
  // The selection falls with the rows, so a menu still open during a rebuild finds no user row and
  // its commands do nothing, instead of acting on whoever now has that index. The card viewers are
  // kept.
  selected_ = -1;
  // The hovered index named a row of the old list.
  hovered_ = -1;
}

int32_t CUserListBlock::AddRow(const UserListRow& row) {
  rows_.push_back(row);
  // A new row starts without the highlight whatever the caller passed, in step with hovered_,
  // which ClearRows has reset.
  rows_.back().hover = 0;
  return GetRowCount();
}

// The row picture sets the height, and a missing picture gives 0. Callers that divide by it or
// need a canvas of some size have to handle that.
int32_t CUserListBlock::GetRowHeight() const {
  ImageRef ref;
  const_cast<CUserListBlock*>(this)->GetImageRef(&ref, kRowImage, 0);
  return ref.image ? ref.height : 0;
}

const UserListRow* CUserListBlock::GetRow(int32_t index) const {
  return IsRow(index) ? &rows_[index] : nullptr;
}

void CUserListBlock::Redraw() {
  if (!canvas_) return;
  // Rows are copied over in full; only a canvas the rows do not cover is cleared first.
  const int32_t h = GetRowHeight();
  uint8_t* pixels = canvas_->GetPixels();
  // Widened to 64 bits before multiplying, so many rows cannot overflow. With 5 rows of 33 pixels
  // on a canvas of 200 the rows reach 165, so the canvas is cleared first.
  if (pixels && (h <= 0 || static_cast<int64_t>(h) * GetRowCount() < canvas_->GetCanvasHeight())) {
    std::memset(pixels, 0,
                static_cast<size_t>(canvas_->GetCanvasWidth()) * canvas_->GetCanvasHeight() * 4);
    // The pixels were written directly, so the image has to be told that it changed.
    canvas_->GetImageHolder()->MarkChanged();
  }
  // The rows are drawn without a refresh each, and one refresh follows for the whole list.
  for (int32_t i = 0; i < GetRowCount(); ++i) DrawRow(i, false);
  canvas_->Refresh();
}

// Keeps the three row backgrounds already stretched to the row size, so that drawing a row is a
// plain copy. The work is repeated only when the size changes.
void CUserListBlock::PrepareStrips(int32_t width, int32_t height) {
  if (width == stripWidth_ && height == stripHeight_) return;
  stripWidth_ = width;
  stripHeight_ = height;
  for (int f = 0; f < 3; ++f) {
    TextEntity*& strip = strips_[f];
    if (!strip) {
      strip = CreateText(width, height, kColourKey);
      if (!strip) continue;
      // The strips are only a source for copying; hidden and not pickable, they neither show up
      // nor catch the mouse.
      strip->Hide();
      strip->SetPickable(false);
    } else {
      strip->ResizeCanvas(width, height);
    }
    strip->Clear();
    ImageRef back;
    GetImageRef(&back, kRowImage, f);
    if (back.image) strip->DrawImage(&back, 0, 0, width, height, 0, 1.0);
  }
}

void CUserListBlock::CopyPixels(const TextEntity* from, int32_t fx, int32_t fy, TextEntity* to,
                                int32_t tx, int32_t ty, int32_t w, int32_t h) {
  // A canvas that could not be made turns the copy into nothing, so callers need not test for it.
  if (!from || !to || !from->GetPixels() || !to->GetPixels()) return;
  // Clip the rectangle to both canvases.
  if (fx < 0) { tx -= fx; w += fx; fx = 0; }
  if (fy < 0) { ty -= fy; h += fy; fy = 0; }
  if (tx < 0) { fx -= tx; w += tx; tx = 0; }
  if (ty < 0) { fy -= ty; h += ty; ty = 0; }
  w = std::min({w, from->GetCanvasWidth() - fx, to->GetCanvasWidth() - tx});
  h = std::min({h, from->GetCanvasHeight() - fy, to->GetCanvasHeight() - ty});
  if (w <= 0 || h <= 0) return;
  const size_t fromStride = static_cast<size_t>(from->GetCanvasWidth()) * 4;
  const size_t toStride = static_cast<size_t>(to->GetCanvasWidth()) * 4;
  // Row by row, since the two canvases may differ in width. A pixel is four bytes. The source and
  // target must be different canvases, because memcpy does not allow overlap.
  for (int32_t r = 0; r < h; ++r)
    std::memcpy(to->GetPixels() + (ty + r) * toStride + static_cast<size_t>(tx) * 4,
                from->GetPixels() + (fy + r) * fromStride + static_cast<size_t>(fx) * 4,
                static_cast<size_t>(w) * 4);
  to->GetImageHolder()->MarkChanged();
}

void CUserListBlock::DrawPicture(const ImageRef& picture, int32_t boxX, int32_t boxY, int32_t px,
                                 int32_t py, int32_t pw, int32_t ph) {
  // Drawn through a box-sized canvas, so that the blit's colour-key pass covers the box only
  // and not the whole list.
  if (!picture.image) return;
  if (!box_) {
    box_ = CreateText(kAvatarBoxW, kAvatarBoxH, kColourKey);
    if (!box_) return;
    box_->Hide();
    box_->SetPickable(false);
  }
  // The row's background is fetched into the box first, so the transparent parts of the picture
  // show the row behind it when the box is copied back.
  CopyPixels(canvas_, boxX, boxY, box_, 0, 0, kAvatarBoxW, kAvatarBoxH);
  box_->DrawImage(&picture, px, py, pw, ph, 0, 1.0);
  CopyPixels(box_, 0, 0, canvas_, boxX, boxY, kAvatarBoxW, kAvatarBoxH);
}

void CUserListBlock::DrawRow(int32_t index) { DrawRow(index, true); }

void CUserListBlock::DrawRow(int32_t index, bool refresh) {
  if (!canvas_ || !IsRow(index)) return;
  const int32_t h = GetRowHeight();
  const int32_t y = h * index;
  const int32_t w = canvas_->GetCanvasWidth();
  GameApp* app = GetApp();
  // The colour is set for each row, since a single row can be redrawn at any time after other
  // drawing. The user's own row differs in the bold font below.
  canvas_->SetTextColor(app ? app->GetPlayerViewTextColor() : 0, 1.0);
  const UserListRow& row = rows_[index];
  // The row's background: frame 0 hovered, else the stripe's frame, stretched over the row.
  if (h > 0) {
    PrepareStrips(w, h);
    // Strip 0 is the highlight. RebuildRows numbers the stripes 1, 2, 1, 2, which gives strips 2,
    // 1, 2, 1. The background covers the full row, so the old text is gone before the new one is
    // drawn.
    CopyPixels(strips_[row.hover ? 0 : (row.stripe % 2) + 1], 0, 0, canvas_, 0, y, w, h);
  }
  // Rows added only to fill up the list have no user id and stay plain background.
  if (row.user.UserId() > 0) {
    const bool own = app && row.user.UserId() == app->GetUserId();
    canvas_->SetFont(kFontSize, own ? 700 : 400, CUserListBar::kFace);
    int32_t x = 0;
    if (columns_) {
      for (const UserListColumn& column : *columns_) {
        DrawCell(row, column, x, y);
        x += column.width;
      }
    }
  }
  if (refresh) canvas_->Refresh();
}

// Draws one cell from the record copied into the row. The case picks the text and, for the name,
// also the picture; the text itself is drawn once at the end, and an empty one is skipped.
void CUserListBlock::DrawCell(const UserListRow& row, const UserListColumn& column, int32_t x,
                              int32_t y) {
  const nbx::hall::UserRecord& user = row.user;
  const bool looker = user.LookOn() != 0;
  std::string text;
  int32_t tx = x + kCellX;
  // Enough for a 32-bit number: at most 11 characters with the sign, and the ending zero.
  char number[16];
  switch (column.kind) {
    case kColumnName: {
      ImageRef pic;
      // The picture box is 32 x 30 at (x + 1, y + 1).
      if (looker) {
        GetImageRef(&pic, kLookOnImage, 0);
        // A looker-on's picture keeps its own size and is centred in the box, two pixels lower.
        // One of 20 by 20 is placed at 6 and 7.
        DrawPicture(pic, x + 1, y + 1, (kAvatarBoxW - pic.width) / 2,
                    2 + (kAvatarBoxH - pic.height) / 2, -1, -1);
      } else {
        std::string avatar;
        GetAvatarImageName(avatar, user.Avatar(), 1);
        GetImageRef(&pic, avatar.c_str(), 0);
        // Only the first 30 pixel rows of a taller avatar are used, to fit the box.
        pic.height = std::min(pic.height, kAvatarBoxH);
        DrawPicture(pic, x + 1, y + 1, 0, 0, kAvatarBoxW, kAvatarBoxH);
      }
      text = user.Name();
      tx = x + kNameX;
      break;
    }
    case kColumnScore:
      std::snprintf(number, sizeof number, "%d", user.Score());
      text = number;
      break;
    case kColumnSilver:
      std::snprintf(number, sizeof number, "%d", user.Silver());
      text = number;
      break;
    case kColumnLevel:
      text = Cut(user.LevelName(), 10);
      break;
    case kColumnWealth:
      text = Cut(GetWealthTitle(user.Silver()), 10);
      break;
    case kColumnWatched: {
      // A looker-on's chair is the one it watches; a chair outside the table shows nothing.
      GameApp* app = GetApp();
      const int32_t chair = user.Chair();
      // The chair is tested before it serves as an index into the chair records. A seated player's
      // cell stays blank.
      if (looker && app && chair >= 0 && chair < GameApp::kMaxChairs)
        text = Cut(app->ChairRecord(chair).Name(), 10);
      break;
    }
    case kColumnRemark:
      text = Cut(user.Remark(), 12);
      break;
    case kColumnSex:
      text = user.Sex() == 1 ? "美女" : user.Sex() == 0 ? "帅哥" : "";
      break;
    default:
      break;
  }
  if (!text.empty()) canvas_->DrawText(tx, y + kTextY, text.c_str());
}

void CUserListBlock::ResizeBlock(int32_t width, int32_t height) {
  SetSize(width, height);
  if (canvas_ && width > 0 && height > 0) {
    // Resizing copies the old pixels scaled; a rebuild of the same size needs none of that.
    if (width != canvas_->GetCanvasWidth() || height != canvas_->GetCanvasHeight())
      canvas_->ResizeCanvas(width, height);
    // The canvas has a pixel size and a size on screen. Both are set alike, so that a row's pixel
    // position is also its place under the pointer, as RowAt assumes.
    canvas_->Resize(width, height);
    canvas_->Refresh();
  }
  Refresh();
}

// Turns a screen point into a row index. The block's rectangle is the visible part, so a row
// scrolled under the header or the scroll bars is not hit, while the canvas position already
// includes the scrolling.
int32_t CUserListBlock::RowAt(int32_t x, int32_t y) {
  if (!canvas_) return -1;
  Rect r;
  GetRect(&r);
  if (x < r.left || x > r.right || y < r.top || y > r.bottom) return -1;
  const int32_t lx = x - ToInt(canvas_->GetLeft());
  const int32_t ly = y - ToInt(canvas_->GetTop());
  const int32_t h = GetRowHeight();
  if (lx < 0 || lx > canvas_->GetCanvasWidth() || ly < 0 || ly > canvas_->GetCanvasHeight() ||
      h <= 0)
    return -1;
  // The result may be one past the last row on the lowest edge, so callers check it before use.
  // With rows of 33 pixels, 70 pixels down is row 2.
  return ly / h;
}

// This and the getters below give an empty text or 0 for an index outside the list, so they can be
// called with a selection of -1.
std::string CUserListBlock::GetRowName(int32_t index) const {
  return IsRow(index) ? rows_[index].user.Name() : std::string();
}
int32_t CUserListBlock::GetRowUserId(int32_t index) const {
  return IsRow(index) ? rows_[index].user.UserId() : 0;
}
int32_t CUserListBlock::GetRowAvatarId(int32_t index) const {
  return IsRow(index) ? rows_[index].user.Avatar() : 0;
}
int32_t CUserListBlock::GetRowSilver(int32_t index) const {
  return IsRow(index) ? rows_[index].user.Silver() : 0;
}
int32_t CUserListBlock::GetRowScore(int32_t index) const {
  return IsRow(index) ? rows_[index].user.Score() : 0;
}
std::string CUserListBlock::GetRowLevel(int32_t index) const {
  return IsRow(index) ? rows_[index].user.LevelName() : std::string();
}

void CUserListBlock::RemoveCardViewer(const uint8_t* record, uint32_t length) {
  // The first four bytes hold the user id, lowest byte first; a shorter record is ignored.
  if (!record || length < 4) return;
  const uint32_t id = record[0] | record[1] << 8 | record[2] << 16 |
                      static_cast<uint32_t>(record[3]) << 24;
  RemoveCardViewer(static_cast<int32_t>(id));
}

void CUserListBlock::SetHover(int32_t index) {
  // Only the two rows concerned are redrawn, the old one first. Any index that is no row, such as
  // -1, just removes the highlight.
  if (IsRow(hovered_)) {
    rows_[hovered_].hover = 0;
    DrawRow(hovered_);
  }
  hovered_ = IsRow(index) ? index : -1;
  if (hovered_ >= 0) {
    rows_[hovered_].hover = 1;
    DrawRow(hovered_);
  }
}

void CUserListBlock::OnCardView() {
  GameApp* app = GetApp();
  const int32_t userId = GetRowUserId(selected_);
  // Checked again here, because the person may have stopped looking on while the menu was open.
  if (!app || userId <= 0 || !app->IsLookOnUser(userId)) return;
  const bool allow = !IsCardViewer(userId);
  CGameConnect* connect = app->GetConnect();
  // The answer has to go out before the set changes. Without a connection or after a failed send
  // the permission stays as it was, and no chat line claims otherwise.
  if (!connect || connect->AnswerCardView(userId, allow ? 1 : 0) == 0) return;
  if (allow)
    cardViewers_.insert(userId);
  else
    cardViewers_.erase(userId);
  // Both names are the players' own: escaped so that they show as typed.
  const std::string own = EscapeChatMarkup(app->GetUserName(app->GetUserId()));
  const std::string other = EscapeChatMarkup(app->GetUserName(userId));
  std::string line = " <c=" + std::to_string(kCardViewLineColour) + ">";
  line += own;
  line += allow ? "允许" : "禁止";
  line += other;
  line += "看牌 \r\n";
  app->AppendChatText(line.c_str());
}

int CUserListBlock::HandleEvent(const EngineEvent* ev) {
  if (!ev) return 0;
  // Meaningful only for the mouse codes, which test it for null before use; the menu commands do
  // not touch it.
  const auto* input = reinterpret_cast<const InputState*>(ev->lparam);
  switch (ev->code) {
    case kUserListMove: {
      if (!input) return 1;
      const int32_t r = RowAt(input->pointerX, input->pointerY);
      // The highlight moves only to another user row, so moving within a row redraws nothing. Over
      // a filler row the last highlight stays until the pointer leaves.
      if (IsUserRow(r) && r != hovered_) SetHover(r);
      return 1;
    }
    case kUserListLeave:
      SetHover(-1);
      return 1;
    case kUserListLeftClick: {
      if (!input) return 1;
      const int32_t r = RowAt(input->pointerX, input->pointerY);
      if (!IsUserRow(r)) return 1;
      SelectRow(r);
      HideMenu();
      if (auto* bar = dynamic_cast<CInputBar*>(FindObjectByName(kSideInputBarName))) {
        // The name and a comma go into the chat input, ready for addressing the player.
        const std::string text = GetRowName(r) + "，";
        bar->InsertInputText(text.c_str());
      }
      return 1;
    }
    case kUserListRightClick: {
      if (!input) return 1;
      const int32_t r = RowAt(input->pointerX, input->pointerY);
      if (!IsUserRow(r)) return 1;
      SelectRow(r);
      ShowMenu(1, input->pointerX, input->pointerY);
      return 1;
    }
    case kUserListCloseMenu:
      HideMenu();
      return 1;
    case kUserListDetails:
    case kUserListCardView:
    case kUserListCall:
    case kUserListCopyName: {
      HideMenu();
      // The rows may have been rebuilt since the menu was opened, which clears the selection; the
      // command then ends here.
      if (!IsUserRow(selected_)) return 1;
      const int32_t userId = GetRowUserId(selected_);
      if (ev->code == kUserListDetails) {
        // A hook, if set, replaces the request to the game frame.
        if (Hooks().playerDetail)
          Hooks().playerDetail(userId, 1);
        else if (CGameFrame* frame = FindGameFrame())
          frame->RequestPlayerDetail(userId, 1);
      } else if (ev->code == kUserListCardView) {
        OnCardView();
      } else if (ev->code == kUserListCall) {
        CallSeatedPlayer(this, userId);
      } else {
        CopyPlayerName(GetRowName(selected_));
      }
      return 1;
    }
    default:
      return ControlBase::HandleEvent(ev);
  }
}

// --- CUserListBar -------------------------------------------------------------------------

CUserListBar::CUserListBar() = default;
CUserListBar::~CUserListBar() = default;

void CUserListBar::OnCreate() { SetName(kName); }

int32_t CUserListBar::AddColumnRecord(const UserListColumn* column) {
  if (!column) return static_cast<int32_t>(columns_.size());
  // The column is copied, and the total width grows with it. That total becomes the block's and
  // header's width in Create, so a column added later would not widen them until a layout or
  // rebuild.
  columns_.push_back(*column);
  totalWidth_ += column->width;
  return static_cast<int32_t>(columns_.size());
}

int32_t CUserListBar::AddColumn(int32_t kind, int32_t width, const char* caption) {
  const UserListColumn column{kind, width, caption ? caption : ""};
  return AddColumnRecord(&column);
}

// The widths add up to 418 pixels; in a narrower bar the horizontal scroll bar reaches the rest.
void CUserListBar::AddOrdinaryColumns(CUserListBar& bar) {
  bar.AddColumn(kColumnName, 138, "用户名");
  bar.AddColumn(kColumnScore, 60, "积分");
  bar.AddColumn(kColumnLevel, 80, "级别");
  bar.AddColumn(kColumnSilver, 60, "银子");
  bar.AddColumn(kColumnWatched, 80, "旁观对象");
}

void CUserListBar::AddSilverColumns(CUserListBar& bar) {
  bar.AddColumn(kColumnName, 138, "用户名");
  bar.AddColumn(kColumnSilver, 60, "银子");
  bar.AddColumn(kColumnScore, 60, "积分");
  bar.AddColumn(kColumnWealth, 80, "财富等级");
  bar.AddColumn(kColumnLevel, 80, "级别");
  bar.AddColumn(kColumnWatched, 80, "旁观对象");
}

int32_t CUserListBar::HeaderHeight() const {
  ImageRef ref;
  // GetImageRef is not a const method, though nothing of the bar is changed here.
  const_cast<CUserListBar*>(this)->GetImageRef(&ref, kHeaderImage, 0);
  return ref.image ? ref.height : 0;
}
// A missing scroll bar counts as no width, so the layout gives its space to the rows.
int32_t CUserListBar::VerticalBarWidth() const { return vbar_ ? ToInt(vbar_->GetWidth()) : 0; }
int32_t CUserListBar::HorizontalBarHeight() const {
  return hbar_ ? ToInt(hbar_->GetHeight()) : 0;
}

CScrollBarWidget* CUserListBar::MakeBar(int32_t orientation, uint32_t back, uint32_t btn,
                                        uint32_t pattern, uint32_t arrowA, uint32_t arrowB) {
  auto image = [this](uint32_t key) {
    ImageRef ref;
    const char* name = GetString(key);
    GetImageRef(&ref, name ? name : "", 0);
    return ref;
  };
  const ImageRef backRef = image(back);
  const bool horizontal = orientation == kScrollHorizontal;
  // The track picture sets the thickness, at least 1 when the picture is missing. The length of
  // 100 is provisional, since Layout sizes the bar.
  const int32_t thickness = std::max(horizontal ? backRef.height : backRef.width, 1);
  auto* bar = static_cast<CScrollBarWidget*>(Register(std::make_unique<CScrollBarWidget>()));
  if (!bar) return nullptr;
  if (horizontal)
    bar->Create(GetId(), 100, thickness, orientation, 0);
  else
    bar->Create(GetId(), thickness, 100, orientation, 0);
  bar->SetTrackImage(backRef);
  bar->SetThumbImage(image(btn));
  bar->SetGripImage(image(pattern));
  if (horizontal) {
    bar->CreateLeftArrow(image(arrowA));
    bar->CreateRightArrow(image(arrowB));
  } else {
    bar->CreateUpArrow(image(arrowA));
    bar->CreateDownArrow(image(arrowB));
  }
  return bar;
}

void CUserListBar::Create() {
  if (block_) return;
  const int32_t headerH = HeaderHeight();
  // Without the header picture the bar is not built. A fault message is sent, and block_ stays
  // null, which makes the layout, scroll and rebuild methods return at once.
  if (headerH <= 0) {
    if (GetCore()) GetCore()->SendModuleMessage(kErrorListenerId, kMsgModuleFault, 0, 0);
    return;
  }
  ImageRef rowRef;
  GetImageRef(&rowRef, CUserListBlock::kRowImage, 0);
  const int32_t rowH = rowRef.image ? rowRef.height : 0;

  block_ = static_cast<CUserListBlock*>(Register(std::make_unique<CUserListBlock>()));
  if (!block_) return;
  // The height is an estimate from the current number of people; RebuildRows sets the real one at
  // the end of Layout.
  block_->Create(totalWidth_, std::max(rowH * CountRows(), 1));
  // The block keeps a pointer to the bar's own column list instead of a copy, so both draw from
  // the same widths. The bar has to outlive the block, and the links that destroy the parts with
  // it see to that.
  block_->SetColumns(&columns_);
  block_->CreateMenu();
  block_->SetZ(GetZ() + 0.005);
  AddChild(block_, kPartLinks);
  block_->Show();
  block_->Refresh();

  header_ = CreateText(std::max(totalWidth_, 1), headerH, kColourKey);
  if (header_) {
    header_->SetZ(GetZ() + 0.005);
    AddChild(header_, kPartLinks);
    header_->Show();
    header_->Refresh();
    header_->AddStyle(STYLE_FOCUSABLE);
    header_->SubscribeEvent(kInputWheelForward, GetId(), kEventScrollUpArrow, 0, 0);
    header_->SubscribeEvent(kInputWheelBackward, GetId(), kEventScrollDownArrow, 0, 0);
  }

  hbar_ = MakeBar(kScrollHorizontal, kHorzBack, kHorzBtn, kHorzPattern, kHorzLeftBtn,
                  kHorzRightBtn);
  vbar_ = MakeBar(kScrollVertical, kVertBack, kVertBtn, kVertPattern, kVertUpBtn,
                  kVertDownBtn);
  if (hbar_) block_->AddChild(hbar_, kBarInBlockLinks);
  if (vbar_) block_->AddChild(vbar_, kBarInBlockLinks);
  block_->Show();
  block_->Refresh();

  ImageRef vertBack;
  const char* vertName = GetString(kVertBack);
  GetImageRef(&vertBack, vertName ? vertName : "", 0);
  const int32_t vw = std::max(VerticalBarWidth(), 1);
  topPiece_ = CreateText(vw, std::max(vertBack.height, 1), kColourKey);
  corner_ = CreateText(vw, std::max(HorizontalBarHeight(), 1), kColourKey);
  for (TextEntity* piece : {topPiece_, corner_}) {
    if (!piece) continue;
    piece->SetZ(GetZ() + 0.001);
    AddChild(piece, kPartLinks);
    piece->Show();
    piece->Refresh();
  }

  // The wheel reaches the focused object: the block or its canvas, whichever holds the focus.
  for (Entity* target : {static_cast<Entity*>(block_), static_cast<Entity*>(block_->GetCanvas())}) {
    if (!target) continue;
    target->SubscribeEvent(kInputWheelForward, GetId(), kEventScrollUpArrow, 0, 0);
    target->SubscribeEvent(kInputWheelBackward, GetId(), kEventScrollDownArrow, 0, 0);
  }
  // Comes last, because it places and fills the parts created above.
  Layout();
}

void CUserListBar::PlaceBlock() {
  if (!block_) return;
  const int32_t left = ToInt(GetLeft());
  const int32_t top = ToInt(GetTop()) + HeaderHeight();
  // The rectangle is the window through which the rows are seen, and the move puts the block at
  // its unscrolled place within it. A caller has to run UpdateBars afterwards to bring the
  // scrolling back.
  block_->SetRect(left, top, ToInt(GetRight()) - VerticalBarWidth(),
                  ToInt(GetBottom()) - HorizontalBarHeight());
  block_->MoveTo(left + block_->GetWidth() / 2, top + block_->GetHeight() / 2);
}

void CUserListBar::UpdateBars() {
  if (!block_) return;
  const double visibleW = GetWidth() - VerticalBarWidth();
  const double visibleH = GetHeight() - HeaderHeight() - HorizontalBarHeight();
  const double totalW = block_->GetWidth();
  const double totalH = block_->GetHeight();
  auto apply = [](CScrollBarWidget* bar, double visible, double total) {
    if (!bar) return;
    const double max = std::max(0.0, total - visible);
    // Keeps the position when the list still reaches that far and pulls it back otherwise. With
    // 200 visible of 330 the limit is 130, so a position of 150 becomes 130; when everything fits
    // the limit is 0.
    const double pos = std::clamp(bar->GetPosition(), 0.0, max);
    bar->SetScrollState(pos, visible, total, -1.0);
    // Also needed when the position did not change, since PlaceBlock has just moved the block to
    // its unscrolled place and OnScroll has to shift it again.
    bar->NotifyOwner();
  };
  apply(hbar_, visibleW, totalW);
  apply(vbar_, visibleH, totalH);
}

void CUserListBar::Layout() {
  if (GetWidth() < 0 || !block_) return;
  const int32_t left = ToInt(GetLeft());
  const int32_t top = ToInt(GetTop());
  const int32_t right = ToInt(GetRight());
  const int32_t bottom = ToInt(GetBottom());
  const int32_t width = ToInt(GetWidth());
  const int32_t height = ToInt(GetHeight());
  const int32_t headerH = HeaderHeight();
  const int32_t vw = VerticalBarWidth();
  const int32_t hh = HorizontalBarHeight();
  if (header_ && topPiece_) {
    // The columns stretch to fill the bar; they never shrink below their own widths.
    const int32_t room = width - ToInt(topPiece_->GetWidth());
    // The total only grows here. With the 418 pixels of the ordinary columns and room for 424 it
    // becomes 424, the extra lying right of the last column, whose own width stays. A narrower bar
    // later keeps 424 and scrolls.
    if (room > totalWidth_) {
      totalWidth_ = room;
      header_->ResizeCanvas(totalWidth_, headerH);
      header_->Resize(totalWidth_, headerH);
    }
  }
  if (header_) {
    header_->SetRect(left, top, right, top + headerH);
    header_->MoveTo(left + header_->GetWidth() / 2, top + headerH / 2.0);
  }
  if (topPiece_) topPiece_->MoveTo(right - topPiece_->GetWidth() / 2, top + topPiece_->GetHeight() / 2);
  PlaceBlock();
  if (hbar_) {
    // The horizontal bar stops short of the vertical one; the corner piece fills the square where
    // they would meet.
    hbar_->Resize(width - vw, hh);
    hbar_->MoveTo(left + (width - vw) / 2.0, bottom - hh / 2.0);
    hbar_->Refresh();
  }
  if (vbar_) {
    const int32_t length = height - headerH - hh;
    vbar_->Resize(vw, length);
    vbar_->MoveTo(right - vw / 2.0, top + headerH + length / 2.0);
    vbar_->Refresh();
  }
  if (corner_) corner_->MoveTo(right - vw / 2.0, bottom - hh / 2.0);
  UpdateBars();
  DrawHeader();
  // Redraws the rows at the width found above, and places the block and sets the bars once more,
  // because the number of rows may change the height.
  RebuildRows();
}

int32_t CUserListBar::CountRows() const {
  GameApp* app = GetApp();
  if (!app) return 3;
  int32_t n = 0;
  for (int c = 0; c < GameApp::kMaxChairs; ++c) n += app->IsChairOccupied(c);
  for (int i = 0; i < GameApp::kMaxLookers; ++i) n += app->LookerRecord(i).UserId() != 0 ? 1 : 0;
  // At least three rows more than the table has chairs: with 4 chairs and 5 people it is 7, with 9
  // people it is 9. RebuildRows fills up to the same minimum.
  return std::max(n, app->GetChairCount() + 3);
}

void CUserListBar::RebuildRows() {
  if (!block_) return;
  block_->ClearRows();
  GameApp* app = GetApp();
  int32_t count = 0;
  // The record is copied, so a row shows the state at the time of the rebuild and needs a refresh
  // command to follow later changes. A null user makes a filler row.
  auto add = [&](const nbx::hall::UserRecord* user) {
    UserListRow row;
    if (user) row.user = *user;
    row.stripe = count % 2 + 1;
    block_->AddRow(row);
    ++count;
  };
  if (app) {
    // In a random-table room a seated player sees only their own row among the chairs, but the
    // lookers-on are listed in full. This is the condition that also hides table numbers in the
    // chat lines.
    const bool onlyOwn = app->IsRandomTableRoom() && !app->IsLookOn();
    for (int c = 0; c < GameApp::kMaxChairs; ++c) {
      if (!app->IsChairOccupied(c)) continue;
      const nbx::hall::UserRecord& user = app->ChairRecord(c);
      if (onlyOwn && user.UserId() != app->GetUserId()) continue;
      add(&user);
    }
    for (int i = 0; i < GameApp::kMaxLookers; ++i) {
      const nbx::hall::UserRecord& user = app->LookerRecord(i);
      if (user.UserId() != 0) add(&user);
    }
  }
  const int32_t least = (app ? app->GetChairCount() : 0) + 3;
  while (count < least) add(nullptr);
  // The canvas must have its new size before Redraw, or rows past the old end would be lost. The
  // minimum of 1 covers a missing row picture with height 0.
  block_->ResizeBlock(totalWidth_, std::max(block_->GetRowHeight() * count, 1));
  PlaceBlock();
  UpdateBars();
  block_->Redraw();
}

void CUserListBar::DrawHeader() {
  if (!header_) return;
  GameApp* app = GetApp();
  ImageRef back;
  GetImageRef(&back, kHeaderImage, 0);
  header_->Clear();
  header_->SetTextColor(app ? app->GetPlayerViewHeaderColor() : 0, 1.0);
  header_->SetFont(kFontSize, 400, kFace);
  if (back.image) header_->DrawImage(&back, 0, 0, 0, 0, 0, 1.0);
  ImageRef divide;
  GetImageRef(&divide, kDivideImage, 0);
  int32_t x = 0;
  for (const UserListColumn& column : columns_) {
    // The first column has no divider and its caption sits 3 pixels in; later ones start with a
    // divider and sit 4 pixels in. With a first width of 138 the second caption begins at 142.
    if (x > 0) {
      if (divide.image) header_->DrawImage(&divide, x, 2, -1, -1, 0, 1.0);
      header_->DrawText(x + 4, 3, column.caption);
    } else {
      header_->DrawText(x + 3, 3, column.caption);
    }
    x += column.width;
  }
  header_->Refresh();
  if (topPiece_) {
    // The piece above the vertical scroll bar gets the header picture too, so the header looks
    // unbroken to the right edge although it scrolls on its own.
    topPiece_->Clear();
    if (back.image)
      topPiece_->DrawImage(&back, 0, 0, topPiece_->GetCanvasWidth(), HeaderHeight(), 0, 1.0);
    topPiece_->Refresh();
  }
  ImageRef corner;
  GetImageRef(&corner, kCornerImage, 0);
  if (corner_ && corner.image && corner.height > 0) {
    corner_->Clear();
    corner_->DrawImage(&corner, 0, 0, -1, -1, 0, 1.0);
    corner_->Refresh();
  }
}

void CUserListBar::StepBar(CScrollBarWidget* bar, int32_t delta) {
  if (!bar || !block_) return;
  // Works for both bars with the limits used in UpdateBars. With a limit of 130 a step of 33 from
  // 120 stops at 130, and a step back from 10 stops at 0.
  const bool horizontal = bar == hbar_;
  const double visible = horizontal ? GetWidth() - VerticalBarWidth()
                                    : GetHeight() - HeaderHeight() - HorizontalBarHeight();
  const double total = horizontal ? block_->GetWidth() : block_->GetHeight();
  const double max = std::max(0.0, total - visible);
  const double pos = std::clamp(bar->GetPosition() + delta, 0.0, max);
  bar->SetScrollState(pos, visible, total, -1.0);
  bar->NotifyOwner();
}

void CUserListBar::ScrollLeft() { StepBar(hbar_, -kHorizontalStep); }
void CUserListBar::ScrollRight() { StepBar(hbar_, kHorizontalStep); }
// One step is one row, so the height is asked for each time; a missing row picture makes the step
// 0.
void CUserListBar::ScrollUp() { StepBar(vbar_, block_ ? -block_->GetRowHeight() : 0); }
void CUserListBar::ScrollDown() { StepBar(vbar_, block_ ? block_->GetRowHeight() : 0); }

void CUserListBar::OnScroll(const ScrollNumbers* numbers, int32_t orientation) {
  if (!numbers || !block_) return;
  if (orientation == kScrollHorizontal) {
    // Turns the scroll position into a centre. With left 10, position 50 and total 418 the centre
    // is 169, so the left edge lies at -40, which is 50 pixels left of the bar.
    const double x = GetLeft() - numbers->position + numbers->total / 2;
    block_->MoveTo(x, block_->GetY());
    // The header follows sideways so that the captions stay above their columns; vertical
    // scrolling leaves it in place.
    if (header_) header_->MoveTo(x, header_->GetY());
  } else {
    const double y = GetTop() + HeaderHeight() - numbers->position + numbers->total / 2;
    block_->MoveTo(block_->GetX(), y);
  }
  block_->Refresh();
  if (header_) header_->Refresh();
}

// Wheel turns arrive here as arrow commands, because Create subscribed the header, the block and
// its canvas that way, so wheel and arrow buttons scroll by the same step.
int CUserListBar::HandleEvent(const EngineEvent* ev) {
  if (!ev) return 0;
  switch (ev->code) {
    case kCmdRefreshUserListRows:
      RebuildRows();
      return 1;
    case kCmdForgetCardViewers:
      if (block_) block_->ClearCardViewers();
      // Passed on to the base class after clearing, unlike the other commands here, which end with
      // 1.
      return ControlBase::HandleEvent(ev);
    case kEventScrollMoved:
      OnScroll(reinterpret_cast<const ScrollNumbers*>(ev->wparam),
               static_cast<int32_t>(ev->lparam));
      return 1;
    case kEventScrollRightArrow:
      ScrollRight();
      return 1;
    case kEventScrollLeftArrow:
      ScrollLeft();
      return 1;
    case kEventScrollUpArrow:
      ScrollUp();
      return 1;
    case kEventScrollDownArrow:
      ScrollDown();
      return 1;
    default:
      return ControlBase::HandleEvent(ev);
  }
}
