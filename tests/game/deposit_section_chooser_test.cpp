// The deposit-section chooser on the headless root frame, with the landlord application on a
// fake transport: the label's digit pictures, the panels and their select buttons, the silver
// checks with the safe box scripted, and the server's answers. The skin's pictures are one
// colour per frame, so a canvas pixel says which picture was drawn there.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/objects/button.h"
#include "engine/objects/image_text.h"
#include "engine/objects/text_entity.h"
#include "game/landlord/deposit_section_chooser.h"
#include "game/landlord/landlord_game_info.h"
#include "net/game_ids.h"
#include "net/game_records.h"
#include "tests/game/side_scene.h"

namespace {

using gametest::Outcome;
using sidetest::SideScene;
using sidetest::Words;

// Each picture of the skin has its own base colour. FrameOf takes a pixel, a base and a frame
// count and gives back the frame, or -1 when the pixel belongs to another picture. A picture with
// a single frame therefore answers 0 when it was drawn at that spot.
constexpr uint32_t kDigitBase = 0xFF300000;
constexpr uint32_t kYishang = 0xFF310000;
constexpr uint32_t kWanYishang = 0xFF320000;
constexpr uint32_t kSelected = 0xFF330000;

// A section table as the server sends it: current index, a header word, the count, then a
// record per section with its minimum in word 1 and its value in word 4.
std::vector<uint8_t> SectionsBody(int32_t current, const std::vector<std::pair<int32_t, int32_t>>& rows) {
  // The header takes seven words and each section adds a nine-word record, so a table with two
  // rows is 7 + 2 * 9 = 25 words long. Words that are not filled in stay 0.
  std::vector<int32_t> w(7, 0);
  w[0] = current;
  w[2] = static_cast<int32_t>(rows.size());
  for (const auto& [minimum, value] : rows) {
    const int32_t record[9] = {0, minimum, 0, 0, value, 0, 0, 0, 0};
    w.insert(w.end(), record, record + 9);
  }
  return Words(w);
}

// The tests make this scene by value, one per case, so labels, panels, sent requests and recorded
// calls do not carry over between cases. The hooks capture this, so a copied or moved Chooser
// would still call into the old object.
class Chooser : public SideScene {
 public:
  Chooser() {
    chooser.SetHost(view);
    auto& hooks = chooser.GetHooks();
    // The hook reads the member when it is called, not when it is set, so it may be installed
    // before the button is made at the end of the constructor.
    hooks.depositButton = [this] { return depositButton; };
    hooks.viewRect = [this] { return RectOf(view); };
    hooks.changeTable = [this] { calls.push_back("changeTable"); };
    hooks.showStartButton = [this] { calls.push_back("startButton"); };
    hooks.stopWaitSolo = [this] { calls.push_back("stopWaitSolo"); };
    // This hook is recorded as "charge", and that is the word the silver tables expect when the
    // safe box cannot cover the shortfall.
    hooks.closeWelfarePanel = [this] { calls.push_back("charge"); };
    depositButton = MakeButton("btn_deposit_section", 80000184);
  }
  // The table with the room's minimum as the basic section.
  void SetSections(int32_t current, const std::vector<std::pair<int32_t, int32_t>>& rows,
                   int32_t roomMinimum = 1000) {
    // Section 0 is the basic one and takes this minimum, so the first entry of rows is section 1.
    // Rows of 5000 and 20000 give the sections 0, 1 and 2, with 20000 at index 2.
    app.Room().SetMinSilver(roomMinimum);
    const std::vector<uint8_t> body = SectionsBody(current, rows);
    app.GetGameInfo()->SetDepositSections(body.data(), body.size());
  }
  // The frame of "deposit_section_number" at a label pixel, -1 for another picture.
  int DigitAt(int x, int y) const {
    // The label must exist before this is called, because GetLabel is null until a label has been
    // shown.
    return sidetest::FrameOf(chooser.GetLabel()->GetPixelColor(x, y), kDigitBase, 10);
  }
  DepositSectionChooser chooser;
  engine::Button* depositButton = nullptr;
};

TEST(DepositSectionChooser, TheLabelShowsTheDigitsAndTheSuffixPicture) {
  struct Case {
    int minimum;
    std::vector<int> digits;
    uint32_t suffix;
  };
  // From 10000 up the label counts in units of 10000 and drops the rest, so 25000 shows 2 and is
  // not rounded to 3. One below that limit, 9999 still shows its four digits with the other
  // suffix.
  const Case cases[] = {
      {9999, {9, 9, 9, 9}, kYishang},
      {10000, {1}, kWanYishang},
      {25000, {2}, kWanYishang},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.minimum);
    Chooser s;
    s.chooser.ShowLabel(true, c.minimum);
    engine::TextEntity* label = s.chooser.GetLabel();
    ASSERT_NE(label, nullptr);
    // The canvas: as wide as the 万以上 picture and four digit heights, one digit high.
    EXPECT_EQ(label->GetCanvasWidth(), 36 + 4 * 14);
    EXPECT_EQ(label->GetCanvasHeight(), 14);
    const int chars = static_cast<int>(c.digits.size());
    const int suffixWidth = c.suffix == kYishang ? 24 : 36;
    // Digits are 10 wide, one pixel separates them from the suffix, and the whole group is centred
    // on the 92-pixel canvas. For 9999 that is (92 - 24 - 40 - 1) / 2 = 13, and for 10000 it is
    // (92 - 36 - 10 - 1) / 2 = 22.
    const int x0 = (92 - suffixWidth - chars * 10 - 1) / 2;
    for (int k = 0; k < chars; ++k) EXPECT_EQ(s.DigitAt(x0 + 10 * k + 5, 7), c.digits[k]) << k;
    // The place where one more digit would be has to hold something else, which catches a label
    // that draws too many digits.
    EXPECT_EQ(s.DigitAt(x0 + 10 * chars + 5, 7), -1);
    // The suffix starts one pixel after the last digit and is sampled three pixels in. For 9999
    // that is x = 13 + 40 + 1 + 3 = 57.
    const uint32_t suffixPx = label->GetPixelColor(x0 + 10 * chars + 1 + 3, 6);
    EXPECT_EQ(sidetest::FrameOf(suffixPx, c.suffix, 1), 0);
    // Both in the view's top-right corner, shown.
    const engine::Rect v = s.RectOf(s.view);
    EXPECT_TRUE(label->IsVisible());
    EXPECT_TRUE(s.depositButton->IsVisible());
    EXPECT_DOUBLE_EQ(label->GetX(), v.right - 57);
    EXPECT_DOUBLE_EQ(label->GetY(), v.top + 80);
    EXPECT_DOUBLE_EQ(s.depositButton->GetX(), v.right - 57);
    EXPECT_DOUBLE_EQ(s.depositButton->GetY(), v.top + 60);
    s.chooser.HideButton();
    EXPECT_FALSE(label->IsVisible());
    EXPECT_FALSE(s.depositButton->IsVisible());
  }
}

TEST(DepositSectionChooser, ACurrentSectionOutsideTheTableSelectsTheBasicOne) {
  // Three rows make the indexes 0 to 3 valid, so 4 is the first one past the end and -1 the first
  // one below.
  for (int32_t current : {4, -1}) {
    SCOPED_TRACE(current);
    Chooser s;
    s.SetSections(current, {{5000, 1}, {20000, 2}, {50000, 3}});
    // Replies are used in the order of the requests: the first answers the safe box query that
    // comes before a selection, the second answers the selection itself.
    s.Script({Outcome::Reply(nbx::ids::kReplyOk, Words({0, 0})), Outcome::Reply(nbx::ids::kReplyOk)});
    s.chooser.OnSections();
    // This has to be an ASSERT, since the next line reads the second request and there may be none
    // if the check fails.
    ASSERT_EQ(s.SentIds(), (std::vector<uint32_t>{nbx::ids::kReqSafeBoxOpen, nbx::ids::kReqSelectSection}));
    EXPECT_EQ(s.SentWord(1, nbx::rec::sectionReq::kSection), 0);
    EXPECT_EQ(s.chooser.GetLabel(), nullptr);  // no label for a table it cannot show
  }
}

TEST(DepositSectionChooser, PanelsHaveARowPerSectionAndNoButtonOnTheCurrentRow) {
  struct Case {
    std::vector<std::pair<int32_t, int32_t>> rows;
    int32_t current;
    int panelHeight;
    std::vector<bool> buttons;
  };
  const Case cases[] = {
      {{{5000, 1}}, 0, 200, {false, true, false, false}},
      {{{5000, 1}, {20000, 2}, {50000, 3}}, 2, 340, {true, true, false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows.size());
    Chooser s;
    s.SetSections(c.current, c.rows);
    s.chooser.ShowPanel();
    // Panels, their close buttons and Drag are indexed by the number of rows minus one, while
    // IsPanelShown takes the number of rows itself. A table of three rows uses GetPanel(2) but
    // IsPanelShown(3).
    const int index = static_cast<int>(c.rows.size()) - 1;
    engine::TextEntity* panel = s.chooser.GetPanel(index);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->IsVisible());
    EXPECT_EQ(panel->GetCanvasHeight(), c.panelHeight);
    EXPECT_TRUE(s.chooser.GetPanelCloseButton(index)->IsVisible());
    const engine::Rect v = s.RectOf(s.view);
    EXPECT_DOUBLE_EQ(panel->GetX(), v.left + v.Width() / 2);
    EXPECT_DOUBLE_EQ(panel->GetY(), v.top + v.Height() / 2);
    // Positions are checked for hidden buttons too, so a button is already in place when a later
    // table shows it. The buttons list of a case needs an entry for every select button, also for
    // those beyond the last row.
    for (int i = 0; i < DepositSectionChooser::kSelectButtons; ++i) {
      engine::Button* b = s.chooser.GetSelectButton(i);
      ASSERT_NE(b, nullptr);
      EXPECT_EQ(b->IsVisible(), c.buttons[i]) << i;
      EXPECT_DOUBLE_EQ(b->GetX(), panel->GetRight() - 82) << i;
      EXPECT_DOUBLE_EQ(b->GetY(), panel->GetTop() + 90 + 68 * i) << i;
      EXPECT_GT(b->GetZ(), panel->GetZ());
    }
    // The current row carries the selection picture, the others do not.
    for (int row = 0; row <= static_cast<int>(c.rows.size()); ++row) {
      // Row pictures are 67 apart while the buttons are 68 apart, so the two formulas must not be
      // merged. The sampled heights for rows 0 to 3 are 61, 128, 195 and 262. The loop runs up to
      // and including rows.size() because the basic section has a row of its own.
      const uint32_t px = panel->GetPixelColor(6, 90 + 67 * row - 29);
      EXPECT_EQ(sidetest::FrameOf(px, kSelected, 1) == 0, row == c.current) << row;
    }
  }
}

TEST(DepositSectionChooser, TheButtonTogglesThePanelAndDraggingMovesItsButtons) {
  Chooser s;
  // Two rows select the panel at index 1, which is why that index is used for the panel, its close
  // button and the drag below.
  s.SetSections(0, {{5000, 1}, {20000, 2}});
  s.chooser.OnButton();
  engine::TextEntity* panel = s.chooser.GetPanel(1);
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->IsVisible());
  engine::Button* select1 = s.chooser.GetSelectButton(1);
  const double x = panel->GetX(), y = panel->GetY();
  const double bx = select1->GetX(), by = select1->GetY();

  engine::InputState drag;
  drag.dx = 30;
  drag.dy = 10;
  s.chooser.Drag(1, &drag);
  EXPECT_DOUBLE_EQ(panel->GetX(), x + 30);
  EXPECT_DOUBLE_EQ(panel->GetY(), y + 10);
  EXPECT_DOUBLE_EQ(select1->GetX(), bx + 30);
  EXPECT_DOUBLE_EQ(select1->GetY(), by + 10);
  const double cx = s.chooser.GetPanelCloseButton(1)->GetX();
  EXPECT_DOUBLE_EQ(cx, panel->GetLeft() + 400);
  s.chooser.Drag(1, nullptr);  // no input record: nothing
  // No panel was made at this index, so the drag must be ignored and leave the open panel where it
  // is.
  s.chooser.Drag(5, &drag);
  EXPECT_DOUBLE_EQ(panel->GetX(), x + 30);

  s.chooser.OnButton();
  EXPECT_FALSE(panel->IsVisible());
  EXPECT_FALSE(select1->IsVisible());
  EXPECT_FALSE(s.chooser.GetPanelCloseButton(1)->IsVisible());
  // A table of another count while the panels exist: no panel for 0 sections.
  s.SetSections(0, {});
  // With no rows the panel index would be -1. Both calls have to cope with that, and the panel
  // made for two rows must stay hidden.
  s.chooser.ShowPanel();
  s.chooser.PlaceSelectButtons();
  EXPECT_FALSE(panel->IsVisible());
}

TEST(DepositSectionChooser, SelectingChecksTheSilverFirst) {
  struct Case {
    const char* name;
    bool busy;
    int32_t carried;
    int32_t box;
    std::vector<uint32_t> sent;
    std::vector<std::string> calls;
    size_t boxes;
  };
  // Section 2 needs 20000. Carrying 30000 is enough, yet the safe box is still asked. Carrying
  // 3000 leaves 17000 to find: a box holding 1000 leads to the charge hook, one holding 20000
  // leads to a message box, and in neither case is the selection sent.
  const Case cases[] = {
      {"busy", true, 30000, 0, {}, {}, 0},
      {"enough", false, 30000, 0, {nbx::ids::kReqSafeBoxOpen, nbx::ids::kReqSelectSection}, {}, 0},
      {"short, box short", false, 3000, 1000, {nbx::ids::kReqSafeBoxOpen}, {"charge"}, 0},
      {"short, box enough", false, 3000, 20000, {nbx::ids::kReqSafeBoxOpen}, {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Chooser s;
    s.app.Room().SetConfigs(kRoomConfigSafeBox);
    s.app.Room().SetOptions(kRoomOptionSilver);
    s.SetSections(0, {{5000, 1}, {20000, 2}});
    s.Own().SetSilver(c.carried);
    if (c.busy) s.app.SetBusy();
    // Word 1 of the safe box reply is the silver it holds. The second reply is left over in the
    // cases that stop before the selection is sent.
    s.Script({Outcome::Reply(nbx::ids::kReplyOk, Words({0, c.box})), Outcome::Reply(nbx::ids::kReplyOk)});
    s.chooser.Select(2);
    EXPECT_EQ(s.SentIds(), c.sent);
    EXPECT_EQ(s.calls, c.calls);
    EXPECT_EQ(s.app.chat.Contains("对局过程中无法选择区间"), c.busy);
    ASSERT_EQ(s.frame->boxes.size(), c.boxes);
    if (c.boxes == 1) {
      EXPECT_NE(s.frame->boxes[0].text.find("本区间最少需携带银子20000两"), std::string::npos);
      EXPECT_NE(s.frame->boxes[0].text.find("您只携带了3000两"), std::string::npos);
      EXPECT_NE(s.frame->boxes[0].text.find("仍少了17000两"), std::string::npos);
    }
    if (c.sent.size() == 2) {
      EXPECT_EQ(s.SentWord(1, nbx::rec::sectionReq::kSection), 2);
    }
    // However the selection ends, busy, refused or sent, no section may be left pending.
    EXPECT_EQ(s.chooser.GetPendingSection(), -1);
  }
}

TEST(DepositSectionChooser, TheStartChecksAskTheSafeBoxAsTheirRulesSay) {
  struct Case {
    const char* name;
    bool sections;
    int32_t carried;
    std::vector<Outcome> script;
    int result;
    std::vector<uint32_t> sent;
    std::vector<std::string> calls;
    size_t boxes;
    bool chat;
  };
  const Outcome box1000 = Outcome::Reply(nbx::ids::kReplyOk, Words({0, 1000}));
  const Outcome box9000 = Outcome::Reply(nbx::ids::kReplyOk, Words({0, 9000}));
  const std::vector<uint32_t> query = {nbx::ids::kReqSafeBoxOpen};
  const Case cases[] = {
      // A sectioned room asks even when the silver is enough.
      {"section, enough", true, 30000, {box1000}, 1, query, {}, 0, false},
      {"room, enough", false, 30000, {}, 1, {}, {}, 0, false},
      {"room, short, box short", false, 3000, {box1000}, 0, query, {"charge"}, 0, false},
      {"room, short, box enough", false, 3000, {box9000}, 0, query, {}, 1, false},
      // A safe box that cannot be asked decides nothing: a chat line and the command stops.
      {"section, query fails", true, 30000, {Outcome::TimeOut()}, 0, query, {}, 0, true},
      {"room, query fails", false, 3000, {Outcome::Text("box closed")}, 0, query, {}, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Chooser s;
    s.app.Room().SetConfigs(kRoomConfigSafeBox);
    s.app.Room().SetOptions(kRoomOptionSilver);
    // The room's minimum is raised to 10000 here, and as section 0 has that same minimum, both
    // checks measure against one figure. With 3000 carried the shortfall is 7000, which a box of
    // 1000 cannot cover and a box of 9000 can.
    s.SetSections(0, {{5000, 1}}, 10000);
    s.Own().SetSilver(c.carried);
    s.Script(c.script);
    // A result of 1 lets the start go on and 0 stops it. The result is also 0 when the message box
    // opens, although the safe box holds enough.
    const int result = c.sections ? s.chooser.CheckSectionSilver(0, true) : s.chooser.CheckRoomSilver();
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(s.SentIds(), c.sent);
    EXPECT_EQ(s.calls, c.calls);
    ASSERT_EQ(s.frame->boxes.size(), c.boxes);
    if (c.boxes == 1) {
      // The room's shortfall box of the framework: the minimum and the silver carried.
      EXPECT_NE(s.frame->boxes[0].text.find("10000"), std::string::npos);
      EXPECT_NE(s.frame->boxes[0].text.find("3000"), std::string::npos);
    }
    EXPECT_EQ(s.app.chat.Lines().size(), c.chat ? 1u : 0u);
    if (c.chat) {
      EXPECT_NE(s.app.chat.Lines()[0].find("系统通知"), std::string::npos);
    }
  }
}

TEST(DepositSectionChooser, AnswersToASectionRequestByCode) {
  struct Case {
    int32_t section;
    int32_t code;
    int32_t current;        // the store's current section afterwards
    int sectionsEnabled;
    std::vector<std::string> calls;
    std::vector<uint32_t> sent;
    const char* chat;       // a part of the one chat line, or null for none
    const char* box;        // the box's text, or null for none
    bool exitOnOk;
  };
  // Code 0 moves to the section, 1 switches the sections off, 3 asks for a fresh table, 5 only
  // writes a chat line and 6 opens a box whose OK button leads out. Code 9 has no handling and
  // must change nothing.
  const Case cases[] = {
      {2, 0, 2, 1, {"changeTable"}, {}, nullptr, nullptr, false},
      {1, 1, 0, 0, {"startButton", "stopWaitSolo"}, {}, nullptr, DepositSectionChooser::kOffText, false},
      {1, 3, 0, 1, {"startButton", "stopWaitSolo"}, {nbx::ids::kReqSections}, "当前区间已经发生调整", nullptr, false},
      {1, 5, 0, 1, {}, {}, "对局过程中无法选择区间", nullptr, false},
      {1, 6, 0, 1, {}, {}, nullptr, DepositSectionChooser::kFailedText, true},
      {1, 9, 0, 1, {}, {}, nullptr, nullptr, false},
      {7, 0, 0, 1, {}, {}, nullptr, nullptr, false},   // no such row: ignored
      {-1, 0, 0, 1, {}, {}, nullptr, nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.section << "/" << c.code);
    Chooser s;
    s.SetSections(0, {{5000, 1}, {20000, 2}});
    // The label and the panel are both shown before the answer arrives, so the checks below can
    // tell what the answer hid from what was never there.
    s.chooser.ShowLabel(true, 1000);
    s.chooser.ShowPanel();
    s.Script({Outcome::Reply(nbx::ids::kReplyOk)});
    // Word 1 is the section and word 2 the code. OnUpdate has a different layout, with its code in
    // word 1.
    const std::vector<uint8_t> body = Words({0, c.section, c.code, 0, 0, 0, 0});
    s.chooser.OnResult(body.data(), body.size());
    CLandlordGameInfo* store = s.app.GetGameInfo();
    EXPECT_EQ(store->GetCurrentSection(), c.current);
    EXPECT_EQ(store->AreSectionsEnabled(), c.sectionsEnabled);
    EXPECT_EQ(s.calls, c.calls);
    EXPECT_EQ(s.SentIds(), c.sent);
    ASSERT_EQ(s.app.chat.Lines().size(), c.chat ? 1u : 0u);
    if (c.chat) {
      EXPECT_NE(s.app.chat.Lines()[0].find(c.chat), std::string::npos);
      // A search from position 0 with rfind can only match at the very start, so this checks that
      // the line begins with the colour tag.
      EXPECT_EQ(s.app.chat.Lines()[0].rfind("<c=255> ", 0), 0u);
    }
    ASSERT_EQ(s.frame->boxes.size(), c.box ? 1u : 0u);
    if (c.box) {
      EXPECT_EQ(s.frame->boxes[0].text, c.box);
      EXPECT_EQ(s.frame->boxes[0].face, "qjf打牌");
      EXPECT_EQ(s.frame->boxes[0].hasOk, c.exitOnOk);
      if (c.exitOnOk) {
        EXPECT_EQ(s.frame->boxes[0].ok.code, kCmdSectionsExitPrompt);
        // The OK command must be addressed to the game view, or it would not reach the window that
        // handles the prompt.
        EXPECT_EQ(s.frame->boxes[0].ok.target, s.view->GetId());
      }
    }
    // Code 0 alone does not count as a move: sections 7 and -1 arrive with code 0 as well, but the
    // current section stays 0 and the panel stays open.
    const bool moved = c.code == 0 && c.current == c.section;
    const bool off = c.code == 1;
    EXPECT_EQ(s.chooser.IsPanelShown(2), !moved && !off);
    EXPECT_EQ(s.depositButton->IsVisible(), !off);
    // Before the answer the label read 1000, with its digits starting at x = 13, so x = 27 lay on
    // the second digit, a 0. For 20000 the single digit starts at 22 and the same pixel becomes a
    // 2.
    if (moved) {
      // The label now shows the new section's minimum: 2 and 万以上.
      EXPECT_EQ(s.DigitAt((92 - 36 - 10 - 1) / 2 + 5, 7), 2);
    }
  }
  // A body too short for its words changes nothing.
  Chooser s;
  s.SetSections(0, {{5000, 1}});
  // Section 1 with code 0 would be a valid move in this table, so only the missing last byte of
  // the code word keeps changeTable from being called.
  std::vector<uint8_t> shortBody = Words({0, 1, 0});
  shortBody.resize(11);
  s.chooser.OnResult(shortBody.data(), shortBody.size());
  // The length is that of a full seven-word answer, so the null pointer itself has to be noticed.
  s.chooser.OnResult(nullptr, 28);
  EXPECT_TRUE(s.calls.empty());
}

TEST(DepositSectionChooser, ChangesOfTheSectionServiceAndNoMatch) {
  struct Case {
    int32_t code;
    int32_t current;
    std::vector<std::string> calls;
    std::vector<uint32_t> sent;
    size_t boxes;
    bool panelShown;
    bool buttonShown;
  };
  // Codes 1 and 7 both remove the button and the panel, but only 7, sent here with section 2
  // current, brings back the start button and opens a box. Code 5 asks for the table again, 6 only
  // opens a box and 2 does nothing.
  const Case cases[] = {
      // Switched off with the basic section current: only the button and the panel go.
      {1, 0, {}, {}, 0, false, false},
      {7, 2, {"startButton", "stopWaitSolo"}, {}, 1, false, false},
      {5, 0, {"startButton", "stopWaitSolo"}, {nbx::ids::kReqSections}, 0, true, true},
      {6, 0, {}, {}, 1, true, true},
      {2, 0, {}, {}, 0, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    Chooser s;
    s.SetSections(c.current, {{5000, 1}, {20000, 2}});
    s.chooser.ShowLabel(true, 1000);
    s.chooser.ShowPanel();
    s.Script({Outcome::Reply(nbx::ids::kReplyOk)});
    const std::vector<uint8_t> body = Words({0, c.code, 0, 0, 0, 0});
    s.chooser.OnUpdate(body.data(), body.size());
    EXPECT_EQ(s.calls, c.calls);
    EXPECT_EQ(s.SentIds(), c.sent);
    EXPECT_EQ(s.frame->boxes.size(), c.boxes);
    EXPECT_EQ(s.chooser.IsPanelShown(2), c.panelShown);
    EXPECT_EQ(s.depositButton->IsVisible(), c.buttonShown);
    // The store's flag is cleared only in the case with code 7. Code 1 with the basic section
    // current leaves it at 1, although the button is gone. Code 6 opens a box too, so the number
    // of boxes alone would not tell them apart.
    EXPECT_EQ(s.app.GetGameInfo()->AreSectionsEnabled(), c.boxes == 1 && c.code == 7 ? 0 : 1);
  }
  Chooser s;
  s.SetSections(0, {{5000, 1}});
  // No panel was opened beforehand, so the one seen below was opened by OnNoMatch itself, to offer
  // another section.
  s.chooser.OnNoMatch();
  EXPECT_TRUE(s.app.chat.Contains("暂时无法匹配到玩家"));
  EXPECT_TRUE(s.chooser.IsPanelShown(1));
  EXPECT_EQ(s.calls, (std::vector<std::string>{"startButton", "stopWaitSolo"}));
}

TEST(DepositSectionChooser, ANewTableRebuildsAnOpenPanel) {
  Chooser s;
  s.SetSections(0, {{5000, 1}});
  s.chooser.OnSections();
  EXPECT_TRUE(s.depositButton->IsVisible());
  EXPECT_FALSE(s.chooser.IsPanelShown(1));  // a closed panel stays closed
  s.chooser.ShowPanel();
  // The new table has another row count and so needs another panel. The old one has to be hidden,
  // or both would be on screen together.
  s.SetSections(1, {{5000, 1}, {20000, 2}});
  s.chooser.OnSections();
  EXPECT_FALSE(s.chooser.IsPanelShown(1));
  EXPECT_TRUE(s.chooser.IsPanelShown(2));
  EXPECT_FALSE(s.chooser.GetSelectButton(1)->IsVisible());  // the new current row
  // The layout puts every made panel back in the middle with its buttons.
  engine::InputState drag;
  // The panel is first moved off centre, because otherwise the position checks below would pass
  // even if Layout did nothing.
  drag.dx = 40;
  s.chooser.Drag(1, &drag);
  s.chooser.Layout();
  const engine::Rect v = s.RectOf(s.view);
  EXPECT_DOUBLE_EQ(s.chooser.GetPanel(1)->GetX(), v.left + v.Width() / 2);
  EXPECT_DOUBLE_EQ(s.chooser.GetSelectButton(0)->GetX(), s.chooser.GetPanel(1)->GetRight() - 82);
}

}  // namespace
