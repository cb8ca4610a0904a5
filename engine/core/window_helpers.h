// Small helpers of the engine's utility layer: colour inversion, shortening a GBK text at a
// character boundary for fixed-width labels, and drawing the user's attention to the program's
// main window.
#pragma once

#include <cstdint>

namespace plat {
class Window;
}

namespace engine {

// Each of the three low bytes of a 0x00BBGGRR colour becomes 255 minus its value; the high
// byte of the result is 0.
uint32_t InvertColor(uint32_t colour);

// Copies source into the n bytes of destination. A text shorter than n bytes is copied whole;
// a longer one (or one of exactly n bytes) keeps as many whole characters as fit in n - 3 or
// n - 2 bytes and ends with one or two dots and the NUL. A two-byte character is never cut.
// n is at least 5 for a shortened text; with a smaller n the destination gets an empty text.
void TruncateTextDbcs(const char* source, char* destination, int n);

// The window FlashMainWindow flashes; the program's frame window registers itself (null to
// forget it).
void SetMainWindow(plat::Window* window);
plat::Window* GetMainWindow();
// Flashes the main window's task-bar entry when another window is in front; otherwise, or
// with no main window, nothing.
void FlashMainWindow();

}  // namespace engine
