/*
 * Feeds hand-built byte bodies to the landlord game's notify dispatcher and checks which it
 * refuses, what it writes to the game-info store and what it hands to the view. NotifyApp returns
 * recording doubles for the view, the side bars and the root frame, and the fixture's Send passes
 * a body to Dispatch. The view double reads the store at the moment it is called, so a test can
 * tell that the store was written first. Refusals are measured by the kMalformedBody result and by
 * the "refused" entries in a log file whose name depends on the fixed clock. Recorded calls pile
 * up across sends until a test clears them.
 */
#include "game/landlord/landlord_notify.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "framework/frame_commands.h"
#include "framework/game_connect.h"
#include "game/landlord/landlord_app.h"
#include "game/landlord/landlord_game_info.h"
#include "game/landlord/landlord_view.h"
#include "game/landlord/notify_bodies.h"
#include "net/game_ids.h"
#include "net/nbx_log.h"
#include "platform/clock.h"
#include "tests/framework/test_app.h"

namespace {

using namespace nbx::ids;
namespace nb = notify_bodies;
using Bytes = std::vector<uint8_t>;

// Writes the value in host byte order, and silently drops a write that would not fit whole: in a
// 12-byte body offset 8 is written, offset 9 changes nothing. A test with a wrong offset therefore
// sends zeros there instead of failing at once.
void Put(Bytes& b, size_t offset, int32_t value) {
  if (offset + 4 <= b.size()) std::memcpy(b.data() + offset, &value, 4);
}
// Copies through memcpy so that p needs no alignment. There is no bounds check, so the caller must
// know that offset + 4 bytes exist.
int32_t WordOf(const uint8_t* p, size_t offset) {
  int32_t v;
  std::memcpy(&v, p + offset, 4);
  return v;
}
Bytes Zeros(size_t n) { return Bytes(n, 0); }

// A view that writes down every call in order, with what the store held at that moment.
class RecordingView : public CLandlordView {
 public:
  // Holds a reference to the live store, not a copy, so the store must outlive the view.
  explicit RecordingView(const CLandlordGameInfo& store) : store_(store) {}

  // NotifyApp::UpdateTableData adds its name here too, so one list shows the order between calls
  // to the application and calls to the view.
  std::vector<std::string> calls;
  std::vector<uint8_t> lastBody;  // the first bytes of the last body handed over
  size_t lastLength = 0;          // and the length it came with
  int32_t bankerAtCall = 0;       // game-data word 13 when the last call came
  int32_t statusAtCall = 0;       // game-data word 15
  int32_t chairArg = 0;
  // Ids fed through RecordNotify are kept apart from calls, so recording does not disturb the call
  // lists that tests compare exactly.
  std::vector<uint32_t> recorded;

  // Keeps the whole thrown record, because a test reads every card place in it. The other body
  // operations keep 4 bytes, since the tests look just at word 0 of those.
  void OnCardsThrown(const uint8_t* b, size_t n) override { Call("OnCardsThrown", b, nb::kThrownRecordBytes, n); }
  void OnPass(const uint8_t* b, size_t n) override { Call("OnPass", b, 4, n); }
  void OnCardsShown(const uint8_t* b, size_t n) override { Call("OnCardsShown", b, 4, n); }
  void ResetHand() override { Call("ResetHand"); }
  void OnMatchWaitPhase2() override { Call("OnMatchWaitPhase2"); }
  void OnPlayerStarted(int chair) override {
    chairArg = chair;
    Call("OnPlayerStarted");
  }
  void OnGameStart() override { Call("OnGameStart"); }
  // Shares chairArg with OnPlayerStarted, so that field holds a chair or a user id depending on
  // which call came last.
  void OnPlayerOffline(int32_t user) override {
    chairArg = user;
    Call("OnPlayerOffline");
  }
  void OnCardViewAnswer(const uint8_t* b, size_t n) override { Call("OnCardViewAnswer", b, 4, n); }
  void OnCardViewRequest(const uint8_t* b, size_t n) override { Call("OnCardViewRequest", b, 4, n); }
  void OnTableMessage(const uint8_t* b, size_t n) override { Call("OnTableMessage", b, 4, n); }
  void OnAuction(const uint8_t* b, size_t n) override { Call("OnAuction", b, 4, n); }
  void OnAuctionFinished(const uint8_t* b, size_t n) override { Call("OnAuctionFinished", b, 4, n); }
  void OnTableStatus() override { Call("OnTableStatus"); }
  void RecordNotify(uint32_t id, const uint8_t*, size_t) override { recorded.push_back(id); }
  void OnGameResult() override { Call("OnGameResult"); }
  void OnStandoff() override { Call("OnStandoff"); }
  void OnRobAuction(const uint8_t* b, size_t n) override { Call("OnRobAuction", b, 4, n); }
  void OnRobAuctionFinished(const uint8_t* b, size_t n) override { Call("OnRobAuctionFinished", b, 4, n); }
  void OnWelfareBroadcast(const uint8_t* b, size_t n) override { Call("OnWelfareBroadcast", b, 4, n); }
  void OnDepositSections() override { Call("OnDepositSections"); }
  void OnDepositSectionResult(const uint8_t* b, size_t n) override { Call("OnDepositSectionResult", b, 4, n); }
  void OnDepositSectionUpdate(const uint8_t* b, size_t n) override { Call("OnDepositSectionUpdate", b, 4, n); }
  void OnNoMatchFound() override { Call("OnNoMatchFound"); }

 private:
  // Copies at most keep bytes of the body but notes the full length: with keep 4 and a 12-byte
  // body, lastBody has 4 bytes and lastLength is 12. Calls without a body use the defaults and so
  // reset lastBody to empty and lastLength to 0.
  void Call(const char* name, const uint8_t* body = nullptr, size_t keep = 0, size_t length = 0) {
    calls.push_back(name);
    // Reading the store inside the call is what proves the order: a handler that wrote the store
    // after calling the view would leave the old values here.
    bankerAtCall = store_.GetBankerChair();
    statusAtCall = store_.GetTableStatus();
    lastLength = length;
    // With a null body both ends of the range are null, which gives an empty vector and avoids
    // adding to a null pointer. The min stops the copy at the end of a body shorter than keep.
    lastBody.assign(body, body ? body + std::min(keep, length) : body);
  }
  const CLandlordGameInfo& store_;
};

// The side bars as an entity that notes the command codes it gets.
class RecordingBars : public engine::Entity {
 public:
  int HandleEvent(const engine::EngineEvent* ev) override {
    codes.push_back(ev->code);
    return 0;
  }
  std::vector<uint32_t> codes;
};

// The root frame's boxes.
class RecordingFrame : public IGameFrame {
 public:
  engine::EngineObject* GetRootObject() override { return nullptr; }
  engine::EventQueue* GetEventQueue() override { return nullptr; }
  void ShowMessageBox(const char*, const engine::EngineEvent*, const engine::EngineEvent*, int,
                      int, const char*) override {}
  void ShowMessageAndQuit(const char* text, int s, int f, const char* face) override {
    quitText = text;
    seconds = s;
    flags = f;
    quitFace = face;
    ++quitBoxes;
  }
  void ShowChoiceBox(const char*, const char*, int, int, int, const char*, const char*,
                     const char*) override {}
  std::string quitText, quitFace;
  int seconds = 0, flags = 0, quitBoxes = 0;
};

// The application under test, with its view, side bars and frame replaced by the recording
// doubles. The frame is registered once the members exist and withdrawn in the destructor body,
// which runs before the members are destroyed, so the base class is not left with a pointer to a
// dead frame.
class NotifyApp : public CLandlordApp {
 public:
  NotifyApp() { SetGameFrame(&frame); }
  ~NotifyApp() override { SetGameFrame(nullptr); }
  // With withView off this returns null, which lets a test run the handlers without any view. The
  // doubles are mutable because these const getters must hand out non-const pointers.
  engine::Entity* GetMainGame() const override { return withView ? &view : nullptr; }
  engine::Entity* GetSubSystem() const override { return &bars; }
  // The landlord game's own answer unless the test turns recording on.
  int HasRoomExtFlag20000() const override {
    // Falls back to the real class's answer, so a test with recording left at 0 exercises the
    // landlord game's own choice and not a value fixed here.
    return recording ? 1 : CLandlordApp::HasRoomExtFlag20000();
  }
  void UpdateTableData(const uint8_t*, size_t length) override {
    view.calls.push_back("UpdateTableData");
    tableDataLength = length;
  }
  // Seats a user on a chair, or among the lookers-on at `looker` >= 0.
  nbx::hall::UserRecord& Seat(int32_t userId, int chair, const char* name, int looker = -1) {
    // Picks the record that the application itself looks up, by looker slot or by chair, so a
    // handler finds the seated user without further setup. A looker-on may be given chair -1,
    // since the chair then does not select the record.
    nbx::hall::UserRecord& r = looker >= 0 ? LookerRecord(looker) : ChairRecord(chair);
    r.SetUserId(userId);
    r.SetChair(chair);
    r.SetName(name);
    r.SetRemark("");
    r.SetLookOn(looker >= 0 ? 1 : 0);
    return r;
  }

  // The base class is already built when these initialisers run, so its getters can be used.
  // Members are initialised in declaration order, and store has to stay above view because the
  // view is constructed from it.
  CLandlordGameInfo& store = *GetGameInfo();
  // The cast has no run-time check: it relies on the landlord application creating a
  // CLandlordNotify as its notify object.
  CLandlordNotify& notify = static_cast<CLandlordNotify&>(*GetNotify());
  RecordingFrame frame;
  mutable RecordingView view{store};
  mutable RecordingBars bars;
  bool withView = true;
  int recording = 0;
  size_t tableDataLength = 0;
};

// Gives each test a new application, with user 42 on chair 1, and a log of its own to count
// refusals in.
class LandlordNotifyTest : public ::testing::Test {
 protected:
  LandlordNotifyTest() {
    // The date must be set before the log is opened, because RefusalLines looks for a file name
    // that ends in 20260501.
    clock.SetLocal(2026, 5, 1, 12, 0, 0);
    NbxLogInit("NotifyTest", 0);
    app.CommandLine().userId = 42;
    app.SetChairNo(1);
  }
  // The destructor body runs before the members go, so the log is closed while the clock and the
  // scratch folders still exist.
  ~LandlordNotifyTest() override { NbxLogClose(); }

  // An empty body is sent as a null pointer with length 0, so the ids that need no body are tested
  // with null data. This calls Dispatch alone; a test that needs AfterDispatch must call it
  // itself.
  CGameNotify::DispatchResult Send(uint32_t id, const Bytes& body) {
    return app.notify.Dispatch(id, body.empty() ? nullptr : body.data(),
                               static_cast<uint32_t>(body.size()));
  }
  // The refusal lines of the day's log.
  int RefusalLines() {
    // Reads the whole file anew and counts occurrences of the word, so it relies on the log text
    // having reached the file by the time Dispatch returns. The count covers the whole test, which
    // is why callers compare it with an earlier count. A file that cannot be opened counts as 0.
    std::ifstream in(folders.exe.File("NotifyTest20260501.log"), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int n = 0;
    for (size_t at = text.find("refused"); at != std::string::npos; at = text.find("refused", at + 1))
      ++n;
    return n;
  }
  // A body of the layout's length whose chair fields hold chair 0 (all other words 0).
  static Bytes MinimalBody(const nb::BodyRule& rule) {
    Bytes b = Zeros(rule.minLength);
    for (uint8_t i = 0; i < rule.chairCount; ++i) Put(b, rule.chairs[i].byte, 0);
    return b;
  }
  const std::vector<std::string>& Calls() { return app.view.calls; }

  // The declaration order matters: scoped needs the clock built before it, and the application is
  // destroyed before the clock and the folders. All of them are built before the constructor body
  // sets the date and opens the log.
  fwtest::ScratchFolders folders;
  plat::ManualClock clock;
  plat::ScopedClock scoped{clock};
  NotifyApp app;
};

// ---- F7: bodies that do not hold their layout ----

TEST_F(LandlordNotifyTest, EveryIdRefusesABodyOneByteShortAndTakesOneOfItsFullLength) {
  for (const nb::BodyRule& rule : nb::BodyRules()) {
    SCOPED_TRACE(rule.id);
    // A body with no minimum length cannot be made one byte short.
    if (rule.minLength == 0) continue;
    app.view.calls.clear();
    const int before = RefusalLines();
    // A copy of the whole game-data block, so that a refused body which had changed even one byte
    // of it would show up in the memcmp below.
    const LandlordGameData dataBefore = *app.store.GetGameData();
    Bytes full = MinimalBody(rule);
    Bytes shortBody(full.begin(), full.end() - 1);

    EXPECT_EQ(Send(rule.id, shortBody), CGameNotify::kMalformedBody);
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(std::memcmp(&dataBefore, app.store.GetGameData(), sizeof dataBefore), 0);
    EXPECT_EQ(RefusalLines(), before + 1);

    // Asks just that the layout is accepted. What a handler answers to a body of zeros is left
    // open here, and the log count must not move a second time.
    EXPECT_NE(Send(rule.id, full), CGameNotify::kMalformedBody);
    EXPECT_EQ(RefusalLines(), before + 1);
  }
}

TEST_F(LandlordNotifyTest, AShortGameDataBlockLeavesTheHandAlone) {
  Bytes block = Zeros(nb::kGameDataBytes - 1);
  // The banker field lies inside the short block, so a handler that copied what it got before
  // checking the length would leave 2 in the store instead of 0.
  Put(block, nb::kBankerByte, 2);
  EXPECT_EQ(Send(kPushGameData, block), CGameNotify::kMalformedBody);
  EXPECT_TRUE(Calls().empty());  // no ResetHand
  EXPECT_EQ(app.store.GetBankerChair(), 0);
}

TEST_F(LandlordNotifyTest, ChairFieldsTakeTheTableChairsAndMinusOneOnlyWhereTheLayoutAllows) {
  struct Case {
    uint32_t id;
    size_t byte;
    int32_t chair;
    bool taken;
  };
  // Each row changes one chair field while the rest of the body stays 0, so a refusal can come
  // just from that field. Values of 3 and above are refused in every field listed, and -2 shows
  // that -1 is a special value and not the start of a negative range. Whether -1 passes depends on
  // the field: the landlord field of kPushLandlord takes it, the last-chair field of the same body
  // does not.
  const Case cases[] = {
      {kPushThrow, nb::kThrowChairByte, -1, true},
      {kPushThrow, nb::kThrowChairByte, 3, false},
      {kPushThrow, nb::kThrowNextChairByte, -1, true},
      {kPushThrow, nb::kThrowNextChairByte, -2, false},
      {kPushPass, nb::kPassChairByte, -1, true},
      {kPushPass, nb::kPassNextChairByte, 3, false},
      {kPushBid, nb::kBidChairByte, -1, true},
      {kPushBid, nb::kBidChairByte, 7, false},
      {kPushLandlord, nb::kAuctionLandlordByte, -1, true},
      {kPushLandlord, nb::kAuctionLandlordByte, 3, false},
      {kPushLandlord, nb::kAuctionLastChairByte, -1, false},
      {kPushCallRob, nb::kCallRobChairByte, -1, true},
      {kPushCallRob, nb::kCallRobNextByte, 3, false},
      {kPushCallRobEnd, nb::kAuctionLandlordByte, 1 << 30, false},
      {kPushGameData, nb::kBankerByte, -1, true},
      {kPushGameData, nb::kCurrentChairByte, 3, false},
      {kPushGameData, nb::kLastPlayChairByte, -1, true},
      {kPushGameData, nb::kLastPlayChairByte, 8, false},
      {kPushDeal, nb::kBankerByte, 3, false},
      {kPushReady, nb::kStartedChairByte, -1, false},
      {kPushReady, nb::kStartedChairByte, 2, true},
      {kPushForcedLeave, nb::kLeftChairByte, 3, false},
      {kPushCardViewAnswer, nb::kCardViewAnswerChairByte, -1, false},
      {kPushCardsShown, nb::kShownChairByte, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.id << " byte " << c.byte << " chair " << c.chair);
    const nb::BodyRule* rule = nb::FindBodyRule(c.id);
    ASSERT_NE(rule, nullptr);
    Bytes b = MinimalBody(*rule);
    Put(b, c.byte, c.chair);
    app.view.calls.clear();
    const int before = RefusalLines();
    const auto result = Send(c.id, b);
    // Both sides are booleans, so this fails on a wrong refusal as well as on a wrong acceptance.
    EXPECT_EQ(result == CGameNotify::kMalformedBody, !c.taken);
    EXPECT_EQ(RefusalLines(), before + (c.taken ? 0 : 1));
    if (!c.taken) {
      EXPECT_TRUE(Calls().empty());
    }
  }
}

TEST_F(LandlordNotifyTest, CountsAreBoundedAndTheirEntriesMustBeInTheBody) {
  // Sets the stated count and the number of cards really present independently. throwBody(3, 2)
  // names 12 bytes of cards but holds 8 and is refused; throwBody(2, 5) names 8 and holds 20 and
  // is taken, so surplus bytes are allowed. The upper limit is 20 cards even when all 21 named are
  // there.
  auto throwBody = [](int32_t count, size_t cards) {
    Bytes b = Zeros(nb::kThrowCardsByte + 4 * cards);
    Put(b, nb::kThrowCountByte, count);
    return b;
  };
  auto shownBody = [](int32_t count, size_t cards) {
    Bytes b = Zeros(nb::kShownCardsByte + 4 * cards);
    Put(b, nb::kShownCountByte, count);
    return b;
  };
  // The stated data length is separate from the data, so message(1, 8, Zeros(4)) claims 4 bytes
  // more than the body has. For the trustee message the data is a little-endian chair word: {5, 0,
  // 0, 0} is chair 5 and refused, {2, 0, 0, 0} is chair 2 and taken.
  auto message = [](int32_t inner, int32_t dataLength, Bytes data) {
    Bytes b = Zeros(nb::kMessageDataByte + data.size());
    Put(b, nb::kMessageInnerByte, inner);
    Put(b, nb::kMessageLengthByte, dataLength);
    std::copy(data.begin(), data.end(), b.begin() + nb::kMessageDataByte);
    return b;
  };
  // Two sections with one record are refused, but five with three records are taken, so a count
  // above three does not demand more than three records. A negative count is refused outright.
  auto sections = [](int32_t count, size_t records) {
    Bytes b = Zeros(nb::kSectionsRecordsByte + nb::kSectionRecordBytes * records);
    Put(b, nb::kSectionsCountByte, count);
    return b;
  };
  // A complete cards-shown body used as the data of a table message. The outer lengths agree, so
  // the refusal must come from applying the 20-card limit to the nested body too.
  Bytes shownData = shownBody(21, 21);
  struct Case {
    const char* what;
    uint32_t id;
    Bytes body;
    bool taken;
  };
  const Case cases[] = {
      {"a throw of 20 cards", kPushThrow, throwBody(20, 20), true},
      {"a throw of 21 cards", kPushThrow, throwBody(21, 21), false},
      {"a throw with a negative count", kPushThrow, throwBody(-1, 0), false},
      {"a throw naming more cards than it holds", kPushThrow, throwBody(3, 2), false},
      {"a throw holding more than it names", kPushThrow, throwBody(2, 5), true},
      {"cards shown: 20", kPushCardsShown, shownBody(20, 20), true},
      {"cards shown: 21", kPushCardsShown, shownBody(21, 21), false},
      {"cards shown: short", kPushCardsShown, shownBody(4, 3), false},
      {"message data past the body", kPushGameMessage, message(1, 8, Zeros(4)), false},
      {"message with a negative length", kPushGameMessage, message(1, -4, Zeros(4)), false},
      {"trustee on for chair 5", kPushGameMessage, message(kInnerTrusteeOn, 4, {5, 0, 0, 0}), false},
      {"trustee on for chair 2", kPushGameMessage, message(kInnerTrusteeOn, 4, {2, 0, 0, 0}), true},
      {"player back without a chair", kPushGameMessage, message(kInnerComeBack, 0, {}), false},
      {"an inner message shows 21 cards", kPushGameMessage,
       message(kInnerCardsShown, static_cast<int32_t>(shownData.size()), shownData), false},
      {"another inner id passes as it is", kPushGameMessage, message(kInnerTimeOutHint, 0, {}), true},
      {"two sections, one held", kPushSections, sections(2, 1), false},
      {"five sections, three held", kPushSections, sections(5, 3), true},
      {"a negative section count", kPushSections, sections(-1, 0), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    app.view.calls.clear();
    const auto result = Send(c.id, c.body);
    EXPECT_EQ(result == CGameNotify::kMalformedBody, !c.taken);
    if (!c.taken) {
      EXPECT_TRUE(Calls().empty());
    }
  }
}

// ---- Dispatch: the store first, then the view ----

TEST_F(LandlordNotifyTest, EachIdReachesItsViewOperationWithTheBodyAsItCame) {
  // Expected view calls for a body of the given length, compared as a whole list so that an extra
  // or reordered call fails. Ids whose effect ends elsewhere, such as kPushChat at the side bars
  // or kPushForcedLeave in the frame's box, have tests of their own.
  struct Case {
    uint32_t id;
    size_t length;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {kPushReady, nb::kStartedBytes, {"OnPlayerStarted"}},
      {kPushOffline, nb::kOfflineBytes, {"OnPlayerOffline"}},
      {kPushTableStatus, 0, {"OnTableStatus"}},
      {kPushBid, nb::kBidBytes, {"OnAuction"}},
      {kPushPass, nb::kPassBytes, {"OnPass"}},
      {kPushGameMessage, nb::kMessageDataByte, {"OnTableMessage"}},
      {kPushCardViewRequest, nb::kCardViewAskBytes, {"OnCardViewRequest"}},
      {kPushCardViewAnswer, nb::kCardViewAnswerBytes, {"OnCardViewAnswer"}},
      {kPushCardsShown, nb::kShownCardsByte, {"OnCardsShown"}},
      {kPushWelfareBroadcast, nb::kWelfareBroadcastBytes, {"OnWelfareBroadcast"}},
      {kPushSectionResult, nb::kSectionResultBytes, {"OnDepositSectionResult"}},
      {kPushSectionUpdate, nb::kSectionUpdateBytes, {"OnDepositSectionUpdate"}},
      {kPushNoMatchFound, 0, {"OnNoMatchFound"}},
      {kPushCallRob, nb::kCallRobBytes, {"OnRobAuction"}},
      {kPushDeal, nb::kHandStartBytes, {"OnGameStart"}},
      {kPushGameData, nb::kGameDataBytes, {"ResetHand", "OnMatchWaitPhase2"}},
      {kPushResult, nb::kHandResultBytes, {"UpdateTableData", "OnGameResult"}},
      {kPushLandlord, nb::kAuctionEndBytes, {"OnAuctionFinished"}},
      {kPushCallRobEnd, nb::kCallRobEndBytes, {"OnRobAuctionFinished"}},
      {kPushThrow, nb::kThrowCardsByte, {"OnCardsThrown"}},
      {kPushSections, nb::kSectionsRecordsByte, {"OnDepositSections"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    app.view.calls.clear();
    Bytes b = Zeros(c.length);
    // A mark in word 0 that every body operation must pass on (chairs stay valid at 0).
    if (c.length >= 4 && c.id != kPushLandlord && c.id != kPushCallRobEnd) Put(b, 0, 77);
    EXPECT_EQ(Send(c.id, b), CGameNotify::kHandled);
    EXPECT_EQ(Calls(), c.calls);
    // Calls made without a body leave lastBody empty and have nothing to compare. In the two
    // auction ends word 0 is the landlord's chair, which must remain a table chair, so no mark was
    // placed there.
    if (!app.view.lastBody.empty() && c.length >= 4 && c.id != kPushLandlord &&
        c.id != kPushCallRobEnd) {
      EXPECT_EQ(WordOf(app.view.lastBody.data(), 0), 77);
      // A throw is handed over as a record of fixed size, however few cards came in; the other
      // bodies keep the length they arrived with.
      EXPECT_EQ(app.view.lastLength, c.id == kPushThrow ? nb::kThrownRecordBytes : c.length);
    }
  }
}

TEST_F(LandlordNotifyTest, ReadyAndHandStartWriteTheStoreBeforeTheViewIsCalled) {
  Bytes ready = Zeros(nb::kStartedBytes);
  Put(ready, nb::kStartedChairByte, 2);
  Send(kPushReady, ready);
  // Also sets up the second half: chair 2 has to be marked as started here for its return to 0
  // after the hand start to mean anything.
  EXPECT_EQ(app.store.IsPlayerStarted(2), 1);
  EXPECT_EQ(app.view.chairArg, 2);

  Bytes deal = Zeros(nb::kHandStartBytes);
  Put(deal, nb::kBankerByte, 1);
  EXPECT_EQ(app.GetBusyFlag(), 0);
  Send(kPushDeal, deal);
  EXPECT_EQ(app.GetBusyFlag(), 1);
  EXPECT_EQ(app.store.IsPlayerStarted(2), 0);
  EXPECT_EQ(app.view.bankerAtCall, 1);  // the view saw the new head
}

TEST_F(LandlordNotifyTest, GameDataReplacesTheStoresBlockBetweenTheResetAndTheRebuild) {
  Bytes block = Zeros(nb::kGameDataBytes);
  Put(block, nb::kBankerByte, 2);
  Put(block, nb::kGameDataBytes - 4, 1234);  // the block's last word
  // Starts from another banker, so the 2 seen by the view can have come just from the new block.
  // bankerAtCall belongs to the last call, OnMatchWaitPhase2, which places the copy before the
  // rebuild.
  app.store.SetBankerChair(1);
  Send(kPushGameData, block);
  ASSERT_EQ(Calls(), (std::vector<std::string>{"ResetHand", "OnMatchWaitPhase2"}));
  EXPECT_EQ(app.view.bankerAtCall, 2);
  // Compares the full block, including the 1234 in its last word, so a copy that stopped early
  // would fail.
  EXPECT_EQ(std::memcmp(app.store.GetGameData(), block.data(), block.size()), 0);
}

TEST_F(LandlordNotifyTest, BothAuctionEndsFillTheGameDataBeforeTheViewRuns) {
  for (uint32_t id : {kPushLandlord, kPushCallRobEnd}) {
    SCOPED_TRACE(id);
    // Both ids run on the same store, so without this reset the second could pass on the values
    // the first one left.
    app.store.ResetGameData();
    // The status goes from 0x11 to 0x101: 0x10 is cleared, 0x100 is added and 0x1 survives.
    // Starting with both low bits set shows that the handler changes single bits and does not
    // overwrite the word.
    app.store.SetTableStatus(0x10 | 0x1);
    Bytes b = Zeros(nb::FindBodyRule(id)->minLength);
    Put(b, 0, 2);    // landlord
    Put(b, 4, 3);    // points or multiple
    Put(b, 8, 52);   // bottom cards
    Put(b, 12, 53);
    Put(b, 16, 7);
    app.view.calls.clear();
    EXPECT_EQ(Send(id, b), CGameNotify::kHandled);
    EXPECT_EQ(app.store.GetTableStatus(), 0x101);
    EXPECT_EQ(app.store.GetBankerChair(), 2);
    EXPECT_EQ(app.store.GetCurrentChair(), 2);
    EXPECT_EQ(app.store.GetBidPoints(), 3);
    const GameHeader& h = app.store.GetGameData()->header;
    EXPECT_EQ(h.bottom[0], 52);
    EXPECT_EQ(h.bottom[1], 53);
    EXPECT_EQ(h.bottom[2], 7);
    EXPECT_EQ(app.view.statusAtCall, 0x101);
    EXPECT_EQ(app.view.bankerAtCall, 2);
  }
}

TEST_F(LandlordNotifyTest, ThrownCardsReachTheViewWithTheMissingCardPlacesEmpty) {
  Bytes b = Zeros(nb::kThrowCardsByte + 4 * 3);
  Put(b, nb::kThrowChairByte, 2);
  Put(b, nb::kThrowCountByte, 3);
  for (int i = 0; i < 3; ++i) Put(b, nb::kThrowCardsByte + 4 * i, 40 + i);
  ASSERT_EQ(Send(kPushThrow, b), CGameNotify::kHandled);
  const std::vector<uint8_t>& r = app.view.lastBody;
  // Must stop the test on a mismatch, because WordOf below reads up to place 63 without a bounds
  // check.
  ASSERT_EQ(r.size(), nb::kThrownRecordBytes);
  EXPECT_EQ(WordOf(r.data(), nb::kThrowChairByte), 2);
  EXPECT_EQ(WordOf(r.data(), nb::kThrowCountByte), 3);
  // The body held three cards, so places 0 to 2 carry 40, 41 and 42, and places 3 to 63 must read
  // -1 and not zero or leftover bytes.
  for (int place = 0; place < 64; ++place)
    EXPECT_EQ(WordOf(r.data(), nb::kThrowCardsByte + 4 * place), place < 3 ? 40 + place : -1)
        << "place " << place;
}

TEST_F(LandlordNotifyTest, HandResultEndsInTheStandoffOrInTheTableUpdateAndTheResult) {
  Bytes result = Zeros(nb::kHandResultBytes);
  Put(result, 0, 99);
  Put(result, nb::kStandoffByte, 1);
  // A non-zero status is needed to see that a standoff clears it to 0.
  app.store.SetTableStatus(0x111);
  Send(kPushResult, result);
  EXPECT_EQ(Calls(), std::vector<std::string>{"OnStandoff"});
  EXPECT_EQ(app.store.GetTableStatus(), 0);
  // Word 0 carries a mark to show that the result is stored on the standoff path too, although
  // neither UpdateTableData nor OnGameResult is called there.
  EXPECT_EQ(WordOf(app.store.GetHandResult(), 0), 99);

  app.view.calls.clear();
  // The same body with this one word at 0 takes the other path, so the choice hangs on that word
  // alone.
  Put(result, nb::kStandoffByte, 0);
  Send(kPushResult, result);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"UpdateTableData", "OnGameResult"}));
  EXPECT_EQ(app.tableDataLength, nb::kHandResultBytes);
}

TEST_F(LandlordNotifyTest, TheSpacerChatLineIsDroppedAndAnyOtherLineShown) {
  const std::string spacer = "<c=8421440>\r\n";
  struct Case {
    std::string text;
    bool terminated;
    bool shown;
  };
  // The whole line has to match for it to be dropped: one more character, a missing final line
  // feed or another colour number is enough for it to be shown. A dropped line still counts as
  // handled, so the difference shows just in the codes the side bars got.
  const Case cases[] = {
      {spacer, true, false},
      {spacer, false, false},  // the body ends right after the line
      {spacer + "x", true, true},
      {spacer.substr(0, spacer.size() - 1), true, true},
      {"<c=255>\r\n", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Bytes b = Zeros(nb::kChatTextByte);
    b.insert(b.end(), c.text.begin(), c.text.end());
    if (c.terminated) b.push_back(0);
    app.bars.codes.clear();
    EXPECT_EQ(Send(kPushChat, b), CGameNotify::kHandled);
    EXPECT_EQ(app.bars.codes.size(), c.shown ? 1u : 0u);
    if (c.shown && !app.bars.codes.empty()) {
      EXPECT_EQ(app.bars.codes[0], kCmdChatMessage);
    }
  }
}

TEST_F(LandlordNotifyTest, CardViewRequestsAreShownOnlyWhenNeitherTheUserNorTheAskerBlocksThem) {
  // The request names its asker by user id in word 0, so user 500 must have a record for the
  // handler to find the asker's own block.
  app.Seat(500, -1, "旁观者", 0);
  Bytes ask = Zeros(nb::kCardViewAskBytes);
  Put(ask, 0, 500);

  app.Settings().rejectKanPaiAsk = 1;
  Send(kPushCardViewRequest, ask);
  EXPECT_TRUE(Calls().empty());

  app.Settings().rejectKanPaiAsk = 0;
  // The user's setting is off again, so word 41 in the asker's record has to stop the request by
  // itself.
  app.LookerRecord(0).SetWord41(1);
  Send(kPushCardViewRequest, ask);
  EXPECT_TRUE(Calls().empty());

  app.LookerRecord(0).SetWord41(0);
  Send(kPushCardViewRequest, ask);
  EXPECT_EQ(Calls(), std::vector<std::string>{"OnCardViewRequest"});
}

TEST_F(LandlordNotifyTest, TableStatusWaitsWhileTheApplicationIsBusy) {
  app.SetBusy();
  EXPECT_EQ(Send(kPushTableStatus, {}), CGameNotify::kHandled);
  EXPECT_TRUE(Calls().empty());
  app.ClearBusy();
  Send(kPushTableStatus, {});
  // The list holds one entry after two sends, so the notice that came while busy was not delivered
  // when the flag was cleared; it took a new notice to reach the view.
  EXPECT_EQ(Calls(), std::vector<std::string>{"OnTableStatus"});
}

TEST_F(LandlordNotifyTest, APlayerWhoLeftEndsTheGameWithABoxNamingThemSafely) {
  struct Case {
    const char* name;
    int32_t forced;
    int32_t score;
    int32_t silver;
    std::string text;
  };
  // A forced exit adds the losses without their sign, silver first: a score of -5 and silver of
  // -300 read as 300 and 5. INT32_MIN has the magnitude 2147483648, which does not fit in int32_t,
  // so the handler cannot simply negate the 32-bit value. An ordinary leave names no amounts.
  const Case cases[] = {
      {"对手", 1, -5, -300, "对手 已经强行退出，游戏结束。(扣除300两,5分)"},
      {"对手", 0, 0, 0, "对手 已经离开，游戏结束。"},
      // Another player's name cannot open a font tag in the box.
      {"a<c=255>b", 0, 0, 0, "a＜c=255>b 已经离开，游戏结束。"},
      // The most negative change still reads as what was taken.
      {"对手", 1, INT32_MIN, INT32_MIN, "对手 已经强行退出，游戏结束。(扣除2147483648两,2147483648分)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    app.Seat(700, 2, c.name);
    // The case before left this flag at 1, so it is cleared to make the check after the send
    // meaningful.
    app.SetPlayerLeftFlag(0);
    Bytes b = Zeros(nb::kLeftBytes);
    Put(b, nb::kLeftChairByte, 2);
    Put(b, nb::kLeftForcedByte, c.forced);
    Put(b, nb::kLeftScoreChangeByte, c.score);
    Put(b, nb::kLeftSilverChangeByte, c.silver);
    const int boxes = app.frame.quitBoxes;
    EXPECT_EQ(Send(kPushForcedLeave, b), CGameNotify::kHandled);
    EXPECT_EQ(app.GetPlayerLeftFlag(), 1);
    EXPECT_EQ(app.frame.quitBoxes, boxes + 1);
    // Compares bytes, so this source file must be stored in the same encoding as the text the
    // handler builds.
    EXPECT_EQ(app.frame.quitText, c.text);
    EXPECT_EQ(app.frame.quitFace, "qjf抱歉");
    EXPECT_EQ(app.frame.seconds, 10);
    EXPECT_EQ(app.frame.flags, 0x30);
  }
}

TEST_F(LandlordNotifyTest, TheChargeAddressAndTheSectionsGoWhereTheyBelong) {
  const std::string url = "http://pay.qdzv.local/charge";
  Bytes b(url.begin(), url.end());  // no terminator: the address ends with the body
  Send(kPushChargeUrl, b);
  EXPECT_EQ(app.GetChargeUrl(), url);

  Bytes sections = Zeros(nb::kSectionsRecordsByte + nb::kSectionRecordBytes);
  Put(sections, nb::kSectionsCountByte, 1);
  // The word at byte 4 of the first record must come back from GetSection(1), so sections are
  // numbered from 1 and not from 0.
  Put(sections, nb::kSectionsRecordsByte + 4, 5000);
  Send(kPushSections, sections);
  EXPECT_EQ(app.store.GetSectionCount(), 1);
  EXPECT_EQ(app.store.GetSection(1)[CLandlordGameInfo::kSectionMinSilver], 5000);
  EXPECT_EQ(Calls(), std::vector<std::string>{"OnDepositSections"});
}

TEST_F(LandlordNotifyTest, TheLastDispatchKeepsTheInnerIdOfATableMessage) {
  Bytes msg = Zeros(nb::kMessageDataByte);
  Put(msg, nb::kMessageInnerByte, kInnerTrusteeOn + 100);
  const auto result = Send(kPushGameMessage, msg);
  // Send stops at Dispatch, so the step that stores the last id, inner id and length is called by
  // hand.
  app.notify.AfterDispatch(kPushGameMessage, msg.data(), static_cast<uint32_t>(msg.size()));
  EXPECT_EQ(result, CGameNotify::kHandled);
  EXPECT_EQ(app.notify.GetLastId(), kPushGameMessage);
  EXPECT_EQ(app.notify.GetLastInnerId(), static_cast<uint32_t>(kInnerTrusteeOn + 100));
  EXPECT_EQ(app.notify.GetLastLength(), nb::kMessageDataByte);
  EXPECT_EQ(app.GetConnect()->GetLastDispatch().innerId, static_cast<uint32_t>(kInnerTrusteeOn + 100));

  Bytes other = Zeros(nb::kPassBytes);
  // Puts an inner id's value into a pass body, where it must not be taken for one. The inner id
  // has to fall back to 0 both here and in the connection's copy, so the one from the message
  // before does not linger.
  Put(other, 8, kInnerTrusteeOn);
  app.notify.AfterDispatch(kPushPass, other.data(), static_cast<uint32_t>(other.size()));
  EXPECT_EQ(app.notify.GetLastInnerId(), 0u);
  EXPECT_EQ(app.GetConnect()->GetLastDispatch().innerId, 0u);
}

TEST_F(LandlordNotifyTest, OnlyACardGameThatRecordsFeedsTheRecorderAndNeverInReplay) {
  Bytes values = Zeros(20);
  Bytes pass = Zeros(nb::kPassBytes);
  Bytes deal = Zeros(nb::kHandStartBytes);
  // One id for each layer of the dispatcher, from the framework up to the landlord game, so the
  // recorded list shows which layers feed the recorder.
  auto sendAll = [&] {
    Send(kPushPlayerValues, values);  // the framework's
    Send(kPushPass, pass);            // the card table's
    Send(kPushDeal, deal);            // the landlord game's own
  };
  // The landlord game records nothing, in play and in replay alike.
  for (int replay : {0, 1}) {
    app.SetReplayMode(replay);
    sendAll();
    EXPECT_TRUE(app.view.recorded.empty());
  }
  // With the switch on, every id that reaches the card-table layer is fed, outside a replay.
  app.recording = 1;
  app.SetReplayMode(1);
  sendAll();
  EXPECT_TRUE(app.view.recorded.empty());
  app.SetReplayMode(0);
  sendAll();
  // kPushDeal is absent because the landlord game handles it itself and it does not reach the
  // card-table layer. The list was still empty before this round, so the two ids come from this
  // one.
  EXPECT_EQ(app.view.recorded, (std::vector<uint32_t>{kPushPlayerValues, kPushPass}));
  // A refused body is not fed.
  Send(kPushPass, Zeros(nb::kPassBytes - 1));
  EXPECT_EQ(app.view.recorded.size(), 2u);
}

TEST_F(LandlordNotifyTest, WithoutAViewTheStoreStillTakesItsPart) {
  app.withView = false;
  Bytes b = Zeros(nb::kAuctionEndBytes);
  Put(b, 0, 1);
  EXPECT_EQ(Send(kPushLandlord, b), CGameNotify::kHandled);
  // The banker is written although there is no view to call, so the store update must not sit
  // behind the handler's check for a view.
  EXPECT_EQ(app.store.GetBankerChair(), 1);
  EXPECT_EQ(Send(kPushThrow, Zeros(nb::kThrowCardsByte)), CGameNotify::kHandled);
}

}  // namespace
