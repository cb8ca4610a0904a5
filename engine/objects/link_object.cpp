#include "engine/objects/link_object.h"

#include "engine/objects/inline_object.h"
#include "engine/objects/object_module.h"
#include "engine/objects/picture_entity.h"

namespace engine {

LinkObject::~LinkObject() {
  // The tip goes with the link at once: a removal left for the next tick could outlive the
  // object module when the whole scene is being taken down.
  if (PictureEntity* tip = GetTip()) {
    tip->Hide();
    tip->Refresh();
    GetObjectModule()->OnMessage(kMsgRemoveObject, tip->GetId(), 0);
  }
}

PictureEntity* LinkObject::GetTip() const {
  if (tipId_ == 0) return nullptr;
  return dynamic_cast<PictureEntity*>(FindObjectById(tipId_));
}

void LinkObject::SetLink(const char* url, const char* tipImage, uint32_t ownerId) {
  url_ = url ? url : "";
  ownerId_ = ownerId;
  if (tipImage == nullptr || *tipImage == '\0' || GetTip()) return;
  ImageRef ref;
  GetImageRef(&ref, tipImage, 0);
  if (PictureEntity* tip = CreatePicture(&ref)) {
    tip->Hide();
    tipId_ = tip->GetId();
  }
}

void LinkObject::Click(uint32_t, uint32_t) {
  if (url_.empty()) return;
  EngineEvent ev{ownerId_, kLinkClicked, reinterpret_cast<uintptr_t>(url_.c_str()), 0};
  PostEvent(&ev);
}

void LinkObject::ShowTip(uint32_t, uint32_t) {
  PictureEntity* tip = GetTip();
  if (!tip) return;
  // Without its owner the tip has nowhere to go: it stays hidden.
  Entity* owner = FindObjectById(ownerId_);
  if (!owner) return;
  tip->SetZ(GetZAbove() + 1.0);
  tip->SetOpacity(0.0);
  tip->Show();
  Entity* canvas = owner;
  if (auto* host = dynamic_cast<LinkTipHost*>(owner)) {
    if (Entity* c = host->GetLinkTipCanvas()) canvas = c;
  }
  tip->MoveTo(canvas->GetX(), canvas->GetY());
  tip->Refresh();
  CancelActionsOf(tip->GetId());
  FadeTo(tip, 0.1, 1.0, 0, nullptr);
}

void LinkObject::HideTip(uint32_t, uint32_t) {
  if (PictureEntity* tip = GetTip()) {
    tip->Hide();
    tip->Refresh();
  }
}

void LinkObject::ShowHandCursor(uint32_t, uint32_t) {
  ShowPointerCursor(this, true);
}

}  // namespace engine
