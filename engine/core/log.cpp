/*
 * Turns printf-style text into date-stamped lines for two files, and passes message boxes to a
 * replaceable sink. EngineLog and RunLog share one path: FormatMessage builds the text, a line
 * function adds stamp and gap, and Append writes it under the module path. StartRunLog writes the
 * file whole instead of appending, so it has to come before the RunLog lines that should survive.
 */
#include "engine/core/log.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/core/files.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "platform/msgbox.h"

namespace engine {

namespace {

constexpr size_t kMaxMessage = 1023;
const char* const kErrorCaption = "错误";

// A null format or a formatting error yields an empty text, so the caller still writes a line with
// just its time stamp.
std::string FormatMessage(const char* format, va_list args) {
  char buf[kMaxMessage + 1];
  const int n = std::vsnprintf(buf, sizeof buf, format ? format : "", args);
  if (n < 0) return {};
  return buf;  // vsnprintf already cut the text to kMaxMessage characters
}

std::string Line(const char* message, const char* gap) {
  const plat::LocalTime t = plat::LocalNow();
  // The 64 spare bytes hold the rest of the line: with a four-digit year, 23 for the stamp, at
  // most 6 for the gap, 2 for the line end and 1 for the NUL, 32 in all.
  char buf[kMaxMessage + 64];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%02d     %02d:%02d:%02d%s%s\r\n", t.year, t.month,
                t.day, t.hour, t.minute, t.second, gap, message ? message : "");
  return buf;
}

void Append(const std::string& name, const std::string& line) {
  plat::AppendFileBytes(GetModulePath(name.c_str()), line.data(), line.size());
}

void DefaultSink(const std::string& text, const std::string& caption) {
  plat::ShowMessageBox(nullptr, caption, text, plat::MsgBoxButtons::Ok,
                       caption == kErrorCaption ? plat::MsgBoxIcon::Error : plat::MsgBoxIcon::None);
}

// Never null, since SetMessageBoxSink turns null into DefaultSink; ShowEngineMessageBox therefore
// calls it unchecked.
MessageBoxSink g_sink = DefaultSink;

}  // namespace

std::string EngineLogLine(const char* message) {
  return Line(message, "      ");
}
std::string RunLogLine(const char* message) {
  return Line(message, "     ");
}

std::string EngineLogFileName() {
  const plat::LocalTime t = plat::LocalNow();
  char buf[48];
  std::snprintf(buf, sizeof buf, "Game%d%02d%02d.log", t.year, t.month, t.day);
  return buf;
}

void EngineLog(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string message = FormatMessage(format, args);
  va_end(args);
  Append(EngineLogFileName(), EngineLogLine(message.c_str()));
}

void StartRunLog() {
  const std::string line = RunLogLine("GameCore Start");
  plat::WriteFileBytes(GetModulePath("GameRun.log"), line.data(), line.size());
}

void RunLog(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string message = FormatMessage(format, args);
  va_end(args);
  Append("GameRun.log", RunLogLine(message.c_str()));
}

void SetMessageBoxSink(MessageBoxSink sink) {
  g_sink = sink ? sink : DefaultSink;
}

void ShowEngineMessageBox(const std::string& text, const std::string& caption) {
  g_sink(text, caption);
}

void ShowLastErrorBox(const char* operation) {
  // Read first, because the library calls below may change errno.
  const int code = errno;
  char text[400];
  std::snprintf(text, sizeof text, "%s 由于以下错误而失败: %s", operation ? operation : "",
                std::strerror(code));
  ShowEngineMessageBox(text, kErrorCaption);
}

}  // namespace engine
