// The server's journal: one JSON object per line for every request, reply and push, and for
// the events of a hand (deals, bids, plays, results, refusals with their reason). Tests and
// debugging read it; nothing in the server depends on it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace server {

struct JournalLine {
  int64_t t = 0;              // the clock's milliseconds
  uint32_t conn = 0;          // the session, 0 for none
  int32_t uid = 0;            // the bound user, 0 for none
  int32_t chair = -1;         // the bound chair, -1 for none
  const char* dir = "event";  // "req", "reply", "push" or "event"
  uint32_t id = 0;            // the request or notification id
  int64_t len = -1;           // body bytes; -1: not written
  int64_t code = -1;          // the reply id; -1: not written
  std::string note;           // empty: not written
};

// The line's JSON object (no line end): t, conn, uid, chair, dir, id, then len, code and note
// when set.
std::string FormatJournalLine(const JournalLine& line);

class Journal {
 public:
  Journal() = default;
  ~Journal();
  Journal(const Journal&) = delete;
  Journal& operator=(const Journal&) = delete;

  // Opens the file for appending; false with *error when it cannot be opened. Once the file
  // holds maxBytes or more (0: no cap), it is renamed to path + ".1" (replacing an older one)
  // and a new file is begun, so the journal never takes more than about twice the cap.
  bool Open(const std::string& path, std::string* error, int64_t maxBytes = 0);
  bool IsOpen() const { return file_ != nullptr; }
  // Writes the line and flushes it, so a reader sees it at once.
  void Write(const JournalLine& line);
  // The path of the journal's previous file.
  static std::string RolledPath(const std::string& path) { return path + ".1"; }

 private:
  void Roll();

  std::FILE* file_ = nullptr;
  std::string path_;
  int64_t maxBytes_ = 0;
  int64_t size_ = 0;  // bytes in the current file
};

}  // namespace server
