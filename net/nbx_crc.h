// CRC-32 over a lookup table of the caller's, computed at once or by a worker thread that shows
// its progress in a progress window and tells that window's parent the result.
//
// The worker works on its own copy of the data (or reads a file by path), in pieces of 102,400
// bytes. It posts to the progress window a set-position of 0 and a set-range of 0 to 100 first,
// then after each piece a set-position with the percentage of the data that came before that
// piece; at the end it posts kCrcMsgDone to the window's parent (w = the worker's handle, l = the
// CRC). When the progress window is gone the worker stops at the next piece and posts no result.
// Its copy is freed on every way out. The worker is joined by its owner, never killed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/loop.h"
#include "platform/sync.h"

// Messages of the CRC worker.
enum : uint32_t {
  kCrcMsgSetPosition = 0x402,  // to the progress window: w = the percentage done, l = 0
  kCrcMsgSetRange = 0x406,     // to the progress window: w = 0 (low end), l = 100 (high end)
  kCrcMsgDone = 0xADB1,        // to the progress window's parent: w = worker handle, l = CRC
};

// Bytes the worker takes between two progress posts.
constexpr size_t kCrcPieceSize = 102400;
// The high end of the progress range.
constexpr uint32_t kCrcProgressRange = 100;

// Fills table with the 256 entries of the reflected CRC-32 (polynomial 0xEDB88320).
void Crc32InitTable(uint32_t table[256]);

// The CRC-32 with the given table: start 0xFFFFFFFF, one table lookup per byte, complement at
// the end. 0 for no data or length 0.
uint32_t Crc32Compute(const uint32_t table[256], const void* data, size_t length);

// A running (or finished) CRC worker. Destroying it joins the thread.
class Crc32Worker {
 public:
  ~Crc32Worker();
  Crc32Worker(const Crc32Worker&) = delete;
  Crc32Worker& operator=(const Crc32Worker&) = delete;

  // The handle the worker names itself by in kCrcMsgDone (its thread id; never 0).
  uint32_t Handle() const { return thread_.Id(); }
  // Waits for the worker to end; false when the time ran out.
  bool Join(uint32_t timeoutMs = plat::kWaitForever) { return thread_.Join(timeoutMs); }

 private:
  friend struct Crc32WorkerStarter;
  Crc32Worker() = default;
  plat::Thread thread_;
};

// Without a live window (0, or a window that is gone), or without a place for the worker: the
// CRC at once. With both: copies the data, starts a worker into *worker and returns its handle
// at once. 0 for no data or length 0 (no worker starts), and 0 when the copy or the thread cannot
// be had. *worker must be empty; a running worker is never replaced.
uint32_t Crc32Compute(const uint32_t table[256], const void* data, size_t length,
                      plat::WindowId window, std::unique_ptr<Crc32Worker>* worker);

// The same over a file (a program path), read in pieces of kCrcPieceSize bytes. 0 for a file that
// cannot be opened or is empty; a read error half way ends the worker with the result 0.
uint32_t Crc32ComputeFile(const uint32_t table[256], const char* path, plat::WindowId window,
                          std::unique_ptr<Crc32Worker>* worker);

namespace nbx {

// Called by a CRC worker after each piece, before it posts the piece's progress, with the
// offset the piece ended at. Tests install one to hold a worker half way; nullptr removes it.
using CrcPieceHook = void (*)(size_t offset);
void SetCrcPieceHook(CrcPieceHook hook);

}  // namespace nbx
