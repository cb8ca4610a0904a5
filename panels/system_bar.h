// The side bars beside the card table: the container "SubSystem" that creates the bars, stacks
// them inside its layout rectangle, paints the background behind the upper bars, and receives
// every side-bar command. Commands become calls on one bar, chat lines, chat traffic or actions
// of its own (clear chat, screenshot, complaint page, safe-box menu, face picker).
//
// Bars are owned by the engine with the container as their owner and found again by name; the
// container keeps no pointers to them. A bar that was not made (the operate bar, which nothing
// creates; the activity bar without activities) is simply missing, and every operation skips a
// missing bar.
//
// Record commands carry a notification body in wparam and its length in bytes in lparam; a
// field beyond the length reads as zero, a text field stops at the body's end. The player and
// looker-on commands carry a nbx::hall::UserRecord in wparam.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/rect.h"
#include "engine/objects/control_base.h"

class CChatBox;
class CInputBar;

namespace engine {
class TextEntity;
}

// A notification body with its length; reads beyond it give zero or an empty text.
struct ChatRecord {
  const uint8_t* data = nullptr;
  size_t size = 0;

  int32_t I32(size_t offset) const;
  // The zero-ended text at offset, at most maxBytes long (cut on a character boundary).
  std::string Text(size_t offset, size_t maxBytes) const;
};

class CSystemBar : public engine::LayoutObject {
 public:
  static constexpr uint32_t kChatGapMs = 2000;
  static constexpr size_t kMemberChatBytes = 250;
  static constexpr size_t kChatBytes = 60;
  // Server texts put into a line are cut to this many bytes.
  static constexpr size_t kMaxServerTextBytes = 1024;
  static constexpr uint32_t kArrivalColour = 2906200;
  static constexpr uint32_t kWelcomeColour = 10715996;
  static constexpr const char* kMemberMark = "<m=vq蓝钻>";
  static constexpr const char* kSystemMark = "<z=vq系统通知>";
  static constexpr const char* kSpeakerStyle = "<c=255,e=b,s=240>";
  static constexpr const char* kAdviceHost = "service.qdzv.local";

  CSystemBar();
  ~CSystemBar() override;

  void OnCreate() override;
  int HandleEvent(const engine::EngineEvent* ev) override;
  void Layout() override;
  void OnStartupDone() override;

  virtual void OnGameData() {}
  virtual void OnMatchGameData() {}
  virtual void ClearChat();
  // Writes the window's picture into the program folder's temp folder; the chat line that
  // names the folder follows only when the file was written. 1 when it was.
  virtual int TakeScreenshot();
  virtual void OpenComplaintPage();
  virtual void ToggleFacePicker();
  virtual void OnFacePicked(const char* face, uintptr_t point, int insert);
  virtual void SendChat(const char* text);
  virtual void OnTableChatMessage(const ChatRecord& record);
  virtual void OnChatMessage(const ChatRecord& record);
  virtual void ShowNoticeText(const char* text);
  virtual void OnMatchHook() {}

  // Bar factories. OnCreate never calls CreateOperateBar; CreateActivityBar makes its bar only
  // when the application has active activities.
  virtual void CreateAdvertBar();
  virtual void CreateOperateBar();
  virtual void CreateUserListBar();
  virtual void CreateMatchListBar();
  virtual void CreateActivityBar();
  virtual void CreateChatBox();
  virtual void CreateInputBar();

  // Heights of the stack.
  virtual int32_t GetAdvertBarHeight() const;
  virtual int32_t GetOperateBarHeight() const;
  virtual int32_t GetMatchListBarHeight() const;
  virtual int32_t GetActivityBarHeight() const;
  virtual int32_t GetUserListBarHeight() const;
  virtual int32_t GetUserRowHeight() const;
  virtual int32_t GetChatBoxHeight() const;
  virtual int32_t GetInputBarHeight() const;

  virtual void AddQuickPhrases();
  virtual void OpenSafeBoxMenu();
  virtual void PrepareSafeBoxMenu();
  virtual void OnCharmNotice(const ChatRecord& record);
  virtual void OnEvent80000062(const ChatRecord& /*record*/) {}

  // Chat lines.
  virtual void OnPlayerEnter(const void* userRecord);
  virtual void OnPlayerLeave(void* userRecord);
  virtual void OnLookerEnter(const void* userRecord);
  virtual void OnLookerLeave(const void* userRecord);
  virtual void OnRandomTableAssigned();
  virtual void OnTableChanged();
  virtual void OnDepositNotice(const ChatRecord& record);
  virtual void OnChargeNotice(const ChatRecord& record);
  virtual void OnLotteryStatus(const ChatRecord& record);
  virtual void OnLotteryChances(const ChatRecord& record);
  virtual void OnLotteryResult(const ChatRecord& record);
  virtual void OnLotteryBroadcast(const ChatRecord& record);
  virtual void OnSystemNotice(const ChatRecord& record);
  virtual void OnTaskRewardFailed(const ChatRecord& record);

  // Whether the frame fits the work area (fitted without a frame).
  virtual bool IsFrameFitted() const;
  // The address goes to the hall to be opened (the hall link's URL message once it is built).
  virtual void SendUrlToHall(const std::string& address, int kind);
  // Starts the main window's notice download (the frame window's once it is built).
  virtual void StartNoticeDownload() {}
  // The screenshot's folder and file name for the local time given.
  std::string ScreenshotFolder() const;
  std::string ScreenshotName(int year, int month, int day, int hour, int minute,
                             int second) const;

  CChatBox* GetChatBox() const;
  CInputBar* GetInputBar() const;
  engine::TextEntity* GetBackgroundCanvas() const { return background_; }
  uint32_t GetLastChatTime() const { return lastChatTime_; }

 private:
  void AppendLine(const std::string& line);
  int32_t ImageHeight(const char* name) const;

  uint32_t lastChatTime_ = 0;
  bool chatSent_ = false;
  engine::TextEntity* background_ = nullptr;
};
