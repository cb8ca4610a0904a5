/*
 * Drives RichTextModel without a window: each test builds a Box, feeds it markup or input calls,
 * and reads back the item list, the positions, the selection or what the fake host recorded. The
 * expected numbers rest on the Box's font size of 14: a single-byte character is 7 wide, a
 * double-byte one 14, and plain lines stand 16 apart, which is 14 * 1.2 cut to whole pixels. The
 * drawing tests pass the model a painter that writes down its calls as strings, so reuse of
 * earlier glyphs can be told from fresh drawing. Changing the font size or the default line gap
 * shifts nearly all the coordinates here.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/text/rich_text_model.h"
#include "tests/engine/rich_text_fake_host.h"

namespace engine {
namespace {

// Differs from 0, which the tables use in rows where no colour is compared.
constexpr uint32_t kDefaultColour = 0x010101;

// A box with a 100 x 100 text area and 14-pixel characters.
struct Box {
  // The style goes in before any text, so the whole text is laid out under the style, area and
  // size given here.
  explicit Box(uint32_t style = RTB_AUTOSCROLL, int32_t w = 100, int32_t h = 100) : model(&host) {
    model.SetStyle(style);
    model.SetArea(w, h);
    model.SetFontSize(14);
  }
  // Must stay declared before model: the model is built with the host's address, and members are
  // destroyed in reverse order, so the host outlives it.
  FakeRichTextHost host;
  RichTextModel model;
};

// One markup string and what it leaves behind. Only the last item's colour and flags are checked,
// so the character of interest has to come last in the markup.
struct MarkupCase {
  const char* markup;
  bool links;
  const char* text;     // characters of the items
  uint32_t lastColour;  // colour of the last item
  uint32_t lastFlags;   // flags the last item must carry
};

TEST(RichTextMarkup, TagsEscapesAndMalformedTags) {
  // Colours are held with red in the lowest byte: "#r" and c=255 both give 0x0000FF, and blue is
  // 0xFF0000. A tag that is not understood, or that needs links while they are off, stays in the
  // text as typed, while a picture tag naming an unknown image leaves nothing. A lead byte with no
  // second byte after it is dropped.
  const MarkupCase cases[] = {
      {"##", false, "#", kDefaultColour, ITEM_CHAR},
      {"#<", false, "<", kDefaultColour, ITEM_CHAR},
      {"#>", false, ">", kDefaultColour, ITEM_CHAR},
      {"#/", false, "/", kDefaultColour, ITEM_CHAR},
      {"#12", false, "#12", kDefaultColour, ITEM_CHAR},
      {"#rX", false, "X", 0x0000FF, ITEM_CHAR},
      {"#Bx", false, "x", 0xFF0000, ITEM_CHAR},
      {"#xa", false, "#xa", kDefaultColour, ITEM_CHAR},
      {"#", false, "#", kDefaultColour, ITEM_CHAR},
      {"<c=255,e=b,s=240>t", false, "t", 0x0000FF, ITEM_BOLD},
      {"<e=u>u", false, "u", kDefaultColour, ITEM_UNDERLINE},
      {"<e=i>i", false, "i", kDefaultColour, ITEM_ITALIC},
      {"<color=00FF00>g", false, "g", 0x00FF00, 0},
      {"<color=ff>r", false, "r", 0x0000FF, 0},
      {"<color=zz8000>q", false, "q", 0x008000, 0},
      {"<#g>g", false, "g", 0x00FF00, 0},
      {"<notify>", false, "", 0, 0},
      {"<x notify y>z", false, "z", kDefaultColour, 0},
      {"a<b", false, "a<b", kDefaultColour, 0},
      {"<xyz>", false, "<xyz>", kDefaultColour, 0},
      {"a\r\nb", false, "a\nb", kDefaultColour, 0},
      {"<c=255>a<>b", false, "ab", kDefaultColour, 0},
      {"<url=abc>", false, "abc", kDefaultColour, 0},
      {"<url=abc>", true, "abc", 0xFF0000, ITEM_LINK | ITEM_UNDERLINE | ITEM_LINK_END},
      {"<url_text=u,t>", true, "t", 0xFF0000, ITEM_LINK | ITEM_LINK_START | ITEM_LINK_END},
      {"<url_text=u,t>", false, "t", kDefaultColour, 0},
      {"<url_text=u>", true, "<url_text=u>", kDefaultColour, 0},
      {"<url_btn=http://a,btn>", false, "<url_btn=http://a,btn>", kDefaultColour, 0},
      {"<url_btn=http://a>", true, "<url_btn=http://a>", kDefaultColour, 0},
      {"<z=face01>", false, "@", 0, ITEM_OBJECT},
      {"<z=nothing>", false, "", 0, 0},
      {"<m=face01>", false, "@", 0, ITEM_OBJECT},
      {"<z=>x", false, "<z=>x", kDefaultColour, 0},
      {"<url_btn=http://a,btn>", true, "@", 0, ITEM_OBJECT | ITEM_BUTTON},
      {"\xb0\xa1", false, "\xb0\xa1", kDefaultColour, ITEM_DBCS},
      {"a\xb0", false, "a", kDefaultColour, ITEM_CHAR},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.markup);
    Box box;
    // Has to come before AppendText, since the tags are read while the text is being appended.
    box.model.EnableLinks(c.links);
    box.model.AppendText(c.markup);
    EXPECT_EQ(ItemText(box.model), c.text);
    // Rows such as "<notify>" make no items at all, so there may be no last item to look at.
    if (const RichTextItem* last = box.model.LastItem()) {
      // An object's colour is not compared; its rows carry a 0 there.
      if (!(last->flags & ITEM_OBJECT)) {
        EXPECT_EQ(last->colour, c.lastColour);
      }
      // Masked, so extra flags on the item pass and a lastFlags of 0 checks nothing.
      EXPECT_EQ(last->flags & c.lastFlags, c.lastFlags);
    }
  }
}

// Tags left open at the end of one AppendText must not colour or embolden the next one, and the
// box's own text colour must come through unchanged.
TEST(RichTextMarkup, StyleOfOneTextDoesNotReachTheNext) {
  Box box;
  box.model.AppendText("<c=255><e=b>red");
  box.model.AppendText("x");
  const RichTextItem* x = box.model.LastItem();
  EXPECT_EQ(x->colour, kDefaultColour);
  EXPECT_EQ(x->flags & ITEM_BOLD, 0u);
  EXPECT_EQ(box.model.GetTextColor(), kDefaultColour);
}

TEST(RichTextMarkup, SizesAreBoundedAndWidthsFollowTheSize) {
  Box box;
  // The "<>" puts the size back to 14 before the double-byte character, which is therefore 14 wide
  // and not 1000.
  box.model.AppendText("<size=5000>a<>\xb0\xa1<size=0>b<size=-3>c");
  EXPECT_EQ(NthItem(box.model, 0)->height, 1000);  // the bound of size=
  // A single-byte character is half its size wide: 1000 / 2.
  EXPECT_EQ(NthItem(box.model, 0)->width, 500);
  EXPECT_EQ(NthItem(box.model, 1)->width, 14);  // a double-byte character is size wide
  EXPECT_EQ(NthItem(box.model, 2)->height, 1);  // sizes below one are raised to one
  EXPECT_EQ(NthItem(box.model, 3)->height, 1);
}

// The items are "go " at 0 to 2, "here" at 3 to 6 and " now" from 7. Only 3 to 6 may answer with
// the link's id; their neighbours on both sides must answer 0.
TEST(RichTextMarkup, LinkRunsAreBoundToTheirCarrier) {
  Box box;
  box.model.EnableLinks(true);
  box.model.AppendText("go <url_text=http://x.test/a,here,tip> now");
  ASSERT_EQ(ItemText(box.model), "go here now");
  ASSERT_EQ(box.host.objects.size(), 1u);
  // Both names refer into the host's map, so they must not be read once Clear has emptied it.
  const auto& [id, link] = *box.host.objects.begin();
  EXPECT_EQ(link.url, "http://x.test/a");
  // The fake host keeps a link's tip in its image field.
  EXPECT_EQ(link.image, "tip");
  EXPECT_EQ(box.model.LinkObjectOf(NthItem(box.model, 2)), 0u);
  for (int i = 3; i < 7; ++i) EXPECT_EQ(box.model.LinkObjectOf(NthItem(box.model, i)), id);
  EXPECT_EQ(box.model.LinkObjectOf(NthItem(box.model, 7)), 0u);
  EXPECT_TRUE(NthItem(box.model, 3)->flags & ITEM_LINK_START);
  EXPECT_TRUE(NthItem(box.model, 6)->flags & ITEM_LINK_END);
  // Clearing the box destroys the carrier with the text.
  box.model.Clear();
  EXPECT_TRUE(box.host.objects.empty());
}

// Links are switched on through the style here, because url_btn stays plain text without them.
TEST(RichTextMarkup, ObjectsCopyAsTheirPlainText) {
  Box box(RTB_AUTOSCROLL | RTB_LINKS);
  box.model.AppendText("a<z=face01>b<url_btn=http://b.test,btn,10,8>");
  ASSERT_EQ(ItemText(box.model), "a@b@");
  const RichTextItem* pic = NthItem(box.model, 1);
  // No size in the tag, so the image's own 24 is taken; the button's tag gives 10 by 8, which wins
  // over the image's 40 by 20.
  EXPECT_EQ(pic->width, 24);
  const RichTextItem* btn = NthItem(box.model, 3);
  EXPECT_EQ(btn->width, 10);
  EXPECT_EQ(btn->height, 8);
  EXPECT_EQ(btn->spacing, 0);
  box.model.SelectAll();
  // A picture copies as the host's fixed text and a button as its address, so the copied string is
  // longer than the four items.
  EXPECT_EQ(box.model.SelectionText(), "a[图片]bhttp://b.test");
}

TEST(RichTextMarkup, UnknownFacesTakeSlotsOfTheirOwn) {
  Box box;
  // Two faces hold slots before any text arrives.
  EXPECT_EQ(box.model.GetFaceCount(), 2);
  box.model.AppendText("<face=Foo>a<face=Bar>b<face=宋体>c");
  EXPECT_STREQ(NthItem(box.model, 0)->face, "Foo");
  EXPECT_STREQ(NthItem(box.model, 1)->face, "Bar");
  // Compares pointers, not names: a face already in the table must reuse slot 0 instead of taking
  // a new one.
  EXPECT_EQ(NthItem(box.model, 2)->face, box.model.FaceSlot(0));
  // A name beyond the slot size is cut; a full table gives no face.
  Box full;
  std::string markup = "<face=" + std::string(40, 'n') + ">x";
  // With two slots taken at the start, the long name and these twenty ask for 23 in all. The check
  // on the last item needs kMaxFaces to be below 23, or the last name would still find a slot.
  for (int i = 0; i < 20; ++i) markup += "<face=f" + std::to_string(i) + ">y";
  full.model.AppendText(markup.c_str());
  EXPECT_EQ(std::string(NthItem(full.model, 0)->face), std::string(31, 'n'));
  EXPECT_EQ(full.model.LastItem()->face, nullptr);
  EXPECT_EQ(full.model.GetFaceCount(), RichTextModel::kMaxFaces);
}

// Where one item should stand after layout. lineTop is the top of its line and y the top of the
// item itself; they differ when a taller item shares the line.
struct LayoutCase {
  const char* name;
  const char* markup;
  int32_t lineGapPixels;  // -1 keeps the default fraction
  int32_t spacing;
  int index;
  int32_t x, lineTop, y;
};

TEST(RichTextLayout, LineBreaksGapsAndBottomAlignment) {
  // The table keeps thirty.c_str(), so this string has to live as long as the table and stay
  // unchanged.
  const std::string thirty(30, 'a');
  // Fourteen characters take 98 of the 100 pixels and a fifteenth would end at 105, so it wraps.
  // With a spacing of 1 each step is 8: the thirteenth would run from 96 to 103, so index 12
  // wraps. A gap of 3 pixels puts the next line at 14 + 3 = 17. Beside a character of 20, one of
  // 14 is lowered by 6 to share its bottom edge.
  const LayoutCase cases[] = {
      {"14 fit", thirty.c_str(), -1, 0, 13, 91, 0, 0},
      {"15th wraps", thirty.c_str(), -1, 0, 14, 0, 16, 16},
      {"gap of 3 pixels", thirty.c_str(), 3, 0, 14, 0, 17, 17},
      {"spacing narrows", thirty.c_str(), -1, 1, 12, 0, 16, 16},
      {"line feed ends its line", "ab\ncd", -1, 0, 3, 0, 16, 16},
      {"taller char lifts the line", "a<size=20>b", -1, 0, 0, 0, 0, 6},
      {"double-byte", "\xb0\xa1\xb0\xa1", -1, 0, 1, 14, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Box box;
    // A row with -1 skips the call, which leaves the default gap in force.
    if (c.lineGapPixels >= 0) box.model.SetLineGap(c.lineGapPixels);
    box.model.SetCharSpacing(c.spacing);
    box.model.AppendText(c.markup);
    const RichTextItem* it = NthItem(box.model, c.index);
    ASSERT_NE(it, nullptr);
    EXPECT_EQ(it->x, c.x);
    EXPECT_EQ(it->lineTop, c.lineTop);
    EXPECT_EQ(it->y, c.y);
  }
}

TEST(RichTextLayout, ContinuationsAndLineFeedsAtTheEnd) {
  Box box;
  box.model.AppendText("ab");
  // The place where the next item goes: two characters of 7.
  EXPECT_EQ(box.model.LayoutX(), 14);
  box.model.AppendText("<size=20>c");
  // The line begun by the earlier text is placed again on the taller height.
  EXPECT_EQ(NthItem(box.model, 0)->y, 6);
  // Line height 20 less the character's 14.
  EXPECT_EQ(NthItem(box.model, 1)->y, 6);
  EXPECT_EQ(NthItem(box.model, 1)->x, 7);
  EXPECT_EQ(NthItem(box.model, 2)->x, 14);
  EXPECT_EQ(NthItem(box.model, 2)->y, 0);
  box.model.AppendText("\n");
  // The line feed is only 14 high, but the next line is measured from the tallest item on this
  // one, the 20 of 'c'.
  EXPECT_EQ(box.model.LayoutX(), 0);
  EXPECT_EQ(box.model.LayoutY(), 24);  // 20 * 1.2
  box.model.AppendText("d");
  EXPECT_EQ(box.model.LastItem()->lineTop, 24);
  // Two lines hold text, yet the count is 1: the line still open at the end is not counted.
  EXPECT_EQ(box.model.GetLineCount(), 1);
}

// At 150 pixels the picture fits on no line. It must still be placed, on a line of its own, with
// text before and after it kept off that line.
TEST(RichTextLayout, AnItemWiderThanTheAreaStandsAlone) {
  Box box;
  box.host.images["wide"] = {150, 30};
  box.model.AppendText("ab<z=wide>cd");
  EXPECT_EQ(NthItem(box.model, 2)->x, 0);
  EXPECT_EQ(NthItem(box.model, 2)->lineTop, 16);
  EXPECT_EQ(NthItem(box.model, 3)->x, 0);
  // The picture's line starts at 16 and takes 30 * 1.2 = 36, so 'c' starts at 52.
  EXPECT_EQ(NthItem(box.model, 3)->lineTop, 16 + 36);
}

TEST(RichTextLayout, LineLimitDropsLinesFromTheTop) {
  Box box(RTB_AUTOSCROLL, 100, 20);
  box.model.SetMaxLines(2);
  box.model.AppendText("one\ntwo\n");
  // Two finished lines meet the limit of two exactly, so nothing is dropped yet.
  EXPECT_EQ(box.model.OriginY(), 0);
  box.model.AppendText("three\n");
  EXPECT_EQ(ItemText(box.model), "two\nthree\n");
  // This is 14 and not 16: the gap under the dropped line stays, which is why the first remaining
  // item, at 16, stands 2 below the origin.
  EXPECT_EQ(box.model.OriginY(), 14);  // the bottom of the dropped line
  EXPECT_GE(box.model.ScrollY(), box.model.OriginY());
  // Remaining items keep their positions; the content top moves down instead.
  EXPECT_EQ(box.model.FirstItem()->lineTop, 16);
  box.model.ScrollTo(0);
  // Scroll positions count from the origin once lines have been dropped, so a request for 0 is
  // raised to 14.
  EXPECT_EQ(box.model.ScrollY(), box.model.OriginY());
  box.model.ScrollToEnd();
  EXPECT_EQ(box.model.ScrollY(),
            box.model.OriginY() + static_cast<int32_t>(box.model.GetContentHeight()) - 20);
  // A limit that no text can meet ends the trimming instead of spinning.
  box.model.SetMaxLines(0);
  box.model.SetMaxLines(-5);
  // One finished line is left even under a limit of zero or less.
  EXPECT_EQ(box.model.GetLineCount(), 1);
}

// The sixteen characters need 112 pixels in a 50-pixel box, and none may wrap.
TEST(RichTextLayout, SingleLineBoxScrollsSideways) {
  Box box(RTB_SINGLE_LINE | RTB_AUTOSCROLL, 50, 20);
  box.model.AppendText("abcdefghijklmnop");
  const RichTextItem* last = box.model.LastItem();
  EXPECT_EQ(last->x, 15 * 7);
  // Placed from the bottom edge of the box, one pixel up: 20 - 1 - 14 = 5.
  EXPECT_EQ(last->y, 20 - 1 - 14);
  EXPECT_EQ(box.model.GetContentWidth(), 16u * 7);
  // Autoscroll shows the end of the text with 2 pixels to spare: 112 - 50 + 2 = 64.
  EXPECT_EQ(box.model.ScrollX(), 16 * 7 - 50 + 2);
}

TEST(RichTextLayout, HiddenItemsCloseTheirGapOnRelayout) {
  Box box;
  box.model.AppendText("abc");
  box.model.HideItemAt(1);
  // Hiding alone moves nothing. 'c' keeps its place until RelayoutAll, and showing the items again
  // is likewise followed by a relayout here.
  EXPECT_EQ(NthItem(box.model, 2)->x, 14);
  box.model.RelayoutAll();
  EXPECT_EQ(NthItem(box.model, 2)->x, 7);
  // The point now lies on 'c'. The hidden 'b' is still in the list but must not be hit.
  EXPECT_EQ(box.model.ItemAt(8, 5), NthItem(box.model, 2));
  box.model.ShowAllItems();
  box.model.RelayoutAll();
  EXPECT_EQ(NthItem(box.model, 2)->x, 14);
}

TEST(RichTextLayout, NarrowingTheAreaLaysTheTextOutAgain) {
  Box box;
  box.model.AppendText(std::string(20, 'a').c_str());
  EXPECT_EQ(NthItem(box.model, 14)->lineTop, 16);
  // Fifty pixels hold seven characters, 49 wide, so index 7 opens the second line and index 14 the
  // third, with no new text appended.
  box.model.SetArea(50, 100);
  EXPECT_EQ(NthItem(box.model, 7)->lineTop, 16);
  EXPECT_EQ(NthItem(box.model, 14)->lineTop, 32);
  EXPECT_EQ(box.model.GetLineCount(), 2);
}

// The caret item is the one the caret stands before. The items are 'a' 0, 'b' 1, the line feed 2,
// 'c' 3 and 'd' 4. The half of a 7-pixel character is cut to 3, so on 'b', from 7 to 14, x 9 is
// still the left half and x 10 belongs to the item after it.
TEST(RichTextInput, CaretByTheHalfOfACharacter) {
  Box box(RTB_AUTOSCROLL | RTB_CARET | RTB_SELECTABLE);
  box.model.AppendText("ab\ncd");
  struct {
    int32_t x, y;
    int expected;  // item index, -1 = the end
  } cases[] = {{0, 5, 0},  {2, 5, 0},    {3, 5, 1},
               {9, 5, 1},  {10, 5, 2},   {60, 5, 2},  // right of the line: before its line feed
               {3, 20, 4}, {11, 20, -1}, {60, 20, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    // nullptr is the caret's place after the last item, not a failure.
    RichTextItem* expected = c.expected < 0 ? nullptr : NthItem(box.model, c.expected);
    EXPECT_EQ(box.model.CaretItemAt(c.x, c.y), expected);
  }
}

TEST(RichTextInput, TextGoesInAtTheCaret) {
  Box box(RTB_AUTOSCROLL | RTB_CARET | RTB_SELECTABLE);
  box.model.AppendText("ac");
  box.model.PlaceCaret(NthItem(box.model, 1));
  box.model.AppendText("b");
  EXPECT_EQ(ItemText(box.model), "abc");
  // The caret stays on the same item, 'c', which the insertion has moved from index 1 to 2, so
  // further typing goes on after 'b'.
  EXPECT_EQ(box.model.GetCaretItem(), NthItem(box.model, 2));
  EXPECT_EQ(NthItem(box.model, 2)->x, 14);
  // A selection is replaced by the new text.
  box.model.SelectRange(NthItem(box.model, 0), NthItem(box.model, 2));
  box.model.AppendText("x");
  // The end of a range is not part of it: items 0 and 1 are replaced and 'c' at 2 stays.
  EXPECT_EQ(ItemText(box.model), "xc");
  EXPECT_FALSE(box.model.HasSelection());
}

TEST(RichTextInput, DragAndDoubleClickSelectAndCopy) {
  Box box(RTB_AUTOSCROLL | RTB_SELECTABLE);
  box.model.AppendText("hello world foo");
  // A drag begins and ends between characters: x 0 lies in the left half of 'h', so the anchor
  // stands before it.
  box.model.BeginMouseSelection(0, 5);
  box.model.DragMouseSelection(32, 5);  // the right half of the first 'o' (31..34)
  EXPECT_TRUE(box.model.Selecting());
  EXPECT_EQ(box.model.SelectionText(), "");  // refused while the button is held
  box.model.EndMouseSelection();
  EXPECT_EQ(box.model.SelectionText(), "hello");
  EXPECT_TRUE(box.model.CopySelection());
  EXPECT_EQ(box.host.clipboard, "hello");
  // Dragging backwards selects from the point to the anchor.
  box.model.BeginMouseSelection(40, 5);  // the right half of the space: the caret goes before 'w'
  box.model.DragMouseSelection(0, 5);
  box.model.EndMouseSelection();
  EXPECT_EQ(box.model.SelectionText(), "hello ");

  struct {
    int32_t x;
    const char* word;
  } words[] = {{45, "world"}, {3, "hello"}, {90, "foo"}};
  // Any point on a word takes the whole word and leaves out the spaces around it: 45 falls on the
  // 'w', 3 on the 'h' and 90 on the 'f'.
  for (const auto& w : words) {
    box.model.DoubleClickAt(w.x, 5);
    EXPECT_EQ(box.model.SelectionText(), w.word);
  }
  Box dbcs(RTB_AUTOSCROLL | RTB_SELECTABLE);
  dbcs.model.AppendText("\xb0\xa1\xb0\xa2\xb0\xa3");
  // The second character runs from 14 to 28. Neighbouring double-byte characters do not join into
  // a word, so it is selected alone.
  dbcs.model.DoubleClickAt(20, 5);
  EXPECT_EQ(dbcs.model.SelectionText(), "\xb0\xa2");
}

TEST(RichTextInput, DraggingPastTheViewScrollsAndSelectsToItsCorner) {
  Box box(RTB_AUTOSCROLL | RTB_SELECTABLE, 100, 40);
  for (int i = 0; i < 10; ++i) box.model.AppendText("line\n");
  const int32_t end = box.model.ScrollY();
  // Mouse points are given in the text's coordinates, not the view's, so the scroll position is
  // part of y.
  box.model.BeginMouseSelection(14, end + 20);
  box.model.DragMouseSelection(50, end - 30);  // above the view
  // One drag beyond the edge scrolls three steps of the font size, 42 pixels, however far outside
  // the point is.
  EXPECT_EQ(box.model.ScrollY(), end - 3 * 14);
  // The selection reaches only to the top-left corner of the view after the scroll, not to the
  // point itself. Having been dragged upwards, that end is now the start.
  EXPECT_EQ(box.model.SelectionStart(), box.model.CaretItemAt(0, end - 3 * 14));
  box.model.DragMouseSelection(50, end + 500);  // below it: back down, to its last row
  EXPECT_EQ(box.model.ScrollY(), end);
  box.model.EndMouseSelection();
  EXPECT_FALSE(box.model.SelectionText().empty());
}

// Copying must yield nothing although everything is selected, and the clipboard must be left as it
// was.
TEST(RichTextInput, PasswordBoxesDrawStarsAndCopyNothing) {
  Box box(RTB_AUTOSCROLL | RTB_SELECTABLE | RTB_PASSWORD);
  box.model.AppendText("a\xb0\xa1");
  box.model.SelectAll();
  EXPECT_EQ(box.model.SelectionText(), "");
  EXPECT_FALSE(box.model.CopySelection());
  EXPECT_EQ(box.host.clipboard, "");
  EXPECT_EQ(box.model.DisplayText(*NthItem(box.model, 0)), "*");
  // One star for each byte, so a double-byte character shows two and keeps its width.
  EXPECT_EQ(box.model.DisplayText(*NthItem(box.model, 1)), "**");
}

// The clipboard holds a picture tag, a colour code and a colour tag. Each has to arrive as plain
// characters, so no object is made and the colour stays at the default. The carriage return is
// dropped and the line feed kept.
TEST(RichTextInput, PastedTextIsNotReadAsMarkup) {
  Box box(RTB_AUTOSCROLL | RTB_CARET | RTB_SELECTABLE);
  box.host.clipboard = "<z=face01>#r<c=255>x\r\n";
  box.model.PasteText();
  EXPECT_EQ(ItemText(box.model), "<z=face01>#r<c=255>x\n");
  EXPECT_EQ(box.model.LastItem()->colour, kDefaultColour);
  EXPECT_TRUE(box.host.objects.empty());
}

TEST(RichTextInput, OnlyWebAddressesOpen) {
  // The scheme must be http or https in either case. An address without a scheme is refused, and
  // so is one with spaces in it, even after a good scheme.
  struct {
    const char* url;
    bool opens;
  } cases[] = {
      {"http://example.test/a", true},  {"HTTPS://example.test", true},
      {"file:///etc/passwd", false},    {"/usr/bin/xterm", false},
      {"C:\\Windows\\calc.exe", false}, {"javascript:alert(1)", false},
      {"mailto:a@b.test", false},       {"www.example.test", false},
      {"http://a.test/ -e sh", false},  {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    Box box;
    EXPECT_EQ(box.model.OpenLink(c.url), c.opens);
    // A refused address must not reach the host at all, so the return value alone is not enough to
    // check.
    EXPECT_EQ(box.host.opened.size(), c.opens ? 1u : 0u);
  }
  // A text-link run opens the text of the whole run.
  Box box;
  box.model.AppendText("x");
  box.model.SetItemStyle(ITEM_TEXT_LINK);
  box.model.AppendText("http://t.test");
  // Ends the run; otherwise " y" would count as part of the address.
  box.model.SetItemStyle(0);
  box.model.AppendText(" y");
  // Index 5 is the ':' in the middle of the run, so the address has to be gathered both backwards
  // and forwards from it.
  EXPECT_TRUE(box.model.OpenTextLink(NthItem(box.model, 5)));
  ASSERT_EQ(box.host.opened.size(), 1u);
  EXPECT_EQ(box.host.opened[0], "http://t.test");
  // 'x' carries no link style, so there is no run to open.
  EXPECT_FALSE(box.model.OpenTextLink(NthItem(box.model, 0)));
}

TEST(RichTextInput, DeletionsKeepTheCaretInPlace) {
  Box box(RTB_AUTOSCROLL | RTB_CARET | RTB_SELECTABLE);
  box.model.AppendText("abcdef");
  box.model.PlaceCaret(box.model.FirstItem());
  box.model.DeleteBackward();  // at the first item: nothing
  EXPECT_EQ(ItemText(box.model), "abcdef");
  // Selects "bc". With a selection, deleting backwards removes just that and not the 'a' before it
  // as well.
  box.model.SelectRange(NthItem(box.model, 1), NthItem(box.model, 3));
  box.model.DeleteBackward();
  EXPECT_EQ(ItemText(box.model), "adef");
  // The caret ends up on 'd', the first item after the removed ones, and 'd' has closed up to x 7.
  EXPECT_EQ(box.model.GetCaretItem(), NthItem(box.model, 1));
  EXPECT_EQ(NthItem(box.model, 1)->x, 7);
  // Removes the item the caret stands on, here 'd'.
  box.model.DeleteForward();
  EXPECT_EQ(ItemText(box.model), "aef");
  box.model.PlaceCaret(nullptr);
  box.model.DeleteBackward();
  // From the end of the text the last item goes, and the caret remains at the end.
  EXPECT_EQ(ItemText(box.model), "ae");
  EXPECT_EQ(box.model.GetCaretItem(), nullptr);
}

// Lines are dropped while a caret or selection may still point at their items. The first append
// replaces 'a', giving "cd", a line feed, then 'b' and its line feed, and the limit of one removes
// the first line. The last append pushes out the line of 'b', where the caret had stood.
TEST(RichTextInput, CaretSurvivesTheLinesItStoodOnBeingDropped) {
  Box box(RTB_AUTOSCROLL | RTB_CARET | RTB_SELECTABLE, 100, 20);
  box.model.SetMaxLines(1);
  box.model.AppendText("ab\n");
  box.model.PlaceCaret(NthItem(box.model, 1));
  box.model.SelectRange(NthItem(box.model, 0), NthItem(box.model, 1));
  box.model.AppendText("cd\n");  // inserted before 'b'; the limit then drops the first line
  box.model.PlaceCaret(nullptr);
  box.model.AppendText("ef\n");
  // Walks the whole list, so a broken link or an item without a character would show here.
  for (RichTextItem* it = box.model.FirstItem(); it; it = it->next) EXPECT_NE(it->code, 0u);
  EXPECT_FALSE(box.model.HasSelection() && box.model.SelectionStart() == nullptr);
}

TEST(RichTextInput, WheelAndArrowsScrollWithinTheContent) {
  Box box(RTB_AUTOSCROLL | RTB_CARET | RTB_SELECTABLE, 100, 40);
  for (int i = 0; i < 10; ++i) box.model.AppendText("line\n");
  const int32_t end = box.model.ScrollY();
  // Autoscroll has brought the view to the lowest position there is, which is the content height
  // less the view's 40.
  EXPECT_EQ(end, static_cast<int32_t>(box.model.GetContentHeight()) - 40);
  // The caret's room below the last line is counted once.
  const uint32_t height = box.model.GetContentHeight();
  // The same limit is set twice so that, if the extra room were added on each call, the height
  // would grow.
  box.model.SetMaxLines(1000);
  box.model.SetMaxLines(1000);
  EXPECT_EQ(box.model.GetContentHeight(), height);
  box.model.ScrollUp();
  EXPECT_EQ(box.model.ScrollY(), end - 3 * 14);
  box.model.ScrollDown();
  // One step down undoes one step up exactly, and the next must stop at the end.
  EXPECT_EQ(box.model.ScrollY(), end);
  box.model.ScrollDown();
  EXPECT_EQ(box.model.ScrollY(), end);
  // Ten steps are 420 pixels, more than the content holds, so the position has to stop at 0.
  for (int i = 0; i < 10; ++i) box.model.ScrollUp();
  EXPECT_EQ(box.model.ScrollY(), 0);

  // Caret moves: up from the second line keeps the column, down goes back.
  Box caret(RTB_AUTOSCROLL | RTB_CARET | RTB_SELECTABLE);
  caret.model.AppendText("abcd\nefgh");
  // The items are "abcd" at 0 to 3, the line feed at 4 and "efgh" at 5 to 8. 'g' stands at x 14,
  // as does 'c' above it.
  caret.model.PlaceCaret(NthItem(caret.model, 7));  // 'g'
  caret.model.CaretUp();
  EXPECT_EQ(caret.model.GetCaretItem(), NthItem(caret.model, 2));
  caret.model.CaretDown();
  EXPECT_EQ(caret.model.GetCaretItem(), NthItem(caret.model, 7));
  caret.model.CaretRight();
  caret.model.CaretRight();
  // The first step goes to 'h', the second past it to the end.
  EXPECT_EQ(caret.model.GetCaretItem(), nullptr);
  caret.model.CaretLeft();
  EXPECT_EQ(caret.model.GetCaretItem(), NthItem(caret.model, 8));
  // Up from the very end goes to the line above, at the same column, not one step left.
  caret.model.CaretRight();
  ASSERT_EQ(caret.model.GetCaretItem(), nullptr);
  caret.model.CaretUp();
  ASSERT_NE(caret.model.GetCaretItem(), nullptr);
  EXPECT_EQ(caret.model.GetCaretItem()->lineTop, NthItem(caret.model, 0)->lineTop);
  EXPECT_EQ(caret.model.GetCaretItem(), NthItem(caret.model, 4));  // after the 'd'
  // On a one-line text there is no line above: the caret stays at the end.
  Box one(RTB_AUTOSCROLL | RTB_CARET | RTB_SELECTABLE);
  one.model.AppendText("abcd");
  one.model.PlaceCaret(nullptr);
  one.model.CaretUp();
  EXPECT_EQ(one.model.GetCaretItem(), nullptr);
}

TEST(RichTextInput, CaretPlaceOfEmptyBoxesAndLineEnds) {
  Box multi(RTB_CARET | RTB_SELECTABLE);
  multi.model.PlaceCaret(nullptr);
  // With no item to measure, the caret takes the font size in a box of many lines and the full box
  // height in a single-line one.
  EXPECT_EQ(multi.model.GetCaretPlace().height, 14);
  Box single(RTB_CARET | RTB_SELECTABLE | RTB_SINGLE_LINE, 100, 22);
  single.model.PlaceCaret(nullptr);
  EXPECT_EQ(single.model.GetCaretPlace().height, 22);
  multi.model.AppendText("ab\n");
  multi.model.PlaceCaret(nullptr);
  // After a closing line feed the caret stands at the start of the row below, one pixel in. Its
  // bottom is two font heights down, 14 + 14.
  EXPECT_EQ(multi.model.GetCaretPlace().x, 1);
  EXPECT_EQ(multi.model.GetCaretPlace().bottom, 28);
}

TEST(RichTextDraw, OnlyItemsInsideTheViewAreWalked) {
  Box box(RTB_AUTOSCROLL, 100, 30);
  for (int i = 0; i < 5; ++i) box.model.AppendText("ab\n");
  // The lines stand at 0, 16, 32, 48 and 64 and the view covers 32 to 62. The second line ends at
  // 30 and the fifth starts at 64, so only the third and fourth are walked.
  box.model.ScrollTo(32);
  std::string seen;
  box.model.ForEachVisible([&](const RichTextItem& it, int32_t, int32_t y) {
    seen += RichTextModel::CharBytes(it);
    // The y passed in is relative to the view, so an item counts once any part of it lies between
    // 0 and 30.
    EXPECT_GT(y + it.height, 0);
    EXPECT_LT(y, 30);
  });
  EXPECT_EQ(seen, "ab\nab\n");
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// Records what a render does, glyph by glyph.
struct RecordingPainter : RichTextPainter {
  // Clears the lists first, so after a render they hold that render alone and one painter can
  // serve several boxes in turn.
  void BeginRender(bool save) override {
    saved = save;
    drawn.clear();
    copied.clear();
    objects.clear();
  }
  // Written as text@x,y in view coordinates.
  void DrawGlyph(const RichTextItem&, int32_t x, int32_t y, const std::string& text) override {
    drawn.push_back(text + "@" + std::to_string(x) + "," + std::to_string(y));
  }
  // Written as source>target. The size is left out, so a wrong width or height would not be
  // noticed.
  void CopyFromCache(int32_t sx, int32_t sy, int32_t dx, int32_t dy, int32_t, int32_t) override {
    copied.push_back(std::to_string(sx) + "," + std::to_string(sy) + ">" + std::to_string(dx) +
                     "," + std::to_string(dy));
  }
  void PlaceObject(uint32_t id, int32_t x, int32_t y, int32_t, int32_t) override {
    objects.push_back(std::to_string(id) + "@" + std::to_string(x) + "," + std::to_string(y));
  }
  bool saved = false;
  std::vector<std::string> drawn, copied, objects;
};

TEST(RichTextDraw, ScrollingReusesGlyphsThatStayInView) {
  Box box(0, 100, 40);  // lines at 0, 16, 32, 48: two and a half fit
  box.model.AppendText("ab\ncd\nef\ngh");
  RecordingPainter p;
  box.model.Render(p, true);  // the first render has nothing to reuse
  EXPECT_FALSE(p.saved);
  // Line feeds count as glyphs, so three lines of two letters make nine. The third line, from 32
  // to 46, is cut by the view's edge at 40 but is drawn all the same.
  EXPECT_EQ(p.drawn.size(), 9u);  // "ab\n", "cd\n", "ef\n"
  box.model.ScrollTo(16);
  box.model.Render(p, true);
  EXPECT_TRUE(p.saved);
  // 'c', 'd' and the line feed were wholly inside both views: copied up by 16 pixels.
  EXPECT_EQ(p.copied, (std::vector<std::string>{"0,16>0,0", "7,16>7,0", "14,16>14,0"}));
  // The third line is in both views, but the first showed only part of it, so it has to be drawn
  // again in full.
  EXPECT_EQ(p.drawn.front(), "e@0,16");
  EXPECT_EQ(p.drawn.back(), "h@7,32");
  // A caret box always draws afresh; a password box draws stars.
  Box edit(RTB_CARET | RTB_PASSWORD, 100, 40);
  edit.model.AppendText("a\xb0\xa1<z=face01>");
  edit.model.Render(p, true);
  // Rendered twice because only a second render could have anything to reuse.
  edit.model.Render(p, true);
  EXPECT_FALSE(p.saved);
  EXPECT_EQ(p.drawn, (std::vector<std::string>{"*@0,10", "**@7,10"}));
  EXPECT_EQ(p.objects.size(), 1u);
}

TEST(RichTextDraw, GlyphsOfALineLaidOutAgainAreDrawnAfresh) {
  Box box(0, 100, 40);
  box.model.AppendText("ab");
  RecordingPainter p;
  box.model.Render(p, true);
  box.model.Render(p, true);
  // Nothing has changed between the two renders, so both glyphs are copied. This shows that reuse
  // works before the next step expects none.
  EXPECT_EQ(p.copied.size(), 2u);
  box.model.AppendText("<size=20>c");  // the line grows: 'a' and 'b' move down
  box.model.Render(p, true);
  // The scroll position is the same, but 'a' and 'b' now stand at 20 - 14 = 6, so their earlier
  // places no longer hold.
  EXPECT_TRUE(p.copied.empty());
  EXPECT_EQ(p.drawn, (std::vector<std::string>{"a@0,6", "b@7,6", "c@14,0"}));
}

TEST(RichTextDraw, ScrollBarStateFollowsTheContent) {
  Box box(RTB_AUTOSCROLL, 100, 40);
  box.model.AppendText("ab");
  // One line of 14 fits in the 40-pixel view.
  EXPECT_FALSE(box.model.VerticalBarState().needed);
  for (int i = 0; i < 6; ++i) box.model.AppendText("\nline");
  ScrollBarState v = box.model.VerticalBarState();
  EXPECT_TRUE(v.needed);
  EXPECT_EQ(v.page, 40);
  EXPECT_EQ(v.total, box.model.GetContentHeight());
  // Autoscroll keeps the end in view, so the bar stands at its last position.
  EXPECT_EQ(v.position, v.total - 40);
  box.model.Clear();
  // The state is worked out from the present content, so an emptied box no longer asks for a bar.
  EXPECT_FALSE(box.model.VerticalBarState().needed);
}

}  // namespace
}  // namespace engine
