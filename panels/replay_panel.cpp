// The replay image, the recorder, the loader and the playback of CReplayPanel. The widgets are
// in replay_panel_view.cpp.
#include "panels/replay_panel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/core/compress.h"
#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/core/upload_task.h"
#include "engine/objects/progress_bar.h"
#include "framework/game_app.h"
#include "framework/game_notify.h"
#include "framework/game_utils.h"
#include "framework/replay_records.h"
#include "panels/game_frame.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "platform/ini.h"

using namespace replay;

namespace {

// The message the upload thread posts to the panel's upload window when it ends.
constexpr uint32_t kUploadDoneMessage = 0x8700;

// Refused files are only logged through here; the caller still has to clear the image and return.
void LogRefusal(const char* why) { engine::EngineLog("录像文件无效(%s)", why); }

// Lower-case ASCII letters of a file name's extension (the part after its last '.').
std::string LowerExtension(std::string name) {
  const size_t dot = name.rfind('.');
  // A name without a dot has no extension and comes back unchanged. Only A to Z are changed, so
  // other bytes after the dot keep their values.
  if (dot == std::string::npos) return name;
  for (size_t i = dot + 1; i < name.size(); ++i) {
    if (name[i] >= 'A' && name[i] <= 'Z') name[i] = static_cast<char>(name[i] - 'A' + 'a');
  }
  return name;
}

// The file name after the last separator ('\' or '/', reading GBK).
std::string FileNameOf(const std::string& path) {
  size_t start = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    const auto c = static_cast<unsigned char>(path[i]);
    if (c > 0x80) {
      // Skips the trail byte of a two-byte character, which may equal a backslash and would
      // otherwise cut the name in the middle of that character.
      ++i;
    } else if (c == '\\' || c == '/') {
      start = i + 1;
    }
  }
  return path.substr(start);
}

// A 32-bit word of the card game's game-data block; 0 outside the block.
uint32_t GameDataWord(GameApp* app, uint32_t index) {
  const GameDataBlock block = app->GetGameDataBlock();
  // The whole word must lie inside the block: index 8 needs a capacity of at least 36 bytes.
  if (!block.data || (index + 1) * 4 > block.capacity) return 0;
  return ReadU32(block.data + index * 4);
}

}  // namespace

// The layout is fixed for the panel's life; the shared code finds its header fields and blocks
// through it, so one implementation serves both formats.
CReplayPanel::CReplayPanel(const ReplayLayout& layout) : layout_(layout) {}

// The order matters: the threads post their end message to the upload window, so they are joined
// before that window is removed.
CReplayPanel::~CReplayPanel() {
  // Upload threads end on their own; each is joined here.
  uploads_.clear();
  if (uploadWindow_ != 0) plat::RemoveWindow(uploadWindow_);
}

// ---- the image ----

uint32_t CReplayPanel::HeaderWord(uint32_t pos) const {
  // An image too short for its header reads as zero words. That makes the record count 0, and
  // StepReplay then has nothing to play.
  if (static_cast<uint32_t>(image_.GetLength()) < layout_.headerSize) return 0;
  return ReadU32(const_cast<engine::ByteBuffer&>(image_).GetData() + pos);
}

// Does nothing until a header is present, so callers needn't test for one before storing a field.
void CReplayPanel::SetHeaderWord(uint32_t pos, uint32_t value) {
  if (static_cast<uint32_t>(image_.GetLength()) < layout_.headerSize) return;
  WriteU32(image_.GetData() + pos, value);
}

uint32_t CReplayPanel::GetRecordCount() const { return HeaderWord(layout_.countPos); }
uint32_t CReplayPanel::GetLastRecordTime() const { return HeaderWord(layout_.lastTimePos); }

void CReplayPanel::WriteHeader(const uint8_t* header) {
  // Starting a new image drops the old one and its playback position together. The raised serial
  // tells a StepReplay still waiting on its handler that the bytes it was reading are gone.
  image_.Clear();
  ++imageSerial_;
  readPos_ = 0;
  recordIndex_ = 0;
  currentTime_ = 0;
  image_.Append(header, layout_.headerSize);
}

void CReplayPanel::AppendBlock(const void* data, uint32_t size) {
  // Blocks are accepted only behind a header, because every offset counts from the header's first
  // byte. WriteHeader therefore has to come first, then the game block, then the players in index
  // order.
  if (static_cast<uint32_t>(image_.GetLength()) < layout_.headerSize) return;
  image_.Append(data, size);
}

const uint8_t* CReplayPanel::GetGameBlock() {
  // The pointer handed out leads into the image, so use it before anything is appended or the
  // image is cleared.
  if (static_cast<uint32_t>(image_.GetLength()) < layout_.headerSize + layout_.gameBlockSize)
    return nullptr;
  return image_.GetData() + layout_.GameBlockOffset();
}

const uint8_t* CReplayPanel::GetPlayerRecord(int index) {
  const uint8_t* block = GetGameBlock();
  if (!block || index < 0) return nullptr;
  // The count comes from the game block itself, and the record's end is tested separately against
  // the image. In the first format record 2 starts at 108 + 216 + 2 * 192 = 708 and needs 900
  // bytes of image.
  const uint32_t count = ReadU32(block + layout_.playerCountPos);
  if (static_cast<uint32_t>(index) >= count) return nullptr;
  const uint64_t end = static_cast<uint64_t>(layout_.PlayerOffset(index)) + layout_.playerSize;
  if (end > static_cast<uint32_t>(image_.GetLength())) return nullptr;
  return image_.GetData() + layout_.PlayerOffset(index);
}

const uint8_t* CReplayPanel::GetKeyRecord() {
  const auto key = static_cast<int32_t>(HeaderWord(layout_.keyPos));
  // A key of -1 means there is no key record. The head must lie inside the image before its length
  // word is read below, and then the data must fit too.
  if (key < 0 || image_.GetLength() < key ||
      static_cast<uint64_t>(key) + kRecordHeadBytes > static_cast<uint32_t>(image_.GetLength()))
    return nullptr;
  const uint8_t* p = image_.GetData() + key;
  if (static_cast<uint64_t>(key) + kRecordHeadBytes + ReplayRecord::ReadFrom(p).length >
      static_cast<uint32_t>(image_.GetLength()))
    return nullptr;
  return p;
}

uint32_t CReplayPanel::GetFirstRecordOffset() {
  const uint8_t* block = GetGameBlock();
  if (!block) return 0;
  // The cap limits the offset to eight player records. With 4 players in the second format the
  // first message record is at 172 + 252 + 4 * 180 = 1144.
  const uint32_t count = std::min(ReadU32(block + layout_.playerCountPos), kMaxReplayPlayers);
  return layout_.PlayerOffset(count);
}

// ---- recording ----

void CReplayPanel::StartRecord() {
  // The image isn't touched here: the format's override calls this first and then writes a fresh
  // header. Record times count from the tick taken here.
  recording_ = 1;
  keyRecord_.clear();
  startTick_ = plat::TickCount();
}

void CReplayPanel::AddRecord(uint32_t id, const void* data, uint32_t length) {
  if (static_cast<uint32_t>(image_.GetLength()) < layout_.headerSize) return;
  // A record without data is allowed; a null pointer with a length is not.
  if (!data && length != 0) return;
  const uint32_t time = plat::TickDiff(plat::TickCount(), startTick_);
  uint8_t head[kRecordHeadBytes];
  ReplayRecord{time, id, length}.WriteTo(head);
  if (image_.Append(head, kRecordHeadBytes) < 0) return;
  // A record whose data does not fit leaves only bytes behind the counted records, which no
  // reader looks at.
  if (length != 0 && image_.Append(data, length) < 0) return;
  // The count and last time change only once the head and data are both in. A record with 20 data
  // bytes adds 32 bytes to the image and 1 to the count.
  SetHeaderWord(layout_.countPos, GetRecordCount() + 1);
  SetHeaderWord(layout_.lastTimePos, time);
}

void CReplayPanel::AddKeyRecord(const void* record, uint32_t length) {
  if (static_cast<uint32_t>(image_.GetLength()) < layout_.headerSize) return;
  if (!record || length < kRecordHeadBytes) return;
  const ReplayRecord head = ReplayRecord::ReadFrom(static_cast<const uint8_t*>(record));
  // The record comes with its own 12-byte head, whose length word must agree with the size passed
  // in: 52 bytes need a length of 40. Otherwise GetKeyRecord would later find a wrong end.
  if (head.length != length - kRecordHeadBytes) return;
  // Kept aside until the recording is saved: inside the stream of message records it would be
  // read as one of them.
  const auto* bytes = static_cast<const uint8_t*>(record);
  // A later key record replaces the earlier one, so one at most is saved.
  keyRecord_.assign(bytes, bytes + length);
}

std::string CReplayPanel::SaveReplay(int write) {
  recording_ = 0;
  // The path is built even when nothing is to be written, which also creates its folders. It is
  // returned in either case, so a returned path doesn't prove that a file exists.
  const std::string path = BuildReplayPath();
  const uint32_t length = static_cast<uint32_t>(image_.GetLength());
  bool written = false;
  if (length >= layout_.headerSize && !keyRecord_.empty()) {
    // The key record goes behind the message records.
    const int32_t offset = image_.GetLength();
    // The header's count isn't raised for the key record, so playback stops before it and reaches
    // it only through keyPos. If the append fails, keyPos keeps the -1 written at the start.
    if (image_.Append(keyRecord_.data(), static_cast<uint32_t>(keyRecord_.size())) >= 0)
      SetHeaderWord(layout_.keyPos, static_cast<uint32_t>(offset));
  }
  keyRecord_.clear();
  if (image_.GetLength() >= static_cast<int32_t>(layout_.headerSize)) {
    // Measured after the key record was appended, so the body size includes it.
    const uint32_t bodyEnd = static_cast<uint32_t>(image_.GetLength());
    const plat::LocalTime now = plat::LocalNow();
    SetHeaderWord(layout_.endDatePos, DateNumber(now));
    SetHeaderWord(layout_.endTimePos, TimeNumber(now));
    const uint32_t bodySize = bodyEnd - layout_.headerSize;
    SetHeaderWord(layout_.bodySizePos, bodySize);
    if (write != 0 && !path.empty()) {
      uint32_t packedSize = 0;
      // Only the body is compressed. The header stays readable in front of it, which lets
      // LoadReplay test the game name and body size before it decompresses anything.
      auto packed = engine::ZlibCompress(&packedSize, image_.GetData() + layout_.headerSize, bodySize);
      if (packed) {
        std::vector<uint8_t> file(image_.GetData(), image_.GetData() + layout_.headerSize);
        file.insert(file.end(), packed.get(), packed.get() + packedSize);
        written = engine::WriteWholeFile(path, file.data(), static_cast<uint32_t>(file.size())) == 1;
      }
      if (!written) engine::EngineLog("录像文件%s 写入失败!", path.c_str());
    }
  }
  // The recording is dropped whether or not it was written, and the positions go with it. A new
  // recording needs a new header.
  image_.Clear();
  ++imageSerial_;
  readPos_ = 0;
  recordIndex_ = 0;
  currentTime_ = 0;
  // Match replays go to the collection server when the table head asks for it.
  GameApp* app = GetApp();
  // A replay is uploaded only after its file was written, since the upload works from the path on
  // disk.
  if (written && IsMatchFormat() && app && app->GetTableHeadWord35() != 0) UploadReplay(path);
  return path;
}

std::string CReplayPanel::BuildReplayPath() {
  GameApp* app = GetApp();
  if (!app) return {};
  std::string root = GetPlatformDir();
  // Without a platform folder the replays stay beside the program rather than in the
  // working folder.
  if (root.empty()) root = engine::GetModuleDir();
  // The display name becomes a folder name, so separators in it are replaced first; otherwise it
  // could open extra folder levels.
  const std::string display = SafePathComponent(app->GetGameDisplayName());
  const std::string userDir = root + "replays\\" + std::to_string(app->GetUserId()) + "\\";
  const std::string folder = userDir + display + "\\";
  engine::CreateDirectoryTree(folder, 1);
  const std::string userName = app->GetUserName(app->GetUserId());
  // Rewritten on every call, so the file beside the user's folders follows a changed user name.
  engine::WriteWholeFile(userDir + "user.text", userName.data(), static_cast<uint32_t>(userName.size()));
  const std::string skins = root + "replays\\skins\\";
  engine::CreateDirectoryTree(skins, 1);
  const std::string icon = skins + "ico_" + display + ".pps";
  // The icon is saved once for each display name; a file already there is left as it is.
  if (!engine::FileExists(icon)) SaveImage(kIconImage, icon.c_str());
  // The folder carries the game's name while the file of a match carries the match's name.
  // ReplayFileBase cleans this one, so it is passed as it is.
  const std::string name = app->IsMatch() ? app->GetMatchName() : app->GetGameDisplayName();
  return folder + ReplayFileBase(name, plat::LocalNow()) + kReplayExtension;
}

void CReplayPanel::UploadReplay(const std::string& path) {
  GameApp* app = GetApp();
  if (!app) return;
  const std::string ini = app->GetIniPath();
  const std::string host = plat::GetIniString("Replay", "UploadHost", "", ini);
  if (host.empty()) return;  // no collection server is configured: nothing is uploaded
  const std::string user = plat::GetIniString("Replay", "UploadUser", "", ini);
  const std::string password = plat::GetIniString("Replay", "UploadPassword", "", ini);
  // One window is made at the first upload and shared by the later ones. Its callback captures
  // this panel, which is why the destructor has to remove it.
  if (uploadWindow_ == 0) {
    uploadWindow_ = plat::MakeWindow([this](plat::Message& msg) -> intptr_t {
      if (msg.code == kUploadDoneMessage) OnUploadDone(msg);
      return 0;
    });
  }
  // The remote name is the file's own name without its folders, with the extension in lower case.
  const std::string remote = LowerExtension(FileNameOf(path));
  auto thread = engine::StartFtpUpload(path.c_str(), host.c_str(), "/", remote.c_str(),
                                       user.c_str(), password.c_str(), uploadWindow_,
                                       kUploadDoneMessage);
  if (!thread) {
    engine::EngineLog("录像上传未能开始: %s", path.c_str());
    return;
  }
  // The thread is kept here so that the destructor can join it.
  uploads_.push_back(std::move(thread));
}

void CReplayPanel::OnUploadDone(plat::Message& msg) {
  // The task is taken out of the message, so it is released when this function ends. A message
  // without a task is logged with an empty name.
  auto task = msg.TakePayloadValue<engine::FtpUploadTaskPtr>();
  const char* name = task && *task ? (*task)->remoteName : "";
  engine::EngineLog(msg.l == 1 ? "录像上传成功: %s" : "录像上传失败: %s", name);
  // Failed uploads count too: this is the number of finished ones, not of successful ones.
  ++uploadsDone_;
}

// ---- loading ----

int CReplayPanel::LoadReplay(const uint8_t* bytes, uint32_t size) {
  // The old replay is gone even when the new one is refused below, so a failed load leaves the
  // panel empty with its position at the start.
  image_.Clear();
  ++imageSerial_;
  readPos_ = 0;
  recordIndex_ = 0;
  currentTime_ = 0;
  GameApp* app = GetApp();
  if (!app || !bytes) return 0;
  if (size > kMaxReplayFileBytes) {
    LogRefusal("file too large");
    return 0;
  }
  if (size < layout_.headerSize) {
    LogRefusal("shorter than its header");
    return 0;
  }
  const char* name = reinterpret_cast<const char*>(bytes + layout_.namePos);
  // The name is used as a C string from here on, so its end must lie inside the field; without
  // that the comparison would read on into the following fields.
  if (!std::memchr(name, 0, layout_.nameSize)) {
    LogRefusal("name without its end");
    return 0;
  }
  // Another game's replay is refused, while a different version below only brings a warning and
  // loading continues.
  if (app->GetGameName() != name) {
    app->ShowMessageBox("游戏类型不符，请选择本游戏的Replay", nullptr, nullptr, 10, 0, nullptr);
    return 0;
  }
  const uint32_t major = ReadU32(bytes + layout_.majorPos);
  const uint32_t minor = ReadU32(bytes + layout_.minorPos);
  if (major != static_cast<uint32_t>(app->GetVersionMajor()) ||
      minor != static_cast<uint32_t>(app->GetVersionMinor())) {
    char text[160];
    std::snprintf(text, sizeof text,
                  "当前游戏版本:%d,%d，录像版本:%d,%d,可能出现无法预料的观看错误!",
                  app->GetVersionMajor(), app->GetVersionMinor(), static_cast<int>(major),
                  static_cast<int>(minor));
    app->ShowMessageBox(text, nullptr, nullptr, 10, 0, nullptr);
  }
  // The body size is capped before anything is allocated for it, and the stream must give
  // exactly that many bytes.
  const uint32_t bodySize = ReadU32(bytes + layout_.bodySizePos);
  if (bodySize > kMaxReplayBodyBytes) {
    LogRefusal("body size too large");
    return 0;
  }
  if (bodySize < layout_.gameBlockSize) {
    LogRefusal("body without its game block");
    return 0;
  }
  // Set to the expected size and compared again afterwards: a header that promises 1000 bytes with
  // a stream that gives 990 is refused.
  uint32_t got = bodySize;
  auto body = engine::ZlibUncompress(&got, bytes + layout_.headerSize, size - layout_.headerSize);
  if (!body || got != bodySize) {
    LogRefusal("body does not decompress to its size");
    return 0;
  }
  // A failed second append would leave a header without a body, so the image is cleared again.
  if (image_.Append(bytes, layout_.headerSize) < 0 || image_.Append(body.get(), bodySize) < 0) {
    image_.Clear();
    LogRefusal("no memory for the image");
    return 0;
  }
  body.reset();
  // This walks the counted records once before playback. The chair number and record lengths have
  // passed their range tests before the application state below is changed.
  const std::string why = CheckReplayImage(layout_, image_.GetData(), static_cast<uint32_t>(image_.GetLength()));
  if (!why.empty()) {
    image_.Clear();
    LogRefusal(why.c_str());
    return 0;
  }
  // Only a whole replay makes the recording user the application's own.
  app->CommandLine().userId = static_cast<int32_t>(HeaderWord(layout_.userPos));
  // The check above limits the chair to 0 to 7.
  app->SetChairNo(static_cast<int32_t>(HeaderWord(layout_.chairPos)));
  // Calls the format's override, which puts the recorded table and players back into the
  // application before it rewinds.
  ResetPlayback();
  return 1;
}

void CReplayPanel::ResetPlayback() {
  // The formats' overrides end with this call, so the view is reset only after the table and
  // players have been restored. An empty image rewinds without touching the view.
  Rewind();
  if (image_.GetLength() > 0) GetDispatcher()->ResetView(IsMatchFormat());
}

// ---- the application's dispatcher ----

void CAppReplayDispatcher::DispatchRecord(uint32_t id, const uint8_t* data, uint32_t length) {
  GameApp* app = GetApp();
  CGameNotify* notify = app ? app->GetNotify() : nullptr;
  // Leaves before the lock is taken, so locking and unlocking stay paired. A record without a
  // receiver is dropped.
  if (!notify) return;
  // The lock is held for the whole handler when an owner is set; without one the handler runs
  // unlocked.
  if (lockOwner_) lockOwner_->LockCore();
  notify->Dispatch(id, data, length);
  if (lockOwner_) lockOwner_->UnlockCore();
}

void CAppReplayDispatcher::ResetView(bool matchFormat) {
  GameApp* app = GetApp();
  // The cast gives null for a frame of another type, and the reset is then skipped.
  auto* frame = app ? dynamic_cast<CGameFrame*>(app->GetGameFrame()) : nullptr;
  if (!frame) return;
  // Matches clear their view through the elimination round call with no data, other tables through
  // the forwarded event.
  if (matchFormat) frame->ShowEliminationRound(nullptr, 0);
  else frame->ForwardEvent80000003();
}

// ---- playback ----

void CReplayPanel::Rewind() {
  // Moves only the reading position. The view stays as it is until records are dispatched again;
  // ResetPlayback is the call that resets it as well.
  readPos_ = GetFirstRecordOffset();
  recordIndex_ = 0;
  currentTime_ = 0;
}

void CReplayPanel::DispatchRecord(uint32_t id, const uint8_t* data, uint32_t length) {
  GetDispatcher()->DispatchRecord(id, data, length);
}

// Dispatches the record at readPos_ and returns the time of the one after it, or -1 when there is
// nothing further. The last record is dispatched and also gives -1, so callers can't take -1 to
// mean that nothing happened.
int64_t CReplayPanel::StepReplay() {
  const uint32_t count = GetRecordCount();
  const auto length = static_cast<uint32_t>(image_.GetLength());
  if (length == 0 || static_cast<uint32_t>(recordIndex_) >= count) return -1;
  if (static_cast<uint64_t>(readPos_) + kRecordHeadBytes > length) return -1;
  const ReplayRecord rec = ReplayRecord::ReadFrom(image_.GetData() + readPos_);
  // Head and data must both lie inside the image before the handler gets a pointer to them.
  if (static_cast<uint64_t>(readPos_) + kRecordHeadBytes + rec.length > length) return -1;
  // A handler that loads or records into this panel replaces the image; the step then ends.
  const uint64_t serial = imageSerial_;
  DispatchRecord(rec.id, image_.GetData() + readPos_ + kRecordHeadBytes, rec.length);
  // The position now belongs to another image, so it must not be moved by the old record's length.
  if (serial != imageSerial_) return -1;
  currentTime_ = rec.time;
  // The key record goes out directly after the hand start, at the same playback time. It changes
  // neither readPos_ nor recordIndex_, since it is not one of the counted records.
  if (rec.id == kHandStartNotifyId && static_cast<int32_t>(HeaderWord(layout_.keyPos)) != kNoKeyRecord) {
    if (const uint8_t* key = GetKeyRecord()) {
      const ReplayRecord k = ReplayRecord::ReadFrom(key);
      DispatchRecord(k.id, key + kRecordHeadBytes, k.length);
      if (serial != imageSerial_) return -1;
    }
  }
  readPos_ += kRecordHeadBytes + rec.length;
  const uint32_t last = GetLastRecordTime();
  // The bar shows the share of the recorded time: a record at 3000 ms of 12000 sets 0.25. A last
  // time of 0 would divide by zero, so the bar is left alone then.
  if (last != 0 && bar_) bar_->SetValue(static_cast<double>(rec.time) / last);
  ++recordIndex_;
  // After the last counted record the bytes behind it may be the key record, so the count has to
  // end playback before the length test does.
  if (static_cast<uint32_t>(recordIndex_) >= count) return -1;
  if (static_cast<uint64_t>(readPos_) + kRecordHeadBytes > length) return -1;
  return ReplayRecord::ReadFrom(image_.GetData() + readPos_).time;
}

void CReplayPanel::SeekToIndex(int n) {
  // Records can't be undone, so going back means starting over: from index 10 to 7 the first 7
  // records are dispatched again. Going forward plays only the missing ones, and an index past the
  // end stops at the last record.
  if (n < recordIndex_) Rewind();
  while (recordIndex_ < n) {
    if (StepReplay() == -1) break;
  }
}

void CReplayPanel::SeekToTime(uint32_t ms) {
  if (image_.GetLength() == 0) return;
  const uint32_t count = GetRecordCount();
  const auto length = static_cast<uint32_t>(image_.GetLength());
  // Gives the time of the next record without dispatching it, or false when none is left.
  auto nextTime = [&](uint32_t& t) {
    if (static_cast<uint32_t>(recordIndex_) >= count ||
        static_cast<uint64_t>(readPos_) + kRecordHeadBytes > length)
      return false;
    t = ReplayRecord::ReadFrom(image_.GetData() + readPos_).time;
    return true;
  };
  uint32_t t = 0;
  if (nextTime(t)) {
    // Even a time between the last dispatched record and the next one starts over. With records at
    // 0, 1000 and 2500 and the last one next, seeking to 1500 rewinds, dispatches the first two
    // and stops before 2500; seeking to 3000 just goes on.
    if (ms <= t) Rewind();
  } else if (ms < static_cast<uint32_t>(currentTime_)) {
    // Every record has been dispatched: a time before the last one replays from the start;
    // any later time stays at the end.
    Rewind();
  }
  // The skipped records run through in one burst, so the panel is muted until the target is
  // reached.
  SetMute(1);
  // Every record up to and including the time is dispatched, so 1.0 reaches the last record.
  while (nextTime(t) && t <= ms) {
    // Also ends the loop when a handler replaced the image, whose count and length no longer match
    // those read above.
    if (StepReplay() == -1) break;
  }
  SetMute(0);
}

void CReplayPanel::StepBack() {
  if (recordIndex_ <= 0) return;
  SetMute(1);
  // The target lies below the current index, so SeekToIndex rewinds and replays: from index 5 it
  // dispatches the first 4 records again. The work grows with the position.
  SeekToIndex(recordIndex_ - 1);
  SetMute(0);
}

void CReplayPanel::CancelStep() {
  if (stepHandle_ != 0) CancelAction(stepHandle_);
  // A handle of 0 means that no step is waiting, so calling this again is harmless.
  stepHandle_ = 0;
}

void CReplayPanel::TogglePlay() {
  playing_ = playing_ ? 0 : 1;
  if (playing_) {
    // The next record is dispatched at once by OnPlayTimer; the reference time only decides how
    // long to wait for those after it.
    referenceTime_ = GetCurrentTime();
    SetPlayImage("Rep_btnStop");
    OnPlayTimer();
  } else {
    // Without this the waiting step would still arrive after playing was stopped.
    CancelStep();
    SetPlayImage("Rep_btnPlay");
  }
}

void CReplayPanel::OnPlayTimer() {
  // Records at the reference time (or earlier) go out together; the first later one is
  // waited for, never longer than the max gap.
  for (int64_t next = StepReplay(); next != -1; next = StepReplay()) {
    if (next <= referenceTime_) {
      referenceTime_ = next;
      continue;
    }
    // Drops a step left from before, so only the newest handle is waiting.
    CancelStep();
    // The difference is above 0 here, as earlier times were handled above. With reference 1000,
    // next record 61000 and a max gap of 5000, the wait is 5000.
    const uint32_t wait = std::min(static_cast<uint32_t>(next - referenceTime_),
                                   static_cast<uint32_t>(maxGap_));
    engine::EngineEvent step;
    // The event goes to this panel's own id, so the timed step comes back as one of its commands.
    engine::MakeEvent(&step, GetId(), kReplayCmdTimedStep, 0, 0);
    stepHandle_ = Wait(wait, &step);
    // The reference follows the record's time even when the wait was cut short. In the example it
    // becomes 61000, and a record at 61500 then waits 500 rather than the skipped minute.
    referenceTime_ = next;
    return;
  }
}

void CReplayPanel::OnNextStepButton() {
  // Playing is stopped first, so that a waiting timed step can't move the position again after the
  // manual one.
  if (playing_) TogglePlay();
  StepReplay();
  UpdateButtons();
}

void CReplayPanel::OnPrevStepButton() {
  // Stopped before going back, or the timer would carry the replay forward again.
  if (playing_) TogglePlay();
  StepBack();
  UpdateButtons();
}

void CReplayPanel::Reset() {
  CancelStep();
  playing_ = 0;
  SetPlayImage("Rep_btnPlay");
  if (image_.GetLength() > 0) {
    // Restores the recorded table first, then the first record is dispatched so that the view
    // opens on it instead of staying blank.
    ResetPlayback();
    referenceTime_ = StepReplay();
  }
  UpdateButtons();
}

void CReplayPanel::OpenReplayFile(const std::string& path) {
  uint64_t fileSize = 0;
  // Tested before reading, so an oversized file never takes up memory. If the size can't be found,
  // the read goes ahead and LoadReplay tests the size of what it got.
  if (plat::GetFileSize(path, fileSize) && fileSize > kMaxReplayFileBytes) {
    LogRefusal("file too large");
    return;
  }
  uint32_t size = 0;
  auto bytes = engine::ReadWholeFile(path, &size);
  if (!bytes) return;
  if (LoadReplay(bytes.get(), size) == 1) {
    // Replay mode is set before Reset, because Reset already dispatches the first record to the
    // game.
    if (GameApp* app = GetApp()) app->SetReplayMode(1);
    Reset();
    if (bar_) bar_->EnableDrag(true);
  }
}

// ---- the two formats ----

namespace {

// The header fields both formats share.
void FillHeader(const ReplayLayout& l, uint8_t* h, GameApp* app) {
  std::memcpy(h, kReplayMagic, l.namePos);  // the first format keeps the magic's NUL
  const std::string& name = app->GetGameName();
  // At most 9 or 10 bytes are copied, depending on the format, which leaves room for the end that
  // LoadReplay looks for in this field.
  std::memcpy(h + l.namePos, name.data(), std::min<size_t>(name.size(), l.nameSize - 1));
  WriteU32(h + l.majorPos, static_cast<uint32_t>(app->GetVersionMajor()));
  WriteU32(h + l.minorPos, static_cast<uint32_t>(app->GetVersionMinor()));
  // AddRecord counts up from here.
  WriteU32(h + l.countPos, 0);
  // Stays -1 unless SaveReplay finds a key record to append.
  WriteU32(h + l.keyPos, static_cast<uint32_t>(kNoKeyRecord));
  WriteU32(h + l.userPos, static_cast<uint32_t>(app->GetUserId()));
  // The recorder's own chair; loading gives it back to the application, so the replay is seen from
  // the same seat.
  WriteU32(h + l.chairPos, static_cast<uint32_t>(app->GetChairNo()));
  const plat::LocalTime now = plat::LocalNow();
  WriteU32(h + l.startDatePos, DateNumber(now));
  WriteU32(h + l.startTimePos, TimeNumber(now));
}

}  // namespace

void CReplayV1::StartRecord() {
  // Runs first so that the clock starts before the header is built.
  CReplayPanel::StartRecord();
  GameApp* app = GetApp();
  if (!app) return;
  VqRepHeaderV1 h;
  FillHeader(Layout(), h.data(), app);
  h.SetI32(VqRepHeaderV1::kGameIdPos, app->GetGameId());
  // The header is completed in a local record and then stored in one go, which also discards any
  // earlier image.
  WriteHeader(h.data());
}

void CReplayV1::WriteGameBlock() {
  GameApp* app = GetApp();
  if (!app) return;
  using B = ReplayGameBlockV1;
  B b;
  // The same limited number is stored in the block and used for the loop below. If the two
  // differed, the first message record would be looked for at the wrong offset.
  const int chairs = std::clamp(app->GetChairCount(), 0, static_cast<int>(kMaxReplayPlayers));
  b.SetI32(B::kRoomId, app->GetRoomId());
  b.SetI32(B::kTableNo, app->GetTableNo());
  b.SetI32(B::kChairCount, chairs);
  b.SetU32(B::kRoomOptions, app->GetRoomOptions());
  b.SetI32(B::kSilverRoom, app->IsDepositRoom());
  // These words are 0 when the game's data block is missing or too short.
  b.SetU32(B::kDataWord8, GameDataWord(app, 8));
  b.SetU32(B::kDataWord13, GameDataWord(app, 13));
  b.SetU32(B::kDataWord10, GameDataWord(app, 10));
  b.SetU32(B::kBaseSilver, GameDataWord(app, 9));
  b.SetU32(B::kRoomConfigs, app->GetRoomConfigs());
  AppendBlock(b.data(), B::kSize);
  // Written in chair order directly behind the block, because a player's position is computed from
  // the index.
  for (int i = 0; i < chairs; ++i) WritePlayerRecord(i);
}

void CReplayV1::WritePlayerRecord(int index) {
  GameApp* app = GetApp();
  if (!app) return;
  const ReplayPlayerRecordV1 p = MakeReplayPlayerRecordV1(app->ChairRecord(index));
  AppendBlock(p.data(), ReplayPlayerRecordV1::kSize);
}

void CReplayV1::ResetPlayback() {
  GameApp* app = GetApp();
  const uint8_t* block = GetGameBlock();
  // The room goes in first, then the chairs, and the shared part rewinds last. Without a whole
  // game block only the rewind is left.
  if (app && block) {
    ReplayGameBlockV1 b;
    b.Load(block, ReplayGameBlockV1::kSize);
    app->SetRoomBrief(b.Brief());
    const uint32_t count = ReadU32(block + ReplayGameBlockV1::kChairCount);
    for (uint32_t i = 0; i < count && i < kMaxReplayPlayers; ++i) {
      const uint8_t* raw = GetPlayerRecord(static_cast<int>(i));
      if (!raw) break;
      ReplayPlayerRecordV1 p;
      p.Load(raw, ReplayPlayerRecordV1::kSize);
      // Overwrites the application's own chair record, so the handlers of replayed messages find
      // the recorded players.
      app->ConvertUserRecord148(app->ChairRecord(static_cast<int>(i)), p);
    }
  }
  CReplayPanel::ResetPlayback();
}

void CReplayV2::StartRecord() {
  CReplayPanel::StartRecord();
  GameApp* app = GetApp();
  if (!app) return;
  VqRepHeaderV2 h;
  FillHeader(Layout(), h.data(), app);
  // A match replay keeps the match's name in the header, where the first format has no such field.
  h.SetText(VqRepHeaderV2::kMatchNamePos, VqRepHeaderV2::kMatchNameSize, app->GetMatchName());
  h.SetI32(VqRepHeaderV2::kHeadWord1Pos, app->GetStartupField1());
  WriteHeader(h.data());
}

void CReplayV2::WriteGameBlock() {
  GameApp* app = GetApp();
  if (!app) return;
  const ReplayGameBlockV2 b = MakeReplayGameBlockV2(app->Head());
  // The head's player count may come from anywhere: only eight records exist.
  ReplayGameBlockV2 stored = b;
  const int players = std::clamp(app->Head().PlayerCount(), 0, static_cast<int>(kMaxReplayPlayers));
  // The count is head word 3, already copied to byte 12, and is replaced here with the limited
  // value: a head that names 11 players is stored as 8, with 8 records behind it. The
  // application's own head isn't changed.
  stored.SetI32(Layout().playerCountPos, players);
  AppendBlock(stored.data(), ReplayGameBlockV2::kSize);
  for (int i = 0; i < players; ++i) WritePlayerRecord(i);
}

void CReplayV2::WritePlayerRecord(int index) {
  GameApp* app = GetApp();
  if (!app) return;
  // Taken from the startup record rather than the chair record, so that loading can run the usual
  // conversion again.
  const ReplayPlayerRecordV2 p = MakeReplayPlayerRecordV2(app->StartupPlayer(index));
  AppendBlock(p.data(), ReplayPlayerRecordV2::kSize);
}

void CReplayV2::ResetPlayback() {
  GameApp* app = GetApp();
  const uint8_t* block = GetGameBlock();
  if (app && block) {
    ReplayGameBlockV2 b;
    b.Load(block, ReplayGameBlockV2::kSize);
    // The head is written back and applied before the players are converted. It also carries the
    // recorded player count back into the application.
    RestoreTableHead(app->Head(), b);
    app->ApplyTableHead();
    const uint32_t count = ReadU32(block + Layout().playerCountPos);
    for (uint32_t i = 0; i < count && i < kMaxReplayPlayers; ++i) {
      const uint8_t* raw = GetPlayerRecord(static_cast<int>(i));
      if (!raw) break;
      ReplayPlayerRecordV2 p;
      p.Load(raw, ReplayPlayerRecordV2::kSize);
      const int chair = static_cast<int>(i);
      // Two steps: the saved fields go back into the startup record, where the fields not saved
      // keep their values, and the chair record is then built from it.
      RestoreStartupPlayer(app->StartupPlayer(chair), p);
      app->ConvertStartupPlayer(app->ChairRecord(chair), app->StartupPlayer(chair), chair,
                                app->GetTableNo());
    }
  }
  CReplayPanel::ResetPlayback();
}
