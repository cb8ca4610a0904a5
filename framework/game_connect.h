// The game connection. CGameChannel is an NbxSocket fixed to the game protocol (CRC on every
// frame, 4000-byte chunks, AES with a key of the key table); CGameConnect adds the proxy
// settings, the connect sequence with the greeting, the synchronous request call with its
// time-outs, statistics and error texts, and one function per framework request. The card game
// derives its connection from it.
//
// Every request runs on the caller's thread (the UI thread) and blocks it until the reply or
// the time-out; pushed messages go to the notify thread (the comm thread) meanwhile. Answers
// are read from zero-filled copies of the size a reader needs, so a short answer reads zeros.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "net/game_keys.h"
#include "net/hall_records.h"
#include "net/nbx_socket.h"
#include "net/proxy_socket.h"

class GameApp;

class CGameChannel : public NbxSocket {
 public:
  static constexpr int kChunkLimit = 4000;

  // The key is the socket's until InitCipher or SelectCipherKey choose one of the table.
  CGameChannel(const uint8_t* key, int keyBits, uint32_t cryptFlags, uint32_t zipFlags);

  // A null key selects key entry 0 with 128 bits.
  int SetCipherKey(const uint8_t* key, int keyBits, uint32_t cryptFlags, uint32_t zipFlags) override;
  // Key = the table's entry (first 16 bytes), 128 bits.
  virtual int SelectCipherKey(int entry, uint32_t cryptFlags, uint32_t zipFlags);

  // The key table: the built-in one unless replaced (a 512-byte file, see LoadKeyTable).
  void SetKeyTable(const nbx::GameKeyTable& table) { keys_ = table; }
  // The table of a 512-byte file (a program path; empty keeps the current table). False, with
  // the reason, for a missing or wrongly sized file; the table is then unchanged.
  bool LoadKeyTable(const std::string& path, std::string* error = nullptr);
  const nbx::GameKeyTable& KeyTable() const { return keys_; }

 private:
  nbx::GameKeyTable keys_;
};

// Proxy settings of the hall's ini, section [PROXY].
struct ProxySettings {
  int need = 0;
  int port = 1080;
  int sock = 3;  // a proxy type of CProxySocket
  std::string host;  // each at most 31 characters
  std::string user;
  std::string password;
};

// A request's answer: its id and its data (owned).
struct GameAnswer {
  uint32_t id = 0;
  uint32_t length = 0;
  std::unique_ptr<uint8_t[]> data;
  bool HasData() const { return data != nullptr && length > 0; }
  // The first n bytes, zero-filled beyond the answer's length.
  std::vector<uint8_t> Padded(size_t n) const;
  // Little-endian word i of a zero-filled copy.
  int32_t Word(size_t i) const;
  int64_t Word64(size_t byteOffset) const;
  const uint8_t* Bytes() const { return data.get(); }
};

// What the notification handler last dispatched (reported by request 201162).
struct LastDispatchRecord {
  uint32_t id = 0;
  uint32_t length = 0;
  uint32_t tick = 0;
  uint32_t innerId = 0;  // the inner id of a table message (229500), else 0
};

class CGameConnect : public CGameChannel {
 public:
  // The greeting sent first on every connection, with its terminating zero.
  static constexpr const char kGreeting[] = "Hello! Game Channel.";
  static constexpr int kGreetingLength = 21;
  static constexpr int kConnectTimeoutSec = 10;
  static constexpr uint32_t kGreetingWaitMs = 10000;
  // Keep-alive reply times are capped here.
  static constexpr uint32_t kStatisticsCapMs = 60000;
  static constexpr size_t kActiveConfigSize = 1104;
  static constexpr int kActiveConfigMaxEntries = 10;

  CGameConnect();
  ~CGameConnect() override;

  using NbxSocket::Connect;
  using NbxSocket::SendRequest;

  // AES on (key entry 2), zlib off.
  virtual int InitCipher();
  // Closes the proxy socket, then the connection.
  void Close() override;
  // Connects directly or through the proxy of the settings; *proxyFailed becomes 1 only when the
  // proxy could not be reached. The proxy path dispatches the calling thread's loop while it
  // waits: call it at start-up only, before any frame window exists.
  virtual int Connect(const char* name, const char* host, int port, int* proxyFailed);
  virtual std::string GetProxyHost() const { return proxy_.host; }
  virtual void SetNotifyThread(plat::ThreadId thread) { notifyThread_ = thread; }
  virtual void LoadProxySettings(const std::string& iniPath);
  const ProxySettings& GetProxySettings() const { return proxy_; }

  // Sends request `id` with `length` bytes of data and, with replyWanted, waits for its answer:
  // length, replyId and replyData become the answer's (replyData owned by the caller). 1 when
  // the answer came (or none was wanted), 0 with errorText and replyId (1030 time-out, 1031 not
  // connected) otherwise; an answer 60031 gives 0 with its text.
  virtual int SendRequest(std::string& errorText, uint32_t id, uint32_t& length, const void* data,
                          uint32_t& replyId, std::unique_ptr<uint8_t[]>& replyData,
                          int replyWanted);
  virtual int GetRequestTimeout(uint32_t id);
  // Sets the text of a known code; any other code leaves it untouched.
  virtual void GetErrorText(std::string& text, uint32_t code);
  virtual GameApp* GetApp() const;

  // The reply-time statistics of the measured requests since the last keep-alive.
  uint64_t StatTotalMs() const { return statTotalMs_; }
  uint32_t StatCount() const { return statCount_; }
  uint32_t StatLongestMs() const { return statLongestMs_; }
  void SetLastDispatch(const LastDispatchRecord& r) { lastDispatch_ = r; }
  const LastDispatchRecord& GetLastDispatch() const { return lastDispatch_; }

  // ---- Requests of the framework (1 success, 0 failure unless said).
  // 1 when the server answers 210030 (a hand is running); answer data sets the room options.
  virtual int CheckHandRunning();
  virtual int RequestGameData();
  virtual int CheckVersion(std::string& errorText, int32_t& requiredMajor, int32_t& requiredMinor);
  virtual int GetActiveConfig();
  virtual int CheckSilverRange(std::string& errorText);
  virtual int RequestSilverReward(std::string& errorText, int32_t amount);
  virtual int SendStart(std::string& errorText);
  virtual int QueryMatchState(std::string& errorText);
  virtual int SendQuitNotice(int32_t userId, int32_t chair);
  // 1 when leaving is refused (errorText says why), 0 when the client may leave.
  virtual int LeaveGame(std::string& errorText, int32_t userId, int32_t chair);
  virtual int SendChatText(const char* text);
  virtual int SendChatText2(const char* text);
  virtual int CallPlayer(int32_t userId);
  virtual int SendValue201180(int32_t value);
  virtual int KeepAlive();
  virtual int SendMatchReady();
  virtual int ReportNotifyFailure(uint32_t notifyId, const uint8_t* data, uint32_t length);
  virtual int RequestMatchPlayer(int32_t userId);
  virtual int MatchSignUp();
  virtual int MatchGiveUp();
  virtual int RequestQuit(const uint8_t reason[64]);
  virtual int AnswerQuit(int32_t a, int32_t b);
  virtual int AnswerCardView(int32_t lookerId, int32_t allow);
  virtual int SendLottery214102();
  virtual int SendLottery214104();
  virtual int SendTaskReward(int32_t value);
  virtual int ChangeTable(std::string& errorText);
  virtual int CheckSilverRangeAlt(std::string& errorText);
  virtual int SafeBoxOpen(std::string& errorText, uint8_t record[32]);
  virtual int SafeBoxSave(std::string& errorText, int32_t& amount, uint32_t& answerId);
  virtual int SafeBoxTake(std::string& errorText, int32_t amount, int32_t passwordAnswer);
  virtual int SafeBoxQueryPassword(std::string& errorText, uint8_t record[24], uint32_t& answerId);
  virtual void GetFailureText(std::string& text, uint32_t code);
  virtual void GetReplyText(std::string& text, uint32_t code);
  virtual int RequestWelfareConfig(std::string& errorText, int32_t value, uint8_t record[124]);
  virtual int ClaimWelfare(std::string& errorText, int32_t value, int32_t kind, int32_t& result);
  virtual int ClaimWelfare2(std::string& errorText, int32_t value, int32_t kind, int32_t& result);

  // ---- Server entry (game_entry.cpp) ----
  static constexpr size_t kEnterRecordSize = 108;
  static constexpr size_t kEnterBodyWithRecord = kEnterRecordSize + nbx::hall::ServerUserRecord::kSize;
  static constexpr size_t kMatchLogonSize = 176;
  // The enter record, the own record in the server's form and the match log-in record; each is
  // false (and leaves its output zero) when the own user has no record at the table.
  virtual bool FillEnterRecord(std::vector<uint8_t>& record);
  virtual bool FillServerUserRecord(nbx::hall::ServerUserRecord& record);
  virtual bool FillMatchLogonRecord(std::vector<uint8_t>& record);
  // Request 200110 and its answers: 1 when the table was entered (210200, 210210, 210220).
  virtual int EnterGame(std::string& errorText);
  // Request 201220 and its answers: 1 when the answer is one of the match log-in answers.
  virtual int LogonServer(std::string& errorText);
  // The enter answers' game data, each copy bounded by the buffer the game lends:
  // 210200 into GetGameDataBlock; 210210 into GetGameDataBlock2 (in a random-table room of a
  // player, the players first update the chairs and the data after them is copied); 210220
  // into GetGameDataBlock2.
  virtual void StoreGameData(const uint8_t* data, uint32_t length);
  virtual void StoreEnterAnswer2(const uint8_t* data, uint32_t length);
  virtual void StoreEnterAnswer3(const uint8_t* data, uint32_t length);

 protected:
  // One request with a body; the answer (when wanted) lands in `answer`.
  int Ask(std::string& errorText, uint32_t id, const std::vector<uint8_t>& body,
          GameAnswer* answer);
  // Sends without waiting for an answer; the send result.
  int Tell(uint32_t id, const std::vector<uint8_t>& body);
  // The seat part {own user id, room id, own table, own chair} at the start of a body.
  std::vector<uint8_t> SeatBody(size_t size) const;
  // The seat record of 201120 and 201125.
  std::vector<uint8_t> SeatRecord(int32_t userId, int32_t chair) const;
  int SendLottery(uint32_t id);
  int ClaimWelfareAs(uint32_t id, size_t size, std::string& errorText, int32_t value, int32_t kind,
                     int32_t& result);

 private:
  int connectedPort_ = 0;
  std::string name_;
  std::string host_;
  ProxySettings proxy_;
  plat::ThreadId notifyThread_ = 0;
  CBlockingProxySocket proxySocket_;
  uint64_t statTotalMs_ = 0;
  uint32_t statCount_ = 0;
  uint32_t statLongestMs_ = 0;
  LastDispatchRecord lastDispatch_;
};

// Little-endian body helpers of the request bodies.
void PutWord(std::vector<uint8_t>& body, size_t offset, int32_t value);
// A NUL-terminated text of at most size - 1 bytes, cut on a character boundary.
void PutText(std::vector<uint8_t>& body, size_t offset, size_t size, std::string_view text);
