// The ids of the game connection: every request the client sends, every reply and result code
// it gets back, every notification the server pushes, and the inner ids of table messages. The
// client and the local server both speak through these names; no other file writes one of these
// numbers. A request and the push that answers it at the other clients may share an id (201200,
// 229550): each role has its own name.
#pragma once

#include <cstdint>

namespace nbx::ids {

// ---- Messages the client's own socket makes (never sent by a server)
constexpr uint32_t kLocalPeerClosed = 1;       // the connection was closed by the server
constexpr uint32_t kLocalConnectionError = 2;  // the connection failed

// ---- Reply and result codes
// Generic answers of any request, and the results the client writes itself.
constexpr uint32_t kReplyOk = 10;
constexpr uint32_t kReplyNotFound = 1000;
constexpr uint32_t kReplyExists = 1001;
constexpr uint32_t kReplyFailed = 1010;
constexpr uint32_t kReplyBadParameter = 1011;
constexpr uint32_t kReplyWrongPassword = 1020;
constexpr uint32_t kReplyTimedOut = 1030;      // local: no answer in time
constexpr uint32_t kReplyNotConnected = 1031;  // local: no connection to send on
constexpr uint32_t kReplyUnsupported = 10000;
// Local: a game request that could not be sent or answered.
constexpr uint32_t kReplyRequestFailed = 10100;
// The answer's data is an error text (also a system-notice push).
constexpr uint32_t kReplyErrorText = 60031;

// Platform failures (the safe box, the welfare grant, the silver reward).
// The user has no protection password: no challenge is needed.
constexpr uint32_t kReplyNoPassword = 60000;
constexpr uint32_t kReplyNotEnough = 60005;  // the safe box or the chair does not hold the amount
constexpr uint32_t kReplyFeatureOff = 60017;
constexpr uint32_t kReplyMaintenance = 60019;
constexpr uint32_t kReplyPasswordTooSimple = 60021;
constexpr uint32_t kReplyDisconnected = 60023;
constexpr uint32_t kReplyLogonAgain = 60027;
constexpr uint32_t kReplyTakeLocked = 60029;  // too many wrong key-pad answers
constexpr uint32_t kReplyNoLicence = 60035;
constexpr uint32_t kReplyPasswordLength = 60038;
constexpr uint32_t kReplyHallFirst = 60039;
constexpr uint32_t kReplyRoomClosed = 60040;
constexpr uint32_t kReplyNoSilverInGame = 60042;  // this game keeps no silver
constexpr uint32_t kReplyNameLength = 60043;
constexpr uint32_t kReplyRoomPaused = 60050;
constexpr uint32_t kReplyBadIdNumber = 60060;
constexpr uint32_t kReplyBadRealName = 60061;
constexpr uint32_t kReplyGiftHandsFirst = 60070;    // word 0: hands still to play before a save
constexpr uint32_t kReplyGiftMinutesFirst = 60071;  // word 0: minutes still to play before a save
constexpr uint32_t kReplyRoomNotOpen = 60078;
constexpr uint32_t kReplyDailyTakeLimit = 60086;  // words 0 used today, 1 the daily maximum
constexpr uint32_t kReplyServerBusy = 60087;
constexpr uint32_t kReplyGiftKeep = 60092;          // words 0 the silver, 1 what must stay
constexpr uint32_t kReplyMonthlyTakeLimit = 60095;  // 64-bit used at 0, 64-bit maximum at 8
constexpr uint32_t kReplyAccountDisabled = 60101;

// Answers of entering, leaving and the hand check.
constexpr uint32_t kReplyAuthFailed = 210008;
constexpr uint32_t kReplyLookOnNotReady = 210010;
constexpr uint32_t kReplyNoLookerPlace = 210020;
constexpr uint32_t kReplyHandRunning = 210030;  // a hand runs and the asker plays in it
constexpr uint32_t kReplyEnterFailed1 = 210060;
constexpr uint32_t kReplyEnterFailed2 = 210070;
constexpr uint32_t kReplyEnterFailed3 = 210078;
// A random seat: word 0 the seconds before leaving is allowed.
constexpr uint32_t kReplyRandomSeatWait = 210085;
constexpr uint32_t kReplyLeaveRefused = 210086;
constexpr uint32_t kReplyEnterWait = 210087;  // the hand's result is not in yet
constexpr uint32_t kReplyTableInfo = 210200;  // entered: the table information follows
// Re-entered during a hand (or seated at random): the chair view.
constexpr uint32_t kReplyChairView = 210210;
constexpr uint32_t kReplyMatchTable = 210220;
constexpr uint32_t kReplyEnterFailed4 = 210535;

// Answers of the match log-in (201220).
constexpr uint32_t kReplyMatchCountdown = 210500;
constexpr uint32_t kReplyMatch210521 = 210521;
// The data is a text; also a push of a plain message box.
constexpr uint32_t kReplyMatchQuitText = 210530;
constexpr uint32_t kReplyMatch210531 = 210531;
constexpr uint32_t kReplyMatch210533 = 210533;
constexpr uint32_t kReplyMatch210534 = 210534;
constexpr uint32_t kReplyMatch210536 = 210536;
constexpr uint32_t kReplyMatch210537 = 210537;
constexpr uint32_t kReplyMatch210538 = 210538;
constexpr uint32_t kReplyMatch210539 = 210539;
constexpr uint32_t kReplyMatch210540 = 210540;

// Answers of the silver range, the table change and the safe-box moves.
constexpr uint32_t kReplySilverBelowMin = 210541;  // the record: user, room, carried, the bound
constexpr uint32_t kReplySilverAboveMax = 210542;
constexpr uint32_t kReplyChangeTooSoon = 210550;
constexpr uint32_t kReplyReadyNoTransfer = 229600;
constexpr uint32_t kReplyPlayingNoTransfer = 229601;
constexpr uint32_t kReplyBelowRoomMin = 229603;  // word 0: the room's minimum
constexpr uint32_t kReplyAboveRoomMax = 229604;  // word 0: the room's maximum

// ---- Requests of the framework (client to server)
constexpr uint32_t kReqSafeBoxOpen = 200040;
constexpr uint32_t kReqSafeBoxTake = 200041;
constexpr uint32_t kReqSafeBoxSave = 200042;
constexpr uint32_t kReqSafeBoxChallenge = 200043;  // the key pad's challenge number
constexpr uint32_t kReqEnterGame = 200110;
constexpr uint32_t kReqVersionCheck = 201001;
constexpr uint32_t kReqKeepAlive = 201020;
constexpr uint32_t kReqQuitNotice = 201120;
constexpr uint32_t kReqLeaveGame = 201125;
constexpr uint32_t kReqCheckHandRunning = 201130;
constexpr uint32_t kReqTableState = 201140;
constexpr uint32_t kReqStart = 201160;
constexpr uint32_t kReqMatchState = 201161;
constexpr uint32_t kReqNotifyFailure = 201162;
// The start of rooms that check the carried silver first.
constexpr uint32_t kReqStartChecked = 201165;
constexpr uint32_t kReqValue201180 = 201180;  // a value the framework offers; nothing sends it
constexpr uint32_t kReqCallPlayer = 201200;
constexpr uint32_t kReqChat = 201210;
constexpr uint32_t kReqChat2 = 201211;
constexpr uint32_t kReqQuitRequest = 201212;
constexpr uint32_t kReqQuitAnswer = 201213;
constexpr uint32_t kReqMatchLogon = 201220;
constexpr uint32_t kReqMatchReady = 201221;
constexpr uint32_t kReqMatchPlayer = 201230;
constexpr uint32_t kReqMatchSignUp = 201231;
constexpr uint32_t kReqMatchGiveUp = 201232;
constexpr uint32_t kReqChangeTable = 201300;
constexpr uint32_t kReqCheckSilverRange = 201302;
constexpr uint32_t kReqSilverReward = 201303;
constexpr uint32_t kReqActiveConfig = 201308;
constexpr uint32_t kReqWelfareClaim = 214000;
constexpr uint32_t kReqWelfareClaim2 = 214001;
constexpr uint32_t kReqWelfareConfig = 214010;
constexpr uint32_t kReqLottery214102 = 214102;
constexpr uint32_t kReqLottery214104 = 214104;
constexpr uint32_t kReqTaskReward = 214110;

// ---- Requests of the game (client to server)
constexpr uint32_t kReqBid = 221070;
constexpr uint32_t kReqThrow = 221080;
constexpr uint32_t kReqPass = 223000;
// A table message: the inner id and data travel to the whole table.
constexpr uint32_t kReqGameMessage = 229510;
constexpr uint32_t kReqAskCardView = 229550;  // a looker-on asks the watched player
constexpr uint32_t kReqCardViewAnswer = 229560;
constexpr uint32_t kReqCallRob = 240003;
constexpr uint32_t kReqWelfareInfo = 240006;
constexpr uint32_t kReqRepeatedClicks = 240007;
constexpr uint32_t kReqSelectSection = 240010;
constexpr uint32_t kReqSections = 240014;

// ---- Notifications of the framework (server to client)
constexpr uint32_t kPushSystemNotice = 60031;
constexpr uint32_t kPushCall = 201200;  // a player of the table calls another
constexpr uint32_t kPushTableChat = 201210;
constexpr uint32_t kPushQuitRequest = 201212;
constexpr uint32_t kPushQuitVote = 201213;
constexpr uint32_t kPushServerMessageBox = 210530;
// The game part: who left the running hand and what it paid.
constexpr uint32_t kPushForcedLeave = 211000;
constexpr uint32_t kPushPlayerLeft = 211010;
constexpr uint32_t kPushPlayerEnter = 211011;
constexpr uint32_t kPushLookerLeft = 211020;
constexpr uint32_t kPushHallForward = 211025;
// The players of a table the server chose (random tables).
constexpr uint32_t kPushTablePlayers = 211028;
constexpr uint32_t kPushPlayerValues = 211030;
constexpr uint32_t kPushSilverShort = 211110;
constexpr uint32_t kPushSeatEmpty = 211120;
constexpr uint32_t kPushScoreShort = 211130;
constexpr uint32_t kPushScoreOver = 211132;
constexpr uint32_t kPushUserHandsLimit = 211134;
constexpr uint32_t kPushTableHandsLimit = 211136;
constexpr uint32_t kPushTimeLimit = 211137;
constexpr uint32_t kPushServerQuitText = 211138;
constexpr uint32_t kPushMatchTable = 211150;
constexpr uint32_t kPushMatchRanking = 211170;
constexpr uint32_t kPushMatchOver = 211190;
constexpr uint32_t kPushMatchResult = 211191;
constexpr uint32_t kPushMatchBegin = 211199;
constexpr uint32_t kPushChat = 211200;
constexpr uint32_t kPushMatchCancelled = 211201;
constexpr uint32_t kPushMatch211202 = 211202;  // handled by nobody
constexpr uint32_t kPushSignUpOk = 211203;
constexpr uint32_t kPushWithdrawn = 211204;
constexpr uint32_t kPushSignUpFailed = 211205;
constexpr uint32_t kPushWithdrawFailed = 211206;
constexpr uint32_t kPushOutCountFull = 211210;
constexpr uint32_t kPushPromotionInfo = 211220;
constexpr uint32_t kPushMatchTimeout = 211230;
constexpr uint32_t kPushMatchPlayerDetail = 211241;
constexpr uint32_t kPushSignUpCount = 211242;
constexpr uint32_t kPushSystemBoardText = 211243;
constexpr uint32_t kPushNoticeText = 211400;
constexpr uint32_t kPushClosedWithResult = 211410;
constexpr uint32_t kPushAvatarChanged = 211430;
constexpr uint32_t kPushMemberChanged = 211440;
constexpr uint32_t kPushPlayerResult = 211510;
constexpr uint32_t kPushSilver = 211600;  // a chair's silver changed (safe box, welfare)
constexpr uint32_t kPushScore = 211601;
constexpr uint32_t kPushTableChanged = 211700;  // the player now sits at another table
constexpr uint32_t kPushIdleTooLong = 211800;
constexpr uint32_t kPushCharm = 211900;
constexpr uint32_t kPushPlayerNames = 211910;
constexpr uint32_t kPush211920 = 211920;
constexpr uint32_t kPushPlayerValue = 211930;
constexpr uint32_t kPushPlayerValueEx = 211931;
constexpr uint32_t kPushLotteryStatus = 214100;
constexpr uint32_t kPushLotteryChances = 214101;
constexpr uint32_t kPushLotteryResult = 214102;
constexpr uint32_t kPushLotteryBroadcast = 214103;
constexpr uint32_t kPushTaskRewardFailed = 214110;

// ---- Notifications of the game (server to client)
constexpr uint32_t kPushReady = 201160;  // a chair pressed start
constexpr uint32_t kPushDeal = 211040;
constexpr uint32_t kPushResult = 211080;
constexpr uint32_t kPushGameData = 211160;  // the table as a chair sees it
constexpr uint32_t kPushOffline = 211240;
constexpr uint32_t kPushTableStatus = 211300;
constexpr uint32_t kPushBid = 221165;
constexpr uint32_t kPushLandlord = 221168;
constexpr uint32_t kPushThrow = 221170;
constexpr uint32_t kPushPass = 223100;
constexpr uint32_t kPushGameMessage = 229500;  // a table message, the 229510 head passed on
constexpr uint32_t kPushCardViewRequest = 229550;
constexpr uint32_t kPushCardViewAnswer = 229570;
constexpr uint32_t kPushCardsShown = 229580;
constexpr uint32_t kPushWelfareBroadcast = 240004;
constexpr uint32_t kPushChargeUrl = 240005;
constexpr uint32_t kPushSections = 240009;
constexpr uint32_t kPushSectionResult = 240011;
constexpr uint32_t kPushSectionUpdate = 240012;  // the section service changed
// No players to match: the client offers the sections again.
constexpr uint32_t kPushNoMatchFound = 240013;
constexpr uint32_t kPushCallRob = 19840341;
constexpr uint32_t kPushCallRobEnd = 19840342;

// ---- Inner ids of table messages (229510 up, 229500 down)
constexpr int32_t kInnerComeBack = 19840324;  // the server: a player came back (data: chair)
constexpr int32_t kInnerBack = 19840325;  // a client: the play phase began, or it is seen offline
constexpr int32_t kInnerTimeOutHint = 19840327;  // a client whose turn clock stands at 0
constexpr int32_t kInnerTrusteeOn = 19840329;    // data: chair
constexpr int32_t kInnerTrusteeOff = 19840330;   // data: chair
constexpr int32_t kInner19840335 = 19840335;     // ignored by the client
constexpr int32_t kInner19840336 = 19840336;     // ignored by the client
constexpr int32_t kInnerCardsShown = 19840337;
constexpr int32_t kInnerOfflineClock = 19840340;  // an offline player's clock shows 20

// ---- Codes inside notification bodies
// 211600 word 2: why a chair's silver changed (the chat line each client writes).
constexpr int32_t kSilverTaken = 1;    // out of the safe box into the game
constexpr int32_t kSilverSaved = 2;    // from the game into the safe box
constexpr int32_t kSilverGranted = 3;  // the welfare grant
// 240011 word 2: the answer to a section choice.
constexpr int32_t kSectionMoved = 0;
constexpr int32_t kSectionSwitchedOff = 1;
constexpr int32_t kSectionSwitchedOff2 = 2;
constexpr int32_t kSectionChanged = 3;  // the client asks for the table again
constexpr int32_t kSectionChanged2 = 4;
constexpr int32_t kSectionInHand = 5;
constexpr int32_t kSectionError = 6;
// 240012 word 1: a change of the section service.
constexpr int32_t kSectionUpdateOff = 1;
constexpr int32_t kSectionUpdateChanged = 3;
constexpr int32_t kSectionUpdateChanged2 = 5;
constexpr int32_t kSectionUpdateError = 6;
constexpr int32_t kSectionUpdateOff2 = 7;

}  // namespace nbx::ids
