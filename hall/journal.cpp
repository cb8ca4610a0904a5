/*
 * Turns each event into one line of JSON and appends it to the open file, with a mutex that lets
 * several threads write.
 */
#include "hall/journal.h"

#include "net/json_quote.h"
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

void Journal::Write(const std::string& event,
                    std::initializer_list<std::pair<const char*, std::string>> fields) {
  std::string line =
      "{\"t\":" + std::to_string(plat::UnixTimeMs()) + ",\"event\":" + nbx::JsonQuote(event);
  for (const auto& [k, v] : fields) {
    line.append(",").append(nbx::JsonQuote(k)).append(":").append(nbx::JsonQuote(v));
  }
  line += "}\n";
  // The line is already complete here, so the lock covers only the file access and lines cannot
  // mix.
  std::lock_guard lock(mutex_);
  if (!file_) return;
  std::fwrite(line.data(), 1, line.size(), file_);
  std::fflush(file_);
}

}  // namespace hall
