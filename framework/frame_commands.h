// Command codes and object names by which the framework reaches the frame's panels.
#pragma once

#include <cstdint>

// Names of the root frame object's children.
inline constexpr const char* kMainGameName = "MainGame";
inline constexpr const char* kSubSystemName = "SubSystem";

// Commands to the side bars: append a chat line (wparam: the text).
inline constexpr uint32_t kCmdAppendChatText = 80000057;
