// Web addresses of the application: the MD5-signed block against a fixed vector, the activity
// pages of indexes 0, 2 and 7, joining parameters with '?' and '&', the hall sign only for
// trusted hosts, the advert and pay pages, and opening in the browser through an opener fake
// (the cut at 1023 bytes, the notice posted to the caller's window, refused schemes).
#include "framework/web_address.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "framework/game_app.h"
#include "framework/game_utils.h"
#include "framework/trusted_domains.h"
#include "framework/web_link.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "platform/ini.h"
#include "platform/loop.h"
#include "tests/framework/test_app.h"

namespace {

constexpr const char* kListKeyHex = "00112233445566778899aabbccddeeff";
// MD5 of "hall_id7game_id53game_codeqdzvuser_id10001unix_time17000000000123456789abcdef",
// worked out apart from this code.
constexpr const char* kSignedDigest = "b126c22a1e645dda712f1dc43bff597f";
// The tail that every built activity address ends with. Addresses are compared as whole strings,
// so the order of the parameters counts.
constexpr const char* kIds = "game_id=53&game_code=qdzv&hall_id=7";

// An application in scratch folders with a trusted list {"trusted.test"}, hall id 7, game 53,
// user 10001, the calendar clock at 1,700,000,000 s and a hall sign source that counts calls.
class WebAddressTest : public ::testing::Test {
 protected:
  // The second clock value is in milliseconds: 1,700,000,000,000 appears in addresses as
  // unix_time=1700000000.
  WebAddressTest() : clock_(1000, 1'700'000'000'000LL), scoped_(clock_) {
    app.CommandLine().gameId = 53;
    app.CommandLine().userId = 10001;
    app.Room().SetHallId(7);
    app.Room().SetAdvertHost("ad.trusted.test");
    plat::WriteIniString("Web", "SignKey", "0123456789abcdef", app.GetIniPath());
    plat::WriteIniString("Web", "DomainListKey", kListKeyHex, app.GetIniPath());
    DomainListKey key{};
    // The same hex text goes into the ini and into this key, so the application can read the list
    // file written below. EXPECT is used because gtest's ASSERT macros cannot be used in a
    // constructor.
    EXPECT_TRUE(ParseDomainListKey(kListKeyHex, key));
    EXPECT_TRUE(plat::MakeDirectoryTree(GetPlatformDir() + "Share\\advert"));
    EXPECT_TRUE(WriteTrustedDomainFile(GetDomainDatPath(), key, {"trusted.test"}));
    // hallSign is read at each call, so a test can change it after construction. An empty sign is
    // reported as failure with 0, and the request is counted either way.
    app.SetHallSignSource([this](std::string& sign) {
      ++signRequests;
      sign = hallSign;
      return hallSign.empty() ? 0 : 1;
    });
  }

  // Replaces the whole entry of an index. a and b are the two numbers that BuildSignedParams hands
  // back beside the address.
  void Configure(int index, const char* text, int a = 0, int b = 0) {
    app.ActiveConfig()[index] = ActiveConfigEntry{a, b, text};
  }

  // Members are constructed in this order: the folders and the clock must be in place before
  // TestApp, which reads its ini files when constructed.
  fwtest::ScratchFolders folders_;
  plat::ManualClock clock_;
  plat::ScopedClock scoped_;
  fwtest::TestApp app;
  std::string hallSign = "S1GN";
  int signRequests = 0;
};

TEST(WebLink, AppendQueryJoinsWithQuestionMarkOrAmpersand) {
  struct Case {
    const char* url;
    const char* params;
    const char* joined;
  };
  // Only the presence of a '?' decides the joint, so an address that already ends in '?' gets
  // "?&". Empty parameters leave the address as it is, without a dangling '?'.
  const Case cases[] = {
      {"http://a.test/p.htm", "x=1", "http://a.test/p.htm?x=1"},
      {"http://a.test/p.htm?y=2", "x=1", "http://a.test/p.htm?y=2&x=1"},
      {"http://a.test/p.htm?", "x=1", "http://a.test/p.htm?&x=1"},
      {"http://a.test/p.htm?y=2", "", "http://a.test/p.htm?y=2"},
      {"http://a.test/p.htm", "", "http://a.test/p.htm"},
      {"", "x=1", "?x=1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CWebLink::AppendQuery(c.url, c.params), c.joined) << c.url << " + " << c.params;
  }
}

TEST_F(WebAddressTest, Md5HexIsTheLowerCaseDigestOfTheBytes) {
  // The hashed text is names and values run together without separators, with the SignKey value
  // last. Any change of order or an added separator gives another digest.
  EXPECT_EQ(GameApp::Md5Hex("hall_id7game_id53game_codeqdzvuser_id10001unix_time17000000000123456789abcdef"),
            kSignedDigest);
  EXPECT_EQ(GameApp::Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
}

// Both pages get uid, sign and the ids. Index 2 also gets v_sign and unix_time, placed ahead of
// them, and its existing query makes the first joint a '&' instead of a '?'.
TEST_F(WebAddressTest, ActivityPagesOfIndexesZeroTwoAndSeven) {
  Configure(0, "http://act.trusted.test/sign.htm", 600, 400);
  Configure(2, "http://pay.trusted.test/charge.htm?from=game", 1, 2);
  // Neither start value is a configured one, so the checks below prove that both outputs were
  // written.
  int32_t a = -1;
  int32_t b = -1;

  EXPECT_EQ(app.BuildSignedParams(0, a, b),
            std::string("http://act.trusted.test/sign.htm?uid=10001&sign=S1GN&") + kIds);
  EXPECT_EQ(a, 600);
  EXPECT_EQ(b, 400);

  EXPECT_EQ(app.BuildSignedParams(2, a, b),
            std::string("http://pay.trusted.test/charge.htm?from=game&v_sign=") + kSignedDigest +
                "&unix_time=1700000000&uid=10001&sign=S1GN&" + kIds);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);

  for (int index : {7, -1, 3}) {  // out of range, and in range without an entry
    // Set to -1 again in each round, because a failed call must clear both numbers to 0 and not
    // leave the previous ones.
    a = b = -1;
    EXPECT_EQ(app.BuildSignedParams(index, a, b), "") << index;
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
  }
  // One request each for indexes 0 and 2. The three indexes without an address ask for nothing.
  EXPECT_EQ(signRequests, 2);
}

TEST_F(WebAddressTest, TheChargePageWithoutAQueryGetsOne) {
  Configure(2, "http://pay.trusted.test/charge.htm");
  int32_t a, b;
  const std::string url = app.BuildSignedParams(2, a, b);
  EXPECT_EQ(url.rfind("http://pay.trusted.test/charge.htm?v_sign=", 0), 0u) << url;
  // The first and the last '?' are at the same place only when there is exactly one, so the later
  // parameters must be joined with '&'.
  EXPECT_EQ(url.find('?'), url.rfind('?')) << "one query only: " << url;
}

// Index 2 on an unlisted host loses v_sign, unix_time, uid and sign and keeps only the ids. Index
// 4 is on a listed host but uses https, which is not signed either.
TEST_F(WebAddressTest, UntrustedPagesAreNeitherSignedNorGivenTheDigest) {
  Configure(2, "http://pay.elsewhere.test/charge.htm?from=game");
  Configure(4, "https://act.trusted.test/task.htm");
  int32_t a, b;
  EXPECT_EQ(app.BuildSignedParams(2, a, b),
            std::string("http://pay.elsewhere.test/charge.htm?from=game&") + kIds);
  EXPECT_EQ(app.BuildSignedParams(4, a, b),
            std::string("https://act.trusted.test/task.htm?") + kIds);
  EXPECT_EQ(signRequests, 0) << "no sign is asked of the hall for a page it would not go to";
}

TEST_F(WebAddressTest, BuildWebUrlSignsOnlyTrustedHttpAddresses) {
  struct Case {
    const char* address;
    int withSign;
    const char* built;
  };
  const Case cases[] = {
      {"http://www.trusted.test/a.htm", 1, "http://www.trusted.test/a.htm?uid=10001&sign=S1GN"},
      {"http://www.trusted.test/a.htm?x=1", 1,
       "http://www.trusted.test/a.htm?x=1&uid=10001&sign=S1GN"},
      {"http://www.trusted.test/a.htm", 0, "http://www.trusted.test/a.htm"},
      {"http://evil.test/a.htm", 1, "http://evil.test/a.htm"},
      {"http://evil.test?.trusted.test/", 1, "http://evil.test?.trusted.test/"},
      {"https://www.trusted.test/", 1, "https://www.trusted.test/"},
      {"javascript:go()", 1, "javascript:go()"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(app.BuildWebUrl(c.address, c.withSign), c.built) << c.address;
  }
  // Only the first two rows cause a request. The third has withSign 0, and the others fail the
  // check of scheme or host before the hall is asked.
  EXPECT_EQ(signRequests, 2);

  hallSign.clear();  // the hall gave no sign: the parameters still go, with an empty sign
  EXPECT_EQ(app.BuildWebUrl("http://trusted.test/", 1), "http://trusted.test/?uid=10001&sign=");
}

// The advert address is built from the room's advert host and game id 53 unless WWW3 holds text.
// Values are trimmed, so one of blanks counts as not set and the built address returns.
TEST_F(WebAddressTest, AdvertAndPayPages) {
  EXPECT_EQ(app.GetAdvertUrl(), "http://ad.trusted.test/advert/window/53/qj.htm");
  EXPECT_EQ(app.GetPayUrl(), "");
  plat::WriteIniString("ADVERT", "WWW3", "  http://ads.test/w.htm  ", app.GetIniPath());
  plat::WriteIniString("ADVERT", "Pay", " http://pay.test/%s ", app.GetIniPath());
  EXPECT_EQ(app.GetAdvertUrl(), "http://ads.test/w.htm");
  EXPECT_EQ(app.GetPayUrl(), "http://pay.test/%s") << "taken as text, never as a format";
  plat::WriteIniString("ADVERT", "WWW3", "   ", app.GetIniPath());
  EXPECT_EQ(app.GetAdvertUrl(), "http://ad.trusted.test/advert/window/53/qj.htm");
}

// Does without the fixture, which writes SignKey and DomainListKey and so would hide the defaults.
// The key is read at each call: the value written last takes effect in the existing application.
TEST(WebAddress, WebSettingsHaveDefaults) {
  fwtest::ScratchFolders fresh;  // an empty program ini
  fwtest::TestApp plain;
  EXPECT_EQ(plain.GetSignKey(), kDefaultSignKey);
  EXPECT_EQ(plain.GetShopHost(), kDefaultShopHost);
  DomainListKey key{};
  ASSERT_TRUE(ParseDomainListKey(kDefaultDomainListKeyHex, key));
  EXPECT_EQ(plain.GetDomainListKey(), key);
  plat::WriteIniString("Web", "DomainListKey", "not a key", plain.GetIniPath());
  EXPECT_EQ(plain.GetDomainListKey(), DomainListKey{}) << "a damaged key trusts nothing";
}

// Receives WM_URL_OPENED on the test's thread.
struct OpenedWindow {
  // The handler keeps the address of this object, so an OpenedWindow must not be copied or moved
  // while its window exists.
  OpenedWindow() {
    id = plat::MakeWindow([this](plat::Message& m) -> intptr_t {
      if (m.code == WM_URL_OPENED) {
        if (auto n = m.TakePayloadValue<UrlOpenedNotice>()) notices.push_back(*n);
        return 1;
      }
      return plat::DefaultHandler(m);
    });
  }
  // Removes the window before the notices are destroyed, since its handler appends to them.
  ~OpenedWindow() { plat::RemoveWindow(id); }
  // Dispatches until `count` notices came (bounded in time).
  bool WaitFor(size_t count) {
    // The limit of 200 rounds turns a notice that never comes into a failed test instead of an
    // endless loop.
    for (int i = 0; i < 200 && notices.size() < count; ++i) plat::WaitAndDispatch(25);
    return notices.size() >= count;
  }
  plat::WindowId id = 0;
  std::vector<UrlOpenedNotice> notices;
};

// Stands in for the browser. The opener runs on the opening threads and keeps a pointer to this
// object, so a test must call JoinUrlThreads before the fake goes out of scope.
struct OpenerFake {
  UrlOpener Opener() {
    return [this](const std::string& url) {
      std::lock_guard<std::mutex> lock(mutex);
      opened.push_back(url);
      return result;
    };
  }
  // Returns a copy made under the lock, so the caller can look at it while a thread still adds
  // addresses.
  std::vector<std::string> Opened() {
    std::lock_guard<std::mutex> lock(mutex);
    return opened;
  }
  std::mutex mutex;
  std::vector<std::string> opened;
  // Set without the lock, so it must have its value before the first opening starts.
  bool result = true;
};

TEST_F(WebAddressTest, OpenUrlAsyncOpensTheFirst1023BytesAndTellsTheWindow) {
  OpenedWindow window;
  OpenerFake fake;
  app.SetUrlOpener(fake.Opener());
  const std::string address = "http://elsewhere.test/" + std::string(2000 - 22, 'q');
  ASSERT_EQ(address.size(), 2000u);
  EXPECT_EQ(app.OpenUrlAsync(address, 1, window.id), 1);
  ASSERT_TRUE(window.WaitFor(1));
  // The notice can arrive before its thread has ended, so the join comes before the fake is
  // examined.
  app.JoinUrlThreads();
  ASSERT_EQ(fake.Opened().size(), 1u);
  EXPECT_EQ(fake.Opened()[0], address.substr(0, 1023));
  EXPECT_EQ(window.notices[0].url, address.substr(0, 1023));
  EXPECT_EQ(window.notices[0].window, window.id);
  EXPECT_TRUE(window.notices[0].opened);
}

TEST_F(WebAddressTest, OpenUrlAsyncSignsTrustedAddressesAndReportsAFailedBrowser) {
  OpenedWindow window;
  OpenerFake fake;
  fake.result = false;
  app.SetUrlOpener(fake.Opener());
  app.SetUrlOpenedWindow(window.id);
  // No window is passed, so the notice goes to the one set above. The result 1 says only that an
  // opening was started; the browser's failure arrives later in the notice.
  EXPECT_EQ(app.OpenUrlAsync("http://shop.trusted.test/?clothesid=3", 1), 1);
  ASSERT_TRUE(window.WaitFor(1));
  app.JoinUrlThreads();
  EXPECT_EQ(window.notices[0].url, "http://shop.trusted.test/?clothesid=3&uid=10001&sign=S1GN");
  EXPECT_FALSE(window.notices[0].opened);
}

TEST_F(WebAddressTest, OpenUrlAsyncRefusesOtherSchemesWithoutAThread) {
  OpenedWindow window;
  OpenerFake fake;
  app.SetUrlOpener(fake.Opener());
  // A listed host does not help when the scheme is another one, and the http address is refused
  // for the characters after its host.
  for (const char* address : {"ftp://trusted.test/", "file:///etc/passwd", "javascript:go()",
                              "vlqnew://trusted.test/", "http://a.test/\"; rm -rf ~", ""}) {
    EXPECT_EQ(app.OpenUrlAsync(address, 0, window.id), 0) << address;
  }
  // Threads are joined and waiting messages dispatched first. Without that, an opening or a notice
  // still on its way would be missed and the test would pass wrongly.
  app.JoinUrlThreads();
  plat::DispatchReady();
  EXPECT_TRUE(fake.Opened().empty());
  EXPECT_TRUE(window.notices.empty());
}

TEST_F(WebAddressTest, ANoticeForAWindowThatIsGoneIsFreed) {
  OpenerFake fake;
  app.SetUrlOpener(fake.Opener());
  plat::WindowId gone = plat::MakeWindow(plat::DefaultHandler);
  plat::RemoveWindow(gone);
  // The opening goes ahead although the window id is no longer valid; only the notice is lost.
  EXPECT_EQ(app.OpenUrlAsync("http://a.test/", 0, gone), 1);
  app.JoinUrlThreads();  // the failed post frees the notice (the leak check would see it)
  EXPECT_EQ(fake.Opened().size(), 1u);
}

// The limit counts bytes. In the 6-byte text, 3 falls inside the first two-byte character and
// gives 2 bytes, and 5 falls inside the second and gives 4.
TEST(WebAddress, CutGbkTextNeverSplitsACharacter) {
  const std::string text = "ab\xD3\xCE\xCF\xB7";  // "ab" and two two-byte characters
  EXPECT_EQ(CutGbkText(text, 10), text);
  EXPECT_EQ(CutGbkText(text, 4), "ab\xD3\xCE");
  EXPECT_EQ(CutGbkText(text, 3), "ab");
  EXPECT_EQ(CutGbkText(text, 5), "ab\xD3\xCE");
  EXPECT_EQ(CutGbkText(text, 0), "");
}

}  // namespace
