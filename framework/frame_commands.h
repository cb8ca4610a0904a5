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
inline constexpr uint32_t kCmdMatchListStartClock = 80000025;  // to the side bars (match begins)
// OK of the carried-silver question: the input bar moves silver (wparam: the room's limit).
inline constexpr uint32_t kCmdInputBarTakeFromSafeBox = 80000082;

// Events of the notification handler to the game view and the side bars. A record event
// carries the notification body in wparam and its length in bytes in lparam (both valid
// during the call only), unless said.
inline constexpr uint32_t kCmdTableChatMessage = 80000058;
inline constexpr uint32_t kCmdChatMessage = 80000059;
// The advert bar's text (wparam: a heap text the receiver frees, made with new[]).
inline constexpr uint32_t kCmdAdvertText = 80000060;
inline constexpr uint32_t kCmdCharmNotice = 80000061;
inline constexpr uint32_t kCmdNotice211920 = 80000063;  // to the view only
inline constexpr uint32_t kCmdAvatarChanged = 80000064;
inline constexpr uint32_t kCmdMemberChanged = 80000065;
inline constexpr uint32_t kCmdLotteryStatus = 80000066;
inline constexpr uint32_t kCmdLotteryChances = 80000067;
inline constexpr uint32_t kCmdLotteryResult = 80000068;
inline constexpr uint32_t kCmdLotteryBroadcast = 80000069;
inline constexpr uint32_t kCmdSystemNotice = 80000070;
inline constexpr uint32_t kCmdTaskRewardFailed = 80000071;
// The match's sign-up count (wparam: the count itself, lparam 0).
inline constexpr uint32_t kCmdSignUpCount = 80000028;
// Commands of the frame window: the root frame quits once the player confirmed it (OK of the
// close question), shows a downloaded notice (wparam: the text, valid during the call).
inline constexpr uint32_t kCmdQuitConfirmed = 80000090;
inline constexpr uint32_t kCmdShowNotice = 80000072;
