/*
 * Turns the live objects of a running client into plain records that a test can compare: card
 * sprites, buttons and player boards, each copied by a Read overload. The lists are built anew on
 * every call and the lookups search such a list, so a record shows the moment it was read and does
 * not follow later changes. Each record also keeps the pointer to its object, which is of use only
 * while that object lives.
 */
#include "tests/game/support/view_probe.h"

#include <algorithm>

#include "engine/objects/engine_object.h"
#include "engine/objects/picture_entity.h"
#include "game/landlord/landlord_player_board.h"
#include "tests/game/support/game_harness.h"

namespace gametest {

namespace {

// Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3, where a bare cast would give 2 and
// -2.
int Round(double v) { return static_cast<int>(v < 0 ? v - 0.5 : v + 0.5); }

engine::ImageRef RefOf(const engine::PictureEntity* p) {
  engine::ImageRef r;
  if (p != nullptr) p->GetImageRef(&r);
  return r;
}

// A missing object counts as not shown, so callers may pass an optional picture unchecked.
bool Shown(const engine::Entity* e) { return e != nullptr && e->IsVisible(); }

}  // namespace

ViewProbe::ViewProbe(const GameHarness& harness)
    : objects_(harness.Objects()), root_(harness.Root()) {}

void ViewProbe::ForEachObject(const std::function<void(engine::Entity*)>& visit) const {
  if (objects_ == nullptr) return;
  // Ids are handed out one after another and never reused: the walk ends once every live
  // object was seen, or at a bound far above what one test makes.
  constexpr uint32_t kIdBound = 1u << 22;
  // The count is taken once, before any visit. With three objects under ids 1, 4 and 9 the walk
  // stops after 9. A visitor that destroys objects not yet reached leaves `seen` short, and the
  // walk then runs on to the bound.
  const size_t live = objects_->GetObjectCount();
  size_t seen = 0;
  for (uint32_t id = 1; seen < live && id < kIdBound; ++id) {
    if (engine::Entity* e = objects_->FindObjectById(id)) {
      ++seen;
      visit(e);
    }
  }
}

SpriteInfo ViewProbe::Read(CCardSprite* s) {
  SpriteInfo i;
  i.sprite = s;
  i.state = s->handState;
  i.chair = s->chair;
  i.viewPos = s->viewPos;
  i.card = s->card;
  i.order = s->order;
  i.raised = s->raised;
  i.drag = s->dragMark;
  i.hover = s->hover;
  i.faceShown = s->faceShown;
  // Without a picture the place, size and image fields keep their defaults; the card's own state
  // above is still filled in.
  if (engine::PictureEntity* p = s->GetPicture()) {
    i.visible = p->IsVisible();
    i.x = Round(p->GetX());
    i.y = Round(p->GetY());
    i.depth = p->GetZ();
    i.opacity = p->GetOpacity();
    i.angle = p->GetAngle();
    i.width = Round(p->GetWidth());
    i.height = Round(p->GetHeight());
    i.image = RefOf(p);
    i.frame = p->GetFrame();
  }
  return i;
}

std::vector<SpriteInfo> ViewProbe::Sprites() const {
  std::vector<SpriteInfo> out;
  for (CCardSprite* s : All<CCardSprite>()) out.push_back(Read(s));
  return out;
}

// A negative chair matches every chair. The result follows the sprites' order field, and sprites
// with equal order stay as the walk found them.
std::vector<SpriteInfo> ViewProbe::Sprites(int state, int chair) const {
  std::vector<SpriteInfo> out;
  for (const SpriteInfo& i : Sprites())
    if (i.state == state && (chair < 0 || i.chair == chair)) out.push_back(i);
  std::stable_sort(out.begin(), out.end(),
                   [](const SpriteInfo& a, const SpriteInfo& b) { return a.order < b.order; });
  return out;
}

// The first match wins, so asking for -1 gives whichever sprite without a known card comes first.
std::optional<SpriteInfo> ViewProbe::SpriteOfCard(int card) const {
  for (const SpriteInfo& i : Sprites())
    if (i.card == card) return i;
  return std::nullopt;
}

ButtonInfo ViewProbe::Read(engine::Button* b) {
  ButtonInfo i;
  i.button = b;
  // A std::string must not be built from a null pointer, so an unnamed button gets an empty name.
  i.name = b->GetName() != nullptr ? b->GetName() : "";
  i.command = b->GetClickEvent().code;
  i.enabled = b->IsEnabled();
  // The picture's visibility stands for the button's when there is one; the button's own flag is
  // read only without it.
  if (engine::PictureEntity* p = b->GetPicture()) {
    i.visible = p->IsVisible();
    i.image = RefOf(p);
    i.frame = p->GetFrame();
    i.x = Round(p->GetX());
    i.y = Round(p->GetY());
  } else {
    i.visible = b->IsVisible();
  }
  return i;
}

std::vector<ButtonInfo> ViewProbe::Buttons() const {
  std::vector<ButtonInfo> out;
  for (engine::Button* b : All<engine::Button>()) out.push_back(Read(b));
  return out;
}

std::optional<ButtonInfo> ViewProbe::ButtonNamed(const std::string& name) const {
  for (const ButtonInfo& i : Buttons())
    if (i.name == name) return i;
  return std::nullopt;
}

std::optional<ButtonInfo> ViewProbe::ButtonWithCommand(uint32_t command) const {
  for (const ButtonInfo& i : Buttons())
    if (i.command == command) return i;
  return std::nullopt;
}

BoardInfo ViewProbe::Read(CPlayerBoard* b) {
  BoardInfo i;
  i.board = b;
  i.chair = b->GetChair();
  i.viewPos = b->GetViewPos();
  i.plateFrame = b->GetPlateFrame();
  i.turn = b->GetTurnFlag();
  i.hover = b->GetHoverFlag();
  // The board's visibility and place are those of its plate, not of the board object.
  if (engine::TextEntity* plate = b->GetCanvas()) {
    i.visible = plate->IsVisible();
    i.x = Round(plate->GetX());
    i.y = Round(plate->GetY());
  }
  i.markShown = Shown(b->GetMarkPicture());
  i.mark = RefOf(b->GetMarkPicture());
  if (engine::NumberText* count = b->GetCardCountText()) {
    i.countShown = count->IsVisible();
    i.count = count->GetNumber();
  }
  i.figureShown = b->IsFigureShown();
  // Role face, score and effect exist only on the landlord board; for another kind of board these
  // fields keep their defaults.
  if (auto* l = dynamic_cast<CLandlordPlayerBoard*>(b)) {
    i.faceShown = Shown(l->GetRoleFacePicture());
    i.face = RefOf(l->GetRoleFacePicture());
    i.faceFrame = l->GetRoleFacePicture() != nullptr ? l->GetRoleFacePicture()->GetFrame() : 0;
    if (engine::NumberText* score = l->GetScoreText()) {
      i.scoreShown = score->IsVisible();
      i.score = score->GetNumber();
    }
    i.effectShown = Shown(l->GetEffectPicture());
    i.effect = RefOf(l->GetEffectPicture());
    i.effectFrame = l->GetEffectPicture() != nullptr ? l->GetEffectPicture()->GetFrame() : 0;
  }
  return i;
}

std::vector<BoardInfo> ViewProbe::Boards() const {
  std::vector<BoardInfo> out;
  for (CPlayerBoard* b : All<CPlayerBoard>()) out.push_back(Read(b));
  return out;
}

// Gives the first board found at that view position, or nothing if there is none.
std::optional<BoardInfo> ViewProbe::BoardAt(int viewPos) const {
  for (const BoardInfo& i : Boards())
    if (i.viewPos == viewPos) return i;
  return std::nullopt;
}

std::optional<BoardInfo> ViewProbe::BoardOfChair(int chair) const {
  for (const BoardInfo& i : Boards())
    if (i.chair == chair) return i;
  return std::nullopt;
}

engine::ImageRef ViewProbe::Image(const char* name, int frame) const {
  engine::ImageRef r;
  // A root that is null or not an EngineObject yields a default reference instead of a lookup.
  if (auto* root = dynamic_cast<engine::EngineObject*>(root_)) root->GetImageRef(&r, name, frame);
  return r;
}

bool ViewProbe::IsImage(const engine::ImageRef& shown, const char* name) const {
  const engine::ImageRef want = Image(name);
  // Compares the image alone, so any frame of it matches. The null check keeps a name that finds
  // no image from matching an object that shows none.
  return want.image != nullptr && shown.image == want.image;
}

}  // namespace gametest
