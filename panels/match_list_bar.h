// The side bar of a match client, "MatchListBar", shown instead of the user list: the match
// name strip, the progress line (the sign-up count before the start, then the round and the
// match time ticking every second), the own avatar with the rank and rest digits, and the
// ranking list, whose rows (CMatchListBlock) sit in a rich text box (CMatchPlayerList) with a
// small menu per row: details, call, copy the name.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/objects/control_base.h"
#include "engine/objects/inline_object.h"
#include "engine/objects/rich_text_box.h"

namespace engine {
class ListItem;
class NumberText;
class PictureEntity;
class TextEntity;
}  // namespace engine

// Codes of the rows and the menu to the list, and of the clock to the bar.
enum MatchListCode : uint32_t {
  kMatchRowLeftClick = 1052,
  kMatchRowRightClick = 1053,
  kMatchMenuCopyName = 1054,
  kMatchMenuDetails = 1056,
  kMatchMenuCall = 1057,
  kMatchRowEnter = 1058,
  kMatchRowLeave = 1059,
  kMatchClockTick = 80000001,
};

// One ranking entry as the application keeps it (64 bytes), read field by field.
struct MatchRankingEntry {
  static constexpr size_t kSize = 64;
  static constexpr size_t kNameOffset = 32;
  int32_t userId = 0;
  int32_t score = 0;
  int32_t rank = 0;
  int32_t state = 0;       // -4: never shown as out
  int32_t eliminated = 0;
  std::string name;
  static MatchRankingEntry Read(const uint8_t* entry);
};

// The application's ranking block: header {.., count at 4, qualifying count at 8, rest count
// at 12, .., qualifying flag at 20} and the entries.
struct MatchRankingView {
  int32_t count = 0;
  int32_t qualifyingCount = 0;
  int32_t restCount = 0;
  int32_t qualifying = 0;
  const uint8_t* entries = nullptr;
  static MatchRankingView Read(const uint8_t* block, int32_t storedCount);
  MatchRankingEntry Entry(int32_t i) const;
};

class CMatchListBlock : public engine::InlineObject {
 public:
  static constexpr const char* kRowImage = "MatchListBlock";
  static constexpr uint32_t kTextColour = 0x415928;
  static constexpr uint32_t kHighlightTextColour = 0x407382;
  static constexpr int32_t kOwnStyle = 5;

  int HandleEvent(const engine::EngineEvent* ev) override;

  virtual void Init(uint32_t listId, int32_t width, int32_t height, const MatchRankingEntry& entry,
                    int32_t style);
  virtual void Draw();
  virtual void SetHighlight(int32_t on);
  virtual std::string GetName() const { return entry_.name; }
  virtual int32_t GetUserId() const { return entry_.userId; }

  int32_t GetRowStyle() const { return style_; }
  int32_t GetHighlight() const { return highlight_; }
  // The background frame and the right column's text the last Draw used.
  int32_t GetDrawnFrame() const { return drawnFrame_; }
  const std::string& GetRightText() const { return rightText_; }
  engine::TextEntity* GetCanvas() const { return canvas_; }

 private:
  MatchRankingEntry entry_;
  int32_t style_ = 1;
  int32_t highlight_ = 0;
  int32_t drawnFrame_ = -1;
  std::string rightText_;
  engine::TextEntity* canvas_ = nullptr;
};

class CMatchPlayerList : public engine::RichTextBox {
 public:
  static constexpr const char* kCallItemName = "BTN_MATCH_LIST_POPMENU_CALLPLAYER";
  static constexpr const char* kSelectSound = "SndSelectBlock";

  void Clear() override;
  int HandleEvent(const engine::EngineEvent* ev) override;

  virtual void CreateMenu();
  virtual void ResetTextStyle();
  virtual void SelectBlock(CMatchListBlock* block);
  virtual void ShowMenu(int show);

  CMatchListBlock* GetSelected() const;
  engine::TextEntity* GetMenu() const { return menu_; }
  engine::ListItem* GetMenuItem(int i) const {
    return i >= 0 && i < 3 ? items_[static_cast<size_t>(i)] : nullptr;
  }

 private:
  CMatchListBlock* BlockOf(const engine::EngineEvent* ev) const;

  uint32_t selectedId_ = 0;
  engine::TextEntity* menu_ = nullptr;
  std::array<engine::ListItem*, 3> items_{};
};

class CMatchListBar : public engine::ControlBase {
 public:
  static constexpr const char* kName = "MatchListBar";
  static constexpr const char* kBarImage = "SystemMatchListBar";
  static constexpr const char* kRankDigits = "digitUserRank";
  static constexpr const char* kRestDigits = "digitUserRest";
  static constexpr const char* kDivisionImage = "bitDivision";
  static constexpr const char* kFace = "宋体";

  void OnCreate() override;
  int HandleEvent(const engine::EngineEvent* ev) override;

  virtual void Layout();
  virtual void RebuildRanking();
  virtual void LayoutRank();
  virtual void DrawMatchName();
  virtual void DrawOwnAvatar();
  virtual void StartClock();
  virtual void StopClock();
  virtual void ResumeClock();
  virtual void TickClock();
  virtual void ShowSignUpCount(int32_t count);

  CMatchPlayerList* GetList() const { return list_; }
  engine::NumberText* GetRankDigits() const { return rank_; }
  engine::NumberText* GetRestDigits() const { return rest_; }
  engine::PictureEntity* GetDivision() const { return division_; }
  engine::TextEntity* GetAvatar() const { return avatar_; }
  engine::TextEntity* GetStrip() const { return strip_; }
  engine::TextEntity* GetProgress() const { return progress_; }
  int32_t GetElapsed() const { return elapsed_; }
  bool IsClockRunning() const { return clockKey_ != 0; }
  // The progress line's text with its colour tags, and the name's half size, as last drawn.
  const std::string& GetProgressText() const { return progressText_; }
  int32_t GetNameHalfSize() const { return nameHalfSize_; }

 private:
  // Draws a line whose "<rgb=r,g,b>" tags set the colour of the text after them.
  void DrawTaggedLine(const std::string& text, int32_t x, int32_t y);

  CMatchPlayerList* list_ = nullptr;
  engine::NumberText* rank_ = nullptr;
  engine::NumberText* rest_ = nullptr;
  engine::PictureEntity* division_ = nullptr;
  engine::TextEntity* avatar_ = nullptr;
  engine::TextEntity* strip_ = nullptr;
  engine::TextEntity* progress_ = nullptr;
  uint64_t clockKey_ = 0;
  int32_t elapsed_ = 0;
  std::string progressText_;
  int32_t nameHalfSize_ = 0;
};
