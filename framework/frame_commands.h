// Command codes and object names by which the framework reaches the frame's panels.
#pragma once

#include <cstdint>

// Names of the root frame object's children.
inline constexpr const char* kMainGameName = "MainGame";
inline constexpr const char* kSubSystemName = "SubSystem";

// Commands to the side bars: append a chat line (wparam: the text).
inline constexpr uint32_t kCmdAppendChatText = 80000057;

// Side-bar objects the application's updates address by name.
inline constexpr const char* kAdvertBarName = "AdvertBar";
inline constexpr const char* kUserListBarName = "UserListBar";
inline constexpr const char* kSideInputBarName = "InputBar";

// Events of the application's updates.
inline constexpr uint32_t kCmdRefreshAdvertScores = 80000054;  // to "AdvertBar": redraw scores
inline constexpr uint32_t kCmdRefreshUserListRows = 80000055;  // to "UserListBar": rebuild rows
inline constexpr uint32_t kCmdForgetCardViewers = 80000056;    // to "UserListBar"
inline constexpr uint32_t kCmdMatchRankingSorted = 80000022;   // to the side bars and the view
inline constexpr uint32_t kCmdMatchListStopClock = 80000026;   // to the side bars (match over)
// OK of the carried-silver question: the input bar moves silver (wparam: the room's limit).
inline constexpr uint32_t kCmdInputBarTakeFromSafeBox = 80000082;
