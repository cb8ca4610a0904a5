#include "engine/core/window_helpers.h"

#include <atomic>
#include <cstring>

#include "platform/window.h"

namespace engine {

namespace {

std::atomic<plat::Window*> g_mainWindow{nullptr};

// A byte above 0x80 starts a two-byte character.
bool IsLeadByte(char c) {
  return static_cast<unsigned char>(c) > 0x80;
}

}  // namespace

uint32_t InvertColor(uint32_t colour) {
  return ~colour & 0x00FFFFFFu;
}

void TruncateTextDbcs(const char* source, char* destination, int n) {
  if (!source || !destination || n <= 0) return;
  const size_t len = std::strlen(source);
  if (len < static_cast<size_t>(n)) {
    std::memcpy(destination, source, len + 1);
    return;
  }
  if (n < 5) {
    // No room for a character and the dots.
    destination[0] = '\0';
    return;
  }
  const int limit = n - 4;
  // Walk by characters while below the limit. Since len >= n, every byte read here (at most
  // limit + 1 = n - 3) lies inside the text.
  int pos = 0;
  while (pos < limit) pos += IsLeadByte(source[pos]) ? 2 : 1;
  if (pos == limit) {
    std::memcpy(destination, source, limit);
    destination[n - 4] = source[limit];
    if (IsLeadByte(source[limit])) {
      destination[n - 3] = source[limit + 1];
      destination[n - 2] = '.';
    } else {
      destination[n - 3] = '.';
      destination[n - 2] = '.';
    }
  } else {
    // A two-byte character straddled the limit: it is kept whole in bytes n - 5 and n - 4.
    std::memcpy(destination, source, pos);
    destination[n - 3] = '.';
    destination[n - 2] = '.';
  }
  destination[n - 1] = '\0';
}

void SetMainWindow(plat::Window* window) {
  g_mainWindow.store(window);
}

plat::Window* GetMainWindow() {
  return g_mainWindow.load();
}

void FlashMainWindow() {
  plat::Window* window = g_mainWindow.load();
  if (window) window->FlashUnlessForeground();
}

}  // namespace engine
