/*
 * Builds a draggable settings board and keeps edits in its check boxes until the user decides.
 * OnCreate lays out the rows from kRowTable; label clicks come back to HandleEvent as commands and
 * toggle the matching box. OK copies the boxes into the shared flags and then notifies the game
 * view, Cancel reloads the boxes from the flags, and both hide the panel. kRowTable, boxes_ and
 * labels_ are tied together by row index.
 */
#include "game/landlord/game_set_panel.h"

#include <memory>

#include "engine/core/event.h"
#include "engine/core/event_codes.h"
#include "engine/objects/button.h"
#include "engine/objects/check_box.h"
#include "engine/objects/picture_entity.h"
#include "engine/objects/text_entity.h"
#include "framework/frame_commands.h"

using engine::EngineEvent;
using engine::ImageRef;

namespace {

constexpr const char* kFace = "宋体";
constexpr int kFontSize = 12;
constexpr int kFontWeight = 400;
constexpr int kLabelHeight = 16;
// Passed both at the label's creation and as its colour key. The text colour must differ from it,
// or the text would be keyed out too.
constexpr uint32_t kLabelKey = 0xFF00FF;
constexpr uint32_t kLabelColour = 0xFFFFFF;
// Where the rows and the buttons sit on the board.
constexpr int kFirstRowTop = 50;
constexpr int kBoxLeft = 24;
constexpr int kLabelGap = 6;
constexpr int kButtonsFromBottom = 28;
constexpr int kButtonSpread = 50;
constexpr const char* kHoverSound = "SndTouchButton";
constexpr const char* kPressSound = "SndHitButton";

// A control answers its depth for its body: it moves as a whole until the body stands at z.
void PlaceAtDepth(engine::Entity* e, double z) {
  e->MoveZ(z - e->GetZ());
}

}  // namespace

// The index here is the row's place on the board and in boxes_ and labels_. Commands must be
// distinct, because HandleEvent stops at the first match.
const std::array<CGameSetPanel::Row, CGameSetPanel::kRows> CGameSetPanel::kRowTable = {{
    {"打开背景音乐", kCmdGameSetMusicLabel, &GameSetFlags::music},
    {"打开游戏音效", kCmdGameSetSoundEffectLabel, &GameSetFlags::soundEffect},
    {"屏蔽放弃敲桌声", kCmdGameSetRejectPassSoundLabel, &GameSetFlags::rejectPassSound},
    {"不接受看牌请求", kCmdGameSetRejectKanPaiAskLabel, &GameSetFlags::rejectKanPaiAsk},
    {"将提示按钮显示在手牌上方", kCmdGameSetLikeReMaindLabel, &GameSetFlags::likeReMaind},
    {"屏蔽出牌时牌型声音动画", kCmdGameSetUnLikeTipLabel, &GameSetFlags::unLikeTip},
}};

CGameSetPanel::~CGameSetPanel() = default;

void CGameSetPanel::OnCreate() {
  ImageRef boardRef;
  GetImageRef(&boardRef, kBoardImage, 0);
  board_ = CreatePicture(&boardRef);
  // Without a board no row or button is built. The pointers stay null, which the event, apply and
  // revert paths check for.
  if (board_ == nullptr) return;
  board_->MakeTopLayer();
  board_->SetEnabled(true);
  board_->SetZ(kBoardZ);
  SetBody(board_, engine::kLinkFollowAll);
  EnableDrag(true);

  const int left = static_cast<int>(board_->GetLeft());
  const int top = static_cast<int>(board_->GetTop());
  ImageRef boxRef;
  GetImageRef(&boxRef, kCheckBoxImage, 0);
  // If the picture gives no width, 16 stands in so that the label still starts to the right of the
  // box.
  const int boxW = boxRef.width > 0 ? boxRef.width : kLabelHeight;
  for (int i = 0; i < kRows; ++i) {
    const Row& row = kRowTable[static_cast<size_t>(i)];
    const int y = top + kFirstRowTop + i * kRowGap;
    // A null flags_ shows the row as unchecked.
    const int32_t checked = flags_ != nullptr && (flags_->*row.flag) != 0 ? 1 : 0;

    auto* box = static_cast<engine::CheckBox*>(Register(std::make_unique<engine::CheckBox>()));
    if (box != nullptr) {
      box->Create(&boxRef, checked);
      // Positions are centres, hence the half widths. With a 16 wide box, the box centre is left +
      // 32, the label begins at left + 46 and its centre is left + 131.
      box->MoveTo(left + kBoxLeft + boxW / 2, y);
      PlaceAtDepth(box, kBoardZ + kBoxDepth);
      AddChild(box, engine::kLinkFollowAll);
    }
    boxes_[static_cast<size_t>(i)] = box;

    engine::TextEntity* label = CreateText(kLabelWidth, kLabelHeight, kLabelKey);
    if (label != nullptr) {
      label->SetColorKey(kLabelKey);
      label->SetFont(kFontSize, kFontWeight, kFace);
      label->SetTextColor(kLabelColour, 1.0);
      label->DrawText(0, 2, row.label);
      label->MoveTo(left + kBoxLeft + boxW + kLabelGap + kLabelWidth / 2, y);
      label->SetZ(kBoardZ + kBoxDepth);
      label->SetEnabled(true);
      // The click is addressed to this panel and carries the row's command, which HandleEvent maps
      // back to the box.
      label->SubscribeEvent(engine::kInputLDown, GetId(), row.command, 0, 0);
      AddChild(label, engine::kLinkFollowAll);
    }
    labels_[static_cast<size_t>(i)] = label;
  }

  // Returns the registered button, or null if registration failed. The click event is filled
  // before Create, which takes it as an argument.
  const auto makeButton = [this](const char* image, uint32_t code, double x, double y) {
    auto* b = static_cast<engine::Button*>(Register(std::make_unique<engine::Button>()));
    if (b == nullptr) return b;
    ImageRef ref;
    GetImageRef(&ref, image, 0);
    EngineEvent click;
    engine::MakeEvent(&click, GetId(), code, 0, 0);
    b->Create(&ref, &click, 0, 0);
    b->SetSound(engine::kButtonSoundEnter, kHoverSound);
    b->SetSound(engine::kButtonSoundPress, kPressSound);
    b->MoveTo(x, y);
    PlaceAtDepth(b, kBoardZ + kButtonDepth);
    AddChild(b, engine::kLinkFollowAll);
    return b;
  };
  // The buttons hang from the board's bottom edge, 50 to either side of its centre, so a taller
  // board picture carries them along.
  const double buttonsY = board_->GetBottom() - kButtonsFromBottom;
  ok_ = makeButton(kOkImage, engine::kEventGameSetOk, board_->GetX() - kButtonSpread, buttonsY);
  cancel_ = makeButton(kCancelImage, engine::kEventGameSetCancel, board_->GetX() + kButtonSpread,
                       buttonsY);
  Hide();
  Refresh();
}

// A null event is reported as handled. Row commands are tried first, then the two buttons, and
// whatever is left goes to the base class.
int CGameSetPanel::HandleEvent(const EngineEvent* ev) {
  if (ev == nullptr) return 1;
  for (int i = 0; i < kRows; ++i) {
    if (ev->code != kRowTable[static_cast<size_t>(i)].command) continue;
    // A row whose box could not be made still consumes its command.
    if (engine::CheckBox* box = boxes_[static_cast<size_t>(i)]) box->Toggle();
    return 1;
  }
  switch (ev->code) {
    case engine::kEventGameSetOk:
      Apply();
      Close();
      return 1;
    case engine::kEventGameSetCancel:
      Revert();
      Close();
      return 1;
    default:
      return ControlBase::HandleEvent(ev);
  }
}

// The flags are stored before the event goes out, because the event carries no values and the view
// has to find the new settings already in place. A missing view leaves the flags stored all the
// same.
void CGameSetPanel::Apply() {
  if (flags_ != nullptr) {
    for (int i = 0; i < kRows; ++i) {
      const engine::CheckBox* box = boxes_[static_cast<size_t>(i)];
      if (box == nullptr) continue;
      flags_->*kRowTable[static_cast<size_t>(i)].flag = box->IsChecked() != 0 ? 1 : 0;
    }
  }
  if (engine::Entity* view = FindObjectByName(kMainGameName)) {
    EngineEvent apply;
    engine::MakeEvent(&apply, view->GetId(), kCmdViewApplyGameSet, 0, 0);
    SendEvent(&apply);
  }
}

void CGameSetPanel::Revert() {
  for (int i = 0; i < kRows; ++i) {
    engine::CheckBox* box = boxes_[static_cast<size_t>(i)];
    if (box == nullptr) continue;
    // The comparison reduces the flag to 0 or 1, so that it can be matched with the box state and
    // SetChecked is called just for boxes that differ.
    const int32_t setting = flags_ != nullptr && (flags_->*kRowTable[static_cast<size_t>(i)].flag) != 0;
    if (box->IsChecked() != setting) box->SetChecked(setting);
  }
}

// Closing hides the panel without destroying it. The box states survive, which is why Cancel has
// to revert them first.
void CGameSetPanel::Close() {
  Hide();
  Refresh();
}
