/*
 * Builds the strip's picture body on creation, then shows it and calls Layout; if the image or the
 * picture can't be made, it returns early without a body.
 */
#include "panels/operate_bar.h"

#include "engine/core/game_core.h"
#include "engine/core/module_ids.h"
#include "engine/graphics/image.h"
#include "engine/objects/entity.h"
#include "engine/objects/picture_entity.h"

using namespace engine;

void COperateBar::OnCreate() {
  SetName(kName);
  ImageRef ref;
  GetImageRef(&ref, kPicture, 0);
  if (!ref.image) {
    if (GetCore()) GetCore()->SendModuleMessage(kErrorListenerId, kMsgModuleFault, 0, 0);
    return;
  }
  PictureEntity* picture = CreatePicture(&ref);
  if (!picture) return;
  SetBody(picture, kLinkFollowAll);
  Show();
  Layout();
}
