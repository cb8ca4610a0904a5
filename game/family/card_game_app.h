// CCardGameApp: the card-game family's application over the framework's GameApp. It registers
// the replay file type at every start, takes a replay file from the command line (replay mode),
// plays the program's sound resources while the game's sound effects are on, reacts to a broken
// network, and answers the family view's questions with the family's defaults (the landlord
// application overrides them).
#pragma once

#include <cstdint>
#include <string>

#include "framework/game_app.h"

class CCardGameApp : public GameApp {
 public:
  // The replay file type: extension, its ProgID with the ProgID's description, and the files of
  // the platform folder that the registration names.
  static constexpr const char* kReplayExtension = ".vqrep";
  static constexpr const char* kReplayProgId = "VqReplay";
  static constexpr const char* kReplayTypeName = "Velquin存盘文件";
  static constexpr const char* kReplayIconFile = "share\\Image\\common\\replayico.ico";
  static constexpr const char* kReplayPlayerProgram = "Zidovuva.exe";
  // The case-sensitive ending of a command line that switches replay mode on.
  static constexpr const char* kReplayEnding = "vqrep";
  static constexpr const char* kNetworkBrokenText = "您的网络出现了异常，请重新登录大厅。";
  static constexpr int kNetworkBrokenSeconds = 10;
  // The family's answers to the view's questions.
  static constexpr int32_t kDefaultTurnSeconds = 20;
  static constexpr int kDefaultSeatCardCapacity = 64;

  CCardGameApp(const char* shortName, int defaultPort, int versionMajor, int versionMinor);
  ~CCardGameApp() override;

  // ---- Overrides of the framework's slots.
  // The replay file type, then the framework's start-up.
  int InitInstance() override;
  // Plays the sound resource while the sound effects are on (GetSoundEffect); the name is the
  // resource id as decimal text, optionally after '#'. Other names play nothing.
  void PlaySoundResource(const char* name, uint32_t flags) override;
  // Hands are never recorded in this family.
  int HasRoomExtFlag20000() const override { return 0; }

  // ---- The family's own operations, in slot order.
  // Takes the replay file named on the whole command line (see SetWholeCommandLine): an
  // existing file that is not a folder is kept in GetReplayFilePath, and replay mode goes on
  // when the line ends in exactly "vqrep". 1 when a file was kept, else 0.
  virtual int ParseReplayCommandLine();
  // The connection broke: outside replay mode the view ends its hand, the program is set to
  // start again on exit and a 10-second quit box says why.
  virtual void OnNetworkBroken();
  virtual int GetRejectKanPaiAsk() const { return 0; }
  // Seconds put on a player's clock when the turn passes at the auction or the deal's end.
  virtual int32_t GetTurnSeconds() const { return kDefaultTurnSeconds; }
  // The card value that ranks above the ace and below the jokers, for the rank functions.
  virtual int GetLevelValue() const { return 0; }
  // Card slots per chair in a replay's card block.
  virtual int GetSeatCardCapacity() const { return kDefaultSeatCardCapacity; }

  // ---- Plain operations.
  // Writes the four keys of the replay file type under the classes root. A key that cannot be
  // written does not stop the others; the result counts the keys written.
  int RegisterReplayFileType();
  // The program's whole command line: its own path, a blank, then its arguments as given.
  void SetWholeCommandLine(std::string text) { wholeCommandLine_ = std::move(text); }
  const std::string& GetWholeCommandLine() const { return wholeCommandLine_; }
  const std::string& GetReplayFilePath() const { return replayFilePath_; }
  // The sound-effect setting (the framework's slot GetGameValue58).
  int GetSoundEffect() const { return GetGameValue58(); }

 protected:
  // Plays sound resource `id` (framework/game_utils.h); tests record it instead.
  virtual void PlaySoundById(int id, uint32_t flags);

 private:
  std::string wholeCommandLine_;
  std::string replayFilePath_;
};
