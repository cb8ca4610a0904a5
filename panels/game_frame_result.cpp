// CGameFrame's end of a match: the match-over and result notices queued one after the other,
// the end animation, and the result dialog with the rank, the rewards, the award or exchange
// button and the dimmed layer beneath it.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "engine/objects/button.h"
#include "engine/objects/event_queue.h"
#include "engine/objects/image_text.h"
#include "engine/objects/rich_text_box.h"
#include "engine/objects/text_entity.h"
#include "framework/game_app.h"
#include "framework/game_connect.h"
#include "panels/game_frame.h"

using engine::EngineEvent;
using engine::Rect;

namespace {

constexpr const char* kResultImage = "MatchResultDlg";
constexpr const char* kRankDigits = "digit_MatchRank";
constexpr const char* kRankFirstGlyph = "char_第";
constexpr const char* kRankLastGlyph = "char_名";
constexpr const char* kResultCloseImage = "btn_redcrossEx";
constexpr const char* kAwardImage = "btn_Award";
constexpr const char* kExchangeImage = "btn_ExChange";
constexpr const char* kEndSound = "Snd_GameWin";
constexpr const char* kEndAnimation = "animation_MatchEnd";
constexpr uint32_t kEvAfterResult = 80000052;
constexpr uint32_t kEvBeforeResult = 80000053;
// Must stay above kLayerZ: the dialog is raised to this value so that it lies over the dimmed
// layer at 50000.
constexpr double kResultZ = 60000.0;
constexpr double kLayerZ = 50000.0;
constexpr double kLayerOpacity = 0.7;
// Step by which the buttons lie above the dialog. The text box uses 0.01, so a button also comes
// out over the text.
constexpr double kPartZ = 0.02;
constexpr int kAvatarKind = 2;
constexpr int kAvatarSize = 48;
constexpr int kAvatarAt = 15;
constexpr int kRankX = 170, kRankTop = 30;
constexpr int kBoxX = 140, kBoxY = 140, kBoxW = 220, kBoxH = 100;
constexpr uint32_t kAwardColour = 65535;
constexpr uint32_t kGradeColour = 16776960;
// Sizes the frame keeps of the two notices: the whole result record it reads, and the
// match-over body it only passes on.
constexpr size_t kResultQueued = 224;
constexpr size_t kOverQueued = 40;
// The award text fills bytes 44 to 179, at most 136 bytes, and the grade words start right behind
// it at 180. It need not end in a zero.
constexpr size_t kAwardTextAt = 44, kAwardTextEnd = 180;
// Ranking entry 0 is the client's own: rank in word 3, state in word 4.
constexpr size_t kOwnRankAt = GameApp::kRankingHeaderSize + 12;
constexpr size_t kOwnStateAt = GameApp::kRankingHeaderSize + 16;

// Checks no length, so callers must pass a padded record and an offset at least 4 bytes before its
// end; the highest offset read here is 188 of 224. The memcpy lets the word lie at any alignment.
int32_t I32(const uint8_t* p, size_t at) {
  int32_t v = 0;
  std::memcpy(&v, p + at, 4);
  return v;
}

// A copy of the first `size` bytes, zero-filled past what the notice held.
template <size_t N>
std::array<uint8_t, N> Padded(const uint8_t* data, size_t length) {
  // The zero fill makes fields that a short notice lacks read as 0, which the code below treats as
  // "nothing to show". Null data gives an all-zero record, and a notice longer than N is cut to N
  // bytes.
  std::array<uint8_t, N> out{};
  if (data) std::memcpy(out.data(), data, std::min(length, N));
  return out;
}

}  // namespace

// Turns the raw record into markup for the rich text box, one line for each gain that is present.
// A record of zeros yields just the two line breaks, and a short or null notice is padded first.
std::string MatchResultMarkup(const uint8_t* data, size_t length) {
  const auto record = Padded<kResultQueued>(data, length);
  std::string out = "\r\n";
  char line[256];
  // The word at 36 decides whether there is an award. ShowMatchResult makes the same test to pick
  // its button, so the two must change together.
  if (I32(record.data(), 36) > 0) {
    const char* text = reinterpret_cast<const char*>(record.data() + kAwardTextAt);
    // strnlen stops at the field's end, so an unterminated text does not run on into the grade
    // words. At 136 bytes at most, it fits into `line` together with its markup.
    const std::string award(text, strnlen(text, kAwardTextEnd - kAwardTextAt));
    std::snprintf(line, sizeof(line), "  <c=%u>%s\r\n", kAwardColour, award.c_str());
    out += line;
  }
  if (const int32_t silver = I32(record.data(), 32); silver != 0) {
    std::snprintf(line, sizeof(line), "  银两   +%d\r\n", silver);
    out += line;
  }
  if (const int32_t tickets = I32(record.data(), 28); tickets != 0) {
    std::snprintf(line, sizeof(line), "  奖券   +%d\r\n", tickets);
    out += line;
  }
  out += "\r\n";
  if (const int32_t grade = I32(record.data(), 24); grade > 0) {
    std::snprintf(line, sizeof(line), "  <c=%u>段位分   +%d", kGradeColour, grade);
    out += line;
  }
  return out;
}

// Drops the start sequence that OnMatchBegin left in matchBeginGroup_ before the end is queued, so
// that its remaining steps don't play into the end of the match. The handle is cleared so that a
// repeated notice doesn't cancel it twice.
void CGameFrame::OnMatchOver(const uint8_t* data, size_t length) {
  if (matchBeginGroup_) {
    CancelGroup(matchBeginGroup_);
    matchBeginGroup_ = nullptr;
  }
  const auto body = Padded<kOverQueued>(data, length);
  if (eventQueue_) eventQueue_->Push(GetId(), kCmdFramePlayMatchEnd, body.data(), body.size());
}

// Queues a full 224 bytes however short the notice was, which lets the reader use fixed offsets.
// Without a queue the notice is dropped.
void CGameFrame::OnMatchResult(const uint8_t* data, size_t length) {
  const auto body = Padded<kResultQueued>(data, length);
  if (eventQueue_) eventQueue_->Push(GetId(), kCmdFrameShowMatchResult, body.data(), body.size());
}

// Takes nothing from the notice body. The wait board and any running match animation are cleared
// first, so that the end animation doesn't start on top of them.
void CGameFrame::PlayMatchEnd(const uint8_t*, size_t) {
  HideMatchWaitBoard();
  StopMatchAnimation();
  PlaySound(kEndSound, 1, nullptr);
  PlayMatchAnimation(kEndAnimation);
}

namespace {

// Calls the view's handler directly instead of queueing, so the view has handled the event before
// the next statement here runs.
void TellView(engine::LayoutObject* view, uint32_t code) {
  if (!view) return;
  EngineEvent ev;
  engine::MakeEvent(&ev, view->GetId(), code, 0, 0);
  view->HandleEvent(&ev);
}

}  // namespace

// Needs matchResultDialog_ to exist already and to stand at its final place, since the button's
// position and height in the stack are taken from it. Returns null when no button could be
// registered.
engine::Button* CGameFrame::AddResultButton(const char* image, uint32_t code, double x, double y) {
  auto* b = static_cast<engine::Button*>(Register(std::make_unique<engine::Button>()));
  if (!b) return nullptr;
  engine::ImageRef ref;
  GetImageRef(&ref, image, 0);
  EngineEvent click;
  engine::MakeEvent(&click, GetId(), code, 0, 0);
  b->Create(&ref, &click, 0, engine::STYLE_PIXEL_HIT);
  // A negative y asks for the dialog's lower edge. With a bottom of 500 and a button 40 high, y
  // becomes 500 - 20 - 10 = 470. The height is known only after Create, so the order matters.
  b->MoveTo(x, y < 0 ? matchResultDialog_->GetBottom() - b->GetHeight() / 2 - 10 : y);
  b->SetZ(matchResultDialog_->GetZ() + kPartZ);
  matchResultDialog_->AddChild(b, engine::kLinkFollowAll);
  b->Show();
  b->Refresh();
  return b;
}

void CGameFrame::ShowMatchResult(const uint8_t* data, size_t length) {
  const auto record = Padded<kResultQueued>(data, length);
  // Kept even when the dialog is already open and the rest is skipped. kMatchResultWords must not
  // exceed 56, the number of words in the padded record.
  std::memcpy(matchResult_.data(), record.data(), sizeof(int32_t) * kMatchResultWords);
  HideMatchWaitBoard();
  TellView(mainGame_, kEvBeforeResult);
  if (matchResultDialog_ && matchResultDialog_->IsVisible()) return;

  GameApp* app = GetApp();
  const int32_t rank = I32(record.data(), 20);
  if (app) {
    uint8_t* ranking = app->MatchRanking();
    // The two words change order on the way: the notice has state at 16 and rank at 20, while the
    // ranking entry has rank before state.
    std::memcpy(ranking + kOwnStateAt, record.data() + 16, 4);
    std::memcpy(ranking + kOwnRankAt, record.data() + 20, 4);
    if (auto* s = const_cast<nbx::hall::StartupPlayerRecord*>(
            app->FindStartupPlayer(I32(record.data(), 12)))) {
      s->SetGrade(I32(record.data(), 180));
      s->SetGradeScore(I32(record.data(), 184));
      s->SetNextGradeScore(I32(record.data(), 188));
    }
  }

  engine::ImageRef back;
  GetImageRef(&back, kResultImage, 0);
  // The dialog, rank and text box are made at the first showing and reused later; just their
  // contents are renewed.
  if (!matchResultDialog_) {
    matchResultDialog_ =
        CreateText(std::max(back.width, 1), std::max(back.height, 1), kFrameCanvasKey);
    if (!matchResultDialog_) return;
    matchResultDialog_->MakeTopLayer();
    matchResultDialog_->EnableDrag(true);
    resultRank_ =
        static_cast<engine::NumberText*>(Register(std::make_unique<engine::NumberText>()));
    if (resultRank_) {
      resultRank_->CreateDigits(kRankDigits, 2);
      resultRank_->AddGlyphs("第", kRankFirstGlyph);
      resultRank_->AddGlyphs("名", kRankLastGlyph);
    }
    resultText_ =
        static_cast<engine::RichTextBox*>(Register(std::make_unique<engine::RichTextBox>()));
    if (resultText_) {
      resultText_->Create(kBoxW, kBoxH, 0x409, 0x200);
      resultText_->SetBackgroundColor(kFrameCanvasKey);
      resultText_->SetMaxFontSize(30);
      resultText_->SetFontSize(12);
      resultText_->SetTextColor(0xFFFFFF);
    }
  }
  // The background is drawn anew at every showing, so a later rank never lands on an earlier.
  matchResultDialog_->Clear();
  matchResultDialog_->DrawImage(&back, 0, 0, -1, -1, 0, 1.0);
  if (resultText_) {
    // Placed against the dialog's present position. The dialog moves to its final place further
    // down and the linked box goes with it.
    resultText_->MoveTo(matchResultDialog_->GetLeft() + kBoxX,
                        matchResultDialog_->GetTop() + kBoxY);
    resultText_->SetZ(matchResultDialog_->GetZ() + 0.01);
    if (!matchResultDialog_->HasChild(resultText_->GetId()))
      matchResultDialog_->AddChild(resultText_, engine::kLinkFollowAll);
  }

  if (app) {
    std::string avatar;
    const nbx::hall::UserRecord& own = app->ChairRecord(app->GetChairNo());
    GetAvatarImageNameImpl(avatar, own.Avatar(), kAvatarKind);
    if (!avatar.empty()) {
      engine::ImageRef ref;
      GetImageRef(&ref, avatar.c_str(), 0);
      engine::ImageRef middle = ref;
      // Cuts the middle out of the picture. For one 64 wide, the source moves right by (64 - 48) /
      // 2 = 8 and 48 pixels are taken.
      middle.srcX += (ref.width - kAvatarSize) / 2;
      middle.srcY += (ref.height - kAvatarSize) / 2;
      middle.width = std::min(ref.width, kAvatarSize);
      middle.height = std::min(ref.height, kAvatarSize);
      matchResultDialog_->DrawImage(&middle, kAvatarAt, kAvatarAt, kAvatarSize, kAvatarSize, 0,
                                    1.0);
    }
  }

  if (resultRank_) {
    char line[32];
    std::snprintf(line, sizeof(line), "第%d名", rank);
    resultRank_->DrawGlyphs(matchResultDialog_, kRankX, kRankTop, line, 2);
  }
  if (resultText_) {
    resultText_->Clear();
    resultText_->AppendText(MatchResultMarkup(record.data(), record.size()).c_str());
  }

  const Rect view = GetRootRect();
  matchResultDialog_->MoveTo(view.left + view.Width() / 2, view.top + 3 * view.Height() / 5);
  matchResultDialog_->SetZ(kResultZ);
  matchResultDialog_->Show();
  matchResultDialog_->Refresh();

  // The buttons of an earlier showing go; this showing's are made anew.
  const auto drop = [this](engine::Button*& b) {
    if (b) DestroyObject(b, false);
    b = nullptr;
  };
  drop(resultClose_);
  drop(resultLink_);
  // Made only after the dialog has been moved and raised, because both positions are read from its
  // edges.
  resultClose_ =
      AddResultButton(kResultCloseImage, kCmdFrameCloseWindow, matchResultDialog_->GetRight() - 20,
                      matchResultDialog_->GetTop() + 20);
  const bool award = I32(record.data(), 36) > 0;
  resultLink_ = AddResultButton(award ? kAwardImage : kExchangeImage,
                                award ? kCmdFrameAwardLink : kCmdFrameExchangeLink,
                                matchResultDialog_->GetX(), -1);

  if (!resultLayer_) {
    resultLayer_ = CreateText(std::max(view.Width(), 1), std::max(view.Height(), 1), 0);
  }
  if (resultLayer_) {
    resultLayer_->SetOpacity(kLayerOpacity);
    resultLayer_->MakeTopLayer();
    resultLayer_->SetEnabled(true);
    resultLayer_->MoveTo(view.left + view.Width() / 2.0, view.top + view.Height() / 2.0);
    resultLayer_->SetZ(kLayerZ);
    resultLayer_->Show();
    resultLayer_->Refresh();
  }
  // Runs after the own rank and state were written above, so the sort works on the new values.
  if (app) app->SortMatchRanking();
  RefreshPlayerDetail();
  TellView(mainGame_, kEvAfterResult);
}

// Hides without destroying, so the next ShowMatchResult finds the dialog invisible and fills it
// again.
void CGameFrame::HideMatchResult() {
  for (engine::Entity* e : {static_cast<engine::Entity*>(matchResultDialog_),
                            static_cast<engine::Entity*>(resultLayer_)}) {
    if (!e) continue;
    e->Hide();
    e->Refresh();
  }
}

// Only sends a request for the player on display, and only while the panel is open; nothing is
// redrawn here.
void CGameFrame::RefreshPlayerDetail() {
  if (!playerDetail_ || !playerDetail_->IsVisible()) return;
  GameApp* app = GetApp();
  CGameConnect* connect = app ? app->GetConnect() : nullptr;
  if (connect) connect->RequestMatchPlayer(detailUserId_);
}
