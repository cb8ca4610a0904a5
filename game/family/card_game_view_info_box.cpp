// The family's information boxes in the table's top-left corner: the hand's base score, or in a
// match the round, base score and match format. Both share one canvas, made by the first call.
#include <cstdio>
#include <memory>
#include <string>

#include "engine/objects/image_text.h"
#include "engine/objects/text_entity.h"
#include "game/family/card_game_view.h"
#include "game/family/card_view_records.h"
#include "game/landlord/landlord_game_info.h"
#include "net/hall_records.h"

namespace {

// Composes either box on one text canvas and brings it into the corner, growing it from zero size
// outside replays. MakeInfoCanvas has to succeed first, because the drawing and presenting helpers
// use the canvas without checking it. Both show methods then clear the canvas, draw their
// background image again, add their text and finish with PresentInfoBox.
constexpr size_t kFormatNameOffset = 144;
constexpr size_t kFormatNameBytes = 16;
// The note starts where the name ends: 144 + 16 = 160. Its 84 bytes reach up to offset 244.
constexpr size_t kFormatNoteOffset = 160;
constexpr size_t kFormatNoteBytes = 84;
constexpr uint32_t kCanvasKey = 0xFF00FF;
constexpr int kGrowSteps = 10;

}  // namespace

bool CCardGameView::MakeInfoCanvas(const char* frameImage) {
  // An existing canvas is kept whatever frame is asked for, so the first box shown fixes the
  // canvas size for both.
  if (infoBox_ != nullptr) return true;
  engine::ImageRef frame;
  GetImageRef(&frame, frameImage, 0);
  // An image without a size still yields a canvas of at least 1 by 1.
  infoBox_ = CreateText(frame.width > 0 ? frame.width : 1, frame.height > 0 ? frame.height : 1, kCanvasKey);
  if (infoBox_ == nullptr) return false;
  infoBox_->MakeTopLayer();
  infoBox_->DrawImage(&frame, 0, 0, -1, -1, 0, 1.0);
  infoBox_->Refresh();
  return true;
}

// Requires an existing canvas, so call it only after MakeInfoCanvas has returned true.
void CCardGameView::DrawInfoImage(const char* name, int x, int y) {
  engine::ImageRef ref;
  GetImageRef(&ref, name, 0);
  infoBox_->DrawImage(&ref, x, y, -1, -1, 0, 1.0);
}

void CCardGameView::PresentInfoBox(int inset) {
  int32_t l, t, w, h;
  ViewRect(&l, &t, &w, &h);
  const double bw = infoBox_->GetWidth();
  const double bh = infoBox_->GetHeight();
  // MoveTo takes the centre, hence the half sizes. With l 0, a width of 200 and an inset of 10 the
  // centre is at 110 and the left edge at 10.
  infoBox_->MoveTo(l + bw * 0.5 + inset, t + bh * 0.5 + inset);
  GameApp* app = GetApp();
  // Stops a growth still running from an earlier call, which would otherwise compete with the new
  // one.
  CancelActionsOf(infoBox_->GetId());
  infoBox_->Show();
  if (app == nullptr || app->IsReplayMode() != 0) {
    infoBox_->Refresh();
    return;
  }
  // Grows from nothing to its full size in ten steps.
  const int cw = infoBox_->GetCanvasWidth();
  const int ch = infoBox_->GetCanvasHeight();
  infoBox_->Resize(0, 0);
  infoBox_->Refresh();
  // The step is a tenth of the size but at least 1: a width of 200 grows by 20, while a width of 8
  // would divide to 0 and never grow.
  ResizeTo(infoBox_, 0, 0, cw, ch, std::max(1, cw / kGrowSteps), std::max(1, ch / kGrowSteps), nullptr);
}

void CCardGameView::ShowInfoBox() {
  if (!MakeInfoCanvas("游戏信息框")) return;
  // The digit object is made once and reused. If it cannot be registered, the box still appears,
  // without its score.
  if (infoBoxPart_ == nullptr) {
    infoBoxPart_ = static_cast<engine::NumberText*>(Register(std::make_unique<engine::NumberText>()));
    if (infoBoxPart_ != nullptr) {
      infoBoxPart_->CreateDigits("digit_Pen", 2);
      // The score string ends in this character, so it needs a glyph of its own beside the digits.
      infoBoxPart_->AddGlyphs("分", "str_分");
      infoBoxPart_->Refresh();
    }
  }
  infoBox_->Clear();
  DrawInfoImage("游戏信息框", 0, 0);
  DrawInfoImage("str_基础分", 10, 10);
  CLandlordGameInfo* info = GetGameInfo();
  char score[32];
  // Without game information the score reads as 0.
  std::snprintf(score, sizeof score, "%d分", info != nullptr ? info->GetBaseScore() : 0);
  if (infoBoxPart_ != nullptr) infoBoxPart_->DrawGlyphs(infoBox_, 80, 10, score, 0);
  DrawInfoImage("str_翻牌", 10, 40);
  DrawInfoImage("牌角", 85, 40);
  PresentInfoBox(10);
}

void CCardGameView::ShowMatchInfoBox() {
  if (!MakeInfoCanvas("比赛信息框")) return;
  infoBox_->Clear();
  DrawInfoImage("比赛信息框", 0, 0);
  infoBox_->SetTextColor(0x81C593, 1.0);
  GameApp* app = GetApp();
  // The match texts are read from the head only once the own startup player is known; otherwise
  // the method ends before the box is presented.
  if (app == nullptr || app->FindStartupPlayer(app->GetUserId()) == nullptr) return;
  CLandlordGameInfo* info = GetGameInfo();
  const std::string formatName = app->Head().Text(kFormatNameOffset, kFormatNameBytes);
  const std::string formatNote = app->Head().Text(kFormatNoteOffset, kFormatNoteBytes);
  // The title, the second margin and the row positions come from one layout chosen by format name
  // and hand number, so the rows shift together when the title changes.
  const cardview::MatchBoxLayout layout =
      cardview::MatchInfoLayout(formatName, info != nullptr ? info->GetHandNumber() : 0);
  infoBox_->SetFont(20, 400, "宋体");
  infoBox_->DrawTextCentred(static_cast<int>(infoBox_->GetCanvasWidth() * 0.5), 25, layout.title.c_str());
  infoBox_->SetFont(12, 400, "宋体");
  infoBox_->SetMargins(20, layout.secondMargin);
  infoBox_->SetSpacing(0, 6);
  const int baseScore = info != nullptr ? info->GetBaseScore() : 0;
  infoBox_->DrawText(20, layout.rowY[0], cardview::MatchBaseScoreRow(baseScore).c_str());
  infoBox_->DrawText(20, layout.rowY[1], cardview::MatchFormatRow(formatName).c_str());
  infoBox_->DrawText(20, layout.rowY[2], cardview::MatchFormatNoteRow(formatNote).c_str());
  // No inset here: the match box sits flush in the corner, while the score box keeps 10 pixels
  // away.
  PresentInfoBox(0);
}
