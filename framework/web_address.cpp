// GameApp's web addresses: the signed parameter block of the activity pages, the hall-signed
// user parameters, the advert and pay pages, and the opening of an address in the browser on a
// joined worker thread.
#include "framework/web_address.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "framework/game_app.h"
#include "framework/game_utils.h"
#include "framework/trusted_domains.h"
#include "framework/web_link.h"
#include "net/md5.h"
#include "net/nbx_log.h"
#include "platform/clock.h"
#include "platform/ini.h"
#include "platform/loop.h"
#include "platform/sync.h"
#include "platform/url.h"

// Walks from the start, because a byte of 0x81 or more may be the first or second half of a
// character and cannot be told apart on its own. With "a" followed by a two-byte character and
// maxBytes 2, the walk stops at 1 and returns "a".
std::string CutGbkText(const std::string& text, size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  size_t at = 0;
  while (at < maxBytes) {
    const size_t step = static_cast<unsigned char>(text[at]) >= 0x81 ? 2 : 1;
    if (at + step > maxBytes) break;
    at += step;
  }
  return text.substr(0, at);
}

// The opening threads and what they use. Only the UI thread touches it; each thread holds
// copies of its address and opener, never the application.
struct GameApp::WebState {
  ~WebState() { JoinAll(); }

  // Joins the threads that have ended, so that the list only holds running ones.
  void Prune() {
    // erase already yields the next element, so the iterator is advanced only for a thread that
    // still runs. Joining an ended thread does not hold up the UI thread.
    for (auto it = threads.begin(); it != threads.end();) {
      if ((*it)->Running()) {
        ++it;
      } else {
        (*it)->Join();
        it = threads.erase(it);
      }
    }
  }
  void JoinAll() {
    // Waits for each opening still under way, so the caller blocks until the last opener has
    // returned.
    for (auto& t : threads) t->Join();
    threads.clear();
  }

  HallSignSource signSource;
  HallPoster hallPoster;
  UrlOpener opener;
  // The window that OpenUrlAsync reports to when its caller names none.
  uint32_t urlOpenedWindow = 0;
  std::vector<std::unique_ptr<plat::Thread>> threads;
};

// The state is made at first use and without a lock, which holds only while the UI thread is the
// sole caller.
GameApp::WebState& GameApp::Web() {
  if (!web_) web_ = std::make_shared<WebState>();
  return *web_;
}

std::string GameApp::GetSignKey() const {
  return plat::GetIniString(kWebSettingsSection, "SignKey", kDefaultSignKey, GetIniPath());
}

DomainListKey GameApp::GetDomainListKey() const {
  DomainListKey key{};
  const std::string hex =
      plat::GetIniString(kWebSettingsSection, "DomainListKey", kDefaultDomainListKeyHex, GetIniPath());
  if (!ParseDomainListKey(hex, key)) {
    // A damaged setting must not fall back to a key the list was not written with: the
    // all-zero key deciphers the list to nothing useful, so nothing is trusted.
    NbxLogPrintf("[Web] DomainListKey is not 32 hex digits; no domain is trusted");
    key = DomainListKey{};
  }
  return key;
}

std::string GameApp::GetShopHost() const {
  return TrimSpaces(
      plat::GetIniString(kWebSettingsSection, "ShopHost", kDefaultShopHost, GetIniPath()));
}

// The host test comes first because IsUrlAllowed on its own also passes "javascript:" addresses,
// which must never receive a sign. The view object serves only as the checker and shows no page.
// Its domain-check switch can stay off, since that governs only the cancelling of navigations.
int GameApp::IsTrustedWebAddress(std::string_view url) const {
  if (TrustedCheckHost(url).empty()) return 0;  // not http, or a host the check refuses
  CFixHtmlView check;
  check.SetDomainListPath(GetDomainDatPath());
  check.SetDomainListKey(GetDomainListKey());
  return check.IsUrlAllowed(url);
}

// The leading :: picks the free function; without it the member would call itself.
std::string GameApp::Md5Hex(std::string_view text) { return ::Md5Hex(text); }

// Adds the user id and the hall's sign, but only to a trusted address; any other comes back
// unchanged, so the sign does not leave for a foreign host. When no sign can be had, the address
// still gets "sign=" with nothing after it.
std::string GameApp::BuildWebUrl(const std::string& address, int withSign) {
  if (!withSign || !IsTrustedWebAddress(address)) return address;
  std::string sign;
  WebState& web = Web();
  if (!web.signSource || !web.signSource(sign)) sign.clear();
  char params[64];
  std::snprintf(params, sizeof params, "uid=%d&sign=", GetUserId());
  // The sign is joined as a string, so its length is not bound by the params buffer, which holds
  // only the number and the two names.
  return CWebLink::AppendQuery(address, params + sign);
}

std::string GameApp::BuildChargeUrl(const std::string& url, int initMoney) {
  // Taken once, because the digest and the unix_time field must carry the same second for the
  // receiver to recompute the digest.
  const long long now = static_cast<long long>(plat::UnixTime());
  const int32_t hallId = Room().HallId();
  std::string sign;
  std::string digest;
  if (IsTrustedWebAddress(url)) {
    WebState& web = Web();
    if (!web.signSource || !web.signSource(sign)) sign.clear();
    char plain[512];
    // The digest covers names and values run together without separators, with the key last. Hall
    // 3, game 7, code "x", user 42 and time 100 start as
    // "hall_id3game_id7game_codexuser_id42unix_time100".
    std::snprintf(plain, sizeof plain, "hall_id%dgame_id%dgame_code%suser_id%dunix_time%lld%s",
                  hallId, GetGameId(), GetGameName().c_str(), GetUserId(), now,
                  GetSignKey().c_str());
    digest = Md5Hex(plain);
  }
  char fields[512];
  std::snprintf(fields, sizeof fields,
                "hall_id=%d&game_id=%d&game_code=%s&uid=%d&sign=%s&unix_time=%lld&v_sign=%s"
                "&init_money=%d",
                hallId, GetGameId(), GetGameName().c_str(), GetUserId(), sign.c_str(), now,
                digest.c_str(), initMoney);
  // The address must come without a query of its own, as the "?" is added unconditionally. An
  // address that is not trusted still gets the ids, time and init_money, but with sign and v_sign
  // empty.
  return url + "?" + fields;
}

std::string GameApp::BuildSignedParams(int index, int32_t& a, int32_t& b) {
  // Zeroed first, so an index out of range or without an entry leaves no old values with the
  // caller. An entry with empty text also returns "", but with its a and b filled in.
  a = 0;
  b = 0;
  if (index < 0 || index > 6) return {};
  const auto entry = ActiveConfig().find(index);
  if (entry == ActiveConfig().end()) return {};
  a = entry->second.a;
  b = entry->second.b;
  std::string url = entry->second.text;
  if (url.empty()) return {};
  const bool trusted = IsTrustedWebAddress(url) != 0;
  // Only entry 2 carries the MD5 block. The parts are added in the order v_sign and unix_time,
  // then uid and sign, then the ids, and the ids are added whether or not the address is trusted.
  if (index == 2 && trusted) {
    const long long now = static_cast<long long>(plat::UnixTime());
    const int32_t hallId = Room().HallId();
    char plain[512];
    std::snprintf(plain, sizeof plain, "hall_id%dgame_id%dgame_code%suser_id%dunix_time%lld%s",
                  hallId, GetGameId(), GetGameName().c_str(), GetUserId(), now,
                  GetSignKey().c_str());
    char block[96];
    std::snprintf(block, sizeof block, "v_sign=%s&unix_time=%lld", Md5Hex(plain).c_str(), now);
    url = CWebLink::AppendQuery(url, block);
  }
  url = BuildWebUrl(url, 1);
  char ids[160];
  std::snprintf(ids, sizeof ids, "game_id=%d&game_code=%s&hall_id=%d", GetGameId(),
                GetGameName().c_str(), Room().HallId());
  return CWebLink::AppendQuery(url, ids);
}

std::string GameApp::GetAdvertUrl() const {
  std::string url = TrimSpaces(plat::GetIniString("ADVERT", "WWW3", "", GetIniPath()));
  if (!url.empty()) return url;
  char built[160];
  std::snprintf(built, sizeof built, "http://%s/advert/window/%d/qj.htm",
                Room().AdvertHost().c_str(), GetGameId());
  return built;
}

std::string GameApp::GetPayUrl() const {
  return TrimSpaces(plat::GetIniString("ADVERT", "Pay", "", GetIniPath()));
}

void GameApp::SetUrlOpenedWindow(uint32_t window) { Web().urlOpenedWindow = window; }
void GameApp::SetHallSignSource(HallSignSource source) { Web().signSource = std::move(source); }
void GameApp::SetUrlOpener(UrlOpener opener) { Web().opener = std::move(opener); }
void GameApp::SetHallPoster(HallPoster poster) { Web().hallPoster = std::move(poster); }

int GameApp::PostHallCommand(uint32_t message, uint32_t w, uint32_t l) {
  const HallPoster& poster = Web().hallPoster;
  return poster ? poster(message, w, l) : 0;
}

void GameApp::JoinUrlThreads() {
  // Tests web_ directly instead of calling Web(), so that joining does not create the state just
  // to find no threads.
  if (web_) web_->JoinAll();
}

int GameApp::OpenUrlAsync(const std::string& address, int withSign) {
  return OpenUrlAsync(address, withSign, Web().urlOpenedWindow);
}

int GameApp::OpenUrlAsync(const std::string& address, int withSign, uint32_t window) {
  WebState& web = Web();
  // Ended threads are cleared first, or they would count against the limit of running openings.
  web.Prune();
  // The scheme is checked before anything is shown: only http and https reach the browser.
  if (!plat::IsOpenableUrl(CutGbkText(address, kMaxOpenUrlBytes))) {
    NbxLogPrintf("OpenUrlAsync refused an address that is not http or https: %s",
                 CutGbkText(address, 256).c_str());
    return 0;
  }
  if (web.threads.size() >= kMaxOpenUrlThreads) {
    NbxLogPrintf("OpenUrlAsync: %zu openings still run; refused", web.threads.size());
    return 0;
  }
  const std::string waitText = "正在打开" + CutGbkText(address, 32) + "...";
  // From here on each failure has to take the wait text down itself. After a successful start it
  // stays until WM_URL_OPENED is handled or its time runs out.
  ShowWaitTextTimed(waitText.c_str(), kOpenUrlWaitSeconds);

  // Signing lengthens the address, so the cut and the scheme check are both made again on the
  // final text.
  const std::string url = CutGbkText(BuildWebUrl(address, withSign), kMaxOpenUrlBytes);
  if (!plat::IsOpenableUrl(url)) {
    // The sign brought a byte no browser argument may hold.
    NbxLogPrintf("OpenUrlAsync refused the signed address of %s", CutGbkText(address, 256).c_str());
    ShowWaitText(nullptr, 0);
    return 0;
  }
  UrlOpener opener = web.opener ? web.opener : UrlOpener([](const std::string& u) {
    return plat::OpenUrl(u);
  });
  auto thread = std::make_unique<plat::Thread>();
  // All captures are copies, so a later SetUrlOpener does not affect an opening under way. The
  // result 1 below means that the thread started; whether the browser did is told by the notice.
  const bool started = thread->Start([window, url, opener] {
    UrlOpenedNotice notice;
    notice.window = window;
    notice.url = url;
    notice.opened = opener(url);
    if (!notice.opened) NbxLogPrintf("the browser could not be started for %s", url.c_str());
    // A failed post frees the notice with the message.
    plat::Message done(WM_URL_OPENED, 0, 0, plat::MakePayload<UrlOpenedNotice>(std::move(notice)));
    plat::Post(window, done);
  });
  if (!started) {
    NbxLogPrintf("OpenUrlAsync: no thread could be started");
    ShowWaitText(nullptr, 0);
    return 0;
  }
  web.threads.push_back(std::move(thread));
  return 1;
}
