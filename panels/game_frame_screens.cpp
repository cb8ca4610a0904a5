// CGameFrame's match screens: the wait phases, the countdown to the start with its give-up
// button, the pictures of the sign-up's final or refused states, the notice board, the welcome
// line, the start of the match, the elimination round and the promotion state.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/window_helpers.h"
#include "engine/objects/button.h"
#include "engine/objects/image_text.h"
#include "engine/objects/picture_entity.h"
#include "engine/objects/text_entity.h"
#include "framework/game_app.h"
#include "framework/game_connect.h"
#include "panels/game_frame.h"
#include "platform/window.h"

using engine::EngineEvent;
using engine::Rect;

namespace {

constexpr uint32_t kEvEliminationRound = 80000002;
constexpr uint32_t kEvWaitPhase1 = 80000011;
constexpr uint32_t kEvWaitPhase2 = 80000012;
constexpr uint32_t kEvWaitPhase3 = 80000013;
constexpr uint32_t kEvMatchClock = 80000025;
constexpr uint32_t kEvSignUpCount = 80000028;
constexpr uint32_t kEvMatchHook = 80000030;
constexpr uint32_t kEvClearChat = 80000083;
// Sent to the entity that is to disappear, not to the frame: the notice board gets it from its
// button, the round text from a timed wait.
constexpr uint32_t kHideCode = 19840376;
// Below this value the match counts as not yet begun, and only then does the countdown run.
constexpr int kStateRunning = 500;
constexpr int kStateFinal = 600;
constexpr int kStatusState = 2, kStatusSeconds = 8, kStatusNextGrade = 9, kStatusSignedUp = 11;
constexpr uint32_t kTickMs = 1000;
constexpr uint32_t kRoundTextMs = 2000;
constexpr uint32_t kFollowUpMs = 15000;
constexpr const char* kBoardImage = "bit_systemboard";
constexpr const char* kBoardOkImage = "btn_gameset_ok";
constexpr int kBoardOkX = 135, kBoardOkY = 163, kBoardMargin = 20, kBoardTextY = 50;
constexpr const char* kBoardSound = "snd_dang";
constexpr const char* kStartSound = "Snd_GameStart";
constexpr const char* kBeginAnimation = "animation_MatchBegin";
constexpr uint32_t kBoardColour = 0xFFFFFF;
constexpr int kBoardSize = 16;

// Points into the app's own status words, not at a copy, so the countdown's decrement is seen by
// everyone who reads them. Null without an app.
int32_t* Status() {
  GameApp* app = GetApp();
  return app ? app->MatchStatus() : nullptr;
}
// Without an app this gives 0, which passes for "not yet begun" in the comparisons below. Code
// that needs the status itself must check the pointer as well.
int MatchState() {
  const int32_t* s = Status();
  return s ? s[kStatusState] : 0;
}

void Tell(engine::Entity* to, uint32_t code, uintptr_t wparam = 0) {
  if (!to) return;
  EngineEvent ev;
  engine::MakeEvent(&ev, to->GetId(), code, wparam, 0);
  to->HandleEvent(&ev);
}

// A field that doesn't fit wholly into the notice reads as 0, just like one sent as 0. The word at
// 20, for example, needs a length of at least 24.
int32_t ReadI32(const uint8_t* data, size_t length, size_t at) {
  if (!data || length < at + 4) return 0;
  int32_t v = 0;
  std::memcpy(&v, data + at, 4);
  return v;
}

}  // namespace

// Once a larger unit is shown, the smaller ones follow even at zero, while leading zero units are
// left out. So 59 gives seconds only, 3600 gives 1 hour, 0 minutes, 0 seconds, and a negative time
// counts as 0.
std::string MatchCountdownText(int32_t s) {
  if (s < 0) s = 0;
  const int32_t days = s / 86400;
  const int32_t hours = (s - days * 86400) / 3600;
  // Takes off whole days and hours first. For 90061, that is 1 day and 1 hour, or 25 * 3600 =
  // 90000, which leaves 61 seconds: 1 minute, and 90061 % 60 = 1 second.
  const int32_t minutes = (s - (days * 24 + hours) * 3600) / 60;
  const int32_t seconds = s % 60;
  std::string out = "比赛倒计时:";
  char part[24];
  if (days > 0) {
    std::snprintf(part, sizeof(part), "%d天", days);
    out += part;
  }
  if (hours > 0 || days > 0) {
    std::snprintf(part, sizeof(part), "%d小时", hours);
    out += part;
  }
  if (minutes > 0 || days > 0 || hours > 0) {
    std::snprintf(part, sizeof(part), "%d分", minutes);
    out += part;
  }
  std::snprintf(part, sizeof(part), "%d秒", seconds);
  out += part;
  return out;
}

// Only kinds 1 and 2 have a wording; any other kind gives an empty string, whatever the amount.
std::string MatchFeeText(int32_t kind, int32_t amount) {
  char text[48];
  if (kind == 1) {
    std::snprintf(text, sizeof(text), "报名费%d两\r\n", amount);
    return text;
  }
  if (kind == 2) {
    std::snprintf(text, sizeof(text), "报名费%d通宝\r\n", amount);
    return text;
  }
  return std::string();
}

// The number of places is named only when it is positive, so a notice without it falls back to the
// shorter line about the tables.
std::string RestTablesText(int32_t tables, int32_t places) {
  char text[64];
  if (places > 0) {
    std::snprintf(text, sizeof(text), " 还有%d桌游戏中，前%d名晋级", tables, places);
  } else {
    std::snprintf(text, sizeof(text), "还有%d桌游戏中", tables);
  }
  return text;
}

// ---- Wait phases and the countdown ----

void CGameFrame::ShowMatchWaitPhase1() {
  // Only the first phase runs this hook, and it does so before the two views are told.
  OnMatchWaitHook();
  Tell(mainGame_, kEvWaitPhase1);
  Tell(subSystem_, kEvWaitPhase1);
}

void CGameFrame::ShowMatchWaitPhase2() {
  Tell(mainGame_, kEvWaitPhase2);
  Tell(subSystem_, kEvWaitPhase2);
}

void CGameFrame::ShowMatchWaitPhase3() {
  Tell(mainGame_, kEvWaitPhase3);
  Tell(subSystem_, kEvWaitPhase3);
}

void CGameFrame::StartMatchCountdown() {
  StartCountdownTimer();
  const int32_t* status = Status();
  // The cast through uint32_t keeps a negative count from being sign-extended where uintptr_t is
  // 64 bits wide.
  const uintptr_t signedUp = status ? static_cast<uint32_t>(status[kStatusSignedUp]) : 0;
  Tell(mainGame_, kEvMatchHook);
  Tell(mainGame_, kEvSignUpCount, signedUp);
  Tell(subSystem_, kEvMatchHook);
  Tell(subSystem_, kEvSignUpCount, signedUp);
  if (MatchState() < kStateRunning && giveUpButton_) {
    const Rect view = GetRootRect();
    giveUpButton_->Enable(true);
    giveUpButton_->Show();
    // Half the button's size is added and taken off because MoveTo sets the centre, so the button
    // sits flush in the lower left corner.
    giveUpButton_->MoveTo(view.left + giveUpButton_->GetWidth() / 2,
                          view.bottom - giveUpButton_->GetHeight() / 2);
    giveUpButton_->Refresh();
  }
  Tell(subSystem_, kEvClearChat);
  ShowMatchWelcome();
}

// Starts ticking when time is left, shows a row of zeros without a timer when none is left, and
// does nothing once the match is running.
void CGameFrame::StartCountdownTimer() {
  if (!countdownText_) return;
  const int32_t* status = Status();
  const int32_t s = status ? status[kStatusSeconds] : 0;
  const bool before = MatchState() < kStateRunning;
  if (s > 0 && before) {
    // The first tick runs at once, so the text appears without a second's delay. `s` was read
    // before it: with 10 seconds the text starts at 9, nine repeats bring it to 0, and the tenth
    // finds no time left and takes the text away.
    OnMatchCountdownTick();
    EngineEvent tick;
    engine::MakeEvent(&tick, GetId(), kCmdFrameMatchScreen45, 0, 0);
    countdownKey_ = RepeatEvent(kTickMs, s, &tick);
  } else if (s <= 0 && before) {
    countdownText_->SetText("比赛倒计时:0时0分0秒");
    countdownText_->Show();
    countdownText_->Refresh();
  }
}

// Each tick takes one second off the app's status and shows the rest. It ends the countdown itself
// when the status is gone, the match has begun or the time is used up.
void CGameFrame::OnMatchCountdownTick() {
  int32_t* status = Status();
  if (!status || MatchState() >= kStateRunning || status[kStatusSeconds] <= 0) {
    StopMatchCountdown();
    return;
  }
  if (!countdownText_) return;
  const int32_t s = --status[kStatusSeconds];
  countdownText_->SetText(MatchCountdownText(s).c_str());
  countdownText_->Show();
  countdownText_->Refresh();
  // In the last minute the give-up button is taken away; it is hidden again at each tick, which
  // changes nothing once it is gone.
  if (s <= 60 && giveUpButton_) {
    giveUpButton_->Hide();
    giveUpButton_->Refresh();
  }
}

// May be called with no countdown running: a key of 0 means there is nothing to cancel, and the
// key is reset so that an old one is not cancelled again.
void CGameFrame::StopMatchCountdown() {
  if (countdownKey_) CancelAction(countdownKey_);
  countdownKey_ = 0;
  if (countdownText_) {
    countdownText_->Hide();
    countdownText_->Refresh();
  }
}

// Clears whatever an earlier state left on the screen, the notice board included. A caller that
// wants to show a notice must therefore do so after this call.
void CGameFrame::HideMatchStateBoard() {
  for (engine::Entity* e :
       {static_cast<engine::Entity*>(signUpButton_), static_cast<engine::Entity*>(giveUpButton_)}) {
    if (e) e->Hide();
  }
  if (waitBoard_) {
    CancelActionsOf(waitBoard_->GetId());
    waitBoard_->Hide();
  }
  for (engine::Entity* e : {systemBoard_, static_cast<engine::Entity*>(feeText_),
                            static_cast<engine::Entity*>(restTablesText_)}) {
    if (e) e->Hide();
  }
  StopMatchCountdown();
}

// ---- State pictures ----

void CGameFrame::ShowMatchStatePicture(const char* picture, bool stopsCountdown, bool signUp,
                                       bool closes) {
  // Common path of the state pictures below. The flags choose whether the countdown ends, whether
  // the sign-up button and its fee appear, and whether the window is closed after a delay.
  if (!waitBoard_) return;
  if (stopsCountdown) StopMatchCountdown();
  // Frames started for the previous picture have to end before the image is exchanged, or they
  // would go on beside those started below.
  CancelActionsOf(waitBoard_->GetId());
  engine::ImageRef ref;
  GetImageRef(&ref, picture, 0);
  waitBoard_->SetImage(&ref, true);
  waitBoard_->Show();
  waitBoard_->Refresh();
  PlayFrames(waitBoard_, 0, -1, 0, 0, nullptr);
  if (signUp && signUpButton_) {
    signUpButton_->Enable(true);
    signUpButton_->Show();
    signUpButton_->MoveTo(waitBoard_->GetX(), waitBoard_->GetBottom() + signUpButton_->GetHeight());
    signUpButton_->Refresh();
    GameApp* app = GetApp();
    if (feeText_ && app && app->GetMatchFeeAmount() != 0) {
      feeText_->SetText(MatchFeeText(app->GetMatchFeeKind(), app->GetMatchFeeAmount()).c_str());
      // Leaves a gap of 10 to the button. With the button's right edge at 300 and a text 80 wide,
      // the centre goes to 350 and the text begins at 310.
      feeText_->MoveTo(signUpButton_->GetRight() + feeText_->GetWidth() / 2 + 10,
                       signUpButton_->GetY());
      feeText_->Show();
      feeText_->Refresh();
    }
  }
  if (closes) {
    EngineEvent close;
    engine::MakeEvent(&close, GetId(), kCmdFrameCloseWindow, 0, 0);
    // countdownSeconds_ is the delay before closing, so 5 waits 5000 ms. It is separate from the
    // match countdown, which lives in the app's status words.
    Wait(static_cast<uint32_t>(countdownSeconds_) * 1000, &close);
  }
}

// This state and the player's own cancellation are the two that offer signing up, and so they
// leave the window open; the other pictures here close it.
void CGameFrame::ShowMatchNotSignedUp() {
  ShowMatchStatePicture("animation_NoSignUp", false, true, false);
}
void CGameFrame::ShowMatchWashout() {
  ShowMatchStatePicture("bit_Washout", false, false, true);
}
void CGameFrame::ShowMatchEnded() {
  ShowMatchStatePicture("bit_MatchEnd", false, false, true);
}
void CGameFrame::ShowMatchLate() {
  ShowMatchStatePicture("bit_MatchLate", false, false, true);
}
void CGameFrame::ShowMatchSystemCancel() {
  ShowMatchStatePicture("bit_SystemCancel", true, false, true);
}
// Ends the countdown, as the system's cancellation does, but lets the player sign up again instead
// of closing the window.
void CGameFrame::ShowMatchSelfCancel() {
  ShowMatchStatePicture("bit_SelfCancel", true, true, false);
}
void CGameFrame::ShowMatchWaitSignUpCheck() {
  ShowMatchStatePicture("bit_WaitSignUpCheck", false, false, true);
}
void CGameFrame::ShowMatchSystemRejected() {
  ShowMatchStatePicture("bit_SystemRejected", false, false, true);
}
void CGameFrame::ShowMatchStarted() {
  ShowMatchStatePicture("bit_MatchStarted", false, false, true);
}

// ---- Sign-up answers, the notice board and the welcome ----

void CGameFrame::OnSignUpOk() {
  // Has to come before ShowSystemBoard, since it hides the notice board too and would otherwise
  // remove the new message.
  HideMatchStateBoard();
  ShowSystemBoard("恭喜您，报名成功！", kBoardColour, kBoardSize);
  EnterMatchAgain();
}

void CGameFrame::OnWithdrawn() {
  HideMatchStateBoard();
  ShowSystemBoard("您已退赛！", kBoardColour, kBoardSize);
  EnterMatchAgain();
}

// Shows a message on a board that is built once and redrawn for each text. Without a usable
// background picture it returns early, with no board and no sound.
void CGameFrame::ShowSystemBoard(const char* text, uint32_t colour, int size) {
  engine::ImageRef back;
  GetImageRef(&back, kBoardImage, 0);
  if (back.image == nullptr || back.width <= 0 || back.height <= 0) return;
  auto* board = static_cast<engine::TextEntity*>(systemBoard_);
  if (!board) {
    board = CreateText(back.width, back.height, kFrameCanvasKey);
    if (!board) return;
    systemBoard_ = board;
    board->MakeTopLayer();
    board->EnableDrag(true);
    board->SetMargins(kBoardMargin, kBoardMargin);
    auto* ok = static_cast<engine::Button*>(Register(std::make_unique<engine::Button>()));
    if (ok) {
      engine::ImageRef ref;
      GetImageRef(&ref, kBoardOkImage, 0);
      EngineEvent hide;
      // The click goes to the board itself, which is hidden but not destroyed, so systemBoard_
      // stays usable for the next message.
      engine::MakeEvent(&hide, board->GetId(), kHideCode, 0, 0);
      ok->Create(&ref, &hide, 0, engine::STYLE_PIXEL_HIT);
      // Set from the board's position at creation; from then on the link carries the button along
      // when the board is moved.
      ok->MoveTo(board->GetLeft() + kBoardOkX, board->GetTop() + kBoardOkY);
      ok->SetZ(board->GetZ() + 0.1);
      ok->Refresh();
      board->AddChild(ok, engine::kLinkFollowAll);
    }
  }
  board->SetFont(size, 400, "宋体");
  board->SetTextColor(colour, 1.0);
  // A quarter of the font size between the lines, so 4 for size 16.
  board->SetSpacing(0, size / 4);
  board->Clear();
  // The order counts: the old text is cleared, then the background is drawn, and the new text goes
  // on top of it.
  board->DrawImage(&back, 0, 0, -1, -1, 0, 1.0);
  board->DrawWrappedText(text ? text : "", kBoardTextY);
  const Rect view = GetRootRect();
  board->MoveTo(view.left + view.Width() / 2, view.top + view.Height() / 3);
  board->Show();
  board->Refresh();
  PlaySound(kBoardSound, 1, nullptr);
}

void CGameFrame::ShowMatchWelcome() {
  GameApp* app = GetApp();
  const int32_t* status = Status();
  if (!app || !status) return;
  // Looks up the client's own record by user id; without it there is no score to compare, and no
  // welcome is written.
  const nbx::hall::StartupPlayerRecord* own = app->FindStartupPlayer(app->GetUserId());
  if (!own) return;
  char line[256];
  // The points still needed are the next grade's threshold less the own score: 1200 against 1150
  // gives 50. The picture number is that of the following grade, hence the + 1.
  std::snprintf(
      line, sizeof(line),
      " <z=vq系统通知><c=%d> "
      "欢迎加入比赛,您还需要获得:\r\n<c=%d>%d段位分<c=%d>升入<z=bit_Duan,%d><m=qjf加油>\r\n",
      527845, 16711680, status[kStatusNextGrade] - own->GradeScore(), 527845, own->Grade() + 1);
  app->AppendChatText(line);
}

// ---- The start, the rounds and the promotion ----

void CGameFrame::OnMatchBegin(const uint8_t*, size_t) {
  if (!waitBoard_) return;
  if (plat::Window* w = engine::GetMainWindow()) w->Raise();
  Tell(subSystem_, kEvMatchClock);
  HideMatchStateBoard();
  ShowWaitAnimation(1);
  // Out of sight while the start animation plays; the last step of the group below brings it back.
  waitBoard_->Hide();
  waitBoard_->Refresh();
  if (restTablesText_) {
    restTablesText_->Hide();
    restTablesText_->Refresh();
  }
  PlaySound(kStartSound, 1, nullptr);
  // Kept so that OnMatchOver can cancel the sequence if the match ends before it has played out.
  matchBeginGroup_ = BeginGroup();
  PlayMatchAnimation(kBeginAnimation);
  // Splits the sequence into steps that follow one another: the animation, then its fade with the
  // ready event, then the wait board. Without the split they would belong to one step.
  NextGroup();
  EngineEvent ready;
  engine::MakeEvent(&ready, GetId(), kCmdFrameMatchReady, 0, 0);
  FadeTo(matchAnimation_, -0.02, 0.0, 30, &ready);
  NextGroup();
  SetVisibleLater(waitBoard_, true, nullptr);
  EndGroup();
}

// The round text needs a positive round number, but the main view is told and the follow-up is set
// in any case. The text hides after 2 seconds, the follow-up comes after 15.
void CGameFrame::ShowEliminationRound(const uint8_t*, size_t) {
  HideMatchWaitBoard();
  StopMatchAnimation();
  GameApp* app = GetApp();
  const int32_t round = app ? app->GetEliminationRound() : 0;
  if (roundText_ && round > 0) {
    char text[48];
    std::snprintf(text, sizeof(text), "定局淘汰第%d轮", round);
    roundText_->SetText(text);
    roundText_->Show();
    roundText_->Refresh();
    EngineEvent hide;
    engine::MakeEvent(&hide, roundText_->GetId(), kHideCode, 0, 0);
    Wait(kRoundTextMs, &hide);
  }
  Tell(mainGame_, kEvEliminationRound);
  EngineEvent follow;
  engine::MakeEvent(&follow, GetId(), kCmdFrameMatchScreen24, 0, 0);
  Wait(kFollowUpMs, &follow);
}

// The delay may outlast the match or the connection, so the app, its busy flag and the connection
// are checked anew before the state is asked for.
void CGameFrame::OnEliminationFollowUp() {
  GameApp* app = GetApp();
  if (!app || !app->GetBusyFlag() || !app->GetConnect()) return;
  std::string text;
  app->GetConnect()->QueryMatchState(text);
}

// Reads a flag at 16, the tables at 20, the places at 24 and a text from 28 on. The flag decides
// whether the text names a picture for the wait board or is a line for the chat.
void CGameFrame::ShowPromotionInfo(const uint8_t* data, size_t length) {
  if (!waitBoard_ || !data || MatchState() >= kStateFinal) return;
  // The length test comes first because length - 28 is unsigned and would wrap for a shorter
  // notice. With 40 bytes, at most 12 characters are read, terminated or not.
  const std::string text =
      length > 28 ? std::string(reinterpret_cast<const char*>(data + 28),
                                strnlen(reinterpret_cast<const char*>(data + 28), length - 28))
                  : std::string();
  if (ReadI32(data, length, 16) != 0) {
    CancelActionsOf(waitBoard_->GetId());
    engine::ImageRef ref;
    GetImageRef(&ref, text.c_str(), 0);
    waitBoard_->SetImage(&ref, true);
    const Rect view = GetRootRect();
    waitBoard_->MoveTo(view.left + view.Width() / 2, view.top + view.Height() / 2);
    waitBoard_->Show();
    waitBoard_->Refresh();
    PlayFrames(waitBoard_, 0, -1, 0, 0, nullptr);
  } else if (!text.empty()) {
    if (GameApp* app = GetApp()) {
      const std::string line = " <z=vq系统通知><c=255> " + text;
      app->AppendChatText(line.c_str());
    }
  }
  // Independent of the branch above, so one notice can bring both a picture and a table count.
  // With a length of 24 to 27 the places read as 0 and the shorter wording is used.
  const int32_t tables = ReadI32(data, length, 20);
  if (tables > 0 && restTablesText_) {
    restTablesText_->SetText(RestTablesText(tables, ReadI32(data, length, 24)).c_str());
    restTablesText_->Show();
    restTablesText_->Refresh();
  }
}
