// Lookers-on, chat and the table view: who gets which cards, and what is relayed.
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "net/game_ids.h"
#include "net/nbx_message.h"
#include "platform/clock.h"
#include "server/basic_requests.h"
#include "server/chat.h"
#include "server/room.h"
#include "server/server.h"
#include "server_fixture.h"

using namespace nbx::ids;
namespace rec = nbx::rec;

namespace {

using servertest::Answer;
using servertest::TestClient;

using servertest::Body;
using servertest::kRoom;
using servertest::W;

constexpr int32_t kPlayer = 5001;
constexpr int32_t kLooker = 6001;

// The pairs are word index and value. Word 14 is the looker-on flag, so the same user and chair
// can be sent as a player or as someone watching that chair. No table is named here.
std::vector<uint8_t> Enter(int32_t user, int32_t chair, bool lookOn) {
  return Body(108, {{0, user}, {3, kRoom}, {5, chair}, {14, lookOn ? 1 : 0}});
}

std::vector<uint8_t> ChatBody(const std::string& text) {
  std::vector<uint8_t> b = Body(128, {{0, kPlayer}, {1, kRoom}});
  // Text starts at byte 48 and is held to 79 bytes, so even a long string ends at byte 127 and
  // never writes past the 128-byte body.
  std::copy(text.begin(), text.begin() + static_cast<ptrdiff_t>(std::min<size_t>(text.size(), 79)),
            b.begin() + 48);
  return b;
}

std::string ChatText(const std::vector<uint8_t>& b) {
  // A body that ends before the text gives an empty string. This check must come first, because
  // the unsigned subtraction below would wrap for a short body.
  if (b.size() < server::kChatTextAt) return {};
  const char* p = reinterpret_cast<const char*>(b.data() + server::kChatTextAt);
  // strnlen stops at the end of the body, so a text without a terminating zero is still read
  // within bounds.
  return std::string(p, strnlen(p, b.size() - server::kChatTextAt));
}

// A room on a manual clock whose robots think for 5 s: nothing moves unless a test moves it.
class PeersFixture : public servertest::LoopServerFixture {
 protected:
  void SetUp() override {
    server::ServerConfig config;
    config.robotDelayMs = 5000;
    config.dealAnimMs = 0;
    StartServer(config, [this](server::Server& s) {
      // The room is built from the server handed to this callback, and its deck is fixed there
      // too, so every card the tests look for can be worked out by hand.
      room_ = std::make_unique<server::Room>(s);
      std::array<int32_t, 54> deck;
      for (int i = 0; i < 54; ++i) deck[i] = i;  // chair c gets c, c + 3, ...; bottom 51..53
      room_->SetDecks({deck});
    });
  }
  // The next push of the id, skipping up to `skip` others.
  static std::optional<Answer> Next(TestClient& c, uint32_t id, int skip = 12) {
    // The bound is inclusive: up to skip + 1 pushes are read. A skip of 0 therefore demands that
    // the very next push has this id. Pushes read over are dropped, so a test has to ask for them
    // in the order they arrive.
    for (int i = 0; i <= skip; ++i) {
      auto p = c.WaitPush();
      if (!p) return std::nullopt;
      if (p->id == id) return p;
    }
    return std::nullopt;
  }
  // The player at chair 1 against two robots, the hand dealt, the looker-on watching chair 1.
  void DealWithLooker(TestClient& player, TestClient& looker) {
    // A failed ASSERT returns from this helper only, not from the test. That is why callers check
    // HasFatalFailure() before they use the saved deals.
    ASSERT_TRUE(player.Connect(server_->Port()));
    ASSERT_TRUE(looker.Connect(server_->Port()));
    ASSERT_EQ(player.Request(kReqEnterGame, Enter(kPlayer, 1, false))->id, server::kReplyTableInfo);
    auto entered = looker.Request(kReqEnterGame, Enter(kLooker, 1, true));
    ASSERT_TRUE(entered.has_value());
    ASSERT_EQ(entered->id, server::kReplyTableInfo);
    std::set<int32_t> chairs;
    // With a skip of 0 the three pushes after the reply must all be player records. Collecting
    // chairs in a set accepts them in whatever order they come, while a chair sent twice leaves
    // the set too small.
    for (int i = 0; i < 3; ++i)
      chairs.insert(
          W(Next(looker, kPushPlayerEnter, 0).value_or(Answer{}).body, rec::user::kChair));
    EXPECT_EQ(chairs, (std::set<int32_t>{0, 1, 2})) << "the looker-on learns every player";
    // The start is sent without waiting for a reply; its effect is seen in the deal pushed to both
    // clients.
    player.Request(kReqStart, Body(32, {}), false);
    playerDeal_ = Next(player, kPushDeal).value_or(Answer{}).body;
    lookerDeal_ = Next(looker, kPushDeal).value_or(Answer{}).body;
    // The sizes are asserted here because the tests go on to read fixed word positions in both
    // bodies.
    ASSERT_EQ(playerDeal_.size(), 192u);
    ASSERT_EQ(lookerDeal_.size(), 192u);
  }

  plat::ManualClock clock_;
  // The scoped clock is built from clock_, so clock_ has to be declared first; it is then also
  // destroyed after it.
  plat::ScopedClock scoped_{clock_};
  std::unique_ptr<server::Room> room_;
  std::vector<uint8_t> playerDeal_, lookerDeal_;
};

// Checks a 3412-byte chair view: the cards in hands that are shown belong to `visibleChair`
// (-1: none), and no undealt card is shown. Returns the number of shown cards in hands.
int ShownHandCards(const std::vector<uint8_t>& view, int visibleChair) {
  EXPECT_EQ(view.size(), 3412u);
  int shown = 0;
  for (size_t i = 0; i < 54; ++i) {
    // W() counts in 32-bit words, so the byte offsets of the record's fields are divided by 4
    // before they are added to the record's first word.
    const size_t r = servertest::CardRecordWord(i);
    const int32_t card = W(view, r), state = W(view, r + offsetof(CardRecord, state) / 4),
                  owner = W(view, r + offsetof(CardRecord, owner) / 4);
    if (state == 0) {
      EXPECT_EQ(card, -1) << "an undealt card is shown";
    }
    // Only face-up cards in hands are counted. Hidden cards have the value -1, and cards in other
    // states are passed over.
    if (state != 1 || card == -1) continue;
    ++shown;
    EXPECT_EQ(owner, visibleChair) << "card " << card << " of chair " << owner << " is shown";
  }
  return shown;
}

TEST_F(PeersFixture, ALookerOnSeesNoCardInAnyDealOrView) {
  TestClient player, looker;
  DealWithLooker(player, looker);
  ASSERT_FALSE(HasFatalFailure());
  // All 20 card places are checked, not just the 17 a chair is dealt, so a card placed beyond the
  // normal hand would be caught too.
  for (size_t i = rec::deal::kCards; i < rec::deal::kCards + 20; ++i)
    EXPECT_EQ(W(lookerDeal_, i), -1) << "card place " << i;
  // The fixed deck puts 51, 52 and 53 at the bottom, so a value below 51 proves that none of the
  // real bottom cards is given away.
  for (size_t i = rec::deal::kBottom; i < rec::deal::kBottom + 3; ++i)
    EXPECT_LT(W(lookerDeal_, i), 51) << "a bottom card is shown";
  EXPECT_EQ(W(lookerDeal_, rec::deal::kCurrentChair), W(playerDeal_, rec::deal::kCurrentChair))
      << "the looker-on follows the same hand";
  // The deck runs 0, 1, 2 and so on over the chairs, so chair 1's first card is card 1.
  EXPECT_EQ(W(playerDeal_, rec::deal::kCards), 1) << "the player has its own cards";

  // The table view: the player sees its own hand, the looker-on none, neither the bottom cards.
  auto own = player.Request(kReqTableState, Body(32, {{0, kPlayer}, {3, 1}, {4, 1}}));
  ASSERT_TRUE(own.has_value());
  EXPECT_EQ(own->id, kReplyOk);
  // Three bottom cards leave 51 for three chairs, which makes 17 shown cards, all owned by chair
  // 1.
  EXPECT_EQ(ShownHandCards(own->body, 1), 17);
  auto watched = looker.Request(kReqTableState, Body(32, {{0, kLooker}, {3, 1}, {4, 1}}));
  ASSERT_TRUE(watched.has_value());
  EXPECT_EQ(ShownHandCards(watched->body, -1), 0);
  EXPECT_EQ(looker.Request(kReqTableState, Body(36, {}))->id, kReplyBadParameter)
      << "a body of the wrong size";

  // A looker-on that comes in during the hand gets the table restore, without cards.
  TestClient late;
  ASSERT_TRUE(late.Connect(server_->Port()));
  ASSERT_EQ(late.Request(kReqEnterGame, Enter(6002, 0, true))->id, server::kReplyTableInfo);
  // A skip of 3 leaves room for three other pushes, such as the records of the seated players,
  // before the restore.
  auto restore = Next(late, kPushGameData, 3);
  ASSERT_TRUE(restore.has_value());
  EXPECT_EQ(ShownHandCards(restore->body, -1), 0);
  EXPECT_NE(W(restore->body, offsetof(LandlordGameData, header.status) / 4) & 0x1, 0)
      << "the restore shows a running hand";

  // Moves sent by a looker-on are not taken for the chair it watches.
  EXPECT_EQ(looker.Request(kReqBid, Body(40, {{5, 3}}))->id, kReplyBadParameter);
  // The body has the right length for one card, 64 + 4 bytes, and card 1 really is in chair 1's
  // hand, so the refusal comes from who sends it and not from the move's form.
  EXPECT_EQ(looker.Request(kReqThrow, Body(68, {{15, 1}, {16, 1}}))->id, kReplyBadParameter);
  EXPECT_EQ(looker.Request(kReqCardViewAnswer, Body(40, {{4, kLooker}, {5, 1}}))->id,
            kReplyBadParameter);
}

TEST_F(PeersFixture, AWatchedPlayerDecidesWhetherTheLookerOnSeesItsHand) {
  TestClient player, looker;
  DealWithLooker(player, looker);
  ASSERT_FALSE(HasFatalFailure());
  looker.Request(kReqAskCardView, Body(32, {{0, kLooker}, {1, kRoom}, {3, 1}}), false);
  auto ask = Next(player, kPushCardViewRequest, 0);
  ASSERT_TRUE(ask.has_value());
  EXPECT_EQ(W(ask->body, rec::cardViewRequest::kAsker), kLooker);

  // Answers that name no looker-on of this chair go nowhere.
  player.Request(kReqCardViewAnswer, Body(40, {{4, 7777}, {5, 1}}), false);
  // This one names the right looker-on but carries 2, where a real answer is 1 to allow or 0 to
  // refuse.
  player.Request(kReqCardViewAnswer, Body(40, {{4, kLooker}, {5, 2}}), false);
  // The round trip and the short wait give a wrongly relayed answer time to reach the looker-on
  // before its absence is checked.
  ASSERT_TRUE(looker.Request(kReqVersionCheck, {}).has_value());
  EXPECT_FALSE(looker.WaitPush(100).has_value());

  player.Request(kReqCardViewAnswer, Body(40, {{4, kLooker}, {5, 1}}), false);
  // A skip of 0 here and for the next push fixes the order: first the answer, then the cards.
  auto answer = Next(looker, kPushCardViewAnswer, 0);
  ASSERT_TRUE(answer.has_value());
  ASSERT_EQ(answer->body.size(), 40u);
  EXPECT_EQ(W(answer->body, rec::seat::kUser), kPlayer);
  EXPECT_EQ(W(answer->body, rec::seat::kChair), 1);
  EXPECT_EQ(W(answer->body, rec::cardViewAnswer::kAsker), kLooker);
  EXPECT_EQ(W(answer->body, rec::cardViewAnswer::kAllow), 1);
  auto shown = Next(looker, kPushCardsShown, 0);
  ASSERT_TRUE(shown.has_value());
  EXPECT_EQ(W(shown->body, rec::cardsShown::kChair), 1);
  ASSERT_EQ(W(shown->body, rec::cardsShown::kCount), 17);
  // Three head words and 17 cards make 12 + 68 = 80 bytes. The length is asserted before the loop
  // reads the cards.
  ASSERT_EQ(shown->body.size(), 12u + 4 * 17);
  for (int i = 0; i < 17; ++i)
    EXPECT_EQ(W(shown->body, rec::cardsShown::kCards + i), W(playerDeal_, rec::deal::kCards + i));

  // A refusal withdraws the view and shows nothing.
  player.Request(kReqCardViewAnswer, Body(40, {{4, kLooker}, {5, 0}}), false);
  answer = Next(looker, kPushCardViewAnswer, 0);
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(W(answer->body, rec::cardViewAnswer::kAllow), 0);
  EXPECT_FALSE(looker.WaitPush(100).has_value());

  // A robot is never asked.
  TestClient robotWatcher;
  ASSERT_TRUE(robotWatcher.Connect(server_->Port()));
  ASSERT_EQ(robotWatcher.Request(kReqEnterGame, Enter(6003, 0, true))->id, server::kReplyTableInfo);
  robotWatcher.Request(kReqAskCardView, Body(32, {{0, 6003}, {3, 0}}), false);
  // This request goes over the same connection as the ask before it, so its reply shows that the
  // server has got past the ask. The player at chair 1 must then have received nothing.
  ASSERT_TRUE(robotWatcher.Request(kReqVersionCheck, {}).has_value());
  EXPECT_FALSE(player.WaitPush(200).has_value());
}

TEST_F(PeersFixture, LookersOnEnterOnceAndLeaveAsLookersOn) {
  TestClient player, looker;
  // Held by pointer so that the test can drop this connection while the others stay open.
  auto again = std::make_unique<TestClient>();
  ASSERT_TRUE(player.Connect(server_->Port()));
  ASSERT_TRUE(looker.Connect(server_->Port()));
  ASSERT_TRUE(again->Connect(server_->Port()));
  ASSERT_EQ(player.Request(kReqEnterGame, Enter(kPlayer, 1, false))->id, server::kReplyTableInfo);
  EXPECT_EQ(again->Request(kReqEnterGame, Enter(kPlayer, 0, true))->id, server::kReplyExists)
      << "a player does not also watch its table";
  ASSERT_EQ(looker.Request(kReqEnterGame, Enter(kLooker, 1, true))->id, server::kReplyTableInfo);
  // Neither another connection nor another chair lets a user who is already watching enter a
  // second time.
  EXPECT_EQ(again->Request(kReqEnterGame, Enter(kLooker, 2, true))->id, server::kReplyExists);
  EXPECT_EQ(looker.Request(kReqCheckHandRunning, Body(32, {}))->id, kReplyOk)
      << "a looker-on may always leave";
  EXPECT_EQ(looker.Request(kReqLeaveGame, Body(96, {{0, kLooker}}))->id, kReplyOk);
  // Pushes from the entries may still be queued for the player, so they are skipped on the way to
  // this one.
  auto left = Next(player, kPushLookerLeft);
  ASSERT_TRUE(left.has_value());
  EXPECT_EQ(W(left->body, rec::kUserOnly), kLooker);
  // The same user may come back, and a dropped connection leaves as well.
  ASSERT_EQ(again->Request(kReqEnterGame, Enter(kLooker, 2, true))->id, server::kReplyTableInfo);
  // No leave request is sent. Destroying the client closes its connection, and the player must get
  // the same notice as for a proper leave.
  again.reset();
  left = Next(player, kPushLookerLeft);
  ASSERT_TRUE(left.has_value());
  EXPECT_EQ(W(left->body, rec::kUserOnly), kLooker);
}

TEST(ChatText, IsCutNeutralisedAndEndsTheLine) {
  struct Case {
    const char* what;
    std::string in;
    std::string out;
  };
  const std::string sixty(60, 'a');
  // Only < and # are swapped for their wide forms; > stays. Each line break byte becomes a space,
  // so a text cannot start a line that looks like another speaker's. The bound is 61 bytes: after
  // sixty letters just one byte of the last character would fit, so the whole character goes. A
  // stray lead byte is dropped without taking the < after it along. Text with nothing but blanks
  // gives an empty result, without even a line end.
  const std::vector<Case> cases = {
      {"plain", "hello", "hello\r\n"},
      {"markup", "<c=255>red<>", "＜c=255>red＜>\r\n"},
      {"link", "url=http://x", "url=http://x\r\n"},
      {"colour code", "#rbad", "＃rbad\r\n"},
      {"double-byte text", "你好<", "你好＜\r\n"},
      {"cut at 61 bytes", std::string(80, 'b'), std::string(61, 'b') + "\r\n"},
      {"a character cut by the bound", sixty + "中", sixty + "\r\n"},
      {"line breaks", "a\r\nB: x", "a  B: x\r\n"},
      {"a lone lead byte", std::string("x\x81<"), "x＜\r\n"},
      {"blanks only", "   ", ""},
      {"empty", "", ""},
  };
  for (const Case& k : cases) {
    const auto* p = reinterpret_cast<const uint8_t*>(k.in.data());
    EXPECT_EQ(server::RelayedChatText(p, k.in.size()), k.out) << k.what;
  }
}

TEST_F(PeersFixture, ChatGoesToEveryoneAtTheTableAndCallsToTheCalledUser) {
  TestClient player, looker;
  ASSERT_TRUE(player.Connect(server_->Port()));
  ASSERT_TRUE(looker.Connect(server_->Port()));
  ASSERT_EQ(player.Request(kReqEnterGame, Enter(kPlayer, 1, false))->id, server::kReplyTableInfo);
  ASSERT_EQ(looker.Request(kReqEnterGame, Enter(kLooker, 1, true))->id, server::kReplyTableInfo);
  player.Request(kReqChat2, ChatBody("<z=x>hi"), false);
  // The sender gets its own line back, in the same form as the looker-on.
  for (TestClient* c : {&player, &looker}) {
    auto line = Next(*c, kPushChat);
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(W(line->body, rec::chat::kSender), kPlayer);
    EXPECT_EQ(W(line->body, rec::chat::kKind), 8);
    EXPECT_EQ(ChatText(line->body), "＜z=x>hi\r\n");
  }
  // A body of the wrong size and an empty text relay nothing.
  player.Request(kReqChat2, std::vector<uint8_t>(100, 'x'), false);
  // No reply is asked for, so a line wrongly relayed from either request would only show up as a
  // push in the checks below.
  player.Request(kReqChat2, ChatBody(""), false);
  // A call reaches the called user only, and only at this table.
  player.Request(kReqCallPlayer, Body(40, {{0, kPlayer}, {4, 9999}}), false);
  player.Request(kReqCallPlayer, Body(40, {{0, kPlayer}, {4, kLooker}, {5, 1}}), false);
  // A skip of 0 makes this call the looker-on's next push, so the two bad chat requests and the
  // call to 9999 left nothing in front of it.
  auto call = Next(looker, kPushCall, 0);
  ASSERT_TRUE(call.has_value());
  EXPECT_EQ(W(call->body, rec::call::kCaller), kPlayer);
  EXPECT_EQ(W(call->body, rec::call::kCalled), kLooker);
  // The reply comes after the player's earlier requests on this connection, so a push they caused
  // would have been sent before the wait below.
  ASSERT_TRUE(player.Request(kReqVersionCheck, {}).has_value());
  EXPECT_FALSE(player.WaitPush(100).has_value()) << "nothing else came back";
  // Before entering, a session has no table to talk to.
  TestClient outsider;
  ASSERT_TRUE(outsider.Connect(server_->Port()));
  // Here the reply is asked for, which makes the refusal visible.
  EXPECT_EQ(outsider.Request(kReqChat2, ChatBody("x"))->id, kReplyBadParameter);
}

}  // namespace
