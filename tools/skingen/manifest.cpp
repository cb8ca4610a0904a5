/*
 * Describes the resources of the default skin as one ordered list of items and draws nothing
 * itself: an item holds the name, size, frame count, painter, variant and text that the painting
 * and synthesis work from. Manifest() builds the list on its first call by handing one Builder to
 * a function per pack or pair of packs, in a fixed order. The Builder remembers the current pack
 * and priority and stamps them on each item it appends, so the order of calls decides both the
 * list order and those two fields. The face names and voice lines are separate tables, from which
 * the face and voice packs are generated in loops.
 */
#include "tools/skingen/manifest.h"

#include "platform/text.h"

namespace skin {

// The switch has no default, so a compiler that warns about unhandled enumerators points here when
// a Pack is added. The empty string after it is reached just for a value outside the cases.
const char* PackTitle(Pack pack) {
  switch (pack) {
    case Pack::Frame:
      return "frame";
    case Pack::Common:
      return "common";
    case Pack::CardMaster:
      return "cardmaster";
    case Pack::Chat:
      return "聊天框资源包";
    case Pack::Face:
      return "qjface_wimbrel";
    case Pack::Faces:
      return "qjfaces_wimbrel";
    case Pack::Female:
      return "FemaleSound";
    case Pack::Male:
      return "MaleSound";
    case Pack::Wide:
      return "大分辨率对应";
  }
  return "";
}

// Sounds and music share ".sound", so this ending does not tell a .wav from a .mid; Extension()
// keeps the two apart.
const char* Item::Ending() const {
  switch (kind) {
    case Kind::Picture:
      return ".imge";
    case Kind::Sound:
    case Kind::Music:
      return ".sound";
    case Kind::Text:
      return ".text";
  }
  return "";
}

const char* Item::Extension() const {
  switch (kind) {
    case Kind::Picture:
      return ".pps";
    case Kind::Sound:
      return ".wav";
    case Kind::Music:
      return ".mid";
    case Kind::Text:
      return ".txt";
  }
  return "";
}

// Walks from the start on each call, since glyphs are one or two bytes long and cannot be indexed
// directly. "1分" is three bytes in GBK: index 0 gives "1", index 1 the two bytes of 分, index 2 an
// empty string. An index past the end, or a negative one, also gives an empty string, which
// Builder::Glyphs uses as its stop sign.
std::string GlyphAt(const std::string& gbk, int index) {
  size_t i = 0;
  for (int k = 0; i < gbk.size(); ++k) {
    // The cast matters where char is signed, as lead bytes lie above 127. A lead byte that ends
    // the string has no second byte and counts as a glyph of one byte, so the walk still ends
    // exactly at the string's size.
    const size_t len =
        plat::IsGbkLeadByte(static_cast<unsigned char>(gbk[i])) && i + 1 < gbk.size() ? 2 : 1;
    if (k == index) return gbk.substr(i, len);
    i += len;
  }
  return {};
}

// The position in this list is data: FacePacks passes it to the painter as the variant, in both
// face packs. 大哭 is at index 2, so it is painted as face 2 in each. Reordering the names would put
// other faces under them; a new name adds an item to both packs.
const std::vector<std::string>& ChatFaceNames() {
  static const std::vector<std::string> names = {"微笑", "大笑", "大哭", "打牌", "疑问", "胜利",
                                                 "抱歉", "没钱", "财神", "加油", "生气", "害羞",
                                                 "得意", "晕倒", "再见", "鼓掌"};
  return names;
}

// One entry yields two items, one per voice pack: the first string becomes the resource name, the
// second the text to speak. That text is pinyin, syllables separated by spaces, with the tone as
// the closing digit and 5 for the neutral tone, as in "zi5". Some lines already carry the tone
// change of speech, such as bu2 before jiao4 but bu4 before qiang3, so do not level them to the
// dictionary tones.
const std::vector<VoiceLine>& VoiceLines() {
  static const std::vector<VoiceLine> lines = {{"2", "er4"},
                                               {"3", "san1"},
                                               {"4", "si4"},
                                               {"5", "wu3"},
                                               {"6", "liu4"},
                                               {"7", "qi1"},
                                               {"8", "ba1"},
                                               {"9", "jiu3"},
                                               {"10", "shi2"},
                                               {"J", "gou1"},
                                               {"Q", "quan1"},
                                               {"K", "kei1"},
                                               {"A", "ei1"},
                                               {"Joke_s", "xiao3 wang2"},
                                               {"Joke", "da4 wang2"},
                                               {"22", "dui4 er4"},
                                               {"33", "dui4 san1"},
                                               {"44", "dui4 si4"},
                                               {"55", "dui4 wu3"},
                                               {"66", "dui4 liu4"},
                                               {"77", "dui4 qi1"},
                                               {"88", "dui4 ba1"},
                                               {"99", "dui4 jiu3"},
                                               {"1010", "dui4 shi2"},
                                               {"JJ", "dui4 gou1"},
                                               {"QQ", "dui4 quan1"},
                                               {"KK", "dui4 kei1"},
                                               {"AA", "dui4 ei1"},
                                               {"D30", "san1 zhang1"},
                                               {"D31", "san1 dai4 yi1"},
                                               {"D32", "san1 dai4 yi1 dui4"},
                                               {"Da", "da4 ni3"},
                                               {"Shunzi", "shun4 zi5"},
                                               {"liandui", "lian2 dui4"},
                                               {"feiji", "fei1 ji1"},
                                               {"D42", "si4 dai4 er4"},
                                               {"Boom", "zha4 dan4"},
                                               {"Huojian", "huo3 jian4"},
                                               {"BuJiao", "bu2 jiao4"},
                                               {"F1", "yi4 fen1"},
                                               {"F2", "liang3 fen1"},
                                               {"F3", "san1 fen1"},
                                               {"JiaoDizhu", "jiao4 di4 zhu3"},
                                               {"BuQiang", "bu4 qiang3"},
                                               {"QiangDizhu", "qiang3 di4 zhu3"}};
  return lines;
}

namespace {

// Milliseconds per frame, for the eight frames that EffectText fixes. The first frame is held
// longest; one pass takes 500 + 3 * 150 + 4 * 80 = 1270 ms. The length of the list and the frame
// count must be changed together.
const std::vector<uint32_t> kTextDelays = {500, 150, 150, 150, 80, 80, 80, 80};
// For the prompts of eight frames: 1200 + 7 * 100 = 1900 ms a pass. Like the list above, it is
// built during static initialisation and copied into items, so Manifest() must not be called first
// from a static initialiser in another file.
const std::vector<uint32_t> kPromptDelays = {1200, 100, 100, 100, 100, 100, 100, 100};

// An even delay for each frame: Every(4, 180) is four times 180, a pass of 720 ms. frames must not
// be negative, as the cast would turn it into a huge size.
std::vector<uint32_t> Every(int frames, uint32_t ms) {
  return std::vector<uint32_t>(static_cast<size_t>(frames), ms);
}

// Appends items to a list it does not own, with typed helpers that put the right enum into the
// item's plain variant number. Pack and priority are sticky: they apply to the items added later,
// until changed. The add methods return a reference into the vector for setting further fields; it
// must be used before the next add, because growing the vector may move the items and leave the
// reference dangling.
class Builder {
 public:
  explicit Builder(std::vector<Item>& items) : items_(items) {}
  // Sets the priority together with the pack, so nothing carries over from the pack before.
  void In(Pack pack, int priority) {
    pack_ = pack;
    priority_ = priority;
  }
  // Affects items added from here on; those already in the list keep theirs. The pack stays as it
  // is.
  void Priority(int p) { priority_ = p; }

  // The common path of the helpers. What variant means depends on the painter: a palette for a
  // button, an icon for an icon button, a glyph style for digits. The kind is not set here, so an
  // item keeps Item's default unless the caller changes it, as sounds, music and text entries do.
  // Delays are likewise left to the caller.
  Item& Add(std::string name, int w, int h, int frames, Painter painter, int variant = 0,
            std::string text = {}) {
    Item it;
    it.pack = pack_;
    it.name = std::move(name);
    it.w = w;
    it.h = h;
    it.frames = frames;
    it.painter = painter;
    it.variant = variant;
    it.text = std::move(text);
    it.priority = priority_;
    items_.push_back(std::move(it));
    // Taken after the push, so it refers to the stored item and not to the local one that was
    // moved from.
    return items_.back();
  }
  Item& Misc(std::string name, int w, int h, MiscKind kind, int frames = 1) {
    return Add(std::move(name), w, h, frames, Painter::Misc, kind);
  }
  // The frame count is fixed at four, as it is for IconButton. The caption may be empty; the item
  // then simply has no text.
  Item& Button(std::string name, int w, int h, Palette palette, std::string caption) {
    return Add(std::move(name), w, h, 4, Painter::Button, palette, std::move(caption));
  }
  Item& IconButton(std::string name, int w, int h, Icon icon) {
    return Add(std::move(name), w, h, 4, Painter::IconButton, icon);
  }
  Item& Icon(std::string name, int w, int h, skin::Icon icon, int frames = 1) {
    return Add(std::move(name), w, h, frames, Painter::Icon, icon);
  }
  Item& Panel(std::string name, int w, int h, PanelLayout layout, std::string title = {}) {
    return Add(std::move(name), w, h, 1, Painter::Panel, layout, std::move(title));
  }
  // One frame per glyph of the text (a one-byte character takes a frame too).
  Item& Glyphs(std::string name, int w, int h, GlyphStyle style, std::string glyphs) {
    // Counted by asking for glyph 0, 1, 2 and so on until GlyphAt returns nothing, and before the
    // text is moved away. Frame n belongs to glyph n: "0123456789+-" gives 12 frames, with digit d
    // in frame d, '+' in 10 and '-' in 11. An empty text would give 0 frames.
    int frames = 0;
    while (!GlyphAt(glyphs, frames).empty()) ++frames;
    return Add(std::move(name), w, h, frames, Painter::Digits, style, std::move(glyphs));
  }
  // The whole text goes into one frame, where Glyphs would cut it into one frame per character.
  Item& Label(std::string name, int w, int h, std::string text) {
    return Add(std::move(name), w, h, 1, Painter::Label, kLabel, std::move(text));
  }
  // pale travels as the variant. The calls pass 1 for the declining words 不出, 不叫 and 不抢, and 0 for
  // the bids.
  Item& EffectText(std::string name, int w, int h, int pale, std::string text) {
    Item& it = Add(std::move(name), w, h, 8, Painter::EffectText, pale, std::move(text));
    it.delays = kTextDelays;
    return it;
  }
  // ms is the delay of a single frame, not of the loop: 8 frames at 120 make a loop of 960 ms.
  Item& Status(std::string name, int w, int h, StatusKind kind, int frames, uint32_t ms,
               std::string text = {}) {
    Item& it = Add(std::move(name), w, h, frames, Painter::StatusLoop, kind, std::move(text));
    it.delays = Every(frames, ms);
    return it;
  }
  // Size and frame count are zero, as there is nothing to draw. The name is stored twice, as the
  // item's name and as its text, so it is copied and not moved; SharedSound relies on the two
  // being separate fields.
  Item& Sound(std::string name) {
    Item& it = Add(name, 0, 0, 0, Painter::Effect, 0, name);
    it.kind = Kind::Sound;
    return it;
  }
  // Another name for the bytes of a sound added before it.
  Item& SharedSound(std::string name, std::string of) {
    Item& it = Sound(std::move(name));
    // The text must be set first, since the next line moves the string away. Snd_Bomb4, for
    // example, keeps its own name but has Snd_Bomb both as its text and as the item it shares
    // with.
    it.text = of;
    it.sharesWith = std::move(of);
    return it;
  }

 private:
  // A reference, so the vector must outlive the Builder and must not be replaced while it is in
  // use.
  std::vector<Item>& items_;
  // These starting values are overwritten by In, with which each pack function begins.
  Pack pack_ = Pack::Frame;
  int priority_ = 1;
};

// The window, chat side panel, match and replay pictures, then their sounds. Priority switches
// back and forth along the way, so moving a line across a Priority call changes that item's
// priority as well as its place in the pack.
void FramePack(Builder& b) {
  b.In(Pack::Frame, 1);
  // opaque is set through the returned reference in the same statement, before the next add can
  // move the item.
  b.Misc("Frame_Top", 16, 25, kFrameTop).opaque = true;
  b.Misc("Frame_Left", 4, 16, kFrameSide).opaque = true;
  b.Misc("Frame_Right", 4, 16, kFrameSide).opaque = true;
  b.Misc("Frame_Bottom", 16, 4, kFrameBottom).opaque = true;
  b.Misc("GameIcon", 20, 20, kGameIcon);
  b.Misc("FramePatternLeft", 220, 25, kPatternLeft);
  b.Misc("FramePatternMiddle", 200, 25, kPatternMiddle);
  b.Misc("FramePatternRight", 240, 25, kPatternRight);
  b.IconButton("btnFrameClose", 28, 22, kIconClose);
  b.IconButton("btnFrameFit", 28, 22, kIconRestore);
  b.IconButton("btnFrameMax", 28, 22, kIconMaximise);
  b.IconButton("btnFrameMin", 28, 22, kIconMinimise);
  b.IconButton("btnSet2", 28, 22, kIconGear);
  b.IconButton("btnHelp2", 28, 22, kIconHelp);
  b.IconButton("btnShop2", 28, 22, kIconBag);
  b.IconButton("btnBBS2", 28, 22, kIconBubble);
  b.Misc("TablePatten", 128, 128, kFelt).opaque = true;
  b.Misc("TableHalo", 256, 256, kHalo);
  b.Misc("TableCornerLT", 96, 96, kCornerLT);
  b.Misc("TableCornerRT", 96, 96, kCornerRT);
  b.Misc("TableCornerLB", 96, 96, kCornerLB);
  b.Misc("TableCornerRB", 96, 96, kCornerRB);
  b.Misc("左右分隔条_bg", 8, 32, kSplitter).opaque = true;
  b.Misc("箭头右", 8, 85, kArrowRight, 2);
  b.Misc("箭头左", 8, 85, kArrowLeft, 2);
  // For this painter the variant is a bare number instead of an enum value, and the two templates
  // differ in it: 28 here, 8 for the other.
  b.Add("系统信息框模板", 96, 72, 2, Painter::Template, 28);
  b.Button("系统信息框_确定", 84, 30, kOrange, "确定");
  b.Button("系统信息框_取消", 84, 30, kBlue, "取消");
  b.IconButton("系统信息框_关闭", 20, 20, kIconRoundX);
  b.Priority(2);
  b.Add("系统通知框模板", 96, 64, 2, Painter::Template, 8);
  b.Button("系统通知框_按钮", 84, 30, kOrange, "");
  b.Misc("系统通知框_头像背景", 40, 40, kAvatarPlate);
  b.Button("同意", 84, 30, kGreen, "同意");
  b.Button("拒绝", 84, 30, kRed, "拒绝");
  b.Button("查看成绩", 96, 30, kOrange, "查看成绩");
  b.Button("退出", 96, 30, kBlue, "退出");
  b.Priority(1);
  b.Status("animation_autoplaying", 220, 52, kStatusPill, 8, 120, "托管中");
  b.Priority(2);
  b.Panel("bit_playerdetail", 300, 290, kPanelDetail);
  b.IconButton("btn_redcrossEx", 20, 20, kIconRoundX);
  b.Button("btn_buycharacter", 84, 26, kOrange, "购买形象");
  b.Priority(1);
  b.Misc("bit_SystemBar", 282, 16, kSystemBar, 3);
  b.Misc("SystemUserListBar", 282, 24, kHeaderBand);
  b.Misc("UserListBlock", 282, 34, kListRow, 3);
  b.Misc("SystemDivide", 2, 20, kDivider);
  b.Priority(2);
  b.Misc("滚动角", 12, 12, kScrollCorner);
  b.Priority(1);
  b.Icon("bit_LookOn", 16, 16, kIconEye);
  b.Misc("SystemInputBar", 282, 64, kInputBar);
  b.IconButton("btnFace", 24, 24, kIconSmiley);
  b.IconButton("vq清屏按钮", 24, 24, kIconBroom);
  b.IconButton("vq截屏按钮", 24, 24, kIconCamera);
  b.IconButton("vq投诉按钮", 24, 24, kIconFlag);
  b.Priority(2);
  b.IconButton("vq保险箱按钮", 24, 24, kIconSafe);
  b.Icon("快速设银图标", 16, 16, kIconCoin);
  b.Icon("保险箱图标", 16, 16, kIconSafe);
  // Goes through Add, because Misc takes no text and this picture needs one.
  b.Add("保险箱广告", 340, 60, 1, Painter::Misc, kBanner, "银子存保险箱，安全又放心");
  b.Misc("保险箱框线", 340, 2, kRule);
  b.Button("保险箱按钮", 84, 28, kOrange, "");
  b.Priority(1);
  b.Button("btnAdvertTab", 70, 24, kBlue, "公告");
  b.Button("btnDepositTab", 70, 24, kBlue, "银子");
  b.Button("btnScoreTab", 70, 24, kBlue, "积分");
  b.Misc("bitHistoryTitle", 282, 24, kHeaderBand);
  b.Misc("jf_line", 2, 18, kDivider);
  b.Misc("ScrollBar_VertBack", 12, 40, kTrackV);
  b.Misc("ScrollBar_VertBtn", 12, 40, kThumbV, 3);
  b.Misc("ScrollBar_VertPattern", 8, 8, kGripV);
  b.IconButton("ScrollBar_VertUpBtn", 12, 12, kIconUp);
  b.IconButton("ScrollBar_VertDownBtn", 12, 12, kIconDown);
  b.Misc("ScrollBar_HorzBack", 40, 12, kTrackH);
  b.Misc("ScrollBar_HorzBtn", 40, 12, kThumbH, 3);
  b.Misc("ScrollBar_HorzPattern", 8, 8, kGripH);
  b.IconButton("ScrollBar_HorzLeftBtn", 12, 12, kIconLeft);
  b.IconButton("ScrollBar_HorzRightBtn", 12, 12, kIconRight);

  // Matches.
  b.Priority(3);
  b.Status("animation_WaitArrangeTable", 360, 120, kStatusBoard, 8, 150, "正在配桌");
  b.Status("animation_WaitCaclRank", 360, 120, kStatusBoard, 8, 150, "正在计算排名");
  b.Status("animation_WaitFinal", 360, 120, kStatusBoard, 8, 150, "等待决赛");
  // 18 glyphs, so 18 frames. The one-byte colon is frame 5, and 时 occurs twice, as frames 4 and 7:
  // repeated glyphs are not merged. Inserting a character would shift the frame numbers of those
  // after it.
  b.Glyphs("word_waitmatchstart", 20, 22, kMatchGold, "比赛倒计时:天时分秒小报名费银两通宝");
  b.Glyphs("digit_waitmatchstart", 12, 22, kMatchGold, "0123456789");
  b.Glyphs("word_washturn", 20, 22, kMatchGold, "定局淘汰第轮");
  b.Glyphs("word_resttable", 20, 22, kMatchGold, "还有桌游戏中前名晋级，");
  b.Button("btn_signup", 96, 34, kOrange, "报名");
  b.Button("btn_giveup", 96, 34, kBlue, "退赛");
  b.Status("animation_MatchBegin", 300, 100, kStatusZoom, 10, 80, "比赛开始");
  b.Status("animation_MatchEnd", 300, 100, kStatusZoom, 10, 80, "比赛结束");
  b.Panel("bit_systemboard", 400, 120, kPanelPlain);
  b.Panel("bit_SureQuit", 360, 160, kPanelMessage, "确定要退出比赛吗？");
  // Pairs of resource name and wording. The names with bit_ become four-frame loops of 4 * 200 =
  // 800 ms just like the one with animation_.
  const char* sentences[][2] = {
      {"animation_NoSignUp", "未报名"},    {"bit_Washout", "已被淘汰"},
      {"bit_MatchEnd", "比赛已结束"},      {"bit_MatchLate", "报名已截止"},
      {"bit_MatchStarted", "比赛已开始"},  {"bit_SystemCancel", "系统取消"},
      {"bit_SelfCancel", "已退赛"},        {"bit_WaitSignUpCheck", "报名审核中"},
      {"bit_SystemRejected", "报名被拒绝"}};
  for (auto& s : sentences) b.Status(s[0], 300, 60, kStatusSentence, 4, 200, s[1]);
  b.Panel("MatchResultDlg", 420, 300, kPanelPlain, "比赛结果");
  b.Glyphs("digit_MatchRank", 24, 34, kMatchGold, "0123456789");
  // A text of one glyph gives a picture of one frame.
  b.Glyphs("char_第", 34, 34, kMatchGold, "第");
  b.Glyphs("char_名", 34, 34, kMatchGold, "名");
  b.Button("btn_Award", 96, 34, kOrange, "领奖");
  b.Button("btn_ExChange", 96, 34, kOrange, "兑奖");
  b.Misc("SystemMatchListBar", 282, 24, kHeaderBand);
  b.Glyphs("digitUserRank", 8, 12, kWhite, "0123456789");
  b.Glyphs("digitUserRest", 8, 12, kWhite, "0123456789");
  b.Misc("bitDivision", 282, 2, kRule);
  b.Misc("MatchListBlock", 270, 24, kListRow, 5);  // frame 0 highlighted, 1 to 4 the row styles
  b.Misc("bit_Duan", 30, 30, kDuan, 10);

  // Replays.
  b.Panel("Rep_bitBoard", 460, 44, kPanelStrip);
  b.IconButton("Rep_btnPlay", 32, 32, kIconPlay);
  b.IconButton("Rep_btnStop", 32, 32, kIconPause);
  b.IconButton("Rep_btnPreStep", 32, 32, kIconPrev);
  b.IconButton("Rep_btnNextStep", 32, 32, kIconNext);
  b.IconButton("Rep_btnReset", 32, 32, kIconReset);
  b.IconButton("Rep_btnOpenFile", 32, 32, kIconOpen);
  b.Misc("Rep_Rrogressbar", 160, 10, kProgress, 2);
  b.Misc("Rep_bitThumb", 10, 14, kThumbH, 1);  // the seek bar's knob

  // Back to 1 for these sounds, which would otherwise inherit the 3 of the match and replay items.
  // Snd_msg and snd_msg differ in case alone and are two items, each with its own spelling as
  // text.
  b.Priority(1);
  for (const char* s : {"SndTouchButton", "SndHitButton", "SndAhoo", "SndHi", "Snd_msg", "snd_msg",
                        "SndSelectBlock", "SndFa"})
    b.Sound(s);
  b.Priority(3);
  for (const char* s : {"snd_dang", "Snd_GameStart", "Snd_GameWin"}) b.Sound(s);
}

// The card table: faces, bids, effects, cards, buttons, results and their sounds, and near the end
// the items for the card-game family's view. The call order carries meaning in one place: Snd_Bomb
// has to be added before the items that share its bytes.
void CommonPack(Builder& b) {
  b.In(Pack::Common, 1);
  b.Misc("bitDivision121212", 2, 2, kInvisible);
  b.Misc("bit_BkgPattern", 720, 400, kTableBackdrop);
  b.Add("slogan", 240, 28, 1, Painter::Misc, kSlogan, "点击开始，好运连连！");
  b.Glyphs("digit_Pen", 13, 19, kGold, "0123456789+-");
  b.Glyphs("digit_Pen2", 13, 19, kSilver, "0123456789");
  // The frame count of 8 has to equal the number of entries in kPromptDelays.
  b.Add("过牌提示", 260, 40, 8, Painter::Prompt, 0, "没有牌能大过上家").delays = kPromptDelays;
  b.Panel("bit_gamesetboard", 260, 230, kPanelSettings, "游戏设置");
  b.Misc("复选框", 16, 16, kCheckBox, 2);
  b.Button("btn_gameset_ok", 76, 28, kOrange, "确定");
  b.Button("btn_gameset_cancel", 76, 28, kBlue, "取消");
  b.Misc("PlayerBoardSmall", 300, 40, kPlayerPlate, 3);
  b.Status("animation_AutoPlay", 28, 28, kStatusRobot, 4, 150, "托");
  b.Status("animation_Offline", 28, 28, kStatusOffline, 4, 300, "断");
  b.Status("animation_Ready", 90, 36, kStatusReady, 4, 200, "准备");
  b.Glyphs("ScoreDigit", 13, 19, kGold, "0123456789");
  b.Glyphs("ScoreUnite", 19, 19, kGold, "分");
  b.Priority(3);
  b.Glyphs("ScoreDigitMatch", 13, 19, kSilverBlue, "0123456789");
  b.Glyphs("ScoreUniteMatch", 19, 19, kSilverBlue, "分");
  b.Priority(1);
  b.Misc("炸弹图标", 50, 30, kBombIcon);
  b.Add("地主", 60, 60, 2, Painter::RoleFace, kLandlord);
  b.Add("农民", 60, 60, 2, Painter::RoleFace, kFarmer);
  // The laughing and crying faces have four frames and a 720 ms pass. The two plain faces above
  // have two frames and are given no delays here.
  b.Add("地主笑", 60, 60, 4, Painter::RoleFace, kLandlordLaugh).delays = Every(4, 180);
  b.Add("地主哭", 60, 60, 4, Painter::RoleFace, kLandlordCry).delays = Every(4, 180);
  b.Add("农民笑", 60, 60, 4, Painter::RoleFace, kFarmerLaugh).delays = Every(4, 180);
  b.Add("农民哭", 60, 60, 4, Painter::RoleFace, kFarmerCry).delays = Every(4, 180);
  b.EffectText("文字_不出", 150, 56, 1, "不出");
  b.EffectText("文字_不叫", 150, 56, 1, "不叫");
  b.EffectText("文字_1分", 150, 56, 0, "1分");
  b.EffectText("文字_2分", 150, 56, 0, "2分");
  b.EffectText("文字_3分", 150, 56, 0, "3分");
  b.EffectText("文字_叫地主", 150, 56, 0, "叫地主");
  b.EffectText("文字_不抢", 150, 56, 1, "不抢");
  b.EffectText("文字_抢地主", 150, 56, 0, "抢地主");
  // The passes differ in length: 4 * 60 = 240 ms for feiji, 12 * 70 = 840 ms for bomb and huojian.
  b.Add("feiji", 180, 90, 4, Painter::Burst, kPlane).delays = Every(4, 60);
  b.Add("bomb", 180, 180, 12, Painter::Burst, kBomb).delays = Every(12, 70);
  b.Add("huojian", 120, 240, 12, Painter::Burst, kRocket).delays = Every(12, 70);
  // Width and height of the four card sizes, used for backs and faces alike. The size is part of
  // the resource name, so {71, 96} gives 牌背面71x96 and 牌正面71x96, and changing a number here renames
  // both. Two loops put the four backs ahead of the four faces in the pack.
  const int sizes[4][2] = {{50, 68}, {71, 96}, {82, 110}, {98, 132}};
  for (auto& s : sizes) {
    const std::string dims = std::to_string(s[0]) + "x" + std::to_string(s[1]);
    b.Add("牌背面" + dims, s[0], s[1], 1, Painter::CardBack);
  }
  for (auto& s : sizes) {
    const std::string dims = std::to_string(s[0]) + "x" + std::to_string(s[1]);
    // 54 frames, one for each card of a deck with both jokers.
    b.Add("牌正面" + dims, s[0], s[1], 54, Painter::CardFace);
  }
  b.Add("cardmark", 18, 18, 1, Painter::Misc, kCardMark, "底");
  b.Priority(2);
  b.Add("icon_laizi", 18, 18, 1, Painter::Misc, kWildMark, "癞");
  b.Priority(1);
  b.Panel("底牌背景框_bg", 300, 124, kPanelDarkBox);
  b.Glyphs("digiti_Clock", 18, 26, kClock, "0123456789");
  b.Button("btn_AutoPlay", 56, 24, kBlue, "托管");
  b.Button("btn_CancelAutoPlay", 56, 24, kOrange, "取消托管");
  b.Priority(2);
  b.Button("btn_AskCardView", 80, 24, kBlue, "请求看牌");
  b.Priority(1);
  b.Button("排序24_49", 40, 24, kBlue, "排序");
  b.Button("提示24_49", 40, 24, kBlue, "提示");
  b.Button("换桌按钮", 64, 28, kBlue, "换桌");
  b.Button("btnThrow", 74, 34, kOrange, "出牌");
  b.Button("btnPass", 74, 34, kBlue, "不出");
  b.Button("btnRemaind", 74, 34, kBlue, "提示");
  b.Button("叫庄1分", 74, 34, kOrange, "1分");
  b.Button("叫庄2分", 74, 34, kOrange, "2分");
  b.Button("叫庄3分", 74, 34, kOrange, "3分");
  b.Button("不叫庄", 74, 34, kBlue, "不叫");
  b.Button("按钮_叫地主", 100, 34, kOrange, "叫地主");
  b.Button("按钮_抢地主", 100, 34, kOrange, "抢地主");
  b.Button("按钮_不抢", 100, 34, kBlue, "不抢");
  b.Priority(2);
  b.IconButton("手机二维码_按钮", 40, 40, kIconPhone);
  b.IconButton("手机二维码_关闭", 20, 20, kIconRoundX);
  b.Button("手机二维码_前去官网", 110, 28, kOrange, "前往官网");
  b.Panel("手机二维码_背景", 180, 260, kPanelQr, "手机扫码");
  b.Button("低保_补助金按钮", 56, 56, kOrange, "补助");
  b.Button("btn_deposit_section", 90, 30, kOrange, "选择场次");
  b.Priority(1);
  b.Status("waitsolo", 260, 40, kStatusPill, 4, 300, "等待其他玩家");
  b.Panel("游戏结果框", 480, 300, kPanelResult, "本局结算");
  b.Panel("结算框没银子", 480, 300, kPanelResultNoSilver, "本局结算");
  b.Button("结果框确定", 96, 34, kOrange, "确定");
  b.IconButton("结算框关闭", 22, 22, kIconRoundX);
  b.Label("下局基础银", 92, 18, "下局基础银：");
  b.Label("下局基础分", 92, 18, "下局基础分：");
  b.Glyphs("digit_basescore", 10, 15, kWhite, "0123456789");
  b.Glyphs("基础银_两", 15, 15, kWhite, "两");
  b.Glyphs("str_分", 15, 15, kWhite, "分");
  b.Glyphs("倍数_倍", 15, 15, kWhite, "倍");
  b.Label("基础银", 60, 16, "基础银");
  b.Label("str_基础分", 60, 16, "基础分");
  b.Label("底分", 60, 16, "底分");
  b.Label("炸弹", 60, 16, "炸弹");
  b.Priority(2);
  b.Glyphs("deposit_section_number", 12, 18, kGreenGold, "0123456789");
  // Glyphs has just counted three frames for 万以上; setting 1 keeps the whole word in a single
  // picture. The width fits that: 48 is three glyphs of 16, and 32 below is two. Without the
  // override the item would claim three frames of 48 pixels each.
  b.Glyphs("deposit_section_wanyishang", 48, 18, kGreenGold, "万以上").frames = 1;
  b.Glyphs("deposit_section_yishang", 32, 18, kGreenGold, "以上").frames = 1;
  // The three boards differ in height, which grows by 65 a step: 210, 275, 340.
  b.Panel("bk_deposit_section2", 430, 210, kPanelDeposit, "选择场次");
  b.Panel("bk_deposit_section3", 430, 275, kPanelDeposit, "选择场次");
  b.Panel("bk_deposit_section4", 430, 340, kPanelDeposit, "选择场次");
  b.IconButton("btn_close_normal", 24, 24, kIconRoundX);
  b.Label("deposit_section_01", 100, 20, "携带银子");
  b.Label("deposit_section_02", 100, 20, "底注");
  b.Label("deposit_section_03", 100, 20, "场次");
  b.Misc("deposit_section_selected", 422, 60, kHighlight);
  b.Icon("deposit_section_right", 24, 24, kIconCheck);
  b.Button("btn_select_deposit_section", 72, 30, kOrange, "选择");
  b.Panel("bk", 325, 185, kPanelPlain, "请选择牌型");
  b.Panel("bk01", 325, 263, kPanelPlain, "请选择牌型");
  b.Button("btn_sunzi", 84, 30, kOrange, "顺子");
  b.Button("btn_sandaier", 84, 30, kOrange, "三带二");
  b.Button("btn_liandui", 84, 30, kOrange, "连对");
  b.Button("btn_feiji", 84, 30, kOrange, "飞机");
  b.Button("btn_sidaier", 84, 30, kOrange, "四带二");
  b.Panel("低保_背景框", 310, 200, kPanelPlain, "低保补助");
  b.IconButton("低保_关闭按钮", 22, 22, kIconRoundX);
  b.Button("低保_充值按钮", 96, 32, kOrange, "充值");
  b.Button("低保_领取奖励按钮", 96, 32, kGreen, "领取");
  b.Icon("低保_银子图标", 40, 40, kIconIngots);
  b.Panel("低保_提示框", 150, 36, kPanelBubble);

  b.Priority(1);
  // Snd_Bomb must stay in this list, ahead of the SharedSound calls below that name it.
  for (const char* s : {"snd_ArrageTable", "Snd_HitCard", "snd_sort", "Snd_Throw", "Snd_Pass",
                        "Snd_DealCard", "Snd_DealOver", "Snd_Start", "Snd_standoff", "Snd_win",
                        "Snd_lose", "Snd_kanpai", "Snd_Bomb", "Snd_feiji", "Snd_rocket"})
    b.Sound(s);
  // The card-game family's view (not the landlord view) uses these: its sort, start and
  // check-result buttons, the pass mark, the info boxes and the board's card count and match
  // score plate, and its bomb and four-kings sounds, which all sound as the one bomb.
  b.Priority(3);
  b.Button("btn_StartGame", 96, 40, kOrange, "开始");
  b.Button("btn_CheckResult", 80, 24, kBlue, "查看结果");
  b.Button("btn_Sort1", 28, 28, kBlue, "单");
  b.Button("btn_Sort2", 28, 28, kBlue, "对");
  b.Button("btn_Sort3", 28, 28, kBlue, "三");
  b.Button("btn_SortBomb", 28, 28, kBlue, "炸");
  b.Button("btn_SortBig", 28, 28, kBlue, "大");
  b.Button("btn_SortSmall", 28, 28, kBlue, "小");
  b.Button("btn_SortType", 28, 28, kBlue, "张");
  // A prompt with a single frame, so it takes no delays, unlike the prompts of eight frames.
  b.Add("不出", 80, 32, 1, Painter::Prompt, 0, "不出");
  b.Panel("游戏信息框", 170, 70, kPanelDarkBox);
  b.Label("str_翻牌", 60, 16, "翻牌");
  b.Label("牌角", 60, 16, "牌角");
  b.Panel("比赛信息框", 240, 100, kPanelDarkBox);
  b.Glyphs("digit_restcard", 12, 18, kCount, "0123456789");
  b.Glyphs("word_zhang", 18, 18, kCount, "张");
  b.Misc("Player_MatchScore", 110, 18, kListRow, 2);
  b.Misc("SystemOperateBar", 282, 24, kHeaderBand);
  // Five more names for one sound; each is an item of its own in the manifest.
  for (const char* s : {"Snd_Bomb4", "Snd_Bomb5", "Snd_Bomb6", "Snd_Bomb78", "Snd_4King"})
    b.SharedSound(s, "Snd_Bomb");
  b.Priority(1);
  // Music has no helper, so the item is added with zero size and frames and its kind set by hand.
  // The reference stays valid because nothing is added after it in this function.
  Item& music = b.Add("default", 0, 0, 0, Painter::Music);
  music.kind = Kind::Music;
}

// Everything here keeps priority 2 from In. The small cards have 54 frames, the same count as the
// large card faces.
void CardMasterPack(Builder& b) {
  b.In(Pack::CardMaster, 2);
  b.IconButton("btn_Cardmaster", 30, 24, kIconTwoCards);
  b.Panel("bit_cardmaster", 300, 230, kPanelCounter, "记牌器");
  b.IconButton("btn_cardmaster_close", 20, 20, kIconRoundX);
  b.Button("btn_cardmaster_player", 124, 24, kLight, "");
  b.Button("btn_cardmaster_lookall", 80, 24, kOrange, "全部展开");
  b.Button("btn_cardmaster_cancel", 80, 24, kBlue, "全部关闭");
  b.Panel("bit_cardmaster_player", 150, 100, kPanelCounterPlayer);
  b.Add("bit_cardrank", 19, 16, 15, Painter::CardRank);
  b.Add("bit_cardmaster_small", 24, 32, 54, Painter::MiniCard);
}

// The chat box, its buttons and icons, the activity buttons, and the face index as the one text
// entry.
void ChatPack(Builder& b) {
  b.In(Pack::Chat, 1);
  b.Misc("SystemChatBox1", 282, 24, kChatTop);
  b.Misc("SystemChatBox2", 282, 24, kChatBody);
  b.Misc("InputBoxBkg", 40, 24, kInputWell);
  b.IconButton("btnQuickChat", 24, 22, kIconList);
  b.Button("btnSendChat", 52, 24, kOrange, "发送");
  b.Priority(2);
  b.IconButton("qjf向前翻页", 32, 32, kIconLeft);
  b.IconButton("qjf向后翻页", 32, 32, kIconRight);
  b.Priority(1);
  b.Icon("vq系统通知", 16, 16, kIconSpeaker);
  b.Priority(2);
  // Icon sets no delays, so an animated one has to be given them here: 4 * 150 = 600 ms a pass.
  b.Icon("vq蓝钻", 16, 16, kIconDiamond, 4).delays = Every(4, 150);
  // Resource name and the single character shown on it; a new activity needs just another pair.
  const char* activities[][2] = {{"btn_签到2", "签"}, {"btn_低保2", "保"}, {"btn_充值2", "充"},
                                 {"btn_兑换2", "兑"}, {"btn_任务2", "任"}, {"btn_抽奖2", "抽"},
                                 {"btn_排行2", "排"}};
  int hue = 0;
  for (auto& a : activities) {
    Item& it = b.Status(a[0], 40, 40, kStatusActivity, 4, 250, a[1]);
    it.delays = Every(4, 250);
    it.w = 40;
    (void)hue++;
  }
  b.Priority(1);
  // The one item of kind Text, which gives it the endings .text and .txt. It carries no text of
  // its own; the painter value marks it as the face index.
  Item& index = b.Add("表情索引", 0, 0, 0, Painter::FaceIndex);
  index.kind = Kind::Text;
}

// Runs through the same names twice: as qjf plus name, four frames of 48 by 48, then as qjfs plus
// name, one frame of 32 by 32. 16 names make 32 items, and the variant ties both sizes of a face
// to the same drawing.
void FacePacks(Builder& b) {
  const auto& names = ChatFaceNames();
  // The seven faces that message boxes name come first in the drawing priority.
  auto boxFace = [](const std::string& n) {
    // Compared by exact text, so these must be spelled as in ChatFaceNames. A name changed there
    // but not here would drop to priority 2 without any message.
    for (const char* f : {"大哭", "打牌", "疑问", "胜利", "抱歉", "没钱", "财神"})
      if (n == f) return true;
    return false;
  };
  b.In(Pack::Face, 1);
  for (size_t i = 0; i < names.size(); ++i) {
    // Set anew for each face, because the priority sticks: after 财神 the next face, 加油, has to go
    // back from 1 to 2.
    b.Priority(boxFace(names[i]) ? 1 : 2);
    b.Add("qjf" + names[i], 48, 48, 4, Painter::ChatFace, static_cast<int>(i)).delays =
        Every(4, 200);
  }
  // Sets the priority explicitly, so the small faces do not depend on what the loop above left
  // behind.
  b.In(Pack::Faces, 2);
  for (size_t i = 0; i < names.size(); ++i)
    b.Add("qjfs" + names[i], 32, 32, 1, Painter::ChatFace, static_cast<int>(i));
}

// Makes both packs from the same lines, so the two voices cover the same set. Female names get a
// prefix and male names are bare: the line D31 becomes female_D31 and D31. The variant tells the
// voices apart, 1 for female and 0 for male, while the pinyin is the same for both.
void VoicePacks(Builder& b) {
  for (Pack pack : {Pack::Female, Pack::Male}) {
    b.In(pack, 1);
    const bool female = pack == Pack::Female;
    for (const VoiceLine& line : VoiceLines()) {
      Item& it = b.Add(std::string(female ? "female_" : "") + line.base, 0, 0, 0, Painter::Voice,
                       female ? 1 : 0, line.pinyin);
      // Add leaves the kind at its default, and without this line Extension() would not give .wav.
      it.kind = Kind::Sound;
    }
  }
}

// Larger counterparts of items in the common pack, with the same painters, captions and colours
// but bigger boxes: btnThrow is 74 by 34, its counterpart here 78 by 42. A changed caption has to
// be changed in both places. The names follow no strict pattern, as some have a double underscore
// and some lack 文字, so they are written out and cannot be derived from the common ones.
void WidePack(Builder& b) {
  b.In(Pack::Wide, 1);
  b.Button("放大版_开始按钮", 140, 52, kOrange, "开始");
  b.Panel("放大版_三张牌框", 340, 150, kPanelDarkBox);
  b.Add("放大版_没有牌能大过上家", 320, 48, 8, Painter::Prompt, 0, "没有牌能大过上家").delays =
      kPromptDelays;
  b.Button("放大版_按钮_出牌", 78, 42, kOrange, "出牌");
  b.Button("放大版_按钮__不出", 78, 42, kBlue, "不出");
  b.Button("放大版_按钮__提示", 78, 42, kBlue, "提示");
  b.Button("放大版_按钮__1分", 78, 42, kOrange, "1分");
  b.Button("放大版_按钮__2分", 78, 42, kOrange, "2分");
  b.Button("放大版_按钮__3分", 78, 42, kOrange, "3分");
  b.Button("放大版_按钮__不叫", 78, 42, kBlue, "不叫");
  b.Button("放大版_按钮_叫地主", 110, 42, kOrange, "叫地主");
  b.Button("放大版_按钮_不抢", 110, 42, kBlue, "不抢");
  b.Button("放大版_按钮_抢地主", 110, 42, kOrange, "抢地主");
  b.Glyphs("放大版_时钟数字", 22, 32, kClock, "0123456789");
  // These bring the 1270 ms timing with them through EffectText, as the normal size does.
  b.EffectText("放大版_不出", 180, 68, 1, "不出");
  b.EffectText("放大版_不叫", 180, 68, 1, "不叫");
  b.EffectText("放大版_文字_1分", 180, 68, 0, "1分");
  b.EffectText("放大版_2分", 180, 68, 0, "2分");
  b.EffectText("放大版_3分", 180, 68, 0, "3分");
  b.EffectText("放大版_文字_叫地主", 180, 68, 0, "叫地主");
  b.EffectText("放大版_文字_不抢", 180, 68, 1, "不抢");
  b.EffectText("放大版_文字_抢地主", 180, 68, 0, "抢地主");
  b.Glyphs("放大版_基础分数", 12, 19, kWhite, "0123456789");
  b.Glyphs("放大版_基础银_两", 19, 19, kWhite, "两");
  b.Glyphs("放大版_文字_分", 19, 19, kWhite, "分");
  b.Glyphs("放大版_倍数_倍", 19, 19, kWhite, "倍");
  b.Label("放大版_文字_基础银", 72, 20, "基础银");
  b.Label("放大版_文字_基础分", 72, 20, "基础分");
  b.Label("放大版_底分", 72, 20, "底分");
  b.Label("放大版_文字_炸弹", 72, 20, "炸弹");
  b.Glyphs("放大版_数字_牌数", 14, 20, kCount, "0123456789");
  b.Glyphs("放大版_word_zhang", 20, 20, kCount, "张");
  b.Status("放大版_animation_Ready", 110, 44, kStatusReady, 4, 200, "准备");
}

}  // namespace

// Built once, on the first call, which the language makes safe against several threads calling at
// the same time. The list is const and never grows afterwards, so pointers to its items stay
// valid; BuildPack takes such pointers and uses them as map keys.
const std::vector<Item>& Manifest() {
  static const std::vector<Item> items = [] {
    std::vector<Item> all;
    // Works directly on the vector that is returned, and is not used after the last pack function.
    Builder b(all);
    // The order of these calls is the order of the packs in the list. One Builder runs through
    // them with its state intact, which is why a pack function must start with In: FramePack, for
    // instance, leaves the priority at 3.
    FramePack(b);
    CommonPack(b);
    CardMasterPack(b);
    ChatPack(b);
    FacePacks(b);
    VoicePacks(b);
    WidePack(b);
    return all;
  }();
  return items;
}

}  // namespace skin
