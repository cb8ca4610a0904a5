// The music module over the audio back end (SDL's dummy driver in the tests) and the MIDI player
// (into a recording sink): repeats, end events, stop, pause, mute and the MIDI channel 0.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/game_core.h"
#include "engine/objects/object_module.h"
#include "engine/resources/resource_module.h"
#include "engine/sound/music_module.h"
#include "platform/audio.h"
#include "tests/engine/sound_fixtures.h"

namespace {

using namespace engine;
using soundtest::Smf;
using soundtest::Track;

// Stands in for the object module: keeps the events handed over for delivery.
class EventSink : public EngineModule {
 public:
  EventSink() { SetInterval(0); }  // takes its messages at every core tick
  bool Load() override { return true; }
  bool Unload() override { return true; }
  bool OnTick() override {
    DrainQueue();
    return true;
  }
  uint32_t GetID() const override { return kObjectModuleId; }
  const char* GetName() const override { return "ObjectModule"; }
  int32_t OnMessage(uint32_t code, uintptr_t w, uintptr_t l) override {
    if (code == kMsgDeliverHeapEvent && l == 0) {
      auto* ev = reinterpret_cast<EngineEvent*>(w);
      events.push_back(*ev);
      delete ev;
    }
    return kEngineOk;
  }
  std::vector<EngineEvent> events;
};

// Counts the restarts the module's tick makes.
class CountingMusic : public MusicModule {
 public:
  void Resume(uint32_t channel, int restart) override {
    ++resumes;
    MusicModule::Resume(channel, restart);
  }
  int resumes = 0;
};

class MusicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto resources = std::make_unique<ResourceModule>();
    resources_ = resources.get();
    ASSERT_EQ(core_.LoadModule(std::move(resources), true, false), kEngineOk);
    auto sink = std::make_unique<EventSink>();
    events_ = sink.get();
    ASSERT_EQ(core_.LoadModule(std::move(sink), true, false), kEngineOk);
    auto music = std::make_unique<CountingMusic>();
    music_ = music.get();
    // Disabled: the tests run its tick themselves.
    ASSERT_EQ(core_.LoadModule(std::move(music), false, false), kEngineOk);
  }
  void TearDown() override { core_.UnloadAll(); }

  void Add(const char* name, const std::vector<uint8_t>& bytes) {
    ResKey key;
    resources_->AddData(&key, name, soundtest::Copy(bytes), static_cast<uint32_t>(bytes.size()));
  }
  // One music tick, then one core tick to hand finished events over.
  void Step() {
    music_->OnTick();
    plat::SleepMs(3);
    core_.Tick();
  }
  // Steps until the condition holds, at most three seconds.
  template <typename F>
  bool StepUntil(F&& condition) {
    for (int i = 0; i < 600; ++i) {
      if (condition()) return true;
      Step();
    }
    return condition();
  }
  static EngineEvent Ev(uint32_t code) { return EngineEvent{77, code, 1, 2}; }

  soundtest::SinkScope midiSink_;
  GameCore core_;
  ResourceModule* resources_ = nullptr;
  EventSink* events_ = nullptr;
  CountingMusic* music_ = nullptr;
};

TEST_F(MusicTest, RepeatsThenDeliversTheEndEventOnce) {
  Add("click.wav", soundtest::SilentWav(20));
  const EngineEvent done = Ev(80000123);
  const uint32_t channel = music_->Play("skins\\sub\\click.wav", 3, &done);
  ASSERT_NE(channel, 0u);
  EXPECT_EQ(music_->PlayingCount(), 1u);
  ASSERT_TRUE(StepUntil([&] { return !events_->events.empty(); }));
  EXPECT_EQ(music_->resumes, 2);  // heard three times
  EXPECT_EQ(music_->PlayingCount(), 0u);
  for (int i = 0; i < 5; ++i) Step();
  ASSERT_EQ(events_->events.size(), 1u);
  EXPECT_EQ(events_->events[0].target, 77u);
  EXPECT_EQ(events_->events[0].code, 80000123u);
  EXPECT_EQ(events_->events[0].wparam, 1u);
  EXPECT_EQ(events_->events[0].lparam, 2u);
}

TEST_F(MusicTest, ZeroPlaysRepeatUntilStopped) {
  Add("loop.wav", soundtest::SilentWav(10));
  const EngineEvent done = Ev(80000124);
  const uint32_t channel = music_->Play("loop.wav", 0, &done);
  ASSERT_NE(channel, 0u);
  ASSERT_TRUE(StepUntil([&] { return music_->resumes >= 3; }));
  EXPECT_EQ(music_->PlayingCount(), 1u);
  EXPECT_TRUE(events_->events.empty());
  music_->Stop(channel);
  EXPECT_EQ(music_->PlayingCount(), 0u);
  EXPECT_EQ(music_->IsActive(channel), 0);
  Step();
  ASSERT_EQ(events_->events.size(), 1u);
  // Stopping again, or a channel started without a record, delivers nothing.
  music_->Resume(channel, 1);
  music_->Stop(channel);
  EXPECT_EQ(music_->IsActive(channel), 0);
  Step();
  EXPECT_EQ(events_->events.size(), 1u);
}

TEST_F(MusicTest, TheSameNamePlaysTheCachedSoundTwice) {
  Add("twice.wav", soundtest::SilentWav(10));
  const uint32_t first = music_->Play("twice.wav", 1, nullptr);
  const uint32_t second = music_->Play("other\\twice.ogg", 1, nullptr);
  EXPECT_NE(first, 0u);
  EXPECT_EQ(first, second);
  EXPECT_EQ(music_->CachedCount(), 1u);
  EXPECT_EQ(music_->PlayingCount(), 2u);
  music_->StopAll();
  EXPECT_EQ(music_->PlayingCount(), 0u);
  Step();
  EXPECT_TRUE(events_->events.empty());  // no events were given
}

TEST_F(MusicTest, PausedSoundsStayActiveAndMuteLeavesControlsWorking) {
  if (!plat::AudioDeviceOpen()) GTEST_SKIP() << "no audio device";
  Add("long.wav", soundtest::SilentWav(3000));
  const EngineEvent done = Ev(80000125);
  const uint32_t channel = music_->Play("long.wav", 1, &done);
  ASSERT_NE(channel, 0u);
  EXPECT_EQ(music_->IsActive(channel), plat::kSoundPlaying);
  music_->SetMute(1);
  EXPECT_EQ(music_->Play("long.wav", 1, nullptr), 0u);
  music_->UnloadSound("long.wav");
  EXPECT_EQ(music_->CachedCount(), 1u);
  music_->Pause(channel);
  EXPECT_EQ(music_->IsActive(channel), plat::kSoundPaused);
  for (int i = 0; i < 3; ++i) Step();
  EXPECT_EQ(music_->resumes, 0);  // a paused sound is not restarted
  EXPECT_EQ(music_->PlayingCount(), 1u);
  music_->Resume(channel, 0);
  EXPECT_EQ(music_->IsActive(channel), plat::kSoundPlaying);
  music_->StopAll();
  EXPECT_EQ(music_->IsActive(channel), plat::kSoundStopped);
  Step();
  EXPECT_EQ(events_->events.size(), 1u);
  music_->SetMute(0);
  music_->UnloadSound("long.wav");
  EXPECT_EQ(music_->CachedCount(), 0u);
}

TEST_F(MusicTest, SoundsThatCannotBeHadAreFailures) {
  Add("junk.wav", {'n', 'o', 't', ' ', 'a', ' ', 's', 'o', 'u', 'n', 'd'});
  Add("bad.mid", {'M', 'T', 'h', 'd', 0, 0});
  const EngineEvent done = Ev(80000126);
  std::vector<const char*> names{"missing.wav", "bad.mid"};
  // Without a device nothing is decoded, so any data makes a (silent) sound.
  if (plat::AudioDeviceOpen()) names.push_back("junk.wav");
  for (const char* name : names) {
    EXPECT_EQ(music_->Play(name, 1, &done), 0u) << name;
  }
  EXPECT_EQ(music_->CachedCount(), 0u);
  EXPECT_EQ(music_->GetMidiPlayer(), nullptr);
  EXPECT_EQ(music_->PlayingCount(), 0u);
  // Without a MIDI player the MIDI channel's controls do nothing.
  music_->Pause(0);
  music_->Resume(0, 1);
  music_->Stop(0);
  EXPECT_EQ(music_->IsActive(0), 0);
}

TEST_F(MusicTest, MidiPlaysOnChannelZeroWithRepeats) {
  Track t;
  t.Ev(0, {0x90, 60, 1}).Ev(10, {0x80, 60, 0}).End();
  Add("tune.mid", Smf(0, 96, {t}));
  const EngineEvent done = Ev(80000127);
  EXPECT_EQ(music_->Play("tune.mid", 2, &done), 0u);
  ASSERT_NE(music_->GetMidiPlayer(), nullptr);
  EXPECT_EQ(music_->PlayingCount(), 1u);
  ASSERT_TRUE(StepUntil([&] { return !events_->events.empty(); }));
  EXPECT_EQ(music_->resumes, 1);
  EXPECT_EQ(midiSink_.Notes().size(), 4u);  // two passes of two notes
  EXPECT_EQ(events_->events[0].code, 80000127u);
  // Unloading another name keeps the player; its own name destroys it.
  music_->UnloadSound("elsewhere.mid");
  EXPECT_NE(music_->GetMidiPlayer(), nullptr);
  music_->UnloadSound("music\\tune.mid");
  EXPECT_EQ(music_->GetMidiPlayer(), nullptr);
}

TEST_F(MusicTest, StoppingTheMidiChannelEndsItsRepeats) {
  Track t;
  t.Ev(0, {0x90, 60, 1}).Ev(10, {0x80, 60, 0}).End();
  Add("a.mid", Smf(0, 96, {t}));
  Add("b.mid", Smf(0, 96, {t}));
  const EngineEvent done = Ev(80000128);
  music_->Play("a.mid", 0, &done);
  MidiStreamPlayer* first = music_->GetMidiPlayer();
  ASSERT_NE(first, nullptr);
  // A second MIDI file replaces the player: one plays at a time.
  music_->Play("b.mid", 0, nullptr);
  EXPECT_NE(music_->GetMidiPlayer(), nullptr);
  EXPECT_EQ(music_->PlayingCount(), 2u);
  music_->Stop(0);
  EXPECT_EQ(music_->PlayingCount(), 1u);
  music_->Stop(0);
  EXPECT_EQ(music_->PlayingCount(), 0u);
  EXPECT_FALSE(music_->GetMidiPlayer()->IsPlaying());
  const size_t heard = midiSink_.Notes().size();
  for (int i = 0; i < 5; ++i) Step();
  EXPECT_EQ(midiSink_.Notes().size(), heard);  // nothing starts it again
  ASSERT_EQ(events_->events.size(), 1u);
  EXPECT_EQ(events_->events[0].code, 80000128u);
}

TEST_F(MusicTest, VolumeGoesToTheMasterVolume) {
  music_->SetVolume(0.25f);
  EXPECT_FLOAT_EQ(music_->GetVolume(), 0.25f);
  EXPECT_FLOAT_EQ(plat::GetMasterVolume(), 0.25f);
  music_->SetVolume(1.0f);
  EXPECT_FLOAT_EQ(music_->GetVolume(), 1.0f);
}

TEST(MusicLoadTest, NeedsTheResourceModuleAndNotTheObjectModule) {
  {
    GameCore core;
    EXPECT_EQ(core.LoadModule(std::make_unique<MusicModule>(), true, false), kModuleLoadFailed);
  }
  // Without an object module a finished sound's event is dropped, not leaked.
  GameCore core;
  auto resources = std::make_unique<ResourceModule>();
  ResourceModule* res = resources.get();
  ASSERT_EQ(core.LoadModule(std::move(resources), true, false), kEngineOk);
  auto music = std::make_unique<MusicModule>();
  MusicModule* m = music.get();
  ASSERT_EQ(core.LoadModule(std::move(music), false, false), kEngineOk);
  EXPECT_TRUE(m->IsLoaded());
  const auto wav = soundtest::SilentWav(5);
  ResKey key;
  res->AddData(&key, "pop.wav", soundtest::Copy(wav), static_cast<uint32_t>(wav.size()));
  const EngineEvent done{1, 80000129, 0, 0};
  ASSERT_NE(m->Play("pop.wav", 1, &done), 0u);
  EXPECT_TRUE(soundtest::WaitFor([&] {
    m->OnTick();
    return m->PlayingCount() == 0;
  }));
  core.Tick();
  core.UnloadAll();
}

}  // namespace
