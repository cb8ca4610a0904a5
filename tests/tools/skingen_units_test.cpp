// The generator's own pieces on small fixtures: pixel conversion, manifest checks, the pack
// writer's shared records, and the refusal of wrong fonts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>

#include "tests/tools/skin_fixture.h"
#include "tools/skingen/audio/wav.h"
#include "tools/skingen/generator.h"
#include "tests/temp_dir.h"

namespace {

TEST(SkinCanvas, StraightAlphaAndNoColourKeyPixels) {
  skin::Fonts fonts;
  std::string error;
  ASSERT_TRUE(fonts.Open(skintest::TestFonts(), &error)) << error;
  skin::Rng rng(1);
  struct Case {
    skin::Rgba paint;
    // Listed in the byte order of the picture, blue first.
    uint8_t b, g, r, a;
  };
  const Case cases[] = {{{1, 0, 0, 0.5}, 0, 0, 255, 128},  // premultiplied red comes back full red
                        {{1, 0, 1, 1}, 254, 0, 255, 255},  // the colour key is nudged off
                        {{1, 0, 1, 0.5}, 254, 0, 255, 128},  // also when translucent
                        {{0.2, 0.4, 0.6, 0}, 0, 0, 0, 0},    // nothing drawn
                        {{0, 1, 0, 1}, 0, 255, 0, 255}};
  for (const Case& c : cases) {
    // Only frame 1 is painted, so colour leaking into frame 0 would show. The last argument of the
    // case list matters here too: a frame of one pixel has no neighbour to borrow a colour from,
    // so an undrawn pixel stays all zero.
    const skin::Picture p = skin::RenderPicture(1, 1, 2, fonts, rng, [&](skin::Frame& f) {
      if (f.index == 1) {
        skin::SetSource(f.cr, c.paint);
        cairo_paint(f.cr);
      }
    });
    // Two frames of one pixel at four bytes each.
    ASSERT_EQ(p.bgra.size(), 8u);
    EXPECT_EQ(p.bgra[3], 0);  // frame 0 untouched
    const uint8_t* px = p.Pixel(1, 0, 0);
    EXPECT_EQ(px[0], c.b);
    EXPECT_EQ(px[1], c.g);
    EXPECT_EQ(px[2], c.r);
    EXPECT_EQ(px[3], c.a);
  }
}

// Alpha alone decides what is visible, yet the colour bytes under zero alpha are checked here:
// they must be the white of the pixel beside them, not the black of an empty surface.
TEST(SkinCanvas, TransparentEdgesTakeTheColourOfTheirNeighbours) {
  skin::Fonts fonts;
  std::string error;
  ASSERT_TRUE(fonts.Open(skintest::TestFonts(), &error)) << error;
  skin::Rng rng(1);
  // A 3 x 1 fixture: one white pixel in the middle, its neighbours left transparent.
  const skin::Picture p = skin::RenderPicture(3, 1, 1, fonts, rng, [](skin::Frame& f) {
    cairo_rectangle(f.cr, 1, 0, 1, 1);
    skin::SetSource(f.cr, skin::Hex(0xFFFFFF));
    cairo_fill(f.cr);
  });
  // Pixels 0 and 2 lie on either side of the white one, so the colour has to spread both ways.
  for (int x : {0, 2}) {
    const uint8_t* px = p.Pixel(0, x, 0);
    EXPECT_EQ(px[3], 0);
    EXPECT_EQ(px[0], 255);
    EXPECT_EQ(px[2], 255);
  }
}

TEST(SkinCanvas, FontsOfAnotherFamilyOrMissingAreRefused) {
  struct Case {
    skin::FontFiles files;
    const char* word;  // in the message
  };
  skin::FontFiles swapped = skintest::TestFonts();
  // Both files exist and open, so the refusal has to come from the faces found inside them.
  std::swap(swapped.cjk, swapped.sans);
  skin::FontFiles missing = skintest::TestFonts();
  missing.serif = "/nonexistent/DejaVuSerif-Bold.ttf";
  skin::FontFiles plainSans = skintest::TestFonts();
  plainSans.sans = plainSans.condensed;  // condensed where the plain face belongs
  for (const Case& c :
       {Case{swapped, "expected"}, Case{missing, "cannot open"}, Case{plainSans, "expected"}}) {
    // A fresh object for each case, so no face opened by one can help the next.
    skin::Fonts fonts;
    std::string error;
    EXPECT_FALSE(fonts.Open(c.files, &error));
    EXPECT_NE(error.find(c.word), std::string::npos) << error;
  }
}

TEST(SkinGenerator, ManifestChecksCatchBrokenEntries) {
  // Leaves the kind at its default, which the sound entry below has to change.
  auto picture = [](std::string name, int w, int h, int frames) {
    skin::Item it;
    it.name = std::move(name);
    it.w = w;
    it.h = h;
    it.frames = frames;
    return it;
  };
  struct Case {
    std::vector<skin::Item> items;
    // Part of the expected message, or null when the manifest must pass.
    const char* problem;
  };
  skin::Item delays = picture("anim", 4, 4, 3);
  // Two delays for three frames: the counts must agree.
  delays.delays = {100, 100};
  // Zero size and no frames are accepted for a sound, while a picture of width 0 is a bad size.
  skin::Item sound = picture("btnThrow", 0, 0, 0);
  sound.kind = skin::Kind::Sound;  // another kind ending: a different key
  // An empty second argument makes an entry that owns its bytes; otherwise it names the entry
  // whose bytes it uses.
  auto shared = [](std::string name, std::string of) {
    skin::Item it;
    it.name = std::move(name);
    it.kind = skin::Kind::Sound;
    it.sharesWith = std::move(of);
    return it;
  };
  skin::Item bomb = shared("Snd_Bomb", "");
  // Copied before the packs are set, so the two differ in nothing but the pack.
  skin::Item otherPack = bomb;
  otherPack.pack = skin::Pack::Frame;
  bomb.pack = skin::Pack::Common;
  skin::Item alias = shared("Snd_Bomb4", "Snd_Bomb");
  alias.pack = skin::Pack::Common;
  // Points at an entry that itself only borrows bytes. Sharing goes one step deep, to an owner.
  skin::Item aliasOfAlias = shared("Snd_Bomb5", "Snd_Bomb4");
  aliasOfAlias.pack = skin::Pack::Common;
  const Case cases[] = {
      {{picture("btnThrow", 4, 4, 4), picture("btnThrow", 8, 8, 4)}, "name twice"},
      {{picture(std::string(250, 'a'), 4, 4, 1)}, "too long"},
      {{picture("empty", 0, 4, 1)}, "bad size"},
      {{delays}, "delays"},
      {{picture("btnThrow", 4, 4, 4), sound}, nullptr},
      {{bomb, alias}, nullptr},
      {{alias, bomb}, "shares the bytes"},                          // the bytes must come first
      {{otherPack, alias}, "shares the bytes"},                     // and lie in the same pack
      {{bomb, alias, aliasOfAlias}, "shares the bytes"},            // of an entry that owns them
      {{picture("Snd_Bomb", 4, 4, 1), alias}, "shares the bytes"},  // of the same kind
  };
  for (const Case& c : cases) {
    const std::vector<std::string> problems = skin::CheckManifest(c.items);
    if (!c.problem) {
      EXPECT_TRUE(problems.empty());
      continue;
    }
    // Exactly one problem: a single fault must not be reported twice or set off a second check.
    ASSERT_EQ(problems.size(), 1u) << c.problem;
    EXPECT_NE(problems[0].find(c.problem), std::string::npos) << problems[0];
  }
}

TEST(SkinGenerator, PacksKeepManifestOrderAndRefuseAKeyTwice) {
  skin::ResourceMaker maker;
  std::string error;
  ASSERT_TRUE(maker.Start(skintest::TestFonts(), &error)) << error;
  auto sound = [](const char* name) {
    skin::Item it;
    it.name = name;
    it.kind = skin::Kind::Sound;
    // The painter takes its recipe from the text, not from the name, so both entries can use the
    // same one.
    it.painter = skin::Painter::Effect;
    it.text = "SndTouchButton";  // a short recipe keeps the fixture small
    return it;
  };
  // The names differ in case only and must still get separate keys, or the pack would be refused
  // as holding a key twice.
  const skin::Item a = sound("Snd_msg"), b = sound("snd_msg");
  std::vector<uint8_t> pack;
  // The list holds pointers, so the items must live until the call returns.
  ASSERT_TRUE(skin::BuildPack(maker, {&a, &b}, &pack, &error)) << error;
  std::vector<skin::PackRecord> records;
  ASSERT_TRUE(skin::ReadPack(pack, &records));
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].key, skin::KeyOfName("Snd_msg.sound"));
  EXPECT_EQ(records[1].key, skin::KeyOfName("snd_msg.sound"));
  EXPECT_EQ(records[1].type, skin::TypeOfExtension(".wav"));
  // Data lies back to back in the order of the list. Equal recipes are not merged: without
  // sharesWith each entry has bytes of its own.
  EXPECT_EQ(records[1].offset, records[0].offset + records[0].size);
  EXPECT_FALSE(skin::BuildPack(maker, {&a, &a}, &pack, &error));
}

TEST(SkinGenerator, SharedRecordsPointAtTheBytesOfTheirEntry) {
  skin::ResourceMaker maker;
  std::string error;
  ASSERT_TRUE(maker.Start(skintest::TestFonts(), &error)) << error;
  skin::Item bomb;
  bomb.name = "Snd_Bomb";
  bomb.kind = skin::Kind::Sound;
  bomb.painter = skin::Painter::Effect;
  bomb.text = "SndTouchButton";
  // The copy keeps painter and text, so it could be rendered by itself; sharesWith is what makes
  // the pack writer reuse the earlier bytes.
  skin::Item alias = bomb;
  alias.name = "Snd_4King";
  alias.sharesWith = "Snd_Bomb";
  skin::Item after = bomb;
  // Comes after the alias to show where the writer goes on once it has written a record without
  // data.
  after.name = "snd_msg";
  std::vector<uint8_t> pack;
  ASSERT_TRUE(skin::BuildPack(maker, {&bomb, &alias, &after}, &pack, &error)) << error;
  std::vector<skin::PackRecord> records;
  ASSERT_TRUE(skin::ReadPack(pack, &records));
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[1].key, skin::KeyOfName("Snd_4King.sound"));
  EXPECT_EQ(records[1].type, skin::TypeOfExtension(".wav"));
  EXPECT_EQ(records[1].offset, records[0].offset);
  EXPECT_EQ(records[1].size, records[0].size);
  // The bytes are in the pack once: the next entry follows the first directly.
  EXPECT_EQ(records[2].offset, records[0].offset + records[0].size);
  // Each of the three records adds 32 bytes, the alias included, but only two sizes are added.
  EXPECT_EQ(pack.size(), 176u + 3 * 32u + records[0].size + records[2].size);
  // A record sharing bytes nobody wrote before it is refused.
  EXPECT_FALSE(skin::BuildPack(maker, {&alias, &bomb}, &pack, &error));
}

TEST(SkinSound, FinishingBringsQuietLoudAndSpikySoundsToOneLoudness) {
  struct Case {
    const char* name;
    // Gives the sample at an index, with full scale at 1.0.
    std::function<double(size_t)> sample;
  };
  // The sine has an RMS of about 0.007 and must be raised; the square has an RMS and peak of 1.0
  // and must be lowered.
  const Case cases[] = {
      {"quiet sine", [](size_t i) { return 0.01 * std::sin(i * 0.05); }},
      {"full-scale square", [](size_t i) { return (i / 50) % 2 ? 1.0 : -1.0; }},
      // A knock dying away within a second: more crest (21 dB) than any sound of the skin, so
      // the limiter must hold its peak below full scale.
      {"knock", [](size_t i) { return 0.9 * std::exp(-(i / 600.0)) * std::sin(i * 0.4); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One second at 22050 samples a second, the rate of the skin's waves.
    std::vector<double> s(22050);
    for (size_t i = 0; i < s.size(); ++i) s[i] = c.sample(i);
    skin::FinishSound(s);
    // Compared in decibels, so the tolerance is the same ratio for each case: 0.2 dB is about 2
    // percent.
    EXPECT_NEAR(20 * std::log10(skin::Rms(s)), 20 * std::log10(skin::kLoudnessRms), 0.2);
    double peak = 0;
    for (double v : s) peak = std::max(peak, std::fabs(v));
    EXPECT_LT(peak, 0.95);
    EXPECT_EQ(s.back(), 0.0);  // faded out
  }
  // Silence has an RMS of 0, so no gain can bring it to the common level. It must come back
  // unchanged, in length as well, and not as NaN from a division by zero.
  std::vector<double> silence(100, 0.0);
  skin::FinishSound(silence);
  EXPECT_EQ(silence, std::vector<double>(100, 0.0));
}

TEST(SkinGenerator, RunFailsCleanlyOnBadFontsAndUnknownPacks) {
  namespace fs = std::filesystem;
  // Both output folders lie under this scratch folder, so a run that did write something would not
  // touch the real skin.
  const qdzvtest::TempDir scratch("skingen_units");
  const fs::path temp = scratch.path();
  skin::Options o;
  o.out = (temp / "bin").string();
  o.platform = (temp / "platform").string();
  o.fonts = skintest::TestFonts();
  // Only one font path is wrong, and the message must name that file.
  o.fonts.cjk = "/nonexistent/wqy-zenhei.ttc";
  std::string error;
  EXPECT_NE(skin::Generate(o, &error), 0);
  EXPECT_NE(error.find("wqy-zenhei"), std::string::npos) << error;
  // Good fonts again, so the unknown pack name is the only thing left to fail on.
  o.fonts = skintest::TestFonts();
  o.only = "nosuchpack";
  EXPECT_NE(skin::Generate(o, &error), 0);
  EXPECT_NE(error.find("nosuchpack"), std::string::npos) << error;
  // The refusal must leave no pack file of that name behind.
  EXPECT_FALSE(fs::exists(temp / "bin/skins/nosuchpack.qjr"));
}

}  // namespace
