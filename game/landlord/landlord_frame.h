// CLandlordFrame: the landlord client's root object "GameFrame". Over the framework's frame it
// loads the game's skin packs, builds the side bars and the game view, adds the forum button to
// the top bar, asks a busy player to play on instead of closing, opens the small player card
// inside the view, keeps the autoplay picture on the top layer and shows the first elimination
// round.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "panels/game_frame.h"

namespace engine {
class Button;
}

class CGameViewBase;

// The forum button's command to the frame.
inline constexpr uint32_t kCmdFrameForum = 80000160;

class CLandlordFrame : public CGameFrame {
 public:
  static constexpr int kExitPromptSeconds = 5;
  static constexpr int kExitPromptFlags = 0x31;
  static constexpr const char* kExitPromptFace = "qjf打牌";
  static constexpr const char* kExitPromptText =
      "生命不息，战斗不止，请继续游戏。\r\n(如果游戏中有玩家长时间不活动，请您等待2分钟后再退出)";
  static constexpr const char* kForumImage = "btnBBS2";
  // The forum's host is the program ini's [Web] ForumHost; the page is always this path.
  static constexpr const char* kForumHostKey = "ForumHost";
  static constexpr const char* kDefaultForumHost = "bbs.qdzv.local";
  static constexpr const char* kForumPath = "/index.aspx";
  static constexpr const char* kCardMasterPack = "skins\\cardmaster.qjr";
  static constexpr double kPlayerCardZ = 70000.0;
  static constexpr double kPlayerCardGrowStep = 0.2;

  // The packs in load order; the card counter's only with room extension flag 0x40000.
  static const char* const kSkinPacks[9];

  CLandlordFrame() = default;
  ~CLandlordFrame() override;

  int HandleEvent(const engine::EngineEvent* ev) override;
  // The skin packs from the program folder, in order; a pack that fails does not stop the rest.
  void LoadResourcePacks() override;
  // The framework's top bar, with the forum button left of the frame buttons.
  void PaintTopBar() override;
  // The framework's buttons, then the forum button once.
  void CreateFrameButtons() override;
  // The side bars (taking the full side-bar width), then the game view.
  void CreateChildren() override;
  // The small player card: only the own card for a player of a random-table room, hidden for
  // an unknown user, else filled from the user's record and grown in at (x, y) inside the view.
  void ShowPlayerDetail(int32_t userId, int x, int y) override;
  // The framework's autoplay picture, kept on the top layer.
  void ShowAutoplayAnimation(int on) override;
  virtual void ShowEliminationRound1();
  // The platform's forum page: opened here when standalone, else handed to the hall.
  virtual void OpenForum();

  // A busy player is asked to play on (a 5-second box); anybody else closes the main window.
  void ShowExitPrompt();
  // The forum page's address from the settings.
  std::string GetForumUrl() const;
  // The packs asked for, in order, with the engine's answer (0: not loaded).
  struct PackLoad {
    std::string path;
    uint32_t result;
  };
  const std::vector<PackLoad>& GetPackLoads() const { return packLoads_; }
  engine::Button* GetForumButton() const { return forumButton_; }
  CGameViewBase* GetGameView() const;

 protected:
  // The first wait phase reads the view's idle-kick seconds.
  void OnMatchWaitHook() override;

 private:
  engine::Button* forumButton_ = nullptr;
  std::vector<PackLoad> packLoads_;
};
