// The rich text model: where AppendObject puts an object after a click has left a caret item
// in the middle of the text, and how tags in sequence build on one another.
#include <gtest/gtest.h>

#include <string>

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

// Tags in sequence add to the style in force; a link run wears its own colour and marks and
// gives the surrounding style back after it; "<>" goes back to the style the text began with.
TEST(RichTextMarkup, NestedTagsBuildOnTheStyleInForce) {
  constexpr uint32_t kStyleBits = ITEM_ITALIC | ITEM_UNDERLINE | ITEM_BOLD | ITEM_LINK;
  constexpr uint32_t kDefault = 0x010101;
  const struct {
    const char* markup;
    bool links;
    int index;
    uint32_t colour;
    uint32_t flags;  // the style bits of the item
    uint16_t height;
  } cases[] = {
      {"<c=255>a<e=b>b<e=u>c", false, 0, 0x0000FF, 0, 14},
      {"<c=255>a<e=b>b<e=u>c", false, 1, 0x0000FF, ITEM_BOLD, 14},
      {"<c=255>a<e=b>b<e=u>c", false, 2, 0x0000FF, ITEM_BOLD | ITEM_UNDERLINE, 14},
      {"<#r>a<#b>b", false, 1, 0xFF0000, 0, 14},
      {"<c=255><e=b>a<url=u>b", true, 1, 0xFF0000, ITEM_BOLD | ITEM_LINK | ITEM_UNDERLINE, 14},
      {"<c=255><e=b>a<url=u>b", true, 2, 0x0000FF, ITEM_BOLD, 14},
      {"<c=255>a<url_text=u,t>b", false, 1, 0x0000FF, 0, 14},
      {"<e=i>a<size=20>b<>c", false, 1, kDefault, ITEM_ITALIC, 20},
      {"<e=i>a<size=20>b<>c", false, 2, kDefault, 0, 14},
      {"<c=255>#ga<>b", false, 0, 0x00FF00, 0, 14},
      {"<c=255>#ga<>b", false, 1, kDefault, 0, 14},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.markup) + " item " + std::to_string(c.index));
    FakeRichTextHost host;
    RichTextModel model(&host);
    model.SetArea(200, 100);
    model.SetFontSize(14);
    model.EnableLinks(c.links);
    model.AppendText(c.markup);
    const RichTextItem* it = NthItem(model, c.index);
    ASSERT_NE(it, nullptr);
    EXPECT_EQ(it->colour, c.colour);
    EXPECT_EQ(it->flags & kStyleBits, c.flags);
    EXPECT_EQ(it->height, c.height);
  }
}

}  // namespace
}  // namespace engine
