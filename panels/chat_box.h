// The side bar's chat box "ChatBox": a scrolling rich text of chat and system lines in the chat
// markup, on a background of two skin pictures stretched to the box's width, with links that
// open web pages (and, for the folders our own notices name, local folders), and the face
// picker that the face button opens.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/graphics/image.h"
#include "engine/objects/control_base.h"
#include "engine/objects/rich_text_box.h"
#include "panels/chat_markup.h"

class CFacePicker;

// Where chat links go. The web opener takes every target that is not an openable local folder
// (the frame's signed opener once it is there; plat::OpenUrl, http and https only, before);
// the folder opener takes local folders that passed the trust check.
struct ChatLinkOpeners {
  std::function<bool(const std::string& url)> web;
  std::function<bool(const std::string& folder)> folder;
};
// Replaces the openers (an empty function restores that default) and returns the old ones.
ChatLinkOpeners SetChatLinkOpeners(ChatLinkOpeners openers);

// A program folder ("\...\") written with a drive ("C:\...\"), the form in which the chat's
// local links name folders.
std::string ChatFolderLink(std::string folder);

// Folders a local chat link may open: the program folder and the platform folder.
bool IsChatFolderAllowed(const std::string& folder);

class CChatScrollBox : public engine::RichTextBox, public ChatFaceSource {
 public:
  CChatScrollBox();

  ChatMarkup& Markup() { return static_cast<ChatMarkup&>(Model()); }

  // The rich text box's resize with the vertical scroll bar 5 pixels further right.
  void ResizeContent(int32_t w, int32_t h) override;
  // Wider than the picture: its left and right halves at the ends and its two middle columns
  // stretched between them.
  void DrawBackgroundImage(engine::ImageRef image, int32_t x, int32_t y, int32_t w,
                           int32_t h) override;
  // A local folder named by one of our own lines opens in the file manager; every other
  // target goes to the web opener.
  bool OpenLink(const char* url) override;
  void OnFocusLost() override;
  void ResetStyle();

  void AppendPlayerText(const char* markup);
  void AppendTrustedText(const char* markup);

  uint32_t MakeFace(const std::string& name) override;
};

class CChatBox : public engine::ControlBase {
 public:
  static constexpr const char* kName = "ChatBox";
  static constexpr const char* kTopPiece = "SystemChatBox1";
  static constexpr const char* kRepeatedPiece = "SystemChatBox2";
  static constexpr const char* kFaceButtonName = "系统栏表情按钮";
  static constexpr const char* kFaceIndex = "表情索引.text";

  ~CChatBox() override;

  void OnCreate() override;
  int HandleEvent(const engine::EngineEvent* ev) override;

  void Layout();
  void ToggleFacePicker();
  void LoadFaces();
  void PlaceFacePicker();
  void Clear();
  // Resets the style, appends and scrolls to the end.
  void Append(const char* text);
  // A downloaded notice: links on for this text, sizes up to 3000 while it is read, and the
  // box's size limit 300 afterwards.
  void AppendNotice(const char* text);
  // A line another player wrote (names and remarks already escaped): no links, sizes capped.
  void AppendPlayerText(const char* text);
  // A line of our own that may name a local folder (screenshot and replay notices).
  void AppendSystemLine(const char* text);

  CChatScrollBox* GetScrollBox() const { return scroll_; }
  CFacePicker* GetFacePicker() const;

 private:
  CChatScrollBox* scroll_ = nullptr;
  uint32_t pickerId_ = 0;
};
