// CReplayPanel: the replay recorder and player. It records a hand's notifications into a .vqrep
// image and saves it, and it plays a replay file back: the table snapshot goes into the
// application, the view is reset, and each record is handed to the dispatcher at the pace it
// was recorded (no pause longer than the max gap). The panel is a board with five buttons, a
// seek bar and a time text. CReplayV1 writes and reads the ordinary tables' format, CReplayV2
// the matches' (panels/replay_format.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/byte_buffer.h"
#include "engine/objects/control_base.h"
#include "panels/replay_format.h"
#include "platform/loop.h"
#include "platform/sync.h"

namespace engine {
class Button;
class Entity;
class ListBox;
class ProgressBar;
class TextEntity;
}  // namespace engine

// Where the player's records and view resets go: the game's notification handler and the root
// frame. The application wires the real ones in; tests record them.
class IReplayDispatcher {
 public:
  virtual ~IReplayDispatcher() = default;
  // One recorded notification, treated exactly like one from the server.
  virtual void DispatchRecord(uint32_t id, const uint8_t* data, uint32_t length) = 0;
  // The snapshot went back into the application: the view resets its table (first format) or
  // shows the elimination round (second format).
  virtual void ResetView(bool matchFormat) = 0;
};

// The application's own dispatcher, used by a panel that was given no other: a record goes to
// the application's notification handler under the engine's tick lock (taken through
// `lockOwner`), as a server notification does; a view reset goes to the root frame when it is a
// CGameFrame (the table's reset, or the elimination round for the match format). Without a
// handler or such a frame that part goes nowhere.
class CAppReplayDispatcher : public IReplayDispatcher {
 public:
  explicit CAppReplayDispatcher(engine::Entity* lockOwner) : lockOwner_(lockOwner) {}
  void DispatchRecord(uint32_t id, const uint8_t* data, uint32_t length) override;
  void ResetView(bool matchFormat) override;

 private:
  engine::Entity* lockOwner_;
};

// The panel's command codes (from its own widgets and its timed step).
enum ReplayCommand : uint32_t {
  kReplayCmdPlay = 80000001,
  kReplayCmdTimedStep = 80000002,
  kReplayCmdReset = 80000003,
  kReplayCmdPrevStep = 80000004,
  kReplayCmdNextStep = 80000005,
  kReplayCmdOpenFile = 80000006,
  kReplayCmdTipShow = 80000007,
  kReplayCmdTipHide = 80000008,
  // A pick in the replay file list (wparam: the entry's index).
  kReplayCmdFilePicked = 80000009,
};

class CReplayPanel : public engine::ControlBase {
 public:
  static constexpr int kDefaultMaxGap = 10000;
  // Skin pictures of the panel.
  static constexpr const char* kBoardImage = "Rep_bitBoard";
  static constexpr const char* kThumbImage = "Rep_bitThumb";
  static constexpr const char* kBarImage = "Rep_Rrogressbar";
  static constexpr const char* kIconImage = "GameIcon";

  explicit CReplayPanel(const replay::ReplayLayout& layout);
  ~CReplayPanel() override;

  // Builds the board, the buttons, the seek bar and the time text from the skin.
  void Create();
  int HandleEvent(const engine::EngineEvent* ev) override;

  // A dispatcher of the caller's; null goes back to the application's own.
  void SetDispatcher(IReplayDispatcher* dispatcher) { dispatcher_ = dispatcher; }
  IReplayDispatcher* GetDispatcher() { return dispatcher_ ? dispatcher_ : &appDispatcher_; }

  // Playback controls.
  virtual void TogglePlay();
  virtual void OnPrevStepButton();
  virtual void OnNextStepButton();
  virtual void OpenReplayFile(const std::string& path);
  // Lists the .vqrep files of the program's "replays\" folder and of the user's replay folder;
  // picking one opens it.
  virtual void ChooseReplayFile();
  virtual void Reset();
  virtual void OnPlayTimer();
  virtual void SetMaxGap(int ms) { maxGap_ = ms; }

  // Recording.
  virtual void StartRecord();
  virtual void WriteGameBlock() = 0;
  virtual void WritePlayerRecord(int index) = 0;
  virtual void AddRecord(uint32_t id, const void* data, uint32_t length);
  // Keeps a whole record (12-byte head and data) as the key record; saving stores it behind the
  // message records. A record that does not hold together is ignored; a later one replaces it.
  virtual void AddKeyRecord(const void* record, uint32_t length);
  // Ends the recording; with write set the file is written. Returns the file's path.
  virtual std::string SaveReplay(int write);
  // 1 when the file's bytes make a whole replay of this format, else 0 with the image empty.
  virtual int LoadReplay(const uint8_t* bytes, uint32_t size);
  // The snapshot back into the application, the view reset, playback at the first record.
  virtual void ResetPlayback();

  // The image and its parts; null when missing.
  engine::ByteBuffer& GetData() { return image_; }
  virtual const uint8_t* GetGameBlock();
  virtual const uint8_t* GetPlayerRecord(int index);
  virtual const uint8_t* GetKeyRecord();
  virtual uint32_t GetFirstRecordOffset();
  // The user's replay folder made, "user.text" written, the icon written once; the file path.
  virtual std::string BuildReplayPath();

  // Seeking and stepping.
  virtual void SeekToIndex(int n);
  virtual void SeekToTime(uint32_t ms);
  // Dispatches the record at the read position; the time of the next record, or -1 at the end.
  virtual int64_t StepReplay();
  virtual void StepBack();
  int64_t GetCurrentTime() const { return currentTime_; }
  virtual void UpdateButtons();
  virtual void UpdateTimeText();
  virtual void ShowButtonTip(uint32_t buttonId);
  virtual void DispatchRecord(uint32_t id, const uint8_t* data, uint32_t length);
  int IsRecording() const { return recording_; }
  virtual void SetStepBackEnabled(bool on);

  // State, for the view and the tests.
  const replay::ReplayLayout& Layout() const { return layout_; }
  bool IsMatchFormat() const { return layout_.headerSize == replay::kLayoutV2.headerSize; }
  int GetRecordIndex() const { return recordIndex_; }
  int IsPlaying() const { return playing_; }
  int GetMaxGap() const { return maxGap_; }
  uint32_t GetRecordCount() const;
  uint32_t GetLastRecordTime() const;
  engine::Button* PlayButton() const { return play_; }
  engine::Button* ResetButton() const { return reset_; }
  engine::Button* PrevStepButton() const { return prev_; }
  engine::Button* NextStepButton() const { return next_; }
  engine::Button* OpenFileButton() const { return open_; }
  engine::ProgressBar* SeekBar() const { return bar_; }
  engine::TextEntity* Tip() const { return tip_; }
  engine::ListBox* FileList() const { return fileList_; }
  // The files the last ChooseReplayFile listed, in the list's order.
  const std::vector<std::string>& ListedFiles() const { return listedFiles_; }
  // Upload threads of saved match replays, kept until the panel goes.
  size_t StartedUploads() const { return uploads_.size(); }
  // Uploads whose outcome came back (and was logged).
  int FinishedUploads() const { return uploadsDone_; }
  bool StepBackForbidden() const { return stepBackForbidden_ != 0; }

 protected:
  uint32_t HeaderWord(uint32_t pos) const;
  void SetHeaderWord(uint32_t pos, uint32_t value);
  void WriteHeader(const uint8_t* header);
  void AppendBlock(const void* data, uint32_t size);
  // Uploads a saved file by FTP to the [Replay] host of the program ini (none without a host).
  void UploadReplay(const std::string& path);

 private:
  void SetPlayImage(const char* name);
  void CancelStep();
  void Rewind();
  void PickListedFile(uint32_t index);
  void OnUploadDone(plat::Message& msg);

  const replay::ReplayLayout layout_;
  IReplayDispatcher* dispatcher_ = nullptr;
  CAppReplayDispatcher appDispatcher_{this};
  int maxGap_ = kDefaultMaxGap;
  engine::Button* play_ = nullptr;
  engine::Button* prev_ = nullptr;
  engine::Button* next_ = nullptr;
  engine::Button* reset_ = nullptr;
  engine::Button* open_ = nullptr;
  uint64_t stepHandle_ = 0;
  int64_t referenceTime_ = 0;
  engine::ProgressBar* bar_ = nullptr;
  engine::TextEntity* tip_ = nullptr;
  engine::TextEntity* board_ = nullptr;
  engine::ListBox* fileList_ = nullptr;
  std::vector<std::string> listedFiles_;
  engine::ByteBuffer image_;
  std::vector<uint8_t> keyRecord_;
  uint32_t readPos_ = 0;
  int recordIndex_ = 0;
  uint32_t startTick_ = 0;
  int64_t currentTime_ = 0;
  int playing_ = 0;
  int recording_ = 0;
  int stepBackForbidden_ = 0;
  // Changes whenever the image is replaced, so a step notices a handler that reloaded it.
  uint64_t imageSerial_ = 0;
  int uploadsDone_ = 0;
  plat::WindowId uploadWindow_ = 0;
  std::vector<std::unique_ptr<plat::Thread>> uploads_;
};

// Ordinary tables: the snapshot is the room, the table and the chairs' records.
class CReplayV1 : public CReplayPanel {
 public:
  CReplayV1() : CReplayPanel(replay::kLayoutV1) {}
  void StartRecord() override;
  void WriteGameBlock() override;
  void WritePlayerRecord(int index) override;
  void ResetPlayback() override;
  void UpdateButtons() override;
};

// Matches: the snapshot is the match table head and its start-up player records.
class CReplayV2 : public CReplayPanel {
 public:
  CReplayV2() : CReplayPanel(replay::kLayoutV2) {}
  void StartRecord() override;
  void WriteGameBlock() override;
  void WritePlayerRecord(int index) override;
  void ResetPlayback() override;
};
