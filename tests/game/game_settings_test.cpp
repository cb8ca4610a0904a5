/*
 * Checks how the six game settings are read from and written to the ini file, and how a lack of
 * silver is turned into a charge tier. The settings tests put exact text into a temporary folder,
 * load or save through the real functions and compare the resulting text or flags. The tier tests
 * first fix the limits with plain numbers, then run the same lookup on an application with a
 * seated player, a room minimum and a table of deposit sections.
 */
#include "game/landlord/game_settings.h"

#include <gtest/gtest.h>

#include <string>

#include "game/landlord/charge_tier.h"
#include "framework/game_connect.h"
#include "game/landlord/landlord_game_info.h"
#include "platform/ini.h"
#include "tests/framework/test_app.h"
#include "tests/temp_dir.h"

namespace {

class GameSetTest : public ::testing::Test {
 protected:
  std::string Ini() const { return dir.program() + "qdzv.ini"; }
  std::string Text() const { return dir.Get("qdzv.ini"); }
  // Each test gets its own folder, so an ini file saved by one is not seen by another.
  qdzvtest::TempDir dir{"gameset"};
};

TEST_F(GameSetTest, MissingSectionReadsZerosAndSavingWritesTheSixKeys) {
  dir.Put("qdzv.ini", "[Server]\nKeyTable=keys.bin\n");
  GameSetFlags flags = LoadGameSet(Ini());
  for (int32_t v : {flags.soundEffect, flags.music, flags.rejectKanPaiAsk, flags.rejectPassSound,
                    flags.likeReMaind, flags.unLikeTip})
    EXPECT_EQ(v, 0);
  ASSERT_TRUE(SaveGameSet(flags, Ini()));
  // The whole text is compared: the section is appended after the existing content, with its keys
  // in this fixed order.
  EXPECT_EQ(Text(),
            "[Server]\nKeyTable=keys.bin\n[GAMESET]\nSoundEffect=0\nMusic=0\nRejectKanPaiAsk=0\n"
            "RejectPassSound=0\nLikeReMaind=0\nUnLikeTip=0\n");

  // No file at all reads the same.
  GameSetFlags none = LoadGameSet(dir.program() + "absent.ini");
  EXPECT_EQ(none.music, 0);
}

// Section and key names match in any letter case. Values are reduced to 0 or 1: "01", " 2" and
// "-1" load as 1, while "x" and an empty value load as 0.
TEST_F(GameSetTest, ValuesReadLikeAtoiAndAnyNonZeroIsOn) {
  dir.Put("qdzv.ini",
          "; the user's file\n[gameset]\nsoundeffect=1\nMusic=01\nRejectKanPaiAsk=x\n"
          "RejectPassSound= 2\nLikeReMaind=-1\nUnLikeTip=\n[Other]\nMusic=1\n");
  GameSetFlags flags = LoadGameSet(Ini());
  EXPECT_EQ(flags.soundEffect, 1);
  EXPECT_EQ(flags.music, 1);
  EXPECT_EQ(flags.rejectKanPaiAsk, 0);
  EXPECT_EQ(flags.rejectPassSound, 1);
  EXPECT_EQ(flags.likeReMaind, 1);
  EXPECT_EQ(flags.unLikeTip, 0);
}

TEST_F(GameSetTest, SavingChangesOnlyTheSixLines) {
  dir.Put("qdzv.ini",
          "; kept\n[Test]\nIsMatch=0\n[GAMESET]\nMusic=0\nOwnKey=abc\nUnLikeTip=1\n[Server]\nX=1\n");
  GameSetFlags flags;
  flags.music = 1;
  flags.rejectPassSound = 1;
  ASSERT_TRUE(SaveGameSet(flags, Ini()));
  const std::string text = Text();
  // Keys already present are rewritten on their own lines, so the foreign OwnKey keeps its place
  // between Music and UnLikeTip.
  EXPECT_NE(text.find("; kept\n[Test]\nIsMatch=0\n[GAMESET]\nMusic=1\nOwnKey=abc\nUnLikeTip=0\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("[Server]\nX=1\n"), std::string::npos) << text;
  GameSetFlags back = LoadGameSet(Ini());
  EXPECT_EQ(back.music, 1);
  EXPECT_EQ(back.rejectPassSound, 1);
  EXPECT_EQ(back.unLikeTip, 0);
  EXPECT_EQ(back.soundEffect, 0);
  EXPECT_EQ(plat::GetIniString("GAMESET", "OwnKey", "", Ini()), "abc");
}

TEST(ChargeTier, ShortfallsPickTheirTier) {
  struct Case {
    int64_t lack;
    int tier;
  };
  // Upper limits are inclusive: a lack of 6000 is still tier 1 and 6001 is tier 5. Zero or
  // negative lacks stay in the lowest tier, and 1 << 40 shows that the difference is not cut to 32
  // bits.
  for (const Case& c : {Case{-5000, 1}, Case{0, 1}, Case{6000, 1}, Case{6001, 5}, Case{37500, 5},
                        Case{37501, 10}, Case{100000, 10}, Case{100001, 20}, Case{220001, 50},
                        Case{555000, 50}, Case{555001, 100}, Case{int64_t{1} << 40, 100}})
    EXPECT_EQ(ChargeTierForShortfall(1000, 1000 + c.lack), c.tier) << c.lack;
}

TEST(ChargeTier, RequiredSilverFollowsTheSections) {
  fwtest::ScratchFolders folders;
  fwtest::TestApp app;
  app.CommandLine().userId = 42;
  app.Seat(42, 0, "自己").SetSilver(1000);
  app.Room().SetMinSilver(8000);
  CLandlordGameInfo info;
  // Sections off: the room's minimum (a shortfall of 7000).
  EXPECT_EQ(ChargeRequiredSilver(info, 8000, -1), 8000);
  EXPECT_EQ(GetChargeTier(app, info, -1), 5);

  // A 28-byte head is followed by 36-byte rows, one per section, each with its minimum at byte 4.
  std::vector<uint8_t> body(28 + 2 * 36, 0);
  PutWord(body, 0, 2);              // current section
  PutWord(body, 8, 2);              // two sections
  PutWord(body, 28 + 4, 50000);     // section 1 minimum
  PutWord(body, 28 + 36 + 4, 400000);  // section 2 minimum
  info.SetDepositSections(body.data(), body.size(), 8000);
  EXPECT_EQ(ChargeRequiredSilver(info, 8000, -1), 400000);  // the store's current section
  // The player carries 1000, so 400000 leaves a lack of 399000 and tier 50. Section 1 lacks 49000
  // for tier 10, and section 0 falls back to the room's 8000, lacking 7000 for tier 5.
  EXPECT_EQ(GetChargeTier(app, info, -1), 50);
  EXPECT_EQ(GetChargeTier(app, info, 1), 10);
  EXPECT_EQ(GetChargeTier(app, info, 0), 5);
  // An index beyond the two sections requires nothing, instead of reading past the table.
  EXPECT_EQ(ChargeRequiredSilver(info, 8000, 9), 0);
}

}  // namespace
