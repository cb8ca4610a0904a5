// Sound output over SDL2_mixer on SDL's dummy driver: sounds from memory, their play states,
// the master volume, and silence when there is no device.
#include "platform/audio.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/sync.h"

namespace {

// Writes the low byte first, as WAV headers need: 22050 (0x5622) in 4 bytes becomes 22 56 00 00.
void Put(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A mono 16-bit PCM WAV of silence.
std::vector<uint8_t> Wav(uint32_t milliseconds) {
  // The product must fit 32 bits, so lengths up to about 194 seconds work. For 20 ms it gives 441
  // frames, which is 882 data bytes.
  const uint32_t rate = 22050;
  const uint32_t frames = rate * milliseconds / 1000;
  std::vector<uint8_t> out{'R', 'I', 'F', 'F'};
  // The RIFF size leaves out its own first 8 bytes: 36 remaining header bytes plus the samples,
  // 918 for the 20 ms sound in a 926-byte buffer.
  Put(out, 36 + frames * 2, 4);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  Put(out, 16, 4);
  // The first 1 is the PCM format tag, the second the channel count.
  Put(out, 1, 2);
  Put(out, 1, 2);
  Put(out, rate, 4);
  Put(out, rate * 2, 4);
  Put(out, 2, 2);
  Put(out, 16, 2);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  Put(out, frames * 2, 4);
  out.resize(out.size() + frames * 2, 0);
  return out;
}

// Polls about once a millisecond and gives up after 2000 tries, so a sound that never ends fails
// the test instead of hanging it.
bool WaitStopped(plat::SoundHandle sound) {
  for (int i = 0; i < 2000; ++i) {
    if (plat::SoundActivity(sound) == plat::kSoundStopped) return true;
    plat::SleepMs(1);
  }
  return false;
}

class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!plat::AudioOpen()) {
      // A failed open still leaves the silent mode on, so it is closed before skipping. TearDown
      // runs after a skip too, and its device check keeps it from closing twice.
      plat::AudioClose();
      GTEST_SKIP() << "no audio device";
    }
  }
  void TearDown() override {
    if (plat::AudioDeviceOpen()) plat::AudioClose();
  }
};

TEST_F(AudioTest, PlayPauseResumeRestartAndStop) {
  // Two seconds of sound, so that it doesn't run out between the state checks below.
  const auto wav = Wav(2000);
  const plat::SoundHandle sound = plat::CreateSound(wav.data(), wav.size());
  ASSERT_NE(sound, 0u);
  EXPECT_EQ(plat::SoundActivity(sound), plat::kSoundStopped);
  EXPECT_FALSE(plat::PauseSound(sound));  // not playing
  ASSERT_TRUE(plat::PlaySound(sound, false));
  EXPECT_EQ(plat::SoundActivity(sound), plat::kSoundPlaying);
  ASSERT_TRUE(plat::PauseSound(sound));
  EXPECT_EQ(plat::SoundActivity(sound), plat::kSoundPaused);  // still active
  ASSERT_TRUE(plat::PlaySound(sound, false));                 // resumes
  EXPECT_EQ(plat::SoundActivity(sound), plat::kSoundPlaying);
  ASSERT_TRUE(plat::PlaySound(sound, true));  // from the start
  EXPECT_EQ(plat::SoundActivity(sound), plat::kSoundPlaying);
  ASSERT_TRUE(plat::StopSound(sound));
  EXPECT_EQ(plat::SoundActivity(sound), plat::kSoundStopped);
  plat::FreeSound(sound);
  EXPECT_EQ(plat::SoundActivity(sound), plat::kSoundStopped);
  EXPECT_FALSE(plat::PlaySound(sound, false));
}

TEST_F(AudioTest, ShortSoundsEndOnTheirOwnAndPlayAgain) {
  const auto wav = Wav(20);
  const plat::SoundHandle sound = plat::CreateSound(wav.data(), wav.size());
  ASSERT_NE(sound, 0u);
  // The second round shows that a sound which ran out by itself can be started again through the
  // same handle, without StopSound.
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(plat::PlaySound(sound, false)) << round;
    EXPECT_TRUE(WaitStopped(sound)) << round;
  }
  plat::FreeSound(sound);
}

TEST_F(AudioTest, DataThatIsNoSoundIsRefused) {
  // It opens with the RIFF mark but breaks off after 7 bytes, so the mark alone must not be
  // enough.
  const std::vector<uint8_t> junk{'R', 'I', 'F', 'F', 1, 2, 3};
  EXPECT_EQ(plat::CreateSound(junk.data(), junk.size()), 0u);
  EXPECT_EQ(plat::CreateSound(nullptr, 10), 0u);
  EXPECT_EQ(plat::CreateSound(junk.data(), 0), 0u);
  // Unknown handles are ignored.
  plat::FreeSound(12345);
  EXPECT_FALSE(plat::StopSound(12345));
  EXPECT_FALSE(plat::PauseSound(12345));
  EXPECT_EQ(plat::SoundActivity(0), plat::kSoundStopped);
}

TEST_F(AudioTest, MasterVolumeStaysBetweenZeroAndOne) {
  const struct {
    float set;
    // NaN compares false with both bounds, so an ordinary clamp could let it through; it has to
    // come out as 0.
    float want;
  } cases[] = {{0.5f, 0.5f}, {2.0f, 1.0f}, {-1.0f, 0.0f}, {std::nanf(""), 0.0f}, {1.0f, 1.0f}};
  for (const auto& c : cases) {
    plat::SetMasterVolume(c.set);
    EXPECT_FLOAT_EQ(plat::GetMasterVolume(), c.want) << c.set;
  }
}

// Stands outside the fixture, whose SetUp would skip it when the device fails to open.
TEST(AudioSilentTest, WithoutADeviceSoundsAreSilentNotFailures) {
  const char* old = getenv("SDL_AUDIODRIVER");
  // Copied because setenv may invalidate the pointer getenv returned.
  const std::string saved = old ? old : "";
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  const bool device = plat::AudioOpen();
  // The environment is put back before the first check, so a failing one can't leave the bad
  // driver name to later tests.
  if (old) {
    setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  } else {
    unsetenv("SDL_AUDIODRIVER");
  }
  EXPECT_FALSE(device);
  EXPECT_FALSE(plat::AudioDeviceOpen());
  // Not a sound at all, yet it gets a handle here, while with a device such data is refused.
  const std::vector<uint8_t> any{1, 2, 3};
  const plat::SoundHandle sound = plat::CreateSound(any.data(), any.size());
  EXPECT_NE(sound, 0u);
  EXPECT_TRUE(plat::PlaySound(sound, false));
  EXPECT_EQ(plat::SoundActivity(sound), plat::kSoundStopped);  // ends at once
  plat::FreeSound(sound);
  plat::AudioClose();
  // Closed: nothing is made any more.
  EXPECT_EQ(plat::CreateSound(any.data(), any.size()), 0u);
}

}  // namespace
