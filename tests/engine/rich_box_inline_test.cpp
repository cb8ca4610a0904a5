// Inline objects and link carriers in a running engine: their three forms and plain texts,
// the frames a button shows through real pointer input, the click posted to the owner, the
// cursor switched directly or through a cursor object, and the link's tip.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/objects/inline_object.h"
#include "engine/objects/link_object.h"
#include "engine/objects/picture_entity.h"
#include "tests/engine/rich_box_fixture.h"

namespace {

using namespace richtest;

class InlineTest : public Engine {
 protected:
  void SetUp() override {
    // Pictures are cached through the paint module, so the engine must be started first. The four
    // btn frames are what a button shows at rest, under the pointer, pressed and disabled, in that
    // order.
    Engine::SetUp();
    AddImage("btn", 20, 10, {0xFF000010, 0xFF000011, 0xFF000012, 0xFF000013});
    AddImage("tip", 6, 4, {0xFF00FF00});
  }
  InlineObject* Make() { return objects_->Add(std::make_unique<InlineObject>(), owner_); }
  // A button shown with its picture centred on (50, 50).
  InlineObject* Button(const char* link) {
    // The 20 x 10 picture covers x 40 to 60 and y 45 to 55, so a test hits it at (50, 50) and
    // misses it at (150, 100). Clicks go to the entity whose id MakeButton is given.
    InlineObject* b = Make();
    b->MakeButton("btn", owner_->GetId(), 0, 0);
    b->SetLink(link);
    b->MoveTo(50, 50);
    b->ShowObject(0);
    return b;
  }
  int Frame(InlineObject* o) { return o->GetPicture()->GetFrame(); }
};

TEST_F(InlineTest, FormsSetThePlainTextAndTheSize) {
  InlineObject* o = Make();
  EXPECT_STREQ(o->GetPlainText(), "[未知物体]");
  EXPECT_EQ(o->GetBodyId(), o->GetId());  // no picture yet

  ImageRef ref;
  o->GetImageRef(&ref, "btn", 0);
  // Width and height 0 keep the picture's own 20 x 10; other values stretch it, as 32 x 32 does
  // below.
  EXPECT_EQ(o->MakePicture(ref, 0, 0), o->GetId());
  EXPECT_STREQ(o->GetPlainText(), "[图片]");
  EXPECT_EQ(o->GetWidthInt(), 20);
  EXPECT_EQ(o->GetHeightInt(), 10);
  EXPECT_EQ(o->GetBodyId(), o->GetPicture()->GetId());
  EXPECT_TRUE(o->GetPicture()->Subscriptions().empty());  // a still picture takes no input

  InlineObject* stretched = Make();
  stretched->MakePicture(ref, 32, 32);
  EXPECT_EQ(stretched->GetWidthInt(), 32);
  EXPECT_EQ(stretched->GetHeightInt(), 32);

  InlineObject* anim = Make();
  anim->MakeAnimation("btn", 0, 0);
  EXPECT_STREQ(anim->GetPlainText(), "[动画]");
  InlineObject* button = Make();
  button->MakeButton("btn", owner_->GetId(), 0, 0);
  EXPECT_STREQ(button->GetPlainText(), "[按钮]");
  button->SetPlainText("[x]");
  EXPECT_STREQ(button->GetPlainText(), "[x]");
}

TEST_F(InlineTest, AnAnimationCyclesThroughItsFramesEndlessly) {
  InlineObject* anim = Make();
  anim->MakeAnimation("btn", 0, 0);
  std::vector<int> frames;
  // Nine samples 100 ms apart cover 900 ms, more than two rounds of 400 ms, so a restart falls
  // inside them.
  for (int i = 0; i < 9; ++i) {
    Run(100);
    frames.push_back(Frame(anim));
  }
  // Four frames of 100 ms: every frame shows, and it starts over after the last.
  const std::set<int> shown(frames.begin(), frames.end());
  EXPECT_EQ(shown, (std::set<int>{0, 1, 2, 3}));
  const auto firstLast = std::find(frames.begin(), frames.end(), 3);
  // If frame 3 had not shown, firstLast would be the end and this search would be empty, so the
  // check would fail too.
  EXPECT_NE(std::find(firstLast, frames.end(), 0), frames.end());
}

TEST_F(InlineTest, ButtonFramesAndClickThroughPointerInput) {
  InlineObject* b = Button("http://a.example/");
  Deliver();
  input_->OnMouseMove(50, 50, 0);
  Deliver();
  EXPECT_EQ(Frame(b), 1);
  EXPECT_EQ(window_->CurrentCursorShape(), plat::CursorShape::Hand);
  input_->OnLButtonDown(50, 50, 0);
  Deliver();
  EXPECT_EQ(Frame(b), 2);
  input_->OnLButtonUp(50, 50, 0);
  Deliver();
  // The pointer is still over the button, so the release leads back to frame 1, not 0.
  EXPECT_EQ(Frame(b), 1);
  ASSERT_EQ(owner_->texts.size(), 1u);
  EXPECT_EQ(owner_->texts[0], "http://a.example/");
  input_->OnMouseMove(150, 100, 0);
  Deliver();
  EXPECT_EQ(Frame(b), 0);
  EXPECT_EQ(window_->CurrentCursorShape(), plat::CursorShape::Arrow);
}

TEST_F(InlineTest, TheClickIsPostedForTheNextTick) {
  InlineObject* b = Button("go");
  EngineEvent click{b->GetId(), kInputLClick, 0, 0};
  b->SendEvent(&click);
  // SendEvent runs the button's handler at once, but the owner hears of the click when the modules
  // tick, so its handler does not run inside the sender's call.
  EXPECT_TRUE(owner_->texts.empty());
  Deliver();
  EXPECT_EQ(owner_->texts, (std::vector<std::string>{"go"}));
}

TEST_F(InlineTest, ACursorObjectIsToldInsteadOfTheWindow) {
  Owner* cursor = objects_->Add(std::make_unique<Owner>());
  // This name is what ties the object to the button; without such an object the window's own
  // cursor is switched.
  cursor->SetName("object_cursor");
  InlineObject* b = Button("");
  EngineEvent enter{b->GetId(), kInputEnter, 0, 0};
  EngineEvent leave{b->GetId(), kInputLeave, 0, 0};
  b->SendEvent(&enter);
  b->SendEvent(&leave);
  EXPECT_EQ(cursor->Codes(), (std::vector<uint32_t>{kEventCursorHand, kEventCursorArrow}));
  EXPECT_EQ(window_->CurrentCursorShape(), plat::CursorShape::Arrow);
}

TEST_F(InlineTest, DisablingShowsFrameThreeOnce) {
  InlineObject* b = Button("");
  b->Enable(false);
  EXPECT_EQ(Frame(b), 3);
  EXPECT_FALSE(b->GetPicture()->IsEnabled());
  b->Enable(true);
  // Enabling shows frame 1, the same as under the pointer, although no pointer has entered.
  EXPECT_EQ(Frame(b), 1);
  EXPECT_TRUE(b->GetPicture()->IsEnabled());
  Deliver();
  EXPECT_TRUE(owner_->texts.empty());  // neither notice clicks
}

TEST_F(InlineTest, ClipAndContainerSize) {
  struct Sized : InlineObject {
    void OnContainerResize(uint32_t w, uint32_t h) override { got = {w, h}; }
    std::vector<uint32_t> got;
  };
  auto* o = objects_->Add(std::make_unique<Sized>(), owner_);
  ImageRef ref;
  o->GetImageRef(&ref, "btn", 0);
  o->MakePicture(ref, 0, 0);
  const Rect clip{1, 2, 3, 4};
  // SetClip hands the rectangle on to the picture, so the picture has to be made before this call.
  o->SetClip(&clip);
  Rect got;
  o->GetPicture()->GetRect(&got);
  EXPECT_EQ(got.left, 1);
  EXPECT_EQ(got.bottom, 4);
  // The third and fourth fields carry the width and height that arrive as the arguments of
  // OnContainerResize.
  EngineEvent size{o->GetId(), kContainerResized, 120, 40};
  EXPECT_EQ(o->SendEvent(&size), 0);
  EXPECT_EQ(o->got, (std::vector<uint32_t>{120, 40}));
}

class LinkTest : public InlineTest {
 protected:
  LinkObject* Link(const char* url, const char* tip) {
    auto* l = objects_->Add(std::make_unique<LinkObject>(), owner_);
    // The owner id serves twice: clicks are posted to that entity and the tip is placed over it.
    // The tip argument names a cached picture, and an empty one makes no tip.
    l->SetLink(url, tip, owner_->GetId());
    return l;
  }
};

TEST_F(LinkTest, ClickPostsTheAddressUnlessItIsEmpty) {
  Link("", "")->Click(0, 0);
  Link("http://b.example/", "")->Click(0, 0);
  Deliver();
  EXPECT_EQ(owner_->texts, (std::vector<std::string>{"http://b.example/"}));
}

TEST_F(LinkTest, TheTipFadesInOverTheOwnerAndGoesWithTheLink) {
  owner_->SetSize(100, 40);
  owner_->MoveTo(60, 30);
  LinkObject* l = Link("u", "tip");
  PictureEntity* tip = l->GetTip();
  ASSERT_NE(tip, nullptr);
  EXPECT_FALSE(tip->IsVisible());
  l->ShowTip(0, 0);
  EXPECT_TRUE(tip->IsVisible());
  EXPECT_DOUBLE_EQ(tip->GetX(), 60);
  EXPECT_DOUBLE_EQ(tip->GetY(), 30);
  EXPECT_DOUBLE_EQ(tip->GetOpacity(), 0.0);
  // The tip counts as visible from the start, at opacity 0. The fade is complete within 400 ms,
  // while hiding takes effect at once.
  Run(400);
  EXPECT_DOUBLE_EQ(tip->GetOpacity(), 1.0);
  l->HideTip(0, 0);
  EXPECT_FALSE(tip->IsVisible());

  // The id is read first because the tip goes with the link and its pointer must not be used after
  // the removal.
  const uint32_t tipId = tip->GetId();
  objects_->OnMessage(kMsgRemoveObject, l->GetId(), 0);
  EXPECT_EQ(objects_->FindObjectById(tipId), nullptr);
}

TEST_F(LinkTest, WithoutATipOrAnOwnerTheTipStaysAway) {
  LinkObject* none = Link("u", "");
  EXPECT_EQ(none->GetTip(), nullptr);
  none->ShowTip(0, 0);  // nothing to show
  none->HideTip(0, 0);

  auto* orphan = objects_->Add(std::make_unique<LinkObject>());
  // 9999 stands for an owner that is not there: the tip picture is still made, but ShowTip leaves
  // it hidden.
  orphan->SetLink("u", "tip", 9999);
  orphan->ShowTip(0, 0);
  ASSERT_NE(orphan->GetTip(), nullptr);
  EXPECT_FALSE(orphan->GetTip()->IsVisible());
}

TEST_F(LinkTest, HandCursor) {
  Link("u", "")->ShowHandCursor(0, 0);
  EXPECT_EQ(window_->CurrentCursorShape(), plat::CursorShape::Hand);
}

}  // namespace
