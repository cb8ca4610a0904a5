#include "platform/ini.h"

#include <climits>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/fs.h"
#include "platform/text.h"

namespace plat {
namespace {

// Profile files are small; anything larger is not one of ours and reads as missing.
constexpr size_t kMaxIniBytes = 8u << 20;

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// One line of the text: where it starts, its content without the line break, and where the
// next line starts.
struct Line {
  size_t begin;
  size_t end;   // end of the content
  size_t next;  // start of the next line
};

std::vector<Line> SplitLines(std::string_view text) {
  std::vector<Line> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    size_t end = nl == std::string_view::npos ? text.size() : nl;
    size_t next = nl == std::string_view::npos ? text.size() : nl + 1;
    size_t contentEnd = end > pos && text[end - 1] == '\r' ? end - 1 : end;
    lines.push_back({pos, contentEnd, next});
    pos = next;
  }
  return lines;
}

enum class Kind { kBlank, kComment, kSection, kKey, kOther };

struct Parsed {
  Kind kind;
  std::string_view name;   // section or key name
  std::string_view value;  // key value, trimmed
};

Parsed ParseLine(std::string_view line) {
  std::string_view t = Trim(line);
  if (t.empty()) return {Kind::kBlank, {}, {}};
  if (t.front() == ';') return {Kind::kComment, {}, {}};
  if (t.front() == '[') {
    size_t close = t.find(']');
    std::string_view name = close == std::string_view::npos ? t.substr(1) : t.substr(1, close - 1);
    return {Kind::kSection, Trim(name), {}};
  }
  size_t eq = t.find('=');
  if (eq == std::string_view::npos) return {Kind::kOther, {}, {}};
  std::string_view key = Trim(t.substr(0, eq));
  if (key.empty()) return {Kind::kOther, {}, {}};
  return {Kind::kKey, key, Trim(t.substr(eq + 1))};
}

std::string_view StripQuotes(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
    return v.substr(1, v.size() - 2);
  }
  return v;
}

bool HasLineBreak(std::string_view s) {
  return s.find('\n') != std::string_view::npos || s.find('\r') != std::string_view::npos;
}

std::mutex& WriteMutex() {
  static std::mutex m;
  return m;
}

}  // namespace

int ParseIniInt(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > static_cast<int64_t>(INT_MAX) + 1) value = static_cast<int64_t>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

bool FindIniValue(std::string_view text, std::string_view section, std::string_view key,
                  std::string& value) {
  bool inSection = false;
  for (const Line& l : SplitLines(text)) {
    Parsed p = ParseLine(text.substr(l.begin, l.end - l.begin));
    if (p.kind == Kind::kSection) {
      // The first section of that name holds the answer; later ones of the same name are not
      // read, as the Windows functions stop at the first.
      if (inSection) return false;
      inSection = GbkEqualsNoCase(p.name, section);
    } else if (inSection && p.kind == Kind::kKey && GbkEqualsNoCase(p.name, key)) {
      value.assign(StripQuotes(p.value));
      return true;
    }
  }
  return false;
}

bool SetIniValue(std::string& text, std::string_view section, std::string_view key,
                 std::string_view value) {
  std::string_view sectionName = Trim(section);
  std::string_view keyName = Trim(key);
  if (sectionName.empty() || keyName.empty() || HasLineBreak(section) || HasLineBreak(key) ||
      HasLineBreak(value) || section.find(']') != std::string_view::npos ||
      key.find('=') != std::string_view::npos || keyName.front() == '[' || keyName.front() == ';') {
    return false;
  }
  std::vector<Line> lines = SplitLines(text);
  // New lines follow the file's own line ending; a new file gets CRLF.
  std::string eol = "\r\n";
  if (!lines.empty() && lines[0].next > lines[0].end && text[lines[0].end] == '\n') eol = "\n";

  bool inSection = false;
  bool found = false;
  size_t insertAt = 0;  // after the last non-blank line of the section
  for (const Line& l : lines) {
    std::string_view content(text.data() + l.begin, l.end - l.begin);
    Parsed p = ParseLine(content);
    if (p.kind == Kind::kSection) {
      if (inSection) break;
      if (GbkEqualsNoCase(p.name, sectionName)) {
        inSection = found = true;
        insertAt = l.next;
      }
      continue;
    }
    if (!inSection) continue;
    if (p.kind == Kind::kKey && GbkEqualsNoCase(p.name, keyName)) {
      // Keep the key as the file spells it; replace what follows the '='.
      size_t eq = content.find('=');
      std::string replaced = std::string(Trim(content.substr(0, eq))) + "=" + std::string(value);
      text.replace(l.begin, l.end - l.begin, replaced);
      return true;
    }
    if (p.kind != Kind::kBlank) insertAt = l.next;
  }

  std::string addition;
  if (found) {
    if (insertAt > 0 && text[insertAt - 1] != '\n') addition += eol;
    addition.append(keyName).append("=").append(value).append(eol);
    text.insert(insertAt, addition);
    return true;
  }
  if (!text.empty() && text.back() != '\n') addition += eol;
  addition.append("[").append(sectionName).append("]").append(eol);
  addition.append(keyName).append("=").append(value).append(eol);
  text += addition;
  return true;
}

std::string GetIniString(std::string_view section, std::string_view key,
                         std::string_view defaultValue, std::string_view path) {
  std::string text;
  std::string value;
  if (ReadFileBytes(path, text, kMaxIniBytes) == FileStatus::kOk &&
      FindIniValue(text, section, key, value)) {
    return value;
  }
  return std::string(defaultValue);
}

int GetIniInt(std::string_view section, std::string_view key, int defaultValue,
              std::string_view path) {
  std::string text;
  std::string value;
  if (ReadFileBytes(path, text, kMaxIniBytes) == FileStatus::kOk &&
      FindIniValue(text, section, key, value) && !value.empty()) {
    return ParseIniInt(value);
  }
  return defaultValue;
}

bool WriteIniString(std::string_view section, std::string_view key, std::string_view value,
                    std::string_view path) {
  std::lock_guard<std::mutex> lock(WriteMutex());
  std::string text;
  FileStatus status = ReadFileBytes(path, text, kMaxIniBytes);
  // Only a missing file starts empty: a file that exists but cannot be read must not be
  // replaced by one holding just the new key.
  if (status != FileStatus::kOk && status != FileStatus::kNotFound) return false;
  if (!SetIniValue(text, section, key, value)) return false;
  return WriteFileBytes(path, text.data(), text.size());
}

bool WriteIniInt(std::string_view section, std::string_view key, int value, std::string_view path) {
  return WriteIniString(section, key, std::to_string(value), path);
}

}  // namespace plat
