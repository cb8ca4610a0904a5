// The chat markup on its model: escapes, colour letters, faces, every tag rule, links and the
// style restore; then hostile text: escaped names, other players' texts without links and with
// capped sizes, malformed and short tags, long texts.
#include "panels/chat_markup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "tests/engine/rich_text_fake_host.h"

namespace {

using namespace engine;

// Faces exist for the names listed; each made face is a stand-in object of the fake host.
class FakeFaces : public ChatFaceSource {
 public:
  explicit FakeFaces(FakeRichTextHost* host) : host_(host) {}
  uint32_t MakeFace(const std::string& name) override {
    asked.push_back(name);
    host_->images["qjf" + name] = {20, 20};
    if (!known.count(name)) return 0;
    const uint32_t id = host_->MakeAnimation("qjf" + name, 0, 0);
    host_->plain[id] = "#" + name;
    return id;
  }
  std::set<std::string> known{"打牌", "abcd"};
  std::vector<std::string> asked;

 private:
  FakeRichTextHost* host_;
};

struct Shown {
  std::string text;  // a character's bytes, or "[" + the object's image + "]"
  uint32_t colour;
  int size;
  uint32_t flags;
};

class ChatMarkupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    markup_.SetStyle(0x40F);
    markup_.SetArea(2000, 400);
    markup_.SetMaxFontSize(ChatMarkup::kBoxSizeLimit);
    markup_.SetFontSize(12);
    markup_.SetTextColor(0);
  }
  std::vector<Shown> Items() const {
    std::vector<Shown> out;
    for (const RichTextItem* it = markup_.FirstItem(); it; it = it->next) {
      std::string text = (it->flags & ITEM_OBJECT)
                             ? "[" + host_.objects.at(it->code).image + "]"
                             : RichTextModel::CharBytes(*it);
      out.push_back({text, it->colour, it->height, it->flags});
    }
    return out;
  }
  std::string Text() const {
    std::string s;
    for (const Shown& i : Items()) s += i.text;
    return s;
  }
  std::vector<FakeRichTextHost::Object> Links() const {
    std::vector<FakeRichTextHost::Object> out;
    for (const auto& [id, o] : host_.objects)
      if (o.kind == "link") out.push_back(o);
    return out;
  }

  FakeRichTextHost host_;
  FakeFaces faces_{&host_};
  ChatMarkup markup_{&host_, &faces_};
};

TEST_F(ChatMarkupTest, EscapesLettersAndFaces) {
  struct Case {
    const char* markup;
    const char* shown;
  } cases[] = {
      {"#打牌", "[qjf打牌]"}, {"a#abcdz", "a#abcdz"}, {"#q", "#q"},
      {"#12", "#12"},         {"##", "#"},               {"#<", "<"},
      {"#>#/", ">/"},         {"#不是脸", "#不是脸"},     {"x#打", "x#打"},
      {"#r", ""},             {"a\r\nb", "a\nb"},
  };
  for (const Case& c : cases) {
    markup_.Clear();
    markup_.AppendText(c.markup);
    EXPECT_EQ(Text(), c.shown) << c.markup;
  }
  // A '#' followed by a letter is never a face, even when a face of that name exists.
  EXPECT_EQ(std::count(faces_.asked.begin(), faces_.asked.end(), "abcd"), 0);
  markup_.Clear();
  markup_.AppendText("#rA#Bb#q");
  const std::vector<Shown> items = Items();
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0].colour, 0x0000FFu);  // red
  EXPECT_EQ(items[1].colour, 0xFF0000u);  // blue
  EXPECT_EQ(items[2].text, "#");
}

TEST_F(ChatMarkupTest, TagRules) {
  struct Case {
    const char* markup;
    uint32_t colour;
    int size;
    uint32_t flags;  // of the style bits bold, italic, underline
  } cases[] = {
      {"<s=180,c=255,e=b>A", 255, 13, ITEM_BOLD},
      {"<s=240>A", 0, 16, 0},
      {"<size=20;e=i,e=u>A", 0, 20, ITEM_ITALIC | ITEM_UNDERLINE},
      {"<color=FF8000>A", 0x0080FF, 12, 0},
      {"<color=F>A", 0xF0, 12, 0},              // digits beyond the tag count as 0
      {"<color=FF>00FFA", 0xFF, 12, 0},         // text after the tag is not read as digits
      {"<#g>A", 0x00FF00, 12, 0},
      {"<#Y>A", 0x00FFFF, 12, 0},
      {"<size=0>A", 0, 1, 0},
      {"<size=-7>A", 0, 1, 0},
      {"<size=100>A", 0, 30, 0},                // the box's limit
      {"<s=9999999>A", 0, 30, 0},
      {"<e=b><c=9>A", 9, 14, ITEM_BOLD},        // every tag while bold steps the size
      {"<notify,c=255>A", 0, 12, 0},            // "notify" ends the tag's rules
  };
  for (const Case& c : cases) {
    markup_.Clear();
    markup_.ResetStyle();
    markup_.AppendText(c.markup);
    const std::vector<Shown> items = Items();
    ASSERT_FALSE(items.empty()) << c.markup;
    const Shown& last = items.back();
    EXPECT_EQ(last.text, "A") << c.markup;
    EXPECT_EQ(last.colour, c.colour) << c.markup;
    EXPECT_EQ(last.size, c.size) << c.markup;
    EXPECT_EQ(last.flags & (ITEM_BOLD | ITEM_ITALIC | ITEM_UNDERLINE), c.flags) << c.markup;
  }
}

TEST_F(ChatMarkupTest, RestoreGoesBackToTheTextsOwnStartAndFaceTagChangesTheFont) {
  markup_.SetTextColor(0x123456);
  markup_.AppendText("<c=255,e=b,face=黑体>A<>B");
  std::vector<Shown> items = Items();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].colour, 255u);
  EXPECT_EQ(std::string(markup_.FirstItem()->face), "黑体");
  EXPECT_EQ(items[1].colour, 0x123456u);  // the text's start, not the box's default 0
  EXPECT_EQ(items[1].flags & ITEM_BOLD, 0u);
  // Nothing a text sets carries over to the next one.
  markup_.AppendText("C");
  EXPECT_EQ(Items().back().colour, 0x123456u);
}

TEST_F(ChatMarkupTest, Links) {
  markup_.AppendText("<e=l>C:\\temp\\<>x");
  std::vector<Shown> items = Items();
  ASSERT_EQ(Text(), "C:\\temp\\x");
  EXPECT_EQ(items.front().colour, 0xFF0000u);
  EXPECT_TRUE(items.front().flags & ITEM_LINK_START);
  EXPECT_TRUE(items[7].flags & ITEM_LINK_END);
  EXPECT_TRUE(items[7].flags & ITEM_UNDERLINE);
  EXPECT_EQ(items[8].colour, 0u);
  EXPECT_FALSE(items[8].flags & (ITEM_LINK | ITEM_UNDERLINE));
  ASSERT_EQ(Links().size(), 1u);
  EXPECT_EQ(Links()[0].url, "C:\\temp\\");

  markup_.Clear();
  host_.objects.clear();
  markup_.AppendText("<url_text=http://a.example/,Y;c=255>Z");
  EXPECT_EQ(Text(), "YZ");
  ASSERT_EQ(Links().size(), 1u);
  EXPECT_EQ(Links()[0].url, "http://a.example/");
  EXPECT_EQ(Items()[0].colour, 0xFF0000u);
  EXPECT_EQ(Items()[1].colour, 255u);

  // "e=l" with no "<>" ahead, or a '<' that starts another tag, makes no link.
  for (const char* m : {"<e=l>abc", "<e=l>ab<c=255>c<>"}) {
    markup_.Clear();
    host_.objects.clear();
    markup_.AppendText(m);
    EXPECT_EQ(Text(), "abc") << m;
    EXPECT_TRUE(Links().empty()) << m;
  }
  // Without links the same tags show their text plainly.
  markup_.Clear();
  host_.objects.clear();
  markup_.EnableLinks(false);
  markup_.AppendText("<url=http://b.example/>|<url_text=http://c.example/,d>");
  EXPECT_EQ(Text(), "http://b.example/|d");
  EXPECT_TRUE(Links().empty());
}

TEST_F(ChatMarkupTest, ANoticeRaisesTheSizeLimit) {
  markup_.AppendText("<size=100>A");
  EXPECT_EQ(Items().back().size, 30);
  markup_.SetMaxFontSize(ChatMarkup::kNoticeSizeLimit);
  markup_.AppendText("<size=100>B");
  EXPECT_EQ(Items().back().size, 100);
}

TEST_F(ChatMarkupTest, MalformedAndShortTagsShowAsText) {
  const char* cases[] = {"<c=255", "<zzz>", "<#ab>", "a<", "#", "<url_text=only>x"};
  const char* shown[] = {"<c=255", "<zzz>", "<#ab>", "a<", "#", "x"};
  for (size_t i = 0; i < std::size(cases); ++i) {
    markup_.Clear();
    markup_.AppendText(cases[i]);
    EXPECT_EQ(Text(), shown[i]) << cases[i];
  }
  // A lone lead byte at the very end is dropped, not read past.
  markup_.Clear();
  markup_.AppendText("ab\xB0");
  EXPECT_EQ(Text(), "ab");
}

// --- hostile text ----------------------------------------------------------------------------

TEST(ChatEscape, NamesShowAsTheyStand) {
  struct Case {
    std::string raw;
    std::string escaped;
  } cases[] = {
      {"<url=file:///x;>", "#<url=file:///x;#>"},
      {"##r", "####r"},
      {"游戏<玩家>", "游戏#<玩家#>"},
      {"a\r\nb\tc", "a  b c"},
      {std::string("ab\xB0", 3), "ab"},            // lone lead byte at the end
      {std::string("\xB0<x", 3), "#<x"},           // a lead byte whose trail is not one
  };
  for (const Case& c : cases) EXPECT_EQ(EscapeChatMarkup(c.raw), c.escaped) << c.raw;
}

TEST(ChatEscape, CutsOnCharacterBoundaries) {
  struct Case {
    std::string text;
    size_t max;
    std::string cut;
  } cases[] = {
      {"abcdef", 4, "abcd"},
      {"ab游戏", 3, "ab"},
      {"ab游戏", 4, "ab游"},
      {"游戏", 0, ""},
      {std::string("a\xB0", 2), 2, std::string("a\xB0", 2)},
  };
  for (const Case& c : cases) EXPECT_EQ(CutOnCharBoundary(c.text, c.max), c.cut) << c.text;
}

TEST_F(ChatMarkupTest, EscapedNamesMakeNoTagsOrLinks) {
  const std::string line = " <c=255>" + EscapeChatMarkup("<url=file:///x;>") + "进入 ";
  markup_.AppendText(line.c_str());
  EXPECT_EQ(Text(), " <url=file:///x;>进入 ");
  EXPECT_TRUE(Links().empty());
  EXPECT_EQ(Items()[1].colour, 255u);
}

TEST_F(ChatMarkupTest, PlayerTextsMakeNoLinksAndKeepFacesColoursAndTheSizeCap) {
  markup_.SetMaxFontSize(ChatMarkup::kNoticeSizeLimit);  // a notice came earlier
  markup_.AppendPlayerText(
      "<url_text=http://evil.example/,a><e=l>C:\\x\\<><url=http://b.example/;>"
      "<url_btn=http://c.example/,btn>#打牌<c=255,size=300>B");
  EXPECT_TRUE(Links().empty());
  EXPECT_EQ(Text(), "aC:\\x\\http://b.example/<url_btn=http://c.example/,btn>[qjf打牌]B");
  const Shown last = Items().back();
  EXPECT_EQ(last.colour, 255u);
  EXPECT_EQ(last.size, ChatMarkup::kPlayerSizeLimit);
  // The box's own state is back after the text: links on, limit 300.
  EXPECT_TRUE(markup_.GetStyle() & RTB_LINKS);
  markup_.AppendText("<size=300>C");
  EXPECT_EQ(Items().back().size, 300);
  EXPECT_FALSE(markup_.IsTrustedLocalTarget("C:\\x\\"));
}

TEST_F(ChatMarkupTest, OnlyOurOwnLinesMakeLocalTargetsTrusted) {
  markup_.AppendText("<e=l>C:\\server\\<>");
  markup_.AppendTrustedText("<e=l>C:\\game\\Screenshot\\<> <url=http://a.example/>");
  EXPECT_FALSE(markup_.IsTrustedLocalTarget("C:\\server\\"));
  EXPECT_TRUE(markup_.IsTrustedLocalTarget("C:\\game\\Screenshot\\"));
  EXPECT_FALSE(markup_.IsTrustedLocalTarget("http://a.example/"));
  EXPECT_FALSE(IsLocalChatTarget("C:"));
  EXPECT_FALSE(IsLocalChatTarget("http://a"));
}

TEST_F(ChatMarkupTest, ALongServerTextIsShownWhole) {
  std::string text;
  while (text.size() < 2000) text += "游戏<c=255>a#b#12";
  markup_.SetMaxLines(100000);
  markup_.AppendText(text.c_str());
  size_t chars = 0;
  for (const Shown& s : Items()) chars += s.text.size();
  // Per piece: two double-byte characters, "a" and "#12"; the tag and "#b" (blue) show nothing.
  const size_t pieces = text.size() / std::string("游戏<c=255>a#b#12").size();
  EXPECT_EQ(chars, pieces * std::string("游戏a#12").size());
}

}  // namespace
