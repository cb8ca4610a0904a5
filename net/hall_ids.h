// The numbers of the hall link: the window messages the client posts to the hall window, and the
// copy-data kinds (the kind word of a copy-data message) in both directions. This header is the
// one place they are written as numbers; the hall, the client and every test use the names.
// The records the kinds carry are in net/hall_records.h.
#pragma once

#include <cstdint>

namespace nbx::hall {

// The window class under which the hall registers its window.
constexpr const char* kHallWindowClass = "DaziZadoFrame";

// --- Window messages posted to the hall window ----------------------------------------------
// w is the sender's window unless a line says otherwise.
enum HallMessage : uint32_t {
  // The client's main window exists. A game-table client sends kMsgTableClientReady with
  // l = its table number, and the hall answers with kStartupData; a match client sends
  // kMsgMatchClientReady with l = its user id.
  kMsgTableClientReady = 0x9105,
  kMsgMatchClientReady = 0x9118,
  // A value the game server asked the client to hand on to the hall, in l (the client's
  // hall-forward notification).
  kMsgHallForward = 0x9107,
  // Asks for a player's details: l = the user id. The hall answers with kPlayerDetail.
  kMsgPlayerDetailRequest = 0x9108,
  // Asks for a web sign: w = the window of the comm thread's wait dialog, l = the token of the
  // client's sign request block. The hall answers that window with kSignAnswer.
  kMsgSignRequest = 0x910C,
  // Commands of the platform's web pages ("changeclothing", "becomemember"): w = the own user
  // id, l = 0.
  kMsgChangeClothing = 0x86EF,
  kMsgBecomeMember = 0x86F0,
};

// --- Copy-data kinds ------------------------------------------------------------------------
enum HallCopyDataKind : uint32_t {
  // Hall to the client's main window, all enciphered with the hall key.
  kStartupData = 1,   // the room, the table and the people at it (HallStartupData)
  kLookerEnter = 4,   // a looker-on arrived at the table (UserRecord)
  kPlayerLeft = 6,    // a player left through the hall (PlayerLeftRecord)
  kPlayerDetail = 7,  // answer to kMsgPlayerDetailRequest (UserRecord)
  // The client deciphers it and uses nothing of it; what the hall means by it is not known.
  kHallUnknown13 = 13,
  // Hall to the comm thread's wait dialog, enciphered: answer to kMsgSignRequest (SignAnswer).
  kSignAnswer = 14,

  // Client to the hall.
  kLeave = 2,            // the client leaves (LeaveRecord, plain)
  kLeaveAfterBreak = 5,  // the same after a connection break during a hand (plain)
  kUrl = 11,             // a page the client wants opened (UrlRecord, enciphered)
  kRoomSwitch = 15,      // the client asks for another room (RoomSwitchRecord, enciphered)
};

}  // namespace nbx::hall
