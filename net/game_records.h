// Word positions of the game connection's bodies: the requests a client sends, the records the
// server answers with and the notifications it pushes (ids in net/game_ids.h). Every body is a
// row of little-endian 32-bit words; a position is a word index, a `Byte` constant a byte
// offset. The server builds and reads the bodies by these names, and the client reads them the
// same way. The game-data block (the table as a chair sees it) and the hand result keep their
// own layouts in the table model (table/landlord_game_data.h, table/hand_records.h).
#pragma once

#include <cstddef>

namespace nbx::rec {

// The four words that head most requests and many pushes.
namespace seat {
constexpr size_t kUser = 0;
constexpr size_t kRoom = 1;
constexpr size_t kTable = 2;
constexpr size_t kChair = 3;
constexpr size_t kBytes = 32;  // a request that is the seat part alone
}  // namespace seat

// ---- Requests

// kReqEnterGame: 108 bytes, or 244 with the user's own record from byte 108.
namespace enter {
constexpr size_t kUser = 0;
constexpr size_t kRoom = 3;
constexpr size_t kTable = 4;
constexpr size_t kChair = 5;
constexpr size_t kLookOn = 14;
constexpr size_t kBytes = 108;
constexpr size_t kBytesWithUser = 244;
// In the 244-byte form: the own record's word 29 (its byte 28), which only the client carries
// and the local hall fills with the seat secret of the client's launch.
constexpr size_t kSeatSecret = (108 + 28) / 4;
}  // namespace enter

// kReqBid: 40 bytes.
namespace bidReq {
constexpr size_t kGiveUp = 4;
constexpr size_t kPoints = 5;
constexpr size_t kBytes = 40;
}  // namespace bidReq

// kReqCallRob: 48 bytes; exactly one of the four flags is 1.
namespace callRobReq {
constexpr size_t kFlags = 4;  // no call, call, no rob, rob
constexpr size_t kBytes = 48;
}  // namespace callRobReq

// kReqThrow: 64 bytes and 4 per card; also the layout of the kPushThrow record.
namespace throwReq {
constexpr size_t kRazz = 8;  // 4 words: the wildcard substitution
constexpr size_t kType = 12;
constexpr size_t kBeats = 13;
constexpr size_t kStrength = 14;
constexpr size_t kCount = 15;
constexpr size_t kCards = 16;
constexpr size_t kHeadBytes = 64;
}  // namespace throwReq

constexpr size_t kPassBytes = 56;  // kReqPass: nothing in it is read

// kReqGameMessage head (20 bytes, then the data); kPushGameMessage carries the same head.
namespace gameMsg {
constexpr size_t kRoom = 0;  // the room comes before the user here
constexpr size_t kUser = 1;
constexpr size_t kInner = 2;
constexpr size_t kLength = 4;  // of the data, in bytes
constexpr size_t kData = 5;
constexpr size_t kHeadBytes = 20;
}  // namespace gameMsg

// kReqChat / kReqChat2: 128 bytes, the text from byte 48.
namespace chatReq {
constexpr size_t kMachineIdByte = 16;
constexpr size_t kTextByte = 48;
constexpr size_t kBytes = 128;
}  // namespace chatReq

// kReqCallPlayer: 40 bytes.
namespace callReq {
constexpr size_t kCalled = 4;
constexpr size_t kCalledChair = 5;
constexpr size_t kBytes = 40;
}  // namespace callReq

// kReqCardViewAnswer: 40 bytes; kPushCardViewAnswer carries the same words.
namespace cardViewAnswer {
constexpr size_t kAsker = 4;
constexpr size_t kAllow = 5;  // 1 allowed, 0 refused
constexpr size_t kBytes = 40;
}  // namespace cardViewAnswer

// kReqSafeBoxTake / kReqSafeBoxSave: 112 bytes.
namespace safeBoxMove {
constexpr size_t kAmount = 5;
constexpr size_t kAnswer = 6;  // the key pad's answer (takes)
constexpr size_t kBytes = 112;
}  // namespace safeBoxMove
constexpr size_t kSafeBoxQueryBytes = 76;  // kReqSafeBoxOpen / kReqSafeBoxChallenge

// kReqWelfareClaim (104 bytes) / kReqWelfareClaim2 (136 bytes).
namespace welfareClaim {
constexpr size_t kValue = 13;  // the grant's value from the configuration
constexpr size_t kKind = 14;
constexpr size_t kBytes = 104;
constexpr size_t kBytes2 = 136;
}  // namespace welfareClaim
constexpr size_t kWelfareInfoBytes = 432;  // kReqWelfareInfo

// kReqSelectSection: 36 bytes.
namespace sectionReq {
constexpr size_t kSection = 4;
constexpr size_t kBytes = 36;
}  // namespace sectionReq

// kReqQuitNotice / kReqLeaveGame: 96 bytes, word 0 the user it speaks for.
namespace leaveReq {
constexpr size_t kUser = 0;
constexpr size_t kBytes = 96;
}  // namespace leaveReq

// ---- Replies

// kReqSafeBoxOpen's answer (32 bytes).
namespace safeBoxOpen {
constexpr size_t kBalance = 1;
constexpr size_t kBytes = 32;
}  // namespace safeBoxOpen
// kReqSafeBoxChallenge's answer (24 bytes).
namespace safeBoxChallenge {
constexpr size_t kChallenge = 1;
constexpr size_t kBytes = 24;
}  // namespace safeBoxChallenge

// kReqWelfareConfig's answer (124 bytes).
namespace welfareConfig {
constexpr size_t kValue = 1;     // the grant's value; -1: no grant
constexpr size_t kNoGrant = 18;  // 2 when there is no grant
constexpr size_t kDailyLimit = 19;
constexpr size_t kThreshold = 20;
constexpr size_t kAmount = 21;
constexpr size_t kBytes = 124;
}  // namespace welfareConfig
// kReqWelfareInfo's answer (144 bytes).
namespace welfareInfo {
constexpr size_t kAvailable = 1;
constexpr size_t kLeft = 2;
constexpr size_t kBytes = 144;
}  // namespace welfareInfo

// A silver-range refusal (kReplySilverBelowMin / kReplySilverAboveMax).
namespace silverRange {
constexpr size_t kUser = 0;
constexpr size_t kRoom = 1;
constexpr size_t kCarried = 2;
constexpr size_t kBound = 3;
constexpr size_t kBytes = 16;
}  // namespace silverRange
// The one word of kReplyBelowRoomMin, kReplyAboveRoomMax and a granted welfare claim.
constexpr size_t kReplyValue = 0;

// kReqVersionCheck's answer.
namespace version {
constexpr size_t kMajor = 0;
constexpr size_t kMinor = 1;
constexpr size_t kBytes = 8;
}  // namespace version

constexpr size_t kActiveConfigBytes = 1104;  // kReqActiveConfig's answer: no buttons
constexpr size_t kTableInfoBytes = 1096;     // kReplyTableInfo's record

// ---- Notifications

// The player record (kPushPlayerEnter, and each player of kPushTableChanged): 136 bytes.
namespace user {
constexpr size_t kUser = 0;
constexpr size_t kTable = 3;
constexpr size_t kChair = 4;
constexpr size_t kSex = 5;
constexpr size_t kAvatar = 8;
constexpr size_t kSilver = 21;
constexpr size_t kLevel = 22;
constexpr size_t kScore = 23;
constexpr size_t kNameByte = 36;
constexpr size_t kNameBytes = 32;
constexpr size_t kBytes = 136;
}  // namespace user

// kPushReady: the seat part (32 bytes).
// kPushPlayerLeft: 36 bytes.
namespace left {
constexpr size_t kUser = 0;
constexpr size_t kChair = 1;
constexpr size_t kTable = 7;
constexpr size_t kBytes = 36;
}  // namespace left
// kPushOffline, kPushLookerLeft, kPushSilverShort, kPushScoreShort, kPushScoreOver: word 0 the
// user (4 bytes).
constexpr size_t kUserOnly = 0;
// kPushUserHandsLimit: 16 bytes.
namespace userHands {
constexpr size_t kUser = 0;
constexpr size_t kLimit = 3;
constexpr size_t kBytes = 16;
}  // namespace userHands
// kPushTableHandsLimit: 12 bytes.
namespace tableHands {
constexpr size_t kLimit = 2;
constexpr size_t kBytes = 12;
}  // namespace tableHands

// kPushDeal: the game header of the chair's view (192 bytes) with the deal's own words.
namespace deal {
constexpr size_t kHandNumber = 8;
constexpr size_t kBanker = 13;
constexpr size_t kCurrentChair = 14;
constexpr size_t kThrowWait = 16;  // seconds a turn may last
constexpr size_t kCards = 20;      // kCardWords words, -1 where no card
constexpr size_t kCardWords = 20;
constexpr size_t kBid = 40;
constexpr size_t kBottom = 41;  // 3 words
constexpr size_t kRedeal = 44;  // 1 when the hand is dealt again after all gave up
constexpr size_t kDecliner = 45;
constexpr size_t kRazzWord = 46;     // the wildcard rank of the hand
constexpr size_t kAuctionKind = 47;  // 0 points, 1 call and rob
constexpr size_t kBytes = 192;
}  // namespace deal

// kPushBid: 16 bytes.
namespace bid {
constexpr size_t kChair = 1;
constexpr size_t kGiveUp = 2;
constexpr size_t kPoints = 3;
constexpr size_t kBytes = 16;
}  // namespace bid

// kPushLandlord: 148 bytes.
namespace landlord {
constexpr size_t kLandlord = 0;
constexpr size_t kBid = 1;
constexpr size_t kBottom = 2;  // 3 words
constexpr size_t kLastChair = 34;
constexpr size_t kLastGiveUp = 35;
constexpr size_t kLastPoints = 36;
constexpr size_t kBytes = 148;
}  // namespace landlord

// kPushCallRob: 28 bytes.
namespace callRob {
constexpr size_t kChair = 1;
constexpr size_t kNext = 2;
constexpr size_t kFlags = 3;  // 4 words, one of them 1: no call, call, no rob, rob
constexpr size_t kBytes = 28;
}  // namespace callRob

// kPushCallRobEnd: 156 bytes.
namespace callRobEnd {
constexpr size_t kLandlord = 0;
constexpr size_t kMultiple = 1;
constexpr size_t kBottom = 2;  // 3 words
constexpr size_t kLastChair = 34;
constexpr size_t kLastFlags = 35;  // 4 words
constexpr size_t kBytes = 156;
}  // namespace callRobEnd

// kPushThrow: the seat part, then the play in the kReqThrow layout (64 bytes and 4 per card).
namespace thrown {
constexpr size_t kNext = 5;  // the next chair; the thrower when the hand is over
constexpr size_t kThrowWait = 7;
}  // namespace thrown

// kPushPass: 56 bytes.
namespace pass {
constexpr size_t kUser = 0;
constexpr size_t kRoom = 1;
constexpr size_t kChair = 2;
constexpr size_t kTable = 3;
constexpr size_t kNext = 4;
constexpr size_t kNewRound = 5;
constexpr size_t kStanding = 6;  // the chair whose play stands (the round's winner on a new round)
constexpr size_t kThrowWait = 8;
constexpr size_t kBytes = 56;
}  // namespace pass

// kPushGameMessage as the server sends it for a seat (24 bytes): the head and one data word.
namespace seatMsg {
constexpr size_t kChair = 5;
constexpr size_t kBytes = 24;
}  // namespace seatMsg

// kPushForcedLeave: 0 user, 4 chair, 8 forced (1), 20 score change, 24 silver change.
namespace forcedLeave {
constexpr size_t kUser = 0;
constexpr size_t kChair = 1;
constexpr size_t kForced = 2;
constexpr size_t kScoreChange = 5;
constexpr size_t kSilverChange = 6;
constexpr size_t kBytes = 28;
}  // namespace forcedLeave

// kPushSilver: 24 bytes.
namespace silver {
constexpr size_t kUser = 0;
constexpr size_t kChair = 1;
constexpr size_t kKind = 2;  // kSilverTaken, kSilverSaved, kSilverGranted
constexpr size_t kAmount = 3;
constexpr size_t kCarried = 4;  // the silver the chair carries now
constexpr size_t kBaseSilver = 5;
constexpr size_t kBytes = 24;
}  // namespace silver

// kPushTableChanged: a 68-byte head, then one player record per seated chair.
namespace tableChanged {
constexpr size_t kUser = 0;
constexpr size_t kRoom = 1;
constexpr size_t kTable = 2;
constexpr size_t kChair = 3;
constexpr size_t kCount = 4;
constexpr size_t kHeadBytes = 68;
}  // namespace tableChanged

// kPushCall: 40 bytes.
namespace call {
constexpr size_t kCaller = 0;
constexpr size_t kRoom = 1;
constexpr size_t kTable = 2;
constexpr size_t kCallerChair = 3;
constexpr size_t kCalled = 4;
constexpr size_t kCalledChair = 5;
constexpr size_t kBytes = 40;
}  // namespace call

// kPushTablePlayers (random tables): the table the server chose and its players, then the game
// data as the receiving chair sees it.
namespace tablePlayers {
constexpr size_t kTable = 1;
constexpr size_t kCount = 2;
constexpr size_t kUsers = 3;  // kMaxUsers words: the players' user ids in chair order
constexpr size_t kMaxUsers = 13;
constexpr size_t kHeadBytes = 64;  // then kCount player records, then the game data
}  // namespace tablePlayers

// The table state reply and kReplyChairView of a player at a random table: a head, the players'
// records, then the game data as the chair sees it.
namespace playersView {
constexpr size_t kUser = 0;
constexpr size_t kRoom = 1;
constexpr size_t kCount = 2;
constexpr size_t kTable = 3;
constexpr size_t kChair = 4;
constexpr size_t kHeadBytes = 60;
}  // namespace playersView

// kPushChat: 164 bytes.
namespace chat {
constexpr size_t kSender = 0;
constexpr size_t kKind = 2;  // 8: a user's line
constexpr size_t kTextByte = 36;
constexpr size_t kBytes = 164;
}  // namespace chat

// kPushSystemNotice: a text the client writes as a system line.
namespace systemNotice {
constexpr size_t kTextByte = 16;
constexpr size_t kBytes = 144;
}  // namespace systemNotice

// kPushCardViewRequest: the asking looker-on and the watched seat.
namespace cardViewRequest {
constexpr size_t kAsker = 0;
constexpr size_t kRoom = 1;
constexpr size_t kTable = 2;
constexpr size_t kChair = 3;
constexpr size_t kBytes = 32;
}  // namespace cardViewRequest
// kPushCardViewAnswer: the answering player's seat part, then the kReqCardViewAnswer words.
// kPushCardsShown.
namespace cardsShown {
constexpr size_t kPlayer = 0;
constexpr size_t kChair = 1;
constexpr size_t kCount = 2;
constexpr size_t kCards = 3;  // n words
constexpr size_t kHeadBytes = 12;
}  // namespace cardsShown

// kPushSections: a head, then n records of nine words from byte 28.
namespace sections {
constexpr size_t kCurrent = 0;
constexpr size_t kCount = 2;
constexpr size_t kRecordsByte = 28;
constexpr size_t kRecordWords = 9;
// Words of a record.
constexpr size_t kNumber = 0;
constexpr size_t kMin = 1;
constexpr size_t kValue = 4;
}  // namespace sections

// kPushSectionResult (seven words) and kPushSectionUpdate (six words).
namespace sectionResult {
constexpr size_t kSection = 1;
constexpr size_t kCode = 2;  // kSectionMoved ...
constexpr size_t kBytes = 28;
}  // namespace sectionResult
namespace sectionUpdate {
constexpr size_t kCode = 1;  // kSectionUpdateOff ...
constexpr size_t kBytes = 24;
}  // namespace sectionUpdate

}  // namespace nbx::rec
