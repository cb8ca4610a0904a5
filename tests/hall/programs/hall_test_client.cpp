// A stand-in client for the hall's tests: it reads the hall's command line, announces its
// window to the hall, checks the start-up data it gets, tells the hall it leaves, and exits.
//   argv[1]: the hall's command line; argv[2] (optional): "ignore-close" to stay until killed.
// Exit codes: 0 start-up data accepted, 3 bad command line, 4 no link, 5 no or bad start-up data.
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "net/hall_cipher.h"
#include "net/hall_records.h"
#include "platform/link.h"

using namespace nbx::hall;

int main(int argc, char** argv) {
  if (argc < 2) return 3;
  std::vector<std::string> f;
  std::string line = argv[1];
  size_t at = 0;
  while (true) {
    size_t bar = line.find('|', at);
    f.push_back(line.substr(at, bar == std::string::npos ? std::string::npos : bar - at));
    if (bar == std::string::npos) break;
    at = bar + 1;
  }
  if (f.size() < 9) return 3;
  uint32_t hallWnd = static_cast<uint32_t>(std::atoi(f[3].c_str()));
  int32_t user = std::atoi(f[5].c_str()), table = std::atoi(f[6].c_str()),
          chair = std::atoi(f[7].c_str()), lookOn = std::atoi(f[8].c_str());
  bool ignoreClose = argc > 2 && std::strcmp(argv[2], "ignore-close") == 0;

  const char* dir = std::getenv("QDZV_LINK_DIR");
  auto link = plat::link::Endpoint::Open(dir ? dir : "");
  if (!link) return 4;

  std::mutex m;
  std::condition_variable cv;
  std::optional<std::vector<uint8_t>> startup;
  bool closeAsked = false;
  plat::link::WindowHandlers h;
  h.allowedCodes = {plat::link::kCopyData, plat::link::kClose};
  h.onCopyData = [&](const plat::link::CopyData& c) {
    std::lock_guard lock(m);
    if (c.kind == kStartupData) startup = std::vector<uint8_t>(c.data, c.data + c.size);
    cv.notify_all();
    return 1u;
  };
  h.onPost = [&](const plat::link::PostedMessage& p) {
    std::lock_guard lock(m);
    if (p.code == plat::link::kClose) closeAsked = true;
    cv.notify_all();
  };
  uint32_t wnd = link->CreateWindow(h);
  if (!link->Post(hallWnd, kMsgTableClientReady, wnd, static_cast<uint32_t>(table), wnd)) return 4;

  std::unique_lock lock(m);
  cv.wait_for(lock, std::chrono::seconds(10), [&] { return startup.has_value(); });
  if (!startup) return 5;
  static const uint8_t kKey[16] = {0x5e, 0x0c, 0x9a, 0x2b, 0x7d, 0x41, 0xf3, 0x86,
                                   0xa9, 0xc0, 0xe2, 0x5b, 0x8d, 0x7f, 0x1a, 0x43};
  auto plain =
      HallDecipher(std::vector<uint8_t>(kKey, kKey + 16), startup->data(), startup->size());
  if (!plain) return 5;
  auto data = HallStartupData::Decode(plain->data(), plain->size());
  if (!data) return 5;
  bool found = false;
  for (const auto& p : lookOn ? data->lookers : data->players)
    if (p.UserId() == user && p.Chair() == chair && p.LookOn() == (lookOn ? 1 : 0)) found = true;
  if (!found) return 5;

  if (ignoreClose) {
    lock.unlock();
    for (int i = 0; i < 600; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return 6;
  }
  // Play nothing: leave at once, or when asked to close.
  LeaveRecord leave;
  leave.SetClientWindow(wnd);
  leave.SetUserId(user);
  leave.SetTable(table);
  leave.SetChair(chair);
  leave.SetGameId(std::atoi(f[0].c_str()));
  lock.unlock();
  auto r = link->SendCopyData(hallWnd, wnd, kLeave,
                              std::vector<uint8_t>(leave.data(), leave.data() + leave.size()), 5000,
                              wnd);
  return r.sent && r.result == 1 ? 0 : 7;
}
