// A recording root frame for the tests of the application's updates and of the notification
// handler: every frame operation, message box and event handed to a named object ("MainGame",
// "SubSystem", "AdvertBar", "UserListBar", "InputBar", ...) goes into one log, in call order.
// The root object answers FindObjectByName from its own table, so no engine needs to run.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/objects/engine_object.h"
#include "engine/objects/entity.h"
#include "framework/frame_commands.h"
#include "framework/game_app.h"

namespace fwtest {

using CallLog = std::vector<std::string>;

// A named object that logs "Name:code" for each event (and the chat text for a chat line).
class RecordingObject : public engine::Entity {
 public:
  // The log is held by reference, so it must outlive the object. The name set here is the prefix
  // of each entry; an event with code 5 sent to an object named "Bar" logs "Bar:5".
  RecordingObject(CallLog& log, const char* name) : log_(log) { SetName(name); }
  // Takes the place of a real bar's event handling. The payload is read only for the two codes
  // that carry text, and only when wparam is not zero. The entry is logged either way, so an event
  // without text still leaves its mark in the call order.
  int HandleEvent(const engine::EngineEvent* ev) override {
    std::string line = std::string(GetName()) + ":" + std::to_string(ev->code);
    if (ev->code == kCmdAppendChatText && ev->wparam != 0)
      chat.push_back(reinterpret_cast<const char*>(ev->wparam));
    if (ev->code == kCmdAdvertText && ev->wparam != 0) {  // the receiver frees the text
      char* text = reinterpret_cast<char*>(ev->wparam);
      // The text is copied into a std::string before the buffer is released, so advertTexts stays
      // valid. The sender must have allocated the buffer with new char[], since delete[] is used,
      // and must not touch it after the call.
      advertTexts.push_back(text);
      delete[] text;
    }
    log_.push_back(line);
    return 0;
  }
  std::vector<std::string> chat;
  std::vector<std::string> advertTexts;

 private:
  CallLog& log_;
};

// Owns the named objects and writes to the same log as they do, which keeps sounds and events in
// one sequence.
class RecordingRoot : public engine::EngineObject {
 public:
  explicit RecordingRoot(CallLog& log) : log_(log) {}
  uint32_t PlaySound(const char* name, int plays, const engine::EngineEvent*) override {
    log_.push_back(std::string("root:PlaySound ") + name + " " + std::to_string(plays));
    return 0;
  }
  // A null name is looked up as the empty string. A name that was not added, or was removed, gives
  // nullptr, which lets a test run the caller with a bar absent.
  engine::Entity* FindObjectByName(const char* name) const override {
    auto it = objects.find(name ? name : "");
    return it == objects.end() ? nullptr : it->second.get();
  }
  std::map<std::string, std::unique_ptr<RecordingObject>> objects;

 private:
  CallLog& log_;
};

class RecordingFrame : public IGameFrame {
 public:
  // One message box as it was requested. The field ok means something only when hasOk is true, and
  // quits tells a ShowMessageAndQuit box from a plain one.
  struct Box {
    std::string text;
    bool hasOk = false;
    engine::EngineEvent ok;
    int seconds = 0;
    int flags = 0;
    std::string face;
    bool quits = false;
  };

  // The frame with the view, the side bars and the three bars inside them.
  RecordingFrame() {
    for (const char* name : {kMainGameName, kSubSystemName, kAdvertBarName, kUserListBarName,
                             kSideInputBarName})
      Add(name);
  }
  // Adding a name that is already present destroys the old object and puts a new one in its place,
  // so pointers obtained earlier for that name must not be used again.
  RecordingObject* Add(const char* name) {
    auto& slot = root.objects[name];
    slot = std::make_unique<RecordingObject>(log, name);
    return slot.get();
  }
  // Destroys the object, after which lookups for the name give nullptr. Removing an unknown name
  // does nothing.
  void Remove(const char* name) { root.objects.erase(name); }
  RecordingObject* Object(const char* name) {
    auto it = root.objects.find(name);
    return it == root.objects.end() ? nullptr : it->second.get();
  }

  engine::EngineObject* GetRootObject() override { return &root; }
  // There is no queue in these tests, so only direct calls and events handed to objects reach the
  // log.
  engine::EventQueue* GetEventQueue() override { return nullptr; }
  void ShowMessageBox(const char* text, const engine::EngineEvent* okEvent,
                      const engine::EngineEvent*, int seconds, int flags,
                      const char* face) override {
    // The event is copied because the caller's pointer need not stay valid after the call. A null
    // face is stored as the empty string, and the second event parameter is not recorded.
    Box b{text, okEvent != nullptr, okEvent ? *okEvent : engine::EngineEvent{}, seconds, flags,
          face ? face : "", false};
    boxes.push_back(b);
    log.push_back("frame:ShowMessageBox");
  }
  void ShowMessageAndQuit(const char* text, int seconds, int flags, const char* face) override {
    boxes.push_back({text, false, {}, seconds, flags, face ? face : "", true});
    log.push_back("frame:ShowMessageAndQuit");
  }
  void ShowChoiceBox(const char* title, const char* text, int withSign, int seconds, int flags,
                     const char* face, const char* okImage, const char* cancelImage) override {
    // Only face may be null here. The title, the text and both image names are joined to strings
    // directly and must be real strings.
    log.push_back(std::string("frame:ShowChoiceBox ") + title + "/" + text + "/" +
                  std::to_string(withSign) + "/" + std::to_string(seconds) + "/" +
                  std::to_string(flags) + "/" + (face ? face : "(null)") + "/" + okImage + "/" +
                  cancelImage);
  }

  void ShowMatchWaitPhase1() override { log.push_back("frame:ShowMatchWaitPhase1"); }
  void ShowMatchWaitPhase2() override { log.push_back("frame:ShowMatchWaitPhase2"); }
  void ShowMatchWaitPhase3() override { log.push_back("frame:ShowMatchWaitPhase3"); }
  void StartMatchCountdown() override { log.push_back("frame:StartMatchCountdown"); }
  // From here on some labels differ from the method names, and a test must expect the label: this
  // call is logged as "frame:animation_NoSignUp".
  void ShowMatchNotSignedUp() override { log.push_back("frame:animation_NoSignUp"); }
  void ShowMatchWashout() override { log.push_back("frame:bit_Washout"); }
  void ShowMatchEnded() override { log.push_back("frame:bit_MatchEnd"); }
  void ShowMatchLate() override { log.push_back("frame:bit_MatchLate"); }
  void ShowMatchStarted() override { log.push_back("frame:bit_MatchStarted"); }
  void ShowMatchSystemCancel() override { log.push_back("frame:bit_SystemCancel"); }
  void ShowMatchSelfCancel() override { log.push_back("frame:bit_SelfCancel"); }
  void ShowMatchWaitSignUpCheck() override { log.push_back("frame:bit_WaitSignUpCheck"); }
  void ShowMatchSystemRejected() override { log.push_back("frame:bit_SystemRejected"); }
  void ShowEliminationRound(const uint8_t*, size_t n) override { Body("ShowEliminationRound", n); }
  void OnMatchBegin(const uint8_t*, size_t n) override { Body("OnMatchBegin", n); }
  void OnMatchOver(const uint8_t*, size_t n) override { Body("OnMatchOver", n); }
  void RefreshShownPlayerDetail() override { log.push_back("frame:RefreshShownPlayerDetail"); }
  // Answers with whatever the test put in shownDetailUser, 0 by default.
  int32_t GetShownDetailUserId() const override { return shownDetailUser; }
  void OnDepositNotice(const uint8_t*, size_t n) override { Body("OnDepositNotice", n); }
  void OnChargeNotice(const uint8_t*, size_t n) override { Body("OnChargeNotice", n); }
  void ForwardEvent80000062(const uint8_t*, size_t n) override { Body("ForwardEvent80000062", n); }
  void OnQuitRequest(const uint8_t*, size_t n) override { Body("OnQuitRequest", n); }
  void OnRandomTableAssigned(const uint8_t*, size_t n) override { Body("OnRandomTableAssigned", n); }
  void OnTableChanged(const uint8_t*, size_t n) override { Body("OnTableChanged", n); }
  void OnPlayerEnter(nbx::hall::UserRecord& r) override { User("OnPlayerEnter", r); }
  void OnPlayerLeave(nbx::hall::UserRecord& r) override { User("OnPlayerLeave", r); }
  void OnLookerLeave(nbx::hall::UserRecord& r) override { User("OnLookerLeave", r); }
  void OnMatchResult(const uint8_t*, size_t n) override { Body("OnMatchResult", n); }
  void ShowPromotionInfo(const uint8_t*, size_t n) override { Body("ShowPromotionInfo", n); }
  void OnMatchPlayerDetail(const uint8_t*, size_t n) override { Body("OnMatchPlayerDetail", n); }
  void OnSignUpOk() override { log.push_back("frame:OnSignUpOk"); }
  void OnWithdrawn() override { log.push_back("frame:OnWithdrawn"); }
  void ShowSystemBoard(const char* text) override {
    log.push_back(std::string("frame:ShowSystemBoard ") + (text ? text : "(null)"));
  }

  // The log's entries, then forgets them.
  CallLog Take() {
    // Swapping empties the log in place. The root and the named objects keep their references to
    // this same vector, so recording goes on undisturbed. The boxes are not cleared by this.
    CallLog out;
    out.swap(log);
    return out;
  }

  // Declared before root, so it is destroyed after the root and the objects that refer to it.
  CallLog log;
  std::vector<Box> boxes;
  int32_t shownDetailUser = 0;
  RecordingRoot root{log};

 private:
  // Logs the length and not the bytes: OnMatchOver with 40 bytes becomes "frame:OnMatchOver(40)".
  void Body(const char* name, size_t n) {
    log.push_back(std::string("frame:") + name + "(" + std::to_string(n) + ")");
  }
  // Logs the user id after a space: user 42 entering becomes "frame:OnPlayerEnter 42".
  void User(const char* name, const nbx::hall::UserRecord& r) {
    log.push_back(std::string("frame:") + name + " " + std::to_string(r.UserId()));
  }
};

}  // namespace fwtest
