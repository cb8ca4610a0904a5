// What the landlord view tells the card counter, as free functions over the panel so that each
// step of a hand reaches it the same way from the view and from tests: the deal, the bottom
// cards going to the landlord, another chair's play, the hand end, and the counter button.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/rect.h"

class CCardMasterPanel;
class GameApp;

// The counter button's command and tip.
inline constexpr uint32_t kCmdToggleCardMaster = 80000154;
inline constexpr const char* kCardMasterButtonImage = "btn_Cardmaster";
inline constexpr const char* kCardMasterTip = "记牌器";

// The counter exists only in rooms with ext flag 0x40000, whose card-counter pack is loaded,
// and only for a seated player (a looker-on sees every hand anyway).
bool CardMasterAllowed(const GameApp& app, bool lookerOn);

// A card in a seat's hand at the deal's end: shown face up or not.
struct DealtCard {
  int chair = -1;
  int card = -1;
  bool faceUp = false;
};

// The whole pack out, the own hand taken away, one entry per card of every other hand (itself
// when shown, else a back); redrawn when the panel is shown.
void FeedDeal(CCardMasterPanel& panel, int ownChair, const std::vector<DealtCard>& hands);
// The three bottom cards: out of the unseen list for an own landlord, three more backs for
// another one.
void FeedBottomCards(CCardMasterPanel& panel, int ownChair, int landlordChair,
                     const std::vector<int>& bottom);
// Another chair's play; the own plays change nothing.
void FeedPlay(CCardMasterPanel& panel, int ownChair, int chair, const std::vector<int>& cards);
// The hand is over: everything emptied, redrawn and hidden.
void FeedHandEnd(CCardMasterPanel& panel);
// The counter button: a shown panel hides; otherwise it goes to the view's bottom-right corner,
// above the button, is redrawn and shown.
void ToggleCardMaster(CCardMasterPanel& panel, const engine::Rect& view, int buttonHeight);
