// The rich text model's ready-made objects: where AppendObject puts an object after a click
// has left a caret item in the middle of the text.
#include <gtest/gtest.h>

#include "engine/text/rich_text_model.h"
#include "tests/engine/rich_text_fake_host.h"

namespace engine {
namespace {

TEST(RichTextObjects, AReadyMadeObjectGoesToTheEndUnlessTheBoxHasACaret) {
  const struct {
    const char* name;
    uint32_t style;
    const char* text;
  } cases[] = {
      // A chat box: the click only starts a selection; new content still goes at the end.
      {"no caret", RTB_AUTOSCROLL | RTB_SELECTABLE, "abcd@"},
      // An input box: the object goes in where the caret stands.
      {"caret", RTB_AUTOSCROLL | RTB_SELECTABLE | RTB_CARET, "a@bcd"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeRichTextHost host;
    RichTextModel model(&host);
    model.SetStyle(c.style);
    model.SetArea(100, 100);
    model.SetFontSize(14);
    model.AppendText("abcd");
    // A press on the left half of 'b' (x 7..10) puts the caret item on it.
    model.BeginMouseSelection(8, 5);
    model.EndMouseSelection();
    ASSERT_EQ(model.GetCaretItem(), NthItem(model, 1));
    const uint32_t id = host.MakePicture("face01", 0, 0, 0);
    ASSERT_NE(id, 0u);
    model.AppendObject(id);
    EXPECT_EQ(ItemText(model), c.text);
  }
}

}  // namespace
}  // namespace engine
