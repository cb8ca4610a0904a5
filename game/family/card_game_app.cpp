/*
 * Registers the replay file type, takes a replay from the command line, plays sounds while the
 * effects are on and ends the program when the network breaks. SetWholeCommandLine has to store
 * the text before ParseReplayCommandLine runs, since parsing reads only that copy. A successful
 * parse leaves the file path behind and may switch on replay mode, which OnNetworkBroken checks
 * later.
 */
#include "game/family/card_game_app.h"

#include <cstdlib>
#include <string_view>

#include "framework/game_utils.h"
#include "platform/fs.h"
#include "platform/registry.h"

namespace {

// Every '"' becomes a blank, then blanks go from both ends.
std::string Unquoted(std::string_view line) {
  std::string s(line);
  for (char& c : s) {
    if (c == '"') c = ' ';
  }
  return TrimSpaces(s);
}

bool IsExistingFile(const std::string& path) {
  return !path.empty() && plat::PathExists(path) && !plat::IsDirectory(path);
}

// A sound resource name as its id: decimal digits, optionally after '#'; -1 otherwise.
int SoundResourceId(const char* name) {
  if (name == nullptr) return -1;
  std::string_view n(name);
  if (!n.empty() && n.front() == '#') n.remove_prefix(1);
  // Nine digits at most keep the sum inside an int (999999999 fits). A lone # is empty by now and
  // gives -1.
  if (n.empty() || n.size() > 9) return -1;
  int id = 0;
  for (char c : n) {
    if (c < '0' || c > '9') return -1;
    id = id * 10 + (c - '0');
  }
  return id;
}

}  // namespace

CCardGameApp::CCardGameApp(const char* shortName, int defaultPort, int versionMajor,
                           int versionMinor)
    : GameApp(shortName, defaultPort, versionMajor, versionMinor) {}

CCardGameApp::~CCardGameApp() = default;

int CCardGameApp::InitInstance() {
  // The count of keys written is dropped, so a refused registry write does not stop the start.
  RegisterReplayFileType();
  return GameApp::InitInstance();
}

void CCardGameApp::PlaySoundResource(const char* name, uint32_t flags) {
  if (GetSoundEffect() == 0) return;
  const int id = SoundResourceId(name);
  if (id >= 0) PlaySoundById(id, flags);
}

// The leading :: reaches the free function; the member of the same name, which takes text, would
// hide it.
void CCardGameApp::PlaySoundById(int id, uint32_t flags) { ::PlaySoundResource(id, flags); }

int CCardGameApp::ParseReplayCommandLine() {
  const std::string line = Unquoted(wholeCommandLine_);
  const std::string self = plat::GetExePath();
  // An empty program path would match at position 0 and turn the whole line into the argument.
  const size_t at = self.empty() ? std::string::npos : line.find(self);
  if (at == std::string::npos) return 0;
  std::string argument = TrimSpaces(std::string_view(line).substr(at + self.size()));
  if (!IsExistingFile(argument)) {
    // A path as the system spells it (UTF-8, '/') is taken in the program's own form.
    std::string converted = plat::FromLinuxPath(argument);
    if (!IsExistingFile(converted)) return 0;
    argument = std::move(converted);
  }
  const std::string_view ending(kReplayEnding);
  // Tests the whole trimmed line, case included: x.vqrep switches replay mode on, while x.VQREP is
  // only kept as the path.
  if (line.size() >= ending.size() && line.compare(line.size() - ending.size(), ending.size(), ending) == 0)
    SetReplayMode(1);
  replayFilePath_ = std::move(argument);
  return 1;
}

void CCardGameApp::OnNetworkBroken() {
  if (IsReplayMode()) return;
  SetRestartOnExit(1);
  ShowMessageAndQuit(kNetworkBrokenText, kNetworkBrokenSeconds, 0, nullptr);
}

int CCardGameApp::RegisterReplayFileType() {
  using plat::registry::Root;
  const std::string platformDir = GetPlatformDir();
  const std::string progId(kReplayProgId);
  const std::string keys[4][2] = {
      {kReplayExtension, progId},
      {progId, kReplayTypeName},
      {progId + "\\DefaultIcon", platformDir + kReplayIconFile},
      {progId + "\\Shell\\Open\\Command", platformDir + kReplayPlayerProgram + " %1"},
  };
  int written = 0;
  for (const auto& key : keys) {
    if (plat::registry::SetString(Root::kClasses, key[0], "", key[1])) ++written;
  }
  return written;
}
