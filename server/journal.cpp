/*
 * Appends one JSON line per event to a file and keeps that file under a size cap. Write formats
 * the line, flushes it and adds its length to a running size; reaching the cap makes Roll move the
 * file aside and start an empty one. Open must succeed first, as Write does nothing without a
 * file.
 */
#include "server/journal.h"

#include <cerrno>
#include <cstring>

#include "net/json_quote.h"

namespace server {

std::string FormatJournalLine(const JournalLine& l) {
  std::string s = "{\"t\":" + std::to_string(l.t) + ",\"conn\":" + std::to_string(l.conn) +
                  ",\"uid\":" + std::to_string(l.uid) + ",\"chair\":" + std::to_string(l.chair) +
                  ",\"dir\":" + nbx::JsonQuote(l.dir ? l.dir : "") + ",\"id\":" + std::to_string(l.id);
  // A length of 0 is written, so an empty body can be told from an unset one.
  if (l.len >= 0) s += ",\"len\":" + std::to_string(l.len);
  if (l.code >= 0) s += ",\"code\":" + std::to_string(l.code);
  if (!l.note.empty()) s += ",\"note\":" + nbx::JsonQuote(l.note);
  s += '}';
  return s;
}

Journal::~Journal() {
  if (file_) std::fclose(file_);
}

bool Journal::Open(const std::string& path, std::string* error, int64_t maxBytes) {
  if (file_) std::fclose(file_);
  path_ = path;
  maxBytes_ = maxBytes;
  file_ = std::fopen(path.c_str(), "ab");
  if (!file_) {
    if (error) *error = "cannot open the journal " + path + ": " + std::strerror(errno);
    return false;
  }
  // Bytes left from an earlier run count towards the cap.
  std::fseek(file_, 0, SEEK_END);
  size_ = std::ftell(file_);
  if (size_ < 0) size_ = 0;
  return true;
}

void Journal::Write(const JournalLine& line) {
  if (!file_) return;
  const std::string s = FormatJournalLine(line) + "\n";
  std::fwrite(s.data(), 1, s.size(), file_);
  std::fflush(file_);
  size_ += static_cast<int64_t>(s.size());
  // Rolling after the write keeps lines whole: with a cap of 100, a 30-byte line at size 90 makes
  // 120, then the file rolls.
  if (maxBytes_ > 0 && size_ >= maxBytes_) Roll();
}

void Journal::Roll() {
  std::fclose(file_);
  const std::string old = RolledPath(path_);
  std::rename(path_.c_str(), old.c_str());
  // When the rename failed the file is begun again in place: the cap holds either way.
  file_ = std::fopen(path_.c_str(), "wb");
  size_ = 0;
}

}  // namespace server
