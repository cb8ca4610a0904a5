// CAdvertBar: the top side bar at an ordinary table, named "AdvertBar". Its advert tab shows the
// platform's advert page in a CAdvertHtmlView; its second tab (the deposit tab in silver rooms,
// the score tab otherwise) shows the table's hand-score history as a grid with one row per
// player, a total column and one column per hand (newest first, at most 30), scrolled sideways
// by a horizontal CScrollBarWidget. The bar opens on the score tab and falls back to the advert
// tab by itself after [GAMESET] AdvertACSencond seconds, at most AdvertACMaxCount times.
//
// The tabs, the view, the canvas and the scroll bar are engine objects owned by the bar.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/objects/control_base.h"

class CAdvertHtmlView;
class CScrollBarWidget;

namespace engine {
class Button;
class TextEntity;
struct ScrollNumbers;
}  // namespace engine

// What the score grid shows, worked out from the application's hand-score ring.
struct AdvertScoreGrid {
  struct Row {
    int chair = 0;
    std::string name;
    int32_t total = 0;
    std::vector<int32_t> scores;  // newest hand first
  };
  int32_t columns = 0;  // the total column and the hand columns
  int32_t width = 0;
  int32_t height = 0;
  std::vector<std::string> handHeaders;  // newest hand first
  std::vector<Row> rows;                 // occupied chairs, in chair order
};

class CAdvertBar : public engine::ControlBase {
 public:
  static constexpr const char* kName = "AdvertBar";
  // The bar's own codes.
  static constexpr uint32_t kCmdShowAdvertTab = 19840402;
  static constexpr uint32_t kCmdShowScoreTab = 19840403;
  static constexpr uint32_t kCmdFallback = 19840404;
  static constexpr uint32_t kCmdGridPressed = 19840405;
  // Layout settings (GameCore integers written by the frame).
  static constexpr uint32_t kSettingTabHeight = 50007;
  static constexpr uint32_t kSettingHeaderHeight = 50008;
  static constexpr uint32_t kSettingRowHeight = 50009;
  static constexpr uint32_t kSettingColumnWidth = 50010;
  static constexpr uint32_t kSettingScrollHeight = 50011;
  // GameCore string settings naming the scroll bar's pictures: back, thumb, grip, arrows.
  static constexpr uint32_t kSettingScrollBack = 27;
  // The name column's width, and the most hands shown.
  static constexpr int32_t kNameColumn = 110;
  static constexpr int32_t kMaxHands = 30;
  // The advert address is kept in a buffer of this many bytes with its NUL.
  static constexpr size_t kAdvertUrlBuffer = 260;
  static constexpr int kDefaultFallbackSeconds = 10;
  static constexpr int kDefaultFallbacks = 3;

  CAdvertBar();
  ~CAdvertBar() override;

  void OnCreate() override;
  int HandleEvent(const engine::EngineEvent* ev) override;

  virtual void LoadAdvertPage();
  virtual void Layout();
  virtual void ClickPageText(const std::string& text);
  virtual void ReloadPage();
  virtual void Navigate(const std::string& url);
  // The grid for the current scores, at least the bar's width wide.
  AdvertScoreGrid BuildScoreGrid() const;
  virtual void DrawScoreTable();
  virtual void RefreshScoreTable();
  virtual void OnScoreScroll(const engine::ScrollNumbers* state);
  virtual void ScrollScoreLeft();
  virtual void ScrollScoreRight();
  virtual void ShowAdvertTab();
  virtual void ShowScoreTab();
  virtual void OnFallbackTimer();
  virtual int IsPageShown() const;
  virtual void HidePage();
  virtual void RestorePage();

  // The advert address for the current mode, as LoadAdvertPage navigates to it; "" when it
  // does not fit the 260-byte buffer (such an address is not opened at all).
  std::string AdvertAddress() const;

  engine::Button* GetAdvertTab() const { return advertTab_; }
  engine::Button* GetSecondTab() const { return secondTab_; }
  CAdvertHtmlView* GetView() const { return view_; }
  engine::TextEntity* GetScoreCanvas() const { return canvas_; }
  CScrollBarWidget* GetScrollBar() const { return scrollBar_; }
  int GetScoreShown() const { return scoreShown_; }
  int GetFallbackSeconds() const { return fallbackSeconds_; }
  int GetFallbacksLeft() const { return fallbacksLeft_; }
  // The scroll offset: how far the canvas's left edge is left of the bar's.
  int32_t GetScrollOffset() const;

 private:
  int32_t Rows() const;
  int32_t Setting(uint32_t key) const;
  bool PlayersOnly() const;
  void SetScroll(int32_t position);
  void ArmFallback();

  engine::Button* secondTab_ = nullptr;
  engine::Button* advertTab_ = nullptr;
  int fallbackSeconds_ = kDefaultFallbackSeconds;
  int fallbacksLeft_ = kDefaultFallbacks;
  int scoreShown_ = 0;
  CAdvertHtmlView* view_ = nullptr;
  engine::TextEntity* canvas_ = nullptr;
  CScrollBarWidget* scrollBar_ = nullptr;
};
