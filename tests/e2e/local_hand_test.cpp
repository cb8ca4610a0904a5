// Hands at the table in one process (local_table.h): the deal as the player sees it, and a hand
// the idle player's client plays by its time-outs and the trustee to the result.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "game/landlord/landlord_card_sprite.h"
#include "tests/e2e/local_table.h"

namespace {

using e2etest::LocalTable;
using e2etest::Shown;
const std::string& kOwn = e2etest::kOwnUser;

// The deal: the player's seventeen cards face up as the deck dealt them, the others' backs and
// their counts, the deal's sounds.
TEST(LocalTable, TheDealShowsThePlayersCardsAndTheOthersBacks) {
  e2etest::LocalTableOptions o;
  o.decks = {e2etest::PlayerLeadsDeck()};
  LocalTable t(o);
  e2etest::SeatAndStart(t);
  if (HasFatalFailure()) return;
  const auto deck = e2etest::PlayerLeadsDeck();
  gametest::ViewProbe probe = t.Probe();
  auto own = [&] { return probe.Sprites(kSpriteInHand, 0); };
  ASSERT_TRUE(t.AdvanceUntil([&] { return own().size() == 17; }, 3000));
  t.Advance(500);
  std::vector<int> dealt;
  for (int r = 0; r < 17; ++r) dealt.push_back(deck[static_cast<size_t>(3 * r)]);
  std::sort(dealt.begin(), dealt.end());
  EXPECT_EQ(e2etest::SortedCards(own()), dealt);
  for (const auto& s : own()) EXPECT_TRUE(s.visible && s.faceShown) << s.card;
  for (int chair : {1, 2}) {
    EXPECT_EQ(probe.Sprites(kSpriteInHand, chair).size(), 17u) << chair;
    const auto board = probe.BoardOfChair(chair);
    ASSERT_TRUE(board.has_value());
    EXPECT_TRUE(board->countShown) << chair;
    EXPECT_EQ(board->count, 17) << chair;
  }
  EXPECT_EQ(t.Client().Music()->CountPlayed("Snd_DealCard"), 5u);
  EXPECT_EQ(t.Client().Music()->CountPlayed("Snd_DealOver"), 1u);
}

// Nobody touches the client: its bid goes by time-out, its first play turn too, and the trustee
// plays the rest of the hand at once; the hand ends with the result lines and the result box.
TEST(LocalTable, AnIdlePlayerIsPlayedByTimeOutAndTrusteeToTheResult) {
  e2etest::LocalTableOptions o;
  o.decks = {e2etest::QuickDeck()};
  LocalTable t(o);
  e2etest::SeatAndStart(t);
  if (HasFatalFailure()) return;
  auto& chat = t.Client().Chat();
  ASSERT_TRUE(t.AdvanceUntil([&] { return chat.Contains("===本局结束==="); }, 120000))
      << t.JournalText();
  EXPECT_TRUE(chat.Contains("游戏托管已启动"));
  EXPECT_GE(t.JournalCount({"\"dir\":\"req\"", "\"id\":223000", kOwn}), 1u) << t.JournalText();
  EXPECT_EQ(t.JournalCount({"refused:"}), 0u) << t.JournalText();
  // The result box comes 1500 ms after the hand's end.
  t.Advance(1000);
  EXPECT_FALSE(Shown(t.View()->GetResultBox()));
  t.Advance(600);
  ASSERT_TRUE(Shown(t.View()->GetResultBox()));

  // Its OK hides it.
  const auto ok = t.Probe().ButtonWithCommand(kCmdViewResultConfirm);
  ASSERT_TRUE(ok.has_value());
  t.Client().Click(ok->button);
  t.Advance(200);
  EXPECT_FALSE(Shown(t.View()->GetResultBox()));
}

}  // namespace
