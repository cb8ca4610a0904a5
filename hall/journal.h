// The hall's journal: one JSON object per line, for people and tests reading what happened.
#pragma once

#include <cstdio>
#include <initializer_list>
#include <mutex>
#include <string>
#include <utility>

namespace hall {

class Journal {
 public:
  Journal() = default;
  ~Journal();
  Journal(const Journal&) = delete;
  Journal& operator=(const Journal&) = delete;

  // Appends to the file; false when it cannot be opened (the journal then writes nowhere).
  bool Open(const std::string& path);
  // {"event": event, key: value, ...}; values are written as JSON strings, GBK bytes escaped.
  void Write(const std::string& event,
             std::initializer_list<std::pair<const char*, std::string>> fields = {});

 private:
  std::mutex mutex_;
  std::FILE* file_ = nullptr;
};

}  // namespace hall
