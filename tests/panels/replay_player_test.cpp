// The player on a headless engine and the manual clock: what opening dispatches, the timed
// playback with its max gap, stepping back and seeking (muted), a press on the seek bar, reset,
// the key record, the button states, the tips, the icon, and the list of replay files.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/graphics/paint_module.h"
#include "engine/host/host_window.h"
#include "engine/objects/button.h"
#include "engine/objects/list_box.h"
#include "engine/objects/progress_bar.h"
#include "engine/objects/text_entity.h"
#include "framework/game_notify.h"
#include "panels/game_frame.h"
#include "platform/fs.h"
#include "platform/headless.h"
#include "tests/engine/widget_button_fixture.h"
#include "tests/panels/replay_fixture.h"

namespace {

using namespace replaytest;
namespace headless = plat::headless;

// A first-format panel that notes every change of the mute switch.
class ObservedV1 : public CReplayV1 {
 public:
  // The base SetMute is not called, so flipping the switch here only leaves a trace. `muted` holds
  // the latest value and `mutes` the whole sequence since the panel was built.
  void SetMute(int flag) override {
    muted = flag;
    mutes.push_back(flag);
  }
  int muted = 0;
  std::vector<int> mutes;
};

// Keeps whether the sounds were muted at each dispatch.
class MuteWatchingDispatcher : public RecordingDispatcher {
 public:
  // The base call stores the record first, then the mute state is added, so entry i here belongs
  // to entry i of `records`. That pairing holds only while both lists are cleared together. A
  // dispatch with no panel set is noted as -1.
  void DispatchRecord(uint32_t id, const uint8_t* data, uint32_t length) override {
    RecordingDispatcher::DispatchRecord(id, data, length);
    mutedAtDispatch.push_back(panel ? panel->muted : -1);
  }
  ObservedV1* panel = nullptr;
  std::vector<int> mutedAtDispatch;
};

// A root frame that counts the two view resets.
class ResetCountingFrame : public CGameFrame {
 public:
  // Neither override calls the base, so a reset changes nothing but its counter. A load is
  // expected to raise exactly one of the two, depending on the format.
  void ForwardEvent80000003() override { ++tableResets; }
  void ShowEliminationRound(const uint8_t*, size_t) override { ++roundShows; }
  int tableResets = 0, roundShows = 0;
};

// A notification handler that keeps what it was given.
class RecordingNotify : public CGameNotify {
 public:
  DispatchResult Dispatch(uint32_t id, const uint8_t* data, uint32_t length) override {
    // The bytes are copied by length, so the payload can still be compared after the caller's
    // buffer is gone, and it needs no terminator.
    calls.push_back({id, std::string(reinterpret_cast<const char*>(data), length)});
    return kHandled;
  }
  std::vector<std::pair<uint32_t, std::string>> calls;
};

class AppDispatcherTest : public ReplayTest {};

// A panel given no dispatcher hands records to the application's notification handler and
// view resets to the root frame; one given a dispatcher uses that one instead.
TEST_F(AppDispatcherTest, WithoutADispatcherTheApplicationGetsTheRecordsAndTheResets) {
  const struct {
    const char* what;
    bool match;
    int tableResets, roundShows;
  } cases[] = {{"table format", false, 1, 0}, {"match format", true, 0, 1}};
  // The return type is spelled out because the two branches return pointers to different classes,
  // which a lambda cannot deduce to one type.
  auto make = [](bool match) -> std::unique_ptr<CReplayPanel> {
    if (match) return std::make_unique<CReplayV2>();
    return std::make_unique<CReplayV1>();
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ResetCountingFrame frame;
    RecordingNotify notify;
    app_.SetGameFrame(&frame);
    app_.notifyHandler = &notify;
    auto writer = make(c.match);
    const std::string file = Record(*writer, Hand());
    ASSERT_FALSE(file.empty());
    auto player = make(c.match);
    ASSERT_EQ(Load(*player, file), 1);
    EXPECT_EQ(frame.tableResets, c.tableResets);
    EXPECT_EQ(frame.roundShows, c.roundShows);
    // Loading alone has dispatched nothing to the handler. This first step sends record 0, so
    // exactly one call is expected.
    player->StepReplay();
    ASSERT_EQ(notify.calls.size(), 1u);
    EXPECT_EQ(notify.calls[0].first, 211040u);
    EXPECT_EQ(notify.calls[0].second, "start");

    RecordingDispatcher sink;
    // The dispatcher is changed in the middle of a replay. The second record must reach the sink,
    // and the handler's count must stay at 1.
    player->SetDispatcher(&sink);
    player->StepReplay();
    EXPECT_EQ(sink.Ids(), std::vector<uint32_t>{221170});
    EXPECT_EQ(notify.calls.size(), 1u);
    // `notify` and `frame` live only for one pass of the loop, while the application outlives
    // them, so both pointers are taken back before the pass ends.
    app_.notifyHandler = nullptr;
    app_.SetGameFrame(&frame_);
  }
}

class PlayerTest : public ReplayTest {
 protected:
  // The order matters: headless mode comes before the window, the engine before the paint module
  // is looked up, and the pictures before the panel whose controls use them. A failed ASSERT here
  // keeps the test body from running.
  void SetUp() override {
    ReplayTest::SetUp();
    headless::Enable();
    ASSERT_TRUE(host_.Create("replay", {0, 0, 640, 480}));
    auto root = std::make_unique<widgettest::Panel>();
    // The raw pointer is taken before the move, because `root` is empty once InitEngine has been
    // given it.
    root_ = root.get();
    host_.InitEngine(std::move(root), nullptr);
    Pump(20);
    auto* paint = static_cast<engine::PaintModule*>(host_.GetCore()->FindModule(engine::kPaintModuleId));
    ASSERT_NE(paint, nullptr);
    const struct {
      const char* name;
      int w, h, frames;
    } pictures[] = {{"Rep_bitBoard", 400, 40, 1},   {"Rep_btnPlay", 20, 20, 4},
                    {"Rep_btnStop", 20, 20, 4},     {"Rep_btnReset", 20, 20, 4},
                    {"Rep_btnPreStep", 20, 20, 4},  {"Rep_btnNextStep", 20, 20, 4},
                    {"Rep_btnOpenFile", 20, 20, 4}, {"Rep_Rrogressbar", 150, 8, 2},
                    {"Rep_bitThumb", 8, 8, 1},      {"GameIcon", 16, 16, 1}};
    for (const auto& p : pictures) {
      // `ref` only points at `img`, which ends with each pass of the loop, so the picture has to
      // be added as a copy.
      engine::ImageData img = widgettest::FramePicture(p.w, p.h, p.frames);
      engine::ImageRef ref;
      ref.image = &img;
      ref.width = p.w;
      ref.height = p.h;
      ASSERT_TRUE(paint->AddImageCopy(ref, p.name)) << p.name;
    }
    panel_ = static_cast<ObservedV1*>(root_->Register(std::make_unique<ObservedV1>()));
    ASSERT_NE(panel_, nullptr);
    // The sink needs the panel before the first dispatch; without it, every mute state would be
    // noted as -1.
    sink_.panel = panel_;
    panel_->SetDispatcher(&sink_);
    panel_->Create();
    panel_->MoveTo(320, 400);
    panel_->Show();
    panel_->Refresh();
    Pump(20);
  }
  // The host goes down here, before the members are destroyed. `sink_` is declared after `host_`
  // and would otherwise be destroyed first, while the panel still has it as its dispatcher.
  void TearDown() override { host_.Destroy(); }

  // The clock moves in 5 ms ticks and the ready work runs after each one, so a timer fires close
  // to its due time instead of after one big jump. The time is rounded up to a whole tick:
  // Pump(18) advances 20 ms.
  void Pump(uint32_t ms) {
    for (uint32_t t = 0; t < ms; t += 5) {
      clock_.Advance(5);
      plat::DispatchReady();
    }
  }
  // Records the steps with a panel of its own and opens the file in the panel under test.
  void Open(const std::vector<Step>& steps) {
    // A separate panel does the recording, so neither `panel_` nor `sink_` sees any of it. Record
    // leaves the path of the file in `path_`. The first number of a step is the wait before that
    // record, not its absolute time.
    CReplayV1 writer;
    Record(writer, steps);
    panel_->OpenReplayFile(path_);
  }
  std::vector<bool> Enabled() const {
    return {panel_->PlayButton()->IsEnabled(), panel_->ResetButton()->IsEnabled(),
            panel_->PrevStepButton()->IsEnabled(), panel_->NextStepButton()->IsEnabled(),
            panel_->OpenFileButton()->IsEnabled()};
  }
  // The event goes straight to the panel's handler, past the buttons, so a command is delivered
  // whatever the state of its button. It is handled before Send returns, which is why callers may
  // pass the address of a local in `w`.
  int Send(uint32_t code, uintptr_t w = 0) {
    engine::EngineEvent ev;
    engine::MakeEvent(&ev, panel_->GetId(), code, w, 0);
    return panel_->HandleEvent(&ev);
  }

  engine::CVexlumenWnd host_;
  widgettest::Panel* root_ = nullptr;
  ObservedV1* panel_ = nullptr;
  MuteWatchingDispatcher sink_;
};

// The record index is the number of records already out, which is also the index of the next one.
// Opening sends record 0 by itself, hence 1 with playback still off.
TEST_F(PlayerTest, OpeningDispatchesTheFirstRecordAndEntersReplayMode) {
  Open(Hand());
  EXPECT_EQ(sink_.Ids(), std::vector<uint32_t>{211040});
  EXPECT_EQ(sink_.records[0].data, "start");
  // The load puts the snapshot back, and so does the reset that follows it.
  EXPECT_EQ(sink_.resets, (std::vector<bool>{false, false}));
  EXPECT_EQ(app_.IsReplayMode(), 1);
  EXPECT_EQ(panel_->GetRecordIndex(), 1);
  EXPECT_EQ(panel_->IsPlaying(), 0);
}

TEST_F(PlayerTest, PlayDispatchesTheNextRecordAtOnceThenWaitsTheRecordedGap) {
  Open(Hand());  // 0, 300, 900 ms
  const uint64_t start = plat::NowMs();
  Send(kReplayCmdPlay);
  ASSERT_EQ(sink_.Ids(), (std::vector<uint32_t>{211040, 221170}));
  EXPECT_EQ(sink_.records[1].at, start);
  // The wait is measured from the record shown when Play was pressed: 900 - 0 ms.
  Pump(880);
  EXPECT_EQ(sink_.records.size(), 2u);
  Pump(60);
  ASSERT_EQ(sink_.records.size(), 3u);
  // The lower bound is exact, as a record must not come early. The 30 ms above it leave room for
  // the 5 ms ticks of Pump.
  EXPECT_GE(sink_.records[2].at - start, 900u);
  EXPECT_LT(sink_.records[2].at - start, 930u);
  // At the end nothing more is scheduled and Play keeps its state.
  Pump(2000);
  EXPECT_EQ(sink_.records.size(), 3u);
  EXPECT_EQ(panel_->IsPlaying(), 1);
}

TEST_F(PlayerTest, RecordsOfTheSameTimeGoOutInOneStep) {
  // The waits add up to the times 0, 300, 900, 900 and 1500 ms. Records 3 and 4 share 900 and go
  // out together; record 5 is not reached, since only 940 ms are pumped after Play.
  Open({{0, 1, "a"}, {300, 2, "b"}, {600, 3, "c"}, {0, 4, "d"}, {600, 5, "e"}});
  Send(kReplayCmdPlay);
  Pump(880);
  EXPECT_EQ(sink_.records.size(), 2u);
  Pump(60);
  ASSERT_EQ(sink_.Ids(), (std::vector<uint32_t>{1, 2, 3, 4}));
  EXPECT_EQ(sink_.records[2].at, sink_.records[3].at);
}

TEST_F(PlayerTest, NoPauseIsLongerThanTheMaxGap) {
  const struct {
    int maxGap;  // 0: left at its default
    uint32_t wait;
  } cases[] = {{5000, 5000}, {0, 10000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.maxGap);
    sink_.records.clear();
    // The same panel serves both cases, so the default has to be set again explicitly; otherwise
    // the second case would still run with 5000.
    panel_->SetMaxGap(c.maxGap ? c.maxGap : CReplayPanel::kDefaultMaxGap);
    Open({{0, 1, "a"}, {0, 2, "b"}, {20000, 3, "c"}});
    Send(kReplayCmdPlay);
    const uint64_t start = plat::NowMs();
    ASSERT_EQ(sink_.records.size(), 2u);
    // Record 3 lies 20000 ms after the one before, so the cap decides. With 5000, nothing may come
    // by 4970 ms, and the record must be there by 5030.
    Pump(c.wait - 30);
    EXPECT_EQ(sink_.records.size(), 2u);
    Pump(60);
    ASSERT_EQ(sink_.records.size(), 3u);
    EXPECT_GE(sink_.records[2].at - start, c.wait);
    Send(kReplayCmdPlay);  // stop
  }
}

TEST_F(PlayerTest, StoppingCancelsThePendingStep) {
  Open(Hand());
  Send(kReplayCmdPlay);
  // The command is a toggle: sent while playing, it stops. The two records left are the one from
  // opening and the one Play sent at once, so the step due at 900 ms never ran.
  Send(kReplayCmdPlay);
  EXPECT_EQ(panel_->IsPlaying(), 0);
  Pump(2000);
  EXPECT_EQ(sink_.records.size(), 2u);
}

TEST_F(PlayerTest, PreviousStepAtTheSecondRecordGoesBackWithoutDispatching) {
  Open(Hand());
  Send(kReplayCmdPrevStep);
  EXPECT_EQ(panel_->GetRecordIndex(), 0);
  EXPECT_EQ(sink_.records.size(), 1u);
  EXPECT_FALSE(panel_->PrevStepButton()->IsEnabled());
  // The list runs from the panel's creation, so neither creating nor opening touched the switch.
  // The step back mutes and unmutes once even though it has nothing to dispatch.
  EXPECT_EQ(panel_->mutes, (std::vector<int>{1, 0}));
  // A step back from the end replays the hand from its start to the record before.
  Send(kReplayCmdNextStep);
  Send(kReplayCmdNextStep);
  Send(kReplayCmdNextStep);
  EXPECT_EQ(panel_->GetRecordIndex(), 3);
  sink_.records.clear();
  // Both lists are emptied so that their entries line up again from 0.
  sink_.mutedAtDispatch.clear();
  Send(kReplayCmdPrevStep);
  EXPECT_EQ(sink_.Ids(), (std::vector<uint32_t>{211040, 221170}));
  EXPECT_EQ(sink_.mutedAtDispatch, (std::vector<int>{1, 1}));
  EXPECT_EQ(panel_->GetRecordIndex(), 2);
}

TEST_F(PlayerTest, SeekingToTheEndDispatchesTheRestMutedAndStaysThere) {
  Open(Hand());
  sink_.mutedAtDispatch.clear();
  const double end = 1.0;
  // The position is a fraction of the whole replay, passed as the address of a double. Moving
  // forward sends only the records not yet out, so 211040 is not repeated.
  Send(engine::kEventProgressChanged, reinterpret_cast<uintptr_t>(&end));
  EXPECT_EQ(sink_.Ids(), (std::vector<uint32_t>{211040, 221170, 211080}));
  EXPECT_EQ(sink_.mutedAtDispatch, (std::vector<int>{1, 1}));
  EXPECT_EQ(panel_->muted, 0);
  EXPECT_EQ(panel_->GetRecordIndex(), 3);
  // Once every record is out, seeking to the end again reads nothing and stays.
  Send(engine::kEventProgressChanged, reinterpret_cast<uintptr_t>(&end));
  EXPECT_EQ(sink_.records.size(), 3u);
  EXPECT_EQ(panel_->GetRecordIndex(), 3);
  // An earlier time replays from the start up to it.
  const double middle = 0.5;
  Send(engine::kEventProgressChanged, reinterpret_cast<uintptr_t>(&middle));
  EXPECT_EQ(panel_->GetRecordIndex(), 2);
  // Half of 900 ms is 450, which covers the records at 0 and 300. Going back replays both from the
  // start, so the count rises from 3 to 5.
  EXPECT_EQ(sink_.records.size(), 5u);
}

TEST_F(PlayerTest, APressOnTheSeekBarSeeks) {
  Open(Hand());  // 0, 300, 900 ms; the first is out
  engine::ProgressBar* bar = panel_->SeekBar();
  ASSERT_NE(bar, nullptr);
  // The pointer is moved onto the bar before the button goes down, and the engine gets 40 ms after
  // each input to handle it. GetX and GetY give the centre of the bar, GetLeft its left edge.
  auto pressAt = [&](int x) {
    const int y = static_cast<int>(bar->GetY());
    headless::InjectMouseMove(*host_.GetWindow(), x, y);
    Pump(40);
    headless::InjectButton(*host_.GetWindow(), headless::Button::Left, true, x, y);
    Pump(40);
    headless::InjectButton(*host_.GetWindow(), headless::Button::Left, false, x, y);
    Pump(40);
  };
  // The middle of the bar is 450 ms: the record at 300 ms follows.
  pressAt(static_cast<int>(bar->GetX()));
  EXPECT_EQ(sink_.Ids(), (std::vector<uint32_t>{211040, 221170}));
  EXPECT_EQ(panel_->GetRecordIndex(), 2);
  // Its start goes back to the first record.
  pressAt(static_cast<int>(bar->GetLeft()));
  EXPECT_EQ(sink_.Ids(), (std::vector<uint32_t>{211040, 221170, 211040}));
  EXPECT_EQ(panel_->GetRecordIndex(), 1);
}

TEST_F(PlayerTest, WithoutAKnobPictureAPressOnTheBarStillSeeks) {
  auto* paint = static_cast<engine::PaintModule*>(host_.GetCore()->FindModule(engine::kPaintModuleId));
  // The picture is removed before a second panel is created, because the fixture's panel was
  // already built with it.
  paint->RemoveImage(CReplayPanel::kThumbImage);
  auto* bare = static_cast<ObservedV1*>(root_->Register(std::make_unique<ObservedV1>()));
  ASSERT_NE(bare, nullptr);
  bare->SetDispatcher(&sink_);
  bare->Create();
  bare->MoveTo(320, 300);
  bare->Show();
  bare->Refresh();
  panel_->Hide();
  Pump(20);
  CReplayV1 writer;
  Record(writer, Hand());
  // Open() would load into `panel_`, so the file is opened on `bare` directly. `sink_.panel` still
  // names the fixture's panel, so the mute states noted here are not those of `bare`; only the
  // index is checked.
  bare->OpenReplayFile(path_);
  engine::ProgressBar* bar = bare->SeekBar();
  ASSERT_NE(bar, nullptr);
  const int x = static_cast<int>(bar->GetX());
  const int y = static_cast<int>(bar->GetY());
  headless::InjectMouseMove(*host_.GetWindow(), x, y);
  Pump(40);
  headless::InjectButton(*host_.GetWindow(), headless::Button::Left, true, x, y);
  Pump(40);
  headless::InjectButton(*host_.GetWindow(), headless::Button::Left, false, x, y);
  Pump(40);
  EXPECT_EQ(bare->GetRecordIndex(), 2);
}

TEST_F(PlayerTest, ResetRestoresTheSnapshotAndDispatchesTheFirstRecord) {
  Open(Hand());
  Send(kReplayCmdNextStep);
  // The live silver is changed after the load, so the 5000 found below can only come from the
  // snapshot in the replay.
  app_.ChairRecord(0).SetSilver(1);
  sink_.records.clear();
  Send(kReplayCmdReset);
  EXPECT_EQ(app_.ChairRecord(0).Silver(), 5000);
  // Clearing `records` leaves `resets` alone: two entries are from opening and the third is from
  // this reset.
  EXPECT_EQ(sink_.resets, (std::vector<bool>{false, false, false}));
  EXPECT_EQ(sink_.Ids(), std::vector<uint32_t>{211040});
  EXPECT_EQ(panel_->GetRecordIndex(), 1);
  EXPECT_EQ(panel_->IsPlaying(), 0);
}

TEST_F(PlayerTest, TheKeyRecordFollowsHandStartsOnlyWhenThereIsOne) {
  for (bool withKey : {false, true}) {
    SCOPED_TRACE(withKey);
    CReplayV1 writer;
    writer.StartRecord();
    writer.WriteGameBlock();
    writer.AddRecord(211040, "s", 1);
    if (withKey) {
      // Twelve bytes of head and four of data. The length in the head must match the data that
      // follows, or the key record is refused.
      uint8_t key[16];
      replay::ReplayRecord{0, 229500, 4}.WriteTo(key);
      std::memcpy(key + 12, "keyr", 4);
      writer.AddKeyRecord(key, sizeof key);
    }
    writer.AddRecord(221170, "c", 1);
    clock_.Advance(10);
    writer.AddRecord(211040, "t", 1);
    path_ = writer.SaveReplay(1);
    sink_.records.clear();
    panel_->OpenReplayFile(path_);
    // The index counts only the records added with AddRecord. Seeking to 3 sends all three, and
    // the key record comes as an extra after each 211040, twice here, without moving the index.
    panel_->SeekToIndex(3);
    const std::vector<uint32_t> expected =
        withKey ? std::vector<uint32_t>{211040, 229500, 221170, 211040, 229500}
                : std::vector<uint32_t>{211040, 221170, 211040};
    EXPECT_EQ(sink_.Ids(), expected);
    if (withKey) {
      EXPECT_EQ(sink_.records[1].data, "keyr");
    }
  }
}

TEST_F(PlayerTest, ButtonStatesFollowThePlaybackState) {
  using V = std::vector<bool>;  // play, reset, previous, next, open
  EXPECT_EQ(Enabled(), (V{false, false, false, false, true}));
  Open(Hand());  // the first record is out, so a step back is possible
  EXPECT_EQ(Enabled(), (V{true, true, true, true, true}));
  Send(kReplayCmdPrevStep);
  EXPECT_EQ(Enabled(), (V{true, true, false, true, true}));
  Send(kReplayCmdNextStep);
  Send(kReplayCmdPlay);
  EXPECT_EQ(Enabled(), (V{true, true, true, true, true}));
  // Play has sent the second record and the last is due 900 ms later, so 1000 ms reach the end.
  // Only the next-step button goes off; Play stays enabled.
  Pump(1000);
  EXPECT_EQ(Enabled(), (V{true, true, true, false, true}));
  Send(kReplayCmdReset);
  EXPECT_EQ(Enabled(), (V{true, true, true, true, true}));
  // The first format keeps step back off while it is forbidden.
  panel_->SetStepBackEnabled(false);
  Send(kReplayCmdNextStep);
  EXPECT_EQ(Enabled(), (V{true, true, false, true, true}));
  // Lifting the ban updates the button at once, without another step: two records are out, so
  // there is something to go back to.
  panel_->SetStepBackEnabled(true);
  EXPECT_EQ(Enabled(), (V{true, true, true, true, true}));
}

TEST_F(PlayerTest, TipsNameTheButtonUnderThePointer) {
  // This id belongs to none of the buttons, and no tip entity exists until one is first needed.
  Send(kReplayCmdTipShow, 12345);
  EXPECT_EQ(panel_->Tip(), nullptr);
  Send(kReplayCmdTipShow, panel_->PlayButton()->GetId());
  engine::TextEntity* tip = panel_->Tip();
  ASSERT_NE(tip, nullptr);
  EXPECT_TRUE(tip->IsVisible());
  EXPECT_EQ(tip->GetWidth(), 4 * 6 + 6);  // "播放": four bytes
  EXPECT_EQ(tip->GetHeight(), 18);
  Send(kReplayCmdTipShow, panel_->OpenFileButton()->GetId());
  // The same entity is reused for the next button and resized: 6 pixels a byte plus 6 make 30 for
  // four bytes and 54 for eight.
  EXPECT_EQ(tip->GetWidth(), 8 * 6 + 6);  // "选择录像"
  Send(kReplayCmdTipHide, panel_->OpenFileButton()->GetId());
  EXPECT_FALSE(tip->IsVisible());
}

TEST_F(PlayerTest, TheIconIsWrittenOnce) {
  // Attached, so that it reaches the skin.
  auto& writer = *static_cast<CReplayV1*>(root_->Register(std::make_unique<CReplayV1>()));
  Record(writer, Hand());
  const std::string icon = folders_.platform.program() + "replays\\skins\\ico_斗地主.pps";
  ASSERT_TRUE(plat::PathExists(icon));
  // A single byte replaces the icon as a marker. A second write by the recorder would put the
  // picture back and the final comparison would fail.
  ASSERT_TRUE(plat::WriteFileBytes(icon, "x", 1));
  Record(writer, Hand());
  std::string bytes;
  ASSERT_EQ(plat::ReadFileBytes(icon, bytes), plat::FileStatus::kOk);
  EXPECT_EQ(bytes, "x");
}

TEST_F(PlayerTest, TheFileListShowsTheReplaysOfBothFolders) {
  CReplayV1 writer;
  Record(writer, Hand());  // into the user's replay folder
  std::string recorded = path_.substr(path_.rfind('\\') + 1);
  // The second file gets the bytes of a real recording, so the pick of item 0 below opens a valid
  // replay whichever of the two is listed first.
  const std::string good = [&] {
    std::string bytes;
    plat::ReadFileBytes(path_, bytes);
    return bytes;
  }();
  ASSERT_TRUE(plat::MakeDirectoryTree(folders_.exe.program() + "replays\\"));
  ASSERT_TRUE(plat::WriteFileBytes(folders_.exe.program() + "replays\\录像一.vqrep", good.data(), good.size()));
  ASSERT_TRUE(plat::WriteFileBytes(folders_.exe.program() + "replays\\说明.txt", "x", 1));
  Send(kReplayCmdOpenFile);
  // Three files were placed, but the text file is not a replay and must not be listed.
  ASSERT_EQ(panel_->ListedFiles().size(), 2u);
  engine::ListBox* list = panel_->FileList();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->GetItemCount(), 2u);
  EXPECT_NE(list->FindItem("录像一.vqrep"), nullptr);
  EXPECT_NE(list->FindItem(recorded.c_str()), nullptr);
  EXPECT_TRUE(list->IsVisible());
  // Picking one opens it.
  Send(kReplayCmdFilePicked, 0);
  EXPECT_EQ(sink_.Ids(), std::vector<uint32_t>{211040});
  EXPECT_EQ(app_.IsReplayMode(), 1);
}

}  // namespace
