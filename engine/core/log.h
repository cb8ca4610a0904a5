// The engine's two line logs in the program folder: the daily log "Game<yyyymmdd>.log" and the
// run log GameRun.log, which each start of the engine empties. Each line carries the local date
// and time; the file is opened and closed for every line, and a line that cannot be written is
// dropped.
#pragma once

#include <string>

namespace engine {

void EngineLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Empties GameRun.log and writes its first line, "GameCore Start".
void StartRunLog();
void RunLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The line texts as written, for a message and the current local time.
std::string EngineLogLine(const char* message);
std::string RunLogLine(const char* message);
// The daily log's file name for the current local date.
std::string EngineLogFileName();

// Where the engine's message boxes go: the platform's box unless a sink is installed (tests).
// An empty caption stands for the application's title.
using MessageBoxSink = void (*)(const std::string& text, const std::string& caption);
void SetMessageBoxSink(MessageBoxSink sink);
void ShowEngineMessageBox(const std::string& text, const std::string& caption);

// Shows "<operation> 由于以下错误而失败: <reason>" for the calling thread's last system error,
// titled "错误".
void ShowLastErrorBox(const char* operation);

}  // namespace engine
