#include "engine/objects/message_board.h"

#include <cstring>

namespace engine {

bool BoardCountdown::Start(int32_t seconds) {
  running_ = seconds > 0;
  seconds_ = !running_ ? 0 : (seconds > kBoardMaxCountdown ? kBoardMaxCountdown : seconds);
  return running_;
}

BoardCountdown::Tick BoardCountdown::OnTick() {
  if (!running_) return Tick::Ignored;
  if (seconds_ == 0) {
    running_ = false;
    return Tick::RanOut;
  }
  --seconds_;
  return Tick::Shown;
}

std::vector<std::string> SplitMessageLines(const char* text) {
  std::vector<std::string> lines;
  if (!text) return lines;
  const char* p = text;
  while (*p) {
    const char* nl = std::strchr(p, '\n');
    if (!nl) {
      lines.emplace_back(p);
      break;
    }
    lines.emplace_back(p, nl);
    p = nl + 1;
  }
  return lines;
}

BoardSize MeasureMessageBoard(const std::vector<std::string>& lines, const MeasureLine& measure) {
  static const std::string kBlank = " ";
  auto heightAt = [&](int32_t w) {
    int32_t h = 70;
    for (const std::string& line : lines) h += measure(line.empty() ? kBlank : line, w);
    return h;
  };
  BoardSize s{200, heightAt(200)};
  while (s.height > 0 && static_cast<double>(s.width) / s.height < 0.8 && s.width < 500) {
    s.width += 50;
    s.height = heightAt(s.width);
  }
  return s;
}

BoardPlacement PlaceBoardParts(double cx, double cy, int32_t height, double right,
                               const BoardParts& parts) {
  BoardPlacement out;
  const double yB = cy + height / 2 - 20;
  if (parts.ok && parts.cancel) {
    out.ok = {cx - parts.okWidth / 2 - 10, yB};
    out.cancel = {cx + parts.cancelWidth / 2 + 10, yB};
    out.placeCancel = true;
    out.countdown = {right - 10, out.ok.y - parts.okHeight / 2 - parts.countdownHeight / 2};
  } else if (parts.ok) {
    out.ok = {cx, yB};
    out.countdown = {right - 10, yB};
  } else {
    out.countdown = {cx + parts.countdownHeight / 2, yB};
  }
  out.placeCountdown = parts.countdown;
  return out;
}

}  // namespace engine
