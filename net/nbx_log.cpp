/*
 * Formats log entries and appends them to a file named after the day, with name and flags held in
 * one locked state. NbxLogPrintf builds the text and passes it to NbxLogWrite, which adds the time
 * and writes.
 */
#include "net/nbx_log.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "net/nbx_util.h"
#include "platform/clock.h"
#include "platform/fs.h"

namespace {

constexpr char kDefaultName[] = "NBXLog";

struct LogState {
  // Recursive because NbxLogPrintf still holds it when NbxLogWrite locks it again.
  std::recursive_mutex lock;
  char name[kNbxMaxPath] = "NBXLog";
  uint32_t flags = kNbxLogDefaultFlags;
};

// Made on first use and never destroyed, so that a line logged from a static destructor still
// finds its lock.
LogState& State() {
  static LogState* state = new LogState;
  return *state;
}

}  // namespace

void NbxLogInit(const char* name, uint32_t flags) {
  LogState& s = State();
  std::lock_guard guard(s.lock);
  if (name) {
    std::strncpy(s.name, name, sizeof(s.name) - 1);
    // strncpy writes no terminator when the name fills the space.
    s.name[sizeof(s.name) - 1] = '\0';
  }
  // Zero keeps the flags currently set.
  if (flags != 0) s.flags = flags;
}

void NbxLogClose() {
  LogState& s = State();
  std::lock_guard guard(s.lock);
  std::memcpy(s.name, kDefaultName, sizeof(kDefaultName));
  s.flags = kNbxLogDefaultFlags;
}

void NbxLogPrintf(const char* format, ...) {
  if (!format) return;
  LogState& s = State();
  std::lock_guard guard(s.lock);
  char text[kNbxLogMaxText + 1];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  // After a formatting error the buffer's content is not reliable, so the entry carries only its
  // time.
  if (n < 0) text[0] = '\0';
  NbxLogWrite(text);
}

void NbxLogWrite(const char* text) {
  LogState& s = State();
  std::lock_guard guard(s.lock);
  // One reading serves both the stamp and the file name, so an entry at midnight lands in the file
  // of its own date.
  plat::LocalTime now = plat::LocalNow();
  char stamp[64];
  std::snprintf(stamp, sizeof(stamp), "%04d/%02d/%02d  %02d:%02d:%02d  ", now.year, now.month,
                now.day, now.hour, now.minute, now.second);
  std::string line = stamp;
  if (text) line += text;
  if (s.flags & kNbxLogLineEnd) line += "\r\n";
  if (!(s.flags & kNbxLogToFile)) return;

  char folder[kNbxMaxPath];
  if (!GetExeDirectory(folder)) return;
  char date[40];
  std::snprintf(date, sizeof(date), "%04d%02d%02d", now.year, now.month, now.day);
  // No separator is added after the folder. 5 March 2024 gives "NBXLog20240305.log" with the
  // default name.
  std::string path = std::string(folder) + s.name + date + ".log";
  plat::AppendFileBytes(path, line.data(), line.size());
}
