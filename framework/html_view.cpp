/*
 * Fetches, lays out, paints and scrolls one page inside a control and feeds pointer input back
 * into it. A web navigation runs on a worker thread, which gathers the page, its style sheets and
 * images into one bundle and posts it to the view's loop window; decoding, layout and painting
 * follow there. Local pages join at the same point without a worker. PageDocument is the layout
 * library's container and finds pictures and sheets in the view under their resolved names.
 * navigation_ numbers the navigations, so a bundle that arrives late is recognised and dropped.
 */
#include "framework/html_view.h"

#include <litehtml/litehtml.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "engine/core/event.h"
#include "engine/core/event_codes.h"
#include "engine/core/res_key.h"
#include "engine/graphics/image.h"
#include "engine/graphics/paint_module.h"
#include "engine/objects/text_entity.h"
#include "framework/game_utils.h"
#include "framework/html_page.h"
#include "net/nbx_log.h"
#include "platform/fs.h"
#include "platform/text.h"

namespace {

// The view's own loop message: a PageBundle payload from the worker.
constexpr uint32_t kMsgPageBundle = 0x85BA;
// Pixels scrolled for one wheel event.
constexpr int kWheelStep = 40;
constexpr uint32_t kPageBackColor = 0x00FFFFFF;

// Our own small default style sheet: the packaged library brings none.
constexpr const char* kMasterStyleSheet = R"CSS(
html, address, blockquote, body, dd, div, dl, dt, fieldset, form, frame, frameset, h1, h2, h3, h4,
h5, h6, noframes, ol, p, ul, center, dir, hr, menu, pre, header, footer, nav, section, article
{ display: block; }
head, script, style, title, link, meta, base, noscript { display: none; }
body { margin: 8px; color: black; font-size: 12px; line-height: normal; }
p, dl, ul, ol, blockquote { margin-top: 1em; margin-bottom: 1em; }
h1 { font-size: 2em; font-weight: bold; margin: 0.67em 0; }
h2 { font-size: 1.5em; font-weight: bold; margin: 0.75em 0; }
h3, h4, h5, h6 { font-weight: bold; margin: 1em 0; }
b, strong, th { font-weight: bold; }
i, em, cite { font-style: italic; }
u { text-decoration: underline; }
center { text-align: center; }
a { color: #0000cc; text-decoration: underline; cursor: pointer; }
ul, ol { padding-left: 40px; }
ul { list-style-type: disc; }
ol { list-style-type: decimal; }
li { display: list-item; }
table { display: table; border-spacing: 2px; }
thead { display: table-header-group; }
tbody { display: table-row-group; }
tfoot { display: table-footer-group; }
tr { display: table-row; }
td, th { display: table-cell; padding: 1px; vertical-align: inherit; }
img { display: inline-block; }
hr { border: 1px solid gray; margin: 0.5em 0; }
pre { white-space: pre; }
br { display: block; }
)CSS";

// Built on first use and shared by all views, so the master sheet is parsed once. It is never
// deleted, so a document destroyed during shutdown can still refer to it.
litehtml::context& SharedContext() {
  static litehtml::context* context = [] {
    auto* c = new litehtml::context();
    c->load_master_stylesheet(kMasterStyleSheet);
    return c;
  }();
  return *context;
}

std::mutex& HostMapMutex() {
  static std::mutex m;
  return m;
}
// Hold HostMapMutex while using the list. StartFetch copies it under the lock, so a running worker
// reads its own copy.
std::vector<std::string>& HostMap() {
  static std::vector<std::string> entries;
  return entries;
}

// Red goes into the lowest byte: red 0x11, green 0x22, blue 0x33 give 0x332211. Alpha is dropped.
uint32_t ColorRef(const litehtml::web_color& c) {
  return static_cast<uint32_t>(c.red) | (static_cast<uint32_t>(c.green) << 8) |
         (static_cast<uint32_t>(c.blue) << 16);
}

std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// UTF-8 to GBK one character at a time: a character GBK cannot hold becomes '?'.
std::string ToGbkText(std::string_view utf8) {
  std::string out;
  std::string one;
  size_t i = 0;
  while (i < utf8.size()) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    // The length comes from the lead byte alone; a stray continuation byte counts as one and turns
    // into '?'. A sequence cut off by the end of the text is shortened to what is left.
    size_t len = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    if (i + len > utf8.size()) len = utf8.size() - i;
    // In the conversion below, results longer than two bytes are turned down, because GbkWidth
    // measures text as single bytes and pairs.
    if (len == 1) {
      out += c < 0x80 ? static_cast<char>(c) : '?';
    } else if (plat::Utf8ToGbk(utf8.substr(i, len), one) && one.size() <= 2) {
      out += one;
    } else {
      out += '?';
    }
    i += len;
  }
  return out;
}

struct FontChoice {
  int size = 12;
  int weight = 400;
  bool italic = false;
  bool underline = false;
};

// Rounds up, so a half-width character is 6 pixels at size 12 and 7 at size 13.
int HalfAdvance(int size) { return (size + 1) / 2; }

// Layout and drawing both measure with this function, so the pieces of a line land where the
// layout expects them. At size 12, "A" followed by one Chinese character is 6 + 12 = 18 pixels. A
// lead byte without a partner at the end counts as half width.
int GbkWidth(std::string_view gbk, int size) {
  int w = 0;
  for (size_t i = 0; i < gbk.size(); ++i) {
    if (static_cast<unsigned char>(gbk[i]) > 0x80 && i + 1 < gbk.size()) {
      w += size;
      ++i;
    } else {
      w += HalfAdvance(size);
    }
  }
  return w;
}

}  // namespace

namespace web {

// The litehtml document of one page with the container that draws it into the view's canvas.
class PageDocument : public litehtml::document_container {
 public:
  // The view is not owned and has to outlive this container, which calls it in most of its
  // callbacks.
  explicit PageDocument(HtmlView* view) : view_(view) {}
  // The document calls back into its container while it is torn down, so it goes while the other
  // members still exist.
  ~PageDocument() { document_.reset(); }

  void Load(const std::string& utf8) {
    document_ = litehtml::document::createFromUTF8(utf8.c_str(), this, &SharedContext());
  }
  litehtml::document::ptr& Document() { return document_; }

  // --- fonts and text
  litehtml::uint_ptr create_font(const litehtml::tchar_t*, int size, int weight,
                                 litehtml::font_style italic, unsigned int decoration,
                                 litehtml::font_metrics* fm) override {
    FontChoice f;
    f.size = std::clamp(size, 6, 96);
    f.weight = weight;
    f.italic = italic == litehtml::fontStyleItalic;
    f.underline = (decoration & litehtml::font_decoration_underline) != 0;
    fonts_.push_back(f);
    if (fm) {
      // Metrics are derived from the size instead of being measured: size 12 gives height 14,
      // ascent 12, descent 2 and x-height 6.
      fm->height = f.size + 2;
      fm->ascent = f.size;
      fm->descent = 2;
      fm->x_height = f.size / 2;
      // Spaces have to be drawn just for underlined fonts, where the line must run on between the
      // words.
      fm->draw_spaces = f.underline;
    }
    // The handle is the position in fonts_ plus one, so the first font is 1, and 0 or an unknown
    // handle falls back to the default in Font.
    return static_cast<litehtml::uint_ptr>(fonts_.size());
  }
  // Handles are positions in fonts_, so removing an entry would shift the later ones; the list
  // goes with the document.
  void delete_font(litehtml::uint_ptr) override {}
  const FontChoice& Font(litehtml::uint_ptr h) const {
    static const FontChoice fallback;
    return h >= 1 && h <= fonts_.size() ? fonts_[h - 1] : fallback;
  }
  int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr font) override {
    return GbkWidth(ToGbkText(text ? text : ""), Font(font).size);
  }
  void draw_text(litehtml::uint_ptr, const litehtml::tchar_t* text, litehtml::uint_ptr font,
                 litehtml::web_color color, const litehtml::position& pos) override {
    engine::TextEntity* c = view_->Canvas();
    if (!c || !text) return;
    const FontChoice& f = Font(font);
    // The canvas keeps its font state between calls, so each run of text sets it in full.
    c->SetFont(f.size, f.weight, "");
    c->SetItalic(f.italic);
    c->SetUnderline(f.underline);
    c->SetTextColor(ColorRef(color), 1.0);
    const std::string gbk = ToGbkText(text);
    // The font engine reads "<...>" as its own tags: every '<' is drawn on its own.
    int x = pos.x;
    const int y = pos.y + Offset();
    size_t start = 0;
    while (start < gbk.size()) {
      size_t end = gbk.find('<', start);
      // "a<b" is drawn as "a", "<" and "b". Searching bytes cannot split a character, since the
      // second byte of a GBK pair is never as low as '<'.
      if (end == start) end = start + 1;
      if (end == std::string::npos) end = gbk.size();
      const std::string piece = gbk.substr(start, end - start);
      if (x < c->GetCanvasWidth() && y < c->GetCanvasHeight() && y + f.size > 0) {
        c->DrawText(std::max(x, 0), y, piece.c_str());
      }
      // x also advances past pieces that were not drawn, so the ones after them keep their place.
      x += GbkWidth(piece, f.size);
      start = end;
    }
  }
  // Assumes 96 dots per inch: 9 points are 12 pixels, and 10 points are cut down to 13.
  int pt_to_px(int pt) const override { return pt * 96 / 72; }
  int get_default_font_size() const override { return 12; }
  const litehtml::tchar_t* get_default_font_name() const override { return ""; }

  // --- boxes
  void FillColor(const litehtml::position& p, const litehtml::web_color& color) {
    engine::TextEntity* c = view_->Canvas();
    // Full transparency draws nothing; any other alpha is painted opaque, because ColorRef does
    // not carry it.
    if (!c || color.alpha == 0 || p.width <= 0 || p.height <= 0) return;
    // The fill borrows the canvas's back colour, so the previous one is put back afterwards.
    const uint32_t saved = c->GetBackColor();
    c->SetBackColor(ColorRef(color));
    c->FillRect(p.x, p.y + Offset(), p.x + p.width, p.y + p.height + Offset());
    c->SetBackColor(saved);
  }
  void DrawPicture(const engine::ImageData* image, int x, int y, int w, int h) {
    engine::TextEntity* c = view_->Canvas();
    if (!c || !image || w <= 0 || h <= 0) return;
    engine::ImageRef ref;
    // The reference is just for this draw call; the picture stays owned by the view.
    ref.image = const_cast<engine::ImageData*>(image);
    ref.width = image->width;
    ref.height = image->height;
    c->DrawImage(&ref, x, y + Offset(), w, h, 0.0, 1.0);
  }
  void draw_list_marker(litehtml::uint_ptr, const litehtml::list_marker& marker) override {
    if (!marker.image.empty()) {
      if (const engine::ImageData* img = view_->FindPicture(view_->ResolveRef(marker.image))) {
        DrawPicture(img, marker.pos.x, marker.pos.y, marker.pos.width, marker.pos.height);
        return;
      }
    }
    // A marker picture that was not loaded ends up here as well. Any type except none is drawn as
    // a filled box.
    if (marker.marker_type == litehtml::list_style_type_none) return;
    FillColor(marker.pos, marker.color);
  }
  // Nothing to load here: the pictures are decoded before the document is built.
  void load_image(const litehtml::tchar_t*, const litehtml::tchar_t*, bool) override {}
  void get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t*,
                      litehtml::size& sz) override {
    // A picture that is missing or failed to decode reports a size of 0 by 0.
    const engine::ImageData* img = src ? view_->FindPicture(view_->ResolveRef(src)) : nullptr;
    sz.width = img ? img->width : 0;
    sz.height = img ? img->height : 0;
  }
  void draw_background(litehtml::uint_ptr, const litehtml::background_paint& bg) override {
    FillColor(bg.clip_box, bg.color);
    if (bg.image.empty()) return;
    const engine::ImageData* img = view_->FindPicture(view_->ResolveRef(bg.image));
    if (!img) return;
    const int w = bg.image_size.width > 0 ? bg.image_size.width : img->width;
    const int h = bg.image_size.height > 0 ? bg.image_size.height : img->height;
    DrawPicture(img, bg.position_x, bg.position_y, w, h);
  }
  void draw_borders(litehtml::uint_ptr, const litehtml::borders& b, const litehtml::position& p,
                    bool) override {
    // Each visible side is a filled strip, whatever its line style. For a box at x 10 with width
    // 100, a right border of 2 starts at x 108.
    auto side = [&](const litehtml::border& border, int x, int y, int w, int h) {
      if (border.width <= 0 || border.style == litehtml::border_style_none ||
          border.style == litehtml::border_style_hidden) {
        return;
      }
      FillColor(litehtml::position(x, y, w, h), border.color);
    };
    side(b.top, p.x, p.y, p.width, b.top.width);
    side(b.bottom, p.x, p.bottom() - b.bottom.width, p.width, b.bottom.width);
    side(b.left, p.x, p.y, b.left.width, p.height);
    side(b.right, p.right() - b.right.width, p.y, b.right.width, p.height);
  }

  // --- the page
  void set_caption(const litehtml::tchar_t* caption) override {
    view_->SetTitleFromPage(caption ? caption : "");
  }
  void set_base_url(const litehtml::tchar_t*) override {}
  void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override {}
  void on_anchor_click(const litehtml::tchar_t* url, const litehtml::element::ptr&) override {
    // The address is resolved while the page is still current, then just noted by the view, which
    // acts on it after the library call has returned.
    if (url) view_->OnAnchorFromPage(view_->ResolveRef(url));
  }
  void set_cursor(const litehtml::tchar_t* cursor) override {
    view_->SetHandCursor(cursor && std::strcmp(cursor, "pointer") == 0);
  }
  void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override {
    for (char& c : text) {
      if (tt == litehtml::text_transform_uppercase && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
      if (tt == litehtml::text_transform_lowercase && c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
  }
  void import_css(litehtml::tstring& text, const litehtml::tstring& url,
                  litehtml::tstring& baseurl) override {
    const std::string key = view_->ResolveRef(url);
    // Sheets were fetched before parsing began, so one that is not found becomes empty text
    // instead of a request made from inside the parser.
    const std::string* sheet = view_->FindStyleSheet(key);
    text = sheet ? *sheet : std::string();
    baseurl = key;
  }
  void set_clip(const litehtml::position&, const litehtml::border_radiuses&, bool, bool) override {}
  void del_clip() override {}
  void get_client_rect(litehtml::position& client) const override {
    // The origin stays at 0,0 whatever the scroll position; Offset applies the scrolling when
    // something is drawn.
    client = litehtml::position(0, 0, view_->ViewWidth(), view_->ViewHeight());
  }
  std::shared_ptr<litehtml::element> create_element(const litehtml::tchar_t*,
                                                    const litehtml::string_map&,
                                                    const std::shared_ptr<litehtml::document>&) override {
    // Null tells the library to create its own element for the tag.
    return nullptr;
  }
  void get_media_features(litehtml::media_features& media) const override {
    media.type = litehtml::media_type_screen;
    media.width = media.device_width = view_->ViewWidth();
    media.height = media.device_height = view_->ViewHeight();
    media.color = 8;
    media.color_index = 0;
    media.monochrome = 0;
    media.resolution = 96;
  }
  void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override {
    language = "zh";
    culture = "CN";
  }

 private:
  // Maps page to canvas coordinates: scrolled by 100, page y 130 is drawn at 30.
  int Offset() const { return -view_->GetScrollY(); }

  HtmlView* view_;
  std::vector<FontChoice> fonts_;
  litehtml::document::ptr document_;
};

}  // namespace web

// ---------------------------------------------------------------------------------------------

HtmlView::HtmlView() = default;

HtmlView::~HtmlView() {
  // The worker is joined before its target window is removed. The document goes before the
  // pictures, which its callbacks look up.
  StopLoading();
  if (loopWindow_ != 0) plat::RemoveWindow(loopWindow_);
  document_.reset();
  ClearPictures();
}

void HtmlView::SetHostMapForTests(std::vector<std::string> entries) {
  // Takes effect with the next fetch, since a running one holds a copy.
  std::lock_guard<std::mutex> lock(HostMapMutex());
  HostMap() = std::move(entries);
}

void HtmlView::CreateView(int w, int h) {
  // A width or height below 1 is raised to 1. The first call builds the canvas and the loop
  // window; later calls resize the canvas and lay the page out again.
  width_ = std::max(w, 1);
  height_ = std::max(h, 1);
  if (!canvas_) {
    canvas_ = CreateText(width_, height_, kPageBackColor);
    if (!canvas_) return;
    SetBody(canvas_, engine::kLinkFollowAll);
    // Canvas input reaches this object under the same event codes that HandleEvent switches on.
    for (uint32_t code : {engine::kInputMove, engine::kInputLDown, engine::kInputLUp,
                          engine::kInputLeave, engine::kInputWheelForward,
                          engine::kInputWheelBackward}) {
      canvas_->SubscribeEvent(code, GetId(), code, 0, 0);
    }
  } else {
    canvas_->ResizeCanvas(width_, height_);
  }
  // This has to exist before a fetch starts, because StartFetch copies the id for its worker.
  // Bundles are handled by this window's handler, not on the worker's thread.
  if (loopWindow_ == 0) {
    loopWindow_ = plat::MakeWindow([this](plat::Message& msg) -> intptr_t {
      if (msg.code != kMsgPageBundle) return plat::DefaultHandler(msg);
      if (std::optional<PageBundle> bundle = msg.TakePayloadValue<PageBundle>()) OnBundle(std::move(*bundle));
      return 1;
    });
  }
  Layout();
}

bool HtmlView::IsLoading() const { return worker_ && worker_->Running(); }

void HtmlView::StopLoading() {
  // The flag is raised before the join so that a running download can end early; the caller is
  // blocked until the worker is done.
  if (cancel_) cancel_->store(true, std::memory_order_release);
  if (worker_) worker_->Join();
  worker_.reset();
  cancel_.reset();
}

void HtmlView::OnBeforeNavigate2(const std::string&, int*) {}
void HtmlView::OnNavigateError(const std::string&, int, int*) {}
void HtmlView::OnDocumentComplete(const std::string&) {}

int HtmlView::NavigateUrl(const std::string& url, const std::string* postData) {
  // Returns 0 when the address was cancelled or refused. 1 means it was accepted, not that a page
  // has loaded.
  int cancel = 0;
  OnBeforeNavigate2(url, &cancel);
  if (cancel) return 0;
  const std::string lower = LowerAscii(url);
  // Script addresses count as accepted but nothing is run.
  if (lower.rfind("javascript:", 0) == 0) return 1;
  if (lower == "about:blank") {
    StopLoading();
    // A bundle may already be waiting in the loop after the worker has ended; the new number makes
    // OnBundle drop it.
    ++navigation_;
    localName_.clear();
    ShowHtml("", "about:blank");
    OnDocumentComplete("about:blank");
    return 1;
  }
  if (!plat::IsHttpAddress(url)) {
    NbxLogPrintf("web view: refused address \"%s\"", url.c_str());
    return 0;
  }
  // Kept for RefreshPage, which repeats the request. lastPost_ may hold an older body, so
  // lastHadPost_ decides whether it is used.
  lastHadPost_ = postData != nullptr;
  if (postData) lastPost_ = *postData;
  StartFetch(url, postData);
  return 1;
}

void HtmlView::StartFetch(const std::string& url, const std::string* postData) {
  StopLoading();
  const uint64_t navigation = ++navigation_;
  localName_.clear();
  cancel_ = std::make_shared<std::atomic<bool>>(false);
  worker_ = std::make_unique<plat::Thread>();
  std::vector<std::string> hosts;
  {
    std::lock_guard<std::mutex> lock(HostMapMutex());
    hosts = HostMap();
  }
  const plat::WindowId window = loopWindow_;
  // The worker shares ownership of the flag, so it stays valid when the view lets go of its own
  // pointer.
  std::shared_ptr<std::atomic<bool>> cancel = cancel_;
  FetchFilter filter = MakeFetchFilter();
  std::optional<std::string> post;
  if (postData) post = *postData;
  // Everything is captured by value, the address and post data included, so the worker touches no
  // member of the view.
  worker_->Start([=]() mutable {
    PageBundle bundle;
    bundle.navigation = navigation;
    bundle.url = url;
    plat::HttpGetOptions options;
    options.maxBodyBytes = web::kMaxPageBytes;
    options.maxRedirects = 5;
    options.cancel = cancel.get();
    options.resolve = hosts;
    options.allowRedirect = filter;
    options.postData = post ? &*post : nullptr;
    plat::HttpResult page = plat::HttpGet(url, options);
    bundle.error = page.error;
    bundle.status = page.status;
    bundle.detail = page.detail;
    // After redirects the final address is the base for the page's refs, and it later becomes
    // location_, so both sides build the same keys.
    bundle.finalUrl = page.finalUrl.empty() ? url : page.finalUrl;
    if (page.ok()) {
      bundle.html = web::PageToUtf8(page.contentType, page.body);
      const web::PageRefs refs = web::ScanPageRefs(bundle.html);
      // The options are reused for the resources, which must not repeat the post and have a
      // smaller size limit.
      options.postData = nullptr;
      options.maxBodyBytes = web::kMaxResourceBytes;
      size_t total = bundle.html.size();
      auto fetch = [&](const std::string& ref, std::map<std::string, std::string>& into,
                       bool text) {
        const std::string address = web::ResolveWebAddress(bundle.finalUrl, ref);
        // Two refs that resolve to the same address are fetched once; after a cancel the remaining
        // ones are skipped.
        if (address.empty() || into.count(address) || cancel->load()) return;
        // An empty filter lets any http address through. The filter is also set as allowRedirect,
        // for redirects on the way.
        if (!plat::IsHttpAddress(address) || (filter && !filter(address))) {
          bundle.refused.push_back(address);
          return;
        }
        plat::HttpResult r = plat::HttpGet(address, options);
        // A resource that would exceed the total is left out, but a later, smaller one may still
        // fit. With 4,000,000 of 4,194,304 bytes used, 250,000 more are dropped and 100,000 are
        // kept.
        if (!r.ok() || total + r.body.size() > web::kMaxBundleBytes) return;
        total += r.body.size();
        into[address] = text ? web::PageToUtf8(r.contentType, r.body) : std::move(r.body);
      };
      // Style sheets come first, so images get what remains of the total.
      for (const std::string& ref : refs.styleSheets) fetch(ref, bundle.styleSheets, true);
      for (const std::string& ref : refs.images) fetch(ref, bundle.images, false);
    }
    // A cancel can still arrive after this test; the number check in OnBundle covers that case.
    if (cancel->load()) return;
    plat::Message msg;
    msg.code = kMsgPageBundle;
    msg.payload = plat::MakePayload<PageBundle>(std::move(bundle));
    plat::Post(window, msg);
  });
}

void HtmlView::OnBundle(PageBundle bundle) {
  if (bundle.navigation != navigation_) return;  // a navigation that was replaced
  // Posting the bundle is the worker's last step, so this join is short. The matching number shows
  // that worker_ is the thread that sent it.
  if (worker_) worker_->Join();
  worker_.reset();
  cancel_.reset();
  if (bundle.error != plat::HttpError::kNone) {
    int cancel = 0;
    OnNavigateError(bundle.url, bundle.status, &cancel);
    location_ = bundle.url;
    // An override that sets cancel keeps the previous page on display, although location_ already
    // names the failed address.
    if (cancel > 0) return;
    std::string page = "<html><head><title>Page not shown</title></head><body><h3>";
    // A status of 400 or more is shown as a number, such as "HTTP 404"; other failures show the
    // name of the error.
    page += bundle.status >= 400 ? "HTTP " + std::to_string(bundle.status)
                                 : std::string(plat::HttpErrorName(bundle.error));
    page += "</h3></body></html>";
    // The empty bundle also clears the sheets and pictures of the previous page.
    ApplyBundle(PageBundle{}, page, bundle.url);
    OnDocumentComplete(bundle.url);
    return;
  }
  ApplyBundle(bundle, bundle.html, bundle.finalUrl);
  OnDocumentComplete(bundle.finalUrl);
}

void HtmlView::ClearPictures() {
  // Frees what the decoder put into the image; the struct itself goes with its map entry.
  for (auto& [key, image] : pictures_) engine::FreeImageData(image.get());
  pictures_.clear();
}

void HtmlView::ApplyBundle(const PageBundle& bundle, const std::string& html,
                           const std::string& url) {
  // Sheets and pictures have to be in place before ShowHtml, because parsing and layout look them
  // up.
  ClearPictures();
  styleSheets_ = bundle.styleSheets;
  auto* paint = dynamic_cast<engine::PaintModule*>(GetPaintModule());
  for (const auto& [address, bytes] : bundle.images) {
    // Without a paint module the page is still shown, just without its pictures.
    if (!paint || bytes.empty()) continue;
    // The query is cut off before the extension is taken, so "/A.JPG?v=2" gives ".jpg", whose hash
    // is passed to the decoder. A name without a dot is tried as ".png".
    std::string path = address.substr(0, std::min(address.find_first_of("?#"), address.size()));
    const size_t dot = path.rfind('.');
    std::string ext = dot == std::string::npos ? ".png" : LowerAscii(path.substr(dot));
    auto image = std::make_unique<engine::ImageData>();
    if (paint->DecodeImage(reinterpret_cast<const uint8_t*>(bytes.data()),
                           static_cast<uint32_t>(bytes.size()),
                           static_cast<uint32_t>(engine::RSHash(ext.c_str())), image.get())) {
      pictures_[address] = std::move(image);
    } else {
      // A failed decode may have filled the image in part, so it is freed here and never enters
      // the map.
      engine::FreeImageData(image.get());
    }
  }
  ShowHtml(html, url);
}

void HtmlView::ShowHtml(const std::string& utf8, const std::string& url) {
  // Set before Load, since parsing calls back to resolve sheet names against location_ and to
  // store the page's title, which clearing later would wipe.
  location_ = url;
  title_.clear();
  scrollY_ = 0;
  document_ = std::make_unique<web::PageDocument>(this);
  document_->Load(utf8);
  Layout();
}

int HtmlView::OpenLocalPage(const std::string& name) {
  // With an empty page name this just checks that name stays inside the local folder.
  const std::string clean = web::ResolveLocalName("", name);
  if (clean.empty()) {
    NbxLogPrintf("web view: refused local page \"%s\"", name.c_str());
    return 0;
  }
  const std::string folder = GetPlatformDir() + kLocalPageFolder;
  std::string bytes;
  if (plat::ReadFileBytes(folder + clean, bytes, web::kMaxPageBytes) != plat::FileStatus::kOk) {
    NbxLogPrintf("web view: cannot read local page \"%s\"", clean.c_str());
    return 0;
  }
  // Reached once the page has been read, so a refused or unreadable name leaves the current page
  // and a running fetch alone.
  StopLoading();
  ++navigation_;
  PageBundle bundle;
  const std::string html = web::PageToUtf8("", bytes);
  const web::PageRefs refs = web::ScanPageRefs(html);
  auto read = [&](const std::string& ref, std::map<std::string, std::string>& into, bool text) {
    // The key is relative to the page, so "x.css" on "news\a.htm" is stored as "news\x.css", the
    // same key ResolveRef builds later.
    const std::string key = web::ResolveLocalName(clean, ref);
    if (key.empty()) {
      bundle.refused.push_back(ref);
      return;
    }
    std::string data;
    if (plat::ReadFileBytes(folder + key, data, web::kMaxResourceBytes) != plat::FileStatus::kOk) {
      return;
    }
    into[key] = text ? web::PageToUtf8("", data) : std::move(data);
  };
  for (const std::string& ref : refs.styleSheets) read(ref, bundle.styleSheets, true);
  for (const std::string& ref : refs.images) read(ref, bundle.images, false);
  // Set before ApplyBundle, because ResolveRef chooses local names over web addresses by this
  // member while the page is parsed.
  localName_ = clean;
  ApplyBundle(bundle, html, "local:" + clean);
  localName_ = clean;
  OnDocumentComplete(location_);
  return 1;
}

std::string HtmlView::ResolveRef(std::string_view ref) const {
  // The result is also the key for pictures and sheets, so it must be built the same way as when
  // they were stored.
  if (!localName_.empty()) return web::ResolveLocalName(localName_, ref);
  return web::ResolveWebAddress(location_, ref);
}

const engine::ImageData* HtmlView::FindPicture(const std::string& key) const {
  auto it = pictures_.find(key);
  return it == pictures_.end() ? nullptr : it->second.get();
}

const std::string* HtmlView::FindStyleSheet(const std::string& key) const {
  auto it = styleSheets_.find(key);
  return it == styleSheets_.end() ? nullptr : &it->second;
}

void HtmlView::SetTitleFromPage(const std::string& utf8) { title_ = ToGbkText(utf8); }

void HtmlView::SetHandCursor(bool hand) {
  // The cursor callback can repeat the same shape as the pointer moves, so an unchanged shape sets
  // nothing.
  if (hand == handCursor_) return;
  handCursor_ = hand;
  SetCursor(EngineObject::StockCursor(hand ? plat::CursorShape::Hand : plat::CursorShape::Arrow));
}

void HtmlView::RefreshPage(int level) {
  // Level 3 loads the page again from its folder or address, with the post data if there was any.
  // Other levels just repaint, and at level 3 about:blank is left as it is.
  if (level == 3) {
    if (!localName_.empty()) {
      OpenLocalPage(localName_);
    } else if (plat::IsHttpAddress(location_)) {
      StartFetch(location_, lastHadPost_ ? &lastPost_ : nullptr);
    }
    return;
  }
  Paint();
}

int HtmlView::GetDocumentHeight() const {
  return document_ && document_->Document() ? document_->Document()->height() : 0;
}

void HtmlView::ScrollBy(int dy) {
  const int maxScroll = std::max(0, GetDocumentHeight() - height_);
  // With a page of 900 and a view of 300 the limit is 600, so a step of 40 from 580 stops there.
  // At either end nothing changes and no repaint is made.
  const int next = std::clamp(scrollY_ + dy, 0, maxScroll);
  if (next == scrollY_) return;
  scrollY_ = next;
  Paint();
}

void HtmlView::Layout() {
  // Only the width is given; the page height results from the layout and sets the scroll range.
  if (document_ && document_->Document()) document_->Document()->render(width_);
  Paint();
}

void HtmlView::Paint() {
  if (!canvas_) return;
  canvas_->SetBackColor(kPageBackColor);
  // The canvas is redrawn from scratch each time, also when there is no document.
  canvas_->Clear();
  if (document_ && document_->Document()) {
    litehtml::position clip(0, 0, width_, height_);
    document_->Document()->draw(0, 0, 0, &clip);
  }
  canvas_->Refresh();
}

// Only noted: opening the page here would destroy the document while its own button handler is
// still running.
void HtmlView::OnAnchorFromPage(const std::string& resolvedUrl) { pendingClick_ = resolvedUrl; }

void HtmlView::OnAnchorClick(const std::string& url) {
  // In local mode an address without a colon is a name in the page folder, already resolved
  // against the current page. Anything else, an empty address included, goes through NavigateUrl
  // and its checks.
  if (!localName_.empty() && !url.empty() && url.find(':') == std::string::npos) {
    OpenLocalPage(url);
    return;
  }
  NavigateUrl(url);
}

void HtmlView::RunPendingClick() {
  if (pendingClick_.empty()) return;
  std::string url;
  // Emptied before the click runs, so the same click cannot run twice.
  url.swap(pendingClick_);
  OnAnchorClick(url);
}

void HtmlView::PointerMove(int x, int y) {
  if (!document_ || !document_->Document()) return;
  litehtml::position::vector boxes;
  // The library takes the page position first and the view position second: at scroll 100, y 30 is
  // page y 130. It returns true when something has to be redrawn.
  if (document_->Document()->on_mouse_over(x, y + scrollY_, x, y, boxes)) Paint();
}

void HtmlView::PointerDown(int x, int y) {
  if (!document_ || !document_->Document()) return;
  litehtml::position::vector boxes;
  if (document_->Document()->on_lbutton_down(x, y + scrollY_, x, y, boxes)) Paint();
}

void HtmlView::PointerUp(int x, int y) {
  if (!document_ || !document_->Document()) return;
  litehtml::position::vector boxes;
  if (document_->Document()->on_lbutton_up(x, y + scrollY_, x, y, boxes)) Paint();
  // Must stay last: the click may replace the document that the lines above still use.
  RunPendingClick();
}

void HtmlView::PointerLeave() {
  if (!document_ || !document_->Document()) return;
  litehtml::position::vector boxes;
  if (document_->Document()->on_mouse_leave(boxes)) Paint();
  // No element is under the pointer any more, so the arrow comes back even if the library reports
  // no change.
  SetHandCursor(false);
}

namespace {

void CollectAnchors(const litehtml::element::ptr& el, const std::string& text,
                    std::vector<std::string>& hrefs, int depth) {
  // The depth limit bounds the recursion; anchors nested deeper are not found.
  if (!el || depth > 512) return;
  const char* tag = el->get_tagName();
  if (tag && LowerAscii(tag) == "a") {
    litehtml::tstring inner;
    el->get_text(inner);
    const char* href = el->get_attr("href");
    // The text has to match exactly, blanks included. An anchor without href is passed over.
    if (href && inner == text) hrefs.emplace_back(href);
  }
  for (size_t i = 0; i < el->get_children_count(); ++i) {
    CollectAnchors(el->get_child(static_cast<int>(i)), text, hrefs, depth + 1);
  }
}

}  // namespace

int HtmlView::ClickAnchorsByText(std::string_view text) {
  if (!document_ || !document_->Document()) return 0;
  // The addresses are copied out first, because a click can replace the document they came from.
  std::vector<std::string> hrefs;
  CollectAnchors(document_->Document()->root(), plat::GbkToUtf8(text), hrefs, 0);
  // A click that is cancelled or refused leaves navigation_ unchanged, so the remaining anchors
  // are clicked too. A web fetch raises the number at once, before its page arrives.
  const uint64_t navigation = navigation_;
  int clicked = 0;
  for (const std::string& href : hrefs) {
    if (navigation_ != navigation && clicked > 0) break;  // the first click replaced the page
    OnAnchorClick(ResolveRef(href));
    ++clicked;
  }
  return clicked;
}

void HtmlView::PointerFromEvent(const engine::EngineEvent* ev, int* x, int* y) const {
  // The event carries a pointer to the input state, whose position is made relative to the view:
  // 250 with the view's left edge at 200 gives 50. Without a state the position is 0,0.
  const auto* input = reinterpret_cast<const engine::InputState*>(ev->lparam);
  *x = input ? input->pointerX - static_cast<int>(GetLeft()) : 0;
  *y = input ? input->pointerY - static_cast<int>(GetTop()) : 0;
}

int HtmlView::HandleEvent(const engine::EngineEvent* ev) {
  if (!ev) return 1;
  int x = 0, y = 0;
  switch (ev->code) {
    case engine::kInputMove:
      PointerFromEvent(ev, &x, &y);
      PointerMove(x, y);
      return 1;
    case engine::kInputLDown:
      PointerFromEvent(ev, &x, &y);
      PointerDown(x, y);
      return 1;
    case engine::kInputLUp:
      PointerFromEvent(ev, &x, &y);
      PointerUp(x, y);
      return 1;
    case engine::kInputLeave:
      PointerLeave();
      return 1;
    case engine::kInputWheelForward:
      // Wheel forward moves towards the top of the page, so the step is negative.
      ScrollBy(-kWheelStep);
      return 1;
    case engine::kInputWheelBackward:
      ScrollBy(kWheelStep);
      return 1;
    default:
      return ControlBase::HandleEvent(ev);
  }
}
