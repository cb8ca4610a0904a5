#include "hall/journal.h"

#include "platform/clock.h"

namespace hall {

Journal::~Journal() {
  if (file_) std::fclose(file_);
}

bool Journal::Open(const std::string& path) {
  std::lock_guard lock(mutex_);
  if (file_) std::fclose(file_);
  file_ = std::fopen(path.c_str(), "ab");
  return file_ != nullptr;
}

std::string JsonQuote(const std::string& bytes) {
  static const char* hex = "0123456789abcdef";
  std::string out = "\"";
  for (unsigned char c : bytes) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7F) {
      out += "\\u00";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

void Journal::Write(const std::string& event,
                    std::initializer_list<std::pair<const char*, std::string>> fields) {
  std::string line =
      "{\"t\":" + std::to_string(plat::UnixTimeMs()) + ",\"event\":" + JsonQuote(event);
  for (const auto& [k, v] : fields) line += "," + JsonQuote(k) + ":" + JsonQuote(v);
  line += "}\n";
  std::lock_guard lock(mutex_);
  if (!file_) return;
  std::fwrite(line.data(), 1, line.size(), file_);
  std::fflush(file_);
}

}  // namespace hall
