/*
 * Gives an element in a text its picture body and turns mouse input into frame changes, cursor
 * changes and a message to the owner. The three Make calls share one helper that creates and sizes
 * the picture, then attach it as the body and set the matching plain text. A button also
 * subscribes its picture to mouse input under this object's id, which brings hovering and clicking
 * into HandleEvent. Frames act as button states: 0 idle, 1 hovered or enabled, 2 pressed, 3
 * disabled.
 */
#include "engine/objects/inline_object.h"

#include "engine/core/input_service.h"
#include "engine/objects/picture_entity.h"
#include "platform/window.h"

namespace engine {

namespace {

// The system hand cursor, made once for the process and kept to its end.
const plat::Cursor* HandCursor() {
  static const plat::Cursor* hand = plat::Cursor::System(plat::CursorShape::Hand).release();
  return hand;
}

}  // namespace

void ShowPointerCursor(EngineObject* self, bool hand) {
  if (!self) return;
  if (Entity* cursor = self->FindObjectByName("object_cursor")) {
    EngineEvent ev{cursor->GetId(), hand ? kEventCursorHand : kEventCursorArrow, 0, 0};
    self->SendEvent(&ev);
    return;
  }
  // With an input module of another type the cast gives null and the request is dropped.
  if (auto* input = dynamic_cast<InputService*>(self->GetInputModule())) {
    input->SetCursorHandle(hand ? HandCursor() : nullptr);
  }
}

// This text stands until a Make call or SetPlainText replaces it.
InlineObject::InlineObject() : plainText_("[未知物体]") {}

PictureEntity* InlineObject::GetPicture() const {
  return dynamic_cast<PictureEntity*>(GetBody());
}

PictureEntity* InlineObject::MakeBody(const ImageRef& ref, int32_t width, int32_t height) {
  // Each zero is filled in separately: a 40 x 20 image asked for at 0 x 10 becomes 40 x 10.
  if (width == 0) width = ref.width;
  if (height == 0) height = ref.height;
  PictureEntity* picture = CreatePicture(&ref);
  if (!picture) return nullptr;
  picture->Resize(width, height);
  picture->Refresh();
  return picture;
}

uint32_t InlineObject::MakePicture(ImageRef image, int32_t width, int32_t height) {
  // If no picture can be made, the plain text and the id are still given, so the returned id does
  // not prove there is a body.
  if (PictureEntity* picture = MakeBody(image, width, height)) SetBody(picture, kLinkFollowAll);
  plainText_ = "[图片]";
  return GetId();
}

uint32_t InlineObject::MakeAnimation(const char* imageName, int32_t width, int32_t height) {
  ImageRef ref;
  GetImageRef(&ref, imageName, 0);
  if (PictureEntity* picture = MakeBody(ref, width, height)) {
    SetBody(picture, kLinkFollowAll);
    PlayFrames(picture, 0, -1, 0, 0, nullptr);  // cycles for as long as the picture lives
  }
  plainText_ = "[动画]";
  return GetId();
}

uint32_t InlineObject::MakeButton(const char* imageName, uint32_t ownerId, int32_t width,
                                  int32_t height) {
  ownerId_ = ownerId;
  ImageRef ref;
  GetImageRef(&ref, imageName, 0);
  if (PictureEntity* picture = MakeBody(ref, width, height)) {
    for (uint32_t code : {kInputEnter, kInputLeave, kInputLDown, kInputLClick}) {
      // The code is passed on unchanged, so HandleEvent can switch on the same input codes.
      picture->Subscribe(code, EngineEvent{GetId(), code, 0, 0});
    }
    SetBody(picture, kLinkFollowAll);
  }
  plainText_ = "[按钮]";
  return GetId();
}

void InlineObject::SetLink(const char* text) {
  link_ = text ? text : "";
}

void InlineObject::ShowObject(uint32_t) {
  Show();
  Refresh();
}

void InlineObject::HideObject() {
  Hide();
  Refresh();
}

void InlineObject::SetClip(const Rect* r) {
  if (!r) return;
  SetRect(r->left, r->top, r->right, r->bottom);
  Refresh();
}

void InlineObject::SetPlainText(const char* text) {
  plainText_ = text ? text : "";
}

uint32_t InlineObject::GetBodyId() {
  return GetBodyOrSelf()->GetId();
}

void InlineObject::SetFrame(int32_t n) {
  // Without a picture the cast gives null and nothing happens, so HandleEvent need not check
  // first.
  if (auto* picture = dynamic_cast<PictureEntity*>(GetBodyOrSelf())) {
    picture->SetFrame(n);
    picture->Refresh();
  }
}

int InlineObject::HandleEvent(const EngineEvent* ev) {
  if (!ev) return 0;
  switch (ev->code) {
    case kInputEnter:
      ShowPointerCursor(this, true);
      SetFrame(1);
      return 0;
    case kInputLeave:
      ShowPointerCursor(this, false);
      SetFrame(0);
      return 0;
    case kInputLDown:
      SetFrame(2);
      return 0;
    case kInputLClick: {
      // The pointer is still over the button after a click, hence the hovered frame and not 0.
      SetFrame(1);
      // The event carries a raw pointer into link_, which holds only while this object lives and
      // SetLink has not changed the text.
      EngineEvent click{ownerId_, kLinkClicked, reinterpret_cast<uintptr_t>(link_.c_str()), 0};
      PostEvent(&click);
      return 0;
    }
    case kEventEnabled:
      SetFrame(1);
      SetEnabled(true);
      Refresh();
      return 0;
    case kEventDisabled:
      SetFrame(3);
      SetEnabled(false);
      Refresh();
      return 0;
    case kContainerResized:
      OnContainerResize(static_cast<uint32_t>(ev->wparam), static_cast<uint32_t>(ev->lparam));
      return 0;
    default:
      return ControlBase::HandleEvent(ev);
  }
}

}  // namespace engine
