// The mobile QR code of the table view: the text the server sends (block of notification 211920,
// zero-terminated from byte 32) encoded with libqrencode and painted into an in-memory 24-bit
// top-down bitmap file that the engine loads as "QRCode_Image.bmp".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qrpanel {

// The memory file's name and the resource the picture is made from.
inline constexpr const char* kQrFileName = "QRCode_Image.bmp";
inline constexpr const char* kQrResource = "QRCode_Image";
// Each module of the code is a square of this many pixels.
inline constexpr int kModulePixels = 8;
// File header (14) and information header (40).
inline constexpr size_t kBitmapHeaderBytes = 54;
// The text starts at this byte of the 211920 block.
inline constexpr size_t kQrTextOffset = 32;
// The picture on the panel, and its place from the panel's position.
inline constexpr int kQrShownSize = 100;
inline constexpr int kQrOffsetX = -2;
inline constexpr int kQrOffsetY = -43;

// The text of a 211920 block: the bytes from kQrTextOffset up to the first zero or the end of
// the block, whichever comes first. Empty for a null or short block.
std::string ReadQrText(const uint8_t* block, size_t length);

// The whole bitmap file of the smallest code (level L, 8-bit mode, case kept) that holds text:
// "BM", the file size, pixel offset 54, a 40-byte header with width s and height -s
// (s = kModulePixels x modules), 1 plane, 24 bits, then s rows of 3 s bytes, dark modules black
// and the rest white. Empty when no code holds the text (or the text is empty).
// modules, when not null, receives the code's width in modules (0 when empty).
std::vector<uint8_t> BuildQrBitmap(const std::string& text, int* modules = nullptr);

}  // namespace qrpanel
