#include "server/journal.h"

#include <cerrno>
#include <cstring>

namespace server {

std::string JsonString(std::string_view text) {
  static const char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (char ch : text) {
    const unsigned char b = static_cast<unsigned char>(ch);
    if (b == '"' || b == '\\') {
      out += '\\';
      out += ch;
    } else if (b == '\n') {
      out += "\\n";
    } else if (b < 0x20 || b >= 0x7F) {
      out += "\\u00";
      out += kHex[b >> 4];
      out += kHex[b & 0xF];
    } else {
      out += ch;
    }
  }
  out += '"';
  return out;
}

std::string FormatJournalLine(const JournalLine& l) {
  std::string s = "{\"t\":" + std::to_string(l.t) + ",\"conn\":" + std::to_string(l.conn) +
                  ",\"uid\":" + std::to_string(l.uid) + ",\"chair\":" + std::to_string(l.chair) +
                  ",\"dir\":" + JsonString(l.dir ? l.dir : "") + ",\"id\":" + std::to_string(l.id);
  if (l.len >= 0) s += ",\"len\":" + std::to_string(l.len);
  if (l.code >= 0) s += ",\"code\":" + std::to_string(l.code);
  if (!l.note.empty()) s += ",\"note\":" + JsonString(l.note);
  s += '}';
  return s;
}

Journal::~Journal() {
  if (file_) std::fclose(file_);
}

bool Journal::Open(const std::string& path, std::string* error) {
  if (file_) std::fclose(file_);
  file_ = std::fopen(path.c_str(), "ab");
  if (!file_ && error) *error = "cannot open the journal " + path + ": " + std::strerror(errno);
  return file_ != nullptr;
}

void Journal::Write(const JournalLine& line) {
  if (!file_) return;
  const std::string s = FormatJournalLine(line) + "\n";
  std::fwrite(s.data(), 1, s.size(), file_);
  std::fflush(file_);
}

}  // namespace server
