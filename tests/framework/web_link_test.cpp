// Link schemes of the embedded web views: old links reopen in the same view (signed only for a
// trusted host), new links in the browser, app commands reach the hall with the own user id,
// and everything else is left to the view's own navigation.
#include "framework/web_link.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "framework/game_app.h"
#include "framework/game_utils.h"
#include "framework/trusted_domains.h"
#include "net/hall_ids.h"
#include "platform/fs.h"
#include "platform/ini.h"
#include "tests/framework/test_app.h"

namespace {

constexpr const char* kListKeyHex = "00112233445566778899aabbccddeeff";

// Keeps copies of posted links instead of queueing an event. A test then calls Open on a copy,
// which plays the part of the event arriving.
struct OwnerFake : WebLinkOwner {
  void PostWebLink(const CWebLink& link) override { posted.push_back(link); }
  int NavigateTo(const std::string& url) override {
    navigated.push_back(url);
    return 1;
  }
  std::vector<CWebLink> posted;
  std::vector<std::string> navigated;
};

using HallPost = std::tuple<uint32_t, uint32_t, uint32_t>;

// An application with user 10001, the trusted list {"trusted.test"}, a hall sign "S1GN", a
// recording hall poster and a recording browser.
class WebLinkTest : public ::testing::Test {
 protected:
  WebLinkTest() {
    app.CommandLine().userId = 10001;
    plat::WriteIniString("Web", "DomainListKey", kListKeyHex, app.GetIniPath());
    // The list file must be written under the same key that the ini names, or the application
    // could not read trusted.test from it.
    DomainListKey key{};
    EXPECT_TRUE(ParseDomainListKey(kListKeyHex, key));
    EXPECT_TRUE(plat::MakeDirectoryTree(GetPlatformDir() + "Share\\advert"));
    EXPECT_TRUE(WriteTrustedDomainFile(GetDomainDatPath(), key, {"trusted.test"}));
    app.SetHallSignSource([](std::string& sign) {
      sign = "S1GN";
      return 1;
    });
    // hallPosts has no lock, unlike opened: posts are expected on the calling thread, before
    // Handle returns.
    app.SetHallPoster([this](uint32_t m, uint32_t w, uint32_t l) {
      hallPosts.emplace_back(m, w, l);
      return 1;
    });
    app.SetUrlOpener([this](const std::string& url) {
      std::lock_guard<std::mutex> lock(mutex);
      opened.push_back(url);
      return true;
    });
  }

  std::vector<std::string> Opened() {
    // The join comes before the lock. A thread still opening needs the same mutex, so joining
    // while holding it would never end.
    app.JoinUrlThreads();
    std::lock_guard<std::mutex> lock(mutex);
    return opened;
  }

  fwtest::ScratchFolders folders_;
  fwtest::TestApp app;
  OwnerFake owner;
  std::vector<HallPost> hallPosts;
  std::mutex mutex;
  std::vector<std::string> opened;
};

// A link has at most one kind. The scheme needs its colon, so "vlqold" alone is none, but no
// slashes: "VlqNew:x" is enough. about:blank must match as a whole, and https does not count as
// http.
TEST(WebLinkSchemes, ClassifyIgnoringCase) {
  struct Case {
    const char* url;
    int old, fresh, blank, http, appLink;
  };
  const Case cases[] = {
      {"vlqold://trusted.test/a", 1, 0, 0, 0, 0},
      {"VLQOLD://trusted.test/a", 1, 0, 0, 0, 0},
      {"VlqNew:x", 0, 1, 0, 0, 0},
      {"about:blank", 0, 0, 1, 0, 0},
      {"ABOUT:BLANK", 0, 0, 1, 0, 0},
      {"about:blank#top", 0, 0, 0, 0, 0},
      {"HTTP://trusted.test/", 0, 0, 0, 1, 0},
      {"https://trusted.test/", 0, 0, 0, 0, 0},
      {"vlqApp://memberclose/", 0, 0, 0, 0, 1},
      {"vlqold", 0, 0, 0, 0, 0},
      {"", 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // A null owner will do, because classifying does not call the owner.
    CWebLink link(nullptr, c.url);
    EXPECT_EQ(link.IsOld(), c.old) << c.url;
    EXPECT_EQ(link.IsNew(), c.fresh) << c.url;
    EXPECT_EQ(link.IsBlank(), c.blank) << c.url;
    EXPECT_EQ(link.IsHttp(), c.http) << c.url;
    EXPECT_EQ(link.IsApp(), c.appLink) << c.url;
  }
}

// Whatever stands before the first colon is replaced by "http", without a look at the scheme.
// Later colons stay, so "vlqnew:x:y" becomes "http:x:y", and text without a colon becomes just
// "http".
TEST(WebLinkSchemes, ToHttpKeepsEverythingFromTheFirstColon) {
  const std::pair<const char*, const char*> cases[] = {
      {"VLQOLD://trusted.test/p?a=1", "http://trusted.test/p?a=1"},
      {"vlqnew:x:y", "http:x:y"},
      {"no-colon-here", "http"},
      {"", "http"},
  };
  for (const auto& [url, http] : cases) EXPECT_EQ(CWebLink(nullptr, url).ToHttp(), http) << url;
}

TEST_F(WebLinkTest, OldLinksReopenInTheSameViewSignedOnlyForTrustedHosts) {
  CWebLink link(&owner, "VLQOLD://shop.trusted.test/buy?id=3");
  // Handle only posts the link and returns 1 for taken. The address is built and opened in Open,
  // which runs later on the posted copy.
  EXPECT_EQ(link.Handle(), 1);
  ASSERT_EQ(owner.posted.size(), 1u);
  EXPECT_TRUE(owner.navigated.empty()) << "nothing opens before the posted event arrives";
  // The scheme becomes http, the host is listed, and the existing "?id=3" makes the joint a '&':
  // the first expected address below.
  EXPECT_EQ(owner.posted[0].Open(), 1);

  CWebLink untrusted(&owner, "vlqold://elsewhere.test/buy");
  EXPECT_EQ(untrusted.Handle(), 1);
  ASSERT_EQ(owner.posted.size(), 2u);
  owner.posted[1].Open();

  // Set just before the last Open. A standalone application adds no uid or sign, even for a listed
  // host.
  app.SetStandalone(1);
  CWebLink standalone(&owner, "vlqold://shop.trusted.test/buy");
  standalone.Open();

  const std::vector<std::string> expected = {
      "http://shop.trusted.test/buy?id=3&uid=10001&sign=S1GN",
      "http://elsewhere.test/buy",
      "http://shop.trusted.test/buy",
  };
  EXPECT_EQ(owner.navigated, expected);
  // Old links stay in the view: the browser and the hall must have got nothing.
  EXPECT_TRUE(Opened().empty());
  EXPECT_TRUE(hallPosts.empty());
}

TEST_F(WebLinkTest, NewLinksOpenInTheBrowser) {
  CWebLink link(&owner, "vlqnew://shop.trusted.test/pay");
  EXPECT_EQ(link.Handle(), 1);
  ASSERT_EQ(owner.posted.size(), 1u);
  // From here the path differs from old links: the address goes to the browser through a thread of
  // its own, and the owner is not asked to navigate.
  owner.posted[0].Open();
  CWebLink untrusted(&owner, "VLQNEW://elsewhere.test/pay");
  untrusted.Open();
  // Each opening runs on its own thread: the order they finish in is not fixed.
  std::vector<std::string> opened = Opened();
  std::sort(opened.begin(), opened.end());
  const std::vector<std::string> expected = {"http://elsewhere.test/pay",
                                             "http://shop.trusted.test/pay?uid=10001&sign=S1GN"};
  EXPECT_EQ(opened, expected);
  EXPECT_TRUE(owner.navigated.empty());
}

// The command must match to its end: without the final slash, or with text after it, the link is
// left to the view with 0. memberclose is taken with 1 but posts nothing to the hall.
TEST_F(WebLinkTest, AppCommandsPostToTheHallOnlyWithTheirFinalSlash) {
  struct Case {
    const char* url;
    int handled;
    uint32_t hallMessage;  // 0: nothing posted
  };
  const Case cases[] = {
      {"vlqapp://changeclothing/", 1, nbx::hall::kMsgChangeClothing},
      {"VLQAPP://ChangeClothing/", 1, nbx::hall::kMsgChangeClothing},
      {"vlqapp://becomemember/", 1, nbx::hall::kMsgBecomeMember},
      {"vlqapp://changeclothing", 0, 0},
      {"vlqapp://becomemember/x", 0, 0},
      {"vlqapp://memberclose/", 1, 0},
      {"vlqapp://memberclose", 0, 0},
      {"vlqapp://unknown/", 0, 0},
      {"about:blank", 0, 0},
      {"http://trusted.test/", 0, 0},
      {"javascript:void(0)", 0, 0},
  };
  for (const Case& c : cases) {
    // The fixture lives through the whole table, so posts of the previous row are dropped first.
    hallPosts.clear();
    CWebLink link(&owner, c.url);
    EXPECT_EQ(link.Handle(), c.handled) << c.url;
    if (c.hallMessage == 0) {
      EXPECT_TRUE(hallPosts.empty()) << c.url;
    } else {
      ASSERT_EQ(hallPosts.size(), 1u) << c.url;
      // The first number is the application's own user id, not anything from the link, and the
      // second is 0.
      EXPECT_EQ(hallPosts[0], HallPost(c.hallMessage, 10001u, 0u)) << c.url;
    }
  }
  // App commands act within Handle. They do not pass through PostWebLink as old and new links do.
  EXPECT_TRUE(owner.posted.empty());
  EXPECT_TRUE(owner.navigated.empty());
  EXPECT_TRUE(Opened().empty());
}

TEST_F(WebLinkTest, CommandsWithoutAHallPosterAreStillHandled) {
  app.SetHallPoster(nullptr);
  // Without a poster the command itself reports 0, but Handle below still returns 1. Its result
  // says that the link was recognised, not that the hall received anything.
  EXPECT_EQ(app.PostHallCommand(nbx::hall::kMsgBecomeMember, 1, 0), 0);
  EXPECT_EQ(CWebLink(&owner, "vlqapp://becomemember/").Handle(), 1);
}

TEST_F(WebLinkTest, OpenDoesNothingForOtherLinks) {
  for (const char* url : {"http://trusted.test/", "about:blank", "vlqapp://memberclose/"}) {
    // Open returns 1 for these kinds too, so its result does not show that something was opened.
    // Only the empty records below prove that nothing was.
    EXPECT_EQ(CWebLink(&owner, url).Open(), 1);
  }
  EXPECT_TRUE(owner.navigated.empty());
  EXPECT_TRUE(Opened().empty());
}

}  // namespace
