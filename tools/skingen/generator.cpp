/*
 * Builds the skin's packs and loose files from the manifest. Generate checks the manifest, opens
 * the fonts, paints and encodes the chosen pictures on several threads, then builds one pack after
 * another on its own thread, where the other kinds of resource are made in turn. The encoded
 * pictures reach BuildPack through a map keyed by the addresses of the manifest's items, so those
 * items must stay in place for the whole run. Loose files, dumps, the preview sheet and the stamp
 * follow the packs, and the first failure ends the run with a nonzero code.
 */
#include "tools/skingen/generator.h"

#include <espeak-ng/speak_lib.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <thread>

#include "tools/skingen/audio/midi.h"
#include "tools/skingen/audio/synth.h"
#include "tools/skingen/audio/wav.h"
#include "tools/skingen/engine_io.h"
#include "tools/skingen/out/files.h"
#include "tools/skingen/paint/painters.h"

namespace skin {

bool ResourceMaker::Start(const FontFiles& fonts, std::string* error) {
  return fonts_.Open(fonts, error);
}

// Runs on several threads at once under ParallelFor, so it must not change the maker's state.
Picture ResourceMaker::Paint(const Item& item) {
  return PaintPicture(item, fonts_);
}

// Pictures, music and text are finished inside the switch; only sounds go on below it. Unlike
// Paint, this belongs on one thread, because it starts the voices and speaks through them.
bool ResourceMaker::Make(const Item& item, std::vector<uint8_t>* bytes, std::string* error) {
  switch (item.kind) {
    case Kind::Picture:
      *bytes = EncodePps(Paint(item));
      return true;
    case Kind::Music:
      *bytes = DefaultMusic();
      return true;
    case Kind::Text: {
      const std::string text = FaceIndexText();
      bytes->assign(text.begin(), text.end());
      return true;
    }
    case Kind::Sound:
      break;
  }
  std::vector<double> samples;
  if (item.painter == Painter::Voice) {
    // The synthesiser starts with the first spoken line, so a run without voices does not need it.
    // The flag is set only after success, so a failed start is tried again on the next call.
    if (!voicesStarted_) {
      if (!voices_.Start(error)) return false;
      voicesStarted_ = true;
    }
    // Variant 1 is the female voice; any other value gives the male one.
    if (!voices_.Speak(item.text, item.variant == 1, &samples, error)) return false;
  } else if (!SynthEffect(item.text, &samples)) {
    *error = "no effect recipe for '" + item.name + "'";
    return false;
  }
  *bytes = WavFile(samples);
  return true;
}

// Numbers the faces from 1 in list order, with a bar between entries and none at the end: the
// names a and b give "a=1|b=2". Reordering the list therefore renumbers the faces.
std::string FaceIndexText() {
  std::string text;
  const auto& names = ChatFaceNames();
  for (size_t i = 0; i < names.size(); ++i) {
    if (i) text += '|';
    text += names[i] + "=" + std::to_string(i + 1);
  }
  return text;
}

// Collects every problem instead of stopping at the first. Names and keys are compared across the
// whole manifest, so two packs cannot use the same full name either.
std::vector<std::string> CheckManifest(const std::vector<Item>& items) {
  std::vector<std::string> problems;
  std::map<NameKey, std::string> keys;
  std::set<std::string> names;
  for (const Item& it : items) {
    const std::string full = it.name + it.Ending();
    const std::string shown = GbkToUtf8(it.name);
    // The length is counted in GBK bytes with the ending included: 254 passes, 255 does not.
    if (full.size() >= 255) problems.push_back("name too long: " + shown);
    if (!names.insert(full).second) problems.push_back("name twice: " + shown);
    // When the key is taken, emplace keeps the first holder and returns its position. A repeated
    // name has the same key and is already reported above, so only different names that collide
    // are reported here.
    const auto [pos, fresh] = keys.emplace(KeyOfName(full), full);
    if (!fresh && pos->second != full)
      problems.push_back("names with one key: " + shown + " and " + GbkToUtf8(pos->second));
    // The search ends at the address of the current item, so the loop variable must remain a
    // reference into the vector; a copy would break the range. If B shares with A, C must name A
    // as well, not B.
    if (!it.sharesWith.empty()) {
      // The bytes must be in the same pack before this record, and be an entry's own.
      const bool owned = std::any_of(items.data(), &it, [&](const Item& o) {
        return o.pack == it.pack && o.name == it.sharesWith && o.kind == it.kind &&
               o.sharesWith.empty();
      });
      if (!owned) problems.push_back("shares the bytes of no earlier entry: " + shown);
    }
    if (it.kind == Kind::Picture) {
      if (it.w <= 0 || it.h <= 0 || it.frames <= 0 || it.w > 4096 || it.h > 4096 || it.frames > 255)
        problems.push_back("bad size or frames: " + shown);
      // Delays on a single frame pass, since EncodePps ignores them.
      if (it.frames > 1 && !it.delays.empty() && it.delays.size() != static_cast<size_t>(it.frames))
        problems.push_back("delays do not match the frames: " + shown);
    }
  }
  return problems;
}

// Makes the entries in the order given, which matters twice: a sharing entry must follow the owner
// of its bytes, and each spoken line depends on the lines spoken before it. Resources found in
// ready are taken from there, the rest are made now.
bool BuildPack(ResourceMaker& maker, const std::vector<const Item*>& items,
               std::vector<uint8_t>* pack, std::string* error,
               std::map<const Item*, std::vector<uint8_t>>* ready) {
  std::vector<PackItem> entries;
  for (const Item* it : items) {
    PackItem e;
    e.name = it->name + it->Ending();
    e.extension = it->Extension();
    if (!it->sharesWith.empty()) {
      e.sharesWith = it->sharesWith + it->Ending();
      entries.push_back(std::move(e));
      continue;
    }
    // Without a map the iterator is only a placeholder; the test of ready below keeps it from
    // being compared or read.
    const auto made =
        ready ? ready->find(it) : std::map<const Item*, std::vector<uint8_t>>::iterator();
    if (ready && made != ready->end()) {
      // The bytes are moved out while the map keeps its entry, so a map serves for one build of a
      // pack.
      e.bytes = std::move(made->second);
    } else if (!maker.Make(*it, &e.bytes, error)) {
      return false;
    }
    entries.push_back(std::move(e));
  }
  if (!WritePack(entries, pack)) {
    *error = "a pack holds one key twice or shares the bytes of an unknown name";
    return false;
  }
  return true;
}

// Calls work once for each index below count, in no fixed order, and returns when all calls are
// done. The work must write only to places of its own and must not throw, since an exception
// leaving a pool thread ends the process.
void ParallelFor(size_t count, const std::function<void(size_t)>& work) {
  // Four threads at most: the skin is made during builds that share the machine.
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  // Each thread takes the next free index from this counter, so a slow picture holds up only the
  // thread that paints it.
  std::atomic<size_t> next{0};
  auto run = [&] {
    for (size_t i = next++; i < count; i = next++) work(i);
  };
  std::vector<std::thread> pool;
  // Counting starts at 1 because the calling thread does a share too. An unknown core count is
  // reported as 0 and clamped to 1, which leaves all the work to the caller.
  for (unsigned t = 1; t < threads; ++t) pool.emplace_back(run);
  run();
  for (std::thread& t : pool) t.join();
}

std::string ManifestTsv(const std::vector<Item>& items) {
  // Indexed by the value of Kind, so the order here must follow the enum.
  static const char* kinds[] = {"picture", "sound", "music", "text"};
  std::string out = "name\tpack\tkind\tw\th\tframes\n";
  for (const Item& it : items) {
    out += GbkToUtf8(it.name) + "\t" + GbkToUtf8(PackTitle(it.pack)) + "\t" +
           kinds[static_cast<int>(it.kind)] + "\t" + std::to_string(it.w) + "\t" +
           std::to_string(it.h) + "\t" + std::to_string(it.frames) + "\n";
  }
  return out;
}

namespace {

std::vector<uint8_t> Bytes(const std::string& s) {
  return {s.begin(), s.end()};
}

bool LooseFiles(ResourceMaker& maker, const Options& o, std::string* error) {
  const std::string skins = o.out + "/skins/";
  const std::string ini =
      "[CommColors]\r\n"
      "AdvHeader=255 230 160\r\n"
      "AdvText=230 240 230\r\n"
      "AdvBk=22 70 44\r\n"
      "AdvGrid=40 96 64\r\n"
      "PlayerViewHeader=255 230 160\r\n"
      "PlayerViewText=230 240 230\r\n"
      "TitleText=245 240 220\r\n"
      "WaitBarfg=255 196 60\r\n"
      "WaitBarbg=20 70 40\r\n"
      "\r\n"
      "[BitmapResource]\r\n"
      "CommDlgBK=commdlg.bmp\r\n";
  if (!WriteIfChanged(skins + "skin.ini", Bytes(ini), error)) return false;

  // These items are filled in by hand and are not in the manifest, so CheckManifest does not see
  // them.
  Item panel;
  panel.name = "commdlg";
  panel.w = 320;
  panel.h = 80;
  panel.painter = Painter::Panel;
  panel.variant = kPanelPlain;
  if (!WriteIfChanged(skins + "commdlg.bmp", BmpFileKeyed(maker.Paint(panel), 0, 0x0B3D22), error))
    return false;
  Item close;
  close.name = "btnChargeClose";
  close.w = close.h = 20;
  close.frames = 4;
  close.painter = Painter::IconButton;
  close.variant = kIconRoundX;
  if (!WriteIfChanged(skins + "reswebcharge/btnChargeClose.bmp",
                      BmpStrip(maker.Paint(close), 0x0B3D22), error))
    return false;
  // The copy keeps the panel's painter and variant; only the name and size differ.
  Item frame = panel;
  frame.name = "charge_frame";
  frame.w = 116;
  frame.h = 104;
  if (!WriteIfChanged(skins + "reswebcharge/charge_frame.bmp",
                      BmpFileKeyed(maker.Paint(frame), 0, 0x0B3D22), error))
    return false;

  // The platform's characters: head-and-shoulder avatars and full figures for ids 0..7.
  Rng rng(7);
  // One random generator is handed from figure to figure, so what a painter draws from it depends
  // on those before. Changing the order of ids or sizes can change the later pictures.
  for (int id = 0; id < 8; ++id) {
    const std::string dir = o.platform + "/Share/Image/Character/" + std::to_string(id) + "/";
    for (int size : {32, 48}) {
      Picture p = RenderPicture(size, size, 1, maker.fonts(), rng,
                                [id](Frame& f) { PaintPerson(f, id, false); });
      const std::string name = std::to_string(size) + "x" + std::to_string(size) + ".png";
      if (!WriteIfChanged(dir + name, PngFile(p), error)) return false;
    }
    Picture figure = RenderPicture(135, 270, 1, maker.fonts(), rng,
                                   [id](Frame& f) { PaintPerson(f, id, true); });
    if (!WriteIfChanged(dir + "135x270.png", PngFile(figure), error)) return false;
  }
  return true;
}

// Frame 0 of every picture of the manifest on one sheet, for people to look at.
bool Preview(ResourceMaker& maker, const std::vector<const Item*>& pictures,
             const std::string& path, std::string* error) {
  const int width = 1600, gap = 6;
  struct Place {
    const Item* item;
    int x, y;
  };
  std::vector<Place> places;
  int x = gap, y = gap, row = 0;
  for (const Item* it : pictures) {
    // Only the layout width is capped, at 1588; the picture is not scaled, and the copy loop below
    // cuts it at the sheet's right edge.
    const int w = std::min(it->w, width - 2 * gap);
    // Rows fill from left to right. Of two pictures 800 wide, the first sits at x = 6 and the
    // second would start at 812; 812 + 800 + 6 is 1618, over 1600, so it opens a new row below the
    // tallest picture of this one.
    if (x + w + gap > width) {
      x = gap;
      y += row + gap;
      row = 0;
    }
    places.push_back({it, x, y});
    x += w + gap;
    row = std::max(row, it->h);
  }
  Picture sheet;
  sheet.width = width;
  sheet.height = y + row + gap;
  sheet.frames = 1;
  sheet.bgra.assign(sheet.FrameBytes(), 0);
  for (size_t i = 0; i < sheet.bgra.size(); i += 4) {
    sheet.bgra[i] = 0x30;
    sheet.bgra[i + 1] = 0x50;
    sheet.bgra[i + 2] = 0x30;
    sheet.bgra[i + 3] = 255;
  }
  // Sized beforehand so that each thread fills its own slot; the sheet itself is put together
  // afterwards on one thread.
  std::vector<Picture> painted(places.size());
  ParallelFor(places.size(), [&](size_t i) { painted[i] = maker.Paint(*places[i].item); });
  for (size_t i = 0; i < places.size(); ++i) {
    const Place& pl = places[i];
    const Picture& p = painted[i];
    for (int py = 0; py < p.height; ++py)
      for (int px = 0; px < p.width && pl.x + px < width; ++px) {
        const uint8_t* s = p.Pixel(0, px, py);
        uint8_t* d = &sheet.bgra[(static_cast<size_t>(pl.y + py) * width + pl.x + px) * 4];
        // Blends by straight alpha over the opaque sheet: 200 at alpha 128 over 48 gives (200 *
        // 128 + 48 * 127) / 255 = 124. The sheet's own alpha stays 255.
        for (int c = 0; c < 3; ++c)
          d[c] = static_cast<uint8_t>((s[c] * s[3] + d[c] * (255 - s[3])) / 255);
      }
  }
  return WriteIfChanged(path, PngFile(sheet), error);
}

// Every chosen picture as <dir>/<title>.png, its frames side by side, for people to look at.
bool Dump(const std::vector<const Item*>& pictures, ResourceMaker& maker, const std::string& dir,
          std::string* error) {
  std::vector<Picture> painted(pictures.size());
  ParallelFor(pictures.size(), [&](size_t i) { painted[i] = maker.Paint(*pictures[i]); });
  for (size_t i = 0; i < pictures.size(); ++i) {
    const Picture& p = painted[i];
    Picture strip;
    strip.width = p.width * p.frames;
    strip.height = p.height;
    strip.frames = 1;
    strip.bgra.resize(strip.FrameBytes());
    // Row y of frame f starts f widths into row y of the strip. With four frames 20 wide, row 3 of
    // frame 2 starts at pixel 3 * 80 + 40 = 280, byte 1120.
    for (int f = 0; f < p.frames; ++f)
      for (int y = 0; y < p.height; ++y)
        std::copy_n(p.Pixel(f, 0, y), p.width * 4,
                    &strip.bgra[(static_cast<size_t>(y) * strip.width + f * p.width) * 4]);
    if (!WriteIfChanged(dir + "/" + GbkToUtf8(pictures[i]->name) + ".png", PngFile(strip), error))
      return false;
  }
  return true;
}

// Names what the output depends on besides the code: library versions and fonts. A font is
// identified by path and size, not by its contents.
std::string StampText(const Options& o) {
  std::string s = "cairo " + std::string(cairo_version_string()) + "\n";
  const char* path = nullptr;
  s += "espeak-ng " + std::string(espeak_Info(&path)) + "\n";
  s += "zlib " + std::string(zlibVersion()) + "\n";
  for (const std::string* font :
       {&o.fonts.cjk, &o.fonts.condensed, &o.fonts.sans, &o.fonts.serif}) {
    // With an error code file_size does not throw; a font whose size cannot be read is listed with
    // a question mark.
    std::error_code ec;
    const auto size = std::filesystem::file_size(*font, ec);
    s += "font " + *font + " " + (ec ? std::string("?") : std::to_string(size)) + "\n";
  }
  return s;
}

}  // namespace

// Returns 0 on success, 2 for a bad manifest or an unknown pack name, 3 when the fonts do not
// open, 4 when a pack cannot be built and 5 when a later output step fails.
int Generate(const Options& o, std::string* error) {
  const std::vector<Item>& items = Manifest();
  const std::vector<std::string> problems = CheckManifest(items);
  if (!problems.empty()) {
    *error = "manifest: " + problems.front();
    return 2;
  }
  ResourceMaker maker;
  if (!maker.Start(o.fonts, error)) return 3;
  auto chosen = [&](Pack pack) { return o.only.empty() || o.only == GbkToUtf8(PackTitle(pack)); };
  // Pictures are painted on several threads (each has its own generator of random numbers, so
  // the bytes do not depend on the order); sounds are made afterwards, in order on this thread,
  // because the speech synthesiser is not reentrant and draws its noise from the C library's
  // rand(), which no other thread of ours may advance while a line is spoken.
  std::vector<const Item*> pictures;
  for (const Item& it : items)
    if (it.kind == Kind::Picture && chosen(it.pack)) pictures.push_back(&it);
  std::vector<std::vector<uint8_t>> encoded(pictures.size());
  ParallelFor(pictures.size(),
              [&](size_t i) { encoded[i] = EncodePps(maker.Paint(*pictures[i])); });
  std::map<const Item*, std::vector<uint8_t>> ready;
  for (size_t i = 0; i < pictures.size(); ++i) ready[pictures[i]] = std::move(encoded[i]);
  bool found = false;
  for (int p = 0; p < kPackCount; ++p) {
    const Pack pack = static_cast<Pack>(p);
    const std::string title = GbkToUtf8(PackTitle(pack));
    if (!chosen(pack)) continue;
    found = true;
    std::vector<const Item*> members;
    for (const Item& it : items)
      if (it.pack == pack) members.push_back(&it);
    std::vector<uint8_t> bytes;
    if (!BuildPack(maker, members, &bytes, error, &ready)) return 4;
    if (!WriteIfChanged(o.out + "/skins/" + title + ".qjr", bytes, error)) return 5;
  }
  // An unknown name is noticed only here, but it has chosen no pictures, so nothing was painted or
  // written.
  if (!found) {
    *error = "no pack named '" + o.only + "'";
    return 2;
  }
  // The loose files belong to no pack, so a run limited to one pack leaves them out.
  if (o.only.empty() && !LooseFiles(maker, o, error)) return 5;
  if (!o.dump.empty() && !Dump(pictures, maker, o.dump, error)) return 5;
  if (!o.preview.empty()) {
    // Gathers the whole manifest again, because the outer list holds only the chosen packs'
    // pictures.
    std::vector<const Item*> pictures;
    for (const Item& it : items)
      if (it.kind == Kind::Picture) pictures.push_back(&it);
    if (!Preview(maker, pictures, o.preview, error)) return 5;
  }
  // The stamp is written last, so a run that failed earlier does not renew it.
  if (!o.stamp.empty()) {
    // The manifest table goes beside the stamp. A bare file name has no parent, and adding the
    // slash regardless would put the table in the root directory.
    const std::string dir = std::filesystem::path(o.stamp).parent_path().string();
    if (!WriteIfChanged((dir.empty() ? "" : dir + "/") + "manifest.tsv", Bytes(ManifestTsv(items)),
                        error))
      return 5;
    if (!WriteIfChanged(o.stamp, Bytes(StampText(o)), error)) return 5;
  }
  return 0;
}

}  // namespace skin
