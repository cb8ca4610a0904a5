// The one table of everything the default skin holds: every picture, sound, music and text,
// with its pack, name, size, frames and the painter (or synthesiser) that makes it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace skin {

enum class Pack { Frame, Common, CardMaster, Chat, Face, Faces, Female, Male, Wide };
constexpr int kPackCount = 9;
// The file title of a pack (GBK); the file is the title plus ".qjr".
const char* PackTitle(Pack pack);

enum class Kind { Picture, Sound, Music, Text };

// Which painter draws a picture (or which source makes a sound).
enum class Painter {
  Button,      // captioned pill, 4 states; variant = Palette
  IconButton,  // path glyph on a transparent cell, 4 states; variant = Icon
  Icon,        // a still icon; variant = Icon
  Panel,       // translucent panel with a title; variant = PanelLayout
  Template,    // nine-slice template: ring with a transparent hole, then a client fill
  EffectText,  // bid / pass texts: full, pulse, fade; variant 0 gold, 1 pale
  Prompt,      // text on a dark pill, held then faded
  Digits,      // one glyph per frame; text = the glyphs, variant = GlyphStyle
  Label,       // left-aligned text; variant = GlyphStyle
  CardFace,    // 54 card faces
  CardBack,
  MiniCard,    // counter cards: rank and suit only
  CardRank,    // rank chips
  RoleFace,    // variant = RoleFace
  ChatFace,    // variant = chat face number
  StatusLoop,  // animated status; variant = StatusKind
  Burst,       // bomb, rocket, plane; variant = BurstKind
  Misc,        // one-off pictures; variant = MiscKind
  Effect,      // synthesised sound; text = effect name
  Voice,       // spoken line; text = tone-numbered pinyin, variant 0 male, 1 female
  Music,       // the background MIDI file
  FaceIndex,   // the face index text
};

enum Palette { kOrange, kBlue, kGreen, kRed, kGrey, kLight };

enum Icon {
  kIconClose,
  kIconRestore,
  kIconMaximise,
  kIconMinimise,
  kIconGear,
  kIconHelp,
  kIconBag,
  kIconBubble,
  kIconSmiley,
  kIconBroom,
  kIconCamera,
  kIconFlag,
  kIconSafe,
  kIconUp,
  kIconDown,
  kIconLeft,
  kIconRight,
  kIconPlay,
  kIconPause,
  kIconPrev,
  kIconNext,
  kIconReset,
  kIconOpen,
  kIconList,
  kIconPhone,
  kIconTwoCards,
  kIconRoundX,
  kIconEye,
  kIconCoin,
  kIconSpeaker,
  kIconCheck,
  kIconIngots,
  kIconDiamond,
};

enum GlyphStyle {
  kGold,        // gold gradient, dark outline
  kSilver,      // silver-white
  kWhite,       // white, dark outline
  kClock,       // flip-clock tile
  kGreenGold,   // green-gold
  kSilverBlue,  // match score
  kCount,       // white with a strong outline
  kLabel,       // light gold label text
  kMatchGold,   // gold glyphs of the match boards
};

enum PanelLayout {
  kPanelPlain,
  kPanelResult,
  kPanelResultNoSilver,
  kPanelQr,
  kPanelCounter,
  kPanelCounterPlayer,
  kPanelSettings,
  kPanelDetail,
  kPanelDeposit,
  kPanelDarkBox,
  kPanelStrip,
  kPanelBubble,
  kPanelMessage,
};

enum RoleFace { kLandlord, kFarmer, kLandlordLaugh, kLandlordCry, kFarmerLaugh, kFarmerCry };

enum StatusKind {
  kStatusPill,
  kStatusRobot,
  kStatusOffline,
  kStatusReady,
  kStatusBoard,
  kStatusSentence,
  kStatusZoom,
  kStatusBadge,
  kStatusActivity
};

enum BurstKind { kBomb, kRocket, kPlane };

enum MiscKind {
  kFrameTop,
  kFrameSide,
  kFrameBottom,
  kGameIcon,
  kPatternLeft,
  kPatternMiddle,
  kPatternRight,
  kFelt,
  kHalo,
  kCornerLT,
  kCornerRT,
  kCornerLB,
  kCornerRB,
  kSplitter,
  kArrowRight,
  kArrowLeft,
  kAvatarPlate,
  kSystemBar,
  kHeaderBand,
  kListRow,
  kDivider,
  kScrollCorner,
  kInputBar,
  kTrackV,
  kThumbV,
  kGripV,
  kTrackH,
  kThumbH,
  kGripH,
  kInvisible,
  kTableBackdrop,
  kSlogan,
  kCheckBox,
  kPlayerPlate,
  kBombIcon,
  kCardMark,
  kWildMark,
  kRule,
  kHighlight,
  kProgress,
  kDuan,
  kChatTop,
  kChatBody,
  kInputWell,
  kBanner,
};

struct Item {
  Pack pack = Pack::Frame;
  std::string name;  // GBK title, without the kind ending
  Kind kind = Kind::Picture;
  int w = 0, h = 0, frames = 1;
  Painter painter = Painter::Misc;
  int variant = 0;
  std::string text;  // caption, glyphs, title or pinyin (GBK)
  std::vector<uint32_t> delays;
  int priority = 1;     // 1 first playable hand, 2 ordinary client, 3 match, replay, family-only
  bool opaque = false;  // every pixel has alpha 255
  // The title of an earlier entry of the same pack whose bytes this one's record points at (the
  // pack holds them once); empty for an entry with bytes of its own.
  std::string sharesWith;
  // The key ending the engine looks the resource up by, and the extension of its file.
  const char* Ending() const;
  const char* Extension() const;
};

// The whole table, in pack order; the order inside a pack is the order of the pack's index.
const std::vector<Item>& Manifest();

// The character at glyph position i of a GBK string (one or two bytes); empty past the end.
std::string GlyphAt(const std::string& gbk, int i);

// The chat faces: 16 two-character names (GBK) with their codes 1..16.
const std::vector<std::string>& ChatFaceNames();

// The voice bases and what each says in tone-numbered pinyin.
struct VoiceLine {
  const char* base;
  const char* pinyin;
};
const std::vector<VoiceLine>& VoiceLines();

}  // namespace skin
