/*
 * Builds and runs the frame of the game window: title bar, borders and window buttons, the tiled
 * table background, the match items, and the places of the game view and the side bars. OnCreate
 * makes the parts; Layout derives the rectangles from the screen size and the side bar width,
 * hands them to the children, and has PaintTable redraw the background and the borders.
 * HandleEvent turns button clicks, drags and match events into calls of the other methods.
 * Fitting, dragging and layout share fitted_, the two side bar widths and the restored position,
 * so these have to be set before the window's bounds change.
 */
#include "panels/game_frame.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/event_codes.h"
#include "engine/core/window_helpers.h"
#include "engine/objects/button.h"
#include "engine/objects/event_queue.h"
#include "engine/objects/image_text.h"
#include "engine/objects/picture_entity.h"
#include "engine/objects/text_entity.h"
#include "engine/core/files.h"
#include "engine/core/game_core.h"
#include "engine/graphics/paint_module.h"
#include "framework/frame_commands.h"
#include "framework/game_connect.h"
#include "framework/game_utils.h"
#include "framework/web_address.h"
#include "panels/splitter_bar.h"
#include "platform/loop.h"
#include "platform/window.h"

using engine::Button;
using engine::EngineEvent;
using engine::ImageRef;
using engine::Rect;

namespace {

// Frame pictures.
constexpr const char* kFrameTop = "Frame_Top";
constexpr const char* kFrameBottom = "Frame_Bottom";
constexpr const char* kFrameLeft = "Frame_Left";
constexpr const char* kFrameRight = "Frame_Right";
constexpr const char* kGameIcon = "GameIcon";
constexpr const char* kPatternLeft = "FramePatternLeft";
constexpr const char* kPatternRight = "FramePatternRight";
constexpr const char* kPatternMiddle = "FramePatternMiddle";
constexpr const char* kTablePattern = "TablePatten";
constexpr const char* kTableHalo = "TableHalo";

// Depths of the frame parts.
constexpr double kTopBarZ = 100100.0;
constexpr double kSideBorderZ = 100000.0;
// The bottom border lies over the side borders where they cross in the corners, and the top bar
// over both. The match animation stays below the whole frame.
constexpr double kBottomBorderZ = 100001.0;
constexpr double kMatchAnimationZ = 52000.0;

// The link of the title to the top bar, and of the fee text to the sign-up button. The title
// does not follow the bar's size: the bar is resized to the window's width on every layout,
// and the title keeps its 200 pixels.
constexpr uint32_t kTitleLinks = 0x1980A3 & ~engine::LINK_SIZE;
constexpr uint32_t kFeeTextLinks = 0x180A3;

constexpr int kNarrowWorkArea = 800;
constexpr int kWideWorkArea = 1280;
constexpr int kWideSideBarWidth = 282;
constexpr uint32_t kMatchButtonPause = 5000;

ImageRef Picture(engine::EngineObject* self, const char* name, int frame = 0) {
  ImageRef ref;
  self->GetImageRef(&ref, name, frame);
  return ref;
}

// The centre that puts an object of `size` pixels flush from `start` on: the engine places an
// object's first pixel at centre - (size + 1) / 2, so odd sizes need the half rounded up.
int FlushCentre(int start, int size) {
  // Size 25 from 0 gives 13, and the engine's 13 - 26 / 2 is pixel 0 again; a centre of 12 would
  // start at -1.
  return start + (size + 1) / 2;
}

// The tiling loops step by the picture's width and height, so a zero size let through here would
// make them endless.
bool HasSize(const ImageRef& ref) {
  return ref.image != nullptr && ref.width > 0 && ref.height > 0;
}

int WorkAreaWidth() {
  return plat::GetWorkArea().Width();
}

// The game view's (or any child's) layout rectangle, or the frame's own.
Rect LayoutRectOf(const engine::LayoutObject* child, const CGameFrame* frame) {
  Rect r;
  if (child != nullptr) {
    child->GetLayoutRect(&r);
  } else if (frame != nullptr) {
    frame->GetLayoutRect(&r);
  }
  return r;
}

}  // namespace

CGameFrame::CGameFrame() {
  fitted_ = 1;
  // fitted_ has to be set before this call, since GetSideBarWidth answers with the restored width
  // while it is 0.
  fullSideBarWidth_ = CGameFrame::GetSideBarWidth();
  currentSideBarWidth_ = fullSideBarWidth_;
}

CGameFrame::~CGameFrame() {
  // The application must not keep a frame that is gone.
  if (GameApp* app = GetApp(); app != nullptr && app->GetGameFrame() == this) {
    // Cleared only when the application points to this very frame; another frame registered there
    // stays.
    app->SetGameFrame(nullptr);
  }
}

// ---- Creation ----

void CGameFrame::OnCreate() {
  SetName(kGameFrameName);
  if (GameApp* app = GetApp(); app != nullptr && app->GetGameFrame() == nullptr) {
    app->SetGameFrame(this);
  }
  // The packs come first because the steps after this look pictures up by name and take sizes from
  // them.
  LoadResourcePacks();
  SetFrameMetrics();
  CreateFrameButtons();
  PaintTable();
  CreateChildren();
  if (GameApp* app = GetApp(); app != nullptr && app->IsMatch()) CreateMatchItems();
}

void CGameFrame::SetFrameMetrics() {
  SetInt(kSettingSideBarMetric1, 28);
  SetInt(kSettingSideBarMetric2, 22);
  SetInt(kSettingSideBarMetric3, 26);
  SetInt(kSettingAdvertBarHeight, 70);
  // Stays 0 when no side bar picture is named, so the height setting is written in either case.
  int imageHeight = 0;
  if (const char* name = GetString(kStringSettingSideBarImage)) {
    imageHeight = Picture(this, name).height;
  }
  SetInt(kSettingSideBarImageHeight, imageHeight);
  SetInt(kSettingBoxStackCounter, 1);
  SetInt(kSettingOwnChatColour, 0x147800);
  SetInt(kSettingChatHighlightColour, 0xE6641E);
}

// The click event is addressed to the frame with the given code, so each button made here ends in
// a case of HandleEvent. The result is null when registering fails, and callers keep that null.
Button* CGameFrame::MakeFrameButton(const char* image, uint32_t code, uint32_t pictureStyle) {
  auto* button = static_cast<Button*>(Register(std::make_unique<Button>()));
  if (button == nullptr) return nullptr;
  const ImageRef ref = Picture(this, image);
  EngineEvent click;
  engine::MakeEvent(&click, GetId(), code, 0, 0);
  button->Create(&ref, &click, 0, pictureStyle);
  button->SetSound(engine::kButtonSoundEnter, kSoundTouchButton);
  button->SetSound(engine::kButtonSoundPress, kSoundHitButton);
  return button;
}

void CGameFrame::CreateFrameButtons() {
  const ImageRef top = Picture(this, kFrameTop);
  const ImageRef bottom = Picture(this, kFrameBottom);
  const ImageRef left = Picture(this, kFrameLeft);
  const ImageRef right = Picture(this, kFrameRight);
  const int w = GetScreenWidth();
  const int h = GetScreenHeight();
  // The canvas key depends on whether the part has its picture; without one the fallback key is
  // used together with the default size.
  const auto key = [](const ImageRef& ref) {
    return ref.image != nullptr ? kFrameCanvasKey : kFrameCanvasFallbackKey;
  };

  // This part and those below are made only while their pointer is null, so a second call fills
  // gaps without making duplicates.
  if (topBar_ == nullptr) {
    const int topHeight = top.image != nullptr ? top.height : defaultTopHeight_;
    topBar_ = CreateText(w, topHeight, key(top));
    if (topBar_ != nullptr) {
      // The top bar takes the pointer for the window: double click fits, a press drags.
      topBar_->SetEnabled(true);
      topBar_->SubscribeEvent(engine::kInputDoubleClick, GetId(), kCmdFrameToggleFit, 0, 0);
      topBar_->SubscribeEvent(engine::kInputLDrag, GetId(), kCmdFrameDragMove, 0, 0);
      topBar_->SubscribeEvent(engine::kInputLDown, GetId(), kCmdFrameDragBegin, 0, 0);
      topBar_->SubscribeEvent(engine::kInputLUp, GetId(), kCmdFrameDragEnd, 0, 0);
      // Losing the focus ends a drag as well. Otherwise the drag start would stay set after a
      // missed button release, and DragMove would go on moving the window.
      topBar_->SubscribeEvent(engine::kInputLostFocus, GetId(), kCmdFrameDragEnd, 0, 0);
    }
  }
  if (leftBorder_ == nullptr) {
    leftBorder_ = CreateText(left.image != nullptr ? left.width : defaultSideWidth_, h, key(left));
  }
  if (rightBorder_ == nullptr) {
    rightBorder_ =
        CreateText(right.image != nullptr ? right.width : defaultSideWidth_, h, key(right));
  }
  if (bottomBorder_ == nullptr) {
    bottomBorder_ =
        CreateText(w, bottom.image != nullptr ? bottom.height : defaultBottomHeight_, key(bottom));
  }

  if (closeButton_ == nullptr) closeButton_ = MakeFrameButton("btnFrameClose", kCmdFrameClose, 0);
  if (fitButton_ == nullptr) fitButton_ = MakeFrameButton("btnFrameFit", kCmdFrameToggleFit, 0);
  if (minButton_ == nullptr) minButton_ = MakeFrameButton("btnFrameMin", kCmdFrameMinimize, 0);
  if (settingsButton_ == nullptr) settingsButton_ = MakeFrameButton("btnSet2", kCmdFrameSettings, 0);
  if (helpButton_ == nullptr) helpButton_ = MakeFrameButton("btnHelp2", kCmdFrameHelp, 0);
  if (shopButton_ == nullptr) shopButton_ = MakeFrameButton("btnShop2", kCmdFrameShop, 0);

  if (splitter_ == nullptr) {
    splitter_ = static_cast<CSplitterBar*>(Register(std::make_unique<CSplitterBar>()));
  }
  // Comes after the splitter is made, because without one nothing is collapsed.
  CollapseOnNarrowWorkArea();
}

void CGameFrame::CollapseOnNarrowWorkArea() {
  // A work area of exactly 800 pixels still counts as narrow.
  if (WorkAreaWidth() > kNarrowWorkArea) return;
  if (splitter_ == nullptr || !splitter_->IsExpanded()) return;
  splitter_->SetCollapsed(1);
  // Only the current width becomes 0. fullSideBarWidth_ keeps its value, and Layout goes on giving
  // the bars that width while they stand outside the screen.
  currentSideBarWidth_ = 0;
}

void CGameFrame::CreateMatchItems() {
  GameApp* app = GetApp();
  // The countdown and the fee text are made only in match states below 500; the other items are
  // made in any state.
  const bool beforeStart = app != nullptr && app->IsMatchStateBelow500();
  if (waitBoard_ == nullptr) {
    const ImageRef board = Picture(this, "animation_WaitArrangeTable");
    waitBoard_ = CreatePicture(&board);
    if (waitBoard_ != nullptr) waitBoard_->MakeTopLayer();
  }
  if (eventQueue_ == nullptr) {
    eventQueue_ = static_cast<engine::EventQueue*>(Register(std::make_unique<engine::EventQueue>()));
  }
  const auto makeText = [this](const char* glyphs, const char* image, bool digits) {
    auto* text = static_cast<engine::ImageText*>(Register(std::make_unique<engine::ImageText>()));
    if (text == nullptr) return text;
    text->Create(40, 42, 18);
    text->AddGlyphs(glyphs, image);
    if (digits) text->AddGlyphs("0123456789", "digit_waitmatchstart");
    return text;
  };
  if (beforeStart && countdownText_ == nullptr) {
    countdownText_ = makeText("比赛倒计时:天时分秒小", "word_waitmatchstart", true);
  }
  if (signUpButton_ == nullptr) signUpButton_ = MakeFrameButton("btn_signup", kCmdFrameSignUp, 4);
  if (giveUpButton_ == nullptr) giveUpButton_ = MakeFrameButton("btn_giveup", kCmdFrameGiveUp, 4);
  if (beforeStart && feeText_ == nullptr) {
    feeText_ = makeText("比赛倒计时:天时分秒小报名费银两通宝", "word_waitmatchstart", true);
    if (feeText_ != nullptr && signUpButton_ != nullptr) {
      // As a child of the sign-up button the fee text gets no place of its own in Layout, which
      // places just the button.
      signUpButton_->AddChild(feeText_, kFeeTextLinks);
    }
  }
  if (roundText_ == nullptr) roundText_ = makeText("定局淘汰第轮", "word_washturn", false);
  if (restTablesText_ == nullptr) {
    restTablesText_ = makeText("还有桌游戏中前名晋级，", "word_resttable", false);
    if (restTablesText_ != nullptr && waitBoard_ != nullptr) {
      // MoveTo takes centres: with the board's top at 200 and a text height of 42 the centre is
      // 200 - 21 - 10 = 169, which leaves 10 pixels between text and board.
      restTablesText_->MoveTo(waitBoard_->GetX(), waitBoard_->GetTop() -
                                                      restTablesText_->GetHeight() / 2 - 10);
    }
  }
}

void CGameFrame::OnStartupDone() {
  if (mainGame_ != nullptr) mainGame_->OnStartupDone();
  if (subSystem_ != nullptr) subSystem_->OnStartupDone();
  // The view and the side bars finish their own start-up before the server is entered.
  EnterServer();
}

// ---- Children and widths ----

engine::LayoutObject* CGameFrame::Adopt(engine::LayoutObject* child, const char* name) {
  if (child == nullptr) return nullptr;
  // Other code finds these children by name, as with FindObjectByName(kSubSystemName), so the name
  // is set even on a child that is already attached.
  child->SetName(name);
  // An attached child already has its owner; wrapping it in a second unique_ptr would lead to a
  // double delete.
  if (child->IsAttached()) return child;
  // The engine owns what it registers; a frame that is not in an engine frees the child.
  return static_cast<engine::LayoutObject*>(Register(std::unique_ptr<engine::Entity>(child)));
}

void CGameFrame::SetMainGame(engine::LayoutObject* view) {
  mainGame_ = Adopt(view, kMainGameName);
}

void CGameFrame::SetSubSystem(engine::LayoutObject* bars) {
  subSystem_ = Adopt(bars, kSubSystemName);
}

int CGameFrame::GetSideBarWidth() {
  if (fitted_ == 0) return kRestoredSideBarWidth;
  const int w = WorkAreaWidth();
  if (w >= kWideWorkArea) return kWideSideBarWidth;
  // Between the limits the bar takes two ninths of the work area: 1152 pixels give 2304 / 9 = 256,
  // unless the restored width is larger. Below 1280 the result stays under 285.
  return std::max(kRestoredSideBarWidth, 2 * w / 9);
}

int CGameFrame::GetRestoredWidth() {
  // The 1050-pixel window is used from a work area of 1280 on; a smaller one gets 800, the width
  // at which ToggleFit also collapses the side bar.
  return WorkAreaWidth() < kWideWorkArea ? 800 : 1050;
}

// ---- Layout and painting ----

void CGameFrame::Layout() {
  const int w = GetScreenWidth();
  const int h = GetScreenHeight();
  if (w <= 0 || h <= 0) return;
  // Without a splitter there is nothing to collapse the bars, so they count as shown.
  const bool barsShown = splitter_ == nullptr || splitter_->IsExpanded();
  const int splitterWidth = splitter_ != nullptr ? static_cast<int>(std::lround(splitter_->GetWidth())) : 0;

  Rect bars;
  // With a width of 1280 and a bar of 282 the bars run from 994 to 1276, leaving 4 pixels for the
  // border. Collapsed, they start at 1280, just outside the screen.
  bars.left = barsShown ? w - currentSideBarWidth_ - 4 : w;
  bars.top = 25;
  bars.right = bars.left + fullSideBarWidth_;
  bars.bottom = h - 4;
  Rect game;
  game.left = 4;
  game.top = 25;
  game.bottom = h - 4;
  // The splitter's width is taken from the view: with bars from 994 on and a splitter of 8 the
  // view ends at 986, and when collapsed at 1280 - 4 - 8 = 1268.
  game.right = (barsShown ? bars.left : w - 4) - splitterWidth;

  // Both rectangles must be set before PaintTable, which reads the view's rectangle back for the
  // halo, the corners and the splitter.
  if (subSystem_ != nullptr) subSystem_->SetLayoutRect(&bars);
  if (mainGame_ != nullptr) mainGame_->SetLayoutRect(&game);
  PaintTable();

  // The match items keep their places on the view.
  const Rect view = LayoutRectOf(mainGame_, this);
  const double cx = view.left + view.Width() / 2.0;
  const double cy = view.top + view.Height() / 2.0;
  const double hv = view.Height();
  const auto place = [](engine::Entity* e, double x, double y) {
    if (e == nullptr) return;
    e->MoveTo(x, y);
    e->Refresh();
  };
  place(matchAnimation_, cx, view.top + hv / 3);
  place(waitBoard_, cx, cy);
  if (restTablesText_ != nullptr && waitBoard_ != nullptr) {
    // The board has to be placed before this, since the text takes its position from the board's
    // new one.
    place(restTablesText_, waitBoard_->GetX(),
          waitBoard_->GetTop() - restTablesText_->GetHeight() / 2 - 5);
  }
  place(matchResultDialog_, cx, view.top + 3 * hv / 5);
  place(countdownText_, cx, cy);
  place(roundText_, cx, cy);
  if (giveUpButton_ != nullptr) {
    // Half the button's size is added because MoveTo takes the centre; the button ends up flush in
    // the view's lower left corner.
    place(giveUpButton_, view.left + giveUpButton_->GetWidth() / 2,
          view.bottom - giveUpButton_->GetHeight() / 2);
  }
  place(signUpButton_, cx, view.top + 2 * hv / 3);
  place(autoplayPicture_, cx, cy);
}

void CGameFrame::PaintTable() {
  const int w = GetScreenWidth();
  const int h = GetScreenHeight();
  const ImageRef pattern = Picture(this, kTablePattern);
  if (HasSize(pattern) && w > 0 && h > 0) {
    // The last tiles may reach past the edge: a width of 1000 and tiles of 300 start at 0, 300,
    // 600 and 900.
    for (int x = 0; x < w; x += pattern.width) {
      for (int y = 0; y < h; y += pattern.height) {
        DrawBackground(&pattern, x, y, pattern.width, pattern.height, 0.0);
      }
    }
  }
  // While there is no game view yet, as can be the case during OnCreate, just the pattern and the
  // frame are painted.
  if (mainGame_ != nullptr) {
    Rect g;
    mainGame_->GetLayoutRect(&g);
    const int wg = g.Width();
    const int hg = g.Height();
    // The halo is a square of the view's shorter side: in a view of 900 by 600 it is 600 wide and
    // starts 150 pixels from the left.
    const int side = std::min(wg, hg);
    const ImageRef halo = Picture(this, kTableHalo);
    // A background draw takes a size below 1 for the screen's: an empty view draws no halo.
    if (halo.image != nullptr && side > 0) {
      DrawBackground(&halo, g.left + wg / 2 - side / 2, g.top + hg / 2 - side / 2, side, side, 0.0);
    }
    // x and y name the view's corner itself; the two flags shift the picture back by its own size
    // so that it lies inside the view.
    const auto corner = [this](const char* name, int x, int y, bool fromRight, bool fromBottom) {
      const ImageRef ref = Picture(this, name);
      if (!HasSize(ref)) return;
      DrawBackground(&ref, fromRight ? x - ref.width : x, fromBottom ? y - ref.height : y,
                     ref.width, ref.height, 0.0);
    };
    corner("TableCornerLT", g.left, g.top, false, false);
    corner("TableCornerRT", g.right, g.top, true, false);
    corner("TableCornerLB", g.left, g.bottom, false, true);
    corner("TableCornerRB", g.right, g.bottom, true, true);
  }
  // The borders and the splitter are redone with every table paint, so Layout needs no calls of
  // its own for them.
  PaintTopBar();
  PaintLeftBorder();
  PaintRightBorder();
  PaintBottomBorder();
  PlaceSplitter();
  // The background layer changed under every object: the whole screen is drawn again.
  RedrawAll();
}

void CGameFrame::PaintTopBar() {
  if (topBar_ == nullptr) return;
  const ImageRef top = Picture(this, kFrameTop);
  const ImageRef icon = Picture(this, kGameIcon);
  const ImageRef patternLeft = Picture(this, kPatternLeft);
  const ImageRef patternRight = Picture(this, kPatternRight);
  const ImageRef patternMiddle = Picture(this, kPatternMiddle);
  const int w = GetScreenWidth();
  const int t = top.image != nullptr ? top.height : defaultTopHeight_;
  // Returning here also leaves the buttons and the title where they are.
  if (w <= 0 || t <= 0) return;

  // The canvas and the object's size are separate values and both have to follow the window's
  // width.
  topBar_->ResizeCanvas(w, t);
  topBar_->SetSize(w, t);
  topBar_->Clear();
  if (HasSize(top)) {
    for (int x = 0; x < topBar_->GetCanvasWidth(); x += top.width) {
      topBar_->DrawImage(&top, x, 0, top.width, top.height, 0.0, 1.0);
    }
  }
  // The patterns are drawn after the tiles and so lie over them, the middle one last.
  if (HasSize(patternLeft)) topBar_->DrawImage(&patternLeft, 0, 0, -1, -1, 0.0, 1.0);
  if (HasSize(patternRight)) {
    topBar_->DrawImage(&patternRight, w - patternRight.width, 0, -1, -1, 0.0, 1.0);
  }
  if (HasSize(patternMiddle)) {
    topBar_->DrawImage(&patternMiddle, w / 2 - patternMiddle.width / 2, 0, -1, -1, 0.0, 1.0);
  }
  topBar_->SetZ(kTopBarZ);
  const int midY = FlushCentre(0, t);
  topBar_->MoveTo(FlushCentre(0, w), midY);
  topBar_->Show();
  topBar_->Refresh();

  // The buttons stand right to left from the close button, without gaps.
  int rightEdge = w - 4;
  for (Button* b : {closeButton_, fitButton_, minButton_, helpButton_, settingsButton_,
                    shopButton_}) {
    // A missing button takes no room, so the next one closes up to the right.
    if (b == nullptr) continue;
    const int bw = static_cast<int>(std::lround(b->GetWidth()));
    // With a bar of 1000 and a close button of 30 pixels the button covers 966 to 995, and the
    // next one ends where it begins, at 966.
    b->MoveTo(FlushCentre(rightEdge - bw, bw), midY);
    b->Show();
    rightEdge -= bw;
  }

  // The title is drawn once, at the first paint that succeeds, and later paints just put it back
  // in place. Its font, colour, icon and name are therefore read only here.
  if (title_ == nullptr) {
    title_ = CreateText(200, t, kFrameCanvasKey);
    if (title_ == nullptr) return;
    GameApp* app = GetApp();
    title_->SetFont(12, 400, "宋体");
    title_->SetTextColor(app != nullptr ? app->GetTitleTextColor() : 0, 1.0);
    int textX = 15;
    if (HasSize(icon)) {
      title_->DrawImage(&icon, 10, (t + 1) / 2 - icon.height / 2, -1, -1, 0.0, 1.0);
      // The icon starts at 10 and the text at 15 plus the icon's width, which leaves 5 pixels
      // between them; without an icon the text starts at 15.
      textX += icon.width;
    }
    if (app != nullptr) title_->DrawText(textX, (t + 1) / 2 - 7, app->GetGameDisplayName().c_str());
    title_->MoveTo(FlushCentre(static_cast<int>(topBar_->GetLeft()), 200), topBar_->GetY());
    title_->Show();
    // Just enough to lie over the bar without passing anything else in depth. A double still tells
    // the two apart at 100100, whereas a float would round the step away.
    title_->SetZ(topBar_->GetZ() + 0.0000001);
    topBar_->AddChild(title_, kTitleLinks);
    title_->Refresh();
  } else {
    title_->MoveTo(FlushCentre(static_cast<int>(topBar_->GetLeft()), 200), topBar_->GetY());
  }
}

void CGameFrame::PaintLeftBorder() {
  if (leftBorder_ == nullptr) return;
  const ImageRef ref = Picture(this, kFrameLeft);
  const int h = GetScreenHeight();
  const int width = ref.image != nullptr ? ref.width : defaultSideWidth_;
  if (width <= 0 || h <= 0) return;
  // The border takes the full screen height; the top bar and the bottom border cover its ends
  // through their greater depth.
  leftBorder_->ResizeCanvas(width, h);
  leftBorder_->SetSize(width, h);
  leftBorder_->Clear();
  if (HasSize(ref)) leftBorder_->DrawImage(&ref, 0, 0, 0, 0, 0.0, 1.0);
  leftBorder_->SetZ(kSideBorderZ);
  leftBorder_->MoveTo(FlushCentre(0, width), FlushCentre(0, h));
  leftBorder_->Show();
  leftBorder_->Refresh();
}

void CGameFrame::PaintRightBorder() {
  if (rightBorder_ == nullptr) return;
  const ImageRef ref = Picture(this, kFrameRight);
  const int w = GetScreenWidth();
  const int h = GetScreenHeight();
  const int width = ref.image != nullptr ? ref.width : defaultSideWidth_;
  if (width <= 0 || h <= 0) return;
  rightBorder_->ResizeCanvas(width, h);
  rightBorder_->SetSize(width, h);
  rightBorder_->Clear();
  if (HasSize(ref)) rightBorder_->DrawImage(&ref, 0, 0, 0, 0, 0.0, 1.0);
  rightBorder_->SetZ(kSideBorderZ);
  // A border of 5 pixels in a width of 1000 starts at 995 and gets the centre 998, so it ends
  // exactly at the window's edge.
  rightBorder_->MoveTo(FlushCentre(w - width, width), FlushCentre(0, h));
  rightBorder_->Show();
  rightBorder_->Refresh();
}

void CGameFrame::PaintBottomBorder() {
  if (bottomBorder_ == nullptr) return;
  const ImageRef bottom = Picture(this, kFrameBottom);
  const ImageRef left = Picture(this, kFrameLeft);
  const ImageRef right = Picture(this, kFrameRight);
  const int w = GetScreenWidth();
  const int h = GetScreenHeight();
  const int height = bottom.image != nullptr ? bottom.height : defaultBottomHeight_;
  if (w <= 0 || height <= 0) return;
  bottomBorder_->ResizeCanvas(w, height);
  bottomBorder_->SetSize(w, height);
  bottomBorder_->Clear();
  if (HasSize(bottom)) bottomBorder_->DrawImage(&bottom, 0, 0, 0, 0, 0.0, 1.0);
  // The side borders' pictures run on down into the bottom border's corners.
  if (HasSize(left) && height > 1) {
    // One row less than the border's height, so the lowest row of the bottom picture stays visible
    // under the side picture.
    bottomBorder_->DrawImage(&left, 0, 0, left.width, height - 1, 0.0, 1.0);
  }
  if (HasSize(right) && height > 1) {
    bottomBorder_->DrawImage(&right, w - right.width, 0, right.width, height - 1, 0.0, 1.0);
  }
  bottomBorder_->SetZ(kBottomBorderZ);
  bottomBorder_->MoveTo(FlushCentre(0, w), FlushCentre(h - height, height));
  bottomBorder_->Show();
  bottomBorder_->Refresh();
}

void CGameFrame::PlaceSplitter() {
  if (splitter_ == nullptr) return;
  // The back picture decides the splitter's width. Layout reads that width back from the splitter
  // to know how much room to leave beside the view.
  const int pw = Picture(this, kSplitterBackImage).width;
  const Rect view = GetRootRect();
  const int viewHeight = view.Height();
  splitter_->Resize(pw, viewHeight);
  // The splitter starts at the view's right edge and so fills the strip that Layout left free.
  splitter_->MoveTo(FlushCentre(view.right, pw), FlushCentre(view.top, viewHeight));
  splitter_->Show();
  splitter_->Refresh();
  // Comes last, once the splitter has its new size and place.
  splitter_->Relayout();
}

// ---- Window operations ----

int CGameFrame::IsFitToWorkArea() {
  plat::Window* window = engine::GetMainWindow();
  const plat::Rect area = plat::GetWorkArea();
  if (window != nullptr) {
    const plat::Rect r = window->ScreenRect();
    // This is more than a query: it refreshes fitted_, which GetSideBarWidth depends on. Only the
    // sizes are compared, so a window of the work area's size counts as fitted wherever it stands.
    fitted_ = r.Width() == area.Width() && r.Height() == area.Height() ? 1 : 0;
  } else {
    fitted_ = 0;
  }
  return fitted_;
}

void CGameFrame::ToggleFit() {
  plat::Window* window = engine::GetMainWindow();
  const plat::Rect area = plat::GetWorkArea();
  if (IsFitToWorkArea() == 1) {
    // The state and both widths are set before SetBounds, so a layout set off by the new size
    // already works with them.
    fitted_ = 0;
    fullSideBarWidth_ = currentSideBarWidth_ = kRestoredSideBarWidth;
    const int width = GetRestoredWidth();
    // A work area of 1024 restores to 800 pixels and collapses the bar, one of 1280 restores to
    // 1050 and leaves it as it is.
    if (width <= kNarrowWorkArea && splitter_ != nullptr && splitter_->IsExpanded()) {
      splitter_->SetCollapsed(1);
      currentSideBarWidth_ = 0;
    }
    if (window != nullptr) {
      // The corner comes from the restored position, which DragMove keeps up to date, so the
      // window returns to where it was last dragged.
      window->SetBounds({restoredLeft_, restoredTop_, restoredLeft_ + width,
                         restoredTop_ + GetRestoredHeight()});
    }
    if (fitButton_ != nullptr) {
      const ImageRef ref = Picture(this, "btnFrameMax");
      fitButton_->SetImage(&ref, 0);
    }
  } else {
    fitted_ = 1;
    // Needs fitted_ at 1 already, or GetSideBarWidth would return the restored width.
    fullSideBarWidth_ = currentSideBarWidth_ = GetSideBarWidth();
    // Has to follow the assignment above, which would otherwise overwrite the 0 of a collapsed
    // bar.
    CollapseOnNarrowWorkArea();
    // The work area's own corner: a desktop panel at the top or left keeps its place.
    if (window != nullptr) window->SetBounds(area);
    if (fitButton_ != nullptr) {
      const ImageRef ref = Picture(this, "btnFrameFit");
      fitButton_->SetImage(&ref, 0);
    }
  }
}

void CGameFrame::Minimize() {
  if (plat::Window* window = engine::GetMainWindow()) window->Minimise();
}

void CGameFrame::BeginDrag(int x, int y) {
  plat::Window* window = engine::GetMainWindow();
  if (window == nullptr) return;
  const plat::Rect r = window->ScreenRect();
  // The pointer comes in window coordinates. Adding the window's corner gives screen coordinates,
  // which DragMove compares with the cursor; window coordinates would shift along with the moving
  // window.
  dragX_ = r.left + x;
  dragY_ = r.top + y;
}

void CGameFrame::DragMove() {
  // -1 marks that no drag is running, as EndDrag leaves it, so pointer moves without a begun drag
  // do nothing.
  if (dragX_ == -1 || dragY_ == -1) return;
  plat::Window* window = engine::GetMainWindow();
  if (window == nullptr) return;
  int cx = 0;
  int cy = 0;
  plat::GetCursorScreenPos(cx, cy);
  const plat::Rect r = window->ScreenRect();
  const int ww = r.Width();
  const int wh = r.Height();
  // Dragging a fitted window restores it first. With the cursor at 960 of 1920 and a restored
  // width of 1050 the left edge becomes 960 * 870 / 1920 = 435, and the cursor is again at half
  // the width.
  if (IsFitToWorkArea() == 1) {
    // The restored window comes out under the cursor at the same share of its width.
    if (ww > 0) restoredLeft_ = cx * (ww - GetRestoredWidth()) / ww;
    if (wh > 0) restoredTop_ = cy * (wh - GetScreenHeight()) / wh;
    // ToggleFit takes the restored corner computed just above, so that has to be set first. The
    // drag stays active, and the next move carries the restored window on.
    ToggleFit();
    return;
  }
  // Only the cursor's step since the last move is added: from 500 to 512 the window goes 12 pixels
  // to the right. The sum also serves as the corner for the next restore.
  restoredLeft_ += cx - dragX_;
  restoredTop_ += cy - dragY_;
  window->Move(restoredLeft_, restoredTop_);
  dragX_ = cx;
  dragY_ = cy;
}

void CGameFrame::EndDrag() {
  dragX_ = -1;
  dragY_ = -1;
}

// ---- Buttons and links ----

void CGameFrame::OpenSettings() {
  if (mainGame_ == nullptr) return;
  EngineEvent ev;
  // The frame has no settings dialog of its own here; the game view gets the command, and without
  // a view the button does nothing.
  engine::MakeEvent(&ev, mainGame_->GetId(), kCmdViewOpenSettings, 0, 0);
  mainGame_->SendEvent(&ev);
}

void CGameFrame::OnSignUpButton() {
  if (GameApp* app = GetApp(); app != nullptr && app->GetConnect() != nullptr) {
    app->GetConnect()->MatchSignUp();
  }
  if (signUpButton_ == nullptr) return;
  // The button is blocked at once, and the delayed kEventEnabled addressed to it ends the pause.
  // This keeps quick repeated clicks from sending more requests, and it happens without a
  // connection too.
  signUpButton_->Enable(false);
  EngineEvent again;
  engine::MakeEvent(&again, signUpButton_->GetId(), engine::kEventEnabled, 0, 0);
  Wait(kMatchButtonPause, &again);
}

void CGameFrame::OnGiveUpButton() {
  if (GameApp* app = GetApp(); app != nullptr && app->GetConnect() != nullptr) {
    app->GetConnect()->MatchGiveUp();
  }
  if (giveUpButton_ == nullptr) return;
  // The same pause as for signing up, with the delayed event addressed to this button.
  giveUpButton_->Enable(false);
  EngineEvent again;
  engine::MakeEvent(&again, giveUpButton_->GetId(), engine::kEventEnabled, 0, 0);
  Wait(kMatchButtonPause, &again);
}

void CGameFrame::OpenClothesShop(int characterId) {
  if (characterId < 0) return;
  // The setting is a host name; the outfit's page is an http address on it.
  std::string url = GetShopHost();
  // An address that already has a scheme is kept as it is. Character 12 then adds
  // "/?clothesid=12".
  if (url.find("://") == std::string::npos) url = "http://" + url;
  url += "/?clothesid=" + IntToString(characterId);
  GameApp* app = GetApp();
  // A standalone game opens the page itself; otherwise the hall is asked to.
  if (app != nullptr && app->IsStandalone() == 1) {
    OpenUrlHere(url);
  } else {
    SendUrlToHall(url, 1);
  }
}

void CGameFrame::OpenShop() {
  SendUrlToHall(GetShopHost(), 1);
}

void CGameFrame::OpenAwardLink() {
  GameApp* app = GetApp();
  if (app == nullptr) return;
  // The parts are joined on with '&', so the award address has to contain its '?' and a first
  // parameter already.
  SendUrlToHall(app->GetMatchAwardUrl() + "&act=lj&awardid=" +
                    IntToString(matchResult_[kMatchAwardWord]),
                1);
}

void CGameFrame::OpenExchangeLink() {
  GameApp* app = GetApp();
  if (app == nullptr) return;
  SendUrlToHall(app->GetMatchAwardUrl() + "&act=dj", 1);
}

std::string CGameFrame::GetShopHost() const {
  GameApp* app = GetApp();
  // The default host stands in only when there is no application object; an empty setting is
  // returned as it is.
  return app != nullptr ? app->GetShopHost() : std::string(kDefaultShopHost);
}

void CGameFrame::SendUrlToHall(const std::string& url, int kind) {
  if (GameApp* app = GetApp()) app->SendUrlToHall(url.c_str(), kind);
}

void CGameFrame::OpenUrlHere(const std::string& url) {
  if (GameApp* app = GetApp()) app->OpenUrlAsync(url, 0);
}

void CGameFrame::EnterServer() {
  if (GameApp* app = GetApp()) app->EnterServer();
}

// ---- Match animations ----

void CGameFrame::ShowWaitAnimation(int kind) {
  if (waitBoard_ == nullptr) return;
  // Happens before the kind is looked at: an unknown kind such as 2 stops the running animation
  // but leaves the board's picture and visibility alone.
  CancelActionsOf(waitBoard_->GetId());
  const char* name = nullptr;
  switch (kind) {
    case 1:
      name = "animation_WaitArrangeTable";
      break;
    case 3:
      name = "animation_WaitCaclRank";
      break;
    case 4:
      name = "animation_WaitFinal";
      break;
    default:
      return;
  }
  const ImageRef ref = Picture(this, name);
  waitBoard_->SetImage(&ref, true);
  waitBoard_->Show();
  PlayFrames(waitBoard_, 0, -1, 0, 0, nullptr);
}

void CGameFrame::HideMatchWaitBoard() {
  if (waitBoard_ == nullptr) return;
  // The playback is cancelled before hiding, so no frame action goes on working on the hidden
  // board.
  CancelActionsOf(waitBoard_->GetId());
  waitBoard_->Hide();
  if (restTablesText_ != nullptr) restTablesText_->Hide();
  if (signUpButton_ != nullptr) signUpButton_->Hide();
  if (giveUpButton_ != nullptr) giveUpButton_->Hide();
}

void CGameFrame::PlayMatchAnimation(const char* imageName) {
  const ImageRef ref = Picture(this, imageName);
  if (matchAnimation_ == nullptr) {
    matchAnimation_ = CreatePicture(&ref);
    if (matchAnimation_ == nullptr) return;
    matchAnimation_->MakeTopLayer();
    matchAnimation_->SetZ(kMatchAnimationZ);
  } else {
    matchAnimation_->SetImage(&ref, true);
    // The object is reused, so an opacity lowered during an earlier showing would otherwise carry
    // over to the new picture.
    matchAnimation_->SetOpacity(1.0);
  }
  const Rect view = GetRootRect();
  // The same place that Layout gives it, a third down the view; it is set here because no layout
  // need follow before the animation shows.
  matchAnimation_->MoveTo(view.left + view.Width() / 2.0, view.top + view.Height() / 3.0);
  matchAnimation_->Show();
  PlayFrames(matchAnimation_, 0, 1, 0, 0, nullptr);
}

void CGameFrame::StopMatchAnimation() {
  if (matchAnimation_ == nullptr) return;
  CancelActionsOf(matchAnimation_->GetId());
  matchAnimation_->SetOpacity(1.0);
  matchAnimation_->Hide();
}

// ---- Players ----

void CGameFrame::OnLookerLeave(nbx::hall::UserRecord& record) {
  EngineEvent left;
  // The event carries the record's address, not a copy, so a handler may use it only during the
  // call.
  engine::MakeEvent(&left, 0, kCmdLookerLeave, reinterpret_cast<uintptr_t>(&record), 0);
  if (mainGame_ != nullptr) mainGame_->HandleEvent(&left);
  if (subSystem_ == nullptr) return;
  subSystem_->HandleEvent(&left);
  // Cleared after both children have read the leaver's data and before the list is refreshed.
  // Without side bars the method has already returned and the record keeps its contents.
  record = nbx::hall::UserRecord();
  EngineEvent refresh;
  engine::MakeEvent(&refresh, 0, kCmdUserListRefresh, 0, 0);
  subSystem_->HandleEvent(&refresh);
}

// ---- Events ----

int CGameFrame::HandleEvent(const EngineEvent* ev) {
  switch (ev->code) {
    case kCmdFrameMatchReady:
      if (GameApp* app = GetApp(); app != nullptr && app->GetConnect() != nullptr) {
        app->GetConnect()->SendMatchReady();
      }
      return 1;
    case kCmdFrameSendForcedQuit:
    case kCmdFrameForcedQuitBoxGone:
    case kCmdFrameAnswerQuitRequest:
      OnQuitCommand(ev);
      return 1;
    case kCmdFrameMatchScreen24:
      OnEliminationFollowUp();
      return 1;
    case kCmdFrameMatchScreen45:
      OnMatchCountdownTick();
      return 1;
    case kCmdFramePlayMatchEnd:
    case kCmdFrameShowMatchResult: {
      // The queue is told to go on before this event is worked through.
      if (eventQueue_ != nullptr) eventQueue_->PostNext();
      const auto* data = reinterpret_cast<const uint8_t*>(ev->wparam);
      // A null payload counts as length 0, whatever lparam says, so the handlers do not read from
      // a null pointer.
      const size_t length = ev->wparam != 0 ? static_cast<size_t>(ev->lparam) : 0;
      if (ev->code == kCmdFramePlayMatchEnd) {
        PlayMatchEnd(data, length);
      } else {
        ShowMatchResult(data, length);
      }
      // The payload belongs to this case and is freed once, after the handler returns;
      // PlayMatchEnd and ShowMatchResult must copy whatever they want to keep.
      engine::EventQueue::FreePayload(ev->wparam);
      return 1;
    }
    case kCmdFrameSignUp:
      OnSignUpButton();
      return 1;
    case kCmdFrameGiveUp:
      OnGiveUpButton();
      return 1;
    case kCmdFrameClothesShop:
      OpenClothesShop(detailCharacterId_);
      return 1;
    case kCmdFrameSettings:
      OpenSettings();
      return 1;
    case kCmdFrameHelp:
      OpenHelp();
      return 1;
    case kCmdFrameShop:
      OpenShop();
      return 1;
    case kCmdFrameClose:
    case kCmdFrameCloseWindow:
      // The match quit board's OK says so in lparam: the close handler then asks for the leave.
      if (ev->code == kCmdFrameCloseWindow && ev->lparam == kQuitConfirmedByBoard) {
        // Set before the close message is posted, so the close handler finds it.
        quitConfirmed_ = 1;
      }
      // The close is posted to the window rather than carried out here, so the button's event can
      // finish first.
      if (GetCore() != nullptr && GetCore()->GetWindowId() != 0) {
        plat::Post(GetCore()->GetWindowId(), plat::kMsgClose);
      }
      return 1;
    case kCmdFrameDoQuit:
      DoQuit();
      return 1;
    case kCmdFrameToggleFit:
      ToggleFit();
      return 1;
    case kCmdFrameMinimize:
      Minimize();
      return 1;
    case kCmdFrameDragMove:
      DragMove();
      return 1;
    case kCmdFrameDragBegin:
      // Without an input state there is no start point, and the drag does not begin.
      if (ev->lparam != 0) {
        const auto* at = reinterpret_cast<const engine::InputState*>(ev->lparam);
        BeginDrag(at->pointerX, at->pointerY);
      }
      return 1;
    case kCmdFrameDragEnd:
      EndDrag();
      return 1;
    case kCmdFrameAwardLink:
      OpenAwardLink();
      return 1;
    case kCmdFrameExchangeLink:
      OpenExchangeLink();
      return 1;
    default:
      // The player detail commands are taken as a range, after the cases above; a code inside the
      // range with a case of its own would not get here.
      if (ev->code >= kCmdFramePlayerDetailFirst && ev->code <= kCmdFramePlayerDetailLast) {
        OnPlayerDetailCommand(ev);  // the player boards and the detail popup
        return 1;
      }
      return LayoutObject::HandleEvent(ev);
  }
}

// ---- Services ----

CGameFrame* FindGameFrame() {
  GameApp* app = GetApp();
  IGameFrame* frame = app != nullptr ? app->GetGameFrame() : nullptr;
  // The application knows the frame just by its interface. The cast gives null for another kind of
  // frame, so callers have to expect null even when a frame is registered.
  return frame != nullptr ? dynamic_cast<CGameFrame*>(frame) : nullptr;
}

Rect GetRootRect() {
  const CGameFrame* frame = FindGameFrame();
  // Without a frame the rectangle is a default one; with a frame but no game view it is the
  // frame's own.
  return frame != nullptr ? LayoutRectOf(frame->GetMainGameObject(), frame) : Rect{};
}

Rect GetSubSystemRect() {
  const CGameFrame* frame = FindGameFrame();
  return frame != nullptr ? LayoutRectOf(frame->GetSubSystemObject(), frame) : Rect{};
}

// Finds a picture name in three steps: one already loaded, then the character's file, then the
// same search for character 0. out stays empty when all of them fail, and the returned reference
// is out itself.
std::string& CGameFrame::GetAvatarImageNameImpl(std::string& out, int characterId, int kind) {
  out.clear();
  GameApp* app = GetApp();
  if (app == nullptr) return out;
  const std::string name =
      "Character" + IntToString(characterId) + "Type" + IntToString(kind);
  // Asked of the paint module itself: a picture that is not there yet is no run-log error.
  if (auto* paint = dynamic_cast<engine::PaintModule*>(GetPaintModule())) {
    ImageRef held;
    if (paint->GetImageRef(&held, name.c_str(), 0)->image != nullptr) {
      out = name;
      return out;
    }
  }
  // Kind 1 is the small picture, kind 2 the middle one, and any other value the full figure.
  const char* file = kind == 1 ? "32x32.png" : kind == 2 ? "48x48.png" : "135x270.png";
  const std::string path = app->GetCharacterDir(characterId) + file;
  // The file is registered under the name asked for above, so the next call for the same character
  // and kind can end at the first step.
  if (engine::FileExists(path) && AddResourceFile(path.c_str(), name.c_str()) != 0) {
    out = name;
    return out;
  }
  // The fallback goes one level deep at most, because a search for character 0 does not call
  // itself again. out then holds character 0's name, not the one asked for.
  if (characterId != 0) return GetAvatarImageNameImpl(out, 0, kind);
  return out;
}

std::string& GetAvatarImageName(std::string& out, int characterId, int kind) {
  CGameFrame* frame = FindGameFrame();
  if (frame == nullptr) {
    // Cleared here as well, so a caller does not go on with a name left over from an earlier call.
    out.clear();
    return out;
  }
  return frame->GetAvatarImageNameImpl(out, characterId, kind);
}
