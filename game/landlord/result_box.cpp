/*
 * Turns a finished hand's figures into the rows, labels, multiples and sound of the result box in
 * one pass, keeping no state. In a silver room a chair's face follows its silver total, elsewhere
 * its points, while the sound follows the own chair's points in both.
 */
#include "game/landlord/result_box.h"

#include "table/array_utils.h"

namespace resultbox {

// Zero gets no sign, and a negative number brings its own minus.
std::string Signed(int32_t v) {
  std::string out;
  if (v > 0) out.push_back('+');
  out += std::to_string(v);
  return out;
}

namespace {

// The 64-bit parameter holds the whole unsigned 32-bit range, so 2147483648 prints without a
// minus.
std::string Multiple(const char* label, int64_t value) {
  return std::string(label) + " × " + std::to_string(value);
}

// 2 to the count, as the unsigned doubling the rules use.
int64_t Doubling(int32_t count) { return static_cast<uint32_t>(PowerOfTwo(count)); }

}  // namespace

Layout ComputeResultBox(const Input& in) {
  Layout out;
  out.background = in.deposit ? "游戏结果框" : "结算框没银子";
  for (int c = 0; c < kChairs; ++c) {
    const size_t i = static_cast<size_t>(c);
    Row& row = out.rows[i];
    // The rows stand at 92, 144 and 196; the face offset below uses the same step of 52 and must
    // change with it.
    const int y = 92 + 52 * c;
    row.landlord = c == in.landlord;
    row.weight = row.landlord ? 700 : 400;
    row.colour = row.landlord ? kLandlordColour : kFarmerColour;
    row.name = {in.names[i], 62, y - 6};
    // Silver is summed in 64 bits and clamped, so two large parts cannot overflow.
    int64_t silver = static_cast<int64_t>(in.silver[i]) + in.silverExtra[i];
    if (silver > INT32_MAX) silver = INT32_MAX;
    if (silver < INT32_MIN) silver = INT32_MIN;
    // Points decide the face unless the silver room branch replaces them with the clamped silver.
    int32_t faceValue = in.points[i];
    if (in.deposit) {
      row.numbers.push_back({Signed(static_cast<int32_t>(silver)), 230, y});
      row.numbers.push_back({Signed(in.points[i]), 325, y});
      faceValue = static_cast<int32_t>(silver);
    } else {
      row.numbers.push_back({Signed(in.points[i]), 283, y});
    }
    const char* who = row.landlord ? "地主" : "农民";
    if (faceValue > 0) {
      row.face = std::string(who) + "笑";
      row.faceAnimated = true;
    } else if (faceValue < 0) {
      row.face = std::string(who) + "哭";
    } else {
      row.face = who;
    }
    row.faceDx = 36;
    row.faceDy = 96 + 52 * c;
  }

  out.nextBaseLabel = in.deposit ? "下局基础银" : "下局基础分";
  out.nextBaseValue = in.deposit ? in.nextBaseSilver : in.nextBaseScore;
  out.nextBaseWithUnit = std::to_string(out.nextBaseValue) + (in.deposit ? "两" : "分");

  const int x = in.deposit ? 383 : 360;
  out.multipleColour = kMultipleColour;
  const std::string bid = Multiple("叫分", in.bidMultiple);
  const std::string spring = Multiple("春天", Doubling(in.springs));
  const std::string bombs = Multiple("炸弹", Doubling(in.bombs));
  // Lines are 30 apart, and the first one's height depends on their number: 140 for one, 121 for
  // two, 110 for three. A spring or bomb count of zero would only show a multiple of 1, so it gets
  // no line.
  if (in.springs > 0 && in.bombs > 0) {
    out.multiples = {{bid, x, 110}, {spring, x, 140}, {bombs, x, 170}};
  } else if (in.springs > 0) {
    out.multiples = {{bid, x, 121}, {spring, x, 151}};
  } else if (in.bombs > 0) {
    out.multiples = {{bid, x, 121}, {bombs, x, 151}};
  } else {
    out.multiples = {{bid, x, 140}};
  }
  out.springCountsAsBomb = in.springs > 0;
  // An own chair outside 0 to 2 falls back to chair 0, which keeps the index valid. Zero points
  // play the losing sound.
  const size_t own = in.ownChair >= 0 && in.ownChair < kChairs ? static_cast<size_t>(in.ownChair) : 0;
  out.sound = in.points[own] > 0 ? "Snd_win" : "Snd_lose";
  return out;
}

}  // namespace resultbox
