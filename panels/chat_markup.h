// ChatMarkup: the markup of every text shown in the chat box. It is the rich text model of the
// chat box's scroll box with its own reader: '#' escapes, colour letters and 4-byte faces
// ("#打牌" shows the animation "qjf打牌"), tags in '<' '>' for colour, size, face, weight and
// links, and "<>" back to the style the text began with. Faces are made through a
// ChatFaceSource, so the model runs without entities in tests.
//
// Texts from other players are appended in player mode: no link of any kind is made (their
// faces and colours stay) and no size goes above the player limit. Links to local folders
// ("X:\..." targets) are remembered only when a system line of our own made them; the box
// opens no other local target.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "engine/text/rich_text_model.h"

// Escapes a text for insertion into a chat line so that it shows as it stands: '#', '<' and
// '>' get the markup's own escapes ("##", "#<", "#>"), control bytes become blanks (no name
// can start a line of its own) and a lead byte without its trail byte is dropped.
std::string EscapeChatMarkup(std::string_view text);

// Cuts a text to at most maxBytes bytes without splitting a double-byte character.
std::string CutOnCharBoundary(std::string_view text, size_t maxBytes);

// Whether a link target names a local folder: at least 3 bytes, ':' second and '\' third.
bool IsLocalChatTarget(std::string_view target);

// Makes the animated face "qjf" + name as an embedded object; 0 when the picture is missing.
class ChatFaceSource {
 public:
  virtual ~ChatFaceSource() = default;
  virtual uint32_t MakeFace(const std::string& name) = 0;
};

class ChatMarkup : public engine::RichTextModel {
 public:
  static constexpr int32_t kBoxSizeLimit = 30;      // from creation until the first notice
  static constexpr int32_t kNoticeSizeLimit = 300;  // after every notice
  static constexpr int32_t kNoticeAppendLimit = 3000;
  static constexpr int32_t kPlayerSizeLimit = 30;  // other players' texts, always
  static constexpr size_t kMaxTrustedTargets = 64;

  ChatMarkup(engine::RichTextHost* host, ChatFaceSource* faces);

  void ParseMarkup(const char* markup) override;
  int ParseTag(const std::string& tag) override;
  int ParseObjectTag(const std::string& tag) override;

  // Colour 0, size 12, neither bold, italic nor underlined, face "宋体".
  void ResetStyle();

  // A text another player wrote: links off, sizes capped at kPlayerSizeLimit for this text.
  void AppendPlayerText(const char* markup);
  // A line of our own: a local-folder link it makes may be opened later.
  void AppendTrustedText(const char* markup);
  bool IsTrustedLocalTarget(const std::string& target) const {
    return trustedTargets_.count(target) != 0;
  }

 private:
  void AddLink(const std::string& target, const std::string& text, const std::string& tip);

  ChatFaceSource* faces_;
  // The text being read and the place after the tag being interpreted; a link rule that takes
  // the text after its tag moves that place.
  const char* markup_ = nullptr;
  size_t markupLen_ = 0;
  size_t afterTag_ = 0;
  bool trustedAppend_ = false;
  std::set<std::string> trustedTargets_;
};
