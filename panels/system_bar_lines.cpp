// The container's chat lines (players and lookers-on, tables, money, lottery, tasks, charms)
// and the chat traffic (the user's own sends and the others' messages). Every name or remark a
// line carries is escaped, so it shows as it stands; other players' texts are appended without
// links and with sizes capped.
#include <cstdarg>
#include <cstdio>
#include <string>

#include "engine/core/text_util.h"
#include "framework/game_app.h"
#include "framework/game_connect.h"
#include "net/hall_records.h"
#include "panels/chat_box.h"
#include "panels/chat_markup.h"
#include "panels/input_bar.h"
#include "panels/system_bar.h"
#include "panels/user_list_bar.h"
#include "platform/clock.h"

namespace {

// The colours are read through GetInt each time a line is built, so a changed setting shows from
// the next chat line on, while lines already in the box keep theirs.
constexpr uint32_t kSettingOwnChatColour = 50013;
constexpr uint32_t kSettingNameColour = 50014;
constexpr uint32_t kSettingPlayerTextColour = 50015;

// printf into a string of any length.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Measures first and prints second: the first vsnprintf has no buffer and only returns the length.
// A failed or empty result gives an empty string.
std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  // The measuring call uses up args, so the printing call needs its own copy taken beforehand.
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string out;
  if (n > 0) {
    // One byte more than the text, because vsnprintf also writes the ending zero; the second
    // resize drops it again. A text of 10 bytes is printed into 11 and returned as 10.
    out.resize(static_cast<size_t>(n) + 1);
    std::vsnprintf(out.data(), out.size(), format, again);
    out.resize(static_cast<size_t>(n));
  }
  va_end(again);
  return out;
}

// Escaping happens here, at the source, so that a name containing markup signs cannot change the
// look of the line it is put into. Callers must not escape the result again.
std::string Name(const GameApp& app, int32_t userId) {
  return EscapeChatMarkup(app.GetUserName(userId));
}
std::string DisplayName(const GameApp& app, int32_t userId) {
  return EscapeChatMarkup(app.GetUserDisplayName(userId));
}

const nbx::hall::UserRecord* AsUser(const void* p) {
  return static_cast<const nbx::hall::UserRecord*>(p);
}

// True for a seated player in a random-table room. Such a player gets lines without a table
// number, while a looker-on in the same room still gets the number.
bool RandomSeat(const GameApp& app) {
  return app.IsRandomTableRoom() && !app.IsLookOn();
}

}  // namespace

void CSystemBar::AppendLine(const std::string& line) {
  // Without an application the line is dropped.
  if (GameApp* app = GetApp()) app->AppendChatText(line.c_str());
}

// --- table and player lines -------------------------------------------------------------

void CSystemBar::OnPlayerEnter(const void* userRecord) {
  GameApp* app = GetApp();
  const nbx::hall::UserRecord* user = AsUser(userRecord);
  if (!app || !user) return;
  const std::string name = DisplayName(*app, user->UserId());
  // Table numbers count from zero in the record and from one on screen: Table() 4 is shown as
  // table 5. The constant 255 is the colour code of the line.
  AppendLine(RandomSeat(*app) ? Format(" <c=%d>%s进入 \r\n", 255, name.c_str())
                              : Format(" <c=%d>%s进入第%d桌 \r\n", 255, name.c_str(),
                                       user->Table() + 1));
}

// Unlike the other player lines this one takes a writable record, because the record is reset to
// an empty one at the end. The name and table must therefore be read before that, and a caller
// must not expect the user's data afterwards.
void CSystemBar::OnPlayerLeave(void* userRecord) {
  GameApp* app = GetApp();
  auto* user = static_cast<nbx::hall::UserRecord*>(userRecord);
  if (!app || !user) return;
  const std::string name = DisplayName(*app, user->UserId());
  AppendLine(RandomSeat(*app) ? Format(" <c=%d>%s离开 \r\n", 255, name.c_str())
                              : Format(" <c=%d>%s离开第%d桌 \r\n", 255, name.c_str(),
                                       user->Table() + 1));
  // Emptied after its line: the game view, served first, still saw it.
  *user = nbx::hall::UserRecord();
}

void CSystemBar::OnLookerEnter(const void* userRecord) {
  GameApp* app = GetApp();
  const nbx::hall::UserRecord* user = AsUser(userRecord);
  // Users with this flag come and go without a line; OnLookerLeave keeps the same rule, so the two
  // lines stay in pairs.
  if (!app || !user || app->UserHasFlag1000(user->UserId())) return;
  AppendLine(Format(" <c=%d>%s进入旁观 \r\n", static_cast<int>(kArrivalColour),
                    DisplayName(*app, user->UserId()).c_str()));
}

void CSystemBar::OnLookerLeave(const void* userRecord) {
  GameApp* app = GetApp();
  const nbx::hall::UserRecord* user = AsUser(userRecord);
  if (!app || !user) return;
  // Only the line depends on the flag. The card permission below is withdrawn for flagged users
  // too, so this test must not become an early return.
  if (!app->UserHasFlag1000(user->UserId())) {
    AppendLine(Format(" <c=%d>%s退出旁观 \r\n", static_cast<int>(kArrivalColour),
                      DisplayName(*app, user->UserId()).c_str()));
  }
  // A looker-on that left may no longer see this player's cards.
  if (auto* list = dynamic_cast<CUserListBar*>(FindObjectByName(kUserListBarName))) {
    if (CUserListBlock* block = list->GetBlock()) block->RemoveCardViewer(user->UserId());
  }
}

void CSystemBar::OnRandomTableAssigned() {
  GameApp* app = GetApp();
  if (!app) return;
  // Uses the application's own table number, since this command is about the user and brings no
  // record with it.
  AppendLine(RandomSeat(*app) ? std::string(" <c=255>随机分桌成功，游戏开始\r\n")
                              : Format(" <c=255>您已经被随机分配到第%d桌\r\n",
                                       app->GetTableNo() + 1));
}

void CSystemBar::OnTableChanged() {
  if (GameApp* app = GetApp())
    AppendLine(Format(" <c=255>您已经被换到第%d桌\r\n", app->GetTableNo() + 1));
}

// --- money lines ------------------------------------------------------------------------

void CSystemBar::OnDepositNotice(const ChatRecord& r) {
  GameApp* app = GetApp();
  if (!app || !r.data) return;
  // The fields are read by byte offset. A body that is too short does not stop the line: the
  // missing numbers simply come out as 0.
  const int32_t userId = r.I32(0);
  const int32_t kind = r.I32(8);
  const int32_t amount = r.I32(12);
  const int32_t balance = r.I32(16);
  const int32_t baseSilver = r.I32(20);
  const std::string name = Name(*app, userId);
  std::string line;
  // The kind selects the sentence: 1 is a withdrawal from the safe box, 2 a deposit into it, 3 a
  // subsidy and 4 a reward. With kind 1, amount 500 and balance 1500 the line says that 500 was
  // taken out and 1500 is now held.
  switch (kind) {
    case 1:
      line = Format(" %s <c=255>%s<>从保险箱中取出<c=255>%d<>两银子, 现有<c=255>%d<>两银子 \r\n",
                    kSystemMark, name.c_str(), amount, balance);
      break;
    case 2:
      line = Format(" %s <c=255>%s<>存入<c=255>%d<>两银子到保险箱, 现有<c=255>%d<>两银子 \r\n",
                    kSystemMark, name.c_str(), amount, balance);
      break;
    case 3:
      line = Format(" %s <c=255>%s<>领取了低保到%s, 共<c=255>%d<>两银子 \r\n", kSystemMark,
                    name.c_str(), "游戏", amount);
      break;
    case 4:
      // The user's own reward addresses the user directly; a reward of somebody else at the table
      // names that player instead.
      line = userId == app->GetUserId()
                 ? Format(" %s 您领取了<c=255>%d<>两银子奖励到游戏, 现有<c=255>%d<>两银子 \r\n",
                          kSystemMark, amount, balance)
                 : Format(" %s <c=255>%s<>领取了<c=255>%d<>两银子奖励到游戏, "
                          "现有<c=255>%d<>两银子 \r\n",
                          kSystemMark, name.c_str(), amount, balance);
      break;
    // An unknown kind leaves the line empty, yet the base silver check below still runs.
    default:
      break;
  }
  AppendLine(line);
  // The base silver is announced only when it is positive and differs from what the game data
  // holds. With 100 in both places nothing is added; without game data there is nothing to compare
  // with, so a positive value is announced.
  IGameData* info = app->GetGameInfo();
  if (baseSilver > 0 && (!info || baseSilver != info->GetBaseSilver()))
    AppendLine(Format(" %s 当前基础银为<c=255>%d<>两 \r\n", kSystemMark, baseSilver));
}

void CSystemBar::OnChargeNotice(const ChatRecord& r) {
  GameApp* app = GetApp();
  if (!app || !r.data) return;
  const int32_t userId = r.I32(0);
  const int32_t destination = r.I32(4);
  const int32_t currency = r.I32(8);
  const int32_t gameId = r.I32(12);
  const int32_t balance = r.I32(24);
  const int32_t amount = r.I32(32);
  const uint32_t flags = static_cast<uint32_t>(r.I32(40));
  // The lowest bit wins when both are set, and with neither the sentence starts without a reason.
  // The space at the end of the text separates it from the words that follow.
  const char* what = (flags & 0x1) ? "充值成功 " : (flags & 0x2) ? "充值活动奖励成功 " : "";
  // Two wordings of the same gain: brief gives the amount alone, for money that still has to be
  // fetched, and full adds the new balance and its own line end. That is why the formats for
  // destination 2 below carry no line end.
  std::string brief, full;
  switch (currency) {
    case 0:
      brief = Format("银子<c=255>%d<>两", amount);
      full = Format("%s得到了<c=255>%d<>两银子, 现有<c=255>%d<>两银子 \r\n", what, amount,
                    balance);
      break;
    case 1:
      brief = Format("积分<c=255>%d<>", amount);
      full = Format("%s得到了<c=255>%d<>积分, 现有<c=255>%d<>积分 \r\n", what, amount, balance);
      break;
    case 2:
      brief = Format("通宝<c=255>%d<>", amount);
      full = Format("%s得到了<c=255>%d<>通宝, 现有<c=255>%d<>通宝 \r\n", what, amount, balance);
      break;
    default:
      // An unknown currency has no unit to name, so a general success line is written and the
      // destination is not looked at.
      AppendLine(Format(" %s 充值成功 \r\n", kSystemMark));
      return;
  }
  std::string line;
  if (destination == 0) {
    line = Format(" %s 您%s得到了%s, 请到保险箱领取 \r\n", kSystemMark, what, brief.c_str());
  } else if (destination == 1) {
    line = Format(" %s 您%s得到了%s, 请到后备箱领取 \r\n", kSystemMark, what, brief.c_str());
  } else if (destination == 2) {
    // The game is compared before the user: a gain in another game is worded for the user whatever
    // id the record has. Only for this game does the id decide between addressing the user and
    // naming a player.
    if (gameId != app->GetGameId()) {
      line = Format(" %s 您在其他游戏%s", kSystemMark, full.c_str());
    } else if (userId == app->GetUserId()) {
      line = Format(" %s 您%s", kSystemMark, full.c_str());
    } else {
      line = Format(" %s 玩家【%s】%s", kSystemMark, Name(*app, userId).c_str(), full.c_str());
    }
  }
  AppendLine(line);
}

// --- lottery, system and task lines ---------------------------------------------------------

void CSystemBar::OnLotteryStatus(const ChatRecord& r) {
  GameApp* app = GetApp();
  if (!app || !r.data) return;
  const std::string text = r.Text(40, kMaxServerTextBytes);
  // A text sent along replaces the counters completely and is appended as it came, with its markup
  // working.
  if (!text.empty()) {
    AppendLine(text);
    return;
  }
  AppendLine(Format("myID=%d, ntfID=%d, \r\n剩余：%d, 已玩：%d, %d局一抽, 最大：%d, 已用：%d\r\n",
                    app->GetUserId(), r.I32(0), r.I32(4), r.I32(8), r.I32(12), r.I32(16),
                    r.I32(20)));
}

// Does the same as OnLotteryStatus for a record with another field order, so the offsets passed to
// the format are shuffled to keep the printed order: left is read from 12, played from 16 and the
// maximum from 4.
void CSystemBar::OnLotteryChances(const ChatRecord& r) {
  GameApp* app = GetApp();
  if (!app || !r.data) return;
  const std::string text = r.Text(24, kMaxServerTextBytes);
  if (!text.empty()) {
    AppendLine(text);
    return;
  }
  // Fields: notice id, maximum, games per draw, left, played, used.
  AppendLine(Format("myID=%d, ntfID=%d, \r\n剩余：%d, 已玩：%d, %d局一抽, 最大：%d, 已用：%d\r\n",
                    app->GetUserId(), r.I32(0), r.I32(12), r.I32(16), r.I32(8), r.I32(4),
                    r.I32(20)));
}

void CSystemBar::OnLotteryResult(const ChatRecord& r) {
  GameApp* app = GetApp();
  if (!app || !r.data) return;
  const int32_t result = r.I32(4);
  const int32_t amount = r.I32(8);
  // The prize takes at most 15 bytes from offset 32, so it ends by 47 and cannot run into the code
  // that starts at 48.
  const std::string prize = r.Text(32, 15);
  const std::string code = r.Text(48, kMaxServerTextBytes);
  // No win: the prize field then holds the message to show. Result 0 with amount 0 lands here,
  // while result 0 with amount 5 counts as a win of 5.
  if (result < 0 || (result == 0 && amount == 0)) {
    AppendLine(Format(" %s %s\r\n", kSystemMark, prize.c_str()));
  } else if (code.empty()) {
    // A prize without a code is counted, so the amount follows its name directly; a prize with a
    // code shows the code and leaves the amount out.
    AppendLine(Format("抽中%s%d\r\n剩余：%d, 已玩：%d, %d局一抽, 最大：%d, 已用：%d\r\n",
                      prize.c_str(), amount, r.I32(12), r.I32(20), r.I32(24), r.I32(28),
                      r.I32(16)));
  } else {
    AppendLine(Format("抽中%s, 代号%s\r\n剩余：%d, 已玩：%d, %d局一抽, 最大：%d, 已用：%d\r\n",
                      prize.c_str(), code.c_str(), r.I32(12), r.I32(20), r.I32(24), r.I32(28),
                      r.I32(16)));
  }
}

void CSystemBar::OnLotteryBroadcast(const ChatRecord& r) {
  // Only broadcasts whose field at 16 is 1 give a line. The sender's name is escaped below, while
  // the message keeps its markup.
  if (!GetApp() || !r.data || r.I32(16) != 1) return;
  AppendLine(Format(" %s 收到广播[抽奖]\r\n来自:%s, 信息:%s\r\n", kSystemMark,
                    EscapeChatMarkup(r.Text(20, 31)).c_str(),
                    r.Text(52, kMaxServerTextBytes).c_str()));
}

void CSystemBar::OnSystemNotice(const ChatRecord& r) {
  if (!GetApp() || !r.data) return;
  AppendLine(Format(" %s %s\r\n", kSystemMark, r.Text(16, kMaxServerTextBytes).c_str()));
}

void CSystemBar::OnTaskRewardFailed(const ChatRecord& r) {
  // Only a zero at offset 32 gives the line. A body that ends before that offset also reads as
  // zero there and so is reported too.
  if (!GetApp() || !r.data || r.I32(32) != 0) return;
  AppendLine(Format(" %s 任务领奖失败：<c=255>%s<>\r\n", kSystemMark, r.Text(8, 23).c_str()));
}

// --- charms -------------------------------------------------------------------------------

void CSystemBar::OnCharmNotice(const ChatRecord& r) {
  GameApp* app = GetApp();
  CChatBox* chat = GetChatBox();
  // The lowest bit of the first field has to be set, otherwise the record brings no charm lines.
  if (!app || !r.data || !(r.I32(0) & 0x1)) return;
  // The record has room for eight chairs: ids at 4 to 32 and points at 36 to 64, four bytes apart.
  // Without the cap a ninth id would be read from offset 36, which is the first chair's points.
  const int chairs = std::min(app->GetChairCount(), 8);
  const int nameColour = GetInt(kSettingNameColour);
  for (int i = 0; i < chairs; ++i) {
    const int32_t userId = r.I32(4 + 4 * static_cast<size_t>(i));
    const int32_t points = r.I32(36 + 4 * static_cast<size_t>(i));
    // An empty chair, a player who is no member and a chair without points are passed over, so one
    // record can give anything from no line to eight.
    if (!app->IsMemberUser(userId) || points <= 0 || !chat) continue;
    chat->Append(Format(" %s<c=%d>%s<>发动<c=%d>会员积分护身符<>技能，补回<c=%d>%d<>分\r\n",
                        kMemberMark, nameColour, Name(*app, userId).c_str(), nameColour, 255,
                        points)
                     .c_str());
  }
}

// --- chat traffic -------------------------------------------------------------------------

void CSystemBar::SendChat(const char* text) {
  GameApp* app = GetApp();
  if (!app || !text) return;
  const int32_t self = app->GetUserId();
  // Members may send 250 bytes and others 60; a longer text is shortened, not refused, and the cut
  // never splits a character.
  const std::string line =
      CutOnCharBoundary(text, app->IsMemberUser(self) ? kMemberChatBytes : kChatBytes);
  if (line.empty()) return;
  // Flagged users and standalone play skip the waiting time and leave its clock untouched.
  if (!app->UserHasFlag1000(self) && !app->IsStandalone()) {
    const uint32_t now = plat::TickCount();
    // The first send always goes; later ones keep the gap.
    if (chatSent_ && plat::TickDiff(now, lastChatTime_) < kChatGapMs) return;
    // Stored only for a send that goes through. After one at 10000 ms a try at 11500 is dropped
    // and one at 12000 passes; the dropped try does not start the wait anew.
    lastChatTime_ = now;
    chatSent_ = true;
  }
  // Cleared only now, past the checks, so a text refused for coming too soon stays in the edit
  // line and can be sent again.
  if (CInputBar* input = GetInputBar()) input->ClearInput();
  if (CGameConnect* connect = app->GetConnect()) connect->SendChatText2(line.c_str());
  // Standalone play writes the user's line itself. Otherwise the line is left to OnChatMessage,
  // which has a wording for messages whose sender is the user.
  if (app->IsStandalone()) {
    if (CChatBox* chat = GetChatBox()) {
      const int ownColour = GetInt(kSettingOwnChatColour);
      const std::string style = app->UserHasFlag1000(self) ? std::string(kSpeakerStyle)
                                                           : Format("<c=%d>", ownColour);
      chat->Append(Format("%s<c=%d>我说: %s%s<><>\r\n", app->IsMemberUser(self) ? kMemberMark : "",
                          ownColour, style.c_str(), line.c_str())
                       .c_str());
    }
  }
}

void CSystemBar::OnTableChatMessage(const ChatRecord& r) {
  GameApp* app = GetApp();
  CChatBox* chat = GetChatBox();
  if (!app || !chat || !r.data) return;
  const int32_t sender = r.I32(0);
  const std::string prefix =
      Format("%s<c=%d>", app->IsMemberUser(sender) ? " <m=vq蓝钻>" : " ", GetInt(kSettingNameColour));
  // A flagged sender's text gets the speaker style in place of the player text colour, not in
  // addition to it.
  const std::string style = app->UserHasFlag1000(sender)
                                ? std::string(kSpeakerStyle)
                                : Format("<c=%d>", GetInt(kSettingPlayerTextColour));
  chat->AppendPlayerText(Format("%s%s说: %s%s\n", prefix.c_str(), Name(*app, sender).c_str(),
                                style.c_str(), r.Text(48, kMaxServerTextBytes).c_str())
                             .c_str());
}

void CSystemBar::OnChatMessage(const ChatRecord& r) {
  GameApp* app = GetApp();
  CChatBox* chat = GetChatBox();
  if (!app || !chat || !r.data) return;
  const int32_t kind = r.I32(8);
  const std::string text = r.Text(36, kMaxServerTextBytes);
  // Kind 2 goes straight to the scroll box, past AppendPlayerText and its limits, and has no
  // sender in front.
  if (kind == 2) {
    // The server's own text, with its links.
    if (CChatScrollBox* box = chat->GetScrollBox()) box->AppendText(text.c_str());
    return;
  }
  if (kind != 8) return;
  const int32_t sender = r.I32(0);
  const std::string name = app->GetUserName(sender);
  // A sender the application has no name for is ignored, so no line appears without a speaker.
  if (name.empty()) return;
  const char* prefix = app->IsMemberUser(sender) ? " <m=vq蓝钻>" : " ";
  // Ordinary senders get no style here, unlike in OnTableChatMessage, so their text goes on in the
  // colour opened for the name.
  const std::string style = app->UserHasFlag1000(sender) ? kSpeakerStyle : "";
  const std::string line =
      sender == app->GetUserId()
          ? Format("%s<c=%d>我说: %s%s", prefix, GetInt(kSettingOwnChatColour), style.c_str(),
                   text.c_str())
          : Format("%s<c=%d>%s说: %s%s", prefix, GetInt(kSettingNameColour),
                   EscapeChatMarkup(name).c_str(), style.c_str(), text.c_str());
  chat->AppendPlayerText(line.c_str());
}
