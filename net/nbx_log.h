// The process-wide daily text log. Each entry is the local date and time, two spaces after each,
// then the text; it is appended to <program folder><name><yyyymmdd>.log, opened and closed again
// for every entry. Any thread may log; one lock serialises formatting and writing.
#pragma once

#include <cstdint>

enum : uint32_t {
  kNbxLogLineEnd = 0x8,     // end each entry with "\r\n"
  kNbxLogToFile = 0x80000,  // write entries to the daily file
  kNbxLogDefaultFlags = 0x80008,
};

// Longest text of one NbxLogPrintf entry; longer output is cut.
constexpr int kNbxLogMaxText = 3999;

// A non-null name (at most 259 bytes are kept) replaces the default "NBXLog"; non-zero flags
// replace the default flags. Other flag bits are accepted and have no effect.
void NbxLogInit(const char* name, uint32_t flags);
// Goes back to the default name and flags. The log stays usable (a line logged before
// NbxLogInit or after NbxLogClose goes to the default file instead of crashing).
void NbxLogClose();
// Formats printf-style (at most kNbxLogMaxText characters) and writes the entry.
void NbxLogPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Builds and writes one entry. A file that cannot be opened loses the entry silently.
void NbxLogWrite(const char* text);
