// Message boxes in headless runs answer at once: the safe answer by default, or the installed
// answerer's, never one the box does not offer.
#include "platform/msgbox.h"

#include <gtest/gtest.h>

#include "platform/headless.h"

namespace plat {
namespace {

TEST(MsgBox, HeadlessAnswers) {
  headless::Enable();
  struct Case {
    MsgBoxButtons buttons;
    bool install;
    MsgBoxAnswer installed;
    MsgBoxAnswer expected;
  };
  const Case cases[] = {
      {MsgBoxButtons::Ok, false, MsgBoxAnswer::Ok, MsgBoxAnswer::Ok},
      {MsgBoxButtons::OkCancel, false, MsgBoxAnswer::Ok, MsgBoxAnswer::Cancel},
      {MsgBoxButtons::YesNo, false, MsgBoxAnswer::Ok, MsgBoxAnswer::No},
      {MsgBoxButtons::YesNo, true, MsgBoxAnswer::Yes, MsgBoxAnswer::Yes},
      {MsgBoxButtons::OkCancel, true, MsgBoxAnswer::Ok, MsgBoxAnswer::Ok},
      {MsgBoxButtons::YesNo, true, MsgBoxAnswer::Ok, MsgBoxAnswer::No},   // not offered
      {MsgBoxButtons::Ok, true, MsgBoxAnswer::Cancel, MsgBoxAnswer::Ok},  // not offered
  };
  for (const Case& c : cases) {
    MsgBoxRequest seen{};
    if (c.install) {
      SetHeadlessMsgBoxAnswerer([&](const MsgBoxRequest& r) {
        seen = r;
        return c.installed;
      });
    }
    EXPECT_EQ(
        ShowMessageBox(nullptr, "提示", "该程序必须从游戏大厅中启动", c.buttons, MsgBoxIcon::Info),
        c.expected);
    if (c.install) {
      EXPECT_EQ(seen.text, "该程序必须从游戏大厅中启动");
      EXPECT_EQ(seen.buttons, c.buttons);
    }
    SetHeadlessMsgBoxAnswerer({});
  }
}

}  // namespace
}  // namespace plat
