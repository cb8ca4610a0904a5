// Builds the default skin: every resource of the manifest into its pack, the loose skin files
// and the platform's avatar files.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tools/skingen/audio/voices.h"
#include "tools/skingen/canvas.h"
#include "tools/skingen/manifest.h"

namespace skin {

// Makes the bytes of single resources; opens the fonts and the voice once.
class ResourceMaker {
 public:
  ResourceMaker() = default;
  bool Start(const FontFiles& fonts, std::string* error);
  // The file bytes of one manifest entry (.pps, .wav, .mid or .txt).
  bool Make(const Item& item, std::vector<uint8_t>* bytes, std::string* error);
  // The painted frames of a picture entry.
  Picture Paint(const Item& item);
  const Fonts& fonts() const { return fonts_; }

 private:
  Fonts fonts_;
  Voices voices_;
  bool voicesStarted_ = false;
};

// The manifest's consistency: no name twice, no two names with one key, no name of 255 bytes or
// more, frame counts and delays that fit. Empty when all is well.
std::vector<std::string> CheckManifest(const std::vector<Item>& items);

// The pack of the given entries (all of one pack), in manifest order. Entries found in ready
// take their bytes from there; the others are made now.
bool BuildPack(ResourceMaker& maker, const std::vector<const Item*>& items,
               std::vector<uint8_t>* pack, std::string* error,
               std::map<const Item*, std::vector<uint8_t>>* ready = nullptr);

// Runs work(0) .. work(count - 1) on up to four threads.
void ParallelFor(size_t count, const std::function<void(size_t)>& work);

struct Options {
  std::string out;       // the program folder: packs and loose files go to <out>/skins
  std::string platform;  // the platform folder: avatars go to <platform>/Share/Image/Character
  FontFiles fonts;
  std::string only;     // one pack by title (UTF-8), empty for all
  std::string preview;  // a contact sheet PNG, empty for none
  std::string stamp;    // the stamp file (versions); manifest.tsv is written beside it
  std::string dump;     // a folder for one PNG per picture (all frames side by side), or empty
};

// Runs the whole generation; 0 on success, otherwise a message in *error.
int Generate(const Options& options, std::string* error);

// The manifest as tab-separated lines: name (UTF-8), pack, kind, w, h, frames.
std::string ManifestTsv(const std::vector<Item>& items);

// The GBK text of the face index: "name=code" entries separated by '|'.
std::string FaceIndexText();

}  // namespace skin
