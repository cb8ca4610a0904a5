// The table in one process (local_table.h): the client on the landlord frame against the local
// server and a fake hall, driven as a person plays it, one manual clock for all of them. Robots
// take the other two chairs; the server's journal tells what the client asked and was answered.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "game/landlord/game_set_panel.h"
#include "net/hall_ids.h"
#include "tests/e2e/local_table.h"

namespace {

using e2etest::LocalTable;
using e2etest::Shown;
const std::string& kOwn = e2etest::kOwnUser;

// The "t" (the clock's milliseconds) of a journal line.
int64_t TimeOf(const std::string& line) {
  const size_t at = line.find("\"t\":");
  return at == std::string::npos ? -1 : std::strtoll(line.c_str() + at + 4, nullptr, 10);
}

// Copy-data of a kind the client sent the hall.
size_t HallRecords(LocalTable& t, uint32_t kind) {
  size_t n = 0;
  for (const hall::ReceivedMessage& m : t.Hall().Received()) n += m.copyData && m.kind == kind;
  return n;
}

// Seated by the hall's start-up data; the robots sit down and press start; the player presses
// start and the hand begins; a close in the hand only asks whether to give it up.
TEST(LocalTable, TheTableFromTheHallsStartToTheFirstHand) {
  LocalTable t;
  ASSERT_TRUE(t.Start()) << t.Error();
  ASSERT_TRUE(t.AdvanceUntil([&] { return t.Client().Chat().Count(" 已经开始") >= 2; }, 5000))
      << t.JournalText();

  // The entry, the welfare configuration and information, each answered in the loop turn of
  // its request.
  ASSERT_EQ(t.JournalCount({"\"dir\":\"reply\"", "\"id\":200110", "\"code\":210200"}), 1u)
      << t.JournalText();
  for (const auto& [id, code] : std::vector<std::pair<std::string, std::string>>{
           {"214010", "10"}, {"240006", "10000"}}) {
    const auto asked = t.Journal({"\"dir\":\"req\"", "\"id\":" + id, kOwn});
    const auto answered =
        t.Journal({"\"dir\":\"reply\"", "\"id\":" + id, kOwn, "\"code\":" + code + "}"});
    ASSERT_EQ(asked.size(), 1u) << id << "\n" << t.JournalText();
    ASSERT_EQ(answered.size(), 1u) << id << "\n" << t.JournalText();
    EXPECT_EQ(TimeOf(answered[0]), TimeOf(asked[0])) << id;
  }

  // The frame's title, the three places with their players, and what waits for the start.
  CLandlordView* view = t.View();
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(Shown(t.Frame()->GetTitle()));
  gametest::ViewProbe probe = t.Probe();
  for (int chair = 0; chair < 3; ++chair) {
    const auto board = probe.BoardOfChair(chair);
    ASSERT_TRUE(board.has_value()) << chair;
    EXPECT_EQ(board->viewPos, chair);
    EXPECT_TRUE(board->visible) << chair;
    // The robots are ready; the player is not yet.
    EXPECT_EQ(board->markShown, chair != 0) << chair;
  }
  EXPECT_TRUE(Shown(view->GetStartButton()));
  EXPECT_TRUE(Shown(view->GetSlogan()));
  EXPECT_TRUE(Shown(view->GetChangeTableButton()));
  // Each robot's start in the chat, once.
  EXPECT_EQ(t.Client().Chat().Count(" 已经开始"), 2u);

  // The player's start: one request, the button and the slogan gone, and the hand begins.
  t.Client().Click(view->GetStartButton());
  ASSERT_TRUE(t.WaitForJournal({"\"dir\":\"push\"", "\"id\":211040", kOwn})) << t.JournalText();
  ASSERT_TRUE(t.AdvanceUntil([&] { return t.Client().Chat().Contains("【第1局】基础分："); }, 2000));
  EXPECT_EQ(t.JournalCount({"\"dir\":\"req\"", "\"id\":201160", kOwn}), 1u) << t.JournalText();
  EXPECT_FALSE(Shown(view->GetStartButton()));
  EXPECT_FALSE(Shown(view->GetSlogan()));

  // Closing in the hand: the five-second question, nothing sent to the server or the hall.
  t.Client().RequestClose();
  t.Advance(200);
  ASSERT_FALSE(t.Frame()->boxes.empty());
  EXPECT_EQ(t.Frame()->boxes.back().seconds, 5);
  EXPECT_TRUE(t.Client().Running());
  EXPECT_EQ(t.JournalCount({"\"dir\":\"req\"", "\"id\":201125"}), 0u) << t.JournalText();
  EXPECT_EQ(HallRecords(t, nbx::hall::kLeave), 0u);
}

// Closing between hands leaves the table at once: one leave request, answered, and one leave
// record to the hall.
TEST(LocalTable, ClosingBetweenHandsLeavesTheServerAndTellsTheHall) {
  LocalTable t;
  ASSERT_TRUE(t.Start()) << t.Error();
  ASSERT_TRUE(t.AdvanceUntil([&] { return t.Client().Chat().Count(" 已经开始") >= 2; }, 5000));
  t.Client().RequestClose();
  ASSERT_TRUE(t.WaitForJournal({"\"dir\":\"reply\"", "\"id\":201125", kOwn})) << t.JournalText();
  ASSERT_TRUE(t.PumpUntil([&] { return HallRecords(t, nbx::hall::kLeave) >= 1; }));
  t.Advance(200);
  EXPECT_EQ(t.JournalCount({"\"dir\":\"req\"", "\"id\":201125", kOwn}), 1u) << t.JournalText();
  EXPECT_EQ(t.JournalCount({"\"dir\":\"reply\"", "\"id\":201125", kOwn, "\"code\":10}"}), 1u)
      << t.JournalText();
  EXPECT_EQ(HallRecords(t, nbx::hall::kLeave), 1u);
  EXPECT_TRUE(t.Frame() == nullptr || t.Frame()->boxes.empty());
  EXPECT_TRUE(t.Client().Closed() || !t.Client().Running());
}

// Every picture the client asks of the default skin is there, at both sizes of the skin: a
// hand, the settings panel, a message box and the fit toggle leave no missing resource or
// frame in the run log.
TEST(LocalTable, TheDefaultSkinHasEveryPictureTheClientAsksFor) {
  struct Size {
    int width, height;
  };
  for (const Size size : {Size{1280, 720}, Size{1920, 1080}}) {
    SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
    e2etest::LocalTableOptions o;
    o.width = size.width;
    o.height = size.height;
    o.decks = {e2etest::PlayerLeadsDeck()};
    LocalTable t(o);
    e2etest::SeatAndStart(t);
    if (HasFatalFailure()) return;
    t.Advance(3000);
    // The fit toggle: the button restores the window; fitted again from the frame itself (the
    // restored window keeps the fitted layout until something lays it out again).
    const int fitted = t.Frame()->IsFitted();
    t.Client().Click(t.Frame()->GetFitButton());
    t.Advance(500);
    EXPECT_NE(t.Frame()->IsFitted(), fitted);
    t.Frame()->ToggleFit();
    t.Advance(500);
    EXPECT_EQ(t.Frame()->IsFitted(), fitted);
    t.Client().Click(t.Frame()->GetSettingsButton());
    t.Advance(500);
    const auto panels = t.Probe().All<CGameSetPanel>();
    EXPECT_TRUE(std::any_of(panels.begin(), panels.end(), [](auto* p) { return p->IsVisible(); }))
        << "no settings panel";
    const size_t boxes = t.Frame()->boxes.size();
    t.Client().RequestClose();
    t.Advance(500);
    EXPECT_EQ(t.Frame()->boxes.size(), boxes + 1) << "no message box";
    t.Client().RedrawAll();
    const std::string bad = e2etest::MissingPictureLines(
        e2etest::ReadAll(t.Client().ProgramDirectory() + "/GameRun.log"));
    EXPECT_TRUE(bad.empty()) << bad;
  }
}

}  // namespace
