// Command codes of the side-bar container "SubSystem" and of its chat widgets. Commands are
// engine events {target, code, wparam, lparam}; a record command carries the notification
// body in wparam and its length in bytes in lparam.
#pragma once

#include <cstdint>

#include "framework/frame_commands.h"

// Table and player lines (a user record in wparam).
inline constexpr uint32_t kCmdPlayerEnter = 80000014;
inline constexpr uint32_t kCmdLookerEnter = 80000015;
inline constexpr uint32_t kCmdPlayerLeave = 80000016;
inline constexpr uint32_t kCmdLookerLeave = 80000017;
inline constexpr uint32_t kCmdRandomTableAssigned = 80000018;
inline constexpr uint32_t kCmdTableChanged = 80000020;
// Money lines.
inline constexpr uint32_t kCmdDepositNotice = 80000021;
inline constexpr uint32_t kCmdChargeNotice = 80000104;
// A match hook that does nothing.
inline constexpr uint32_t kCmdMatchHook = 80000030;
// Chat traffic, the advert text, the charm notice and the lottery, system and task lines
// (80000057 to 80000061 and 80000066 to 80000071) are the notification handler's, in
// framework/frame_commands.h.
// A frame record that nothing here uses.
inline constexpr uint32_t kCmdFrameEvent80000062 = 80000062;
// The downloaded notice text (wparam: a heap text the receiver frees).
inline constexpr uint32_t kCmdNoticeText = 80000072;
// The face picker's choice: left click sends or inserts, right click inserts (wparam: the
// face's tag text, lparam: the mouse point).
inline constexpr uint32_t kCmdFaceLeftClick = 80000073;
inline constexpr uint32_t kCmdFaceRightClick = 80000074;
// The input bar's widgets: send button, submitted edit line (wparam: a heap text the
// receiver frees), quick-phrase list button, quick phrase chosen.
inline constexpr uint32_t kCmdSendButton = 80000075;
inline constexpr uint32_t kCmdInputSubmitted = 80000076;
inline constexpr uint32_t kCmdQuickPhraseButton = 80000077;
inline constexpr uint32_t kCmdQuickPhraseChosen = 80000078;
// Clear the chat box.
inline constexpr uint32_t kCmdClearChat = 80000083;
// The chat box's face picker lost the input focus (lparam: the mouse point).
inline constexpr uint32_t kCmdFacePickerLostFocus = 80001000;
