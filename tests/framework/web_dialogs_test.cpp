// The framed web dialogs: opening and refusing, their sizes and places, the close button cut
// from its four-state image (and a bare one without it), dragging by the top strip only, the
// charge page's signed query, and the close event handed to the game view.
#include "framework/web_dialogs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/objects/button.h"
#include "engine/objects/text_entity.h"
#include "framework/game_utils.h"
#include "framework/html_ctrl.h"
#include "net/md5.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "platform/ini.h"
#include "platform/loop.h"
#include "tests/engine/engine_fixture.h"
#include "tests/framework/test_app.h"
#include "tests/support/http_test_server.h"

namespace {

using qdzvtest::HttpReply;
using qdzvtest::HttpTestServer;

constexpr const char* kListKeyHex = "00112233445566778899aabbccddeeff";

// Makes an uncompressed 24-bit BMP in memory, a 54-byte header and then grey pixels. Rows are
// padded to a multiple of 4 bytes: a width of 30 needs 90 bytes and takes 92, a width of 80 needs
// 240 and takes 240.
std::string SolidBmp(int w, int h) {
  const int row = (w * 3 + 3) & ~3;
  const uint32_t size = 54 + static_cast<uint32_t>(row * h);
  std::string out(size, '\x40');
  // BMP numbers are little-endian, so the low byte goes first whatever the machine's own order is.
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  // The whole string was filled with the pixel value, so the header is cleared first. Fields not
  // set below, such as the compression, then stay 0.
  std::fill(out.begin(), out.begin() + 54, '\0');
  out[0] = 'B';
  out[1] = 'M';
  put32(2, size);
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(w));
  put32(22, static_cast<uint32_t>(h));
  // Planes and bits per pixel are 16-bit fields. Writing the low byte is enough because the high
  // byte was cleared.
  out[26] = 1;
  out[28] = 24;
  return out;
}

// Takes the place of the game view and records the code of each event it gets, so a test can see
// what a dialog sent and how often.
struct GameProbe : engine::LayoutObject {
  int HandleEvent(const engine::EngineEvent* ev) override {
    if (ev) codes.push_back(ev->code);
    return 1;
  }
  std::vector<uint32_t> codes;
};

class DialogApp : public fwtest::TestApp {
 public:
  // Gives the dialogs the probe as the main game. It is null until SetUp has added the probe.
  engine::Entity* GetMainGame() const override { return game; }
  engine::Entity* game = nullptr;
};

class WebDialogTest : public enginetest::HeadlessEngine {
 protected:
  void SetUp() override {
    // A fatal failure inside StartEngine only leaves that function. This wrapper also ends SetUp,
    // so nothing below runs without an engine.
    ASSERT_NO_FATAL_FAILURE(StartEngine(800, 600, kWithObjects));
    port = std::to_string(server.port());
    // Each entry is host, port and address. Both names lead to the local test server, so they
    // differ only in being on the trusted list or not.
    HtmlView::SetHostMapForTests({"pay.trusted.test:" + port + ":127.0.0.1",
                                  "evil.test:" + port + ":127.0.0.1"});
    app.CommandLine().userId = 10001;
    app.CommandLine().gameId = 77;
    app.Room().SetHallId(7);
    plat::WriteIniString("Web", "SignKey", "0123456789abcdef", app.GetIniPath());
    plat::WriteIniString("Web", "DomainListKey", kListKeyHex, app.GetIniPath());
    DomainListKey key{};
    EXPECT_TRUE(ParseDomainListKey(kListKeyHex, key));
    EXPECT_TRUE(plat::MakeDirectoryTree(GetPlatformDir() + "Share\\advert"));
    EXPECT_TRUE(WriteTrustedDomainFile(GetDomainDatPath(), key, {"trusted.test"}));
    app.SetHallSignSource([this](std::string& sign) {
      ++signRequests;
      sign = "S1GN";
      return 1;
    });
    // The object list takes ownership, and game is only a borrowed pointer for the tests.
    game = objects_->Add(std::make_unique<GameProbe>());
    // The centre of this area is 300, 250, the point from which the tests work out the places of
    // the dialogs.
    const engine::Rect layout{0, 0, 600, 500};
    game->SetLayoutRect(&layout);
    app.game = game;
  }
  void TearDown() override {
    // The host map is set through a static function and not on a view, so it is emptied here to
    // keep it from later tests.
    HtmlView::SetHostMapForTests({});
    HeadlessEngine::TearDown();
  }

  void Step() {
    // Time moves before the tick, so a timer that falls due within the 11 ms can fire in this same
    // step.
    clock_.Advance(11);
    core_.Tick();
  }

  // The ASSERTs leave only this helper on failure, and the calling test goes on.
  void WriteSkin(const std::string& name, const std::string& bytes) {
    const std::string folder = app.GetExeDir() + kChargeSkinFolder;
    ASSERT_TRUE(plat::MakeDirectoryTree(folder));
    ASSERT_TRUE(plat::WriteFileBytes(folder + name, bytes.data(), bytes.size()));
  }

  static void Input(CNoTemplateDialog* d, uint32_t code, int x, int y, int dx = 0, int dy = 0) {
    // The event carries only the address of this local state, so it is valid just for the
    // HandleEvent call below.
    engine::InputState state;
    state.pointerX = x;
    state.pointerY = y;
    state.dx = dx;
    state.dy = dy;
    engine::EngineEvent ev{d->GetId(), code, 0, reinterpret_cast<uintptr_t>(&state)};
    d->HandleEvent(&ev);
  }

  HttpTestServer server{HttpReply{200, "<p>charge</p>", "", true, HttpReply::Mode::kWhole, 0}};
  std::string port;
  fwtest::ScratchFolders folders_;
  DialogApp app;
  GameProbe* game = nullptr;
  int signRequests = 0;
};

TEST_F(WebDialogTest, AnEmptyAddressOpensNothing) {
  auto* charge = objects_->Add(std::make_unique<CWebChargeDlg>());
  auto* web = objects_->Add(std::make_unique<CWebDialog>());
  EXPECT_EQ(charge->Open("", 100), 0);
  EXPECT_EQ(web->Open("T", "", "a=1"), 0);
  EXPECT_FALSE(charge->IsOpen());
  EXPECT_FALSE(web->IsOpen());
}

TEST_F(WebDialogTest, TheChargePageCarriesTheSignedFieldsInOrder) {
  auto* dlg = objects_->Add(std::make_unique<CWebChargeDlg>());
  const std::string url = "http://pay.trusted.test:" + port + "/charge.htm";
  ASSERT_EQ(dlg->Open(url, 2500), 1);
  // Read after Open and compared with the time in the address, so the clock must stand still
  // between the two.
  const long long now = plat::UnixTime();
  // The digest names the user user_id while the address uses uid. init_money is not part of the
  // digest.
  const std::string digest = Md5Hex("hall_id7game_id77game_codeqdzvuser_id10001unix_time" +
                                    std::to_string(now) + "0123456789abcdef");
  EXPECT_EQ(dlg->PageAddress(), url + "?hall_id=7&game_id=77&game_code=qdzv&uid=10001&sign=S1GN"
                                      "&unix_time=" + std::to_string(now) + "&v_sign=" + digest +
                                      "&init_money=2500");
  EXPECT_EQ(dlg->GetTitle(), "充值");
  const engine::Rect r = dlg->GetWindowRect();
  // Half the page size of 454 by 400 is taken from the centre, giving 73 and 50. The window is
  // then 8 wider and 16 higher than the page, so the window itself is not exactly centred.
  EXPECT_EQ(r.left, 300 - 227);
  EXPECT_EQ(r.top, 250 - 200);
  EXPECT_EQ(r.right - r.left, 462);
  EXPECT_EQ(r.bottom - r.top, 416);
  EXPECT_EQ(dlg->View()->ViewWidth(), 454);
  EXPECT_EQ(dlg->View()->ViewHeight(), 390);
  // The view fetches the page on its own time, so the request must have arrived before the targets
  // are read.
  ASSERT_TRUE(server.WaitForRequests(1));
  EXPECT_EQ(server.Targets()[0].rfind("/charge.htm?hall_id=7&game_id=77&", 0), 0u);
}

TEST_F(WebDialogTest, AnUntrustedChargePageGetsNeitherTheSignNorTheDigest) {
  auto* dlg = objects_->Add(std::make_unique<CWebChargeDlg>());
  const std::string url = "http://evil.test:" + port + "/charge.htm";
  ASSERT_EQ(dlg->Open(url, 1), 1);
  // The field names stay with empty values for sign and v_sign, unlike the activity addresses of
  // BuildSignedParams, which leave such fields out. The time and the amount are still sent.
  EXPECT_EQ(dlg->PageAddress(), url + "?hall_id=7&game_id=77&game_code=qdzv&uid=10001&sign="
                                      "&unix_time=" + std::to_string(plat::UnixTime()) +
                                      "&v_sign=&init_money=1");
  EXPECT_EQ(signRequests, 0);
}

TEST_F(WebDialogTest, SetSizeKeepsWhatIsNotPositiveAndTheWindowFollows) {
  auto* dlg = objects_->Add(std::make_unique<CWebDialog>());
  // Each side is judged alone: 0 keeps the width of 454 while the height becomes 500.
  dlg->SetSize(0, 500);
  EXPECT_EQ(dlg->PageWidth(), 454);
  EXPECT_EQ(dlg->PageHeight(), 500);
  dlg->SetSize(-3, -1);
  EXPECT_EQ(dlg->PageHeight(), 500);
  ASSERT_EQ(dlg->Open("活动", "http://evil.test:" + port + "/a.htm", "x=1&y=2"), 1);
  const engine::Rect r = dlg->GetWindowRect();
  EXPECT_EQ(r.right - r.left, 462);
  EXPECT_EQ(r.bottom - r.top, 516);
  EXPECT_EQ(r.left, 300 - 227);
  // Half of the new height of 500 takes the window to the very top of the game area, and its
  // height grows to 516.
  EXPECT_EQ(r.top, 250 - 250);
  EXPECT_EQ(dlg->PageAddress(), "http://evil.test:" + port + "/a.htm?x=1&y=2");
  dlg->Close();
  // The same dialog is used again with empty parameters. Those of the first opening must not
  // linger, and no '?' may be added.
  ASSERT_EQ(dlg->Open("活动", "http://evil.test:" + port + "/b.htm", ""), 1);
  EXPECT_EQ(dlg->PageAddress(), "http://evil.test:" + port + "/b.htm");
}

TEST_F(WebDialogTest, TheCloseButtonIsCutFromItsImageOrStaysBare) {
  auto* bare = objects_->Add(std::make_unique<CWebDialog>());
  ASSERT_EQ(bare->Open("T", "http://evil.test:" + port + "/", ""), 1);
  engine::Button* plain = bare->GetCloseButton();
  ASSERT_NE(plain, nullptr) << "no image: a bare button, and the dialog still opens";
  EXPECT_TRUE(bare->IsOpen());

  // The images are written only after the bare dialog has opened, so that one finds none and the
  // next finds both.
  WriteSkin(kChargeCloseImage, SolidBmp(80, 20));
  WriteSkin(kChargeFrameImage, SolidBmp(30, 30));
  auto* skinned = objects_->Add(std::make_unique<CWebChargeDlg>());
  ASSERT_EQ(skinned->Open("http://evil.test:" + port + "/", 0), 1);
  engine::Button* button = skinned->GetCloseButton();
  ASSERT_NE(button, nullptr);
  // The four states lie side by side, so an image 80 wide gives a button of 80 / 4 = 20.
  EXPECT_EQ(button->GetWidth(), 20);
  EXPECT_EQ(button->GetHeight(), 20);
  const engine::Rect r = skinned->GetWindowRect();
  EXPECT_EQ(button->GetLeft(), r.left + 428);
  EXPECT_EQ(button->GetTop(), r.top - 1);

  engine::Button lone;
  OwnedPicture pictures;
  // A missing file is reported by 0, with a button that belongs to no dialog.
  EXPECT_EQ(LoadBitmapButtonImages(&lone, &pictures, app.GetExeDir() + "missing.bmp"), 0);
}

TEST_F(WebDialogTest, OnlyTheTopStripDrags) {
  auto* dlg = objects_->Add(std::make_unique<CWebDialog>());
  ASSERT_EQ(dlg->Open("T", "http://evil.test:" + port + "/", ""), 1);
  const engine::Rect start = dlg->GetWindowRect();
  // The first row below the strip: an offset equal to the caption height is already outside, and
  // the last row inside is one less.
  Input(dlg, engine::kInputLDown, start.left + 50, start.top + kWebDialogCaptionHeight);
  Input(dlg, engine::kInputLDrag, start.left + 60, start.top + 40, 10, 20);
  Input(dlg, engine::kInputLUp, start.left + 60, start.top + 40);
  EXPECT_EQ(dlg->GetWindowRect().left, start.left) << "a press below the strip does not drag";

  Input(dlg, engine::kInputLDown, start.left + 50, start.top + kWebDialogCaptionHeight - 1);
  Input(dlg, engine::kInputLDrag, start.left + 60, start.top + 37, 10, 20);
  Input(dlg, engine::kInputLUp, start.left + 60, start.top + 37);
  const engine::Rect moved = dlg->GetWindowRect();
  // The dialog moves by the dx and dy of the drag event, here from 73 to 83 across and 20 down.
  EXPECT_EQ(moved.left, start.left + 10);
  EXPECT_EQ(moved.top, start.top + 20);
  // The view must follow the window and keep its distance of 4 from the left edge and 22 from the
  // top.
  EXPECT_DOUBLE_EQ(dlg->View()->GetLeft(), moved.left + 4);
  EXPECT_DOUBLE_EQ(dlg->View()->GetTop(), moved.top + 22);
}

TEST_F(WebDialogTest, ClosingGivesTheCloseEventToTheGameViewAfterTenMs) {
  auto* dlg = objects_->Add(std::make_unique<CWebChargeDlg>());
  dlg->SetCloseEvent(80000321);
  ASSERT_EQ(dlg->Open("http://evil.test:" + port + "/", 0), 1);
  // Sends the close command straight to the dialog, so no pointer input is needed.
  engine::EngineEvent close{dlg->GetId(), kWebDialogCloseCommand, 0, 0};
  dlg->HandleEvent(&close);
  EXPECT_FALSE(dlg->IsOpen());
  // The dialog closes at once but the event comes later, so up to ten steps are run. The
  // comparison below also fails if it came twice in one step.
  for (int i = 0; i < 10 && game->codes.empty(); ++i) Step();
  EXPECT_EQ(game->codes, std::vector<uint32_t>{80000321});
  ASSERT_EQ(dlg->Open("http://evil.test:" + port + "/", 0), 1) << "it opens again";
}

}  // namespace
