// The side-bar container: the stack's heights and places in ordinary, random-table and match
// rooms, fitted or not; the input line's buttons and box; the command table; the chat lines;
// the chat traffic with its pace and cuts; the face and quick-phrase paths; the screenshot.
#include "panels/system_bar.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/event_codes.h"
#include "engine/core/window_helpers.h"
#include "engine/objects/button.h"
#include "engine/objects/edit_box.h"
#include "engine/objects/list_box.h"
#include "engine/objects/text_entity.h"
#include "panels/match_list_bar.h"
#include "panels/system_bar_commands.h"
#include "platform/fs.h"
#include "tests/panels/system_bar_fixture.h"

namespace {

using namespace bartest;

// A notification body of words, then a text at a given offset.
struct Body {
  // A fresh body is all zeros, so a field a test doesn't set reads as 0 and a text shorter than
  // its room is followed by the zero bytes that end it.
  std::vector<uint8_t> bytes;
  explicit Body(size_t size) : bytes(size, 0) {}
  // Writes v low byte first, so W(0, 7) stores 07 00 00 00. There is no range check: offset + 4
  // must stay within the size given to the constructor. Returning the body lets calls be chained.
  Body& W(size_t offset, int32_t v) {
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
    return *this;
  }
  // Copies at most the bytes left after the offset and adds no terminator, so a text that fills
  // the body to its end has no closing zero. The offset must not exceed the body's size, or the
  // subtraction wraps.
  Body& T(size_t offset, const std::string& s) {
    std::memcpy(bytes.data() + offset, s.data(), std::min(s.size(), bytes.size() - offset));
    return *this;
  }
  // The address points into the vector, so the body has to live until the Send that carries it has
  // returned.
  uintptr_t data() const { return reinterpret_cast<uintptr_t>(bytes.data()); }
  uintptr_t size() const { return bytes.size(); }
};

class SystemBarTest : public SystemBarEngine {};

// With 700 of height the chat box gets what the other bars leave: 287 with four user rows, 311
// with three, 335 with two, and 440 in a match, where 200 replaces the upper bars and the user
// list.
TEST_F(SystemBarTest, StackHeightsAndPlaces) {
  // Advert 28 + 4 x 26 + 22 + 30 + 1 = 185; user list 40 + 30 + rows x 24; input 60.
  struct Case {
    const char* what;
    bool fitted;
    bool randomTable;
    bool match;
    int chatHeight;
  } cases[] = {
      {"fitted", true, false, false, 700 - 185 - (70 + 4 * 24) - 60 - 2},
      {"not fitted", false, false, false, 700 - 185 - (70 + 3 * 24) - 60 - 2},
      {"random table", true, true, false, 700 - 185 - (70 + 2 * 24) - 60 - 2},
      {"match", true, false, true, 700 - 200 - 60},
  };
  for (const Case& c : cases) {
    app_.match = c.match ? 1 : 0;
    // Written in each case, including the zero, so the random-table flag of one case doesn't carry
    // into the next.
    app_.Room().SetU32(292, c.randomTable ? uint32_t{kRoomConfigRandomTable} : 0u);
    auto* bar = objects_->Add(std::make_unique<TestSystemBar>());
    // The fit has to be set before SetLayoutRect, because the heights checked below are the ones
    // that layout produced.
    bar->fitted = c.fitted;
    frame_.root = bar;
    Rect r{10, 0, 310, 700};
    bar->SetLayoutRect(&r);
    EXPECT_EQ(bar->GetChatBoxHeight(), c.chatHeight) << c.what;
    CChatBox* chat = bar->GetChatBox();
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->GetHeight(), c.chatHeight) << c.what;
    EXPECT_EQ(chat->GetWidth(), 300) << c.what;
    EXPECT_NEAR(chat->GetBottom(), 700 - 60, 0.5) << c.what;  // right on the input bar
    // GetX and GetY give the centre: the left edge 10 plus half of the 300 width makes 160. The
    // input bar's 700 - 30 below is likewise the middle of its 60 pixels.
    EXPECT_EQ(chat->GetX(), 10 + 150) << c.what;
    CInputBar* input = bar->GetInputBar();
    ASSERT_TRUE(input);
    EXPECT_EQ(input->GetY(), 700 - 30) << c.what;
    EXPECT_EQ(input->GetWidth(), 301) << c.what;
    // The background behind the upper bars exists outside matches only.
    EXPECT_EQ(bar->GetBackgroundCanvas() != nullptr, !c.match) << c.what;
    // Each case removes its container before the next one is added, so two bars don't stand side
    // by side. Until the next pass sets it again, frame_.root still holds the removed bar's
    // address and must not be used.
    objects_->OnMessage(kMsgRemoveObject, bar->GetId(), 0);
  }
}

// The activity bar (a stand-in under its name): its height by the number of activities and the
// frame's fit, its place under the user list, and the chat box giving way to it.
TEST_F(SystemBarTest, ActivityBarHeights) {
  // When fitted, the height follows the number of activities, 102 for six and 52 for five. When
  // not fitted it stays 100 for both.
  struct Case {
    int activities;
    bool fitted;
    int height;
  } cases[] = {{6, true, 102}, {6, false, 100}, {5, true, 52}, {5, false, 100}};
  // Made once and before any container, so each new bar meets the same object and the checks below
  // read the place that the latest layout gave it.
  auto* activity = objects_->Add(std::make_unique<Entity>());
  activity->SetName("ActivityBar");
  for (const Case& c : cases) {
    // Cleared first because the map lives in the application and outlasts the case: without this
    // the five-activity cases would still hold the sixth entry.
    app_.ActiveConfig().clear();
    for (int i = 0; i < c.activities; ++i) app_.ActiveConfig()[i] = ActiveConfigEntry{i, i, "a"};
    auto* bar = objects_->Add(std::make_unique<TestSystemBar>());
    bar->fitted = c.fitted;
    frame_.root = bar;
    Rect r{0, 0, 300, 900};
    bar->SetLayoutRect(&r);
    const int userList = 40 + 30 + (c.fitted ? 4 : 3) * 24;
    EXPECT_EQ(bar->GetActivityBarHeight(), c.height) << c.activities << c.fitted;
    // For six activities, fitted, this is 900 - 185 - 166 - 60 - 102 - 2 = 385. The activity bar's
    // height comes straight out of the chat box.
    EXPECT_EQ(bar->GetChatBoxHeight(), 900 - 185 - userList - 60 - c.height - 2);
    EXPECT_EQ(activity->GetHeight(), c.height);
    // The bar starts one pixel below the user list and Y is its centre: 185 + 166 + 1 + 51 = 403
    // in the first case.
    EXPECT_EQ(activity->GetY(), 185 + userList + 1 + c.height / 2);
    EXPECT_TRUE(activity->IsVisible());
    objects_->OnMessage(kMsgRemoveObject, bar->GetId(), 0);
  }
}

TEST_F(SystemBarTest, AWindowTooSmallForTheChatHidesItAndGrowingShowsIt) {
  // With four user rows the sum is 400 - 185 - 166 - 60 - 2 = -13. A height of zero or less is a
  // legal result of the calculation and means that the box is hidden.
  TestSystemBar* bar = MakeBar({0, 0, 300, 400});
  EXPECT_LE(bar->GetChatBoxHeight(), 0);
  EXPECT_FALSE(bar->GetChatBox()->IsVisible());
  Rect r{0, 0, 300, 700};
  // The same bar is laid out again instead of a new one being made, so this checks that the layout
  // also undoes the hiding.
  bar->SetLayoutRect(&r);
  EXPECT_TRUE(bar->GetChatBox()->IsVisible());
  EXPECT_GT(bar->GetChatBox()->GetHeight(), 0);
}

TEST_F(SystemBarTest, InputLineButtonsAndBox) {
  // Called before MakeBar because the side buttons are chosen when the bar is built. This room is
  // what brings the fifth button, which the next test shows to be absent elsewhere.
  MakeSafeBoxRoom();
  TestSystemBar* bar = MakeBar({0, 0, 250, 700});
  CInputBar* input = bar->GetInputBar();
  // 251 wide (the bar is one wider than the container), 60 high, left edge 0 - 0.5.
  const double left = input->GetLeft();
  const double top = input->GetTop();
  for (int i = 0; i < 5; ++i) {
    Button* b = input->GetSideButton(i);
    ASSERT_TRUE(b) << i;
    // Button centres are 34 apart and begin 20 from the left edge, so the fifth sits at left +
    // 156. All of them share one row, 18 below the top.
    EXPECT_EQ(b->GetX(), left + 20 + 34 * i) << i;
    EXPECT_EQ(b->GetY(), top + 6 + 12) << i;
  }
  // An index past the last button gives null, which is how callers can find the number of buttons.
  EXPECT_EQ(input->GetSideButton(5), nullptr);
  EXPECT_EQ(std::string(input->GetSideButton(0)->GetName()), "系统栏表情按钮");
  EXPECT_EQ(std::string(input->GetSideButton(4)->GetName()), "系统栏划银按钮");
  TextEntity* box = input->GetInputBox();
  // The box gives up 60 and 28 of the bar's 251 pixels and is 163 wide.
  EXPECT_EQ(box->GetWidth(), 251 - 60 - 28);
  EXPECT_EQ(box->GetLeft(), left + 10);
  EXPECT_EQ(box->GetTop(), top + 32);
  EXPECT_EQ(input->QuickPhrases().size(), 10u);
  EXPECT_EQ(input->QuickPhrases()[0], "快点吧，我等到花儿也谢了!");

}

TEST_F(SystemBarTest, OutsideSafeBoxRoomsFourButtonsAndNoTwentyFirst) {
  TestSystemBar* other = MakeBar({0, 0, 250, 700});
  CInputBar* otherInput = other->GetInputBar();
  ASSERT_TRUE(otherInput);
  // Index 3 is the last button here, so the free places begin at index 4, where the filling loop
  // below starts.
  EXPECT_NE(otherInput->GetSideButton(3), nullptr);
  EXPECT_EQ(otherInput->GetSideButton(4), nullptr);
  // A 21st side button is refused.
  auto button = [&] { return objects_->Add(std::make_unique<Button>()); };
  // AddSideButton returns 1 while a place is free. The loop fills the remaining ones up to
  // kSideButtonPlaces, and the call after it must return 0.
  for (int i = 4; i < CInputBar::kSideButtonPlaces; ++i) EXPECT_EQ(otherInput->AddSideButton(button()), 1);
  EXPECT_EQ(otherInput->AddSideButton(button()), 0);
}

TEST_F(SystemBarTest, CommandTable) {
  TestSystemBar* bar = MakeBar();
  // Standalone play is exempt from the pace between chat lines, so the sending case doesn't depend
  // on how the clock stands.
  app_.SetStandalone(1);
  CChatBox* chat = bar->GetChatBox();
  struct Case {
    const char* what;
    std::function<void()> run;
    std::function<void()> check;
  };
  // The cases share one bar and run in this order, and some lean on the one before: the first
  // clear has something to remove only because the append case left "ab" in the box. Keep the
  // order when adding a case.
  const std::vector<Case> cases = {
      {"80000057 appends", [&] { Send(bar, kCmdAppendChatText, reinterpret_cast<uintptr_t>("ab")); },
       [&] { EXPECT_EQ(ChatText(bar), "ab"); }},
      {"19840395 clears", [&] { Send(bar, kEventSideBarClearChat); },
       [&] { EXPECT_EQ(ChatText(bar), ""); }},
      {"80000083 clears",
       [&] {
         // Puts a line in first, since the box is already empty after the previous case and
         // clearing it would prove nothing.
         chat->Append("x");
         Send(bar, kCmdClearChat);
       },
       [&] { EXPECT_EQ(ChatText(bar), ""); }},
      {"80000076 sends and frees", [&] { Send(bar, kCmdInputSubmitted, HeapText("hi")); },
       [&] { EXPECT_EQ(app_.connect.sent, std::vector<std::string>{"hi"}); }},
      {"80000060 frees the advert text", [&] { Send(bar, kCmdAdvertText, HeapText("ad")); },
       [] {}},
      {"80000072 shows a notice with links",
       [&] {
         // Emptied so that the last item is sure to come from the notice. Its size of 100 must
         // survive, whereas a player's text is held to a smaller limit.
         chat->Clear();
         Send(bar, kCmdNoticeText, reinterpret_cast<uintptr_t>("<size=100>N"));
       },
       [&] { EXPECT_EQ(chat->GetScrollBox()->Model().LastItem()->height, 100); }},
      {"19840396 opens the face picker", [&] { Send(bar, kEventSideBarFaces); },
       [&] { EXPECT_TRUE(chat->GetFacePicker()); }},
      {"19840398 sends the advice page to the hall", [&] { Send(bar, kEventSideBarComplaint); },
       [&] {
         // The whole vector is compared, so a second request for the page would fail here too.
         EXPECT_EQ(bar->hallUrls,
                   std::vector<std::string>{"http://service.qdzv.local/advice.aspx?gameid=5|1"});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each check runs straight after its own command, before a later case can change the chat text
    // it looks at.
    c.run();
    c.check();
  }
  // Unknown codes, the unused button code and codes of bars that are missing: swallowed.
  const std::string before = ChatText(bar);
  // The result must be 1 even when no bar is there to take the command, and the chat text must
  // come out unchanged.
  for (uint32_t code : {kEventSideBarNothing, 12345u, 80000019u, 80000022u, 80000030u,
                        80000062u, 80000025u})
    EXPECT_EQ(Send(bar, code), 1) << code;
  EXPECT_EQ(ChatText(bar), before);
}

// In a match the container hands the match list its commands: the sorted ranking rebuilds the
// rows, the match's begin and end start and stop its clock, the countdown shows the sign-up
// count.
TEST_F(SystemBarTest, MatchCommandsReachTheMatchList) {
  // Set before MakeBar, because the container decides while it is being built whether to create
  // the match list.
  app_.match = 1;
  AddImage("MatchListBlock", 50, 24,
           {0xFF101010, 0xFF202020, 0xFF303030, 0xFF404040, 0xFF505050});
  TestSystemBar* bar = MakeBar();
  auto* list = dynamic_cast<CMatchListBar*>(bar->FindObjectByName(CMatchListBar::kName));
  ASSERT_NE(list, nullptr);
  // The ranking is written straight into the application's own block, a header followed by entries
  // of 64 bytes. The command sent later carries no data, so the rows can come only from here.
  uint8_t* block = app_.MatchRanking();
  const int32_t header[] = {0, 2, 0, 2, 0, 0};
  std::memcpy(block, header, sizeof header);
  for (int i = 0; i < 2; ++i) {
    // Entry i starts 64 * i bytes after the header, with four words at its front and the name at
    // byte 32. That leaves 32 bytes for the name with its closing zero.
    uint8_t* e = block + GameApp::kRankingHeaderSize + 64 * i;
    const int32_t words[] = {i == 0 ? 42 : 43, 10 - i, 0, i + 1};
    std::memcpy(e, words, sizeof words);
    std::strcpy(reinterpret_cast<char*>(e + 32), i == 0 ? "自己" : "对手");
  }
  // Counts the list's items whose code is the id of a CMatchListBlock. Items of other kinds in the
  // same text model are passed over, so the result is rows and not items.
  auto rows = [&] {
    size_t n = 0;
    for (RichTextItem* it = list->GetList()->Model().FirstItem(); it; it = it->next)
      n += dynamic_cast<CMatchListBlock*>(list->GetList()->FindObjectById(it->code)) != nullptr;
    return n;
  };
  // Still zero although the ranking is already filled in: it is the command that builds the rows,
  // not the data.
  ASSERT_EQ(rows(), 0u);
  EXPECT_EQ(Send(bar, kCmdMatchRankingSorted), 1);
  EXPECT_EQ(rows(), 2u);
  Send(bar, kCmdSignUpCount, 37);
  // The spaces are part of the search, so a longer number such as 137 can't pass for 37.
  EXPECT_NE(list->GetProgressText().find(" 37 "), std::string::npos) << list->GetProgressText();
  Send(bar, kCmdMatchListStartClock);
  EXPECT_TRUE(list->IsClockRunning());
  Send(bar, kCmdMatchListStopClock);
  EXPECT_FALSE(list->IsClockRunning());
}

// A left click sends the face only when the edit line is empty. Otherwise it does what a right
// click does and adds the face to the text, so a half-written line is neither lost nor sent.
TEST_F(SystemBarTest, FacesSendOrInsert) {
  TestSystemBar* bar = MakeBar();
  CInputBar* input = bar->GetInputBar();
  const auto face = reinterpret_cast<uintptr_t>("#打牌");
  Send(bar, kCmdFaceRightClick, face);  // inserts only
  EXPECT_TRUE(app_.connect.sent.empty());
  EXPECT_EQ(input->GetEditLine()->GetText(), "#打牌");
  Send(bar, kCmdFaceLeftClick, face);  // the line holds text: inserted too
  EXPECT_TRUE(app_.connect.sent.empty());
  EXPECT_EQ(input->GetEditLine()->GetText(), "#打牌#打牌");
  // Without this the line would still hold two faces, and the next left click would insert a third
  // instead of sending.
  input->ClearInput();
  Send(bar, kCmdFaceLeftClick, face);  // an empty line: sent at once
  EXPECT_EQ(app_.connect.sent, std::vector<std::string>{"#打牌"});
}

// Three ways to send end in the same chat request: the send button, Enter in the edit line and a
// phrase picked from the list.
TEST_F(SystemBarTest, SendButtonEnterAndQuickPhrasesSend) {
  TestSystemBar* bar = MakeBar();
  CInputBar* input = bar->GetInputBar();
  input->InsertInputText("one");
  Send(bar, kCmdSendButton);  // the send button: the bar submits, the line comes back as 76
  EXPECT_EQ(app_.connect.sent, std::vector<std::string>{"one"});
  EXPECT_EQ(input->GetInputLength(), 0);
  // 2000 ms is the shortest gap the pace accepts. Without the wait the second line would be
  // dropped, and the same goes for the phrase further down.
  clock_.Advance(2000);
  input->InsertInputText("two");
  input->GetEditLine()->OnEnter();  // Enter in the edit line
  EXPECT_EQ(app_.connect.sent, (std::vector<std::string>{"one", "two"}));

  clock_.Advance(2000);
  Send(bar, kCmdQuickPhraseButton);
  ListBox* list = input->GetQuickPhraseList();
  ASSERT_TRUE(list);
  EXPECT_TRUE(list->IsVisible());
  // The list opens upwards from its button, with right edges in line and its bottom on the
  // button's top.
  EXPECT_EQ(list->GetRight(), input->GetQuickPhraseButton()->GetRight());
  EXPECT_EQ(list->GetBottom(), input->GetQuickPhraseButton()->GetTop());
  // The command carries the phrase's text first and the list it was picked from second. Choosing a
  // phrase sends it at once and hides the list.
  Send(bar, kCmdQuickPhraseChosen, reinterpret_cast<uintptr_t>(input->QuickPhrases()[3].c_str()),
       reinterpret_cast<uintptr_t>(list));
  EXPECT_EQ(app_.connect.sent.back(), "晕，打错牌啦!");
  EXPECT_FALSE(list->IsVisible());
}

TEST_F(SystemBarTest, ChatPaceAndCuts) {
  TestSystemBar* bar = MakeBar();
  struct Case {
    const char* what;
    uint32_t status;
    int standalone;
    uint64_t gapMs;
    bool second;
  } cases[] = {
      {"1999 ms", 0, 0, 1999, false},
      {"2000 ms", 0, 0, 2000, true},
      {"bit 0x1000", kUserStatusFlag1000, 0, 10, true},
      {"standalone", 0, 1, 10, true},
  };
  for (const Case& c : cases) {
    app_.ChairRecord(1).SetStatus(c.status);
    app_.SetStandalone(c.standalone);
    // 5000 ms lets the pace of the previous case run out, so "a" goes through each time and only
    // the gap before "b" decides the count.
    clock_.Advance(5000);
    app_.connect.sent.clear();
    bar->SendChat("a");
    // The limit is inclusive: after 1999 ms "b" is dropped, after 2000 ms it goes out. With the
    // status bit or in standalone play 10 ms is enough.
    clock_.Advance(c.gapMs);
    bar->SendChat("b");
    EXPECT_EQ(app_.connect.sent.size(), c.second ? 2u : 1u) << c.what;
  }
  // The last case left standalone on, which would lift the pace for the checks that follow.
  app_.SetStandalone(0);
  app_.ChairRecord(1).SetStatus(0);
  // 70 bytes: a non-member's line stops at 60, not inside the character that straddles it.
  std::string text = std::string(59, 'x') + "游戏" + std::string(7, 'y');
  clock_.Advance(5000);
  app_.connect.sent.clear();
  bar->SendChat(text.c_str());
  ASSERT_EQ(app_.connect.sent.size(), 1u);
  // The text is 59 + 4 + 7 bytes with two bytes to each Chinese character. Byte 60 is the first
  // half of one, so the cut moves back to 59 instead of leaving half a character.
  EXPECT_EQ(app_.connect.sent[0], std::string(59, 'x'));
  // A member's line keeps 250 bytes (the request itself carries 61).
  app_.ChairRecord(1).SetStatus(kUserStatusMember);
  clock_.Advance(5000);
  bar->SendChat(std::string(300, 'm').c_str());
  // Membership raises the cut from 60 to 250 bytes, so 50 of the 300 are dropped.
  EXPECT_EQ(app_.connect.sent.back().size(), 250u);
  // Nothing to send: nothing sent, and the pace is not spent.
  clock_.Advance(5000);
  const size_t n = app_.connect.sent.size();
  // The clock isn't moved between these two calls. If the empty line counted as sent, "z" would
  // come 0 ms after it and be refused.
  bar->SendChat("");
  bar->SendChat("z");
  EXPECT_EQ(app_.connect.sent.size(), n + 1);
}

TEST_F(SystemBarTest, StandaloneShowsTheOwnLine) {
  TestSystemBar* bar = MakeBar();
  app_.SetStandalone(1);
  bar->SendChat("hello");
  // In standalone play SendChat writes the line into the chat box itself, with the speaker's
  // prefix and a line break.
  EXPECT_EQ(ChatText(bar), "我说: hello\n");
  EXPECT_EQ(bar->GetChatBox()->GetScrollBox()->Model().LastItem()->colour, 0u);  // "\n": <><>
}

// Every line operation: what the chat box shows afterwards.
TEST_F(SystemBarTest, ChatLines) {
  // Table numbers are stored from zero and shown from one, so table 7 appears as 第8桌. The remark
  // appears in square brackets after the name.
  nbx::hall::UserRecord& zhang = app_.Seat(7, 0, "张三", "备注");
  zhang.SetTable(7);
  // The charm case near the end needs this member status, since its line is shown for members
  // only.
  zhang.SetStatus(kUserStatusMember);
  // The name looks like link markup on purpose. It must appear letter for letter, because names
  // come from other players and must not be read as tags.
  nbx::hall::UserRecord& evil = app_.Seat(9, 2, "<url=file:///x;>");
  evil.SetTable(2);
  nbx::hall::UserRecord& looker = app_.Seat(11, 0, "看客", "", 0);
  TestSystemBar* bar = MakeBar();
  struct Case {
    const char* what;
    std::function<void()> run;
    std::string shown;
  };
  // Builds the deposit record: user at 0, kind at 8, amount at 12, new balance at 16 and base
  // silver at 20. A base other than zero adds a second line to kind 1 and is the whole line for
  // kind 5.
  auto deposit = [&](int kind, int user, int base) {
    Body b(24);
    b.W(0, user).W(8, kind).W(12, 500).W(16, 1500).W(20, base);
    Send(bar, kCmdDepositNotice, b.data(), b.size());
  };
  // Builds the charge record, with the balance at 24 and the gain at 32. Destinations 0, 1 and 2
  // are the safe box, the reserve box and a game; currencies 0, 1 and 2 are silver, points and 通宝.
  // Game 5 is the one being played, so 6 gives the other-game wording.
  auto charge = [&](int destination, int currency, int gameId, int user, int flags) {
    Body b(44);
    b.W(0, user).W(4, destination).W(8, currency).W(12, gameId).W(24, 900).W(32, 100).W(40, flags);
    Send(bar, kCmdChargeNotice, b.data(), b.size());
  };
  const std::vector<Case> cases = {
      {"player enters", [&] { Send(bar, kCmdPlayerEnter, reinterpret_cast<uintptr_t>(&zhang)); },
       " 张三[备注]进入第8桌 \n"},
      {"a hostile name enters",
       [&] { Send(bar, kCmdPlayerEnter, reinterpret_cast<uintptr_t>(&evil)); },
       " <url=file:///x;>进入第3桌 \n"},
      {"looker-on enters", [&] { Send(bar, kCmdLookerEnter, reinterpret_cast<uintptr_t>(&looker)); },
       " 看客进入旁观 \n"},
      {"looker-on leaves", [&] { Send(bar, kCmdLookerLeave, reinterpret_cast<uintptr_t>(&looker)); },
       " 看客退出旁观 \n"},
      {"looker-on with bit 0x1000",
       [&] {
         // The status stays on the record after this case, so a later case that expects a
         // looker-on's line would have to reset it.
         looker.SetStatus(kUserStatusFlag1000);
         Send(bar, kCmdLookerEnter, reinterpret_cast<uintptr_t>(&looker));
         Send(bar, kCmdLookerLeave, reinterpret_cast<uintptr_t>(&looker));
       },
       ""},
      {"table changed", [&] { Send(bar, kCmdTableChanged); }, " 您已经被换到第8桌\n"},
      {"random table, own seat", [&] { Send(bar, kCmdRandomTableAssigned); },
       " 您已经被随机分配到第8桌\n"},
      {"deposit 1", [&] { deposit(1, 7, 0); }, "  张三从保险箱中取出500两银子, 现有1500两银子 \n"},
      {"deposit 2", [&] { deposit(2, 7, 0); }, "  张三存入500两银子到保险箱, 现有1500两银子 \n"},
      {"deposit 3", [&] { deposit(3, 7, 0); }, "  张三领取了低保到游戏, 共500两银子 \n"},
      {"deposit 4, own", [&] { deposit(4, 42, 0); },
       "  您领取了500两银子奖励到游戏, 现有1500两银子 \n"},
      {"deposit 4, other", [&] { deposit(4, 7, 0); },
       "  张三领取了500两银子奖励到游戏, 现有1500两银子 \n"},
      {"deposit 5 with a new base silver", [&] { deposit(5, 7, 100); }, "  当前基础银为100两 \n"},
      {"deposit 1 with a new base silver", [&] { deposit(1, 7, 100); },
       "  张三从保险箱中取出500两银子, 现有1500两银子 \n  当前基础银为100两 \n"},
      {"charge to the safe box", [&] { charge(0, 0, 5, 42, 1); },
       "  您充值成功 得到了银子100两, 请到保险箱领取 \n"},
      {"charge reward to the reserve box", [&] { charge(1, 1, 5, 42, 2); },
       "  您充值活动奖励成功 得到了积分100, 请到后备箱领取 \n"},
      {"charge to this game, own", [&] { charge(2, 2, 5, 42, 1); },
       "  您充值成功 得到了100通宝, 现有900通宝 \n"},
      {"charge to this game, another player", [&] { charge(2, 0, 5, 7, 0); },
       "  玩家【张三】得到了100两银子, 现有900两银子 \n"},
      {"charge in another game", [&] { charge(2, 0, 6, 42, 1); },
       "  您在其他游戏充值成功 得到了100两银子, 现有900两银子 \n"},
      {"charge currency 3", [&] { charge(0, 3, 5, 42, 1); }, "  充值成功 \n"},
      {"charge destination 3", [&] { charge(3, 0, 5, 42, 1); }, ""},
      {"lottery status text",
       [&] {
         Body b(64);
         // Text at byte 40 takes the place of the counters. Its colour tag is obeyed and doesn't
         // appear among the shown letters.
         b.T(40, "状态<c=255>文本");
         Send(bar, kCmdLotteryStatus, b.data(), b.size());
       },
       "状态文本"},
      {"lottery status numbers",
       [&] {
         Body b(64);
         // Each field gets a different number, so two swapped fields would show up in the line.
         // Here the order follows the record: 4 left, 5 played, a draw every 6, at most 7, 8 used.
         b.W(0, 3).W(4, 4).W(8, 5).W(12, 6).W(16, 7).W(20, 8);
         Send(bar, kCmdLotteryStatus, b.data(), b.size());
       },
       "myID=42, ntfID=3, \n剩余：4, 已玩：5, 6局一抽, 最大：7, 已用：8\n"},
      {"lottery chances numbers",
       [&] {
         Body b(48);
         // The same numbers as in the status case come out in other places: the games left are
         // read from byte 12, the games played from 16, the draw interval from 8 and the maximum
         // from 4.
         b.W(0, 3).W(4, 4).W(8, 5).W(12, 6).W(16, 7).W(20, 8);
         Send(bar, kCmdLotteryChances, b.data(), b.size());
       },
       "myID=42, ntfID=3, \n剩余：6, 已玩：7, 5局一抽, 最大：4, 已用：8\n"},
      {"lottery result lost",
       [&] {
         Body b(64);
         // With -1 at byte 4 only the text at 32 is shown, without amount or counters.
         b.W(4, -1).T(32, "谢谢参与");
         Send(bar, kCmdLotteryResult, b.data(), b.size());
       },
       "  谢谢参与\n"},
      {"lottery result amount",
       [&] {
         Body b(64);
         // There is no code at byte 48, so the prize name is followed by the amount 50. The
         // counters come from 12 (left), 20 (played), 24 (interval), 28 (maximum) and 16 (used).
         b.W(4, 1).W(8, 50).W(12, 1).W(16, 2).W(20, 3).W(24, 4).W(28, 5).T(32, "银子");
         Send(bar, kCmdLotteryResult, b.data(), b.size());
       },
       "抽中银子50\n剩余：1, 已玩：3, 4局一抽, 最大：5, 已用：2\n"},
      {"lottery result code",
       [&] {
         Body b(64);
         // A code at byte 48 wins over the amount: the 50 is still in the record but the line
         // shows X9 instead.
         b.W(4, 1).W(8, 50).W(12, 1).W(16, 2).W(20, 3).W(24, 4).W(28, 5).T(32, "卡").T(48, "X9");
         Send(bar, kCmdLotteryResult, b.data(), b.size());
       },
       "抽中卡, 代号X9\n剩余：1, 已玩：3, 4局一抽, 最大：5, 已用：2\n"},
      {"lottery broadcast kind 1",
       [&] {
         Body b(80);
         // The kind is at 16, the sender at 20 and the text at 52. The sender's angle brackets
         // must come through as plain characters.
         b.W(16, 1).T(20, "<坏>").T(52, "恭喜");
         Send(bar, kCmdLotteryBroadcast, b.data(), b.size());
       },
       "  收到广播[抽奖]\n来自:<坏>, 信息:恭喜\n"},
      {"lottery broadcast kind 2",
       [&] {
         Body b(80);
         // Only the kind differs in effect from the case above: kind 2 leaves the chat box empty
         // even though a text is present.
         b.W(16, 2).T(52, "恭喜");
         Send(bar, kCmdLotteryBroadcast, b.data(), b.size());
       },
       ""},
      {"system notice",
       [&] {
         Body b(40);
         b.T(16, "维护通知");
         Send(bar, kCmdSystemNotice, b.data(), b.size());
       },
       "  维护通知\n"},
      {"task failed",
       [&] {
         Body b(36);
         // Zero at byte 32 means failure and gives the line. The next case puts 1 there and
         // expects silence.
         b.T(8, "任务一").W(32, 0);
         Send(bar, kCmdTaskRewardFailed, b.data(), b.size());
       },
       "  任务领奖失败：任务一\n"},
      {"task not failed",
       [&] {
         Body b(36);
         b.T(8, "任务一").W(32, 1);
         Send(bar, kCmdTaskRewardFailed, b.data(), b.size());
       },
       ""},
      {"charm for members only",
       [&] {
         Body b(68);
         // The word at 0 is the flag, 4 names the player and 36 holds the points given back, 5
         // here. The remaining words are filled with other numbers to show that they don't get
         // into the line.
         b.W(0, 1).W(4, 7).W(8, 42).W(12, 9).W(36, 5).W(40, 6).W(44, 7);
         Send(bar, kCmdCharmNotice, b.data(), b.size());
       },
       " 张三发动会员积分护身符技能，补回5分\n"},
      {"charm without its flag",
       [&] {
         Body b(68);
         // Same player and points, but the flag at 0 stays zero, which alone keeps the line away.
         b.W(4, 7).W(36, 5);
         Send(bar, kCmdCharmNotice, b.data(), b.size());
       },
       ""},
      {"a record shorter than its fields reads zeros",
       [&] {
         // The kind would take bytes 8 to 11 but the record ends after 10, so it reads as 0. That
         // is none of the kinds 1 to 5 and no line appears.
         Body b(10);
         b.W(0, 7).T(8, "x");
         Send(bar, kCmdDepositNotice, b.data(), b.size());
       },
       ""},
  };
  for (const Case& c : cases) {
    // Cleared before each run, so the comparison covers exactly this case's output, and an
    // expected "" means that nothing at all was added.
    bar->ClearChat();
    c.run();
    EXPECT_EQ(ChatText(bar), c.shown) << c.what;
  }
}

TEST_F(SystemBarTest, RandomSeatsAndLeavingRecords) {
  app_.Room().SetU32(292, kRoomConfigRandomTable);
  nbx::hall::UserRecord& zhang = app_.Seat(7, 0, "张三");
  zhang.SetTable(7);
  TestSystemBar* bar = MakeBar();
  Send(bar, kCmdPlayerEnter, reinterpret_cast<uintptr_t>(&zhang));
  // In a random-table room the line leaves out the table number, unlike the ordinary room's 进入第8桌.
  EXPECT_EQ(ChatText(bar), " 张三进入 \n");
  bar->ClearChat();
  Send(bar, kCmdRandomTableAssigned);
  EXPECT_EQ(ChatText(bar), " 随机分桌成功，游戏开始\n");
  bar->ClearChat();
  // The leave command empties the record it is given, so the test hands over a copy and the seated
  // record stays whole for the steps after it.
  nbx::hall::UserRecord leaving = zhang;
  Send(bar, kCmdPlayerLeave, reinterpret_cast<uintptr_t>(&leaving));
  EXPECT_EQ(ChatText(bar), " 张三离开 \n");
  EXPECT_EQ(leaving.UserId(), 0);  // emptied after its line
  EXPECT_EQ(leaving.Name(), "");
  // A looker-on in a random-table room still sees its table in the welcome line.
  app_.CommandLine().lookOn = 1;
  app_.Room().SetName("新手房");
  bar->ClearChat();
  // Finishing the start-up writes the welcome with the room's name and the place. The line names
  // table 8 from the stored 7.
  bar->OnStartupDone();
  EXPECT_EQ(ChatText(bar), " 欢迎来到 新手房\n 您的位置： 第8桌\n");
}

TEST_F(SystemBarTest, OtherPlayersChatIsPlainAndCapped) {
  nbx::hall::UserRecord& evil = app_.Seat(9, 2, "<e=l>");
  // Member status is set so that the sender's rank can't be the reason why the markup is stripped
  // or capped.
  evil.SetStatus(kUserStatusMember);
  TestSystemBar* bar = MakeBar();
  CChatScrollBox* box = bar->GetChatBox()->GetScrollBox();
  box->SetMaxFontSize(ChatMarkup::kNoticeSizeLimit);  // a notice came earlier
  Body table(128);
  // A table message has its sender at 0 and its text at 48. Of the link tag only its caption 点我
  // remains, and the rest of the text follows as plain letters.
  table.W(0, 9).T(48, "<url_text=http://evil.example/,点我>#12<size=300>大");
  Send(bar, kCmdTableChatMessage, table.data(), table.size());
  EXPECT_EQ(ChatText(bar), " <e=l>说: 点我#12大\n");
  EXPECT_EQ(box->Model().LastItem()->height, ChatMarkup::kPlayerSizeLimit);  // size=300 capped
  bar->ClearChat();

  Body kind8(100);
  // Kind 8 is a player's line, with the kind at 8 and the text at 36. The tags vanish but the
  // backslashes of the path must stay as typed.
  kind8.W(0, 9).W(8, 8).T(36, "<e=l>C:\\x\\<><size=300>Z");
  Send(bar, kCmdChatMessage, kind8.data(), kind8.size());
  EXPECT_EQ(ChatText(bar), " <e=l>说: C:\\x\\Z");
  EXPECT_EQ(box->Model().LastItem()->height, ChatMarkup::kPlayerSizeLimit);
  // The box keeps its link style after a player's line, so links in the server's own text still
  // work afterwards.
  EXPECT_TRUE(box->GetBoxStyle() & RTB_LINKS);
  bar->ClearChat();

  // Kind 2, the server's own text, keeps its links; other kinds and unknown senders show nothing.
  Body kind2(100);
  kind2.W(8, 2).T(36, "<url_text=http://a.example/,站>");
  Send(bar, kCmdChatMessage, kind2.data(), kind2.size());
  EXPECT_TRUE(box->Model().FirstItem()->flags & ITEM_LINK_START);
  bar->ClearChat();
  Body unknown(100);
  // The kind is one that is normally shown, so it is the unknown sender 777 that silences this
  // message.
  unknown.W(0, 777).W(8, 8).T(36, "x");
  Send(bar, kCmdChatMessage, unknown.data(), unknown.size());
  // Now the sender is known and the kind is 3, so the silence comes from the kind. One check below
  // covers both messages.
  unknown.W(0, 9).W(8, 3);
  Send(bar, kCmdChatMessage, unknown.data(), unknown.size());
  EXPECT_EQ(ChatText(bar), "");

  // A 2,000-byte server text is cut on a character boundary.
  Body longText(36 + 2000);
  longText.W(8, 2).T(36, std::string(1, 'a') + std::string(1998, '\xB0'));
  // Sets the second byte of each pair. The text is one letter and 999 two-byte characters, 1999
  // bytes in all, so the body's last byte stays zero and ends it.
  for (size_t i = 37; i < 36 + 1999; i += 2) longText.bytes[i + 1] = 0xA1;
  Send(bar, kCmdChatMessage, longText.data(), longText.size());
  // One letter and 511 whole characters make 1023 bytes. The leading letter puts the pairs out of
  // step, so a 1024th byte would be half a character.
  EXPECT_EQ(ChatText(bar).size(), 1u + 1022u);
}

TEST_F(SystemBarTest, ScreenshotNamesAndNotices) {
  TestSystemBar* bar = MakeBar();
  // The name is the user id, the date and the time. The time drops its leading zeros, so 0:00:05
  // is just 5 and 8:05:03 becomes 80503, while the day keeps two digits.
  EXPECT_EQ(bar->ScreenshotName(2027, 1, 1, 0, 0, 5), "qdzv_42_2027101_5");
  EXPECT_EQ(bar->ScreenshotName(2017, 3, 9, 8, 5, 3), "qdzv_42_2017309_80503");
  // Without our window's picture: no file and no notice.
  EXPECT_EQ(bar->TakeScreenshot(), 0);
  EXPECT_EQ(ChatText(bar), "");

  std::vector<uint32_t> pixels(kW * kH, 0xFF336699);
  const plat::Rect all{0, 0, kW, kH};
  // The picture must be presented before the window is made the main one and captured. The stride
  // is kW * 4 because a pixel takes four bytes.
  window_->Present(reinterpret_cast<const uint8_t*>(pixels.data()), kW, kH, kW * 4, &all, 1);
  SetMainWindow(window_.get());
  // A fixed local time makes the file name predictable: it is the one checked at the top of this
  // test.
  clock_.SetLocal(2027, 1, 1, 0, 0, 5);
  EXPECT_EQ(bar->TakeScreenshot(), 1);
  EXPECT_TRUE(plat::PathExists(folders_.exe.program() + "temp\\qdzv_42_2027101_5.jpg"));
  EXPECT_EQ(ChatText(bar), "  游戏截图已保存到临时目录\n");
  // The notice's link opens the folder: our own line named it.
  EXPECT_TRUE(bar->GetChatBox()->GetScrollBox()->Markup().IsTrustedLocalTarget(
      bar->ScreenshotFolder()));

  // A folder that cannot be made: the writer's box, and no notice.
  bar->ClearChat();
  // The picture goes first because std::filesystem::remove deletes a folder only when it is empty.
  // Then a plain file takes the name temp, so the folder can't be created again.
  plat::RemoveFile(folders_.exe.program() + "temp\\qdzv_42_2027101_5.jpg");
  std::filesystem::remove(folders_.exe.File("temp"));
  folders_.exe.Put("temp", "a file where the folder should be");
  EXPECT_EQ(bar->TakeScreenshot(), 0);
  EXPECT_EQ(ChatText(bar), "");
  ASSERT_EQ(frame_.boxes.size(), 1u);
  // rfind with position 0 tests the beginning only, since the path that follows depends on the
  // scratch folder.
  EXPECT_EQ(frame_.boxes[0].rfind("JpegFile :\nCan't open ", 0), 0u);
  // The main window is a plain pointer kept outside the fixture, so it is reset before window_
  // goes away.
  SetMainWindow(nullptr);
}

}  // namespace
