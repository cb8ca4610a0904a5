// The landlord view's result box: after each hand a draggable box with a row per chair (name,
// points and, in a silver room, silver), a face per chair (laughing, crying or plain, landlord or
// farmer), the base of the next hand and the hand's multiples (bid, spring, bombs).
//
// ComputeResultBox decides everything drawn from the hand's figures; the view makes the box and
// draws the result on it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace resultbox {

constexpr int kChairs = 3;
constexpr uint32_t kCanvasKey = 0xFF00FF;
constexpr double kBoxZ = 60000.0;
// Children of the box move, show, hide, refresh and go with it.
constexpr uint32_t kChildLink = 0x1BC0EB;
// Button places, from the box's centre x and top, and from its left and top.
constexpr int kConfirmDy = 268;
constexpr int kCloseDx = 448;
constexpr int kCloseDy = 18;
// The busy flag is cleared this long after the box is shown.
constexpr uint32_t kClearBusyMs = 400;

struct Input {
  bool deposit = false;  // a silver room
  int landlord = -1;
  int ownChair = 0;
  std::array<std::string, kChairs> names;  // GBK
  std::array<int32_t, kChairs> points{};
  // The two silver parts of each chair, added together.
  std::array<int32_t, kChairs> silver{};
  std::array<int32_t, kChairs> silverExtra{};
  int32_t nextBaseSilver = 0;
  int32_t nextBaseScore = 0;
  int32_t bidMultiple = 0;
  int32_t bombs = 0;
  int32_t springs = 0;
};

struct Text {
  std::string text;
  int x = 0, y = 0;
};

struct Row {
  Text name;  // drawn from its left edge
  bool landlord = false;
  int weight = 400;
  uint32_t colour = 0;
  std::vector<Text> numbers;  // drawn centred on their x
  std::string face;           // picture name
  bool faceAnimated = false;  // laughing faces play their frames without end
  int faceDx = 0, faceDy = 0;  // from the box's left and top
};

struct Layout {
  std::string background;
  std::array<Row, kChairs> rows;
  int nameSize = 14;
  int numberSize = 16;
  std::string nextBaseLabel;
  int nextBaseLabelX = 12, nextBaseY = 230;
  int nextBaseValueX = 105;
  int32_t nextBaseValue = 0;
  // The value with its unit glyph, for the score panel's digit pen; digits only otherwise.
  std::string nextBaseWithUnit;
  std::vector<Text> multiples;
  uint32_t multipleColour = 0;
  // A spring doubles the hand once more: the hand's bomb count is raised by one.
  bool springCountsAsBomb = false;
  std::string sound;
};

constexpr uint32_t kLandlordColour = 0x01CFFB;
constexpr uint32_t kFarmerColour = 0xD9ECE0;
constexpr uint32_t kMultipleColour = 0x01CFFB;

// "+N" for a positive value, else "N".
std::string Signed(int32_t v);

Layout ComputeResultBox(const Input& in);

}  // namespace resultbox
