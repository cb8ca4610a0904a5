/*
 * Builds a panel that offers up to kChooserRows readings of a play, each as a row of card sprites
 * with its own option button, plus a close button. Build creates the panel first, because the
 * buttons and cards take their position and depth from it and are attached to it as children. They
 * then follow the panel when Place moves it. Sprite parts that are not tied to the panel are
 * remembered by id and removed in the destructor.
 */
#include "game/landlord/razz_chooser.h"

#include <algorithm>
#include <memory>

#include "engine/core/module_ids.h"
#include "engine/objects/button.h"
#include "engine/objects/object_module.h"
#include "engine/objects/text_entity.h"
#include "game/landlord/landlord_card_sprite.h"

using engine::Button;
using engine::EngineEvent;
using engine::ImageRef;

namespace {

constexpr uint32_t kButtonPictureStyle = 4;
// Buttons and cards follow the panel in everything, destruction included.
constexpr uint32_t kPartLink = engine::kLinkFollowAll;
// Where the parts sit, from the panel's edges.
constexpr int kCloseFromRight = 16;
constexpr int kCloseFromTop = 15;
constexpr int kOptionFromRight = 82;
// Shared by buttons and cards so that they line up: rows start 65, 143 and 221 pixels below the
// panel's top.
constexpr int kRowTop = 65;
constexpr int kRowStep = 78;
constexpr int kCardsFromLeft = 60;

}  // namespace

CRazzChooser::~CRazzChooser() {
  engine::ObjectModule* objects = GetObjectModule();
  if (objects == nullptr || GetId() == 0) return;
  // Removal goes by id through the object module, so no pointer to a part has to be still valid
  // here.
  for (uint32_t id : looseParts_) objects->OnMessage(engine::kMsgRemoveObject, id, 0);
}

Button* CRazzChooser::GetOption(int row) const {
  return row >= 0 && row < razz::kChooserRows ? options_[row] : nullptr;
}

const std::vector<CLandlordCardSprite*>& CRazzChooser::GetRowCards(int row) const {
  // A static empty list gives rows out of range something to refer to after the call returns.
  static const std::vector<CLandlordCardSprite*> kNone;
  return row >= 0 && row < razz::kChooserRows ? rowCards_[row] : kNone;
}

// Needs panel_ to exist already. A click sends command to target; a null image leaves the picture
// reference at its default.
Button* CRazzChooser::MakeButton(const char* image, uint32_t target, uint32_t command, double x,
                                 double y) {
  auto* b = static_cast<Button*>(Register(std::make_unique<Button>()));
  if (b == nullptr) return nullptr;
  ImageRef ref;
  if (image != nullptr) GetImageRef(&ref, image, 0);
  EngineEvent click;
  engine::MakeEvent(&click, target, command, 0, 0);
  b->Create(&ref, &click, 0, kButtonPictureStyle);
  b->MoveTo(x, y);
  b->SetZ(panel_->GetZAbove());
  b->SetSound(1, "SndTouchButton");
  b->SetSound(2, "SndHitButton");
  panel_->AddChild(b, kPartLink);
  return b;
}

void CRazzChooser::AddRow(int row, const CardTypeRecord& reading, const int32_t* record,
                          int cardCount, int spacing, int razzRank) {
  // Arranged on a copy, so the caller's reading stays as it was.
  CardTypeRecord arranged = reading;
  int32_t faces[razz::kFaceSlots];
  std::fill(std::begin(faces), std::end(faces), -1);
  const int written = razz::ArrangeRazzPlay(arranged, faces, record, razzRank);
  // Every row shows as many cards as the first reading has; a reading the arrangement refused
  // shows its cards as they are.
  const int n = std::min(cardCount, razz::kFaceSlots);
  for (int j = 0; j < n; ++j) {
    auto* s = static_cast<CLandlordCardSprite*>(Register(std::make_unique<CLandlordCardSprite>()));
    if (s == nullptr) return;
    s->Reset();
    s->MakeTopLayer();
    const int real = arranged.cards[j];
    // The mark follows the real card, while the picture below shows the face it stands for.
    s->wildMark = razz::IsRazzCard(real, razzRank) ? 1 : 0;
    s->order = j;
    s->groupCount = n;
    s->handState = kSpriteFreeStanding;
    s->faceShown = 1;
    s->card = j < written ? faces[j] : real;
    s->UpdateImage();
    // With a spacing of 20, the third card of the second row sits 60 + 2 * 20 = 100 pixels from
    // the left and 65 + 78 = 143 from the top.
    s->MoveTo(panel_->GetLeft() + kCardsFromLeft + j * spacing,
              panel_->GetTop() + kRowTop + kRowStep * row);
    s->SetZ(panel_->GetZAbove());
    panel_->AddChild(s, kPartLink);
    // The hand-card mark never shows here, and an icon that did not show is linked to nothing:
    // both would outlive the panel.
    if (engine::Entity* mark = s->GetBottomMarkPicture()) looseParts_.push_back(mark->GetId());
    if (engine::Entity* icon = s->GetWildIcon(); icon != nullptr && icon->GetParent() == nullptr)
      looseParts_.push_back(icon->GetId());
    rowCards_[row].push_back(s);
  }
}

void CRazzChooser::Build(const razz::RazzReadingSet& readings, uint32_t target, int spacing,
                         int razzRank) {
  // The chooser is built once; later calls change nothing, even with other readings.
  if (panel_ != nullptr) return;
  rows_ = std::clamp(readings.list.count, 0, razz::kChooserRows);
  const int m = rows_ > 0 ? readings.list.readings[0].cardCount : 0;
  ImageRef back;
  GetImageRef(&back, BackgroundName(), 0);
  int w = back.width > 0 ? back.width : 1;
  int h = back.height > 0 ? back.height : 1;
  if (m > kShortPlayCards) {
    // Each card beyond kShortPlayCards widens the panel by one spacing, up to kFaceSlots cards,
    // the same limit AddRow uses. Shorter plays keep the background picture's own size.
    w = kLongWidth + (std::min(m, razz::kFaceSlots) - kShortPlayCards) * spacing;
    h = rows_ == 3 ? kLongHeightThreeRows : kLongHeightTwoRows;
  }
  panel_ = CreateText(w, h, kCanvasKey);
  if (panel_ == nullptr) return;
  panel_->MakeTopLayer();
  panel_->SetZ(kPanelZ);
  SetBody(panel_, engine::kLinkFollowAll);
  panel_->Hide();

  const double r = panel_->GetRight();
  const double t = panel_->GetTop();
  close_ = MakeButton("btn_close_normal", target, kCmdRazzChooserClose, r - kCloseFromRight,
                      t + kCloseFromTop);
  for (int i = 0; i < rows_; ++i) {
    options_[i] = MakeButton(razz::RazzOptionImage(readings.list.readings[i].type), target,
                             kCmdRazzChooserOption1 + static_cast<uint32_t>(i),
                             r - kOptionFromRight, t + kRowTop + kRowStep * i);
  }
  panel_->Clear();
  panel_->DrawImage(&back, 0, 0, 0, 0, 0, 1.0);
  for (int i = 0; i < rows_; ++i) {
    // The records lie end to end in one array, kRecordInts values for each reading.
    AddRow(i, readings.list.readings[i], &readings.records[i * razz::kRecordInts], m, spacing,
           razzRank);
  }
  // The earlier hide ran before any button or card was attached to the panel.
  Hide();
  Refresh();
}

// Has no effect before Build has made the panel.
void CRazzChooser::Place(double x, double y) {
  if (panel_ == nullptr) return;
  panel_->MoveTo(x, y);
}
