/*
 * Drives the edit box model without a window: characters go in through OnChar, keys through
 * HandleKey or OnKeyDown, and the tests read back text, caret and selection. A fake host stands in
 * for the surroundings and holds the clipboard that paste reads and copy writes. Submitted texts
 * come out through a callback that the helper struct collects in a vector. Nothing is handed out
 * until SetSubmitEvent has been called, so tests that expect a submission set it first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/objects/edit_box_model.h"
#include "tests/engine/rich_text_fake_host.h"

namespace engine {
namespace {

struct Edit {
  explicit Edit(uint32_t style = RTB_SINGLE_LINE) : box(&host) {
    box.CreateEditBox(200, 22, style);
    box.TakeFocus();
    // The callback keeps this object's address, so an Edit must stay where it was built and not be
    // copied or moved.
    box.onSubmit = [this](uint32_t target, uint32_t code, std::string text) {
      submitted.push_back({target, code, std::move(text)});
    };
  }
  void Type(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
      // A byte above 0x80 leads a two-byte character, and both bytes must reach OnChar in one
      // call: "a\xb0\xa1" makes two calls, not three.
      size_t n = static_cast<uint8_t>(text[i]) > 0x80 ? 2 : 1;
      box.OnChar(text.substr(i, n).c_str());
      i += n;
    }
  }
  struct Sent {
    uint32_t target, code;
    std::string text;
  };
  // Declared before the box, which is given its address: members are built in this order and
  // destroyed in reverse, so the host outlives the box.
  FakeRichTextHost host;
  EditBoxModel box;
  std::vector<Sent> submitted;
};

// The limit counts bytes. Five two-byte characters fill 10, and after nine single bytes a two-byte
// one would make 11, so it stays out whole and the length remains 9. A limit of 0 means none.
TEST(EditBox, LengthLimitCountsOneAndTwoByteCharacters) {
  struct {
    const char* typed;
    int32_t limit;
    const char* kept;
  } cases[] = {
      {"0123456789X", 10, "0123456789"},
      {"\xb0\xa1\xb0\xa2\xb0\xa3\xb0\xa4\xb0\xa5\xb0\xa6", 10,
       "\xb0\xa1\xb0\xa2\xb0\xa3\xb0\xa4\xb0\xa5"},
      {"012345678\xb0\xa1", 10, "012345678"},
      {"abc", 0, "abc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    Edit e;
    int full = 0;
    e.box.onFull = [&] { ++full; };
    e.box.SetMaxLength(c.limit);
    e.Type(c.typed);
    EXPECT_EQ(e.box.GetText(), c.kept);
    EXPECT_LE(e.box.GetLength(), c.limit > 0 ? c.limit : 1000);
  }
}

TEST(EditBox, LimitTrimsTheInsertedTextNotTheTextAfterTheCaret) {
  Edit e;
  e.box.SetMaxLength(6);
  e.Type("abcd");
  e.box.HandleKey(KEY_LEFT, false);
  e.box.HandleKey(KEY_LEFT, false);
  // The caret stands after "ab" with four of six bytes used, so only "XY" fits and "cd" is
  // untouched. The caret item is then 'c', index 4 counted from 0.
  e.box.AppendText("XYZ");
  EXPECT_EQ(e.box.GetText(), "abXYcd");
  EXPECT_EQ(e.box.GetCaretItem(), NthItem(e.box, 4));
  e.host.clipboard = "123";
  // Backspace takes the 'Y' and frees one byte, which is all that the paste of "123" can use.
  e.box.HandleKey(KEY_BACK, false);
  e.box.HandleKey(KEY_V, true);
  EXPECT_EQ(e.box.GetText(), "abX1cd");

  // A long paste keeps what fits; a double-byte character that does not fit whole stays out.
  Edit p;
  p.box.SetMaxLength(10);
  p.Type("abc");
  p.host.clipboard = "012345\xb0\xa1" + std::string(20000, 'z');
  p.box.HandleKey(KEY_V, true);
  // Three bytes plus six make nine; the two-byte character needs eleven, and the paste ends there
  // instead of filling the last byte with a later 'z'.
  EXPECT_EQ(p.box.GetText(), "abc012345");
  p.box.SelectAll();
  p.box.HandleKey(KEY_V, true);  // the selection's room is given back
  EXPECT_EQ(p.box.GetText(), "012345\xb0\xa1zz");
}

TEST(EditBox, EditingKeys) {
  Edit e;
  e.Type("hello");
  EXPECT_EQ(e.box.HandleKey(KEY_BACK, false), 1);
  EXPECT_EQ(e.box.GetText(), "hell");
  e.box.HandleKey(KEY_LEFT, false);
  e.box.HandleKey(KEY_LEFT, false);
  // Two steps left from the end of "hell" put the caret after "he", so Delete takes the first 'l'.
  e.box.HandleKey(KEY_DELETE, false);
  EXPECT_EQ(e.box.GetText(), "hel");
  e.box.HandleKey(KEY_RIGHT, false);
  e.Type("p");
  EXPECT_EQ(e.box.GetText(), "help");
  // A return of 0 means the box did not take the key: V counts only with Ctrl.
  EXPECT_EQ(e.box.HandleKey(KEY_V, false), 0);
  EXPECT_EQ(e.box.HandleKey('Q', false), 0);
  int partner = 0, escape = 0;
  e.box.onFocusPartner = [&] { ++partner; };
  e.box.onEscape = [&] { ++escape; };
  e.box.HandleKey(KEY_TAB, false);
  e.box.HandleKey(KEY_ESCAPE, false);
  EXPECT_EQ(partner, 1);
  EXPECT_EQ(escape, 1);
}

TEST(EditBox, EnterSubmitsOrStartsANewLine) {
  Edit single;
  int hidden = 0;
  single.box.onHide = [&] { ++hidden; };
  single.Type("hi");
  single.box.HandleKey(KEY_ENTER, false);  // no submit event yet: a line feed goes in
  EXPECT_TRUE(single.submitted.empty());
  single.box.Clear();
  single.Type("hi");
  // The last argument asks for the box to be hidden on submit, which is why onHide runs once.
  single.box.SetSubmitEvent(7, 1234, true);
  single.box.HandleKey(KEY_ENTER, false);
  ASSERT_EQ(single.submitted.size(), 1u);
  EXPECT_EQ(single.submitted[0].target, 7u);
  EXPECT_EQ(single.submitted[0].code, 1234u);
  EXPECT_EQ(single.submitted[0].text, "hi");
  EXPECT_EQ(hidden, 1);
  EXPECT_EQ(single.box.GetText(), "hi");  // the receiver clears the box when it wants to

  Edit multi(0);
  multi.box.SetSubmitEvent(7, 1234, false);
  multi.Type("a");
  multi.box.HandleKey(KEY_ENTER, false);
  multi.Type("b");
  EXPECT_EQ(multi.box.GetText(), "a\nb");
  EXPECT_TRUE(multi.submitted.empty());
}

// After the third Enter the position is on "c", so the first Up gives "b". Up from the oldest
// entry wraps to the newest, and Down from the newest wraps to the oldest.
TEST(EditBox, HistoryWrapsBothWays) {
  Edit e(RTB_SINGLE_LINE | RTB_HISTORY);
  e.box.SetSubmitEvent(1, 2, false);
  for (const char* line : {"a", "b", "c"}) {
    e.box.Clear();
    e.Type(line);
    e.box.HandleKey(KEY_ENTER, false);
  }
  const char* ups[] = {"b", "a", "c"};
  for (const char* want : ups) {
    e.box.HandleKey(KEY_UP, false);
    EXPECT_EQ(e.box.GetText(), want);
    EXPECT_EQ(e.box.SelectionText(), want);
  }
  e.box.HandleKey(KEY_DOWN, false);
  EXPECT_EQ(e.box.GetText(), "a");
  // Typing replaces the selected entry.
  e.Type("z");
  EXPECT_EQ(e.box.GetText(), "z");
}

// A recalled entry must go in as plain text; read as markup, the colour tag would vanish from it.
TEST(EditBox, HistoryEntriesComeBackAsTyped) {
  Edit e(RTB_SINGLE_LINE | RTB_HISTORY);
  e.box.SetSubmitEvent(1, 2, false);
  e.Type("#r<c=255>");
  e.box.HandleKey(KEY_ENTER, false);
  e.box.Clear();
  e.box.HandleKey(KEY_UP, false);
  EXPECT_EQ(e.box.GetText(), "#r<c=255>");
}

TEST(EditBox, PasswordMarkupObjectsAndPlaceholder) {
  Edit e;
  e.box.SetPassword(true);
  e.Type("a\xb0\xa1");
  e.box.SelectAll();
  e.box.OnKeyDown(KEY_C, true);
  EXPECT_EQ(e.host.clipboard, "");
  // One star per byte: the two-byte character is a single item but shows two.
  EXPECT_EQ(e.box.DisplayText(*NthItem(e.box, 1)), "**");

  Edit m;
  // Object markup handed to OnChar stays literal text and creates no object, while the colour tag
  // further down is carried out and removed.
  m.box.OnChar("<z=face01>");
  EXPECT_EQ(m.box.GetText(), "<z=face01>");
  EXPECT_TRUE(m.host.objects.empty());
  m.box.Clear();
  m.box.OnChar("<c=255>r");
  EXPECT_EQ(m.box.GetText(), "r");
  EXPECT_EQ(m.box.FirstItem()->colour, 0x0000FFu);

  Edit p;
  p.box.ShowPlaceholder("type here", 0x808080);
  EXPECT_TRUE(p.box.PlaceholderShown());
  // The hint's grey must not become the box's own text colour, or typed text would come out grey
  // too.
  EXPECT_EQ(p.box.GetTextColor(), 0x010101u);
  p.box.OnKeyDown('A', false);
  EXPECT_EQ(p.box.GetText(), "");
  EXPECT_FALSE(p.box.PlaceholderShown());
}

TEST(EditBox, SubmitOnChangeAndWithoutReceiver) {
  Edit e(RTB_SINGLE_LINE | RTB_SUBMIT_ON_CHANGE);
  e.Type("ab");  // no submit event: nothing is handed out
  EXPECT_TRUE(e.submitted.empty());
  e.box.SetSubmitEvent(3, 4, false);
  // Typing "c" and Backspace are one change each, so two texts arrive; the earlier "ab" was not
  // queued for later.
  e.Type("c");
  e.box.HandleKey(KEY_BACK, false);
  ASSERT_EQ(e.submitted.size(), 2u);
  EXPECT_EQ(e.submitted[0].text, "abc");
  EXPECT_EQ(e.submitted[1].text, "ab");
  EXPECT_EQ(e.box.GetLength(), 2);
}

}  // namespace
}  // namespace engine
