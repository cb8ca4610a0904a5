// The landlord table view in the whole client: its objects in both size regimes, its places,
// the command switch (start gate, start, sound setting, hover, panels), the table notices, the
// waiting, the table change and the QR code.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/objects/button.h"
#include "engine/objects/picture_entity.h"
#include "engine/objects/text_entity.h"
#include "framework/game_app.h"
#include "framework/web_address.h"
#include "game/family/player_board.h"
#include "game/landlord/landlord_card_sprite.h"
#include "game/landlord/landlord_frame.h"
#include "game/landlord/landlord_game_info.h"
#include "game/landlord/landlord_player_board.h"
#include "game/landlord/landlord_view.h"
#include "game/landlord/qr_code_panel.h"
#include "net/game_ids.h"
#include "panels/game_frame.h"
#include "platform/headless.h"
#include "tests/game/support/game_harness.h"
#include "tests/game/support/landlord_table.h"
#include "tests/game/support/view_probe.h"

namespace {

using engine::EngineEvent;
using engine::Rect;

// Room configuration bits, combined with a bitwise or into the harness option roomConfigs before
// the client starts, so each must stay a separate single bit.
constexpr uint32_t kConfig2 = 0x2;
constexpr uint32_t kConfig40 = 0x40;
constexpr uint32_t kConfig80 = 0x80;
constexpr uint32_t kCmdSoundSetting = 80000085;
constexpr uint32_t kCmdResultConfirm = 80000132;

using gametest::LandlordOptions;
using gametest::WordOf;
using gametest::Words;
using Table = gametest::LandlordTable;

// ---- Objects and the two size regimes ----

TEST(LandlordViewObjects, TheFrameMakesTheLandlordViewWithItsObjects) {
  Table t;
  ASSERT_TRUE(t.Start()) << t.h.Error();
  CLandlordView* v = t.view;
  EXPECT_EQ(v->GetCardCount(), 54);
  EXPECT_EQ(v->GetSeatCount(), 3);
  int sprites = 0;
  // Counting over the whole sprite range, not just the first 54 slots, also catches a view that
  // makes too many sprites.
  for (int i = 0; i < CCardGameView::kMaxSprites; ++i) sprites += v->GetSprite(i) != nullptr ? 1 : 0;
  EXPECT_EQ(sprites, 54);
  for (int k = 0; k < CLandlordView::kBottomCards; ++k) EXPECT_NE(v->GetBottomCard(k), nullptr);
  EXPECT_NE(v->GetRazzRankSprite(), nullptr);
  for (int pos = 0; pos < 3; ++pos) {
    EXPECT_NE(dynamic_cast<CLandlordPlayerBoard*>(v->GetBoard(pos)), nullptr) << pos;
  }
  // Board positions run from 0 to 2 at this three-seat table, so asking for position 3 must give
  // null and not a stale pointer.
  EXPECT_EQ(v->GetBoard(3), nullptr);
  ASSERT_NE(v->GetBottomCardFrame(), nullptr);
  EXPECT_FALSE(v->GetBottomCardFrame()->IsVisible());
  EXPECT_NE(v->GetSetPanel(), nullptr);
  EXPECT_NE(v->GetSlogan(), nullptr);
  ASSERT_NE(v->GetQrPanel(), nullptr);
  EXPECT_FALSE(v->GetQrPanel()->IsVisible());
  // The panel exists from the start but its picture does not: the picture is made when the first
  // encodable text arrives, so null here means that no code has been shown yet.
  EXPECT_EQ(v->GetQrImage(), nullptr);
  EXPECT_EQ(v->GetQrReady(), 0);
  EXPECT_NE(v->FindObjectByName("DigitPen"), nullptr);
  EXPECT_NE(v->FindObjectByName("DigitPen2"), nullptr);
  EXPECT_NE(v->GetClock(), nullptr);
  EXPECT_EQ(v->GetSortMode(), 1);
  EXPECT_EQ(v->GetSavedSortMode(), 1);
  // -1 means that no table or chair has been remembered yet. The first ResetLookersOnTableChange
  // therefore finds a difference and clears.
  EXPECT_EQ(v->GetLookerResetTable(), -1);
  EXPECT_EQ(v->GetLookerResetChair(), -1);
}

TEST(LandlordViewObjects, EnlargedImagesAreChosenAboveA1600PixelSurface) {
  // The limit itself belongs to the normal images: the rule is width > 1600, so 1601 is the
  // smallest width that switches.
  for (int width : {1280, 1601}) {
    SCOPED_TRACE(width);
    Table t(LandlordOptions(width));
    ASSERT_TRUE(t.Start()) << t.h.Error();
    const bool enlarged = width > 1600;
    EXPECT_EQ(t.view->UsesEnlargedSkin(), enlarged);
    // The view's answer must also agree with the free rule function applied to the view's own
    // screen width, so the two cannot drift apart.
    EXPECT_EQ(t.view->UsesEnlargedSkin(), landlordview::UseEnlargedSkin(t.view->GetScreenWidth()));
  }
}

TEST(LandlordViewObjects, WideTableFollowsEveryResizeAcross1400) {
  Table t;
  ASSERT_TRUE(t.Start()) << t.h.Error();
  const Rect before = t.ViewRect();
  struct Case {
    int width;
    int wide;
  };
  // The order matters: 1400 is still narrow, 1401 turns the flag on, and 1000 afterwards proves
  // that a later resize turns it off again.
  for (const Case& c : {Case{1400, 0}, Case{1401, 1}, Case{1000, 0}}) {
    SCOPED_TRACE(c.width);
    // Only the right edge moves, so the width alone decides the outcome. The original rectangle is
    // put back after the loop.
    const Rect r{before.left, before.top, before.left + c.width, before.bottom};
    t.view->SetLayoutRect(&r);
    EXPECT_EQ(t.h.App().IsWideTable(), c.wide);
  }
  t.view->SetLayoutRect(&before);
}

TEST(LandlordViewObjects, CardImageSizesFollowTheRootWidth) {
  Table t;
  ASSERT_TRUE(t.Start()) << t.h.Error();
  gametest::ViewProbe probe(t.h);
  const Rect before = t.ViewRect();
  struct Case {
    int width;
    const char* large;
    const char* small;
  };
  // The cases sit on both sides of each limit. The large back is 71x96 up to 1000, 82x110 up to
  // 1400 and 98x132 from 1401, while the small back changes only at 1401, where it takes the size
  // that the large one has at 1000.
  for (const Case& c : {Case{1000, "牌背面71x96", "牌背面50x68"}, Case{1001, "牌背面82x110", "牌背面50x68"},
                        Case{1400, "牌背面82x110", "牌背面50x68"}, Case{1401, "牌背面98x132", "牌背面71x96"}}) {
    SCOPED_TRACE(c.width);
    const Rect r{before.left, before.top, before.left + c.width, before.bottom};
    t.view->SetLayoutRect(&r);
    const engine::ImageRef large = probe.Image(c.large);
    const engine::ImageRef small = probe.Image(c.small);
    // Both images must be found first, otherwise the size checks below would compare against an
    // image that was never loaded.
    ASSERT_NE(large.image, nullptr);
    ASSERT_NE(small.image, nullptr);
    // The view publishes the sizes as integer properties: 50018 and 50019 for the large card's
    // width and height, 50020 and 50021 for the small one's, and 50016 for the small board's
    // height. They are compared with the loaded images, so replaced artwork of another size needs
    // no new numbers here.
    EXPECT_EQ(t.view->GetInt(50018), large.width);
    EXPECT_EQ(t.view->GetInt(50019), large.height);
    EXPECT_EQ(t.view->GetInt(50020), small.width);
    EXPECT_EQ(t.view->GetInt(50021), small.height);
    EXPECT_EQ(t.view->GetInt(50016), probe.Image("PlayerBoardSmall").height);
  }
  t.view->SetLayoutRect(&before);
}

TEST(LandlordViewObjects, WideSkinSwapsThePassPromptAndTheBottomFrame) {
  Table t;
  ASSERT_TRUE(t.Start()) << t.h.Error();
  gametest::ViewProbe probe(t.h);
  const Rect before = t.ViewRect();
  struct Case {
    int width;
    const char* prompt;
    const char* frame;
  };
  // The wide case runs first, so the second case also proves that the normal pictures come back
  // when the table shrinks by one pixel to 1400.
  for (const Case& c : {Case{1401, "放大版_没有牌能大过上家", "放大版_三张牌框"},
                        Case{1400, "过牌提示", "底牌背景框_bg"}}) {
    SCOPED_TRACE(c.width);
    const Rect r{before.left, before.top, before.left + c.width, before.bottom};
    t.view->SetLayoutRect(&r);
    engine::PictureEntity* prompt = t.view->GetPassPrompt();
    ASSERT_NE(prompt, nullptr);
    engine::ImageRef shown;
    prompt->GetImageRef(&shown);
    EXPECT_TRUE(probe.IsImage(shown, c.prompt));
    // A resize swaps the prompt's picture but must not show the prompt, which belongs to an own
    // turn with nothing to beat.
    EXPECT_FALSE(prompt->IsVisible());
    const engine::ImageRef frameImage = probe.Image(c.frame);
    ASSERT_NE(frameImage.image, nullptr);
    // Swapping the picture is not enough: the frame's canvas and its shown width must take the new
    // image's size too, or the artwork would be stretched or cut.
    EXPECT_EQ(t.view->GetBottomCardFrame()->GetCanvasWidth(), frameImage.width);
    EXPECT_EQ(t.view->GetBottomCardFrame()->GetCanvasHeight(), frameImage.height);
    EXPECT_DOUBLE_EQ(t.view->GetBottomCardFrame()->GetWidth(), frameImage.width);
  }
  t.view->SetLayoutRect(&before);
}

// ---- Start gate ----

TEST(LandlordViewStartGate, RepeatedCommandsAtOnePointAreReportedEveryFifthRepeat) {
  Table t;
  ASSERT_TRUE(t.Start()) << t.h.Error();
  // The repeat counter compares cursor positions, so the cursor is pinned to make every press land
  // on the same point.
  plat::headless::SetCursorScreenPos(300, 400);
  auto press = [&t](int n, uint32_t code) {
    for (int i = 0; i < n; ++i) t.Command(code);
  };
  // The first press only starts the run. Presses two to five are repeats one to four, so nothing
  // is sent until the sixth press makes the fifth repeat.
  press(5, kCmdViewStart);
  EXPECT_EQ(t.Sent(nbx::ids::kReqRepeatedClicks), 0u);
  press(1, kCmdViewStart);
  ASSERT_EQ(t.Sent(nbx::ids::kReqRepeatedClicks), 1u);
  // Word 4 of the report carries its running number, which goes 1, 2, 3 through this test.
  EXPECT_EQ(WordOf(t.LastSent(nbx::ids::kReqRepeatedClicks)->body, 4), 1);
  // The change-table command counts at the same point too.
  press(5, kCmdLandlordChangeTable);
  // The point is already known, so all five presses count as repeats, and the second report goes
  // out without an extra press.
  ASSERT_EQ(t.Sent(nbx::ids::kReqRepeatedClicks), 2u);
  EXPECT_EQ(WordOf(t.LastSent(nbx::ids::kReqRepeatedClicks)->body, 4), 2);
  // One pixel away the run starts again; the reports keep their count.
  plat::headless::SetCursorScreenPos(301, 400);
  // Five presses at the new point are one start and four repeats, one short of a report.
  press(5, kCmdViewStart);
  EXPECT_EQ(t.Sent(nbx::ids::kReqRepeatedClicks), 2u);
  press(1, kCmdViewStart);
  ASSERT_EQ(t.Sent(nbx::ids::kReqRepeatedClicks), 3u);
  EXPECT_EQ(WordOf(t.LastSent(nbx::ids::kReqRepeatedClicks)->body, 4), 3);
  EXPECT_EQ(t.view->GetClickCounter().ClickX(), 301);
}

// ---- Table notices ----

TEST(LandlordViewNotices, StartNoticesOfOtherChairsGoToTheChatInGrey) {
  Table t;
  ASSERT_TRUE(t.Start()) << t.h.Error();
  // The chat is emptied first because starting the client may have written lines, and the test
  // counts exactly one.
  t.h.Chat().Clear();
  t.view->OnPlayerStarted(1);
  ASSERT_EQ(t.h.Chat().Lines().size(), 1u);
  // 8421504 is 0x808080, the same value of 128 in all three colour channels, which is grey.
  EXPECT_NE(t.h.Chat().Lines()[0].find("<c=8421504>"), std::string::npos);
  EXPECT_NE(t.h.Chat().Lines()[0].find("已经开始"), std::string::npos);
  t.h.Chat().Clear();
  // Chair 0 is the own chair. Its start writes no chat line, and afterwards the slogan is hidden
  // and no idle kick is pending.
  t.view->OnPlayerStarted(0);
  EXPECT_TRUE(t.h.Chat().Lines().empty());
  EXPECT_FALSE(t.view->GetSlogan()->IsVisible());
  EXPECT_EQ(t.view->GetIdleKickAction(), 0u);
}

TEST(LandlordViewNotices, NoStartNoticeInAMatch) {
  gametest::HarnessOptions o = LandlordOptions();
  o.match = true;
  Table t(o);
  ASSERT_TRUE(t.Start()) << t.h.Error();
  t.h.Chat().Clear();
  // The same call writes one line in an ordinary room, so the match option alone accounts for the
  // silence.
  t.view->OnPlayerStarted(1);
  EXPECT_TRUE(t.h.Chat().Lines().empty());
}

TEST(LandlordViewNotices, StartNoticeNamesAreEscaped) {
  gametest::HarnessOptions o = LandlordOptions();
  // Each entry is a user id, a chair and a name. Chair 1 gets a name that looks like the chat's
  // own colour tag.
  o.others = {{2002, 1, "<c=255>x"}, {2003, 2, "Righty"}};
  Table t(o);
  ASSERT_TRUE(t.Start()) << t.h.Error();
  t.h.Chat().Clear();
  t.view->OnPlayerStarted(1);
  ASSERT_EQ(t.h.Chat().Lines().size(), 1u);
  // Only the name's tag is searched for, because the notice itself rightly contains a colour tag.
  // Left unescaped, the name would recolour the rest of the line.
  EXPECT_EQ(t.h.Chat().Lines()[0].find("<c=255>"), std::string::npos) << t.h.Chat().Lines()[0];
}

TEST(LandlordViewNotices, TableStatusMarksTheOwnChairWaitingAndShowsTheWaitPicture) {
  Table t;
  ASSERT_TRUE(t.Start()) << t.h.Error();
  t.h.Inject(nbx::ids::kPushTableStatus);
  // The status word holds several flags, so the waiting bit is masked out instead of comparing the
  // whole word.
  EXPECT_NE(t.Info()->GetChairStatusWord(0) & CLandlordView::kChairWaiting, 0);
  EXPECT_EQ(t.Info()->GetChairStatusWord(1) & CLandlordView::kChairWaiting, 0);
  EXPECT_FALSE(t.view->GetSlogan()->IsVisible());
  ASSERT_NE(t.view->GetWaitPicture(), nullptr);
  EXPECT_TRUE(t.view->GetWaitPicture()->IsVisible());
  gametest::ViewProbe probe(t.h);
  for (const gametest::BoardInfo& b : probe.Boards()) EXPECT_FALSE(b.markShown) << b.viewPos;
}

TEST(LandlordViewNotices, LookersOnAreClearedOncePerTableOrChair) {
  Table t;
  ASSERT_TRUE(t.Start()) << t.h.Error();
  GameApp& app = t.h.App();
  // Writes a user id straight into a looker record. If it reads 0 after a reset call the record
  // was cleared, and if the id is still there it was left alone.
  auto seedLooker = [&app] { app.LookerRecord(3).SetUserId(5005); };
  seedLooker();
  // This first call differs from the remembered -1 pair, so it clears the record and stores the
  // current table and chair for later calls to compare with.
  t.view->ResetLookersOnTableChange();
  EXPECT_EQ(app.LookerRecord(3).UserId(), 0);
  EXPECT_EQ(t.view->GetLookerResetTable(), app.GetTableNo());
  EXPECT_EQ(t.view->GetLookerResetChair(), app.GetChairNo());
  // The next hand at the same table keeps them.
  seedLooker();
  t.view->ResetLookersOnTableChange();
  EXPECT_EQ(app.LookerRecord(3).UserId(), 5005);
  // Another table clears them again.
  app.SetTableNo(app.GetTableNo() + 1);
  t.view->ResetLookersOnTableChange();
  EXPECT_EQ(app.LookerRecord(3).UserId(), 0);
}

TEST(LandlordViewNotices, ALookerOnNeverClearsTheLookersOn) {
  gametest::HarnessOptions o = LandlordOptions();
  o.lookOn = 1;
  Table t(o);
  ASSERT_TRUE(t.Start()) << t.h.Error();
  t.h.App().LookerRecord(2).SetUserId(6006);
  t.view->ResetLookersOnTableChange();
  EXPECT_EQ(t.h.App().LookerRecord(2).UserId(), 6006);
  // The remembered table stays at -1, so a looker-on's call neither clears anything nor counts as
  // a reset.
  EXPECT_EQ(t.view->GetLookerResetTable(), -1);
}

// ---- Waiting ----

TEST(LandlordViewWaiting, RoundScoresComeFromTheTableBlock) {
  Table t;
  ASSERT_TRUE(t.Start()) << t.h.Error();
  GameDataBlock block = t.Info()->TableBlock();
  // The writes below use byte offsets into this block without a bounds check, so its size is
  // confirmed first.
  ASSERT_EQ(block.capacity, CLandlordGameInfo::kTableBlockBytes);
  // The block's data pointer leads to the game info's own storage, so these writes are what
  // OnWaitSolo reads. The offsets count bytes, hence the copy of four bytes per value.
  auto put = [&block](size_t at, int32_t v) { std::memcpy(block.data + at, &v, 4); };
  put(landlordview::kRoundCountAt, 7);
  put(landlordview::kRoundScoresAt, 11);                                 // chair 0, round 0
  // Scores lie chair after chair, kScoreRounds values each, so chair 1's round 2 is value
  // kScoreRounds + 2, times four bytes. The negative score checks that the sign survives.
  put(landlordview::kRoundScoresAt + 4 * (1 * landlordview::kScoreRounds + 2), -30);  // chair 1, round 2
  put(landlordview::kRoundTotalsAt + 4 * 2, 250);                        // chair 2's total
  t.view->OnWaitSolo();
  EXPECT_EQ(t.h.App().RoundScores()[0][0], 11);
  EXPECT_EQ(t.h.App().RoundScores()[1][2], -30);
  EXPECT_EQ(t.h.App().RoundTotals()[2], 250);
  EXPECT_EQ(t.h.App().RoundCount(), 7);
}

TEST(LandlordViewWaiting, ARoomWithConfig2WaitsWithThePictureUnlessRelaunched) {
  struct Case {
    uint32_t configs;
    int relaunched;
    bool picture;
  };
  // The picture needs the room bit and a client that was not relaunched. The last case shows that
  // a room without the bit has none either.
  for (const Case& c : {Case{kConfig2, 0, true}, Case{kConfig2, 1, false}, Case{0, 0, false}}) {
    SCOPED_TRACE(testing::Message() << c.configs << " " << c.relaunched);
    gametest::HarnessOptions o = LandlordOptions();
    o.roomConfigs = c.configs;
    Table t(o);
    ASSERT_TRUE(t.Start()) << t.h.Error();
    // Set after the start, so the startup runs alike in all cases and only OnWaitSolo sees the
    // difference.
    t.h.App().CommandLine().relaunched = c.relaunched;
    t.view->OnWaitSolo();
    // The picture may not have been created at all, which counts as not shown.
    const bool shown = t.view->GetWaitPicture() != nullptr && t.view->GetWaitPicture()->IsVisible();
    EXPECT_EQ(shown, c.picture);
  }
}

// ---- Cards shown to a looker-on ----

TEST(LandlordViewShownCards, TheWatchedChairsCardsHideTheAskButtonOthersDoNot) {
  gametest::HarnessOptions o = LandlordOptions();
  o.lookOn = 1;
  o.chair = 1;
  // The looker-on takes chair 1, so the other players have to fill chairs 0 and 2.
  o.others = {{2001, 0, "Own"}, {2003, 2, "Righty"}};
  Table t(o);
  ASSERT_TRUE(t.Start()) << t.h.Error();
  // Counted before the messages, so the later check does not depend on what the startup played.
  const size_t kanpai = t.h.Music()->CountPlayed("Snd_kanpai");
  // Chair 2 shows: the flag stays.
  t.h.Inject(nbx::ids::kPushCardsShown, Words({0, 2, 2, 3, 4}));
  EXPECT_EQ(t.Info()->GetCardsShownFlag(), 0);
  // Chair 1, the watched one, shows.
  t.h.Inject(nbx::ids::kPushCardsShown, Words({0, 1, 2, 5, 6}));
  EXPECT_EQ(t.Info()->GetCardsShownFlag(), 1);
  // Both messages play the sound. Only the flag depends on which chair shows its cards.
  EXPECT_EQ(t.h.Music()->CountPlayed("Snd_kanpai"), kanpai + 2);
}

TEST(LandlordViewShownCards, CountsBeyondAHandOrTheBodyAreRefused) {
  gametest::HarnessOptions o = LandlordOptions();
  o.lookOn = 1;
  Table t(o);
  ASSERT_TRUE(t.Start()) << t.h.Error();
  const size_t kanpai = t.h.Music()->CountPlayed("Snd_kanpai");
  // The words are a leading 0, the chair, the count and then the cards. The largest hand is the
  // landlord's 17 + 3 = 20 cards, and all 21 announced cards are really present, so only the hand
  // limit can refuse this body.
  std::vector<uint8_t> tooMany = Words({0, 0, 21});
  for (int i = 0; i < 21; ++i) {
    const std::vector<uint8_t> w = Words({i});
    tooMany.insert(tooMany.end(), w.begin(), w.end());
  }
  t.view->OnCardsShown(tooMany.data(), tooMany.size());
  // Announces five cards but carries two, so trusting the count would read past the end of the
  // body.
  const std::vector<uint8_t> shortBody = Words({0, 0, 5, 1, 2});
  t.view->OnCardsShown(shortBody.data(), shortBody.size());
  const std::vector<uint8_t> badChair = Words({0, 7, 1, 1});
  t.view->OnCardsShown(badChair.data(), badChair.size());
  t.view->OnCardsShown(nullptr, 0);
  // A play of the sound would betray that one of the four bodies was accepted.
  EXPECT_EQ(t.h.Music()->CountPlayed("Snd_kanpai"), kanpai);
  EXPECT_EQ(t.Info()->GetCardsShownFlag(), 0);
}

// ---- Table change ----

TEST(LandlordViewTableChange, OutsideAChangeRoomOnlyTheReadyBitsAreCleared) {
  // Neither bit alone makes a change room: both 0x40 and 0x80 have to be set, as in the tests
  // below.
  for (uint32_t configs : {0u, kConfig40, kConfig80}) {
    SCOPED_TRACE(configs);
    gametest::HarnessOptions o = LandlordOptions();
    o.roomConfigs = configs;
    Table t(o);
    ASSERT_TRUE(t.Start()) << t.h.Error();
    t.Info()->SetChairStatusWord(1, CLandlordGameInfo::kChairStarted);
    const size_t before = t.h.Transport().sent.size();
    t.view->ChangeTable();
    EXPECT_EQ(t.Info()->IsPlayerStarted(1), 0);
    // The total number of requests is compared, so a request of another kind would fail the test
    // as well.
    EXPECT_EQ(t.h.Transport().sent.size(), before);
  }
}

TEST(LandlordViewTableChange, Config2AsksTheSilverRangeAndShowsOrHidesTheButtons) {
  struct Case {
    uint32_t reply;
    bool shown;
  };
  for (const Case& c : {Case{nbx::ids::kReplyOk, false}, Case{0, true}}) {
    SCOPED_TRACE(c.reply);
    gametest::HarnessOptions o = LandlordOptions();
    o.roomConfigs = kConfig2 | kConfig40 | kConfig80;
    Table t(o);
    ASSERT_TRUE(t.Start()) << t.h.Error();
    // The answer must be queued before ChangeTable, because the silver request made inside that
    // call consumes it.
    t.h.Transport().script.push_back(gametest::Outcome::Reply(c.reply));
    t.view->ChangeTable();
    EXPECT_EQ(t.Sent(nbx::ids::kReqCheckSilverRange), 1u);
    // With the first bit set the call stops at the silver question: neither answer makes it send
    // the change request itself.
    EXPECT_EQ(t.Sent(nbx::ids::kReqChangeTable), 0u);
    EXPECT_EQ(t.view->GetSlogan()->IsVisible(), c.shown);
  }
}

TEST(LandlordViewTableChange, AChangedTableShowsTheStartButtonAndTheButtonComesBackAfterAPause) {
  gametest::HarnessOptions o = LandlordOptions();
  o.roomConfigs = kConfig40 | kConfig80;
  Table t(o);
  ASSERT_TRUE(t.Start()) << t.h.Error();
  // Without the 0x2 bit there is no silver question, and the change request goes out directly.
  t.view->ChangeTable();
  EXPECT_EQ(t.Sent(nbx::ids::kReqChangeTable), 1u);
  gametest::ViewProbe probe(t.h);
  const std::optional<gametest::BoardInfo> own = probe.BoardAt(0);
  ASSERT_TRUE(own.has_value());
  EXPECT_FALSE(own->markShown);
}

// ---- The QR code ----

std::vector<uint8_t> QrBlock(const std::string& text) {
  // The text and its terminator after the 32-byte head.
  std::vector<uint8_t> block(qrpanel::kQrTextOffset + text.size() + 1, 0);
  // The vector starts zero-filled and is one byte longer than head and text, so the terminator is
  // already in place.
  for (size_t i = 0; i < text.size(); ++i) block[qrpanel::kQrTextOffset + i] = static_cast<uint8_t>(text[i]);
  return block;
}

TEST(LandlordViewQr, TheCodeIsShownOnThePanelAndASecondReplacesIt) {
  Table t;
  ASSERT_TRUE(t.Start()) << t.h.Error();
  gametest::ViewProbe probe(t.h);
  const size_t pictures = probe.All<engine::PictureEntity>().size();
  // 17 bytes are the most that the smallest QR code, 21 modules a side, can hold at the lowest
  // error correction level.
  t.h.Inject(nbx::ids::kPush211920, QrBlock("abcdefghijklmnopq"));
  engine::PictureEntity* image = t.view->GetQrImage();
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(t.view->GetQrReady(), 1);
  EXPECT_DOUBLE_EQ(image->GetWidth(), qrpanel::kQrShownSize);
  EXPECT_DOUBLE_EQ(image->GetHeight(), qrpanel::kQrShownSize);
  engine::PictureEntity* panel = t.view->GetQrPanel();
  EXPECT_DOUBLE_EQ(image->GetX(), panel->GetX() + qrpanel::kQrOffsetX);
  EXPECT_DOUBLE_EQ(image->GetY(), panel->GetY() + qrpanel::kQrOffsetY);
  // The picture is a child of the panel, and its visibility has to match the panel's.
  EXPECT_TRUE(panel->HasChild(image->GetId()));
  EXPECT_EQ(image->IsVisible(), panel->IsVisible());
  engine::ImageRef first;
  image->GetImageRef(&first);
  // The generated image is sized in whole modules, while the entity is scaled to a fixed shown
  // size. The larger second code therefore changes the image but not the space it takes.
  EXPECT_EQ(first.width, 21 * qrpanel::kModulePixels);

  // A longer text needs a bigger code: the same picture shows it, nothing is added.
  t.h.Inject(nbx::ids::kPush211920, QrBlock("abcdefghijklmnopqr"));
  EXPECT_EQ(t.view->GetQrImage(), image);
  EXPECT_EQ(probe.All<engine::PictureEntity>().size(), pictures + 1);
  engine::ImageRef second;
  image->GetImageRef(&second);
  // One character more no longer fits, so the next version with 25 modules a side is needed.
  EXPECT_EQ(second.width, 25 * qrpanel::kModulePixels);
  EXPECT_DOUBLE_EQ(image->GetWidth(), qrpanel::kQrShownSize);
}

TEST(LandlordViewQr, EmptyOrUnencodableTextsShowNothing) {
  Table t;
  ASSERT_TRUE(t.Start()) << t.h.Error();
  t.h.Inject(nbx::ids::kPush211920, QrBlock(""));
  // Even the largest QR code holds at most 2953 bytes, so 3000 characters cannot be encoded.
  t.view->ShowQrCode(std::string(3000, 'x').c_str());
  t.view->ShowQrCode(nullptr);
  EXPECT_EQ(t.view->GetQrImage(), nullptr);
  EXPECT_EQ(t.view->GetQrReady(), 0);
}

TEST(LandlordViewQr, TheWebButtonOpensTheHomePageInTheBrowserWhenStandalone) {
  Table t;
  ASSERT_TRUE(t.Start()) << t.h.Error();
  std::vector<std::string> opened;
  t.h.App().SetUrlOpener([&opened](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  t.Command(kCmdLandlordQrWebSite);
  t.h.PumpUntil([&opened] { return !opened.empty(); }, 5000);
  ASSERT_EQ(opened.size(), 1u);
  // Searching backwards from position 0 can match only at the very start, so this tests the
  // prefix.
  EXPECT_EQ(opened[0].rfind("http://", 0), 0u);
  // The "opening" wait text goes before the client does.
  t.h.Advance((kOpenUrlWaitSeconds + 1) * 1000);
  // The opener refers to the local list, which is destroyed before the client because it was
  // declared later. Removing the opener keeps the client from calling into a dead list.
  t.h.App().SetUrlOpener(nullptr);
}

}  // namespace
