#include "game/landlord/landlord_app.h"

#include <cstdio>
#include <random>
#include <vector>

#include "engine/core/event.h"
#include "engine/graphics/blitter.h"
#include "engine/objects/engine_object.h"
#include "engine/objects/object_module.h"
#include "framework/body_reader.h"
#include "framework/frame_commands.h"
#include "framework/game_frame_wnd.h"
#include "framework/web_dialogs.h"
#include "game/landlord/charge_tier.h"
#include "game/landlord/main_frame.h"
#include "platform/loop.h"
#include "platform/window.h"

namespace {

// The shortfall record: carried silver in word 2, the required silver in word 3.
constexpr size_t kShortfallCarriedByte = 8;
constexpr size_t kShortfallRequiredByte = 12;
constexpr size_t kShortfallRecordBytes = 16;
constexpr const char* kGameIconImage = "GameIcon";

}  // namespace

CLandlordApp::CLandlordApp() : CCardGameApp(kShortName, kDefaultPort, kVersionMajor, kVersionMinor) {}

CLandlordApp::~CLandlordApp() {
  // The window and its engine go first, while the game's members still live: the entities they
  // free may still ask the application for its store, connection or handler, which the
  // framework's own destructor could no longer give.
  CloseWaitOverlay();
  SetFrameWnd(nullptr);
}

// ---- Start-up and end ----

int CLandlordApp::InitInstance() {
  RegisterReplayFileType();
  LoadGameSet();
  ParseReplayCommandLine();
  // Only a replay stands in for the hall here (in the program replay mode is what makes the
  // client standalone).
  if (IsReplayMode()) FillReplayStartup();
  if (!GameApp::InitInstance()) return 0;
  if (!CreateMainWindow()) return 0;
  if (!IsReplayMode()) return 1;
  FillReplayTable();
  return 1;
}

int CLandlordApp::ExitInstance() {
  SaveGameSet();
  return GameApp::ExitInstance();
}

void CLandlordApp::LoadGameSet() { settings_ = ::LoadGameSet(GetIniPath()); }

void CLandlordApp::SaveGameSet() { ::SaveGameSet(settings_, GetIniPath()); }

void CLandlordApp::FillReplayStartup() {
  HallCommandLine& c = CommandLine();
  c.userId = 0;
  c.gameId = kReplayGameId;
  c.serverHost = kReplayServerHost;
  c.field4 = 1;
  c.roomListKey = 0;
  c.hallWindow = 0;
  c.lookOn = 0;
  c.relaunched = 0;
  c.displayName = kReplayDisplayName;
  SetTableNo(0);
  SetChairNo(0);
}

void CLandlordApp::FillReplayTable() {
  // Only the display until the replay's own records arrive: any plausible values do.
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int32_t> score(0, 5000), silver(1000, 500000), level(1, 20);
  Table().SetPlayerCount(kChairs);
  Room().SetName("录像回放");
  Room().SetAreaName("本地录像");
  for (int chair = 0; chair < kChairs; ++chair) {
    nbx::hall::UserRecord& r = ChairRecord(chair);
    char name[32];
    std::snprintf(name, sizeof name, "玩家%d", chair + 1);
    r.SetUserId(chair + 1);
    r.SetName(name);
    r.SetChair(chair);
    r.SetTable(0);
    r.SetLookOn(0);
    r.SetScore(score(random));
    r.SetSilver(silver(random));
    r.SetLevelId(level(random));
  }
  for (int round = 1; round <= kReplayScoreRounds; ++round) {
    const int32_t v = kReplayFirstScore + (round - 1) * kReplayScoreStep;
    const int32_t scores[kChairs] = {v, v + 1, v + 2};
    AddRoundScores(scores);
  }
  RefreshAdvertBar();
  if (CGameFrameWnd* wnd = GetFrameWnd()) plat::Post(wnd->GetLoopWindow(), WM_GAME_STARTUPDONE, 0, 0);
}

// ---- The main window ----

std::unique_ptr<CGameFrameWnd> CLandlordApp::MakeFrameWindow() { return std::make_unique<CMainFrame>(); }

int CLandlordApp::CreateMainWindow() {
  if (!CCardGameApp::CreateMainWindow()) return 0;
  SetWindowIcon();
  return 1;
}

void CLandlordApp::SetWindowIcon() {
  CGameFrameWnd* wnd = GetFrameWnd();
  plat::Window* window = wnd ? wnd->GetWindow() : nullptr;
  auto* root = dynamic_cast<engine::EngineObject*>(wnd ? wnd->GetRootObject() : nullptr);
  if (!window || !root) return;
  engine::ImageRef icon;
  root->GetImageRef(&icon, kGameIconImage, 0);
  if (icon.image == nullptr || icon.width <= 0 || icon.height <= 0) return;
  const int w = icon.width, h = icon.height;
  std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4, 0);
  engine::BlitSurface surface;
  surface.pixels = pixels.data();
  surface.width = w;
  surface.height = h;
  engine::BlitParams place;
  place.centerX = (w + 1) / 2;
  place.centerY = (h + 1) / 2;
  place.width = w;
  place.height = h;
  engine::BlitImage(surface, place, *icon.image, icon.srcX, icon.srcY, w, h, 1.0, engine::kNoColor);
  window->SetIcon(pixels.data(), w, h, w * 4);
}

// ---- The game's answers ----

void CLandlordApp::ArrangeTable() {}

// ---- Charge page and shortfall ----

void CLandlordApp::SetChargeUrl(const char* text) {
  if (text == nullptr) return;
  const std::string_view t(text);
  chargeUrl_.assign(t.substr(0, nbx::hall::GbkPrefixLength(t, kChargeUrlCapacity - 1)));
}

int CLandlordApp::GetChargeTier(int viewSelection) const {
  return ::GetChargeTier(*this, gameInfo_, viewSelection);
}

CWebChargeDlg* CLandlordApp::GetChargeDialog() const {
  if (chargeDialogId_ == 0) return nullptr;
  IGameFrame* frame = GetGameFrame();
  engine::EngineObject* root = frame ? frame->GetRootObject() : nullptr;
  return root ? dynamic_cast<CWebChargeDlg*>(root->FindObjectById(chargeDialogId_)) : nullptr;
}

int CLandlordApp::OpenChargeDialog(int viewSelection) {
  if (chargeUrl_.empty()) return 0;
  CWebChargeDlg* dialog = GetChargeDialog();
  if (dialog && dialog->IsOpen()) return 0;
  if (!dialog) {
    // Made once and kept by the engine's object module, which owns every entity.
    IGameFrame* frame = GetGameFrame();
    engine::EngineObject* root = frame ? frame->GetRootObject() : nullptr;
    engine::ObjectModule* objects = root ? root->GetObjectModule() : nullptr;
    if (!objects) return 0;
    dialog = objects->Add(std::make_unique<CWebChargeDlg>());
    chargeDialogId_ = dialog->GetId();
  }
  return dialog->Open(chargeUrl_, GetChargeTier(viewSelection));
}

void CLandlordApp::PromptSilverShortfall(const uint8_t* record, size_t length) {
  if (!IsSafeBoxRoom()) {
    ShowMessageAndQuit(kNoSilverText, kPromptSeconds, kNoSilverFlags, kNoSilverFace);
    return;
  }
  const BodyView body(record, length);
  if (!body.Has(0, kShortfallRecordBytes)) return;
  // The input bar lives in the side bars; names are looked up across the object module.
  IGameFrame* frame = GetGameFrame();
  engine::EngineObject* root = frame ? frame->GetRootObject() : nullptr;
  engine::Entity* inputBar =
      root && GetSubSystem() ? root->FindObjectByName(kSideInputBarName) : nullptr;
  if (inputBar == nullptr) return;
  const int32_t carried = body.Word(kShortfallCarriedByte);
  const int32_t required = body.Word(kShortfallRequiredByte);
  // In 64 bits: the words come from the server and may be anything.
  const long long lack = static_cast<long long>(required) - carried;
  char text[256];
  std::snprintf(text, sizeof text,
                "本区间最少需携带银子%d两\r\n您只携带了%d两\r\n仍少了%lld两,是否从保险箱划银？",
                required, carried, lack);
  engine::EngineEvent ok;
  engine::MakeEvent(&ok, inputBar->GetId(), kCmdInputBarTakeFromSafeBox,
                    static_cast<uintptr_t>(static_cast<uint32_t>(required)), 0);
  ShowMessageBox(text, &ok, nullptr, kPromptSeconds, kShortfallFlags, kShortfallFace);
}
