// The loose output files: 24-bit BMPs, PNGs with alpha, and writing a file only when its bytes
// changed (so that an unchanged skin keeps its timestamps).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/skingen/picture.h"

namespace skin {

// Frame `frame` of the picture over an opaque background colour (0xRRGGBB), bottom-up rows
// padded to 4 bytes.
std::vector<uint8_t> BmpFile(const Picture& picture, int frame, uint32_t background);
// The engine's colour key (0xRRGGBB): the colour that stands for "nothing here".
constexpr uint32_t kColourKey = 0xFF00FF;
// As BmpFile, but pixels less than half covered are written as the colour key, so that a
// rounded frame's corners read as transparent rather than as the background colour.
std::vector<uint8_t> BmpFileKeyed(const Picture& picture, int frame, uint32_t background);
// All frames of the picture side by side as one 24-bit BMP.
std::vector<uint8_t> BmpStrip(const Picture& picture, uint32_t background);
// 8-bit RGBA PNG of frame 0.
std::vector<uint8_t> PngFile(const Picture& picture);

// Writes the bytes unless the file already holds exactly them; makes the parent folders.
// Returns false with a message when the write fails.
bool WriteIfChanged(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error);
bool ReadWhole(const std::string& path, std::vector<uint8_t>* bytes);

}  // namespace skin
