// The generated skin as the client will read it: packs, keys, the sizes and frame counts the
// client's layouts depend on, nine-slice holes, pixel rules, the face index and determinism.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include "engine/core/res_key.h"
#include "engine/graphics/image.h"
#include "engine/objects/dialog_base.h"
#include "engine/resources/pack.h"
#include "engine/resources/resource_module.h"
#include "platform/text.h"
#include "tests/tools/skin_fixture.h"
#include "tools/skingen/engine_io.h"
#include "tools/skingen/generator.h"
#include "tools/skingen/out/files.h"
#include "tools/skingen/paint/painters.h"
#include "tests/temp_dir.h"

namespace {

using skintest::Packs;

size_t ManifestCount(skin::Pack pack) {
  size_t n = 0;
  for (const skin::Item& it : skin::Manifest()) n += it.pack == pack;
  return n;
}

TEST(SkinPacks, EveryPackReadsBackWhole) {
  const std::set<uint32_t> types = {skin::TypeOfExtension(".pps"), skin::TypeOfExtension(".wav"),
                                    skin::TypeOfExtension(".mid"), skin::TypeOfExtension(".txt")};
  ASSERT_EQ(Packs().size(), 9u);
  for (int p = 0; p < skin::kPackCount; ++p) {
    const skintest::LoadedPack& lp = Packs()[p];
    SCOPED_TRACE(lp.file);
    ASSERT_TRUE(lp.ok);
    const size_t expected = ManifestCount(static_cast<skin::Pack>(p));
    EXPECT_GT(expected, 0u);
    EXPECT_EQ(lp.entryCount, expected);
    EXPECT_EQ(lp.indexCount, expected);
    ASSERT_EQ(lp.records.size(), expected);
    for (const skin::PackRecord& r : lp.records) {
      EXPECT_TRUE(types.count(r.type)) << r.type;
      EXPECT_GE(r.offset, 176u + 32u * lp.indexCount);
      EXPECT_LE(static_cast<size_t>(r.offset) + r.size, lp.bytes.size());
      EXPECT_GT(r.size, 0u);
    }
    // The client opens packs by their GBK names; the last entry must come back whole.
    engine::PackFileReader reader(plat::Utf8ToGbk(lp.file).c_str());
    ASSERT_TRUE(reader.IsOpen()) << reader.Error();
    ASSERT_EQ(reader.EntryCount(), expected);
    const skin::PackRecord& last = lp.records.back();
    std::vector<uint8_t> buffer(last.size);
    ASSERT_TRUE(reader.ReadEntry(reader.EntryCount() - 1, buffer.data(), last.size));
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), lp.bytes.begin() + last.offset));
  }
}

TEST(SkinPacks, NoKeyTwiceAndClientNamesFound) {
  std::map<skin::NameKey, int> seen;
  for (size_t p = 0; p < Packs().size(); ++p)
    for (const skin::PackRecord& r : Packs()[p].records)
      EXPECT_TRUE(seen.emplace(r.key, static_cast<int>(p)).second)
          << "a key in packs " << seen[r.key] << " and " << p;
  // The client hashes its GBK literals: 3 characters of 2 bytes, "71x96" and ".imge".
  const char* name = "牌正面71x96.imge";
  ASSERT_EQ(std::strlen(name), 16u);
  const engine::ResKey key = engine::MakeResKey(name);
  EXPECT_TRUE(seen.count({key.rs, key.js, key.h31}));
  // The same title hashed from UTF-8 bytes must not be what the pack holds.
  const std::string utf8 = plat::GbkToUtf8(name);
  const engine::ResKey wrong = engine::MakeResKey(utf8.c_str());
  EXPECT_FALSE(seen.count({wrong.rs, wrong.js, wrong.h31}));
  // Titles are case-sensitive: both message sounds exist as two resources.
  EXPECT_TRUE(skintest::Find("Snd_msg.sound", nullptr));
  EXPECT_TRUE(skintest::Find("snd_msg.sound", nullptr));
}

// What the client's layouts and frame rules fix (0: not fixed).
struct Contract {
  const char* name;
  int w, h;
  int frames;     // exact frame count
  int minFrames;  // at least
};

const Contract kContracts[] = {
    {"牌正面50x68", 50, 68, 54, 0},
    {"牌正面71x96", 71, 96, 54, 0},
    {"牌正面82x110", 82, 110, 54, 0},
    {"牌正面98x132", 98, 132, 54, 0},
    {"牌背面50x68", 50, 68, 1, 0},
    {"牌背面71x96", 71, 96, 1, 0},
    {"牌背面82x110", 82, 110, 1, 0},
    {"牌背面98x132", 98, 132, 1, 0},
    {"Frame_Top", 0, 25, 1, 0},
    {"Frame_Left", 4, 0, 1, 0},
    {"Frame_Right", 4, 0, 1, 0},
    {"Frame_Bottom", 0, 4, 1, 0},
    {"PlayerBoardSmall", 0, 40, 3, 0},
    {"bit_cardrank", 0, 0, 15, 0},
    {"bit_cardmaster_small", 0, 0, 54, 0},
    {"digiti_Clock", 0, 0, 10, 0},
    {"放大版_时钟数字", 0, 0, 10, 0},
    {"digit_Pen", 0, 0, 12, 0},
    {"digit_Pen2", 0, 0, 10, 0},
    {"ScoreDigit", 0, 0, 10, 0},
    {"digit_basescore", 0, 0, 10, 0},
    {"放大版_基础分数", 0, 0, 10, 0},
    {"放大版_数字_牌数", 0, 0, 10, 0},
    {"deposit_section_number", 0, 0, 10, 0},
    {"digit_MatchRank", 0, 0, 10, 0},
    {"digit_waitmatchstart", 0, 0, 10, 0},
    {"word_waitmatchstart", 0, 0, 18, 0},
    {"word_washturn", 0, 0, 6, 0},
    {"word_resttable", 0, 0, 11, 0},
    {"箭头右", 0, 0, 2, 0},
    {"箭头左", 0, 0, 2, 0},
    {"复选框", 0, 0, 2, 0},
    {"ScrollBar_VertBtn", 0, 0, 3, 0},
    {"ScrollBar_HorzBtn", 0, 0, 3, 0},
    {"bit_SystemBar", 0, 0, 3, 0},
    {"UserListBlock", 0, 0, 3, 0},
    {"MatchListBlock", 270, 24, 5, 0},
    {"农民", 0, 0, 0, 2},
    {"地主", 0, 0, 0, 1},
    {"系统信息框模板", 0, 0, 2, 0},
    {"系统通知框模板", 0, 0, 2, 0},
    {"Rep_Rrogressbar", 0, 0, 2, 0},
    {"Rep_bitThumb", 10, 14, 1, 0},
    {"btnThrow", 0, 0, 4, 0},
    {"叫庄1分", 0, 0, 4, 0},
    {"按钮_叫地主", 0, 0, 4, 0},
    {"放大版_开始按钮", 0, 0, 4, 0},
    {"系统信息框_确定", 0, 0, 4, 0},
    {"btnFrameClose", 0, 0, 4, 0},
    {"SystemUserListBar", 0, 0, 1, 0},
    {"btn_StartGame", 0, 0, 4, 0},
    {"btn_SortSmall", 0, 0, 4, 0},
    {"digit_restcard", 0, 0, 10, 0},
    {"word_zhang", 0, 0, 1, 0},
    {"Player_MatchScore", 0, 0, 0, 2},
    {"表情索引", -1, -1, 0, 0},  // a text, checked separately
};

TEST(SkinContract, SizesAndFramesTheClientRelyOn) {
  for (const Contract& c : kContracts) {
    if (c.w < 0) continue;
    SCOPED_TRACE(plat::GbkToUtf8(c.name));
    skin::Picture p;
    ASSERT_TRUE(skintest::Picture(c.name, &p));
    if (c.w) {
      EXPECT_EQ(p.width, c.w);
    }
    if (c.h) {
      EXPECT_EQ(p.height, c.h);
    }
    if (c.frames) {
      EXPECT_EQ(p.frames, c.frames);
    }
    if (c.minFrames) {
      EXPECT_GE(p.frames, c.minFrames);
    }
  }
  // Glyph strips take one frame per character, one-byte characters included.
  EXPECT_EQ(skin::GlyphAt("比赛倒计时:天时分秒小报名费银两通宝", 5), ":");
  EXPECT_EQ(skin::GlyphAt("还有桌游戏中前名晋级，", 10), "，");
}

TEST(SkinContract, EveryPictureDecodesAndAnimationsCarryDelays) {
  for (const skin::Item& it : skin::Manifest()) {
    if (it.kind != skin::Kind::Picture) continue;
    SCOPED_TRACE(plat::GbkToUtf8(it.name));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(skintest::Find(it.name + ".imge", &bytes));
    skin::Picture p;
    ASSERT_TRUE(skin::DecodePps(bytes, &p));
    EXPECT_EQ(p.width, it.w);
    EXPECT_EQ(p.height, it.h);
    EXPECT_EQ(p.frames, it.frames);
    const uint32_t flags = bytes[4] | bytes[5] << 8;
    EXPECT_TRUE(flags & 0x08);
    if (!it.delays.empty()) {
      EXPECT_TRUE(flags & 0x10);
      ASSERT_EQ(p.delays.size(), static_cast<size_t>(p.frames));
      for (uint32_t d : p.delays) EXPECT_GT(d, 0u);
    }
  }
}

// The hole the dialog widget finds in frame 0 of a template, with the engine's own search.
engine::Rect FindHole(const skin::Picture& p) {
  engine::ImageData image;
  skin::ToEngineImage(p, &image);
  engine::ImageRef ref;
  ref.image = &image;
  ref.width = p.width;
  ref.height = p.height;
  return engine::FindNineSlices(ref)[engine::kSliceCentre];
}

TEST(SkinPixels, NineSliceTemplatesHaveTheirDesignedHoles) {
  struct Case {
    const char* name;
    int left, top, right, bottom;  // border widths
  };
  for (const Case& c : {Case{"系统信息框模板", 8, 28, 8, 8}, Case{"系统通知框模板", 8, 8, 8, 8}}) {
    SCOPED_TRACE(plat::GbkToUtf8(c.name));
    skin::Picture p;
    ASSERT_TRUE(skintest::Picture(c.name, &p));
    const engine::Rect hole = FindHole(p);
    ASSERT_GT(hole.right, hole.left);
    ASSERT_GT(hole.bottom, hole.top);
    EXPECT_EQ(hole.left, c.left);
    EXPECT_EQ(hole.top, c.top);
    EXPECT_EQ(p.width - hole.right, c.right);
    EXPECT_EQ(p.height - hole.bottom, c.bottom);
    // Every pixel inside the hole is transparent, so the hole is exactly a rectangle.
    for (int y = hole.top; y < hole.bottom; ++y)
      for (int x = hole.left; x < hole.right; ++x) ASSERT_EQ(p.Pixel(0, x, y)[3], 0);
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) ASSERT_EQ(p.Pixel(1, x, y)[3], 255);
  }
}

bool FramesEqual(const skin::Picture& p, int a, int b) {
  return std::memcmp(p.Frame(a), p.Frame(b), p.FrameBytes()) == 0;
}

TEST(SkinPixels, RulesOverEveryPicture) {
  for (const skin::Item& it : skin::Manifest()) {
    if (it.kind != skin::Kind::Picture) continue;
    SCOPED_TRACE(plat::GbkToUtf8(it.name));
    skin::Picture p;
    ASSERT_TRUE(skintest::Picture(it.name, &p));
    // The engine turns (255, 0, 255) transparent after drawing text canvases.
    for (size_t i = 0; i < p.bgra.size(); i += 4)
      ASSERT_FALSE(p.bgra[i] == 255 && p.bgra[i + 1] == 0 && p.bgra[i + 2] == 255) << i / 4;
    if (it.opaque) {
      for (size_t i = 3; i < p.bgra.size(); i += 4) ASSERT_EQ(p.bgra[i], 255);
    }
    if (it.painter == skin::Painter::EffectText) {
      // A board that keeps a bid text shows frame 0: the whole text, fully opaque, not a faded
      // frame.
      int solid0 = 0, solidLast = 0;
      for (size_t i = 3; i < p.FrameBytes(); i += 4) {
        solid0 += p.Frame(0)[i] == 255;
        solidLast += p.Frame(p.frames - 1)[i] == 255;
      }
      EXPECT_GT(solid0, 200);
      EXPECT_EQ(solidLast, 0);
    }
    if (it.painter == skin::Painter::Label ||
        (it.painter == skin::Painter::Digits && it.frames == 1)) {
      // A word keeps its ink, outline and shadow inside its box: the outer columns are clear.
      for (int y = 0; y < p.height; ++y)
        for (int x : {0, p.width - 1}) ASSERT_EQ(p.Pixel(0, x, y)[3], 0) << x << "," << y;
    }
    if (it.painter == skin::Painter::Panel) {
      // Panels are rounded: nothing is drawn in their corner pixels.
      for (int x : {0, p.width - 1})
        for (int y : {0, p.height - 1}) EXPECT_EQ(p.Pixel(0, x, y)[3], 0) << x << "," << y;
    }
    const bool button =
        it.painter == skin::Painter::Button || it.painter == skin::Painter::IconButton;
    if (button) {
      // Pixel-hit buttons take the pointer only where alpha is not 0.
      for (int f = 0; f < p.frames; ++f)
        for (int x : {p.width / 4, p.width / 2, 3 * p.width / 4})
          EXPECT_GT(p.Pixel(f, x, p.height / 2)[3], 0) << "frame " << f << " x " << x;
      for (int a = 0; a < p.frames; ++a)
        for (int b = a + 1; b < p.frames; ++b) EXPECT_FALSE(FramesEqual(p, a, b)) << a << "/" << b;
    }
  }
}

TEST(SkinPixels, ThreeSlicePicturesAreUniformInTheirMiddle) {
  struct Case {
    const char* name;
    bool horizontal;  // stretched along x
  };
  const Case cases[] = {
      {"SystemInputBar", true},      {"InputBoxBkg", true},        {"SystemChatBox1", true},
      {"SystemChatBox2", true},      {"ScrollBar_HorzBack", true}, {"ScrollBar_HorzBtn", true},
      {"ScrollBar_VertBack", false}, {"ScrollBar_VertBtn", false}, {"bit_SystemBar", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    skin::Picture p;
    ASSERT_TRUE(skintest::Picture(c.name, &p));
    for (int f = 0; f < p.frames; ++f) {
      if (c.horizontal) {
        const int mid = p.width / 2;
        for (int x : {mid - 1, mid + 1})
          for (int y = 0; y < p.height; ++y)
            ASSERT_EQ(std::memcmp(p.Pixel(f, x, y), p.Pixel(f, mid, y), 4), 0) << x << "," << y;
      } else {
        const int mid = p.height / 2;
        for (int y : {mid - 1, mid + 1})
          ASSERT_EQ(std::memcmp(p.Pixel(f, 0, y), p.Pixel(f, 0, mid), p.width * 4), 0) << y;
      }
    }
  }
  // The stretched middle piece of the side-bar panel is uniform along y as well.
  skin::Picture bar;
  ASSERT_TRUE(skintest::Picture("bit_SystemBar", &bar));
  for (int y = 1; y < bar.height; ++y)
    ASSERT_EQ(std::memcmp(bar.Pixel(1, 0, y), bar.Pixel(1, 0, 0), bar.width * 4), 0);
}

TEST(SkinPixels, CardFacesAreDistinctAndIndexedInTheCorner) {
  for (const char* name :
       {"牌正面50x68", "牌正面71x96", "牌正面82x110", "牌正面98x132", "bit_cardmaster_small"}) {
    SCOPED_TRACE(plat::GbkToUtf8(name));
    skin::Picture p;
    ASSERT_TRUE(skintest::Picture(name, &p));
    ASSERT_EQ(p.frames, 54);
    for (int a = 0; a < 54; ++a)
      for (int b = a + 1; b < 54; ++b) ASSERT_FALSE(FramesEqual(p, a, b)) << a << "/" << b;
  }
  // The card counter shows only the top-left 12 x 28 of the small faces: it must hold ink (dark
  // or red pixels, not the white body).
  skin::Picture p;
  ASSERT_TRUE(skintest::Picture("牌正面50x68", &p));
  for (int f = 0; f < 54; ++f) {
    int ink = 0;
    for (int y = 0; y < 28; ++y)
      for (int x = 0; x < 12; ++x) {
        const uint8_t* px = p.Pixel(f, x, y);
        ink += px[3] > 128 && (px[1] < 120);  // green low: black or red ink
      }
    EXPECT_GE(ink, 12) << "frame " << f;
  }
}

TEST(SkinPixels, TheTurnedCornerIndexOfTheSmallFacesIsLeftClear) {
  // The counter's 12 x 28 corner is drawn again turned at the bottom right; nothing else (the
  // jokers' word, a pip) may run into it, so the two agree pixel for pixel up to the body's
  // faint top-to-bottom shading.
  skin::Picture p;
  ASSERT_TRUE(skintest::Picture("牌正面50x68", &p));
  for (int f = 0; f < p.frames; ++f) {
    int worst = 0;
    for (int y = 0; y < 28; ++y)
      for (int x = 0; x < 12; ++x) {
        const uint8_t* a = p.Pixel(f, x, y);
        const uint8_t* b = p.Pixel(f, p.width - 1 - x, p.height - 1 - y);
        for (int c = 0; c < 4; ++c) worst = std::max(worst, std::abs(a[c] - b[c]));
      }
    EXPECT_LE(worst, 24) << "frame " << f;
  }
}

// Reads a 24-bit bottom-up BMP as the generator writes it: pixels as 0xRRGGBB, row by row
// from the top.
bool ReadBmp24(const std::vector<uint8_t>& f, int* w, int* h, std::vector<uint32_t>* rgb) {
  auto le = [&](size_t at) {
    return static_cast<uint32_t>(f[at] | f[at + 1] << 8 | f[at + 2] << 16 | f[at + 3] << 24);
  };
  if (f.size() < 54 || f[0] != 'B' || f[1] != 'M' || (f[28] | f[29] << 8) != 24) return false;
  *w = static_cast<int>(le(18));
  *h = static_cast<int>(le(22));
  const size_t stride = (static_cast<size_t>(*w) * 3 + 3) & ~size_t{3};
  if (*w <= 0 || *h <= 0 || le(10) + stride * *h > f.size()) return false;
  rgb->clear();
  for (int y = 0; y < *h; ++y) {
    const uint8_t* row = &f[le(10) + stride * (*h - 1 - y)];
    for (int x = 0; x < *w; ++x)
      rgb->push_back(row[3 * x + 2] << 16 | row[3 * x + 1] << 8 | row[3 * x]);
  }
  return true;
}

TEST(SkinLooseFiles, FramesKeyTheirRoundedCornersOut) {
  // The dialogs stretch these frames over their whole window: the rounded corners hold the
  // colour key, and nothing but the corners does.
  for (const char* file : {"commdlg.bmp", "reswebcharge/charge_frame.bmp"}) {
    SCOPED_TRACE(file);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(skin::ReadWhole(std::string(QDZV_SKIN_OUT) + "/skins/" + file, &bytes));
    int w = 0, h = 0;
    std::vector<uint32_t> rgb;
    ASSERT_TRUE(ReadBmp24(bytes, &w, &h, &rgb));
    for (int x : {0, w - 1})
      for (int y : {0, h - 1}) EXPECT_EQ(rgb[y * w + x], skin::kColourKey) << x << "," << y;
    const int corner = 8;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const bool inCorner = (x < corner || x >= w - corner) && (y < corner || y >= h - corner);
        if (!inCorner) {
          ASSERT_NE(rgb[y * w + x], skin::kColourKey) << x << "," << y;
        }
      }
  }
}

TEST(SkinText, FaceIndexNamesBothPicturesOfEveryFace) {
  std::vector<uint8_t> bytes;
  const skin::PackRecord* rec = nullptr;
  ASSERT_TRUE(skintest::Find("表情索引.text", &bytes, &rec));
  EXPECT_EQ(rec->type, skin::TypeOfExtension(".txt"));
  const std::string text(bytes.begin(), bytes.end());
  std::string utf8;
  EXPECT_TRUE(plat::GbkToUtf8(text, utf8));
  std::set<std::string> names;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('|', start);
    if (end == std::string::npos) end = text.size();
    const std::string entry = text.substr(start, end - start);
    const size_t eq = entry.find('=');
    ASSERT_NE(eq, std::string::npos) << entry;
    const std::string name = entry.substr(0, eq);
    EXPECT_EQ(name.size(), 4u);
    EXPECT_GT(std::atoi(entry.c_str() + eq + 1), 0);
    int pack = -1;
    EXPECT_TRUE(skintest::Find("qjf" + name + ".imge", nullptr, nullptr, &pack));
    EXPECT_EQ(pack, static_cast<int>(skin::Pack::Face));
    skin::Picture small;
    ASSERT_TRUE(skintest::Picture("qjfs" + name, &small));
    EXPECT_EQ(small.width, 32);
    EXPECT_EQ(small.height, 32);
    names.insert(name);
    start = end + 1;
  }
  for (const char* boxFace : {"大哭", "打牌", "疑问", "胜利", "抱歉", "没钱", "财神", "加油"})
    EXPECT_TRUE(names.count(boxFace)) << plat::GbkToUtf8(boxFace);
}

TEST(SkinGenerator, ManifestIsConsistent) {
  EXPECT_EQ(skin::CheckManifest(skin::Manifest()), std::vector<std::string>{});
}

// Compares two folder trees file by file.
void ExpectSameTree(const std::string& a, const std::string& b) {
  namespace fs = std::filesystem;
  std::set<std::string> files;
  for (const std::string& root : {a, b})
    for (const auto& e : fs::recursive_directory_iterator(root))
      if (e.is_regular_file()) files.insert(fs::relative(e.path(), root).string());
  EXPECT_GE(files.size(), 10u);
  for (const std::string& f : files) {
    std::vector<uint8_t> x, y;
    EXPECT_TRUE(skin::ReadWhole(a + "/" + f, &x)) << f;
    EXPECT_TRUE(skin::ReadWhole(b + "/" + f, &y)) << f;
    EXPECT_TRUE(x == y) << f;
  }
}

// Starts the generator writing into <dir>/bin and <dir>/platform, with the given variables
// replacing or removing (empty value) those of this process; its pid, or -1.
pid_t StartGenerator(const std::string& dir, const std::map<std::string, std::string>& env) {
  std::vector<std::string> args = {QDZV_SKINGEN,      "--out",       dir + "/bin",   "--platform",
                                   dir + "/platform", "--font-cjk",  QDZV_FONT_CJK,  "--font-cond",
                                   QDZV_FONT_COND,    "--font-sans", QDZV_FONT_SANS, "--font-serif",
                                   QDZV_FONT_SERIF};
  std::vector<std::string> vars;
  for (char** e = environ; *e; ++e) {
    const std::string var = *e;
    if (!env.count(var.substr(0, var.find('=')))) vars.push_back(var);
  }
  for (const auto& [name, value] : env)
    if (!value.empty()) vars.push_back(name + "=" + value);
  std::vector<char*> argv, envp;
  for (std::string& a : args) argv.push_back(a.data());
  for (std::string& v : vars) envp.push_back(v.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  pid_t pid = -1;
  return posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) == 0 ? pid : -1;
}

int ExitCode(pid_t pid) {
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Both the skin and the platform's avatars of a run equal those the build made.
void ExpectTheBuildsSkin(const std::string& dir) {
  ExpectSameTree(std::string(QDZV_SKIN_OUT) + "/skins", dir + "/bin/skins");
  ExpectSameTree(std::string(QDZV_SKIN_PLATFORM) + "/Share/Image/Character",
                 dir + "/platform/Share/Image/Character");
}

TEST(SkinGenerator, SecondRunGivesTheSameBytes) {
  const qdzvtest::TempDir scratch("skingen_test");
  const std::string dir = scratch.path();
  ASSERT_EQ(ExitCode(StartGenerator(dir, {})), 0);
  ExpectTheBuildsSkin(dir);
}

// A fresh machine's first run: an empty home and empty XDG folders, so no cache of any library
// and no runtime folder of the sound server's client (which the synthesiser opens, and which on
// a first run draws a random folder name from the process-wide rand()). Two such runs at once,
// each in its own home, must both write what the build wrote.
TEST(SkinGenerator, RunsInFreshHomesGiveTheSameBytes) {
  namespace fs = std::filesystem;
  const qdzvtest::TempDir scratch("skingen_fresh");
  const std::string root = scratch.path();
  std::vector<pid_t> pids;
  for (const char* run : {"a", "b"}) {
    const std::string dir = root + "/" + run, home = dir + "/home";
    for (const char* sub : {"", "/.cache", "/.config", "/.local/share", "/.local/state"})
      fs::create_directories(home + sub);
    pids.push_back(StartGenerator(dir, {{"HOME", home},
                                        {"XDG_CACHE_HOME", home + "/.cache"},
                                        {"XDG_CONFIG_HOME", home + "/.config"},
                                        {"XDG_DATA_HOME", home + "/.local/share"},
                                        {"XDG_STATE_HOME", home + "/.local/state"},
                                        {"XDG_RUNTIME_DIR", ""},
                                        {"ESPEAK_DATA_PATH", ""}}));
  }
  for (pid_t pid : pids) EXPECT_EQ(ExitCode(pid), 0);
  for (const char* run : {"a", "b"}) {
    SCOPED_TRACE(run);
    ExpectTheBuildsSkin(root + "/" + run);
  }
}

}  // namespace

namespace {

TEST(SkinPacks, FamilySoundsShareTheBombsBytes) {
  std::vector<uint8_t> bomb;
  const skin::PackRecord* bombRecord = nullptr;
  int bombPack = -1;
  ASSERT_TRUE(skintest::Find("Snd_Bomb.sound", &bomb, &bombRecord, &bombPack));
  for (const char* name : {"Snd_Bomb4", "Snd_Bomb5", "Snd_Bomb6", "Snd_Bomb78", "Snd_4King"}) {
    SCOPED_TRACE(name);
    std::vector<uint8_t> bytes;
    const skin::PackRecord* rec = nullptr;
    int pack = -1;
    ASSERT_TRUE(skintest::Find(std::string(name) + ".sound", &bytes, &rec, &pack));
    EXPECT_EQ(pack, bombPack);
    EXPECT_EQ(rec->offset, bombRecord->offset);
    EXPECT_EQ(rec->size, bombRecord->size);
    EXPECT_EQ(rec->type, skin::TypeOfExtension(".wav"));
    EXPECT_EQ(bytes, bomb);
  }
  // Through the resource module, as the client loads them.
  engine::ResourceModule module;
  const std::string path = std::string(QDZV_SKIN_OUT) + "/skins/" +
                           skin::GbkToUtf8(skin::PackTitle(skin::Pack::Common)) + ".qjr";
  ASSERT_GT(module.AddPackFile(plat::Utf8ToGbk(path).c_str()), 0u);
  const uint8_t* data = module.GetResourceData(engine::MakeResKey("Snd_4King.sound"));
  ASSERT_NE(data, nullptr);
  EXPECT_TRUE(std::equal(bomb.begin(), bomb.end(), data));
}

TEST(SkinPacks, ResourceModuleRegistersEveryNameInTheClientsOrder) {
  const skin::Pack order[] = {skin::Pack::Frame,  skin::Pack::Common, skin::Pack::CardMaster,
                              skin::Pack::Chat,   skin::Pack::Face,   skin::Pack::Faces,
                              skin::Pack::Female, skin::Pack::Male,   skin::Pack::Wide};
  engine::ResourceModule module;
  size_t total = 0;
  for (skin::Pack pack : order) {
    const std::string path =
        std::string(QDZV_SKIN_OUT) + "/skins/" + skin::GbkToUtf8(skin::PackTitle(pack)) + ".qjr";
    const uint32_t walked = module.AddPackFile(plat::Utf8ToGbk(path).c_str());
    EXPECT_EQ(walked, ManifestCount(pack)) << path;
    total += walked;
  }
  // A later pack skips keys already known: any shared key would show as a missing record.
  EXPECT_EQ(module.Count(), total);
  for (const skin::Item& it : skin::Manifest()) {
    const std::string name = it.name + it.Ending();
    const engine::ResKey key = engine::MakeResKey(name.c_str());
    const engine::ResourceRecord* r = module.FindRecord(key);
    ASSERT_NE(r, nullptr) << plat::GbkToUtf8(name);
    EXPECT_EQ(r->type, static_cast<uint32_t>(engine::RSHash(it.Extension())));
    if (it.kind != skin::Kind::Text) {
      EXPECT_EQ(r->kind, static_cast<uint32_t>(engine::RSHash(it.Ending())));
    }
  }
  engine::ResourceRecord* card = module.LoadResource(engine::MakeResKey("牌正面98x132.imge"));
  ASSERT_NE(card, nullptr);
  skin::Picture p;
  ASSERT_TRUE(
      skin::DecodePps(std::vector<uint8_t>(card->data.get(), card->data.get() + card->size), &p));
  EXPECT_EQ(p.frames, 54);
}

}  // namespace
