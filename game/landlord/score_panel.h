// The landlord view's score panel: a small canvas in the table's top left corner with up to three
// lines, each a label picture and a number drawn with digit glyphs: the base score (or the base
// silver in a silver room), the landlord's bid once there is one, and the multiple that the
// hand's bombs make (2 to the power of their count) once there is a bomb.
//
// ComputeScorePanel decides what goes where; CreateScorePanel and DrawScorePanel put it on the
// view's canvas and its six number texts (three for the normal table, three for the wide one).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class EngineObject;
class NumberText;
class TextEntity;
}  // namespace engine

namespace scorepanel {

constexpr int kCanvasWidth = 250;
constexpr int kCanvasHeight = 150;
constexpr uint32_t kCanvasKey = 0xFF00FF;
// The number texts: base value, bid points, bomb multiple.
constexpr int kBaseItem = 0;
constexpr int kBidItem = 1;
constexpr int kBombItem = 2;
constexpr int kItems = 3;
// Glyph mode of the digit frames.
constexpr uint32_t kDigitFlags = 16;
// The canvas sits this much further right and down on a wide table.
constexpr int kWideInset = 10;

struct Input {
  bool deposit = false;  // a silver room: the base line shows silver in 两
  bool wide = false;
  int32_t baseSilver = 0;
  int32_t baseScore = 0;
  int32_t bid = 0;    // the landlord's bid (or the call-and-rob multiple); 0 before the auction
  int32_t bombs = 0;  // bombs of the hand so far
};

struct Line {
  std::string label;  // picture name
  int labelX = 0, labelY = 0;
  int item = kBaseItem;  // which number text draws the number
  std::string number;    // digits and the unit glyph
  int numberX = 0, numberY = 0;
};

std::vector<Line> ComputeScorePanel(const Input& in);

// The number texts of one size: the normal table's or the wide table's.
struct Pens {
  std::array<engine::NumberText*, kItems> items{};
};

// Makes the canvas (top layer, hidden) and the six number texts, each registered with the owner
// (the view). The unit glyph of the base line is chosen here, once. normal[0] is the family's
// info-box part; normal[1..2] and wide[0..2] are the landlord's five panel items.
engine::TextEntity* CreateScorePanel(engine::EngineObject* owner, bool deposit, Pens* normal,
                                     Pens* wide);

// Clears the canvas and draws the lines with the pens of the size in use, the label pictures
// taken by name through the owner (missing pens or pictures draw nothing).
void DrawScorePanel(engine::EngineObject* owner, engine::TextEntity* canvas, const Pens& pens,
                    const std::vector<Line>& lines);

}  // namespace scorepanel
