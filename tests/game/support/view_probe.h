// ViewProbe: reads back the client's table as the player would see it. It walks every object the
// engine holds and picks the card sprites, buttons and seat boards by their classes, so a test
// needs no pointer into the view: a snapshot of each (where it is, what it shows, its flags) is
// returned, in creation order.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/graphics/image.h"
#include "engine/objects/button.h"
#include "engine/objects/entity.h"
#include "engine/objects/object_module.h"
#include "game/family/card_sprite.h"
#include "game/family/player_board.h"

namespace gametest {

class GameHarness;

struct SpriteInfo {
  CCardSprite* sprite = nullptr;
  int state = -1;
  int chair = -1;
  int viewPos = -1;
  int card = -1;
  int order = -1;
  int raised = 0;
  int drag = 0;
  int hover = 0;
  int faceShown = 0;
  bool visible = false;
  int x = 0;  // the picture's centre, window pixels
  int y = 0;
  double depth = 0;
  double opacity = 1;
  double angle = 0;
  int width = 0;
  int height = 0;
  engine::ImageRef image;
  int frame = 0;
};

struct ButtonInfo {
  engine::Button* button = nullptr;
  std::string name;  // the object's name, "" without one
  uint32_t command = 0;  // the click event's code
  bool visible = false;
  bool enabled = false;
  engine::ImageRef image;
  int frame = 0;
  int x = 0;
  int y = 0;
};

struct BoardInfo {
  CPlayerBoard* board = nullptr;
  int chair = -1;
  int viewPos = -1;
  bool visible = false;  // the plate
  int plateFrame = 0;
  int turn = 0;
  int hover = 0;
  int x = 0;  // the plate's centre
  int y = 0;
  bool markShown = false;
  engine::ImageRef mark;
  bool countShown = false;
  int count = 0;
  bool figureShown = false;
  // The landlord board's role face, score and effect (hidden on a family board).
  bool faceShown = false;
  engine::ImageRef face;
  int faceFrame = 0;
  bool scoreShown = false;
  int score = 0;
  bool effectShown = false;
  engine::ImageRef effect;
  int effectFrame = 0;
};

class ViewProbe {
 public:
  explicit ViewProbe(const GameHarness& harness);
  ViewProbe(engine::ObjectModule* objects, engine::Entity* root) : objects_(objects), root_(root) {}

  // Every object the engine holds, in creation order.
  void ForEachObject(const std::function<void(engine::Entity*)>& visit) const;
  template <typename T>
  std::vector<T*> All() const {
    std::vector<T*> out;
    ForEachObject([&out](engine::Entity* e) {
      if (T* t = dynamic_cast<T*>(e)) out.push_back(t);
    });
    return out;
  }

  std::vector<SpriteInfo> Sprites() const;
  // Sprites in a state (and at a seat's chair, -1 any), ordered by their order field.
  std::vector<SpriteInfo> Sprites(int state, int chair = -1) const;
  std::optional<SpriteInfo> SpriteOfCard(int card) const;
  static SpriteInfo Read(CCardSprite* sprite);

  std::vector<ButtonInfo> Buttons() const;
  std::optional<ButtonInfo> ButtonNamed(const std::string& name) const;
  std::optional<ButtonInfo> ButtonWithCommand(uint32_t command) const;
  static ButtonInfo Read(engine::Button* button);

  std::vector<BoardInfo> Boards() const;
  std::optional<BoardInfo> BoardAt(int viewPos) const;
  std::optional<BoardInfo> BoardOfChair(int chair) const;
  static BoardInfo Read(CPlayerBoard* board);

  // The skin's picture of that name (frame 0); image null when the skin lacks it.
  engine::ImageRef Image(const char* name, int frame = 0) const;
  // Whether a snapshot's picture is the named one of the skin.
  bool IsImage(const engine::ImageRef& shown, const char* name) const;

 private:
  engine::ObjectModule* objects_;
  engine::Entity* root_;
};

}  // namespace gametest
