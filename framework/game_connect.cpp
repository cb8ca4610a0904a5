/*
 * Carries the game's requests to its server over one socket, reached directly or through a proxy,
 * and turns the replies into return codes, user-visible text and application state. Request
 * methods pack fixed-offset bodies from GameApp, then go through Ask or Tell into SendRequest,
 * where timeouts, transport failures and round-trip statistics are handled. Replies come back as a
 * GameAnswer, whose reads yield zeros past the end of the received data. Proxy settings must be
 * loaded before Connect, which reads them, and a request made without a connection fails at once.
 * KeepAlive reports the statistics gathered by SendRequest and starts a new period.
 */
#include "framework/game_connect.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "engine/objects/entity.h"
#include "framework/game_app.h"
#include "framework/game_utils.h"
#include "net/game_ids.h"
#include "net/hall_records.h"
#include "net/nbx_codec.h"
#include "net/nbx_log.h"
#include "platform/clock.h"
#include "platform/ini.h"

using namespace nbx::ids;

namespace {

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Output is limited to 511 bytes plus the terminator; vsnprintf drops the rest, so a very long
// game name shortens the message and cannot overrun the buffer. The format attribute on the
// declaration makes the compiler check arguments against the placeholders.
std::string Format(const char* format, ...) {
  char buf[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buf, sizeof(buf), format, args);
  va_end(args);
  return buf;
}

// Text bytes of a fixed-size field: cut to 31 characters, as the 32-byte buffers hold.
std::string Cut(std::string text, size_t max) {
  if (text.size() > max) text.resize(nbx::hall::GbkPrefixLength(text, max));
  return text;
}

struct CodeText {
  uint32_t code;
  const char* text;
};

// Linear search in which the first match wins. Null means the code has no entry, and the callers
// decide whether that keeps the old text or gives a general one.
const char* Lookup(const CodeText* table, size_t n, uint32_t code) {
  for (size_t i = 0; i < n; ++i)
    if (table[i].code == code) return table[i].text;
  return nullptr;
}

// Applied by SendRequest to each reply that arrives normally, before the calling method looks at
// the reply id. A method that has its own wording for a code overwrites this text afterwards.
constexpr CodeText kErrorTexts[] = {
    {kReplyNotFound, "对象不存在。"},
    {kReplyExists, "对象已存在。"},
    {kReplyFailed, "请求处理失败。"},
    {kReplyUnsupported, "不支持的请求。"},
    {kReplyAuthFailed, "用户认证失败。"},
    {kReplyLookOnNotReady, "游戏还没有准备好,请稍候再旁观。"},
    {kReplyNoLookerPlace, "没有空余的旁观位置。"},
    {kReplyEnterFailed1, "进入游戏失败，请重新开始。"},
    {kReplyEnterFailed2, "进入游戏失败，请重新开始。"},
    {kReplyEnterFailed3, "进入游戏失败，请重新开始。"},
    {kReplyEnterFailed4, "进入游戏失败，请重新开始。"},
};

// Used for the safe box requests. Some codes are worded differently from kReplyTexts:
// kReplyDisconnected asks the user to log on to the hall again here, while there it says the
// connection is broken.
constexpr CodeText kFailureTexts[] = {
    {kReplyFeatureOff, "该功能暂不支持。"},
    {kReplyMaintenance, "非常抱歉，系统正在维护中，请稍候再操作。"},
    {kReplyDisconnected, "请求失败，请您重新登录大厅进行身份验证。"},
    {kReplyLogonAgain, "请求失败，请您重新登录大厅进行身份验证。"},
    {kReplyPasswordLength, "密码位数不正确。"},
    {kReplyHallFirst, "请先登录游戏大厅。"},
    {kReplyRoomClosed, "对不起，此房间已关闭，请到别的房间。"},
    {kReplyRoomPaused, "该房间暂时关闭，请换一个房间。"},
    {kReplyRoomNotOpen, "房间未开放。"},
    {kReplyServerBusy, "服务器繁忙！"},
    {kReplyAccountDisabled, "帐户已被禁用，请与管理员联系。"},
};

constexpr CodeText kReplyTexts[] = {
    {kReplyNotFound, "对象不存在。"},
    {kReplyExists, "对象已存在。"},
    {kReplyFailed, "请求处理失败。"},
    {kReplyBadParameter, "无效的参数。"},
    {kReplyWrongPassword, "密码错误。"},
    {kReplyUnsupported, "不支持的请求。"},
    {kReplyFeatureOff, "该功能暂不支持。"},
    {kReplyMaintenance, "非常抱歉，系统正在维护中，请稍候再操作。"},
    {kReplyPasswordTooSimple, "密码太简单，容易被盗号，请换一个密码。"},
    {kReplyDisconnected, "与服务器连接已经断开。"},
    {kReplyLogonAgain, "请求失败，请您重新登录大厅进行身份验证。"},
    {kReplyNoLicence, "没有许可！"},
    {kReplyPasswordLength, "密码位数不正确。"},
    {kReplyHallFirst, "请先登录游戏大厅。"},
    {kReplyRoomClosed, "对不起，此房间已关闭，请到别的房间。"},
    {kReplyNameLength, "用户名位数不正确。"},
    {kReplyRoomPaused, "该房间暂时关闭，请换一个房间。"},
    {kReplyBadIdNumber, "身份证号码无效，请准确输入您本人的身份证号码。"},
    {kReplyBadRealName, "真实姓名无效，请准确输入您本人的真实姓名。"},
    {kReplyRoomNotOpen, "房间未开放。"},
    {kReplyServerBusy, "服务器繁忙！"},
    {kReplyAccountDisabled, "帐户已被禁用，请与管理员联系。"},
};

constexpr const char kTextServerBusy[] = "服务器繁忙，请稍候再试。";
// This text and the next are format strings for Format, so their placeholders must keep matching
// the arguments at the call sites: a C string for the game name here, an int for the limit below.
constexpr const char kTextNoSilverInGame[] = "系统禁止在【%s】里存放银子。";
constexpr const char kTextAboveRoomMax[] = "高于房间最高银子限制【%d两】。";

}  // namespace

// Bodies are fixed-size records, so a word that would not fit completely is dropped and the body
// never grows. In a 32-byte body the last usable offset is 28.
void PutWord(std::vector<uint8_t>& body, size_t offset, int32_t value) {
  if (offset + 4 > body.size()) return;
  NbxStore32(body.data() + offset, static_cast<uint32_t>(value));
}

// Fills a fixed field with text followed by zeros. The prefix is limited to size - 1 bytes so that
// a terminating zero remains: a field of 32 takes at most 31 bytes of text. A field that does not
// fit in the body is left out entirely.
void PutText(std::vector<uint8_t>& body, size_t offset, size_t size, std::string_view text) {
  if (size == 0 || offset + size > body.size()) return;
  size_t n = nbx::hall::GbkPrefixLength(text, size - 1);
  // The whole field is cleared first, so nothing from an earlier write remains behind a shorter
  // text.
  std::memset(body.data() + offset, 0, size);
  std::memcpy(body.data() + offset, text.data(), n);
}

// Gives exactly n bytes: longer data is cut, shorter or absent data is filled up with zeros.
// Callers can therefore read fixed offsets without checking the reply length first.
std::vector<uint8_t> GameAnswer::Padded(size_t n) const {
  std::vector<uint8_t> out(n, 0);
  if (data) std::memcpy(out.data(), data.get(), std::min<size_t>(n, length));
  return out;
}

// The index counts 32-bit words, not bytes: Word(1) reads bytes 4 to 7. If the reply has just 6
// bytes, bytes 6 and 7 read as zero; with no data the result is 0.
int32_t GameAnswer::Word(size_t i) const {
  std::vector<uint8_t> p = Padded(4 * i + 4);
  return static_cast<int32_t>(NbxLoad32(p.data() + 4 * i));
}

// Takes a byte offset, unlike Word, so the second 64-bit value of a reply is Word64(8). The low
// half comes first; both halves are held as uint64_t so that the shift by 32 is defined.
int64_t GameAnswer::Word64(size_t byteOffset) const {
  std::vector<uint8_t> p = Padded(byteOffset + 8);
  uint64_t lo = NbxLoad32(p.data() + byteOffset), hi = NbxLoad32(p.data() + byteOffset + 4);
  return static_cast<int64_t>(lo | hi << 32);
}

// ---- CGameChannel ----

CGameChannel::CGameChannel(const uint8_t* key, int keyBits, uint32_t cryptFlags, uint32_t zipFlags)
    : NbxSocket(key, keyBits, cryptFlags, zipFlags, 1, kChunkLimit),
      keys_(nbx::DefaultGameKeyTable()) {}

int CGameChannel::SetCipherKey(const uint8_t* key, int keyBits, uint32_t cryptFlags,
                               uint32_t zipFlags) {
  // A null key selects entry 0 of the key table, and the caller's keyBits is then replaced by 128
  // to match the table entry.
  if (key == nullptr) {
    key = nbx::GameKey(keys_, 0);
    keyBits = 128;
  }
  NbxSocket::SetCipherKey(key, keyBits, cryptFlags, zipFlags);
  return 1;
}

// An empty path counts as success and keeps the table that is already in keys_. Loading does not
// change the cipher in use; a key from the new table has to be selected afterwards, for example
// through InitCipher.
bool CGameChannel::LoadKeyTable(const std::string& path, std::string* error) {
  if (path.empty()) return true;
  return nbx::LoadGameKeyTable(path, keys_, error);
}

int CGameChannel::SelectCipherKey(int entry, uint32_t cryptFlags, uint32_t zipFlags) {
  NbxSocket::SetCipherKey(nbx::GameKey(keys_, entry), 128, cryptFlags, zipFlags);
  return 1;
}

// ---- CGameConnect: connection and request core ----

CGameConnect::CGameConnect() : CGameChannel(nullptr, 0, 0, 0) {}

// The qualified name states which Close runs. During destruction a derived class's override could
// not be reached anyway, since that part of the object is already gone.
CGameConnect::~CGameConnect() { CGameConnect::Close(); }

GameApp* CGameConnect::GetApp() const { return ::GetApp(); }

// The constructor hands a null key straight to NbxSocket, without the fallback to entry 0 that
// SetCipherKey has. This call is what puts a table key and the AES codec in place.
int CGameConnect::InitCipher() {
  return SelectCipherKey(nbx::kGameChannelKeyEntry, kNbxCodecAes, 0);
}

void CGameConnect::Close() {
  proxySocket_.Close();
  // The base class must be named here; a plain Close() would call this method again without end.
  NbxSocket::Close();
}

void CGameConnect::LoadProxySettings(const std::string& iniPath) {
  // Zero makes Connect go directly to the host; any other value sends it through the proxy. The
  // remaining settings are read either way but have no effect on a direct connection.
  proxy_.need = plat::GetIniInt("PROXY", "Need", 0, iniPath);
  proxy_.port = plat::GetIniInt("PROXY", "Port", 1080, iniPath);
  proxy_.sock = plat::GetIniInt("PROXY", "Sock", 3, iniPath);
  proxy_.host = Cut(plat::GetIniString("PROXY", "Host", "", iniPath), 31);
  proxy_.user = Cut(plat::GetIniString("PROXY", "User", "", iniPath), 31);
  proxy_.password = Cut(plat::GetIniString("PROXY", "pwd", "", iniPath), 31);
}

// Returns nonzero on success. proxyFailed is set to 1 when the connection through the proxy cannot
// be made and is otherwise left alone, so the caller must clear it beforehand. A later failure in
// Attach returns 0 without setting it.
int CGameConnect::Connect(const char* name, const char* host, int port, int* proxyFailed) {
  // Both sockets are closed first, so Connect can be called again on a live object. Even a failed
  // attempt therefore ends the previous connection.
  NbxSocket::Close();
  proxySocket_.Close();
  const char* target = host ? host : "";
  int ok = 0;
  if (proxy_.need == 0) {
    ok = NbxSocket::Connect(target, port, kConnectTimeoutSec, 0, notifyThread_, 0, kGreeting,
                            kGreetingLength, kGreetingWaitMs);
  } else {
    // An empty user name means no credentials.
    const char* user = proxy_.user.empty() ? nullptr : proxy_.user.c_str();
    if (!proxySocket_.ConnectWithTimeout(target, port, proxy_.sock, proxy_.host, proxy_.port, user,
                                         proxy_.password.c_str(), kConnectTimeoutSec)) {
      if (proxyFailed) *proxyFailed = 1;
      return 0;
    }
    // The proxy socket only does the connecting; its handle is then detached and given to
    // NbxSocket, so requests take the same path as on a direct connection.
    ok = NbxSocket::Attach(proxySocket_.DetachSocket(), 0, notifyThread_, 0, kGreeting,
                           kGreetingLength, kGreetingWaitMs, nullptr, 0, 5);
  }
  // Name, host and port are stored after success alone. After a failed attempt they still describe
  // the last connection that worked.
  if (ok) {
    connectedPort_ = port;
    name_ = name ? name : "";
    host_ = target;
  }
  return ok;
}

// Result is in seconds; SendRequest multiplies it by 1000, so the default of 10 becomes a wait of
// 10000 ms.
int CGameConnect::GetRequestTimeout(uint32_t id) {
  switch (id) {
    case kReqEnterGame:
    case kReqMatchLogon:
    case kReqWelfareClaim:
    case kReqWelfareClaim2:
    case kReqWelfareConfig:
      return 30;
    case kReqVersionCheck:
      return 15;
    case kReqCheckHandRunning:
      return 5;
    default:
      return 10;
  }
}

// An unknown code leaves the text as it was. Callers that may show it should pass an empty string,
// as the methods here do by clearing errorText before asking.
void CGameConnect::GetErrorText(std::string& text, uint32_t code) {
  if (const char* t = Lookup(kErrorTexts, std::size(kErrorTexts), code)) text = t;
}

// Unlike GetErrorText and GetReplyText this always sets a text, falling back to a general failure
// message when the code has no entry.
void CGameConnect::GetFailureText(std::string& text, uint32_t code) {
  const char* t = Lookup(kFailureTexts, std::size(kFailureTexts), code);
  text = t ? t : "操作失败！";
}

void CGameConnect::GetReplyText(std::string& text, uint32_t code) {
  if (const char* t = Lookup(kReplyTexts, std::size(kReplyTexts), code)) text = t;
}

// length goes in as the size of data and comes out as the size of the reply, or 0 on failure. A
// return of 1 means that a reply arrived, not that the server agreed: the caller still has to look
// at replyId. On failure replyData is empty and replyId holds the failure code.
int CGameConnect::SendRequest(std::string& errorText, uint32_t id, uint32_t& length,
                              const void* data, uint32_t& replyId,
                              std::unique_ptr<uint8_t[]>& replyData, int replyWanted) {
  replyData.reset();
  if (!IsConnected()) {
    replyId = kReplyNotConnected;
    errorText = "与服务器连接断开。";
    length = 0;
    return 0;
  }
  NbxRouteBlock route;
  route.socket = GetSocket();
  route.replyWanted = replyWanted ? 1 : 0;
  NbxMessage message;
  message.header[1] = id;
  // The length is taken as 0 when data is null, so a wrong length from the caller cannot lead to a
  // read through a null pointer.
  SetMessageData(&message, data, data ? length : 0);
  const uint32_t waitMs = static_cast<uint32_t>(GetRequestTimeout(id)) * 1000u;
  const uint64_t start = plat::NowMs();
  NbxMessage reply;
  int timedOut = 0, lost = 0;
  // Dispatched virtually, so that a derived connection (or a test's fake transport) can stand
  // in for the socket's send-and-wait.
  int ok = SendRequest(route, message, &reply, &timedOut, waitMs, 0, 0, 1, nullptr, 0, &lost);
  if (!ok) {
    // Timeout and lost connection are told apart by the two flags, which also determine the id the
    // caller receives in place of a reply id.
    errorText = NbxRequestFailure(timedOut, lost, &replyId);
    length = 0;
    return 0;
  }
  // Timing covers successful exchanges for which a reply was wanted. Messages sent through Tell,
  // KeepAlive among them, do not count, and neither do timeouts.
  if (replyWanted == 1) {
    uint64_t elapsed = plat::NowMs() - start;
    statTotalMs_ += elapsed;
    ++statCount_;
    if (elapsed > statLongestMs_) statLongestMs_ = static_cast<uint32_t>(std::min<uint64_t>(elapsed, UINT32_MAX));
  }
  length = reply.length;
  replyId = reply.Id();
  // A reply with kReplyErrorText carries a message for the user instead of data. It is reported as
  // a failure although the exchange itself worked, and its text replaces any from the table.
  if (replyId != kReplyErrorText) {
    replyData = std::move(reply.data);
    GetErrorText(errorText, replyId);
    return 1;
  }
  errorText = NbxReplyText(reply);
  length = 0;
  return 0;
}

// A null answer means no reply is wanted, which also keeps the request out of the statistics.
// Otherwise the answer is filled in on failure too: its id is then the failure code and its length
// 0.
int CGameConnect::Ask(std::string& errorText, uint32_t id, const std::vector<uint8_t>& body,
                      GameAnswer* answer) {
  uint32_t length = static_cast<uint32_t>(body.size());
  uint32_t replyId = 0;
  std::unique_ptr<uint8_t[]> data;
  int ok = SendRequest(errorText, id, length, body.empty() ? nullptr : body.data(), replyId, data,
                       answer ? 1 : 0);
  if (answer) {
    answer->id = replyId;
    // Length follows the data pointer, so that an answer without a buffer never claims to have
    // bytes.
    answer->length = data ? length : 0;
    answer->data = std::move(data);
  }
  return ok;
}

// The failure text is thrown away here; callers learn of a problem through the return value alone.
int CGameConnect::Tell(uint32_t id, const std::vector<uint8_t>& body) {
  std::string ignored;
  return Ask(ignored, id, body, nullptr);
}

// Common start of many bodies: user, room, table and chair in bytes 0 to 15. Callers put their own
// fields after these and must ask for a size that holds them, because PutWord and PutText silently
// skip what does not fit. Without an application the body is all zeros.
std::vector<uint8_t> CGameConnect::SeatBody(size_t size) const {
  std::vector<uint8_t> b(size, 0);
  if (GameApp* app = GetApp()) {
    PutWord(b, 0, app->GetUserId());
    PutWord(b, 4, app->GetRoomId());
    PutWord(b, 8, app->GetTableNo());
    PutWord(b, 12, app->GetChairNo());
  }
  return b;
}

std::vector<uint8_t> CGameConnect::SeatRecord(int32_t userId, int32_t chair) const {
  std::vector<uint8_t> b(96, 0);
  GameApp* app = GetApp();
  if (app == nullptr) return b;
  PutWord(b, 0, userId);
  PutWord(b, 4, app->GetRoomId());
  PutWord(b, 8, app->GetTableNo());
  PutWord(b, 12, chair);
  // Marks a record about somebody other than the local user. Both sides are included: the given
  // user and chair at 0 and 12, the local user and chair at 28 and 24.
  PutWord(b, 16, userId != app->GetUserId() ? 1 : 0);
  PutWord(b, 20, app->GetTableNo());
  PutWord(b, 24, app->GetChairNo());
  PutWord(b, 28, app->GetUserId());
  PutText(b, 32, 32, GetUniqueID());
  return b;
}

// ---- Entry, keep-alive and leaving ----

int CGameConnect::CheckHandRunning() {
  std::string text;
  GameAnswer a;
  if (!Ask(text, kReqCheckHandRunning, SeatBody(32), &a)) return 0;
  // Room options are taken over from any reply with data, whichever id it has, so this query also
  // refreshes them when no hand is running.
  if (a.HasData())
    if (GameApp* app = GetApp()) app->Room().SetOptions(a.Word(0));
  // 0 stands both for "no hand running" and for a request that failed above; the caller cannot
  // tell them apart.
  return a.id == kReplyHandRunning ? 1 : 0;
}

int CGameConnect::KeepAlive() {
  std::vector<uint8_t> b(16, 0);
  GameApp* app = GetApp();
  PutWord(b, 0, app ? app->GetUserId() : 0);
  // Average round trip since the last keep-alive, for example 900 ms over 3 requests gives 300.
  // With no requests counted it is 0, which also avoids dividing by zero.
  uint64_t average = statCount_ ? statTotalMs_ / statCount_ : 0;
  PutWord(b, 4, static_cast<int32_t>(std::min<uint64_t>(average, kStatisticsCapMs)));
  PutWord(b, 8, static_cast<int32_t>(std::min<uint32_t>(statLongestMs_, kStatisticsCapMs)));
  // The counters are reset before sending, so every period is reported at most once, and the
  // figures are not carried over if the message cannot be sent.
  statTotalMs_ = 0;
  statCount_ = 0;
  statLongestMs_ = 0;
  return Tell(kReqKeepAlive, b);
}

int CGameConnect::SendQuitNotice(int32_t userId, int32_t chair) {
  return Tell(kReqQuitNotice, SeatRecord(userId, chair));
}

int CGameConnect::LeaveGame(std::string& errorText, int32_t userId, int32_t chair) {
  // The result is the reverse of most requests here: 1 means the player has to stay and errorText
  // says why, 0 means leaving is allowed. A failed request also gives 0, so a dead connection
  // cannot keep the player in the game.
  errorText.clear();
  GameAnswer a;
  if (!Ask(errorText, kReqLeaveGame, SeatRecord(userId, chair), &a)) return 0;  // may leave
  switch (a.id) {
    case kReplyLeaveRefused:
      errorText =
          "生命不息，战斗不止，请继续游戏。\r\n(如果游戏中有玩家长时间不活动，请您等待2分钟后再退出)";
      return 1;
    case kReplyRandomSeatWait:
      errorText = Format("系统已经为您分配了随机桌位，\r\n\r\n必须再等 %d 秒钟才能离开。", a.Word(0));
      return 1;
    case kReplyEnterWait:
      errorText = "离开游戏失败，请等待本局结果提交。";
      return 1;
    default:
      return 0;
  }
}

int CGameConnect::SendMatchReady() {
  std::vector<uint8_t> b(32, 0);
  if (GameApp* app = GetApp()) {
    PutWord(b, 0, app->GetUserId());
    PutWord(b, 4, app->GetStartupField1());
    PutWord(b, 8, app->GetRoomId());
    PutWord(b, 12, app->GetRoomField828());
  }
  return Tell(kReqMatchReady, b);
}

// ---- Connection requests ----

int CGameConnect::RequestGameData() {
  std::string text;
  GameAnswer a;
  if (!Ask(text, kReqTableState, SeatBody(32), &a)) return 0;
  if (a.id != kReplyOk || !a.HasData()) return 0;
  GameApp* app = GetApp();
  // The application owns the target buffer. The copy below is bounded by both the reply length and
  // the buffer's capacity, and bytes beyond a short reply keep their old content. Without a buffer
  // the result is still 1.
  GameDataBlock block = app ? app->GetGameDataBlock2() : GameDataBlock{};
  if (block.data != nullptr && block.capacity > 0)
    std::memcpy(block.data, a.Bytes(), std::min<size_t>(a.length, block.capacity));
  return 1;
}

int CGameConnect::CheckVersion(std::string& errorText, int32_t& requiredMajor,
                               int32_t& requiredMinor) {
  GameAnswer a;
  // Whatever text the failed request produced is replaced by the general busy message.
  if (!Ask(errorText, kReqVersionCheck, {}, &a) || !a.HasData()) {
    errorText = kTextServerBusy;
    return 0;
  }
  GameApp* app = GetApp();
  const int32_t ownMajor = app ? app->GetVersionMajor() : 0;
  const int32_t ownMinor = app ? app->GetVersionMinor() : 0;
  const int32_t major = a.Word(0), minor = a.Word(1);
  // The major number decides first; the minor one matters if the majors are equal. With own
  // version 3.5, a server asking for 4.0 sets requiredMajor to 4, 3.7 sets requiredMinor to 7, and
  // 3.2 or 2.9 reports that the service is being updated. Output values that do not apply are left
  // untouched.
  if (major == ownMajor && minor == ownMinor) return 1;
  if (major > ownMajor) {
    errorText = "您的游戏程序太旧了,必须下载新的程序才能玩游戏。";
    requiredMajor = major;
  } else if (major < ownMajor) {
    errorText = "服务正在更新中，请稍候再试。";
  } else if (minor > ownMinor) {
    errorText = "您的游戏程序需要更新。";
    requiredMinor = minor;
  } else {
    errorText = "服务正在更新中，请稍候再试。";
  }
  return 0;
}

int CGameConnect::GetActiveConfig() {
  std::string text;
  GameAnswer a;
  if (!Ask(text, kReqActiveConfig, {}, &a) || !a.HasData()) return 0;
  GameApp* app = GetApp();
  // The answer arrived but there is nowhere to store it, which still counts as success.
  if (app == nullptr) return 1;
  // Record layout as read here: the count at byte 4, button indices as words from byte 8, and from
  // byte 48 a text with one part per index, separated by bars. Padding to the full size makes
  // these reads valid for a short reply.
  std::vector<uint8_t> record = a.Padded(kActiveConfigSize);
  // The count comes from the server and is clamped before it controls the loop, so a negative
  // value gives no entries.
  int32_t count = static_cast<int32_t>(NbxLoad32(record.data() + 4));
  count = std::clamp(count, 0, kActiveConfigMaxEntries);
  // The text stays inside its 1056 bytes.
  const char* start = reinterpret_cast<const char*>(record.data() + 48);
  std::string all(start, strnlen(start, kActiveConfigSize - 48));
  std::vector<std::string> parts;
  // Splits at each bar and keeps empty parts, since a part belongs to the index at the same
  // position: "a||b" gives "a", "" and "b". Empty text gives a single empty part.
  for (size_t pos = 0;;) {
    size_t bar = all.find('|', pos);
    parts.push_back(all.substr(pos, bar == std::string::npos ? std::string::npos : bar - pos));
    if (bar == std::string::npos) break;
    pos = bar + 1;
  }
  NbxLogPrintf("ACTIVECONFIG count=[%d]", count);
  // The old configuration is cleared once a usable reply is at hand; a failed request returns
  // earlier and keeps it.
  app->ActiveConfig().clear();
  app->ActiveButtons().clear();
  const int names = static_cast<int>(app->GetFrameButtonNames().size());
  for (int i = 0; i < count; ++i) {
    int32_t k = static_cast<int32_t>(NbxLoad32(record.data() + 8 + 4 * i));
    // An index without a matching frame button is skipped, but its text part is used up with it
    // because both are addressed by i. The later entries stay aligned.
    if (k < 0 || k >= names) continue;
    app->ActiveButtons().push_back(k);
    const std::string part = i < static_cast<int>(parts.size()) ? parts[i] : std::string();
    ActiveConfigEntry e;
    // A part looks like "3x5!Win": the text after the mark becomes "Win", and the head "3x5" gives
    // 3 for e.a and 5 for e.b. Without a mark the entry keeps its default values.
    size_t bang = part.find('!');
    if (bang != std::string::npos) {
      if (bang + 1 < part.size()) e.text = part.substr(bang + 1);
      if (bang > 0) {
        std::string head = part.substr(0, bang);
        // The search starts at position 1 so that at least one character stands before the
        // separator. A head such as "x5" is not split and leaves both numbers at their defaults.
        size_t x = head.find('x', 1);
        if (x != std::string::npos) {
          e.a = plat::ParseIniInt(head.substr(0, x));
          e.b = plat::ParseIniInt(head.substr(x + 1));
        }
      }
    }
    // If an index occurs twice, the later entry replaces the earlier one here, while the button
    // list holds it twice.
    app->ActiveConfig()[k] = e;
  }
  return 1;
}

int CGameConnect::CheckSilverRange(std::string& errorText) {
  errorText.clear();
  GameAnswer a;
  if (!Ask(errorText, kReqStartChecked, SeatBody(32), &a)) return 0;
  GameApp* app = GetApp();
  switch (a.id) {
    case kReplyOk:
      if (app)
        if (auto* view = dynamic_cast<IMainGameView*>(app->GetMainGame())) view->OnSilverRangeAccepted();
      return 1;
    case kReplySilverBelowMin:
      // The raw answer is handed over for the prompt, and the return value 0 tells the caller not
      // to go on.
      if (app) app->PromptSilverBelowMin(a.Bytes(), a.length);
      return 0;
    case kReplySilverAboveMax:
      if (app) app->PromptSilverAboveMax(a.Bytes(), a.length);
      return 0;
    default:
      return 0;
  }
}

int CGameConnect::CheckSilverRangeAlt(std::string& errorText) {
  errorText.clear();
  GameApp* app = GetApp();
  // Nothing is sent for a looker or when either room configuration is absent. The result is then 0
  // with an empty errorText, so there is no message to show.
  if (app == nullptr || app->IsLookOn() || !app->HasRoomConfig2() || !app->HasRoomConfig80())
    return 0;
  GameAnswer a;
  if (!Ask(errorText, kReqCheckSilverRange, SeatBody(32), &a)) return 0;
  switch (a.id) {
    case kReplyOk:
      if (auto* view = dynamic_cast<IMainGameView*>(app->GetMainGame())) view->OnSilverRangeAccepted();
      return 1;
    case kReplySilverBelowMin:
      app->PromptSilverBelowMin(a.Bytes(), a.length);
      return 0;
    case kReplySilverAboveMax:
      app->PromptSilverAboveMax(a.Bytes(), a.length);
      return 0;
    default:
      return 0;
  }
}

int CGameConnect::RequestSilverReward(std::string& errorText, int32_t amount) {
  // Negative amounts are turned away before anything is sent, and errorText keeps its previous
  // content in this case.
  if (amount < 0) return 0;
  errorText.clear();
  GameApp* app = GetApp();
  // The game id at offset 4 moves room, table and chair four bytes further than in SeatBody, which
  // is why the body is built by hand.
  std::vector<uint8_t> b(192, 0);
  if (app) {
    PutWord(b, 0, app->GetUserId());
    PutWord(b, 4, app->GetGameId());
    PutWord(b, 8, app->GetRoomId());
    PutWord(b, 12, app->GetTableNo());
    PutWord(b, 16, app->GetChairNo());
  }
  PutWord(b, 20, amount);
  PutText(b, 28, 32, GetUniqueID());
  GameAnswer a;
  if (!Ask(errorText, kReqSilverReward, b, &a)) return 0;
  switch (a.id) {
    case kReplyOk:
      return 1;
    case kReplyRequestFailed:
      errorText = "请求处理失败。";
      break;
    case kReplyAboveRoomMax:
      errorText = Format(kTextAboveRoomMax, a.Word(0));
      break;
    case kReplyNoSilverInGame:
      errorText = Format(kTextNoSilverInGame, app ? app->GetGameDisplayName().c_str() : "");
      break;
    default:
      // A code without an entry keeps what SendRequest left in errorText, possibly nothing.
      GetReplyText(errorText, a.id);
      break;
  }
  return 0;
}

int CGameConnect::SendStart(std::string& errorText) {
  errorText.clear();
  // Tell discards the failure text, so errorText comes back empty even if sending fails; the
  // return value is the thing to check.
  return Tell(kReqStart, SeatBody(32));
}

int CGameConnect::QueryMatchState(std::string& errorText) {
  errorText.clear();
  return Tell(kReqMatchState, SeatBody(32));
}

int CGameConnect::SendValue201180(int32_t value) {
  std::vector<uint8_t> b = SeatBody(36);
  PutWord(b, 16, value);
  return Tell(kReqValue201180, b);
}

int CGameConnect::CallPlayer(int32_t userId) {
  std::vector<uint8_t> b = SeatBody(40);
  PutWord(b, 16, userId);
  GameApp* app = GetApp();
  // Without an application the chair is sent as -1, because 0 from a zero-filled body could be
  // read as a chair number.
  PutWord(b, 20, app ? app->GetUserChair(userId) : -1);
  return Tell(kReqCallPlayer, b);
}

namespace {
// The chat field takes one byte more than this for the terminator: 62 bytes from offset 48, ending
// at byte 109 of the 128-byte body.
constexpr size_t kChatTextMax = 61;
}  // namespace

int CGameConnect::SendChatText(const char* text) {
  std::vector<uint8_t> b = SeatBody(128);
  PutText(b, 16, 32, GetUniqueID());
  PutText(b, 48, kChatTextMax + 1, text ? text : "");
  return Tell(kReqChat, b);
}

int CGameConnect::SendChatText2(const char* text) {
  std::vector<uint8_t> b = SeatBody(128);
  PutText(b, 16, 32, GetUniqueID());
  PutText(b, 48, kChatTextMax + 1, text ? text : "");
  return Tell(kReqChat2, b);
}

int CGameConnect::ReportNotifyFailure(uint32_t notifyId, const uint8_t* /*data*/, uint32_t length) {
  std::vector<uint8_t> b(128, 0);
  if (GameApp* app = GetApp()) {
    PutWord(b, 0, app->GetUserId());
    PutWord(b, 4, app->GetRoomId());
    PutWord(b, 8, app->GetTableNo());
    PutWord(b, 12, app->GetTableNo());
    PutWord(b, 16, app->IsLookOn());
  }
  // The casts to int32_t just fit PutWord's parameter, which converts back to uint32_t before
  // storing; ids and tick counts above INT32_MAX arrive bit for bit.
  PutWord(b, 20, static_cast<int32_t>(notifyId));
  PutWord(b, 28, static_cast<int32_t>(length));
  PutWord(b, 32, static_cast<int32_t>(plat::TickCount()));
  PutWord(b, 36, static_cast<int32_t>(lastDispatch_.id));
  PutWord(b, 44, static_cast<int32_t>(lastDispatch_.length));
  PutWord(b, 48, static_cast<int32_t>(lastDispatch_.tick));
  return Tell(kReqNotifyFailure, b);
}

int CGameConnect::RequestMatchPlayer(int32_t userId) {
  std::vector<uint8_t> b(32, 0);
  if (GameApp* app = GetApp()) {
    // Room comes before user here, the opposite of SeatBody, so that helper cannot be used for
    // this body.
    PutWord(b, 0, app->GetRoomId());
    PutWord(b, 4, app->GetUserId());
  }
  PutWord(b, 8, userId);
  return Tell(kReqMatchPlayer, b);
}

namespace {
// Shared by sign-up and give-up, which differ in the request id alone.
std::vector<uint8_t> MatchBody(const GameApp* app) {
  std::vector<uint8_t> b(56, 0);
  if (app) {
    PutWord(b, 0, app->GetUserId());
    PutWord(b, 4, app->GetGameId());
    PutWord(b, 8, app->GetRoomId());
  }
  return b;
}
}  // namespace

int CGameConnect::MatchSignUp() { return Tell(kReqMatchSignUp, MatchBody(GetApp())); }

int CGameConnect::MatchGiveUp() { return Tell(kReqMatchGiveUp, MatchBody(GetApp())); }

int CGameConnect::RequestQuit(const uint8_t reason[64]) {
  std::vector<uint8_t> b = SeatBody(84);
  // This copy has no bounds check of its own: 20 + 64 bytes fill the body of 84 exactly, so the
  // size given to SeatBody must not shrink. A null reason leaves the field zero.
  if (reason) std::memcpy(b.data() + 20, reason, 64);
  return Tell(kReqQuitRequest, b);
}

int CGameConnect::AnswerQuit(int32_t a, int32_t b2) {
  std::vector<uint8_t> b = SeatBody(40);
  PutWord(b, 16, a);
  PutWord(b, 20, b2);
  return Tell(kReqQuitAnswer, b);
}

int CGameConnect::AnswerCardView(int32_t lookerId, int32_t allow) {
  std::vector<uint8_t> b = SeatBody(40);
  PutWord(b, 16, lookerId);
  PutWord(b, 20, allow);
  return Tell(kReqCardViewAnswer, b);
}

namespace {
// The name is looked up in the application's user records at the moment of the call. If the local
// user has no record there, the empty string leads to a zero-filled field.
std::string OwnName(const GameApp* app) {
  const nbx::hall::UserRecord* own = app ? app->FindUser(app->GetUserId()) : nullptr;
  return own ? own->Name() : "";
}
}  // namespace

int CGameConnect::SendLottery(uint32_t id) {
  std::vector<uint8_t> b = SeatBody(428);
  PutText(b, 28, 32, OwnName(GetApp()));
  PutText(b, 60, 32, GetUniqueID());
  return Tell(id, b);
}

int CGameConnect::SendLottery214102() { return SendLottery(kReqLottery214102); }

int CGameConnect::SendLottery214104() { return SendLottery(kReqLottery214104); }

int CGameConnect::SendTaskReward(int32_t value) {
  GameApp* app = GetApp();
  if (app == nullptr) return 0;
  std::vector<uint8_t> b = SeatBody(380);
  PutText(b, 16, 32, OwnName(app));
  PutWord(b, 52, value);
  return Tell(kReqTaskReward, b);
}

int CGameConnect::ChangeTable(std::string& errorText) {
  GameApp* app = GetApp();
  if (app == nullptr || app->IsLookOn()) return 0;
  // Lookers and calls without an application return above this point, with errorText unchanged.
  errorText.clear();
  GameAnswer a;
  if (!Ask(errorText, kReqChangeTable, SeatBody(32), &a)) return 0;
  if (a.id == kReplyOk) return 1;
  if (a.id == kReplyChangeTooSoon) {
    // The text goes to the chat window as well as to the caller, so a caller that also shows
    // errorText there would print it twice.
    errorText = " <z=vq系统通知> <c=255>您的换桌操作过于频繁，请稍等片刻!\r\n";
    app->AppendChatText(errorText.c_str());
  }
  return 0;
}

namespace {
std::vector<uint8_t> SafeBoxQueryBody(const GameApp* app) {
  std::vector<uint8_t> b(76, 0);
  if (app) {
    PutWord(b, 0, app->GetUserId());
    PutWord(b, 4, app->GetGameId());
  }
  PutText(b, 12, 32, GetUniqueID());
  return b;
}

// Serves both transfers: SafeBoxTake passes direction 2 with the password answer, SafeBoxSave
// direction 1 with a password of 0. The silver the local user currently holds is sent at offset
// 80, or 0 if no record is found.
std::vector<uint8_t> SafeBoxMoveBody(const GameApp* app, int32_t amount, int32_t password,
                                     int32_t direction) {
  std::vector<uint8_t> b(112, 0);
  if (app) {
    PutWord(b, 0, app->GetUserId());
    PutWord(b, 4, app->GetGameId());
    PutWord(b, 8, app->GetRoomId());
    PutWord(b, 12, app->GetTableNo());
    PutWord(b, 16, app->GetChairNo());
    const nbx::hall::UserRecord* own = app->FindUser(app->GetUserId());
    PutWord(b, 80, own ? own->Silver() : 0);
  }
  PutWord(b, 20, amount);
  PutWord(b, 24, password);
  PutText(b, 48, 32, GetUniqueID());
  PutWord(b, 84, direction);
  return b;
}
}  // namespace

int CGameConnect::SafeBoxOpen(std::string& errorText, uint8_t record[32]) {
  GameApp* app = GetApp();
  if (app == nullptr || app->IsLookOn()) return 0;
  errorText.clear();
  GameAnswer a;
  if (!Ask(errorText, kReqSafeBoxOpen, SafeBoxQueryBody(app), &a)) return 0;
  // An accepting reply without data is treated as a failure, since there would be no record to
  // return. The copy is always 32 bytes, with zeros after a short reply.
  if (a.id == kReplyOk && a.HasData()) {
    std::vector<uint8_t> p = a.Padded(32);
    if (record) std::memcpy(record, p.data(), 32);
    return 1;
  }
  GetFailureText(errorText, a.id);
  return 0;
}

int CGameConnect::SafeBoxQueryPassword(std::string& errorText, uint8_t record[24],
                                       uint32_t& answerId) {
  errorText.clear();
  GameAnswer a;
  if (!Ask(errorText, kReqSafeBoxChallenge, SafeBoxQueryBody(GetApp()), &a)) return 0;
  // Set only once a reply has arrived; if the request itself fails, the caller's value stays as it
  // was.
  answerId = a.id;
  if (a.id == kReplyOk && a.HasData()) {
    std::vector<uint8_t> p = a.Padded(24);
    if (record) std::memcpy(record, p.data(), 24);
    return 1;
  }
  GetFailureText(errorText, a.id);
  return 0;
}

int CGameConnect::SafeBoxTake(std::string& errorText, int32_t amount, int32_t passwordAnswer) {
  GameApp* app = GetApp();
  if (app == nullptr || !app->IsSafeBoxRoom()) return 0;
  errorText.clear();
  GameAnswer a;
  if (!Ask(errorText, kReqSafeBoxTake, SafeBoxMoveBody(app, amount, passwordAnswer, 2), &a))
    return 0;
  const char* name = app->GetGameDisplayName().c_str();
  switch (a.id) {
    case kReplyOk:
      // errorText carries a message on success too, so a non-empty text does not mean that the
      // transfer failed. The return value decides.
      errorText = "银子已经成功划入您指定的游戏。";
      return 1;
    case kReplyNoSilverInGame:
      errorText = Format(kTextNoSilverInGame, name);
      break;
    case kReplyNotEnough:
      errorText = "您的保险箱里的银子不够。";
      break;
    case kReplyBadParameter:
      errorText = "保护密码计算结果错误。";
      break;
    case kReplyPlayingNoTransfer:
      errorText = "正在玩的游戏不能划帐。";
      break;
    case kReplyReadyNoTransfer:
      errorText = "已经准备的游戏不能划帐。";
      break;
    case kReplyAboveRoomMax:
      errorText = Format(kTextAboveRoomMax, a.Word(0));
      break;
    case kReplyTakeLocked:
      errorText = "由于您连续的保护密码计算结果错误,系统禁止您在这段时间内取银子。";
      break;
    case kReplyDailyTakeLimit: {
      // Widened to 64 bits so that the subtraction cannot overflow. With 300 used of a limit of
      // 1000 the message offers 700 more; with 1000 used the difference is below 1 and the limit
      // counts as reached.
      const int64_t used = a.Word(0), most = a.Word(1);
      if (most - used < 1) {
        errorText = Format("系统限定每日划入【%s】不能超过%d两，\r\n今天您已经超限，到明天才能划银。",
                           name, static_cast<int>(most));
      } else {
        errorText = Format("系统限定每日划入【%s】不能超过%d两，\r\n今天您最多还可以划入%d两。", name,
                           static_cast<int>(most), static_cast<int>(most - used));
      }
      break;
    }
    case kReplyMonthlyTakeLimit: {
      const int64_t used = a.Word64(0), most = a.Word64(8);
      // The two words come from the server: a difference beyond 64 bits saturates.
      int64_t rest = 0;
      // Overflow needs operands of opposite sign, so comparing them gives the direction: a huge
      // limit with negative use saturates upward and still counts as room left, the reverse counts
      // as exceeded.
      if (__builtin_sub_overflow(most, used, &rest)) rest = most > used ? INT64_MAX : INT64_MIN;
      if (rest <= 0) {
        errorText = Format("系统限定每月划入游戏不能超过%lld两，\r\n本月您已经超限，到下个月才能划银。",
                           static_cast<long long>(most));
      } else {
        errorText = Format("系统限定每月划入游戏总额不能超过%lld两，\r\n本月您最多还可以划入%lld两。",
                           static_cast<long long>(most), static_cast<long long>(rest));
      }
      break;
    }
    default:
      GetFailureText(errorText, a.id);
      break;
  }
  return 0;
}

// amount is also an output: it changes when the server requires part of a gift to be kept, and
// stays as passed in every other case.
int CGameConnect::SafeBoxSave(std::string& errorText, int32_t& amount, uint32_t& answerId) {
  GameApp* app = GetApp();
  if (app == nullptr || !app->IsSafeBoxRoom()) return 0;
  errorText.clear();
  GameAnswer a;
  if (!Ask(errorText, kReqSafeBoxSave, SafeBoxMoveBody(app, amount, 0, 1), &a)) return 0;
  answerId = a.id;
  const char* name = app->GetGameDisplayName().c_str();
  switch (a.id) {
    case kReplyOk:
      return 1;
    case kReplyNoSilverInGame:
      errorText = Format(kTextNoSilverInGame, name);
      break;
    case kReplyNotEnough:
      errorText = "您的划帐数额超过现在拥有的金额。";
      break;
    case kReplyPlayingNoTransfer:
      errorText = "正在玩的游戏不能划帐。";
      break;
    case kReplyReadyNoTransfer:
      errorText = "已经准备的游戏不能划帐。";
      break;
    case kReplyBelowRoomMin:
      errorText = Format("低于房间最低银子限制【%d两】。", a.Word(0));
      break;
    case kReplyGiftHandsFirst:
      errorText = Format(
          "很抱歉，由于您在初次进入游戏房间时获赠了银两，\r\n请您至少玩 %d 局才能转出。", a.Word(0));
      break;
    case kReplyGiftMinutesFirst:
      errorText = Format(
          "很抱歉，由于您在初次进入游戏房间时获赠了银两，\r\n请您至少玩 %d 分钟才能转出。",
          a.Word(0));
      break;
    case kReplyGiftKeep: {
      const int32_t w0 = a.Word(0), w1 = a.Word(1);
      // Subtracted in 64 bits because signed 32-bit overflow would be undefined. With words 5000
      // and 2000 the text allows 3000 to be moved and says that 2000 must stay. The 3000 is handed
      // back through amount, although the call still returns 0.
      const int32_t allowed = static_cast<int32_t>(static_cast<int64_t>(w0) - w1);
      errorText = Format(
          "很抱歉，由于您在初次进入游戏房间时获赠了银两,系统只允许你转出%d两。(至少保留%d两)",
          allowed, w1);
      amount = allowed;
      break;
    }
    default:
      GetFailureText(errorText, a.id);
      break;
  }
  return 0;
}

int CGameConnect::RequestWelfareConfig(std::string& errorText, int32_t value, uint8_t record[124]) {
  GameApp* app = GetApp();
  if (app == nullptr) return 0;
  std::vector<uint8_t> b = SeatBody(320);
  // The value goes to offset 20, so the word at 16 directly after the seat data stays zero.
  PutWord(b, 20, value);
  GameAnswer a;
  if (!Ask(errorText, kReqWelfareConfig, b, &a)) return 0;
  if (a.id != kReplyOk || !a.HasData()) return 0;
  std::vector<uint8_t> p = a.Padded(124);
  if (record) std::memcpy(record, p.data(), 124);
  return 1;
}

int CGameConnect::ClaimWelfareAs(uint32_t id, size_t size, std::string& errorText, int32_t value,
                                 int32_t kind, int32_t& result) {
  GameApp* app = GetApp();
  // A wrong kind, a looker or a lacking application ends the call before result is reset; after
  // this line result is 0 unless the claim is accepted.
  if ((kind != 0 && kind != 1) || app == nullptr || app->IsLookOn()) return 0;
  result = 0;
  std::vector<uint8_t> b = SeatBody(size);
  PutText(b, 16, 32, OwnName(app));
  PutWord(b, 52, value);
  PutWord(b, 56, kind);
  // Of the two sizes in use, 104 and 136, just the larger carries the unique id; in the 104-byte
  // body bytes 72 to 103 stay zero.
  if (size >= 104 + 32) PutText(b, 72, 32, GetUniqueID());
  GameAnswer a;
  if (!Ask(errorText, id, b, &a)) return 0;
  if (a.id != kReplyOk) return 0;
  result = a.Word(0);
  return 1;
}

int CGameConnect::ClaimWelfare(std::string& errorText, int32_t value, int32_t kind,
                               int32_t& result) {
  return ClaimWelfareAs(kReqWelfareClaim, 104, errorText, value, kind, result);
}

int CGameConnect::ClaimWelfare2(std::string& errorText, int32_t value, int32_t kind,
                                int32_t& result) {
  return ClaimWelfareAs(kReqWelfareClaim2, 136, errorText, value, kind, result);
}

// ---- The application's operations on the connection ----

void GameApp::QuitAndDisconnect() {
  // The notice has to go out before the connection is closed, since SendRequest refuses to send
  // without one. Its result is ignored, so the disconnect happens even if the server cannot be
  // told.
  if (CGameConnect* c = GetConnect()) c->SendQuitNotice(GetUserId(), GetChairNo());
  CloseConnection();
}

void GameApp::CloseConnection() {
  // Closes the sockets but keeps the connection object, so its proxy settings and key table are
  // still there for another Connect.
  if (CGameConnect* c = GetConnect()) c->Close();
}
