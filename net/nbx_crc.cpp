#include "net/nbx_crc.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "platform/fs.h"

namespace {

std::atomic<nbx::CrcPieceHook> g_pieceHook{nullptr};

uint32_t Crc32Update(const uint32_t table[256], uint32_t crc, const uint8_t* bytes, size_t n) {
  for (size_t i = 0; i < n; ++i) crc = table[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
  return crc;
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// What one worker works on: its own table, and either its copy of the data or an open file.
struct CrcJob {
  uint32_t table[256];
  std::unique_ptr<uint8_t[]> copy;
  File file;
  uint64_t length = 0;  // the copy's length, or the file's size when it was opened
  plat::WindowId window = 0;
};

uint32_t Percentage(uint64_t done, uint64_t total) {
  if (total == 0) return 0;
  return static_cast<uint32_t>(std::min<uint64_t>(done, total) * kCrcProgressRange / total);
}

// The worker's body. The job, and with it the copy or the file, is freed on every way out.
void RunCrcJob(std::unique_ptr<CrcJob> job) {
  const plat::WindowId window = job->window;
  if (!plat::Post(window, kCrcMsgSetPosition, 0, 0) ||
      !plat::Post(window, kCrcMsgSetRange, 0, kCrcProgressRange))
    return;

  std::unique_ptr<uint8_t[]> piece;
  if (job->file) {
    piece.reset(new (std::nothrow) uint8_t[kCrcPieceSize]);
    if (!piece) return;
  }
  uint32_t crc = 0xFFFFFFFFu;
  uint64_t offset = 0;
  bool ok = true;
  for (;;) {
    const uint8_t* bytes;
    size_t n;
    if (job->file) {
      n = std::fread(piece.get(), 1, kCrcPieceSize, job->file.get());
      if (n == 0) {
        ok = !std::ferror(job->file.get());
        break;
      }
      bytes = piece.get();
    } else {
      if (offset >= job->length) break;
      n = static_cast<size_t>(std::min<uint64_t>(kCrcPieceSize, job->length - offset));
      bytes = job->copy.get() + offset;
    }
    crc = Crc32Update(job->table, crc, bytes, n);
    if (nbx::CrcPieceHook hook = g_pieceHook.load()) hook(static_cast<size_t>(offset + n));
    // The position shown is the share of the data before this piece. A post fails only when
    // the window is gone: the result could reach no one, so the work stops.
    if (!plat::Post(window, kCrcMsgSetPosition, Percentage(offset, job->length), 0)) return;
    offset += n;
  }

  job.reset();
  piece.reset();
  if (!plat::WindowExists(window)) return;
  plat::WindowId parent = plat::WindowParent(window);
  if (parent == 0) return;
  uint32_t result = ok && offset > 0 ? ~crc : 0;
  plat::Post(parent, kCrcMsgDone, plat::CurrentThreadId(), static_cast<intptr_t>(result));
}

bool LiveWindow(plat::WindowId window) {
  return window != 0 && plat::WindowExists(window);
}

}  // namespace

// Makes workers; the only way to one, so that each is owned from the start.
struct Crc32WorkerStarter {
  static uint32_t Start(std::unique_ptr<CrcJob> job, std::unique_ptr<Crc32Worker>* worker) {
    std::unique_ptr<Crc32Worker> made(new (std::nothrow) Crc32Worker);
    if (!made) return 0;
    // std::function needs a copyable body: the job travels in a shared holder, and the body
    // takes it out, so that it is freed when the work ends (or with the body when no thread
    // starts).
    auto holder = std::make_shared<std::unique_ptr<CrcJob>>(std::move(job));
    if (!made->thread_.Start([holder] { RunCrcJob(std::move(*holder)); })) return 0;
    uint32_t handle = made->Handle();
    *worker = std::move(made);
    return handle;
  }
};

void Crc32InitTable(uint32_t table[256]) {
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
}

uint32_t Crc32Compute(const uint32_t table[256], const void* data, size_t length) {
  if (!table || !data || length == 0) return 0;
  return ~Crc32Update(table, 0xFFFFFFFFu, static_cast<const uint8_t*>(data), length);
}

uint32_t Crc32Compute(const uint32_t table[256], const void* data, size_t length,
                      plat::WindowId window, std::unique_ptr<Crc32Worker>* worker) {
  if (!table || !data || length == 0) return 0;
  if (!LiveWindow(window) || !worker) return Crc32Compute(table, data, length);
  if (*worker) return 0;
  auto job = std::unique_ptr<CrcJob>(new (std::nothrow) CrcJob);
  if (!job) return 0;
  job->copy.reset(new (std::nothrow) uint8_t[length]);
  if (!job->copy) return 0;
  std::memcpy(job->copy.get(), data, length);
  std::memcpy(job->table, table, sizeof job->table);
  job->length = length;
  job->window = window;
  return Crc32WorkerStarter::Start(std::move(job), worker);
}

uint32_t Crc32ComputeFile(const uint32_t table[256], const char* path, plat::WindowId window,
                          std::unique_ptr<Crc32Worker>* worker) {
  if (!table || !path) return 0;
  bool background = LiveWindow(window) && worker;
  if (background && *worker) return 0;
  std::string linuxPath = plat::ToLinuxPath(path);
  if (linuxPath.empty()) return 0;
  File file(std::fopen(linuxPath.c_str(), "rb"));
  if (!file) return 0;
  uint64_t size = 0;
  if (!plat::GetFileSize(path, size) || size == 0) return 0;

  if (!background) {
    std::unique_ptr<uint8_t[]> piece(new (std::nothrow) uint8_t[kCrcPieceSize]);
    if (!piece) return 0;
    uint32_t crc = 0xFFFFFFFFu;
    size_t n;
    bool any = false;
    while ((n = std::fread(piece.get(), 1, kCrcPieceSize, file.get())) > 0) {
      crc = Crc32Update(table, crc, piece.get(), n);
      any = true;
    }
    return any && !std::ferror(file.get()) ? ~crc : 0;
  }

  auto job = std::unique_ptr<CrcJob>(new (std::nothrow) CrcJob);
  if (!job) return 0;
  std::memcpy(job->table, table, sizeof job->table);
  job->file = std::move(file);
  job->length = size;
  job->window = window;
  return Crc32WorkerStarter::Start(std::move(job), worker);
}

Crc32Worker::~Crc32Worker() {
  thread_.Join();
}

namespace nbx {

void SetCrcPieceHook(CrcPieceHook hook) {
  g_pieceHook.store(hook);
}

}  // namespace nbx
