// The result box's OK and the start button of the next hand: the client stays busy for a moment
// after the box shows, and an OK in that moment must still bring the start button back once the
// busy flag clears.
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/objects/button.h"
#include "game/family/card_game_view.h"
#include "game/landlord/landlord_view.h"
#include "tests/game/support/landlord_table.h"

namespace {

bool Shown(const engine::Entity* e) { return e != nullptr && e->IsVisible(); }

TEST(ResultConfirm, TheStartButtonComesBackWhenTheBusyFlagClears) {
  struct Case {
    const char* what;
    int lookOn;
    uint32_t okAfterMs;      // after the box shows; the busy flag clears at 400
    bool reopenBeforeClear;  // the result button shows the box again before the flag clears
    bool start;              // the start button once the flag has cleared
  };
  const Case cases[] = {
      {"OK once the flag has cleared", 0, 500, false, true},
      {"OK while still busy", 0, 100, false, true},
      {"OK while busy, then the box opened again", 0, 100, true, false},
      {"a looker-on's OK while busy", 1, 100, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gametest::HarnessOptions o = gametest::LandlordOptions();
    o.lookOn = c.lookOn;
    gametest::LandlordTable t(o);
    ASSERT_TRUE(t.Start()) << t.h.Error();
    t.view->GetStartButton()->Hide();
    t.h.App().SetBusy();
    t.Command(kCmdLandlordShowResultBox);
    ASSERT_TRUE(Shown(t.view->GetResultBox()));
    t.h.Advance(c.okAfterMs);
    t.Command(kCmdViewResultConfirm);
    EXPECT_FALSE(Shown(t.view->GetResultBox()));
    if (c.reopenBeforeClear) {
      t.h.Advance(50);
      t.Command(kCmdViewCheckResult);
      ASSERT_TRUE(Shown(t.view->GetResultBox()));
    }
    t.h.Advance(500);
    EXPECT_EQ(t.h.App().GetBusyFlag(), 0);
    EXPECT_EQ(Shown(t.view->GetStartButton()), c.start);
    if (c.reopenBeforeClear) {
      // The box's own OK, now that nothing is busy, brings the button at once.
      t.Command(kCmdViewResultConfirm);
      EXPECT_TRUE(Shown(t.view->GetStartButton()));
    }
  }
}

}  // namespace
