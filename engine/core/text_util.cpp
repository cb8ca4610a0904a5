/*
 * Path, number, list and duration helpers for byte strings in which a high-bit byte leads a
 * two-byte character. The three file name functions rest on SplitPath, and both list splitters on
 * SplitOnCommas, which hands each part to a callback. Null text is read as empty or leaves the
 * function with nothing to do.
 */
#include "engine/core/text_util.h"

#include <cstdio>
#include <cstring>

namespace engine {

namespace {

char LowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Where the file name and its extension start in a path. The walk steps over both bytes of a
// two-byte character, whose second byte may look like '\\' or '.'.
struct PathParts {
  size_t name = 0;                 // behind the last '\\', '/' or drive colon
  size_t ext = std::string::npos;  // the extension's dot inside the file name
};

PathParts SplitPath(const std::string& path) {
  PathParts parts;
  for (size_t i = 0; i < path.size(); ++i) {
    const char c = path[i];
    if (static_cast<unsigned char>(c) & 0x80) {
      ++i;
    } else if (c == '\\' || c == '/' || c == ':') {
      parts.name = i + 1;
      // A dot in a folder name is no extension: "a.b\c" ends with none. Within the file name the
      // last dot wins, so "x.tar.gz" gives ".gz".
      parts.ext = std::string::npos;
    } else if (c == '.') {
      parts.ext = i;
    }
  }
  return parts;
}

template <typename Sink>
void SplitOnCommas(const char* text, Sink sink) {
  if (!text) return;
  const char* part = text;
  const char* p = text;
  for (; *p; ++p) {
    if (*p == ',') {
      sink(std::string(part, p));
      part = p + 1;
    }
  }
  // "a,,b" gives "a", "" and "b", but "a," gives only "a", and an empty text gives no part.
  if (p != part) sink(std::string(part, p));
}

}  // namespace

void LowerCaseInPlace(char* text) {
  if (!text) return;
  for (char* p = text; *p; ++p) {
    if (static_cast<unsigned char>(*p) & 0x80) {
      // Stepping over a missing trail byte would skip the NUL and run past the text.
      if (!p[1]) return;  // a lead byte at the end ends the walk
      ++p;                // keep the trail byte as it is
      continue;
    }
    *p = LowerAscii(*p);
  }
}

std::string GetFileExtLower(const char* path) {
  const std::string s = path ? path : "";
  const size_t dot = SplitPath(s).ext;
  if (dot == std::string::npos) return {};
  std::string ext = s.substr(dot);
  for (char& c : ext) c = LowerAscii(c);
  return ext;
}

std::string GetFileBaseName(const char* path) {
  const std::string s = path ? path : "";
  const PathParts parts = SplitPath(s);
  // The dot never lies before the name, because SplitPath forgets it at each separator, so the
  // subtraction cannot wrap. In "C:\a.b\pic.PNG" the name starts at 7 and the dot is at 10, giving
  // the 3 characters "pic".
  const size_t count = parts.ext == std::string::npos ? std::string::npos : parts.ext - parts.name;
  return s.substr(parts.name, count);
}

std::string GetFileNameLowerExt(const char* path) {
  return GetFileBaseName(path) + GetFileExtLower(path);
}

int32_t TextToInt(const char* text) {
  if (!text) return 0;
  const char* p = text;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  bool negative = false;
  // One sign at most is taken; "+-5" reads as 0 because the second sign is not a digit.
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  int64_t value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + (*p - '0');
    // Clamping at every digit keeps long inputs within 64 bits. The limit is one above the largest
    // positive result so that "-2147483648" is still reached; without the minus sign it is lowered
    // to 2147483647 below.
    if (value > 2147483648LL) value = 2147483648LL;
  }
  if (negative) value = -value;
  if (value > 2147483647LL) value = 2147483647LL;
  return static_cast<int32_t>(value);
}

std::string StripQuotes(const char* text) {
  const std::string s = text ? text : "";
  const size_t first = s.find('"');
  const size_t last = s.rfind('"');
  if (first == std::string::npos || first == last) return s;
  return s.substr(first + 1, last - first - 1);
}

int32_t SplitCommaList(const char* text, std::vector<std::string>* out) {
  SplitOnCommas(text, [out](std::string part) { out->push_back(std::move(part)); });
  return static_cast<int32_t>(out->size());
}

std::string FormatDuration(uint32_t ms) {
  char buf[32];
  // 3600000 still prints as "60:00", while 3600001 prints as "01:00:00"; part seconds are dropped.
  if (ms <= 3600000u) {
    std::snprintf(buf, sizeof buf, "%02u:%02u", ms / 60000u, ms / 1000u % 60u);
  } else {
    std::snprintf(buf, sizeof buf, "%02u:%02u:%02u", ms / 3600000u, ms / 60000u % 60u,
                  ms / 1000u % 60u);
  }
  return buf;
}

int32_t StringValue::AsBool() const {
  if (text_ == "TRUE") return 1;
  if (text_ == "FALSE") return 0;
  // Lower-case "true" lands here and reads as 0, and "2" stays 2, so the result is not limited to
  // 0 and 1.
  return AsInt();
}

int32_t StringValue::SplitValueList(const char* text, std::vector<StringValue>* out) {
  SplitOnCommas(text, [out](std::string part) { out->emplace_back(std::move(part), 5, 0); });
  return static_cast<int32_t>(out->size());
}

}  // namespace engine
