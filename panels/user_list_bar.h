// The side bar's user list: CUserListBar (header strip, rows block, two scroll bars, top piece
// and scroll corner) lists the players on the chairs and then the lookers-on, one row per
// person, in the columns the side-bar container adds. CUserListBlock draws the rows into one
// canvas, highlights the row under the pointer, selects on a click and carries the right-click
// menu (details, allow or forbid card viewing, call, copy the name) and the card-viewer set.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/core/event.h"
#include "engine/graphics/image.h"
#include "engine/objects/control_base.h"
#include "framework/frame_commands.h"
#include "net/hall_records.h"

class CPopupMenu;
class CScrollBarWidget;
class GameApp;
namespace engine {
class EngineObject;
class TextEntity;
struct ScrollNumbers;
}

// The block's own codes: the canvas's input (lparam: the pointer state) and the menu items.
enum UserListBlockCode : uint32_t {
  kUserListLeftClick = 1052,
  kUserListRightClick = 1053,
  kUserListCopyName = 1054,
  kUserListDetails = 1056,
  kUserListCall = 1057,
  kUserListLeave = 1059,
  kUserListCloseMenu = 1060,
  kUserListMove = 1061,
  kUserListCardView = 1062,
};

// What a column shows for a row (see CUserListBlock::DrawRow).
enum UserListColumnKind : int32_t {
  kColumnName = 0,     // avatar or looker-on mark, then the name
  kColumnScore = 1,
  kColumnSilver = 2,
  kColumnLevel = 3,
  kColumnWealth = 4,
  kColumnWatched = 5,  // a looker-on's watched player
  kColumnNothing = 6,
  kColumnRemark = 7,
  kColumnSex = 8,
};

struct UserListColumn {
  int32_t kind = kColumnNothing;
  int32_t width = 0;
  const char* caption = "";  // a static text, not copied
};

struct UserListRow {
  nbx::hall::UserRecord user;  // user id not above 0: an empty filler row
  int32_t stripe = 1;          // 1 or 2
  int32_t hover = 0;
};

// Where the lists' commands go outside the side bars, when set: playerDetail in place of the
// root frame's player-detail request, callEcho in place of the notification handler's
// call-player handler, which is fed the local echo of a call.
struct SideBarHooks {
  std::function<void(int32_t userId, int32_t kind)> playerDetail;
  std::function<void(const uint8_t* record, uint32_t length)> callEcho;
};
// Installs the hooks; returns the ones before.
SideBarHooks SetSideBarHooks(SideBarHooks hooks);
const SideBarHooks& GetSideBarHooks();

// The local echo of a call: {own id, room, table, own chair, called id, called chair, 4 zeros}.
inline constexpr size_t kCallRecordSize = 40;
std::array<uint8_t, kCallRecordSize> MakeLocalCallRecord(const GameApp& app, int32_t calledId);
// Calls a seated player when the room is not a random-table room: the call request, then the
// local echo handed to the call handler; soundSource (may be null) plays the call sound first.
// 1 when the call was made.
int CallSeatedPlayer(engine::EngineObject* soundSource, int32_t userId);
// Puts a GBK name on the clipboard; false (nothing copied, nothing shown) when that fails.
bool CopyPlayerName(const std::string& name);

class CUserListBlock : public engine::ControlBase {
 public:
  static constexpr const char* kRowImage = "UserListBlock";
  static constexpr const char* kLookOnImage = "bit_LookOn";
  static constexpr const char* kSelectSound = "SndSelectBlock";
  static constexpr const char* kCallSound = "SndFa";
  static constexpr const char* kAllowCaption = "允许旁观看牌";
  static constexpr const char* kForbidCaption = "禁止旁观看牌";
  static constexpr int kMenuItemCount = 8;
  enum MenuItem { kItemUser = 0, kItemDetails, kItemSilver, kItemScore, kItemLevel,
                  kItemCardView, kItemCall, kItemCopy };

  int HandleEvent(const engine::EngineEvent* ev) override;

  // The canvas body of w x h with the pointer subscriptions.
  virtual void Create(int32_t width, int32_t height);
  virtual void CreateMenu();
  virtual void SelectRow(int32_t index);
  // show 0 hides; else fills the menu for the selected row and opens it at the window point.
  virtual void ShowMenu(int show, int32_t x, int32_t y);
  virtual void ClearRows();
  virtual void SetColumns(const std::vector<UserListColumn>* columns) { columns_ = columns; }
  virtual int32_t AddRow(const UserListRow& row);
  virtual void Redraw();
  virtual void DrawRow(int32_t index);
  virtual void ResizeBlock(int32_t width, int32_t height);
  // The row under a window point, or -1 (the caller still checks it against the rows).
  virtual int32_t RowAt(int32_t x, int32_t y);
  // Fields of a row; 0 or "" for an index that names no row.
  virtual std::string GetRowName(int32_t index) const;
  virtual int32_t GetRowUserId(int32_t index) const;
  virtual int32_t GetRowAvatarId(int32_t index) const;
  virtual int32_t GetRowSilver(int32_t index) const;
  virtual int32_t GetRowScore(int32_t index) const;
  virtual std::string GetRowLevel(int32_t index) const;

  bool IsCardViewer(int32_t userId) const { return cardViewers_.count(userId) != 0; }
  void RemoveCardViewer(int32_t userId) { cardViewers_.erase(userId); }
  // The record's first word is the user id; a record shorter than a word does nothing.
  void RemoveCardViewer(const uint8_t* record, uint32_t length);
  void ClearCardViewers() { cardViewers_.clear(); }

  int32_t GetRowHeight() const;
  int32_t GetRowCount() const { return static_cast<int32_t>(rows_.size()); }
  const UserListRow* GetRow(int32_t index) const;
  int32_t GetHovered() const { return hovered_; }
  int32_t GetSelected() const { return selected_; }
  CPopupMenu* GetMenu() const { return menu_; }
  engine::TextEntity* GetCanvas() const { return canvas_; }

 private:
  bool IsRow(int32_t index) const { return index >= 0 && index < GetRowCount(); }
  bool IsUserRow(int32_t index) const { return IsRow(index) && rows_[index].user.UserId() > 0; }
  void SetHover(int32_t index);
  void DrawRow(int32_t index, bool refresh);
  // The three row backgrounds stretched to width x height, made again when the size changes.
  void PrepareStrips(int32_t width, int32_t height);
  static void CopyPixels(const engine::TextEntity* from, int32_t fx, int32_t fy,
                         engine::TextEntity* to, int32_t tx, int32_t ty, int32_t w, int32_t h);
  void DrawPicture(const engine::ImageRef& picture, int32_t boxX, int32_t boxY, int32_t px,
                   int32_t py, int32_t pw, int32_t ph);
  void DrawCell(const UserListRow& row, const UserListColumn& column, int32_t x, int32_t y);
  void OnCardView();
  void HideMenu();

  CPopupMenu* menu_ = nullptr;
  const std::vector<UserListColumn>* columns_ = nullptr;
  std::vector<UserListRow> rows_;
  int32_t hovered_ = -1;
  int32_t selected_ = -1;
  std::unordered_set<int32_t> cardViewers_;
  engine::TextEntity* canvas_ = nullptr;
  std::array<engine::TextEntity*, 3> strips_{};
  engine::TextEntity* box_ = nullptr;
  int32_t stripWidth_ = -1;
  int32_t stripHeight_ = -1;
};

class CUserListBar : public engine::ControlBase {
 public:
  static constexpr const char* kName = kUserListBarName;
  static constexpr const char* kHeaderImage = "SystemUserListBar";
  static constexpr const char* kDivideImage = "SystemDivide";
  static constexpr const char* kCornerImage = "滚动角";
  static constexpr const char* kFace = "宋体";
  // The GameCore string settings that name the ten scroll bar pictures.
  enum ScrollImageKey : uint32_t {
    kVertBack = 22, kVertBtn, kVertPattern, kVertUpBtn, kVertDownBtn,
    kHorzBack, kHorzBtn, kHorzPattern, kHorzLeftBtn, kHorzRightBtn,
  };
  static constexpr int32_t kHorizontalStep = 10;

  CUserListBar();
  ~CUserListBar() override;

  void OnCreate() override;
  int HandleEvent(const engine::EngineEvent* ev) override;

  virtual void Create();
  virtual void Layout();
  virtual int32_t AddColumnRecord(const UserListColumn* column);
  virtual int32_t AddColumn(int32_t kind, int32_t width, const char* caption);
  virtual void RebuildRows();
  virtual void DrawHeader();
  virtual CUserListBlock* GetBlock() const { return block_; }
  virtual int32_t CountRows() const;
  virtual void ScrollLeft();
  virtual void ScrollRight();
  virtual void ScrollUp();
  virtual void ScrollDown();
  virtual void OnScroll(const engine::ScrollNumbers* numbers, int32_t orientation);

  // The two column sets the container adds: the ordinary room's and the silver room's.
  static void AddOrdinaryColumns(CUserListBar& bar);
  static void AddSilverColumns(CUserListBar& bar);

  const std::vector<UserListColumn>& GetColumns() const { return columns_; }
  int32_t GetTotalWidth() const { return totalWidth_; }
  engine::TextEntity* GetHeader() const { return header_; }
  engine::TextEntity* GetTopPiece() const { return topPiece_; }
  engine::TextEntity* GetCorner() const { return corner_; }
  CScrollBarWidget* GetHorizontalBar() const { return hbar_; }
  CScrollBarWidget* GetVerticalBar() const { return vbar_; }

 private:
  int32_t HeaderHeight() const;
  int32_t VerticalBarWidth() const;
  int32_t HorizontalBarHeight() const;
  void PlaceBlock();
  void UpdateBars();
  void StepBar(CScrollBarWidget* bar, int32_t delta);
  CScrollBarWidget* MakeBar(int32_t orientation, uint32_t back, uint32_t btn, uint32_t pattern,
                            uint32_t arrowA, uint32_t arrowB);

  engine::TextEntity* header_ = nullptr;
  engine::TextEntity* topPiece_ = nullptr;
  engine::TextEntity* corner_ = nullptr;
  CScrollBarWidget* hbar_ = nullptr;
  CScrollBarWidget* vbar_ = nullptr;
  CUserListBlock* block_ = nullptr;
  std::vector<UserListColumn> columns_;
  int32_t totalWidth_ = 0;
};
