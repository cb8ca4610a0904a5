// Between hands: players' start notices, the table's waiting status, the waiting picture, the
// start button with its slogan and the change-table button, table changes, the lookers-on
// reset, cards shown to a looker-on, and the mobile QR code.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/objects/button.h"
#include "engine/objects/picture_entity.h"
#include "engine/resources/resource_module.h"
#include "framework/web_address.h"
#include "game/family/player_board.h"
#include "game/landlord/landlord_app.h"
#include "game/landlord/landlord_connect.h"
#include "game/landlord/landlord_game_info.h"
#include "game/landlord/landlord_view.h"
#include "game/landlord/qr_code_panel.h"
#include "panels/chat_markup.h"
#include "panels/game_frame.h"
#include "panels/user_list_bar.h"
#include "platform/ini.h"

using engine::ImageRef;

namespace {

constexpr const char* kPlateImage = "PlayerBoardSmall";
constexpr const char* kWaitImage = "waitsolo";
constexpr const char* kShownSound = "Snd_kanpai";
constexpr uint32_t kFramesLoop = 0;
constexpr int32_t kFramesEndless = -1;
// The program ini's key of the home page's host, in the [Web] section.
constexpr const char* kHomeHostKey = "HomeHost";
constexpr const char* kDefaultHomeHost = "www.qdzv.local";
// A cards-shown body: a word not read, the chair, the count, then the cards.
constexpr size_t kShownHeadWords = 3;
// OnCardsShown fills a list of this size by a loop bounded only by kMaxShownCards, so that limit
// must not grow past this one.
constexpr int kShownListSize = 64;

// Null is accepted, so callers can pass controls that were never created without testing each one.
void ShowAndRefresh(engine::Entity* e) {
  if (e == nullptr) return;
  e->Show();
  e->Refresh();
}

void HideAndRefresh(engine::Entity* e) {
  if (e == nullptr) return;
  e->Hide();
  e->Refresh();
}

// Builds a little-endian word byte by byte, so the body needs no alignment: bytes 01 02 00 00 give
// 0x201, which is 513, and four FF bytes give -1. The length is not known here; the caller must
// have checked that the word lies inside the body.
int32_t WordAt(const uint8_t* body, size_t index) {
  uint32_t v = 0;
  for (int b = 3; b >= 0; --b) v = v << 8 | body[index * 4 + static_cast<size_t>(b)];
  return static_cast<int32_t>(v);
}

// Cuts spaces and tabs at both ends only. For two spaces, "a b" and a tab, first is 2 and last is
// 4, so three characters remain. A string of blanks alone becomes empty, which OpenWebSite relies
// on to fall back to its default.
std::string Trimmed(std::string s) {
  const size_t first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const size_t last = s.find_last_not_of(" \t");
  return s.substr(first, last - first + 1);
}

}  // namespace

// ---- Start-up ----

void CLandlordView::OnStartupDone() {
  // The own board takes the own chair; the base step then opens a replay named on the command
  // line, so that a replay opened from the desktop plays at once.
  RefreshOwnBoard();
  CCardGameView::OnStartupDone();
}

// ---- Table notices ----

void CLandlordView::OnPlayerStarted(int chair) {
  GameApp* app = GetApp();
  // In a match the notice changes nothing at all, the own start button and the idle timer
  // included.
  if (app == nullptr || app->IsMatch() != 0) return;
  const bool own = chair == OwnChair();
  if (!own) {
    // The name goes into a line that carries chat markup, so it is escaped first; otherwise a name
    // with tag characters could change how the line is shown.
    const std::string name = EscapeChatMarkup(app->GetChairDisplayName(chair));
    char line[256];
    std::snprintf(line, sizeof line, "<c=%d> %s 已经开始\r\n", kStartNoticeColour, name.c_str());
    app->AppendChatText(line);
  }
  if (CPlayerBoard* board = GetBoard(SeatToView(chair))) board->ShowReady();
  // The own start ends the wait for a click, so the timer ShowStartButton may have started is
  // stopped as well. The change-table button is left alone here; OnTableStatus hides it.
  if (own) {
    HideAndRefresh(startButton_);
    HideAndRefresh(slogan_);
    StopIdleKickTimer();
  }
}

void CLandlordView::OnTableStatus() {
  if (CLandlordGameInfo* info = GetAppGameInfo()) {
    const int own = OwnChair();
    // The bit is added to the word read back, so other status bits of the chair survive.
    info->SetChairStatusWord(own, info->GetChairStatusWord(own) | kChairWaiting);
  }
  for (int pos = 0; pos < seatCount_; ++pos) {
    if (CPlayerBoard* board = GetBoard(pos)) board->HideReady();
  }
  HideAndRefresh(changeTableButton_);
  HideAndRefresh(startButton_);
  HideAndRefresh(slogan_);
  // Shows nothing while the busy flag is set; the called method tests that itself.
  PlayWaitSoloAnimation();
}

// Empties the looker records once for each new table and chair. The pair last handled is
// remembered: after 5 and 1, a call with 5 and 2 clears the records, and a second call with 5 and
// 2 returns at once.
void CLandlordView::ResetLookersOnTableChange() {
  GameApp* app = GetApp();
  if (app == nullptr) return;
  const int32_t table = app->GetTableNo();
  const int32_t chair = app->GetChairNo();
  // Both at -1 means no reset has been done yet. Without this test, a current table and chair of
  // -1 would pass for already handled.
  const bool unset = lookerResetTable_ == -1 && lookerResetChair_ == -1;
  if (!unset && lookerResetTable_ == table && lookerResetChair_ == chair) return;
  // Leaves before the pair is stored, so someone who looks on now and later plays at the same seat
  // still gets the reset.
  if (app->IsLookOn() != 0) return;
  for (int i = 0; i < GameApp::kMaxLookers; ++i) app->LookerRecord(i).SetUserId(0);
  // The rows are rebuilt after the ids are zeroed, so that the list reflects the emptied records.
  if (auto* bar = dynamic_cast<CUserListBar*>(FindObjectByName(kUserListBarName))) bar->RebuildRows();
  lookerResetTable_ = table;
  lookerResetChair_ = chair;
}

// ---- Waiting and the start button ----

void CLandlordView::OnWaitSolo() {
  GameApp* app = GetApp();
  if (app == nullptr) return;
  CLandlordGameInfo* info = GetAppGameInfo();
  for (int chair = 0; chair < app->GetChairCount(); ++chair) {
    if (app->IsChairOccupied(chair) == 0) continue;
    // Chairs are numbered by the table and boards by their place on the screen, so each lookup
    // goes through SeatToView.
    CPlayerBoard* board = GetBoard(SeatToView(chair));
    if (board == nullptr) continue;
    board->SetChair(chair);
    if (info != nullptr && info->IsPlayerStarted(chair) != 0) board->ShowReady();
  }
  // A room with this setting shows the waiting picture and needs no click, unless the program was
  // relaunched; then the start button appears as in other rooms. A looker-on gets neither.
  if (app->HasRoomConfig2() != 0 && app->IsRelaunched() == 0) {
    if (app->IsLookOn() == 0 && app->GetBusyFlag() == 0) PlayWaitSoloAnimation();
  } else if (app->IsLookOn() == 0) {
    ShowStartButton();
  }

  // The round scores of the table block go to the application's score fields.
  if (info != nullptr) {
    const landlordview::RoundScores scores = landlordview::ReadRoundScores(
        info->TableBlockBytes(), CLandlordGameInfo::kTableBlockBytes);
    // Held by reference, so the loops below write into the application's own fields and not into
    // copies.
    auto& history = app->RoundScores();
    auto& totals = app->RoundTotals();
    // Each loop stops at the smaller of the two sizes, so neither the application's arrays nor the
    // read scores are overrun. The totals may be shorter than the history and are tested
    // separately.
    const size_t chairs = std::min<size_t>(history.size(), landlordview::kScoreChairs);
    for (size_t c = 0; c < chairs; ++c) {
      const size_t rounds = std::min<size_t>(history[c].size(), landlordview::kScoreRounds);
      for (size_t r = 0; r < rounds; ++r) history[c][r] = scores.history[c][r];
      if (c < totals.size()) totals[c] = scores.totals[c];
    }
    app->RoundCount() = scores.count;
  }
  app->RefreshAdvertBar();
  RequestWelfareConfig(-1);
}

void CLandlordView::RelayoutStartButton() {
  // A hidden button is skipped, so ShowStartButton must make it visible before calling here.
  if (startButton_ == nullptr || !startButton_->IsVisible()) return;
  engine::Rect rect{};
  GetLayoutRect(&rect);
  ImageRef plate;
  GetImageRef(&plate, kPlateImage, 0);
  CPlayerBoard* own = GetBoard(0);
  const bool figure = own != nullptr && own->IsFigureShown();
  // The place depends on the layout rectangle, on whether the own board shows its figure and on
  // the plate's height, so it has to be worked out again when one of these changes.
  const landlordview::Point p = landlordview::StartButtonPoint(rect, figure, plate.height);
  startButton_->MoveTo(p.x, p.y);
  startButton_->Refresh();
  // The slogan hangs from the same point and moves even while hidden, so it is already in place
  // when ShowStartButton reveals it.
  if (slogan_ != nullptr) {
    slogan_->MoveTo(p.x, p.y + landlordview::kSloganBelowStart);
    slogan_->Refresh();
  }
}

void CLandlordView::ShowStartButton() {
  if (startButton_ != nullptr) {
    // Placed first (RelayoutStartButton places only a visible button).
    startButton_->Show();
    RelayoutStartButton();
  }
  ShowAndRefresh(startButton_);
  ShowAndRefresh(slogan_);
  GameApp* app = GetApp();
  // Only these rooms offer a table change, and only here does the idle timer start;
  // OnPlayerStarted stops it once the own player has started.
  if (app != nullptr && app->HasRoomConfig40() != 0) {
    ShowAndRefresh(changeTableButton_);
    StartIdleKickTimer();
  }
}

void CLandlordView::PlayWaitSoloAnimation() {
  GameApp* app = GetApp();
  if (app != nullptr && app->GetBusyFlag() != 0) return;
  // Created and centred on the first call, then reused; later calls only restart the frames. If
  // creation fails the pointer stays null and the next call tries again.
  if (waitPicture_ == nullptr) {
    ImageRef ref;
    GetImageRef(&ref, kWaitImage, 0);
    waitPicture_ = CreatePicture(&ref);
    if (waitPicture_ == nullptr) return;
    waitPicture_->SetZ(kWaitPictureZ);
    engine::Rect rect{};
    GetLayoutRect(&rect);
    // The middle of the layout rectangle: with left 100 and width 800, x is 500.
    waitPicture_->MoveTo(rect.left + rect.Width() / 2, rect.top + rect.Height() / 2);
  }
  PlayFrames(waitPicture_, kFramesLoop, kFramesEndless, 0, 0, nullptr);
  ShowAndRefresh(waitPicture_);
}

void CLandlordView::OnCardsShown(const uint8_t* body, size_t length) {
  // The three head words take 12 bytes. This test also keeps the subtraction in the count check
  // below from wrapping under zero.
  if (body == nullptr || length < kShownHeadWords * 4) return;
  const int32_t chair = WordAt(body, 1);
  const int32_t count = WordAt(body, 2);
  // A count beyond a hand or beyond the body is refused.
  if (count < 0 || count > landlordview::kMaxShownCards) return;
  // A body of 20 bytes holds five words, so after the head it can carry two cards at most. The
  // cast is sound because a negative count has already been turned away.
  if (static_cast<size_t>(count) > length / 4 - kShownHeadWords) return;
  if (chair < 0 || chair >= seatCount_) return;
  std::array<int32_t, kShownListSize> cards;
  // Places past the count hold -1, which is no card.
  cards.fill(-1);
  for (int32_t i = 0; i < count; ++i) cards[static_cast<size_t>(i)] = WordAt(body, kShownHeadWords + i);
  SetSeatCards(chair, cards.data(), count);
  LayoutSeatCards(chair);
  GameApp* app = GetApp();
  // The looker-on's watched chair has now shown its hand, so there is nothing left to ask for. The
  // flag set here is what OnCardsThrown later reads to decide whether the landlord's marks are
  // visible to a looker-on.
  if (app != nullptr && app->IsLookOn() != 0 && chair == OwnChair()) {
    HideAndRefresh(askViewButton_);
    if (CLandlordGameInfo* info = GetAppGameInfo()) info->SetCardsShownFlag(1);
  }
  PlaySound(kShownSound, 1, nullptr);
}

// ---- Table change ----

void CLandlordView::ChangeTable() {
  GameApp* app = GetApp();
  CLandlordGameInfo* info = GetAppGameInfo();
  // Done ahead of the room checks, so the started flags are cleared even where no table change is
  // offered.
  if (info != nullptr) info->ClearStartedFlags();
  if (app == nullptr || app->HasRoomConfig40() == 0 || app->HasRoomConfig80() == 0) return;
  // The finished hand is cleared away before the connection is asked, whatever the answer turns
  // out to be.
  OnHandEnd();
  CGameConnect* connect = app->GetConnect();
  std::string error;
  // In these rooms only the silver range is checked here. Acceptance hides the three controls; a
  // refusal or a missing connection shows them again, so the player can retry.
  if (app->HasRoomConfig2() != 0) {
    const int accepted = connect != nullptr ? connect->CheckSilverRangeAlt(error) : 0;
    for (engine::Entity* e : {static_cast<engine::Entity*>(startButton_),
                              static_cast<engine::Entity*>(changeTableButton_),
                              static_cast<engine::Entity*>(slogan_)}) {
      if (accepted != 0) {
        HideAndRefresh(e);
      } else {
        ShowAndRefresh(e);
      }
    }
    return;
  }
  const int changed = connect != nullptr ? connect->ChangeTable(error) : 0;
  if (changed != 0) {
    // The player has not started at the new table, so the ready mark goes and the start button
    // returns.
    if (CPlayerBoard* own = GetBoard(0)) own->HideReady();
    ShowStartButton();
  }
  // The button takes the mouse again after a pause.
  if (changeTableButton_ != nullptr) {
    changeTableButton_->Enable(false);
    changeTableButton_->Refresh();
  }
  const engine::EngineEvent back{GetId(), kCmdLandlordChangeTableBack, 0, 0};
  Wait(kChangeTableBackMs, &back);
}

// ---- The QR code ----

void CLandlordView::OnQrCodeText(const uint8_t* record, size_t length) {
  const std::string text = qrpanel::ReadQrText(record, length);
  if (!text.empty()) ShowQrCode(text.c_str());
}

void CLandlordView::ShowQrCode(const char* text) {
  if (text == nullptr) return;
  // The bitmap is built before anything is unloaded, so a text that yields no bitmap leaves the
  // earlier code on screen.
  const std::vector<uint8_t> file = qrpanel::BuildQrBitmap(text);
  if (file.empty()) return;
  auto* resources = dynamic_cast<engine::ResourceModule*>(GetResourceModule());
  if (resources == nullptr) return;
  // A later code replaces the memory file and the decoded picture of the earlier one.
  UnloadImage(qrpanel::kQrResource);
  // AddMemoryFile takes the array over through the unique pointer, so the vector's bytes are
  // copied into one. The size is still read from the vector, which is not moved.
  auto bytes = std::make_unique<uint8_t[]>(file.size());
  std::memcpy(bytes.get(), file.data(), file.size());
  engine::ResKey key;
  resources->AddMemoryFile(&key, qrpanel::kQrFileName, std::move(bytes),
                           static_cast<uint32_t>(file.size()));

  ImageRef ref;
  // Fetched only now: the old picture must be unloaded and the new memory file added first, or the
  // name would still lead to the earlier code.
  GetImageRef(&ref, qrpanel::kQrResource, 0);
  if (ref.image == nullptr) return;
  if (qrImage_ == nullptr) {
    qrImage_ = CreatePicture(&ref);
    if (qrImage_ == nullptr) return;
  } else {
    qrImage_->SetImage(&ref, true);
  }
  // Repeated for each code, so the shown square stays the same whatever size the bitmap has.
  qrImage_->Resize(qrpanel::kQrShownSize, qrpanel::kQrShownSize);
  if (qrPanel_ != nullptr) {
    qrImage_->SetZ(qrPanel_->GetZ() + 1);
    qrImage_->MoveTo(qrPanel_->GetX() + qrpanel::kQrOffsetX, qrPanel_->GetY() + qrpanel::kQrOffsetY);
    qrImage_->MakeTopLayer();
    // The picture outlives a code change, so on later codes it is already linked and must not be
    // added twice.
    if (!qrPanel_->HasChild(qrImage_->GetId())) qrPanel_->AddChild(qrImage_, kQrChildLink);
    // A code can arrive while the panel is closed; the picture then stays hidden with it.
    if (qrPanel_->IsVisible()) {
      qrImage_->Show();
    } else {
      qrImage_->Hide();
    }
  }
  qrImage_->Refresh();
  // Reached only when each step before has worked, so the button never opens a panel without a
  // picture.
  qrReady_ = 1;
  ShowAndRefresh(qrButton_);
}

void CLandlordView::OpenWebSite() {
  GameApp* app = GetApp();
  if (app == nullptr) return;
  std::string host =
      Trimmed(plat::GetIniString(kWebSettingsSection, kHomeHostKey, kDefaultHomeHost, app->GetIniPath()));
  // The default passed to GetIniString covers a missing key; this covers a value that is present
  // but blank.
  if (host.empty()) host = kDefaultHomeHost;
  while (!host.empty() && host.back() == '/') host.pop_back();
  // A search from position 0 backwards can match only at the start, so this is a prefix test. A
  // host that brings its own scheme keeps it, and any other gets the plain one.
  const bool hasScheme = host.rfind("http://", 0) == 0 || host.rfind("https://", 0) == 0;
  const std::string address = (hasScheme ? "" : "http://") + host + "/";
  // A standalone program opens the page itself; otherwise the address is handed to the hall.
  if (app->IsStandalone() == 1) {
    app->OpenUrlAsync(address, 0);
  } else {
    app->SendUrlToHall(address.c_str(), 1);
  }
}
