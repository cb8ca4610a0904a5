// The web views against the local HTTP test server, with made-up host names sent to 127.0.0.1
// by the views' test host map: completion and errors, the platform's link schemes, anchors
// clicked by text and by the pointer, the trusted-domain check on links, redirects and images,
// a GBK page, and local pages under Share\web\.
#include "framework/html_ctrl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/objects/text_entity.h"
#include "framework/game_utils.h"
#include "framework/html_page.h"
#include "platform/fs.h"
#include "platform/ini.h"
#include "platform/loop.h"
#include "tests/engine/engine_fixture.h"
#include "tests/framework/test_app.h"
#include "tests/support/http_test_server.h"

namespace {

using qdzvtest::HttpReply;
using qdzvtest::HttpTestServer;
using Mode = HttpReply::Mode;

// The same text goes into the settings file and is parsed into the key that writes the domain
// list, so both sides agree on one key. Its 32 hex digits give 16 bytes.
constexpr const char* kListKeyHex = "00112233445566778899aabbccddeeff";

// A w x h 24-bit BMP of one colour (r, g, b).
std::string SolidBmp(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
  // BMP rows are padded to a multiple of four bytes. A width of 6 needs 18 bytes and gets (18 + 3)
  // & ~3 = 20, while a width of 8 needs 24 and gets no padding.
  const int row = (w * 3 + 3) & ~3;
  // The 54 bytes are the 14-byte file header and the 40-byte info header, so an 8 x 8 picture
  // takes 54 + 192 = 246 bytes.
  const uint32_t size = 54 + static_cast<uint32_t>(row * h);
  std::string out(size, '\0');
  // Writes the low byte first, as BMP fields require, whatever the byte order of the machine.
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  out[0] = 'B';
  out[1] = 'M';
  put32(2, size);
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(w));
  put32(22, static_cast<uint32_t>(h));
  // One plane and 24 bits per pixel. Both are 16-bit fields whose high bytes stay zero from the
  // fill, as does the compression field, which means uncompressed.
  out[26] = 1;
  out[28] = 24;
  // A positive height means that rows are stored bottom up. With a single colour the order makes
  // no difference here.
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const size_t at = 54 + static_cast<size_t>(y * row + x * 3);
      // Pixels are stored as blue, green, red, the reverse of the parameters.
      out[at] = static_cast<char>(b);
      out[at + 1] = static_cast<char>(g);
      out[at + 2] = static_cast<char>(r);
    }
  }
  return out;
}

// A view that records what it reports.
template <typename Base>
struct Recording : Base {
  // Notes the status and then calls the base, so the view behaves as it would without the
  // recording.
  void OnNavigateError(const std::string& url, int status, int* cancel) override {
    errors.push_back(status);
    Base::OnNavigateError(url, status, cancel);
  }
  void OnDocumentComplete(const std::string& url) override {
    completed.push_back(url);
    Base::OnDocumentComplete(url);
  }
  std::vector<int> errors;
  // Grows over the life of the view and is not reset by a new navigation. Pages for error statuses
  // are entered as well.
  std::vector<std::string> completed;
};

// Stands in as the owner of a view and keeps the lparam of each web link event, which is the id of
// the view that sent it.
struct OwnerProbe : engine::Entity {
  int HandleEvent(const engine::EngineEvent* ev) override {
    if (ev && ev->code == WM_WEBLINK) weblinks.push_back(ev->lparam);
    return 1;
  }
  std::vector<uintptr_t> weblinks;
};

class HtmlViewTest : public enginetest::HeadlessEngine {
 protected:
  void SetUp() override {
    // A fatal failure inside StartEngine would return from that function alone. The wrapper ends
    // SetUp too, so no test runs on a half-started engine.
    ASSERT_NO_FATAL_FAILURE(StartEngine(320, 240, kWithObjects));
    ASSERT_TRUE(server.ok());
    port = std::to_string(server.port());
    // The server's port is known only once it runs, so the map is built here. Each entry sends one
    // host and port to the local machine, so the made-up names need no name lookup.
    HtmlView::SetHostMapForTests({"trusted.test:" + port + ":127.0.0.1",
                                  "www.trusted.test:" + port + ":127.0.0.1",
                                  "evil.test:" + port + ":127.0.0.1"});
    app.CommandLine().userId = 10001;
    plat::WriteIniString("Web", "DomainListKey", kListKeyHex, app.GetIniPath());
    EXPECT_TRUE(ParseDomainListKey(kListKeyHex, key));
    // The folder has to exist before the domain list can be written into it.
    EXPECT_TRUE(plat::MakeDirectoryTree(GetPlatformDir() + "Share\\advert"));
    EXPECT_TRUE(WriteTrustedDomainFile(GetDomainDatPath(), key, {"trusted.test"}));
    // A fixed sign makes signed addresses predictable, so a test can compare the whole address.
    app.SetHallSignSource([](std::string& sign) {
      sign = "S1GN";
      return 1;
    });
  }
  void TearDown() override {
    // The map is static and shared by the views, so it is emptied here to keep it from affecting
    // later tests.
    HtmlView::SetHostMapForTests({});
    HeadlessEngine::TearDown();
  }

  std::string Url(const std::string& host, const std::string& path) const {
    return "http://" + host + ":" + port + path;
  }

  template <typename View>
  Recording<View>* MakeView(bool check) {
    // The object list takes over the view, and the raw pointer returned here is for use by the
    // test while the list holds it. Callers must not delete it.
    auto* view = objects_->Add(std::make_unique<Recording<View>>());
    view->CreateView(300, 200);
    view->MoveTo(0, 0);
    if (check) {
      // The check needs its switch, the list's path and the key that list was written with. With
      // another key the list could not be read.
      view->SetDomainCheck(1);
      view->SetDomainListPath(GetDomainDatPath());
      view->SetDomainListKey(key);
    }
    return view;
  }

  // Dispatches the loop and the engine's posted events until the view has completed `count`
  // pages (bounded in time).
  template <typename View>
  bool WaitCompleted(View* view, size_t count) {
    // The count is the total since the view was made, so a test waiting for its second page passes
    // 2. At 10 ms a round, 400 rounds bound the wait to roughly four seconds.
    for (int i = 0; i < 400 && view->completed.size() < count; ++i) {
      plat::WaitAndDispatch(10);
      Step();
    }
    return view->completed.size() >= count;
  }

  // One engine tick: posted engine events are delivered.
  void Step() {
    clock_.Advance(11);
    core_.Tick();
  }

  // Colours are given as 0x00BBGGRR, so red is 0x0000FF and blue 0xFF0000. The mask drops the top
  // byte, which is not part of the colour.
  bool CanvasHas(HtmlView* view, uint32_t colorref) const {
    engine::TextEntity* c = view->Canvas();
    for (int y = 0; y < c->GetCanvasHeight(); ++y) {
      for (int x = 0; x < c->GetCanvasWidth(); ++x) {
        if ((c->GetPixelColor(x, y) & 0xFFFFFF) == colorref) return true;
      }
    }
    return false;
  }
  // Serves as a rough sign that text was drawn, without depending on the shapes a font gives.
  int CountNonWhite(HtmlView* view) const {
    engine::TextEntity* c = view->Canvas();
    int n = 0;
    for (int y = 0; y < c->GetCanvasHeight(); ++y) {
      for (int x = 0; x < c->GetCanvasWidth(); ++x) {
        if ((c->GetPixelColor(x, y) & 0xFFFFFF) != 0xFFFFFF) ++n;
      }
    }
    return n;
  }

  static HttpReply Html(const std::string& body, const std::string& type = "text/html") {
    return HttpReply{200, body, "Content-Type: " + type + "\r\n", true, Mode::kWhole, 0};
  }

  // Answers by path alone. Trusted and untrusted host names lead to this same server, so each
  // resource that must not be fetched has a path of its own.
  HttpReply Serve(const std::string& target) {
    if (target == "/page.html") {
      // With no margin, the first anchor fills the top left 100 x 40 pixels, which lets a test
      // click it at a known point. The other anchor and the second picture lie on the untrusted
      // host.
      return Html("<html><head><title>Shop</title><link rel=stylesheet href=\"/s.css\"></head>"
                  "<body style=\"margin:0\"><a id=n href=\"/next.html\" "
                  "style=\"display:block;width:100px;height:40px\">Next</a>"
                  "<a href=\"" + Url("evil.test", "/away.html") + "\">Away</a>"
                  "<img src=\"/red.bmp\" width=8 height=8>"
                  "<img src=\"" + Url("evil.test", "/spy.bmp") + "\"></body></html>");
    }
    if (target == "/s.css") return Html("body { background-color: #00ff00; }", "text/css");
    if (target == "/red.bmp") return HttpReply{200, SolidBmp(8, 8, 255, 0, 0), "", true, Mode::kWhole, 0};
    if (target == "/spy.bmp") return HttpReply{200, SolidBmp(8, 8, 0, 0, 255), "", true, Mode::kWhole, 0};
    if (target == "/links.html") {
      // The first link names the port, so it can reach this server once its scheme is replaced.
      // The second goes to the app's address opener and needs no port. The third has another text
      // and shows that it is left alone.
      return Html("<p><a href=\"vlqold://www.trusted.test:" + port + "/buy?id=1\">Go</a>"
                  " <a href=\"vlqnew://www.trusted.test/pay\">Go</a> <a href=\"/x\">Stay</a></p>");
    }
    if (target == "/moved") {
      // The first address is on a trusted host and the target is not, so a check made just at the
      // start of a navigation would miss it.
      return HttpReply{302, "", "Location: " + Url("evil.test", "/landing") + "\r\n", true,
                       Mode::kWhole, 0};
    }
    if (target == "/gbk.html") {
      // The header names no charset, so it has to be found in the page's meta element.
      return Html("<html><head><meta charset=gbk><title>游戏</title></head>"
                  "<body><p style=\"font-size:24px\">游戏玩家</p></body></html>",
                  "text/html");
    }
    if (target == "/missing") return HttpReply{404, "gone", "", true, Mode::kWhole, 0};
    // Unknown paths succeed with a small page. An address that should have been refused would
    // therefore load and appear among the server's targets.
    return Html("<p>page " + target + "</p>");
  }

  // The handler reads the port when a request comes in, and SetUp has filled it before a view
  // sends one.
  HttpTestServer server{[this](const std::string& target) { return Serve(target); }};
  std::string port;
  fwtest::ScratchFolders folders_;
  fwtest::TestApp app;
  DomainListKey key{};
};

// Looks for the exact path with its query. Targets carry no host name, so a match does not tell
// which host was asked.
bool Requested(const HttpTestServer& server, const std::string& target) {
  for (const std::string& t : server.Targets()) {
    if (t == target) return true;
  }
  return false;
}

// Nothing waits after completion, so the style sheet and the picture must be fetched and drawn by
// then.
TEST_F(HtmlViewTest, ACompletedPageSetsLoadedAndDrawsItsStyleAndImage) {
  auto* view = MakeView<CChargeHtmlView>(false);
  EXPECT_EQ(view->Navigate(Url("www.trusted.test", "/page.html").c_str()), 1);
  ASSERT_TRUE(WaitCompleted(view, 1));
  EXPECT_EQ(view->GetLoadedFlag(), 1);
  EXPECT_EQ(view->GetErrorFlag(), 0);
  EXPECT_EQ(view->GetTitle(), "Shop");
  EXPECT_TRUE(Requested(server, "/s.css"));
  EXPECT_TRUE(CanvasHas(view, 0x00FF00)) << "the style sheet's background";
  EXPECT_TRUE(CanvasHas(view, 0x0000FF)) << "the red picture (0x00BBGGRR)";
}

TEST_F(HtmlViewTest, AnErrorStatusSetsTheErrorFlagAndTheErrorPageNeverCountsAsLoaded) {
  auto* view = MakeView<CChargeHtmlView>(false);
  view->Navigate(Url("www.trusted.test", "/missing").c_str());
  // A page with an error status completes too. Completion alone does not mean success, which is
  // why the flags are checked apart.
  ASSERT_TRUE(WaitCompleted(view, 1));
  EXPECT_EQ(view->errors, std::vector<int>{404});
  EXPECT_EQ(view->GetErrorFlag(), 1);
  EXPECT_EQ(view->GetLoadedFlag(), 0);
  view->Navigate(Url("www.trusted.test", "/fine.html").c_str());
  ASSERT_TRUE(WaitCompleted(view, 2));
  EXPECT_EQ(view->GetLoadedFlag(), 0) << "the flags only ever go from 0 to 1";
}

TEST_F(HtmlViewTest, NavigateSendsPostDataOfTheGivenLength) {
  auto* view = MakeView<CChargeHtmlView>(false);
  // The buffer holds 9 characters and the length says 7, so the trailing XX must not be sent. The
  // presence of post data turns the request into a POST.
  view->Navigate(Url("www.trusted.test", "/form").c_str(), 0, nullptr, nullptr, "a=1&b=2XX", 7);
  ASSERT_TRUE(WaitCompleted(view, 1));
  ASSERT_EQ(server.Heads().size(), 1u);
  EXPECT_EQ(server.Heads()[0].rfind("POST /form ", 0), 0u);
  EXPECT_NE(server.Heads()[0].find("Content-Length: 7\r\n"), std::string::npos);
}

TEST_F(HtmlViewTest, TheCancelledNavigationPageSetsTheErrorFlag) {
  auto* view = MakeView<CWebHtmlView>(false);
  // This address is recognised before any fetch. The call returns 0 and sets the error flag at
  // once, without the loop having to run.
  EXPECT_EQ(view->Navigate("res://ieframe.dll/NAVCANCL.htm"), 0);
  EXPECT_EQ(view->GetErrorFlag(), 1);
  EXPECT_TRUE(server.Targets().empty());
}

TEST_F(HtmlViewTest, AboutBlankAndJavascriptNeedNoFetch) {
  auto* view = MakeView<CChargeHtmlView>(false);
  // A script address is accepted but completes no page. The blank page below completes inside the
  // call, with no dispatching, yet does not count as loaded.
  EXPECT_EQ(view->Navigate("javascript:void(0)"), 1);
  EXPECT_TRUE(view->completed.empty());
  EXPECT_EQ(view->Navigate("about:blank"), 1);
  EXPECT_EQ(view->completed, std::vector<std::string>{"about:blank"});
  EXPECT_EQ(view->GetLoadedFlag(), 0);
  EXPECT_TRUE(server.Targets().empty());
}

TEST_F(HtmlViewTest, AnAnchorUnderThePointerNavigates) {
  auto* view = MakeView<CAdvertHtmlView>(false);
  view->Navigate(Url("www.trusted.test", "/page.html").c_str());
  ASSERT_TRUE(WaitCompleted(view, 1));
  // The full sequence of move, press and release is needed for a click, all at (10, 10) inside the
  // 100 x 40 anchor.
  view->PointerMove(10, 10);
  view->PointerDown(10, 10);
  view->PointerUp(10, 10);
  ASSERT_TRUE(WaitCompleted(view, 2));
  EXPECT_EQ(view->GetLocationUrl(), Url("www.trusted.test", "/next.html"));
}

TEST_F(HtmlViewTest, ClickLinkByTextClicksEveryMatchingAnchorAndOldLinksReopenSigned) {
  auto* view = MakeView<CAdvertHtmlView>(false);
  view->Navigate(Url("www.trusted.test", "/links.html").c_str());
  ASSERT_TRUE(WaitCompleted(view, 1));
  // Stands in for the opening of an outside browser, so the test starts no program.
  app.SetUrlOpener([](const std::string&) { return true; });
  view->ClickLinkByText("Go");
  // Clicking just queues the links. They are still pending here because the loop has not run
  // since.
  EXPECT_EQ(view->PendingLinkCount(), 2u) << "both anchors named Go were handled as links";
  ASSERT_TRUE(WaitCompleted(view, 2));
  // Addresses are opened on threads of their own, which have to end before the test does.
  app.JoinUrlThreads();
  // The old link comes back to the view as plain http. The address already has a query, so user id
  // and sign are joined with & and not with a question mark.
  EXPECT_EQ(view->GetLocationUrl(), Url("www.trusted.test", "/buy?id=1&uid=10001&sign=S1GN"));
  EXPECT_EQ(view->PendingLinkCount(), 0u);
  EXPECT_FALSE(Requested(server, "/x"));
}

TEST_F(HtmlViewTest, TheClickLinkByTextOfTheOtherViewsDoesNothing) {
  auto* view = MakeView<CWebHtmlView>(false);
  view->Navigate(Url("www.trusted.test", "/links.html").c_str());
  ASSERT_TRUE(WaitCompleted(view, 1));
  view->ClickLinkByText("Stay");
  EXPECT_EQ(view->GetLocationUrl(), Url("www.trusted.test", "/links.html"));
}

TEST_F(HtmlViewTest, MemberCloseGoesToTheOwnerOnlyWithTheAppLinkFlag) {
  auto* owner = objects_->Add(std::make_unique<OwnerProbe>());
  auto* view = MakeView<CWebHtmlView>(false);
  view->SetOwner(owner);
  // The result is 0 with and without the flag, as this link never loads a page. The flag decides
  // whether the owner is told.
  EXPECT_EQ(view->Navigate("vlqapp://memberclose/"), 0);
  Step();
  EXPECT_TRUE(owner->weblinks.empty());
  view->SetAppLinkFlag(1);
  // Scheme and name are matched without regard to case.
  EXPECT_EQ(view->Navigate("VLQAPP://MemberClose/"), 0);
  // The event to the owner is posted, so it arrives with the next engine tick and not during
  // Navigate.
  Step();
  EXPECT_EQ(owner->weblinks, std::vector<uintptr_t>{view->GetId()});
  EXPECT_TRUE(server.Targets().empty());
}

TEST_F(HtmlViewTest, WithTheCheckOnUntrustedLinksRedirectsAndImagesAreNeverRequested) {
  // The check covers each way to another host: pictures in the page, clicked links, redirects and
  // direct navigation.
  auto* view = MakeView<CAdvertHtmlView>(true);
  view->Navigate(Url("www.trusted.test", "/page.html").c_str());
  ASSERT_TRUE(WaitCompleted(view, 1));
  EXPECT_TRUE(Requested(server, "/red.bmp"));
  EXPECT_FALSE(Requested(server, "/spy.bmp"));
  EXPECT_FALSE(CanvasHas(view, 0xFF0000)) << "the untrusted blue picture is not drawn";

  view->ClickLinkByText("Away");
  EXPECT_EQ(view->GetLocationUrl(), Url("www.trusted.test", "/page.html"));

  view->Navigate(Url("www.trusted.test", "/moved").c_str());
  // The refused redirect still completes, as an error page, so the count reaches 2 although the
  // target was never asked for.
  ASSERT_TRUE(WaitCompleted(view, 2));
  EXPECT_FALSE(Requested(server, "/landing"));
  EXPECT_EQ(view->GetErrorFlag(), 1);
  // Looked at after the next page has completed, so a request from the click on Away would have
  // had time to show up.
  EXPECT_FALSE(Requested(server, "/away.html"));

  EXPECT_EQ(view->Navigate(Url("evil.test", "/direct.html").c_str()), 0);
  EXPECT_FALSE(Requested(server, "/direct.html"));
}

TEST_F(HtmlViewTest, WithoutAListFileOnlyJavascriptPasses) {
  // Without the file no domain is trusted. The check then refuses even the blank page, and a
  // script address passes because it goes to no host.
  ASSERT_TRUE(plat::RemoveFile(GetDomainDatPath()));
  auto* view = MakeView<CChargeHtmlView>(true);
  EXPECT_EQ(view->Navigate("javascript:go()"), 1);
  EXPECT_EQ(view->Navigate(Url("www.trusted.test", "/page.html").c_str()), 0);
  EXPECT_EQ(view->Navigate("about:blank"), 0);
  EXPECT_TRUE(server.Targets().empty());
}

TEST_F(HtmlViewTest, AGbkPageDrawsItsText) {
  auto* view = MakeView<CWebHtmlView>(false);
  view->Navigate(Url("www.trusted.test", "/gbk.html").c_str());
  ASSERT_TRUE(WaitCompleted(view, 1));
  EXPECT_EQ(view->GetTitle(), "游戏");
  // The threshold is low on purpose of comparison: four characters at 24 pixels cover far more
  // than 50 pixels in any usual font, while a blank page gives none.
  EXPECT_GT(CountNonWhite(view), 50);
}

TEST_F(HtmlViewTest, ALocalPageLoadsItsPictureAndRefusesFileAndParentLinks) {
  const std::string folder = GetPlatformDir() + kLocalPageFolder;
  ASSERT_TRUE(plat::MakeDirectoryTree(folder + "ad"));
  auto write = [&](const std::string& name, const std::string& bytes) {
    return plat::WriteFileBytes(folder + name, bytes.data(), bytes.size());
  };
  ASSERT_TRUE(write("ad\\pic.bmp", SolidBmp(6, 6, 255, 0, 0)));
  // This page really exists, so the refusal of the link to it comes from the parent step and not
  // from a missing file.
  ASSERT_TRUE(write("secret.html", "<p>secret</p>"));
  ASSERT_TRUE(write("ad\\index.html",
                    "<title>Local</title><img src=\"pic.bmp\"><img src=\"..\\..\\x.bmp\">"
                    "<a href=\"file:///etc/passwd\">F</a> <a href=\"..\\secret.html\">U</a>"
                    " <a href=\"more.html\">M</a>"));
  auto* view = MakeView<CAdvertHtmlView>(false);
  EXPECT_EQ(view->OpenLocalPage("ad\\index.html"), 1);
  // Local pages load within the call, so title, flag and picture are read without running the
  // loop.
  EXPECT_EQ(view->GetTitle(), "Local");
  EXPECT_EQ(view->GetLoadedFlag(), 1);
  EXPECT_TRUE(CanvasHas(view, 0x0000FF));
  const std::string shown = view->GetLocationUrl();
  view->ClickLinkByText("F");
  view->ClickLinkByText("U");
  // Neither the file link nor the parent link moved the view. Both are compared with the address
  // noted before the clicks.
  EXPECT_EQ(view->GetLocationUrl(), shown);
  // One name each for a parent step, a drive, a rooted path and a scheme. These forms could lead
  // out of the local page folder.
  for (const char* name : {"..\\secret.html", "C:\\x.html", "\\ad\\index.html", "file:x.html"}) {
    EXPECT_EQ(view->OpenLocalPage(name), 0) << name;
  }
}

TEST(HtmlPage, CharsetComesFromTheHeaderThenTheMetaThenTheBytes) {
  struct Case {
    const char* type;
    std::string body;
    web::PageCharset charset;
  };
  // A charset in the header wins even over bytes that do not fit it. An unknown one such as latin1
  // leaves the choice to the meta element, and a meta behind 1100 spaces comes too late to be
  // found. Bytes decide last: E6 B8 B8 is valid UTF-8, while D3 CE CF B7 is not and is taken as
  // GBK.
  const Case cases[] = {
      {"text/html; charset=GBK", "plain", web::PageCharset::kGbk},
      {"text/html; charset=utf-8", "\xD3\xCE", web::PageCharset::kUtf8},
      {"text/html", "<meta charset=\"gb2312\">", web::PageCharset::kGbk},
      {"text/html; charset=latin1", "<meta charset=utf-8>", web::PageCharset::kUtf8},
      {"", std::string(1100, ' ') + "<meta charset=gbk>", web::PageCharset::kUtf8},
      {"", "\xE6\xB8\xB8", web::PageCharset::kUtf8},
      {"", "\xD3\xCE\xCF\xB7", web::PageCharset::kGbk},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(web::DetectPageCharset(c.type, c.body), c.charset) << c.type << " | " << c.body;
  }
  // The literal is split because b would otherwise be read as part of the hex escape, and the
  // length 5 keeps the zero byte in. The invalid FF becomes a question mark and the zero byte is
  // dropped.
  EXPECT_EQ(web::PageToUtf8("text/html; charset=utf-8", std::string("a\xFF" "b\0c", 5)), "a?bc");
}

TEST(HtmlPage, AddressesResolveAgainstThePage) {
  // Parent steps stop at the root of the host, so three of them give the same as one. A new query
  // replaces the old one, a fragment keeps it, and dots inside a query are left alone. Addresses
  // with a scheme of their own pass unchanged.
  const std::pair<const char*, const char*> cases[] = {
      {"img/a.png", "http://h.test/dir/img/a.png"},
      {"../a.png", "http://h.test/a.png"},
      {"../../../a.png", "http://h.test/a.png"},
      {"/root.css", "http://h.test/root.css"},
      {"//other.test/x", "http://other.test/x"},
      {"?q=2", "http://h.test/dir/page.html?q=2"},
      {"#top", "http://h.test/dir/page.html?q=1#top"},
      {"./b.html?x=../y", "http://h.test/dir/b.html?x=../y"},
      {"vlqold://h.test/x", "vlqold://h.test/x"},
      {"file:///etc/passwd", "file:///etc/passwd"},
      {"  spaced.html ", "http://h.test/dir/spaced.html"},
  };
  for (const auto& [ref, resolved] : cases) {
    EXPECT_EQ(web::ResolveWebAddress("http://h.test/dir/page.html?q=1", ref), resolved) << ref;
  }
  // A local page cannot serve as the base of a web address, and the empty result says so.
  EXPECT_EQ(web::ResolveWebAddress("local:x.html", "a.png"), "");
  EXPECT_EQ(web::ResolveLocalName("ad\\index.html", "img/p.bmp"), "ad\\img\\p.bmp");
  // An empty result means refusal. The names with parent steps are refused even though they would
  // end at x, still inside the page folder.
  for (const char* ref : {"..\\x", "a\\..\\..\\x", "/etc/passwd", "\\x", "c:\\x", "file:x", ""}) {
    EXPECT_EQ(web::ResolveLocalName("ad\\index.html", ref), "") << ref;
  }
}

TEST(HtmlPage, ScanFindsStyleSheetsAndImagesUpToTheCap) {
  // Attribute values count whatever their case, with or without quotes, and spaces around an
  // address are trimmed. The icon link is not a style sheet and is left out.
  std::string page = "<link rel=StyleSheet href=' a.css '><link rel=icon href=i.ico>";
  for (int i = 0; i < 80; ++i) page += "<img src=p" + std::to_string(i % 70) + ".png>";
  const web::PageRefs refs = web::ScanPageRefs(page);
  EXPECT_EQ(refs.styleSheets, std::vector<std::string>{"a.css"});
  // The style sheet takes one place of the cap, which leaves one fewer for pictures. The page
  // names 70 different pictures in 80 elements, enough to reach the limit.
  EXPECT_EQ(refs.images.size(), web::kMaxResources - 1);
  EXPECT_EQ(refs.images[0], "p0.png");
}

}  // namespace
