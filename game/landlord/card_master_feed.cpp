/*
 * Turns the events of a hand into changes of the panel's records: the cards still out and the
 * entries of each other seat. The deal fills both, the bottom cards and the plays adjust them, and
 * the hand end empties them, so the calls must come in that order. No state is kept here; the
 * panel holds it all.
 */
#include "game/landlord/card_master_feed.h"

#include "engine/objects/text_entity.h"
#include "framework/game_app.h"
#include "game/landlord/card_master_panel.h"

bool CardMasterAllowed(const GameApp& app, bool lookerOn) {
  return !lookerOn && app.HasRoomExtFlag40000() != 0;
}

void FeedDeal(CCardMasterPanel& panel, int ownChair, const std::vector<DealtCard>& hands) {
  // The list must be empty here, since adding only fills free places; FeedHandEnd leaves it so.
  for (int c = 0; c < CCardMasterPanel::kPackCards; ++c) panel.AddOutCard(c);
  for (const DealtCard& d : hands) {
    if (d.chair == ownChair) {
      panel.RemoveOutCard(d.card);
    } else {
      panel.AddPlayerCard(d.chair, d.faceUp ? d.card : CCardMasterPanel::UnseenCard);
    }
  }
  if (panel.IsVisible()) panel.DrawCounts();
}

void FeedBottomCards(CCardMasterPanel& panel, int ownChair, int landlordChair,
                     const std::vector<int>& bottom) {
  if (landlordChair < 0) return;
  for (int card : bottom) {
    if (landlordChair == ownChair) {
      panel.RemoveOutCard(card);
    } else {
      panel.AddPlayerCard(landlordChair, CCardMasterPanel::UnseenCard);
    }
  }
}

void FeedPlay(CCardMasterPanel& panel, int ownChair, int chair, const std::vector<int>& cards) {
  if (chair == ownChair || chair < 0) return;
  for (int card : cards) panel.RemoveOutCard(card);
  // Each played face replaces one back, so a seat with 17 backs that plays two cards still has 17
  // entries.
  for (int card : cards) panel.AddPlayerCard(chair, card);
  const engine::TextEntity* p = panel.GetPlayerPanel(panel.ChairToOffset(chair));
  if (p != nullptr && p->IsVisible()) panel.DrawPlayerPanel(chair);
}

void FeedHandEnd(CCardMasterPanel& panel) {
  panel.Reset();
  panel.DrawCounts();
  panel.Hide();
  panel.Refresh();
}

void ToggleCardMaster(CCardMasterPanel& panel, const engine::Rect& view, int buttonHeight) {
  if (panel.IsVisible()) {
    panel.Hide();
    panel.Refresh();
    return;
  }
  panel.MoveTo(view.right - panel.GetWidth() / 2,
               view.bottom - buttonHeight - panel.GetHeight() / 2);
  panel.DrawCounts();
  panel.Show();
  panel.Refresh();
}
