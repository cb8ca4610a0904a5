// The hand: the deal, the auction, the plays, the server's own moves and the result.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "net/game_records.h"
#include "net/nbx_message.h"
#include "server/leave_penalty.h"
#include "server/persist.h"
#include "server/play_reading.h"
#include "server/room.h"
#include "server/room_table.h"

namespace server {

using namespace roomtable;
namespace rec = nbx::rec;

// Robots already marked are skipped, so the others get one ready push for each change. An offline
// player's chair is not a robot and is left alone.
void RoomTable::ReadyRobots() {
  for (int c = 0; c < kChairs; ++c) {
    if (!seats_[c].robot || (t_.ChairStatusFlags(c) & kChairReady)) continue;
    t_.MarkChairReady(c);
    PushAll(kPushReady, ReadyBody(c));
  }
}

// Starts a hand if nothing stands in the way, and can be called after any change of seats or
// marks. A pending startAtMs_ blocks it, which is how the pause after a result is kept: Tick
// clears that time before calling here again.
void RoomTable::MaybeStart() {
  if (InHand() || startAtMs_ >= 0) return;
  if (match_.active) {
    if (match_.played >= match_.hands) return;
  } else {
    if (!AnyHuman()) return;
    // hands_ leaves out cancelled hands, so they do not use up the configured maximum.
    if (cfg_.maxHands > 0 && hands_ >= cfg_.maxHands) return;
  }
  bool allReady = true;
  for (int c = 0; c < kChairs; ++c) {
    if (!seats_[c].Taken()) return;
    if (!(t_.ChairStatusFlags(c) & kChairReady)) allReady = false;
  }
  // The timer is set only when none runs, so a later ready mark does not push the automatic start
  // back.
  if (!allReady) {
    // A room without a start button starts by itself once the table is full.
    if (cfg_.autoStart && autoStartAtMs_ < 0)
      autoStartAtMs_ = srv_.EventMs() + cfg_.autoStartDelayMs;
    return;
  }
  autoStartAtMs_ = -1;
  StartHand(false, -1);
}

// Marks the missing chairs ready and leaves the decision to MaybeStart. The timer is cleared first
// so that Tick does not fire it again. The seats are checked in a loop of their own, so that no
// chair is marked while another is empty.
void RoomTable::AutoStartNow() {
  autoStartAtMs_ = -1;
  if (InHand()) return;
  for (int c = 0; c < kChairs; ++c)
    if (!seats_[c].Taken()) return;
  for (int c = 0; c < kChairs; ++c) {
    if (t_.ChairStatusFlags(c) & kChairReady) continue;
    t_.MarkChairReady(c);
    PushAll(kPushReady, ReadyBody(c));
  }
  MaybeStart();
}

// Deals a hand and opens the auction. It makes no readiness checks of its own: MaybeStart does
// them for a new hand, and AllPassed marks the chairs itself for a redeal. A refused start leaves
// phase_ at kWaiting, which both callers guarantee on entry.
void RoomTable::StartHand(bool redeal, int decliner) {
  // A session that came back to a match takes its chair only at a new hand; a redeal is still the
  // hand it missed.
  if (!redeal) AttachPendingMatchSessions();
  if (redeal) {
    // A redeal stays the same hand, in the table's count and in every player's hand limit.
    t_.SetHandNumber(t_.HandNumber() - 1);
    for (int c = 0; c < kChairs; ++c) {
      TableUser* u = t_.SeatUser(c);
      if (u != nullptr && u->handsCounter > 0) --u->handsCounter;
    }
  }
  // Each deal gets its own seed: with seed 100 the first uses 101 and the second 102. dealsDone_
  // also counts redeals and refused starts, so a fixed seed repeats the same series of deals
  // without using one number twice in a row.
  if (cfg_.seed != 0) t_.SetShuffleSeed(static_cast<uint32_t>(cfg_.seed + dealsDone_ + 1));
  std::array<int32_t, 54> deck;
  if (room_.NextDeck(deck)) t_.SetNextDeck(deck.data(), 54);
  ++dealsDone_;
  int out = -1;
  const int started = t_.StartGame(&out, cfg_.game);
  if (started != kStartOk) {
    t_.Reset(0);
    t_.SetStatus(kStatusWaiting);
    StartRefused(started, out);
    if (match_.active) {
      // A match table never waits on a refused start: the hand counts as played for nothing.
      MatchHandOver({});
      // Tick turns this into AutoStartNow, and MaybeStart ends the series once the round's hands
      // are played.
      startAtMs_ = srv_.EventMs() + cfg_.resultPauseMs;
    }
    return;
  }
  // The phase must be set before ArmTurn below, which starts no clock while the table is waiting.
  phase_ = Phase::kAuction;
  // The table's reset before a redeal cleared the chair marks: an offline chair keeps its own.
  for (int c = 0; c < kChairs; ++c) {
    if (seats_[c].offline) t_.SetChairStatusFlags(c, t_.ChairStatusFlags(c) | kChairAutoPlay);
  }
  if (cfg_.auctionKind == 1) rob_.Start(t_.CurrentChair());
  // The deal leaves the auction running and no play allowed yet.
  if ((t_.Status() & kStatusCardPlay) != 0) t_.RemoveStatus(kStatusCardPlay);
  // Builds the deal separately for each receiver, because it depends on the chair and on whether
  // the receiver only watches. A session that can no longer be found is skipped.
  auto dealTo = [&](uint32_t session, int c, int lookerOn) {
    Session* s = srv_.FindSession(session);
    if (s == nullptr) return;
    std::array<int32_t, kGameHeaderBytes / 4> deal = {};
    t_.BuildDealData(deal.data(), kGameHeaderBytes, c, lookerOn);
    if (lookerOn) ClearDealCards(deal.data(), deal.size());
    deal[rec::deal::kRedeal] = redeal ? 1 : 0;
    deal[rec::deal::kDecliner] = redeal ? decliner : 0;
    deal[rec::deal::kAuctionKind] = cfg_.auctionKind;
    auto bytes = WordsToBytes(deal.data(), deal.size());
    s->Push(kPushDeal, bytes.data(), bytes.size());
  };
  Note(t_.CurrentChair(), kPushDeal, redeal ? "redeal: first turn" : "deal: first turn",
       {t_.CurrentChair()});
  for (int c = 0; c < kChairs; ++c)
    if (seats_[c].session != 0) dealTo(seats_[c].session, c, 0);
  // A new deal ends every looker-on's view of the last one.
  lookers_.EndHand();
  for (const Looker& l : lookers_.All()) dealTo(l.session, l.chair, 1);
  // The allowance holds the turn's clock back while the deal is shown. With 3000 ms of animation
  // and a redeal delay of 1000 ms, a redeal's first turn gets 4000 ms extra.
  ArmTurn(cfg_.dealAnimMs + (redeal ? cfg_.redealDelayMs : 0));
}

// Sets two times that Tick watches: actAtMs_, when the server moves for a chair nobody is
// connected to, and deadlineMs_, when any chair's time is up. It must follow each change of turn,
// since it reads the current chair from the table. Both are cleared first, so that a time left
// from the last turn cannot act for the new chair.
void RoomTable::ArmTurn(int allowanceMs) {
  const int64_t now = srv_.EventMs();
  const int c = t_.CurrentChair();
  turnStartMs_ = now;
  allowanceMs_ = allowanceMs;
  actAtMs_ = -1;
  deadlineMs_ = -1;
  if (!InHand() || c < 0 || c >= kChairs) return;
  if (seats_[c].robot || seats_[c].offline || seats_[c].session == 0)
    actAtMs_ = now + allowanceMs + cfg_.robotDelayMs;
  // With an allowance of 3000, a wait of 15 and a grace of 500, the deadline is 3000 + 17000 + 500
  // = 20500 ms from now. A client's time-out hint counts from 3000 + 16000 = 19000 ms, so it can
  // come before the deadline.
  deadlineMs_ = now + allowanceMs + (t_.ThrowWait() + 2) * 1000LL + cfg_.turnGraceMs;
}

// The chair is passed in because the move made for it has already moved the turn on. Chairs
// without a session get no mark, and a chair already marked is not announced again.
void RoomTable::TrusteeAfterTimeOut(int c) {
  if (c < 0 || c >= kChairs || seats_[c].session == 0) return;
  const int32_t flags = t_.ChairStatusFlags(c);
  if (flags & kChairTrustee) return;
  t_.SetChairStatusFlags(c, flags | kChairTrustee);
  PushAll(kPushGameMessage, GameMessageEcho(c, kInnerTrusteeOn));
}

// Collects what the autoplay rules need to choose a move. The caller's buffer must have room for
// 20 cards and outlive the result, which keeps a pointer to it.
autoplay::Turn RoomTable::TurnOf(int c, int32_t* hand) {
  autoplay::Turn turn;
  turn.handCount = t_.GetHandCards(c, hand, 20);
  turn.hand = hand;
  const TableState* ts = t_.GetTableData();
  turn.lastChair = ts->lastChair;
  // On a lead there is no play to beat, so last keeps its default and lastChair stays negative.
  if (ts->lastChair >= 0) turn.last = ts->lastPlay;
  turn.ownChair = c;
  turn.landlord = t_.Banker();
  if (t_.RazzMode()) turn.razz = {1, t_.RazzRank()};
  return turn;
}

// Makes one move for the current chair through the same Do methods as a client's request, so it is
// checked and pushed in the same way. With robot false the chair declines in the auction and
// follows the time-out rule in play; an offline player's chair is handled so too. Each stage has a
// plainer move to fall back on, because a turn left without a move would stay due in Tick.
void RoomTable::ActFor(int c, bool robot) {
  if (!InHand() || c != t_.CurrentChair()) return;
  int32_t hand[20];
  if (phase_ == Phase::kAuction && cfg_.auctionKind == 1) {
    const int n = t_.GetHandCards(c, hand, 20);
    const int level = robot ? autoplay::RobotBid(hand, n, 0) : 0;
    const bool rob = rob_.InRobPhase();
    // A robot needs a stronger hand to rob than to call: level 2 calls but does not rob, level 3
    // does both. Level 0, used for a time-out, declines in either phase.
    const callrob::Move m = rob ? (level >= 3 ? callrob::Move::kRob : callrob::Move::kNoRob)
                                : (level >= 2 ? callrob::Move::kCall : callrob::Move::kNoCall);
    if (!DoCallRob(c, m)) DoCallRob(c, rob ? callrob::Move::kNoRob : callrob::Move::kNoCall);
    return;
  }
  if (phase_ == Phase::kAuction) {
    const int n = t_.GetHandCards(c, hand, 20);
    const int points = robot ? autoplay::RobotBid(hand, n, t_.RunningBid()) : 0;
    // Zero points is passed on as giving up. If the table refuses the robot's bid, the chair gives
    // up instead.
    if (!DoBid(c, points == 0, points)) DoBid(c, 1, 0);
    return;
  }
  autoplay::Turn turn = TurnOf(c, hand);
  int32_t cards[20];
  const int k = robot ? autoplay::RobotPlay(turn, cards) : autoplay::TimeOutPlay(turn, cards);
  // A claimed type of 0 lets DoThrow try every reading of the cards. A count of 0 means the rules
  // chose to pass.
  if (k > 0 && DoThrow(c, cards, k, 0)) return;
  // DoPass refuses a chair that has to lead, so reaching the lines below means a card must be
  // played.
  if (DoPass(c)) return;
  // A lead the table did not take as chosen: the lowest single always reads.
  int32_t lowest = hand[0];
  for (int i = 1; i < turn.handCount; ++i)
    if (CardRank(hand[i]) < CardRank(lowest)) lowest = hand[i];
  DoThrow(c, &lowest, 1, 0);
}

// Checks a bid, lets the table apply it, and tells everybody the outcome: the next turn, a
// landlord, or a deal nobody wanted. False means that nothing was pushed and the turn's clock was
// not restarted.
bool RoomTable::DoBid(int c, int giveUp, int points) {
  if (phase_ != Phase::kAuction || c != t_.CurrentChair() || cfg_.auctionKind != 0) return false;
  if ((t_.Status() & kStatusAuction) == 0) return false;
  // A bid must be 1 to 3 and beat the running one: after a 2 only a 3 or giving up is accepted.
  if (!giveUp && (points < 1 || points > 3 || points <= t_.RunningBid())) return false;
  BidRequest req;
  req.w[BidRequest::kChair] = c;
  req.w[BidRequest::kGiveUp] = giveUp;
  req.w[BidRequest::kPoints] = giveUp ? 0 : points;
  int finished = 0;
  if (!t_.OnBid(req, &finished)) return false;
  if (!finished) {
    PushAll(kPushBid, Words(rec::bid::kBytes)
                          .Set(rec::bid::kChair, c)
                          .Set(rec::bid::kGiveUp, giveUp)
                          .Set(rec::bid::kPoints, giveUp ? 0 : points)
                          .Bytes());
    Note(c, kPushBid, "bid: give-up, points", {giveUp, giveUp ? 0 : points});
    ArmTurn(0);
    return true;
  }
  // A finished auction has a landlord unless every recorded bid was a give-up.
  bool allGaveUp = true;
  for (int i = 0; i < t_.BidCount(); ++i)
    if (!t_.Bid(i).gaveUp) allGaveUp = false;
  if (allGaveUp) {
    AllPassed(c);
    return true;
  }
  t_.OnLandlordSet();
  // From here DoBid and DoCallRob refuse and DoThrow and DoPass accept.
  phase_ = Phase::kPlay;
  // Only declined deals in a row count towards the standoff, so a landlord clears the run.
  allPassRun_ = 0;
  namespace ll = rec::landlord;
  Words w(ll::kBytes);
  w.Set(ll::kLandlord, t_.Banker()).Set(ll::kBid, t_.RunningBid());
  for (int i = 0; i < 3; ++i) w.Set(ll::kBottom + i, t_.BottomCard(i));
  w.Set(ll::kLastChair, c).Set(ll::kLastGiveUp, giveUp).Set(ll::kLastPoints, giveUp ? 0 : points);
  PushAll(kPushLandlord, w.Bytes());
  Note(t_.Banker(), kPushLandlord, "landlord: bid", {t_.RunningBid()});
  ArmTurn(t_.RazzMode() ? cfg_.razzRevealMs : 0);
  return true;
}

// The counterpart of DoBid for the call-and-rob auction. rob_ decides the order of turns, the
// multiple and the landlord, and the table is brought into line with it after each move.
bool RoomTable::DoCallRob(int c, callrob::Move move) {
  if (phase_ != Phase::kAuction || cfg_.auctionKind != 1 || c != t_.CurrentChair()) return false;
  // Apply stands last because it changes rob_: it must not run for a move that the other tests
  // refuse.
  if ((t_.Status() & kStatusAuction) == 0 || !rob_.Apply(c, move)) return false;
  const int flag = static_cast<int>(move);
  if (rob_.AllDeclined()) {
    AllPassed(c);
    return true;
  }
  if (!rob_.Finished()) {
    // The table does not follow rob_ by itself. Without this its current chair would be the old
    // one, and the turn checks and ArmTurn all go by that chair.
    t_.SetTurn(rob_.Current(), t_.ThrowWait());
    namespace cr = rec::callRob;
    Words w(cr::kBytes);
    // The move is sent as a 1 in its own word: a move of value 2 sets word kFlags + 2 and leaves
    // the other flags at their initial value.
    w.Set(cr::kChair, c)
        .Set(cr::kNext, rob_.Current())
        .Set(cr::kFlags + static_cast<size_t>(flag), 1);
    PushAll(kPushCallRob, w.Bytes());
    Note(c, kPushCallRob, "call or rob: move", {flag});
    ArmTurn(0);
    return true;
  }
  // The multiple is the hand's running bid, so the settlement's unit uses it.
  t_.SetRunningBid(rob_.Multiple());
  // The landlord comes from rob_ here, so the table must be told before OnLandlordSet acts on it.
  t_.SetBanker(rob_.Landlord());
  t_.OnLandlordSet();
  phase_ = Phase::kPlay;
  allPassRun_ = 0;
  namespace ce = rec::callRobEnd;
  Words w(ce::kBytes);
  w.Set(ce::kLandlord, t_.Banker()).Set(ce::kMultiple, rob_.Multiple());
  for (int i = 0; i < 3; ++i) w.Set(ce::kBottom + static_cast<size_t>(i), t_.BottomCard(i));
  w.Set(ce::kLastChair, c).Set(ce::kLastFlags + static_cast<size_t>(flag), 1);
  PushAll(kPushCallRobEnd, w.Bytes());
  Note(t_.Banker(), kPushCallRobEnd, "landlord: multiple", {rob_.Multiple()});
  ArmTurn(t_.RazzMode() ? cfg_.razzRevealMs : 0);
  return true;
}

// Deals again, or gives the hand up after too many declined deals in a row. With standoffAfter 3
// the first two are redealt and the third is cancelled; with 0 or 1 the first is already
// cancelled.
void RoomTable::AllPassed(int decliner) {
  ++allPassRun_;
  if (allPassRun_ < cfg_.standoffAfter) {
    // Reset clears the chair marks, so the chairs are marked ready after it. These marks are not
    // pushed, since for the players the same hand goes on.
    t_.Reset(0);
    for (int c = 0; c < kChairs; ++c) t_.MarkChairReady(c);
    phase_ = Phase::kWaiting;
    StartHand(true, decliner);
    return;
  }
  allPassRun_ = 0;
  EndOfHand(decliner, /*cancelled=*/1);
}

// Plays cards for a chair, whether a client or the server chose them. The order is fixed: the
// table checks the play, applies it, and only then says who is next or that the hand is over.
// Until ApplyThrow a refusal leaves the hand as it was.
bool RoomTable::DoThrow(int c, const int32_t* cards, int n, int32_t claimedType) {
  if (phase_ != Phase::kPlay || c != t_.CurrentChair() || n < 1 || n > 20) return false;
  ThrowRequest req;
  // The user, room, table and chair words come from the server's own state, not from the request's
  // body.
  req.w[0] = seats_[c].user;
  req.w[1] = cfg_.roomId;
  req.w[2] = number_;
  req.w[ThrowRequest::kChair] = c;
  req.w[ThrowRequest::kCount] = n;
  for (int i = 0; i < n; ++i) req.Cards()[i] = cards[i];
  // The claimed type narrows the reading when the cards can be read so; otherwise every type
  // is tried. Nothing else the client claimed about the play is kept.
  // In a wildcard hand the substitution words come from the server's own reading, which is
  // the one the table's check then accepts and stores.
  bool accepted = false;
  // The claim must be exactly one known type. The last test finds a single bit: 8 & 7 is 0 and
  // passes, 12 & 11 is 8 and fails, so that play is read against all types.
  if (claimedType != 0 && (claimedType & kLandlordTypesMask) == claimedType &&
      (claimedType & (claimedType - 1)) == 0) {
    // The narrow reading is tried on a copy, so that a failed try leaves req untouched for the
    // wide one.
    ThrowRequest narrow = req;
    narrow.w[ThrowRequest::kType] = claimedType;
    FillRazzSubstitution(t_, narrow);
    if (t_.CheckThrow(narrow)) {
      req = narrow;
      accepted = true;
    }
  }
  if (!accepted) {
    req.w[ThrowRequest::kType] = kLandlordTypesMask;
    FillRazzSubstitution(t_, req);
    if (!t_.CheckThrow(req)) return false;
  }
  t_.ApplyThrow(req);
  PlayResult result;
  const int over = t_.AfterThrow(result);
  const CardTypeRecord play = req.Play();
  // The count sets the record's size and bounds the card loop, so it is held to the 20 cards a
  // hand can have.
  const int k = std::clamp(play.cardCount, 0, 20);
  namespace seat = rec::seat;
  namespace tr = rec::throwReq;
  Words w(tr::kHeadBytes + 4 * static_cast<size_t>(k));
  w.Set(seat::kUser, seats_[c].user).Set(seat::kRoom, cfg_.roomId);
  w.Set(seat::kTable, number_).Set(seat::kChair, c);
  // When the hand is over nobody is next, and the chair that played stands in the word.
  w.Set(rec::thrown::kNext, over ? c : result.w[PlayResult::kWord5]);
  w.Set(rec::thrown::kThrowWait, t_.ThrowWait());
  for (int i = 0; i < 4; ++i) w.Set(tr::kRazz + i, req.w[ThrowRequest::kRazz + i]);
  w.Set(tr::kType, play.type).Set(tr::kBeats, play.beatsMask);
  w.Set(tr::kStrength, play.strength).Set(tr::kCount, k);
  for (int i = 0; i < k; ++i) w.Set(tr::kCards + static_cast<size_t>(i), play.cards[i]);
  PushAll(kPushThrow, w.Bytes());
  // Note would drop the text anyway without a journal; the test saves building it for each play.
  if (srv_.Journaling()) {
    std::string cardsText = "play: type " + std::to_string(play.type) + ", cards";
    for (int i = 0; i < k; ++i) cardsText.append(" ").append(std::to_string(play.cards[i]));
    Note(c, kPushThrow, cardsText);
  }
  // The play has been pushed by now, so clients see the last cards before the result.
  if (over) {
    EndOfHand(c, 0);
  } else {
    ArmTurn(0);
  }
  return true;
}

// Passes for a chair. A lastChair of -1 means that the chair leads, and a leader has to play, so
// the pass is refused.
bool RoomTable::DoPass(int c) {
  if (phase_ != Phase::kPlay || c != t_.CurrentChair()) return false;
  PassRequest req;
  req.w[PassRequest::kChair] = c;
  if (t_.GetTableData()->lastChair == -1 || !t_.CheckPass(req)) return false;
  t_.OnPass(req);
  PlayResult result;
  t_.AfterPass(result);
  const int newRound = result.w[PlayResult::kWord5];
  // The chair whose play stands is taken from the result when the pass closes the round, and from
  // the table while the round goes on.
  const int standing = newRound ? result.w[PlayResult::kRoundWinner] : t_.GetTableData()->lastChair;
  namespace ps = rec::pass;
  Words w(ps::kBytes);
  w.Set(ps::kUser, seats_[c].user).Set(ps::kRoom, cfg_.roomId);
  w.Set(ps::kChair, c).Set(ps::kTable, number_);
  w.Set(ps::kNext, result.w[PlayResult::kNext]).Set(ps::kNewRound, newRound);
  w.Set(ps::kStanding, standing).Set(ps::kThrowWait, t_.ThrowWait());
  PushAll(kPushPass, w.Bytes());
  Note(c, kPushPass, "pass: new round", {newRound});
  ArmTurn(0);
  return true;
}

// Settles a hand, sends the result and returns the table to waiting. The cards, the names and the
// settled values have to be read before Reset; the seats are tidied after it. A cancelled hand
// takes the same way but does not raise hands_.
void RoomTable::EndOfHand(int winner, int cancelled) {
  HandResult result;
  t_.EndHand(result, 0, winner, cancelled, NamesMap{});
  // The landlord words: what each chair still held, the bottom cards and the names.
  for (int c = 0; c < kChairs; ++c) {
    // Slots beyond the cards still held keep -1: a chair left with 5 cards shows 15 of them.
    std::fill(result.at(hr::kHands + 20 * c), result.at(hr::kHands + 20 * c) + 20, -1);
    result[hr::kHandCounts + c] = t_.GetHandCards(c, result.at(hr::kHands + 20 * c), 20);
  }
  for (int i = 0; i < 3; ++i) result[hr::kBottom + i] = t_.BottomCard(i);
  std::vector<uint8_t> names(96, 0);
  // Three names of 32 bytes fill the 96; a name is cut at 31 bytes to leave room for its
  // terminating zero.
  for (int c = 0; c < kChairs; ++c) PutText(names, 32 * static_cast<size_t>(c), seats_[c].name, 32);
  std::memcpy(result.at(hr::kCopiedArea), names.data(), names.size());
  if (cancelled) {
    result[hr::kCancelled] = 1;
    result[hr::kCancelWinner] = winner;
  }
  auto bytes = WordsToBytes(result.w.data(), kLandlordHandResultBytes / 4);
  // Counted before the result goes out: whoever has seen the result sees the count too.
  if (!cancelled) ++hands_;
  PushAll(kPushResult, bytes);
  Note(winner, kPushResult, "result: cancelled, score changes, silver changes",
       {cancelled, result[hr::kScoreChanges], result[hr::kScoreChanges + 1],
        result[hr::kScoreChanges + 2], result[hr::kDepositChanges], result[hr::kDepositChanges + 1],
        result[hr::kDepositChanges + 2]});
  // Money and score the table settled stay with the seats for the next hand.
  for (int c = 0; c < kChairs; ++c) KeepSettled(c);
  t_.Reset(0);
  t_.SetStatus(kStatusWaiting);
  phase_ = Phase::kWaiting;
  // With the turn's times cleared, no stale deadline is left for the next hand.
  actAtMs_ = deadlineMs_ = turnStartMs_ = -1;
  if (match_.active) {
    // A cancelled hand counts too, for nothing, so that every table's round comes to an end.
    std::array<int32_t, kChairs> change{};
    // A cancelled hand skips the loop and reports zero for each chair.
    for (int c = 0; c < kChairs && !cancelled; ++c) change[c] = result[hr::kScoreChanges + c];
    MatchHandOver(change);
    startAtMs_ = srv_.EventMs() + cfg_.resultPauseMs;
    // A match keeps its seats for the whole round, so the removal of offline players and the robot
    // changes below are passed over.
    return;
  }
  // The server played these chairs only to finish the hand. They are freed before the robots are
  // looked at, so that a table with no player left does not get new ones.
  for (int c = 0; c < kChairs; ++c) {
    if (seats_[c].offline) RemoveSeat(c, /*tell=*/true);
  }
  DropRobotsIfAlone();
  if (cfg_.robots) FillRobotsAfterHand();
  // While this time is pending MaybeStart does nothing, so early ready marks cannot cut the result
  // pause short. Tick then readies the robots and tries the start.
  startAtMs_ = srv_.EventMs() + cfg_.resultPauseMs;
}

// The move has already run when this is entered, so its pushes go out before the reply. The wanted
// phase serves only to name the reason of a refusal.
void RoomTable::Answer(Session& s, const Request& r, bool done, Phase wanted) {
  if (!done && srv_.Journaling()) {
    const int c = s.binding.chair;
    // The first test that holds gives the reason, from the broadest to the narrowest; the last one
    // is left when phase and turn were right.
    const char* why = !InHand()                ? "no hand runs"
                      : phase_ != wanted       ? "not this phase of the hand"
                      : c != t_.CurrentChair() ? "not this chair's turn"
                                               : "the table refused the move";
    srv_.RecordEvent(s.binding.user, c, r.id, std::string("refused: ") + why);
  }
  s.Reply(r, done ? kReplyOk : kReplyFailed);
}

void RoomTable::Note(int c, uint32_t id, const std::string& what,
                     std::initializer_list<int32_t> v) {
  if (!srv_.Journaling()) return;
  std::string note = what;
  for (int32_t x : v) note.append(" ").append(std::to_string(x));
  // A chair outside 0 to 2 is recorded with user 0 instead of reading past the seats.
  srv_.RecordEvent(c >= 0 && c < kChairs ? seats_[c].user : 0, c, id, note);
}

// Copies the settled values from the table to the seat, where the next hand and a leaving player
// find them. Calling it twice is harmless: the second time nothing has changed, so nothing is
// written. A failed write is only logged, and the seat keeps the new values.
void RoomTable::KeepSettled(int c) {
  TableUser* u = t_.SeatUser(c);
  if (u == nullptr) return;
  Seat& seat = seats_[c];
  // This has to be worked out before the seat is overwritten just below.
  const bool changed = seat.score != u->score || seat.silver != u->deposit;
  seat.score = u->score;
  seat.silver = u->deposit;
  PersistedUser values;
  values.silver = seat.silver;
  values.score = seat.score;
  // A match's scores are the match's own: nothing of them goes to the user directory.
  if (changed && cfg_.persist && !seat.robot && !match_.active && !PersistUser(cfg_.usersPath, seat.user, values))
    std::fprintf(stderr, "qdzv-server: user %d not written back to %s\n", seat.user,
                 cfg_.usersPath.c_str());
}

// The order matters: the charge is made while the table still knows the player, KeepSettled then
// saves it, and only after that are the hand cancelled and the seat emptied.
void RoomTable::EndForLeaver(int c) {
  const int32_t user = seats_[c].user;
  const LeavePenalty p = ChargeLeaver(t_, c);
  KeepSettled(c);
  // Cleared before the push, so the notice goes to the others and not to the leaver through its
  // old seat.
  seats_[c].session = 0;
  PushAll(kPushForcedLeave, ForcedLeaveBody(user, c, p));
  Note(c, kPushForcedLeave, "left during the hand: score, silver", {p.score, p.silver});
  CancelHand();
  // The forced-leave push has already told the others, hence no second notice.
  RemoveSeat(c, /*tell=*/false);
  DropRobotsIfAlone();
}

// Unlike EndOfHand it pushes no result and sets no start time. Settled values are kept before the
// reset, and the chairs of offline players, held only for the running hand, are freed.
void RoomTable::CancelHand() {
  for (int c = 0; c < kChairs; ++c) KeepSettled(c);
  t_.Reset(0);
  t_.SetStatus(kStatusWaiting);
  phase_ = Phase::kWaiting;
  actAtMs_ = deadlineMs_ = turnStartMs_ = -1;
  allPassRun_ = 0;
  for (int c = 0; c < kChairs; ++c) {
    if (seats_[c].offline) RemoveSeat(c, /*tell=*/true);
  }
}

void RoomTable::StartRefused(int code, int chair) {
  // The table may name no chair, as with the -1 StartHand begins with; the push then carries user
  // 0.
  const int32_t user = chair >= 0 && chair < kChairs ? seats_[chair].user : 0;
  switch (code) {
    case kStartDepositLow:
      PushAll(kPushSilverShort, Words(4).Set(rec::kUserOnly, user).Bytes());
      break;
    case kStartScoreLow:
      PushAll(kPushScoreShort, Words(4).Set(rec::kUserOnly, user).Bytes());
      break;
    case kStartScoreHigh:
      PushAll(kPushScoreOver, Words(4).Set(rec::kUserOnly, user).Bytes());
      break;
    case kStartTooManyHandsForUser:
      PushAll(kPushUserHandsLimit, Words(rec::userHands::kBytes)
                                       .Set(rec::userHands::kUser, user)
                                       .Set(rec::userHands::kLimit, cfg_.game.maximumHandsPerUser)
                                       .Bytes());
      break;
    case kStartTooManyHands:
      PushAll(kPushTableHandsLimit, Words(rec::tableHands::kBytes)
                                        .Set(rec::tableHands::kLimit, cfg_.game.maximumHands)
                                        .Bytes());
      break;
    default:  // a chair without a player: wait for one
      break;
  }
}

// Robots take the empty chairs only while a player remains. They are not marked ready here: Tick
// does that through ReadyRobots when the result pause is over.
void RoomTable::FillRobotsAfterHand() {
  if (!AnyHuman()) return;
  for (int c = 0; c < kChairs; ++c) {
    if (seats_[c].Taken()) continue;
    Seat robot = RobotSeat(c);
    if (Sit(c, robot)) PushAll(kPushPlayerEnter, UserRecord(c));
  }
}

}  // namespace server
