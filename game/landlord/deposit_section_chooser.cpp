/*
 * Drives the choice of a deposit section, from the widgets shown to the request sent and the
 * answer handled. Server messages and button commands come in through the On methods and Select,
 * which read the section table from the application's store on each call. Selecting only sends a
 * request: the store's current section changes when OnResult receives a Moved answer. Widgets are
 * made on first use through the host and then reused, so the host and the hooks have to be set
 * before anything can be shown. The silver checks pass a safe-box query to deposit::CheckSilver
 * and leave a shortfall to DecideShortfall.
 */
#include "game/landlord/deposit_section_chooser.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "engine/core/event_codes.h"
#include "engine/objects/button.h"
#include "engine/objects/engine_object.h"
#include "engine/objects/image_text.h"
#include "engine/objects/text_entity.h"
#include "framework/game_app.h"
#include "game/landlord/deposit_sections.h"
#include "game/landlord/landlord_app.h"
#include "game/landlord/landlord_connect.h"
#include "game/landlord/landlord_game_info.h"

using engine::Button;
using engine::EngineEvent;
using engine::ImageRef;
using engine::TextEntity;

namespace {

constexpr uint32_t kCanvasKey = 0xFF00FF;
constexpr uint32_t kPictureStyle = 4;
constexpr uint32_t kDigitMode = engine::kGlyphProportional;
constexpr uint32_t kDrawFromStart = engine::kGlyphDrawFromStart;
constexpr int kRed = 255;
constexpr const char* kNumberImage = "deposit_section_number";
constexpr const char* kSelectImage = "btn_select_deposit_section";
// The number in each name equals the rows drawn on that picture: a table of 1 section has rows 0
// and 1 and uses the first entry.
constexpr const char* kPanelImages[DepositSectionChooser::kPanels] = {
    "bk_deposit_section2", "bk_deposit_section3", "bk_deposit_section4"};
// The button and its label sit this far left of the view's right edge, and this far down.
constexpr int kCornerInset = 57;
constexpr int kButtonDown = 60;
constexpr int kLabelDown = 80;
// The panel's close button, from the panel's top-left corner.
constexpr int kCloseRight = 400;
constexpr int kCloseDown = 15;
// The select buttons, from the panel's top-right corner.
constexpr int kSelectInset = 82;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kMinimumColour = 0x3CFE8;
constexpr uint32_t kValueColour = 0x78EBBF;
constexpr const char* kRowFace = "宋体";
constexpr int kRowFontSize = 20;
constexpr int kRowFontWeight = 400;
// The shortfall record: eight words, the carried silver in word 2 and the minimum in word 3.
constexpr size_t kShortfallBytes = 32;

// Builds a little-endian 32-bit word from its highest byte down, so the result does not depend on
// the machine's byte order. Bytes 01 02 00 00 give 0, 0, 2 and then 2 * 256 + 1 = 513. The index
// counts words, not bytes, and nothing is checked here: the caller must have made sure that (index
// + 1) * 4 bytes exist.
int32_t WordAt(const uint8_t* body, size_t index) {
  uint32_t v = 0;
  for (int b = 3; b >= 0; --b) v = v << 8 | body[index * 4 + static_cast<size_t>(b)];
  return static_cast<int32_t>(v);
}

// The carried silver fills bytes 8 to 11 and the minimum bytes 12 to 15, lowest byte first; the
// other bytes stay zero. Each amount is reduced to its low 32 bits.
std::vector<uint8_t> ShortfallRecord(int64_t carried, int64_t minimum) {
  std::vector<uint8_t> r(kShortfallBytes, 0);
  const uint32_t words[2] = {static_cast<uint32_t>(carried), static_cast<uint32_t>(minimum)};
  for (int w = 0; w < 2; ++w) {
    for (int i = 0; i < 4; ++i) r[8 + 4 * w + i] = static_cast<uint8_t>(words[w] >> (8 * i));
  }
  return r;
}

EngineEvent Command(uint32_t target, uint32_t code) {
  EngineEvent ev;
  engine::MakeEvent(&ev, target, code, 0, 0);
  return ev;
}

void SetButtonSounds(Button* b) {
  b->SetSound(engine::kButtonSoundEnter, "SndTouchButton");
  b->SetSound(engine::kButtonSoundPress, "SndHitButton");
}

}  // namespace

// Null when there is no application or it is not a CLandlordApp, which is why callers test the
// result before using it.
CLandlordApp* DepositSectionChooser::App() const {
  return dynamic_cast<CLandlordApp*>(::GetApp());
}

CLandlordGameInfo* DepositSectionChooser::Store() const {
  CLandlordApp* app = App();
  return app != nullptr ? app->GetGameInfo() : nullptr;
}

engine::Rect DepositSectionChooser::ViewRect() const {
  return hooks_.viewRect ? hooks_.viewRect() : engine::Rect{};
}

// A missing application or user record counts as 0 silver, so a check against a positive minimum
// then sees a shortfall.
int64_t DepositSectionChooser::CarriedSilver() const {
  const GameApp* app = App();
  if (app == nullptr) return 0;
  const nbx::hall::UserRecord* own = app->FindUser(app->GetUserId());
  return own != nullptr ? own->Silver() : 0;
}

int DepositSectionChooser::SectionMinimum(int index) const {
  const CLandlordGameInfo* store = Store();
  return store != nullptr ? store->GetSection(index)[CLandlordGameInfo::kSectionMinSilver] : 0;
}

void DepositSectionChooser::Chat(const char* line) const {
  if (GameApp* app = App()) app->AppendChatText(line);
}

void DepositSectionChooser::ChatRed(const char* text) const {
  // snprintf cuts the line at 159 bytes, and the closing line break would be lost first, so the
  // texts passed in have to stay short.
  char line[160];
  std::snprintf(line, sizeof line, "<c=%d> %s\r\n", kRed, text);
  Chat(line);
}

void DepositSectionChooser::Box(const char* text, bool exitOnOk) const {
  GameApp* app = App();
  if (app == nullptr) return;
  // The command goes to the host, and only when exitOnOk is set; otherwise the box gets a null
  // event and confirming it sends nothing from here.
  EngineEvent ok = Command(host_ != nullptr ? host_->GetId() : 0, kCmdSectionsExitPrompt);
  app->ShowMessageBox(text, exitOnOk ? &ok : nullptr, nullptr, kBoxSeconds, kBoxFlags, kBoxFace);
}

TextEntity* DepositSectionChooser::GetPanel(int index) const {
  return index >= 0 && index < kPanels ? panels_[index] : nullptr;
}

Button* DepositSectionChooser::GetPanelCloseButton(int index) const {
  return index >= 0 && index < kPanels ? panelClose_[index] : nullptr;
}

Button* DepositSectionChooser::GetSelectButton(int index) const {
  return index >= 0 && index < kSelectButtons ? select_[index] : nullptr;
}

bool DepositSectionChooser::IsPanelShown(int count) const {
  // PanelIndex is negative for a count that has no panel; GetPanel turns that into null, so such a
  // count reads as not shown.
  const TextEntity* p = GetPanel(deposit::PanelIndex(count));
  return p != nullptr && p->IsVisible();
}

// ---- The label and the button ----

void DepositSectionChooser::ShowLabel(bool show, int minimum) {
  engine::Entity* button = hooks_.depositButton ? hooks_.depositButton() : nullptr;
  // Only the button is hidden on this path; the label keeps its state, unlike in HideButton.
  if (!show) {
    if (button != nullptr) {
      button->Hide();
      button->Refresh();
    }
    return;
  }
  if (host_ == nullptr) return;
  const engine::Rect v = ViewRect();
  const int right = v.left + v.Width() - kCornerInset;
  if (button != nullptr) button->MoveTo(right, v.top + kButtonDown);

  ImageRef digit;
  host_->GetImageRef(&digit, kNumberImage, 0);
  const int dw = digit.width;
  // A missing digit picture would give height 0; at least 1 keeps the canvas made below from
  // having no height.
  const int dh = digit.height > 0 ? digit.height : 1;
  if (label_ == nullptr) {
    ImageRef wide;
    // The canvas is sized from a fixed suffix picture plus four digit heights rather than from the
    // present text, because it is made once and reused for later minimums.
    host_->GetImageRef(&wide, deposit::kSuffixWanYishang, 0);
    label_ = host_->CreateText(wide.width + 4 * dh, dh, kCanvasKey);
    if (label_ == nullptr) return;
    label_->MakeTopLayer();
    label_->SetZ(kLabelZ);
  }
  const deposit::Label text = deposit::LabelFor(minimum);
  ImageRef suffix;
  host_->GetImageRef(&suffix, text.suffixImage, 0);

  // The canvas still holds the previous minimum, which would show through the new digits if it
  // were not cleared.
  label_->Clear();
  // Made once, like the label. If it cannot be made, the label shows the suffix alone and the next
  // call tries again.
  if (digits_ == nullptr) {
    digits_ = static_cast<engine::NumberText*>(
        host_->Register(std::make_unique<engine::NumberText>()));
    if (digits_ != nullptr) digits_->CreateDigits(kNumberImage, kDigitMode);
  }
  const int chars = static_cast<int>(text.digits.size());
  // Centres the digits, a gap of one pixel and the suffix as one group. With a canvas of 100, a
  // suffix of 30 and two digits of 10, x0 is (100 - 30 - 20 - 1) / 2 = 24 and the suffix starts at
  // 24 + 20 + 1 = 45.
  const int x0 = (label_->GetCanvasWidth() - suffix.width - chars * dw - 1) / 2;
  if (digits_ != nullptr) digits_->DrawGlyphs(label_, x0, 0, text.digits.c_str(), kDrawFromStart);
  label_->DrawImage(&suffix, x0 + chars * dw + 1, 1, -1, -1, 0, 1.0);

  label_->MoveTo(right, v.top + kLabelDown);
  label_->Show();
  label_->Refresh();
  if (button != nullptr) {
    button->Show();
    button->Refresh();
  }
}

void DepositSectionChooser::HideButton() {
  if (engine::Entity* button = hooks_.depositButton ? hooks_.depositButton() : nullptr) {
    button->Hide();
    button->Refresh();
  }
  // The label is only hidden, not dropped; ShowLabel draws on the same canvas again.
  if (label_ != nullptr) {
    label_->Hide();
    label_->Refresh();
  }
}

// ---- Panels ----

void DepositSectionChooser::OnSections() {
  const CLandlordGameInfo* store = Store();
  if (store == nullptr) return;
  const int current = store->GetCurrentSection();
  // The current section no longer fits the new table, so section 0 is requested through the normal
  // Select path, with its busy and silver checks. The label and panels are left alone here; a
  // Moved answer updates them later.
  if (deposit::CurrentOutOfRange(current, store->GetSectionCount())) {
    Select(0);
    return;
  }
  ShowLabel(true, SectionMinimum(current));
  // A new table may have another section count and so need another panel. Whichever panel is open
  // is hidden first, and the matching one is opened only if the player had one open.
  bool wasShown = false;
  for (TextEntity* p : panels_) {
    if (p == nullptr || !p->IsVisible()) continue;
    wasShown = true;
    p->Hide();
    p->Refresh();
  }
  if (wasShown) ShowPanel();
}

void DepositSectionChooser::OnButton() {
  const CLandlordGameInfo* store = Store();
  if (store == nullptr) return;
  const int count = store->GetSectionCount();
  // A true result also proves that the panel pointer fetched below is not null.
  if (IsPanelShown(count)) {
    TextEntity* p = GetPanel(deposit::PanelIndex(count));
    p->Hide();
    p->Refresh();
    HideSelectButtons();
    return;
  }
  ShowPanel();
}

void DepositSectionChooser::DrawPanel(TextEntity* panel, int count, int current) {
  ImageRef back;
  // The count must lie between 1 and the number of pictures; ShowPanel returns before this call
  // when the count has no panel.
  host_->GetImageRef(&back, kPanelImages[count - 1], 0);
  panel->Clear();
  panel->DrawImage(&back, 0, 0, 0, 0, 0, 1.0);
  const struct {
    const char* image;
    int x;
  } heads[] = {{"deposit_section_01", 25}, {"deposit_section_02", 185}, {"deposit_section_03", 315}};
  for (const auto& h : heads) {
    ImageRef ref;
    host_->GetImageRef(&ref, h.image, 0);
    panel->DrawImage(&ref, h.x, 33, -1, -1, 0, 1.0);
  }
  panel->SetFont(kRowFontSize, kRowFontWeight, kRowFace);
  // The upper bound is inclusive because row 0 is the room's basic section and comes on top of the
  // configured ones: a count of 2 draws three rows.
  for (int i = 0; i <= count; ++i) {
    const int y = deposit::RowY(i);
    // The marks of the current row are painted before its texts, so the texts stay on top of them.
    if (i == current) {
      ImageRef selected;
      host_->GetImageRef(&selected, "deposit_section_selected", 0);
      panel->DrawImage(&selected, 4, y - 31, -1, -1, 0, 1.0);
      ImageRef right;
      host_->GetImageRef(&right, "deposit_section_right", 0);
      panel->DrawImage(&right, 290, y - 23, -1, -1, 0, 1.0);
    }
    panel->SetTextColor(kWhite, 1.0);
    panel->DrawText(45, y, "携银");
    panel->SetTextColor(kMinimumColour, 1.0);
    panel->DrawText(86, y, deposit::MinimumText(SectionMinimum(i)).c_str());
    panel->SetTextColor(kWhite, 1.0);
    panel->DrawText(126, y, "以上");
    // The basic section in row 0 has no figure in this column.
    if (i >= 1) {
      const CLandlordGameInfo* store = Store();
      const int value = store != nullptr ? store->GetSection(i)[CLandlordGameInfo::kSectionWeight] : 0;
      // Enough for any 32-bit int: the longest, -2147483648, takes 11 characters and the
      // terminator.
      char text[16];
      std::snprintf(text, sizeof text, "%d", value);
      panel->SetTextColor(kValueColour, 1.0);
      panel->DrawText(205, y, text);
    }
  }
}

void DepositSectionChooser::ShowPanel() {
  const CLandlordGameInfo* store = Store();
  if (store == nullptr || host_ == nullptr) return;
  const int count = store->GetSectionCount();
  const int current = store->GetCurrentSection();
  const int index = deposit::PanelIndex(count);
  if (index < 0) return;
  // A reference to the slot, so a panel made below is kept in panels_ at once. If creation fails
  // the slot stays null and the next call tries again.
  TextEntity*& panel = panels_[index];
  if (panel == nullptr) {
    ImageRef back;
    host_->GetImageRef(&back, kPanelImages[index], 0);
    panel = host_->CreateText(back.width > 0 ? back.width : 1, back.height > 0 ? back.height : 1,
                              kCanvasKey);
    if (panel == nullptr) return;
    panel->MakeTopLayer();
    panel->SetZ(kPanelZ);
    const engine::Rect v = ViewRect();
    // The panel must be placed before the close button, whose position is worked out from the
    // panel's left and top edges.
    panel->MoveTo(v.left + v.Width() / 2, v.top + v.Height() / 2);
    auto* close = static_cast<Button*>(host_->Register(std::make_unique<Button>()));
    if (close != nullptr) {
      ImageRef img;
      host_->GetImageRef(&img, "btn_close_normal", 0);
      const EngineEvent click = Command(host_->GetId(), kCmdSectionsClose);
      close->Create(&img, &click, 0, kPictureStyle);
      close->MoveTo(panel->GetLeft() + kCloseRight, panel->GetTop() + kCloseDown);
      close->SetZ(panel->GetZAbove());
      SetButtonSounds(close);
      // No other code in this class moves, shows or hides the close button, so it depends on this
      // link to go along with its panel.
      panel->AddChild(close, engine::kLinkFollowAll);
      panelClose_[index] = close;
    }
    // Dragging the panel reaches the host, which moves it and its select buttons.
    panel->SetEnabled(true);
    panel->SubscribeEvent(engine::kInputLDrag, host_->GetId(),
                          kCmdSectionsDragFirst + static_cast<uint32_t>(index), 0, 0);
  }
  // A kept panel is redrawn on each opening, since the table or the current section may have
  // changed. The buttons are made before they are shown and placed, because both of those steps
  // skip empty slots.
  DrawPanel(panel, count, current);
  CreateSelectButtons();
  ShowSelectButtons(current);
  PlaceSelectButtons();
  panel->Show();
  panel->Refresh();
}

void DepositSectionChooser::CreateSelectButtons() {
  // One set of buttons serves all the panels, and a filled first slot marks the set as made.
  if (host_ == nullptr || select_[0] != nullptr) return;
  ImageRef img;
  host_->GetImageRef(&img, kSelectImage, 0);
  for (int i = 0; i < kSelectButtons; ++i) {
    auto* b = static_cast<Button*>(host_->Register(std::make_unique<Button>()));
    if (b == nullptr) return;
    // The section index is carried by the command code itself, so the button of row 2 sends
    // 80000188 and needs no parameter.
    const EngineEvent click =
        Command(host_->GetId(), kCmdSectionSelectFirst + static_cast<uint32_t>(i));
    b->Create(&img, &click, 0, kPictureStyle);
    SetButtonSounds(b);
    select_[i] = b;
  }
}

void DepositSectionChooser::ShowSelectButtons(int current) {
  const CLandlordGameInfo* store = Store();
  const int count = store != nullptr ? store->GetSectionCount() : 0;
  for (int i = 0; i < kSelectButtons; ++i) {
    Button* b = select_[i];
    if (b == nullptr) continue;
    // The row test includes count because of row 0. With a count of 2 and current section 1,
    // buttons 0 and 2 show while 1 and 3 are hidden.
    if (i <= count && i != current) {
      b->Show();
    } else {
      b->Hide();
    }
    b->Refresh();
  }
}

void DepositSectionChooser::HideSelectButtons() {
  for (Button* b : select_) {
    if (b == nullptr) continue;
    b->Hide();
    b->Refresh();
  }
}

void DepositSectionChooser::PlaceSelectButtons() {
  const CLandlordGameInfo* store = Store();
  const TextEntity* panel =
      store != nullptr ? GetPanel(deposit::PanelIndex(store->GetSectionCount())) : nullptr;
  if (panel == nullptr) return;
  for (int i = 0; i < kSelectButtons; ++i) {
    Button* b = select_[i];
    if (b == nullptr) continue;
    // The buttons are shared, so their depth is taken again from the panel they now belong to;
    // otherwise that panel could cover them.
    b->SetZ(panel->GetZAbove());
    // Measured from the panel's right edge, so the buttons keep their inset whatever the width of
    // the panel's picture. Hidden buttons are moved as well.
    b->MoveTo(panel->GetRight() - kSelectInset, panel->GetTop() + deposit::SelectButtonY(i));
    b->Refresh();
  }
}

// The panels keep their canvas and position for the next opening. The select buttons need a call
// of their own because they are not children of a panel.
void DepositSectionChooser::CloseAll() {
  for (TextEntity* p : panels_) {
    if (p == nullptr) continue;
    p->Hide();
    p->Refresh();
  }
  HideSelectButtons();
}

void DepositSectionChooser::Drag(int panel, const engine::InputState* input) {
  TextEntity* p = GetPanel(panel);
  if (p == nullptr || input == nullptr) return;
  // The input holds a movement, not a position, so it is added to where the panel stands.
  p->MoveBy(input->dx, input->dy);
  p->Refresh();
  // The select buttons are not linked to the panel and would stay behind without this call.
  PlaceSelectButtons();
}

void DepositSectionChooser::Layout() {
  const engine::Rect v = ViewRect();
  const int right = v.left + v.Width() - kCornerInset;
  if (engine::Entity* button = hooks_.depositButton ? hooks_.depositButton() : nullptr) {
    button->MoveTo(right, v.top + kButtonDown);
    button->Refresh();
  }
  if (label_ != nullptr) {
    label_->MoveTo(right, v.top + kLabelDown);
    label_->Refresh();
  }
  for (TextEntity* p : panels_) {
    if (p == nullptr) continue;
    // Every made panel returns to the centre of the view, shown or not, so an earlier drag is
    // undone.
    p->MoveTo(v.left + v.Width() / 2, v.top + v.Height() / 2);
    p->Refresh();
    // The buttons follow the panel of the current count only, so the call that matters is the one
    // made once that panel has moved.
    PlaceSelectButtons();
  }
}

// ---- Selecting and the silver checks ----

void DepositSectionChooser::Select(int section) {
  CLandlordApp* app = App();
  // Section 0 is valid: it is the basic section, and the configured ones run from 1 to
  // kMaxSections.
  if (app == nullptr || section < 0 || section > deposit::kMaxSections) return;
  if (app->GetBusyFlag() != 0) {
    ChatRed("对局过程中无法选择区间");
    return;
  }
  // On a 0 the player has already been given a prompt, a charge dialog or an error line, so
  // nothing more is shown here.
  if (CheckSectionSilver(section, false) == 0) return;
  if (CLandlordConnect* connect = app->GetConnect()) connect->SelectDepositSection(section);
}

bool DepositSectionChooser::QuerySafeBox(int64_t* box, std::string* error) const {
  CLandlordApp* app = App();
  CGameConnect* connect = app != nullptr ? app->GetConnect() : nullptr;
  // Without a connection the error text stays as the caller passed it, here empty.
  if (connect == nullptr) return false;
  // The balance is read from word 1 of this record, bytes 4 to 7, and only after the call has
  // succeeded.
  uint8_t record[32] = {};
  if (connect->SafeBoxOpen(*error, record) == 0) {
    // A failure without a text of its own gets the connection's general one, because
    // DecideShortfall prints this string to the chat.
    if (error->empty()) connect->GetFailureText(*error, 0);
    return false;
  }
  *box = WordAt(record, 1);
  return true;
}

// Every path returns 0: by the time this runs the command is refused, and only the way the player
// is told differs.
int DepositSectionChooser::DecideShortfall(int64_t carried, int64_t minimum, bool boxOk,
                                           int64_t box, const std::string& error,
                                           bool sectionPrompt) {
  CLandlordApp* app = App();
  if (app == nullptr) return 0;
  if (!boxOk) {
    // Without the safe box's balance nothing can be decided: the player is told and the
    // command stops.
    std::string line = " <z=vq系统通知> <c=255>" + error + "\r\n";
    Chat(line.c_str());
    return 0;
  }
  // The box must cover the whole gap. With 3000 carried and a minimum of 10000, a box of 7000
  // leads to a prompt below, while 6999 opens the charge dialog.
  if (box < minimum - carried) {
    // The pending section is passed so that the dialog can tell a chosen section from none; -1 is
    // also the value for which GetChargeTier uses the current section.
    app->OpenChargeDialog(pending_);
    if (hooks_.closeWelfarePanel) hooks_.closeWelfarePanel();
    return 0;
  }
  const std::vector<uint8_t> record = ShortfallRecord(carried, minimum);
  if (sectionPrompt) {
    app->PromptSilverShortfall(record.data(), record.size());
  } else {
    app->PromptSilverBelowMin(record.data(), static_cast<uint32_t>(record.size()));
  }
  return 0;
}

int DepositSectionChooser::CheckSectionSilver(int section, bool useCurrent) {
  const CLandlordGameInfo* store = Store();
  // Without a store there is no minimum to hold the player to, so the check passes.
  if (store == nullptr) return 1;
  int s = section;
  if (useCurrent) {
    s = store->GetCurrentSection();
  } else {
    // Set only for an explicitly chosen section; with useCurrent the section argument is ignored
    // and no choice is recorded.
    pending_ = section;
  }
  const int64_t carried = CarriedSilver();
  const int64_t minimum = SectionMinimum(s);
  int64_t box = 0;
  std::string error;
  bool boxOk = false;
  // The query runs inside CheckSilver and leaves its balance, error and success in the locals
  // captured by reference, because DecideShortfall needs them after the outcome is known.
  const deposit::SilverCheck check =
      deposit::CheckSilver(carried, minimum, true, [&]() -> std::optional<int64_t> {
        boxOk = QuerySafeBox(&box, &error);
        return boxOk ? std::optional<int64_t>(box) : std::nullopt;
      });
  int result = 1;
  // When the carried silver is enough, a failed safe-box query has no effect and the result stays
  // 1.
  if (check.outcome != deposit::Silver::Enough) {
    result = DecideShortfall(carried, minimum, boxOk, box, error, true);
  }
  // Cleared only after DecideShortfall, which hands the value to the charge dialog; clearing it
  // earlier would lose the chosen section.
  pending_ = -1;
  return result;
}

int DepositSectionChooser::CheckRoomSilver() {
  const GameApp* app = App();
  if (app == nullptr) return 1;
  const int64_t carried = CarriedSilver();
  const int64_t minimum = app->GetRoomMinSilver();
  int64_t box = 0;
  std::string error;
  bool boxOk = false;
  // The false argument makes the query conditional, so a player with enough silver causes no
  // safe-box request. This check leaves pending_ alone, as the room's minimum belongs to no chosen
  // section.
  const deposit::SilverCheck check =
      deposit::CheckSilver(carried, minimum, false, [&]() -> std::optional<int64_t> {
        boxOk = QuerySafeBox(&box, &error);
        return boxOk ? std::optional<int64_t>(box) : std::nullopt;
      });
  if (check.outcome == deposit::Silver::Enough) return 1;
  return DecideShortfall(carried, minimum, boxOk, box, error, false);
}

// ---- The server's answers ----

void DepositSectionChooser::SwitchedOff() {
  Box(kOffText, false);
  // With the sections off, ChargeRequiredSilver goes by the room's minimum instead of a section's.
  if (CLandlordGameInfo* store = Store()) store->SetSectionsEnabled(0);
  if (hooks_.showStartButton) hooks_.showStartButton();
  if (hooks_.stopWaitSolo) hooks_.stopWaitSolo();
}

void DepositSectionChooser::OnResult(const uint8_t* body, size_t length) {
  CLandlordGameInfo* store = Store();
  // Words 1 and 2 are read below, which takes 12 bytes; a shorter message is dropped whole.
  if (store == nullptr || body == nullptr || length < 12) return;
  const int section = WordAt(body, 1);
  switch (deposit::ForResult(WordAt(body, 2))) {
    case deposit::ResultAction::Moved:
      // Only a row of the table can become the current section.
      if (!deposit::SectionInRange(section, store->GetSectionCount())) return;
      // The store is updated first, so the changeTable hook at the end already runs with the new
      // section as the current one.
      store->SetCurrentSection(section);
      CloseAll();
      ShowLabel(true, SectionMinimum(section));
      if (hooks_.changeTable) hooks_.changeTable();
      break;
    case deposit::ResultAction::SwitchedOff:
      HideButton();
      CloseAll();
      SwitchedOff();
      break;
    // The player's choice was made from an outdated table. A new one is requested here, and
    // OnSections takes over when it arrives.
    case deposit::ResultAction::Changed:
      ChatRed("当前区间已经发生调整，请重新选择");
      if (CLandlordApp* app = App()) {
        if (CLandlordConnect* connect = app->GetConnect()) connect->RequestDepositSections();
      }
      if (hooks_.showStartButton) hooks_.showStartButton();
      if (hooks_.stopWaitSolo) hooks_.stopWaitSolo();
      break;
    case deposit::ResultAction::RefusedInHand:
      ChatRed("对局过程中无法选择区间");
      break;
    case deposit::ResultAction::Failed:
      Box(kFailedText, true);
      break;
    case deposit::ResultAction::None:
      break;
  }
}

void DepositSectionChooser::OnUpdate(const uint8_t* body, size_t length) {
  const CLandlordGameInfo* store = Store();
  // Only word 1 is read from this message, so 8 bytes are enough here, against 12 in OnResult.
  if (store == nullptr || body == nullptr || length < 8) return;
  switch (deposit::ForUpdate(WordAt(body, 1))) {
    case deposit::UpdateAction::SwitchedOff:
      HideButton();
      CloseAll();
      // A player in the basic section gets no message and no hook calls; the button and the panels
      // disappear in either case.
      if (store->GetCurrentSection() != 0) SwitchedOff();
      break;
    case deposit::UpdateAction::Changed:
      ChatRed("当前区间已经发生调整，请重新选择");
      // The panel opens with the table still in the store. Because it is then visible, OnSections
      // redraws it when the requested table comes in.
      ShowPanel();
      if (CLandlordApp* app = App()) {
        if (CLandlordConnect* connect = app->GetConnect()) connect->RequestDepositSections();
      }
      if (hooks_.showStartButton) hooks_.showStartButton();
      if (hooks_.stopWaitSolo) hooks_.stopWaitSolo();
      break;
    case deposit::UpdateAction::Failed:
      Box(kFailedText, true);
      break;
    case deposit::UpdateAction::None:
      break;
  }
}

void DepositSectionChooser::OnNoMatch() {
  ChatRed("暂时无法匹配到玩家，请稍后重试");
  // The section and the table stay as they are; the panel is opened so that another section can be
  // picked.
  ShowPanel();
  if (hooks_.showStartButton) hooks_.showStartButton();
  if (hooks_.stopWaitSolo) hooks_.stopWaitSolo();
}
